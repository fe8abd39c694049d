#pragma once
// Printer device contexts over the spooler: what the report engine measures
// on and prints to.
//
// - TDevMode is the printer's job settings as the engine exchanges them
//   (orientation, paper, copies, duplex, tray), with a field mask saying
//   which of them are set.
// - PrinterDocumentDefaults / PrinterMergeDocument give a printer's default
//   settings and merge and validate settings against what the printer offers
//   (an unknown paper or tray falls back to the printer's default).
// - TPrinterDC is one printer's context: its resolution, physical page and
//   unprintable margins for given settings, and, during a job, a canvas per
//   page. The pages are drawn into a PDF document at the printer's
//   resolution; EndDoc hands the document to the spooler as one job with its
//   title, copies, collation, sides and medium. Every failure of the job
//   raises EPrinterError naming the printer and the cause; AbortDoc discards
//   what was drawn and sends nothing. A job that can no longer print fails
//   at the next page rather than at its end: its spool file cannot be
//   written (a full disk), or the spooler no longer has the printer.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"
#include "platform/graphics/ControlEnums.h"

class TCanvas;

// A print job that failed: "<printer>: <cause>".
FOLIAN_DECLARE_EXCEPTION(EPrinterError, Exception)

// Field mask bits of TDevMode::Fields (the values stored layouts and the
// engine use).
inline constexpr uint32_t dmfOrientation = 0x0001;
inline constexpr uint32_t dmfPaperSize = 0x0002;
inline constexpr uint32_t dmfPaperLength = 0x0004;
inline constexpr uint32_t dmfPaperWidth = 0x0008;
inline constexpr uint32_t dmfCopies = 0x0100;
inline constexpr uint32_t dmfDefaultSource = 0x0200;
inline constexpr uint32_t dmfPrintQuality = 0x0400;
inline constexpr uint32_t dmfDuplex = 0x1000;
inline constexpr uint32_t dmfYResolution = 0x2000;
inline constexpr uint32_t dmfFormName = 0x10000;

// Orientation: 1 portrait, 2 landscape. Duplex: 1 simplex, 2 long edge
// ("vertical"), 3 short edge ("horizontal"). Paper size: the paper codes of
// the engine's paper table (256 = custom size in PaperWidth x PaperLength,
// tenths of a millimetre, portrait). DefaultSource: a tray code (7 = the
// printer's automatic choice; the codes of the printer's trays are those of
// SpoolerBinCode in Spooler.h). PrintQuality and YResolution: the
// resolution in dots per inch, one the printer offers; without them the
// queue's default resolution.
inline constexpr int16_t kAutoSelectBin = 7;
struct TDevMode {
  uint32_t Fields = 0;
  int16_t Orientation = 1;
  int16_t PaperSize = 0;
  int16_t PaperLength = 0;
  int16_t PaperWidth = 0;
  int16_t Copies = 1;
  int16_t DefaultSource = 7;
  int16_t Duplex = 1;
  int16_t PrintQuality = 0;
  int16_t YResolution = 0;
  std::string FormName;
  // The spooler's names for the chosen medium and tray, filled by the merge.
  std::string MediaKeyword;
  std::string TrayKeyword;
};

// How a paper code maps to a medium: the engine supplies it (its paper
// table), so that one table serves both sides. Answers the portrait size in
// tenths of a millimetre; false for a code without a size.
using TPaperSizeLookup = bool (*)(int aPaperCode, Integer& aWidthTenths, Integer& aHeightTenths);

// The printer's default settings: portrait, its default medium (as a paper
// code through aLookup's table, else 256 with the medium's size), one copy,
// simplex, automatic tray. False when the printer cannot be asked.
bool PrinterDocumentDefaults(const std::string& aPrinter, TPaperSizeLookup aLookup, TDevMode& aMode);
// aMode merged over the printer's defaults (only the fields aMode sets) and
// validated: a paper the printer does not offer keeps its size as a custom
// medium when the printer takes custom sizes, else becomes the default
// medium; copies are clamped to 1..the printer's maximum; an unknown tray
// becomes automatic. False when the printer cannot be asked.
bool PrinterMergeDocument(const std::string& aPrinter, TPaperSizeLookup aLookup, TDevMode& aMode);

// The resolution of a printer whose queue states none.
inline constexpr Integer kDefaultPrinterPixelsPerInch = 600;
// The settings of aMode a user may choose on aPrinter, as its queue
// describes them: paper, source, two-sided printing and resolution, in this
// order, each with its current value chosen; a setting the queue does not
// describe is left out. Empty when the queue describes none (a raw queue,
// one without a driver) or cannot be asked.
std::vector<TChoiceSetting> PrinterSettingChoices(const std::string& aPrinter, const TDevMode& aMode);
// Writes the values chosen in aSettings (as PrinterSettingChoices made
// them for aPrinter) into aMode and merges it (PrinterMergeDocument). False
// when the printer cannot be asked; aMode is unchanged then.
bool ApplyPrinterSettingChoices(const std::string& aPrinter, TPaperSizeLookup aLookup,
                                const std::vector<TChoiceSetting>& aSettings, TDevMode& aMode);

// Device capabilities of a context, in device pixels. The resolution is the
// queue's default printer resolution, kDefaultPrinterPixelsPerInch when the
// queue states none.
struct TPrinterMetrics {
  Integer PixelsPerInchX = 0, PixelsPerInchY = 0;
  Integer PhysicalWidth = 0, PhysicalHeight = 0;    // the whole sheet
  Integer PrintableWidth = 0, PrintableHeight = 0;  // HORZRES, VERTRES
  Integer OffsetX = 0, OffsetY = 0;                 // unprintable left and top margins
};

class TPrinterDC {
 public:
  // A context for aPrinter with aMode's settings. An information context
  // (no job) answers metrics and a measuring canvas. Raises EPrinterError when
  // the printer is unknown or cannot be asked.
  TPrinterDC(const std::string& aPrinter, const TDevMode& aMode, TPaperSizeLookup aLookup);
  ~TPrinterDC();
  TPrinterDC(const TPrinterDC&) = delete;
  TPrinterDC& operator=(const TPrinterDC&) = delete;

  const std::string& PrinterName() const;
  const TPrinterMetrics& Metrics() const;
  // The canvas: measures at the printer's resolution outside a page, draws on
  // the current page inside one. Owned by the context.
  TCanvas* Canvas();
  // New settings; during a job they take effect with the next StartPage.
  void ResetDC(const TDevMode& aMode);

  // Starts a job titled aDocumentName. EPrinterError when one is running. A job
  // that ends without a page sends nothing.
  void StartDoc(const std::string& aDocumentName);
  // Starts the next page. EPrinterError when the pages so far could not be
  // written to the job's spool file or the spooler says the printer is gone
  // (asked at every page; a spooler that gives no answer is not asked again
  // in the job): the job is then discarded, as by AbortDoc.
  void StartPage();
  void EndPage();
  // Ends the job and hands it to the spooler. EPrinterError with the cause
  // (the queue refused the job, the printer is gone, the spooler is down);
  // the context is idle afterwards either way.
  void EndDoc();
  // Ends the job without printing anything.
  void AbortDoc();
  bool Printing() const;
  // Pages started in the current (or last) job.
  Integer PageCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
