#pragma once
// The engine's strings by name: the number n of each text the engine loads
// with ppLoadStr(n) (string 43000 + n), named after the text it stands for.
// A text the program's own table does not carry comes from the language
// modules; its name says what it is for.
#include "platform/core/Types.h"

// ---- 43001 .. 43099 -------------------------------------------------------------------------
inline constexpr Integer kStr100Percent = 1;             // "100 %"
inline constexpr Integer kStrAccessingData = 2;          // "Accessing data..."
inline constexpr Integer kStrAll = 3;                    // "&All"
inline constexpr Integer kStrCalculatingPage = 4;        // "Calculating page <page> for report <documentname>"
inline constexpr Integer kStrCancel = 5;                 // "Cancel"
inline constexpr Integer kStrClose = 6;                  // "Close"
inline constexpr Integer kStrCopies = 7;                 // "Copies"
inline constexpr Integer kStrNoPrinters = 8;             // "There are no printers connected to your computer."
inline constexpr Integer kStrCurrentPage = 9;            // "Curr&ent Page"
inline constexpr Integer kStrDrawingPage = 10;           // "Drawing page <page> of <pagecount> for report ..."
inline constexpr Integer kStrPageRangeHelp = 11;         // "Enter page numbers and/or page ranges ..."
inline constexpr Integer kStrReportEmulationTextFile = 12;  // "Report Emulation Text File"
inline constexpr Integer kStrFirstPage = 13;             // "First Page"
inline constexpr Integer kStrLastPage = 14;              // "Last Page"
inline constexpr Integer kStrNextPage = 15;              // "Next Page"
inline constexpr Integer kStrOf = 16;                    // "of"
inline constexpr Integer kStrOK = 17;                    // "OK"
inline constexpr Integer kStrPage = 18;                  // "Page"
inline constexpr Integer kStrPageRange = 19;             // "Page Range"
inline constexpr Integer kStrPages = 20;                 // "Pa&ges"
inline constexpr Integer kStrPrint = 22;                 // "Print"
inline constexpr Integer kStrPrintPreview = 23;          // "Print Preview"
inline constexpr Integer kStrPrinting = 24;              // "Printing"
inline constexpr Integer kStrPrinter = 25;               // "Printer"
inline constexpr Integer kStrPrintToFile = 26;           // "Print to File"
inline constexpr Integer kStrPrintingPage = 27;          // "Printing page <page> for report ... on the <printername>"
inline constexpr Integer kStrPrintingPageOfCount = 28;   // "Printing page <page> of <pagecount> for report ..."
inline constexpr Integer kStrPriorPage = 29;             // "Prior Page"
inline constexpr Integer kStrWholePage = 30;             // "Whole Page"
inline constexpr Integer kStrPageWidth = 31;             // "Page Width"
inline constexpr Integer kStrNoPagesEntered = 32;        // "No pages entered."
inline constexpr Integer kStrNoFileName = 33;            // "Please specify file name before continuing."
inline constexpr Integer kStrArchiveFile = 34;           // "Archive File"
inline constexpr Integer kStrTextFile = 37;              // "Text File"
inline constexpr Integer kStrCouldNotOpenDataSet = 40;   // "Could not open DataSet."
inline constexpr Integer kStrColumnPositionNotANumber = 42;  // "Unable to convert position for column <columnno>."
inline constexpr Integer kStrColumnPositionMissing = 43;     // "Unable to find position for column <columnno>."
inline constexpr Integer kStrShowAllDataWhere = 54;      // "Show all data where the"
inline constexpr Integer kStrAndThe = 55;                // "and the"
inline constexpr Integer kStrUnableToOpenFile = 67;      // "Unable to open file: <filename>."

// ---- 43100 .. 43999: texts of the language modules ------------------------------------------
inline constexpr Integer kStrLineHint = 117;             // the hint of a line's default property
inline constexpr Integer kStrShapeHint = 118;            // the hint of a shape's default property
inline constexpr Integer kStrLabelHint = 119;            // the hint of a label's default property
inline constexpr Integer kStrCaptionHint = 154;          // the hint of a Caption default property
inline constexpr Integer kStrDataFieldHint = 203;        // the hint of a data-aware component's default property
inline constexpr Integer kStrCacheError = 284;           // a page cache that cannot be read or written
inline constexpr Integer kStrErrorLoadingPicture = 290;  // "Error loading picture."
inline constexpr Integer kStrObjectsDoNotFit = 292;      // objects outside the columns' width
inline constexpr Integer kStrNoBreakComponent = 300;     // a group breaking on no component
inline constexpr Integer kStrNoBreakField = 301;         // a group breaking on no field
inline constexpr Integer kStrDate = 303;                 // "Date"
inline constexpr Integer kStrDateAndTime = 304;          // "Date and Time"
inline constexpr Integer kStrPrintDateAndTime = 305;     // "Print Date and Time"
inline constexpr Integer kStrPageCount = 306;            // "Page Count"
inline constexpr Integer kStrPageSet = 307;              // "Page Set"
inline constexpr Integer kStrPageSetDescription = 308;   // "Page Set Description"
inline constexpr Integer kStrPageNumber = 309;           // "Page Number"
inline constexpr Integer kStrPageNumberDescription = 310;  // "Page Number Description"
inline constexpr Integer kStrTime = 311;                 // "Time"
inline constexpr Integer kStrGroup = 331;                // the caption of a group's description
inline constexpr Integer kStrInvalidShiftRelativeTo = 342;  // "Invalid ShiftRelativeTo value."
inline constexpr Integer kStrDataPipeline = 374;         // the caption of a report's data pipeline
inline constexpr Integer kStrRichTextLoadError = 414;    // a data rich text whose field cannot be loaded
inline constexpr Integer kStrPrintPositionBelowPage = 415;  // a band's print position at or below the page bottom
inline constexpr Integer kStrInvalidPrinter = 459;       // a printer that cannot be used

