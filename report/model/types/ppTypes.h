#pragma once
// Types shared by the whole report engine: the engine's exception root, the
// notify operations and event ids that report objects exchange, the 256-bit
// event set a listener carries, and the object-state flags the model itself
// tests. Other units append their shared enumerations below.
#include <bitset>
#include <initializer_list>

#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"

// Root of every exception the report engine raises.
FOLIAN_DECLARE_EXCEPTION(EFolianError, Exception)
// A report could not be generated or printed.
FOLIAN_DECLARE_EXCEPTION(EPrintError, EFolianError)
// Data access failed (a pipeline or its data set).
FOLIAN_DECLARE_EXCEPTION(EDataError, EFolianError)

// ---- notify operations ----------------------------------------------------------
// The operation a communicator passes to its partners' Notify. Values are
// fixed; other integers may be sent by descendants and pass through unchanged.
enum TppNotifyOperation : Integer {
  noRemove = 0,            // the sender is being freed: drop every reference to it
  noDataChange = 2,        // the data behind the sender changed (pipelines, reports)
  noUserNameChange = 3,    // the sender's UserName changed
  noReportClear = 4,       // a report is being cleared before a template replaces it
  noLanguageChange = 5,    // a report's language changed
};

// ---- object state flags -----------------------------------------------------------
// A communicator's 16-bit state set. The meaning of a flag belongs to the class
// that sets it; these are the ones the object model itself reads.
using TppStateFlags = Word;
inline constexpr TppStateFlags pstDesigning = 0x0001;          // designer state: never set here
inline constexpr TppStateFlags pstRenameWhileLoading = 0x0020; // a rename while loading keeps UserName in step
inline constexpr TppStateFlags pstLoadingTemplate = 0x0080;    // a layout template is being loaded into it
inline constexpr TppStateFlags pstSavingTemplate = 0x0100;     // its layout is being saved as a template

// ---- event sets --------------------------------------------------------------------

// Event ids run from 0 to 255; anything outside never matches.
inline constexpr Integer ppMaxEventID = 255;

// The set of event ids a listener wants to receive.
class TppEventSet {
 public:
  TppEventSet() = default;
  TppEventSet(std::initializer_list<Integer> ids) {
    for (Integer id : ids) Include(id);
  }
  static bool IsValidID(Integer id) { return id >= 0 && id <= ppMaxEventID; }
  bool Contains(Integer id) const { return IsValidID(id) && bits_.test(static_cast<size_t>(id)); }
  TppEventSet& Include(Integer id) {
    if (IsValidID(id)) bits_.set(static_cast<size_t>(id));
    return *this;
  }
  TppEventSet& Exclude(Integer id) {
    if (IsValidID(id)) bits_.reset(static_cast<size_t>(id));
    return *this;
  }
  bool Empty() const { return bits_.none(); }
  size_t Count() const { return bits_.count(); }
  friend TppEventSet operator+(TppEventSet a, const TppEventSet& b) { a.bits_ |= b.bits_; return a; }
  friend TppEventSet operator-(TppEventSet a, const TppEventSet& b) { a.bits_ &= ~b.bits_; return a; }
  friend TppEventSet operator*(TppEventSet a, const TppEventSet& b) { a.bits_ &= b.bits_; return a; }
  friend bool operator==(const TppEventSet& a, const TppEventSet& b) { return a.bits_ == b.bits_; }

 private:
  std::bitset<ppMaxEventID + 1> bits_;
};

