#pragma once
// One printer of the printer list as the engine measures on and prints to
// it: its device context, its job settings (device mode), the print job and
// its pages, and a canvas bound to the context.
//
// - TppPrinterCanvas: the printer's canvas; its font is kept at the
//   printer's vertical resolution with the point size unchanged.
// - TppCustomPrinter: the printer itself. The "Screen" printer measures at
//   the screen's resolution (or at the stand-in resolution its owner gives
//   it) and cannot print; a printer whose context cannot be made is marked
//   invalid and replaced by "Screen" outside a job.
// - TppPrinter: adds a printer setup kept in step with the device mode in
//   both directions.
// - ppGetPrinter: the process-wide printer for measuring.
//
// Paper sizes travel as paper codes; a custom size as code 256 with its
// width and length (there are no named forms to register with the spooler).
// Every operation runs under the printer's own re-entrant lock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Threads.h"
#include "platform/core/Types.h"
#include "platform/graphics/Graphics.h"
#include "platform/printing/PrinterDC.h"
#include "report/model/types/ppTypes.h"

class TBitmap;
class TppCustomPrinter;
class TppPrinterCapabilities;
class TppPrinterInfo;
class TppPrinterSetup;

// ---- TppPrinterCanvas -------------------------------------------------------------------------

class TppPrinterCanvas : public TCanvas {
 public:
  explicit TppPrinterCanvas(TppCustomPrinter* aPrinter) : printer_(aPrinter) {}
  // Sets the font's resolution to the printer's vertical one, keeping the
  // point size.
  void AdaptFont();

 protected:
  // Adapts the font and takes the printer's device context.
  void CreateHandle() override;
  void Changing() override;

 private:
  TppCustomPrinter* printer_;
};

// ---- TppCustomPrinter -------------------------------------------------------------------------

class TppCustomPrinter : public TObject {
 public:
  TppCustomPrinter();
  ~TppCustomPrinter() override;
  TppCustomPrinter(const TppCustomPrinter&) = delete;
  TppCustomPrinter& operator=(const TppCustomPrinter&) = delete;

  // ---- job and pages ----------------------------------------------------------------------------
  // Starts a job named DocumentName (nothing when one runs). EPrintError for
  // the "Screen" printer or a printer that cannot be reached; the printer is
  // then not printing.
  void StartDoc();
  // Ends the page if one is open, ends the job and hands it to the spooler
  // (EPrintError with the cause; the printer is idle afterwards either way).
  void EndDoc();
  // Ends the job without printing anything.
  void AbortDoc();
  // Starts a page while printing and no page is open; device-mode changes
  // made during the job take effect here.
  void StartPage();
  void EndPage();
  // While printing: applies the current device mode to the context.
  void ResetDC();
  bool GetPrinting();
  bool GetPageOpen();
  // Pages started in the current job.
  Integer GetPageNumber();

  // ---- device ---------------------------------------------------------------------------------
  // Makes the device context when there is none; false when there is still
  // none (no valid printer information).
  bool GetDeviceContext();
  TppPrinterCanvas* GetCanvas();
  // LOGPIXELSX, LOGPIXELSY; without a printer (the "Screen" entry, or no
  // context) the stand-in resolution.
  TPoint GetPixelsPerInch();
  // The resolution the printer measures at while it has no printer to
  // measure on: 0, the default, for the screen's. Not changed while printing.
  Integer GetStandInPixelsPerInch();
  void SetStandInPixelsPerInch(Integer aValue);
  // The unprintable margins in device pixels.
  TRect GetPageOffset();
  TppPrinterInfo* GetPrinterInfo();
  // The printer's capabilities; nullptr without printer information.
  TppPrinterCapabilities* GetCapabilities();

  // ---- names ----------------------------------------------------------------------------------
  // The printer name; for "Default" the list's default printer.
  std::string GetPrinterName();
  // Renewed whenever the printer changes its printer (name or information);
  // a new default printer renews the printer list's stamp instead.
  uint64_t GetRevision() const { return revision_.load(std::memory_order_acquire); }
  // Ignored while printing. Unknown and invalid printers become "Screen".
  void SetPrinterName(const std::string& aValue);
  std::string GetDocumentName();
  void SetDocumentName(const std::string& aValue);