// ---- 44000 .. -------------------------------------------------------------------------------
inline constexpr Integer kStrName = 1010;                // "&Name"
inline constexpr Integer kStrType = 1011;                // "Type"
inline constexpr Integer kStrWhere = 1012;               // "Where"
inline constexpr Integer kStrProperties = 1013;          // "&Properties"
inline constexpr Integer kStrNumberOfCopies = 1014;      // "Number of &copies"
inline constexpr Integer kStrCollate = 1015;             // "Colla&te"
inline constexpr Integer kStrPrintWhat = 1016;           // "P&rint"
inline constexpr Integer kStrAllPagesInRange = 1017;     // "All pages in range"
inline constexpr Integer kStrOddPages = 1018;            // "Odd pages"
inline constexpr Integer kStrEvenPages = 1019;           // "Even pages"
inline constexpr Integer kStrPrinterSetupProblem = 1020;  // "Windows cannot print due to a problem with ..."
inline constexpr Integer kStrSearchData = 1021;          // "Search Data"
inline constexpr Integer kStrCannotGenerateReport = 1023;  // "Cannot generate report."
inline constexpr Integer kStrCount = 1028;               // "Count"
inline constexpr Integer kStrSum = 1029;                 // "Sum"
inline constexpr Integer kStrMinimum = 1030;             // "Minimum"
inline constexpr Integer kStrMaximum = 1031;             // "Maximum"
inline constexpr Integer kStrAverage = 1032;             // "Average"
inline constexpr Integer kStrNoDataFound = 1034;         // "No Data Found"
inline constexpr Integer kStrNoDataForReport = 1035;     // "No data found for this report."
inline constexpr Integer kStrHasAnyValue = 1036;         // "has any value."
inline constexpr Integer kStrMain = 1040;                // "Main"
inline constexpr Integer kStrHideOutline = 1041;         // "Hide Outline"
inline constexpr Integer kStrShowOutline = 1042;         // "Show Outline"
inline constexpr Integer kStrExpandOutline = 1043;       // "Expand Outline"
inline constexpr Integer kStrCollapseOutline = 1044;     // "Collapse Outline"
inline constexpr Integer kStrMoreNodes = 1045;           // "...more..."
inline constexpr Integer kStrDone = 1046;                // "Done"
inline constexpr Integer kStrFound = 1048;               // "Found"
inline constexpr Integer kStrClearSearch = 1049;         // "Clear the search"
inline constexpr Integer kStrSearchCancelled = 1051;     // "Text Search Cancelled"
inline constexpr Integer kStrEnterFindText = 1052;       // "Enter the text to find"
inline constexpr Integer kStrFindTextHint = 1053;        // "Find text in the report"
inline constexpr Integer kStrShowFindText = 1054;        // "Show the Find Text Toolbar"
inline constexpr Integer kStrHideFindText = 1055;        // "Hide the Find Text Toolbar"
inline constexpr Integer kStrStartOnCurrentPage = 1056;  // "Start Search on Current Page"
inline constexpr Integer kStrStartOnFirstPage = 1057;    // "Start Search on First Page"
inline constexpr Integer kStrFindFirst = 1058;           // "Find First"
inline constexpr Integer kStrFindLast = 1059;            // "Find Last"
inline constexpr Integer kStrFindNext = 1060;            // "Find Next"
inline constexpr Integer kStrFindPrior = 1061;           // "Find Prior"
inline constexpr Integer kStrShowAll = 1062;             // "Show All"
inline constexpr Integer kStrCaseSensitive = 1063;       // "Case Sensitive"
inline constexpr Integer kStrWholeWord = 1064;           // "Whole Word"
inline constexpr Integer kStrFindTextDefault = 1069;     // "<FindText>"
inline constexpr Integer kStrFindText = 1072;            // "Find Text"
inline constexpr Integer kStrBackground = 1073;          // "Print in Background"
inline constexpr Integer kStrEmail = 1093;               // "Email"
inline constexpr Integer kStrDocumentName = 1127;        // "Document Name"
inline constexpr Integer kStrNoDataPipeline = 1134;      // the description of a report without a data pipeline