// ---- event ids -------------------------------------------------------------------
// Every event a report object sends, with its script name where it has one.
// A sender delivers an id to each listener whose event set holds it. Ids 36,
// 46, 47, 50-52, 54-65, 73-83, 106-108, 110, 137 and 138 are not used.
//
// Producer
inline constexpr Integer evAfterPrint = 0;                    // AfterPrint: once after a run that sent evBeforePrint
inline constexpr Integer evBeforePrint = 1;                   // BeforePrint: a generation run starts
inline constexpr Integer evCancel = 2;                        // OnCancel
inline constexpr Integer evCancelDialogCreate = 3;            // OnCancelDialogCreate
inline constexpr Integer evCancelDialogClose = 4;             // OnCancelDialogClose
inline constexpr Integer evPreviewFormCreate = 5;             // OnPreviewFormCreate
inline constexpr Integer evPreviewFormClose = 6;              // OnPreviewFormClose
inline constexpr Integer evPrintDialogCreate = 7;             // OnPrintDialogCreate
inline constexpr Integer evPrintDialogClose = 8;              // OnPrintDialogClose
inline constexpr Integer evSaveText = 9;                      // OnSaveText (parameter "Text")
// Report
inline constexpr Integer evAfterAutoSearchDialogCreate = 10;  // AfterAutoSearchDialogCreate
inline constexpr Integer evAutoSearchDialogClose = 11;        // OnAutoSearchDialogClose
inline constexpr Integer evGetAutoSearchValues = 12;          // OnGetAutoSearchValues
inline constexpr Integer evReportStart = 13;                  // engine: page 1 starts (variables)
inline constexpr Integer evReportEnd = 14;                    // engine: the last page ends (variables)
inline constexpr Integer evEndColumn = 15;                    // OnEndColumn (variables)
inline constexpr Integer evEndFirstPass = 16;                 // OnEndFirstPass (outline)
inline constexpr Integer evEndPage = 17;                      // OnEndPage (outline, variables)
inline constexpr Integer evEndSecondPass = 18;                // OnEndSecondPass
inline constexpr Integer evStartColumn = 19;                  // OnStartColumn (variables)
inline constexpr Integer evStartFirstPass = 20;               // OnStartFirstPass
inline constexpr Integer evStartPage = 21;                    // OnStartPage (outline, variables)
inline constexpr Integer evStartSecondPass = 22;              // OnStartSecondPass
// Bands
inline constexpr Integer evBandAfterPrint = 23;               // AfterPrint of a band (rich text)
inline constexpr Integer evBandBeforePrint = 24;              // BeforePrint of a band
inline constexpr Integer evBandAfterGenerate = 25;            // AfterGenerate (outline group nodes)
inline constexpr Integer evBandBeforeGenerate = 26;           // BeforeGenerate (outline group nodes)
// Groups
inline constexpr Integer evAfterGroupBreak = 27;              // AfterGroupBreak (reset components, variables)
inline constexpr Integer evBeforeGroupBreak = 28;             // BeforeGroupBreak (variables)
inline constexpr Integer evBeforeGroupHeader = 29;            // BeforeHeader (variables)
inline constexpr Integer evBeforeGroupFooter = 30;            // BeforeFooter (variables)
inline constexpr Integer evGetBreakValue = 31;                // OnGetBreakValue (parameter)
// Components
inline constexpr Integer evPrint = 32;                        // OnPrint of a printable
inline constexpr Integer evCalc = 33;                         // OnCalc (variables with a parameter, DB calcs)
inline constexpr Integer evReset = 34;                        // OnReset of a variable (parameter)
inline constexpr Integer evRecordTraversed = 35;              // engine moved to a record (DB text, DB memo, variables)
// Data pipelines
inline constexpr Integer evRecordPositionChange = 37;         // OnRecordPositionChange (detail pipelines)
inline constexpr Integer evMasterRecordPositionChange = 38;   // OnMasterRecordPositionChange
inline constexpr Integer evTraversal = 39;                    // OnTraversal (variables)
inline constexpr Integer evGotoBookmark = 40;                 // OnGotoBookmark
inline constexpr Integer evDataChange = 41;                   // OnDataChange
inline constexpr Integer evFirst = 42;                        // OnFirst
inline constexpr Integer evNext = 43;                         // OnNext
inline constexpr Integer evPrior = 44;                        // OnPrior
inline constexpr Integer evLast = 45;                         // OnLast
// Page-state cache
inline constexpr Integer evCacheWriteFailed = 48;             // a cache record write failed once (cache manager)
inline constexpr Integer evCacheWriteFailedTwice = 49;        // a cache record write failed twice (cache manager)
// Components, continued
inline constexpr Integer evGetText = 53;                      // OnGetText / OnGetRichText (parameter)
inline constexpr Integer evAutoSearchFieldCreate = 66;        // parameter "aAutoSearchField"
inline constexpr Integer evLookAheadValue = 67;               // a look-ahead value is known (waiting draw variables)
inline constexpr Integer evDBCalcGroupBreak = 68;             // OnGroupBreak of a DB calc
inline constexpr Integer evGetPicture = 69;                   // OnGetPicture (parameter)
inline constexpr Integer evPrintStarting = 70;                // producer: print starting
inline constexpr Integer evProducerDestroying = 71;           // producer: being destroyed
inline constexpr Integer evBeforeAutoSearchDialogCreate = 72; // BeforeAutoSearchDialogCreate
inline constexpr Integer evDrawCommandCreate = 84;            // OnDrawCommandCreate (parameter)
inline constexpr Integer evDrawCommandClick = 85;             // OnDrawCommandClick (parameter; see HasEventListener)
inline constexpr Integer evGetMemo = 86;                      // OnGetMemo (parameter)
inline constexpr Integer evNoData = 87;                       // OnNoData (four parameters; screen device)
inline constexpr Integer evOutlineNodeCreate = 88;            // OnOutlineNodeCreate (parameters)
// Producer, engine, devices and preview
inline constexpr Integer evPreviewJobEnded = 89;              // the job started from the preview has ended (viewer)
inline constexpr Integer evEnginePageFinished = 90;           // the engine finished a page (subreports)
inline constexpr Integer evGenerationStart = 91;              // a generation run begins (outline report nodes)
inline constexpr Integer evBeforeScreenPageDraw = 92;         // screen device before drawing a page (text search)
inline constexpr Integer evAfterScreenPageDraw = 93;          // screen device after drawing a page (text search)
inline constexpr Integer evViewerPageChange = 94;             // viewer: page changed (preview)
inline constexpr Integer evViewerPrintStateChange = 95;       // viewer: print state changed (preview)
inline constexpr Integer evViewerStatusChange = 96;           // viewer: status changed (preview)
inline constexpr Integer evViewerReset = 97;                  // viewer: reset (preview, search preview)
inline constexpr Integer evDeviceReceivePage = 98;            // a device received a page (parameter "Page")
inline constexpr Integer evPagePublished = 99;                // the publisher published a page (parameter "Page")
inline constexpr Integer evPageRequestToReport = 100;         // the publisher passed a request to the report
inline constexpr Integer evOutlineViewerShow = 101;           // outline viewer shown or hidden (parameter)
inline constexpr Integer evSearchToolbarShow = 102;           // search toolbar shown or hidden
inline constexpr Integer evSearchToggle = 103;                // text search toggled
inline constexpr Integer evTextSearchProgress = 104;          // text-search progress
inline constexpr Integer evAssignPreviewFormSettings = 105;   // OnAssignPreviewFormSettings
inline constexpr Integer evPublisherReset = 109;              // the publisher was reset
inline constexpr Integer evNameChange = 111;                  // an object's Name changed
inline constexpr Integer evBackgroundContainer = 112;         // received by the background container adapter only
// Design-time and layout notices
inline constexpr Integer evBoundsChange = 113;                // a printable's bounds changed (design only)
inline constexpr Integer evRepaintNeeded = 114;               // a printable needs a repaint (design only)
inline constexpr Integer evBringToFront = 115;                // a component was brought to the front of its band
inline constexpr Integer evSendToBack = 116;                  // a component was sent to the back of its band
inline constexpr Integer evParentWidthChange = 117;           // ParentWidth switched
inline constexpr Integer evParentHeightChange = 118;          // ParentHeight switched
inline constexpr Integer evBeforeBandHeightChange = 119;      // a band's height is changing ("OldHeight")
inline constexpr Integer evAfterBandHeightChange = 120;       // a band's height changed ("OldHeight")
inline constexpr Integer evBandValueRead = 121;               // a band value was read (parameter "Value")
inline constexpr Integer evBandValueWrite = 122;              // a band value was written (parameter "Value")
inline constexpr Integer evBandAdd = 123;                     // a band was added to a report
inline constexpr Integer evBandRemove = 124;                  // a band was removed from a report
inline constexpr Integer evBandLayoutChange = 125;            // a band's layout changed
inline constexpr Integer evComponentAdd = 126;                // a component was added to a band
inline constexpr Integer evComponentRemove = 127;             // a component was removed from a band
inline constexpr Integer evBandCaptionChange = 128;           // a band's caption changed (design only)
inline constexpr Integer evViewerMouseDown = 129;             // the mouse was pressed on the viewer (preview)
// Data pipelines, continued
inline constexpr Integer evBeforeOpen = 130;                  // BeforeOpen
inline constexpr Integer evAfterOpen = 131;                   // AfterOpen
inline constexpr Integer evBeforeClose = 132;                 // BeforeClose (engine, report)
inline constexpr Integer evAfterClose = 133;                  // AfterClose
inline constexpr Integer evBeforeOpenDataPipelines = 134;     // BeforeOpenDataPipelines (report, from its engine)
inline constexpr Integer evAfterOpenDataPipelines = 135;      // AfterOpenDataPipelines (report, from its engine)
inline constexpr Integer evInitializeParameters = 136;        // OnInitializeParameters (parameter)
// Engine
inline constexpr Integer evDynamicBandFinish = 139;           // a dynamic-height band finished (variables, footer DB calcs)
inline constexpr Integer evPageRequest = 140;                 // OnPageRequest
inline constexpr Integer evSinglePageBelowCurrent = 141;      // a single page below the current one was requested (variables)
inline constexpr Integer evMailMerge = 142;                   // OnMailMerge of rich text