  // ---- device mode ----------------------------------------------------------------------------
  // The device mode, fetched from the spooler on first use; nullptr when the
  // printer has none (the "Screen" printer, a printer the spooler does not
  // know).
  const TDevMode* GetDevMode();
  std::optional<TDevMode> GetDevModeCopy();
  // Installs a device mode; during a job it applies from the next page.
  void SetDevMode(const TDevMode& aDevMode);
  // The tray the printer chooses by itself (from its default device mode).
  int16_t GetDefaultSource();
  // The printer's settings dialog: paper, source, two-sided printing and
  // resolution as the queue describes them, shown through the user
  // interface. Confirmed, the choices become the device mode and OnChange
  // fires; answers whether they were confirmed.
  bool ShowPropertiesDialog();

  // Fired after the printer's settings were changed by the user.
  const TNotifyEvent& GetOnChange() const { return onChange_; }
  void SetOnChange(TNotifyEvent aEvent) { onChange_ = std::move(aEvent); }

 protected:
  TCriticalSection& Lock() { return lock_; }
  // The printer information found so far (GetPrinterInfo looks it up).
  bool HasPrinterInfo() const { return printerInfo_ != nullptr; }
  // The printer is "Default": its printer is the spooler's default of the
  // moment.
  bool GoesByDefault();
  // The spooler's name for the printer.
  std::string DeviceName() const;

 private:
  friend class TppPrinterCanvas;
  bool IsScreen() const;
  // Drops context, device mode and measuring bitmap (not while printing).
  void FreeResources();
  void ReadDeviceCaps();
  // Binds the canvas to the device context, making the context if needed.
  void BindCanvas();
  TCanvas* SourceCanvas();
  Integer StandInPixelsPerInch() const;

  TCriticalSection lock_;
  std::atomic<uint64_t> revision_{0};
  std::string printerName_ = "Default";
  TppPrinterInfo* printerInfo_ = nullptr;
  std::string documentName_;
  std::unique_ptr<TPrinterDC> dc_;
  std::unique_ptr<TBitmap> screen_;  // the "Screen" printer's measuring device
  std::optional<TDevMode> devMode_;
  bool devModeFetched_ = false;
  int16_t defaultSource_ = 7;
  bool printing_ = false;
  bool pageOpen_ = false;
  bool devModeChanged_ = false;
  Integer pageNumber_ = 0;
  Integer standInPixelsPerInch_ = 0;
  TPrinterMetrics metrics_;
  std::unique_ptr<TppPrinterCanvas> canvas_;
  TNotifyEvent onChange_;
};

// ---- TppPrinter -------------------------------------------------------------------------------

class TppPrinter : public TppCustomPrinter {
 public:
  TppPrinter();
  ~TppPrinter() override;

  // Takes a setup (and its printer) unless the printer already serves it
  // with equal settings; the printer is not changed during a job.
  void SetPrinterSetup(const TppPrinterSetup* aSetup);
  // The own setup after reading the device mode back into it.
  TppPrinterSetup* GetPrinterSetup();
  // Writes the own setup into the device mode.
  void UpdateDevMode();
  // How often SetPrinterSetup compared a setup with the one it serves; a
  // setup asked for again unchanged is not compared again.
  Integer GetSetupComparisons() const { return setupComparisons_; }

 private:
  // What the last comparison that found a setup served with equal settings
  // read: the printer's name, both setups' keys and the printer list's
  // stamp. While all of them are unchanged the answer is the same, and the
  // comparison is not made again.
  struct TServedSetup;
  bool StillServed(const TppPrinterSetup* aSetup);

  std::unique_ptr<TppPrinterSetup> setup_;
  std::unique_ptr<TServedSetup> served_;
  // The revisions under which a setup was last found served: the setup, its
  // revision, the own setup's, the printer's and the printer list's stamp.
  struct TServedRevisions {
    const TppPrinterSetup* setup = nullptr;
    uint64_t setupRevision = 0;
    uint64_t ownRevision = 0;
    uint64_t printerRevision = 0;
    uint64_t listStamp = 0;
    friend bool operator==(const TServedRevisions&, const TServedRevisions&) = default;
  };
  std::optional<TServedRevisions> servedRevisions_;
  Integer setupComparisons_ = 0;
};

// ---- process-wide printer ---------------------------------------------------------------------

// The shared printer for measuring, made on first use.
TppPrinter* ppGetPrinter();
// Frees the shared printer (made again on next use); the printer list does
// this when it is built.
void ppFreeSharedPrinter();
// Makes printer-pixel conversions measure on the printer they are given
// (its pixels per inch). The unit does it at start-up; tests that replace
// the provider call it to put it back.
void ppUsePrinterResolutions();
// The paper sizes the spooler side uses for paper codes (the paper table).
bool ppPaperSizeLookup(int aPaperCode, Integer& aWidthTenths, Integer& aHeightTenths);