// ---- units of measure and languages -------------------------------------------------
// Both are published enumerations with their names known to the type
// information. They hold a byte, as stored layouts do, so that any byte value
// can be passed and tested against the enumeration (the unit conversions
// answer 0 for a unit outside it).
#include "platform/rtti/TypeInfo.h"

// The unit in which a report's lengths read and write.
enum TppUnitType : Byte { utScreenPixels, utInches, utMillimeters, utPrinterPixels, utMMThousandths };
inline const TTypeInfo* TypeInfoOf(const TppUnitType*) {
  static const TTypeInfo info = MakeEnumTypeInfo(
      "TppUnitType", "utScreenPixels, utInches, utMillimeters, utPrinterPixels, utMMThousandths");
  return &info;
}

// The language of a report's texts; each has the file extension of its
// language modules (ppGetLanguageExtension).
enum TppLanguageType : Byte {
  lgDefault, lgDanish, lgDutch, lgEnglish, lgFrench, lgGerman, lgItalian, lgPortugueseBrazil,
  lgPortuguese, lgSpanish, lgSpanishMexico, lgSwedish, lgNorwegian, lgCustom
};
inline const TTypeInfo* TypeInfoOf(const TppLanguageType*) {
  static const TTypeInfo info = MakeEnumTypeInfo(
      "TppLanguageType",
      "lgDefault, lgDanish, lgDutch, lgEnglish, lgFrench, lgGerman, lgItalian, lgPortugueseBrazil, "
      "lgPortuguese, lgSpanish, lgSpanishMexico, lgSwedish, lgNorwegian, lgCustom");
  return &info;
}

// ---- data and traversal types ----------------------------------------------------
// The type of a field, parameter, variable or search value. dtDate through
// dtCurrency are the date and number kinds that read as 0 when a value is
// missing.
FOLIAN_ENUM(TppDataType, dtString, dtChar, dtBoolean, dtDate, dtTime, dtDateTime, dtInteger,
            dtSingle, dtDouble, dtExtended, dtCurrency, dtBLOB, dtMemo, dtGraphic, dtLongint,
            dtLargeInt, dtGUID, dtNotKnown)

// Where a pipeline's traversal begins and ends.
FOLIAN_ENUM(TppRangeBeginType, rbFirstRecord, rbLastRecord, rbCurrentRecord)
FOLIAN_ENUM(TppRangeEndType, reFirstRecord, reLastRecord, reCurrentRecord, reCount)

// The sort direction of a field, a search criterion or a detail link.
FOLIAN_ENUM(TppSortOrderType, soAscending, soDescending)

// The comparison of a search criterion; soBetween .. soNotInList take a
// comma-separated list of values.
FOLIAN_ENUM(TppSearchOperatorType, soEqual, soNotEqual, soLessThan, soLessThanOrEqualTo,
            soGreaterThan, soGreaterThanOrEqualTo, soLike, soNotLike, soBetween, soNotBetween,
            soInList, soNotInList, soBlank, soNotBlank)

// How master and detail key values of a link compare.
FOLIAN_ENUM(TppCollationType, ctANSI, ctASCII)
FOLIAN_ENUM(TppGuidCollationType, gcString, gcBinary)

// How the preview fits a page into its window.
FOLIAN_ENUM(TppZoomSettingType, zsWholePage, zsPageWidth, zs100Percent, zsPercentage)

// The compression of PDF streams (zlib levels: none 0, fastest 1, default, best 9).
// Scoped, because clNone and clDefault also name colours.
enum class TppCompressionLevel { clNone, clFastest, clDefault, clMax };
inline const TTypeInfo* TypeInfoOf(const TppCompressionLevel*) {
  static const TTypeInfo info =
      MakeEnumTypeInfo("TppCompressionLevel", "clNone, clFastest, clDefault, clMax");
  return &info;
}

// ---- component, device and template settings ------------------------------------------
// Published settings of bands, printables, barcodes, devices, the printer
// setup, templates and the outline, known by name to the enumeration registry.

// Symbologies of the one-dimensional barcodes and of the two-dimensional ones.
FOLIAN_ENUM(TppBarCodeType, bcUPC_A, bcUPC_E, bcEAN_13, bcEAN_8, bcInt2of5, bcCode128, bcCode39,
            bcPostnet, bcFIM, bcCodabar, bcMSI)
FOLIAN_ENUM(Tpp2DBarCodeType, bcPDF417, bcMaxicode)
// The direction in which a barcode's bars run.
FOLIAN_ENUM(TppBarCodeOrientation, orLeftToRight, orRightToLeft, orTopToBottom, orBottomToTop)

// Where a group takes its break value from.
FOLIAN_ENUM(TppBreakType, btDataField, btCustomField)

// The kind of database a template or pipeline is kept in (no kind is told apart yet).
FOLIAN_ENUM(TppDatabaseType, dbUnknown)

// The calculation of a data-aware calculation component.
FOLIAN_ENUM(TppDBCalcType, dcCount, dcSum, dcMinimum, dcMaximum, dcAverage)

// Two-sided printing and the paper orientation of a printer setup.
FOLIAN_ENUM(TppDuplexType, dpNone, dpVertical, dpHorizontal)
FOLIAN_ENUM(TPrinterOrientation, poPortrait, poLandscape)

// The layout of a delimited text file.
FOLIAN_ENUM(TppFileType, ftComma, ftTab, ftFixedLength, ftCustom)

// How a layout template is stored: binary component stream or its text form,
// in a file or a database field.
FOLIAN_ENUM(TppFormatType, ftBinary, ftASCII)
FOLIAN_ENUM(TppSaveToType, stFile, stDatabase)

// The side of its bounds a line is drawn on, and single or double lines.
FOLIAN_ENUM(TppLinePositionType, lpTop, lpBottom, lpLeft, lpRight)
FOLIAN_ENUM(TppLineStyleType, lsSingle, lsDouble)

// What an outline node stands for.
FOLIAN_ENUM(TppOutlineNodeType, ntRoot, ntReport, ntSubReport, ntGroup, ntPage, ntNoOutline, ntOther)

// What a report does when its master pipeline has no records.
FOLIAN_ENUM(TppNoDataBehaviorType, ndMessageDialog, ndMessageOnPage, ndBlankPage, ndBlankReport)
using TppNoDataBehaviors = TSet<TppNoDataBehaviorType>;

// One generation pass, or a first pass that counts pages before the second.
FOLIAN_ENUM(TppPassSettingType, psOnePass, psTwoPass)

// How a subreport prints within its parent.
FOLIAN_ENUM(TppPrintBehaviorType, pbChild, pbSection, pbFixed)

// A band of fixed height, or one that grows and shrinks with its content.
FOLIAN_ENUM(TppPrintHeightType, phStatic, phDynamic)

// The alignment of the lines of a text component.
FOLIAN_ENUM(TppTextAlignment, taLeftJustified, taRightJustified, taCentered, taFullJustified)

// The moment a variable calculates or resets (ppVarEventToEventID gives the
// event that drives each).
FOLIAN_ENUM(TppVarEventType, veTraversal, veDataPipelineTraversal, vePageStart, vePageEnd,
            veColumnStart, veColumnEnd, veReportStart, veReportEnd, veGroupStart, veGroupEnd,
            veGroupBeforeHeader, veGroupBeforeFooter)
