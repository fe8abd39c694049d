/*
 * Runs print jobs on a printer's device context, measures text without a job, and carries settings
 * between a printer setup and the device mode in both directions. The device is made lazily:
 * GetDeviceContext creates a printer context or, for the screen, a tiny bitmap, reads the metrics
 * and binds the canvas to it. Before a context or bitmap is dropped, the canvas is detached from
 * it. A job runs StartDoc, StartPage, EndPage, EndDoc, and the printing_ flag decides whether
 * settings act at once or wait for the next page. TppPrinter lays a setup over this, and one
 * shared instance serves the whole process.
 */
#include "report/output/printers/ppPrinter.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/core/Conversions.h"
#include "platform/core/Messages.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/SharedCanvas.h"
#include "report/model/ppUserInterface.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/text/ppPlainText.h"
#include "report/output/printers/ppPrinterList.h"
#include "report/output/printers/ppPrinterSetup.h"

namespace {

constexpr const char* cDefault = "Default";
constexpr const char* cScreen = "Screen";
constexpr const char* cCustom = "Custom";
constexpr const char* cScreenCannotPrint = "Screen printer does not support printing.";
constexpr Integer cCustomPaperCode = 256;

// The capability lists hold numbers as text; text that is no number counts as 0. The index must
// lie within the list, which the callers check first.
Integer NumberAt(const TStrings* aList, Integer aIndex) { return StrToIntDef(aList->Get(aIndex), 0); }

// Runs a call on the printer context; its failures ("<printer>: <cause>")
// become the engine's print errors.
template <class F>
void OnContext(F&& aCall) {
  try {
    aCall();
  } catch (const EPrintError&) {
    throw;
  } catch (const Exception& e) {
    throw EPrintError(e.Message());
  }
}

}  // namespace

// Both sizes must be positive for the code to count as known, so a caller has to look at the
// result before using the two outputs.
bool ppPaperSizeLookup(int aPaperCode, Integer& aWidthTenths, Integer& aHeightTenths) {
  ppPaperSizeOf(aPaperCode, aWidthTenths, aHeightTenths);
  return aWidthTenths > 0 && aHeightTenths > 0;
}

// ---- TppPrinterCanvas -------------------------------------------------------------------------

void TppPrinterCanvas::AdaptFont() {
  TCriticalSectionGuard guard(printer_->Lock());
  const Integer dpi = printer_->metrics_.PixelsPerInchY;
  TFont* font = GetFont();
  // Without a positive resolution there is nothing to adapt to, and a font already at the right
  // one is left untouched.
  if (dpi <= 0 || font->GetPixelsPerInch() == dpi) return;
  // The size is read before the resolution changes and set again after it, so the points stay
  // while the pixels follow: 10 points are about 13 pixels at 96 per inch and about 83 at 600.
  const Integer size = font->GetSize();
  font->SetPixelsPerInch(dpi);
  font->SetSize(size);
}

void TppPrinterCanvas::CreateHandle() {
  // This uses the metrics known so far. BindCanvas adapts the font again once the device is there,
  // as the metrics may only then be the device's own.
  AdaptFont();
  printer_->BindCanvas();
}

void TppPrinterCanvas::Changing() {
  TCanvas::Changing();
  // Repeated at each change notice, so a font that came in with another resolution is brought back
  // to the printer's.
  AdaptFont();
}

// ---- TppCustomPrinter -------------------------------------------------------------------------

TppCustomPrinter::TppCustomPrinter() = default;

TppCustomPrinter::~TppCustomPrinter() {
  // FreeResources does nothing while this flag is set, so it has to be cleared first.
  printing_ = false;
  FreeResources();
}

// Goes by the type of the printer information, not by the name. It is false while no information
// has been looked up, which is why GetDeviceContext and GetDevMode call GetPrinterInfo before
// asking.
bool TppCustomPrinter::IsScreen() const {
  return dynamic_cast<const TppScreenPrinterInfo*>(printerInfo_) != nullptr;
}

std::string TppCustomPrinter::DeviceName() const {
  // The device of the printer information comes first, then its printer name; the stored name,
  // which may still be "Default", serves only without information.
  if (printerInfo_ && printerInfo_->GetDevice()) return *printerInfo_->GetDevice();
  return printerInfo_ ? printerInfo_->GetPrinterName() : printerName_;
}

TCanvas* TppCustomPrinter::SourceCanvas() {
  if (dc_) return dc_->Canvas();
  if (screen_) return screen_->GetCanvas();
  return nullptr;
}

void TppCustomPrinter::FreeResources() {
  TCriticalSectionGuard guard(lock_);
  if (printing_) return;
  // The canvas must let go before the device it draws on is destroyed.
  if (canvas_) ShareCanvasDevice(*canvas_, nullptr);
  dc_.reset();
  screen_.reset();
  devMode_.reset();
  // Lets the next GetDevMode ask the spooler again, by then perhaps for another printer.
  devModeFetched_ = false;
}

void TppCustomPrinter::ReadDeviceCaps() {
  if (dc_) {
    metrics_ = dc_->Metrics();
  } else {
    metrics_ = TPrinterMetrics{};
    metrics_.PixelsPerInchX = metrics_.PixelsPerInchY = StandInPixelsPerInch();
  }
}

Integer TppCustomPrinter::StandInPixelsPerInch() const {
  return standInPixelsPerInch_ > 0 ? standInPixelsPerInch_ : ppScreenPixelsPerInch();
}

// ---- job and pages ------------------------------------------------------------------------------

void TppCustomPrinter::StartDoc() {
  TCriticalSectionGuard guard(lock_);
  if (printing_) return;
  // The measuring context gives way to a printing one.
  if (canvas_) ShareCanvasDevice(*canvas_, nullptr);
  dc_.reset();
  screen_.reset();
  // Set before ResetDC, which returns at once when no job runs. It also makes GetDeviceContext
  // throw on failure instead of falling back to the screen.
  printing_ = true;
  pageNumber_ = 0;
  pageOpen_ = false;
  try {
    // With dc_ just dropped, this makes a new context from the current device mode.
    ResetDC();
    // GetDeviceContext answers false, without throwing, when the printer information is absent or
    // invalid, and ResetDC passes over that answer; here it becomes an error.
    if (!dc_) throw EPrintError(GetPrinterName() + ": the printer cannot be used.");
    OnContext([&] { dc_->StartDoc(documentName_); });
  } catch (...) {
    printing_ = false;
    if (canvas_) ShareCanvasDevice(*canvas_, nullptr);
    dc_.reset();
    throw;
  }
}

void TppCustomPrinter::EndDoc() {
  TCriticalSectionGuard guard(lock_);
  if (!printing_) return;
  // Shared by the normal and the failing way out, so the state is reset the same way in both.
  auto finish = [this] {
    printing_ = false;
    pageOpen_ = false;
    pageNumber_ = 0;
    if (canvas_) ShareCanvasDevice(*canvas_, nullptr);
    dc_.reset();
  };
  try {
    // Inside the try block, so a page that fails to end still leaves the printer idle; the
    // context's EndDoc is then not called.
    if (pageOpen_) EndPage();
    OnContext([&] { dc_->EndDoc(); });
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TppCustomPrinter::AbortDoc() {
  TCriticalSectionGuard guard(lock_);
  if (!printing_) return;
  // All state is cleared and the context moved to a local before the call, so the printer is idle
  // even if aborting throws; the context is freed on leaving the function.
  printing_ = false;
  pageOpen_ = false;
  pageNumber_ = 0;
  if (canvas_) ShareCanvasDevice(*canvas_, nullptr);
  std::unique_ptr<TPrinterDC> dc = std::move(dc_);
  if (dc) OnContext([&] { dc->AbortDoc(); });
}

void TppCustomPrinter::StartPage() {
  TCriticalSectionGuard guard(lock_);
  if (!printing_ || pageOpen_) return;
  pageOpen_ = true;
  // During a job SetDevMode only raises this flag, so a change made while a page is open reaches
  // the context here, between two pages.
  if (devModeChanged_) ResetDC();
  OnContext([&] { dc_->StartPage(); });
  ++pageNumber_;
  // Must come before AdaptFont, which takes the resolution from these metrics.
  ReadDeviceCaps();
  if (canvas_) {
    canvas_->Refresh();
    canvas_->AdaptFont();
  }
}

void TppCustomPrinter::EndPage() {
  TCriticalSectionGuard guard(lock_);
  if (!printing_ || !pageOpen_) return;
  // Cleared before the call, so a page whose end failed is not ended a second time by EndDoc.
  pageOpen_ = false;
  OnContext([&] { dc_->EndPage(); });
}

void TppCustomPrinter::ResetDC() {
  TCriticalSectionGuard guard(lock_);
  if (!printing_) return;
  // This call takes up the pending change, so StartPage need not reset the context again for it.
  devModeChanged_ = false;
  if (canvas_) canvas_->Refresh();
  if (dc_) {
    // Without a device mode the existing context stays as it is.
    if (const TDevMode* mode = GetDevMode()) OnContext([&] { dc_->ResetDC(*mode); });
  } else {
    GetDeviceContext();
  }
  // A new mode can change the paper or the resolution, so the metrics are read again before the
  // font is adapted to them.
  ReadDeviceCaps();
  if (canvas_) canvas_->AdaptFont();
}

bool TppCustomPrinter::GetPrinting() {
  TCriticalSectionGuard guard(lock_);
  return printing_;
}

bool TppCustomPrinter::GetPageOpen() {
  TCriticalSectionGuard guard(lock_);
  return pageOpen_;
}

Integer TppCustomPrinter::GetPageNumber() {
  TCriticalSectionGuard guard(lock_);
  return pageNumber_;
}

// ---- device -------------------------------------------------------------------------------------

bool TppCustomPrinter::GetDeviceContext() {
  TCriticalSectionGuard guard(lock_);
  // Either device will do: true means that measuring is possible, not that the printer can print.
  if (dc_ || screen_) return true;
  TppPrinterInfo* info = GetPrinterInfo();
  if (!info || !info->GetIsValid()) return false;
  if (IsScreen()) {
    if (printing_) throw EPrintError(cScreenCannotPrint);
    // One pixel is enough, since only the bitmap's canvas is used; the resolution comes from
    // ReadDeviceCaps.
    screen_ = std::make_unique<TBitmap>();
    screen_->SetWidth(1);
    screen_->SetHeight(1);
  } else {
    try {
      const TDevMode* mode = GetDevMode();
      OnContext([&] {
        dc_ = std::make_unique<TPrinterDC>(DeviceName(), mode ? *mode : TDevMode{}, ppPaperSizeLookup);
      });
    } catch (const EPrintError& e) {
      info->Invalidate(e.Message());
      // During a job the failure is the job's; otherwise measuring goes on
      // at the screen.
      if (printing_) throw;
      // Takes over the screen's information and frees what belonged to the failed printer. The
      // call that follows then goes through the bitmap branch above and does not come back here.
      SetPrinterName(cScreen);
      return GetDeviceContext();
    }
  }
  // Metrics first, then the canvas, because AdaptFont reads them.
  ReadDeviceCaps();
  if (canvas_) {
    ShareCanvasDevice(*canvas_, SourceCanvas());
    canvas_->AdaptFont();
  }
  return true;
}

void TppCustomPrinter::BindCanvas() {
  TCriticalSectionGuard guard(lock_);
  if (!canvas_ || canvas_->HandleAllocated() || !GetDeviceContext()) return;
  if (canvas_->HandleAllocated()) return;  // bound while the context was made
  // Reached when the device existed already, since GetDeviceContext binds the canvas only to a
  // device it has just made.
  ShareCanvasDevice(*canvas_, SourceCanvas());
  canvas_->AdaptFont();
}

TppPrinterCanvas* TppCustomPrinter::GetCanvas() {
  TCriticalSectionGuard guard(lock_);
  // Made once and kept through changes of device and printer, so the pointer handed out stays good
  // for the printer's lifetime; the printer owns it.
  if (!canvas_) canvas_ = std::make_unique<TppPrinterCanvas>(this);
  // Measuring does not ask the canvas for a device, so bind it here.
  BindCanvas();
  return canvas_.get();
}

TPoint TppCustomPrinter::GetPixelsPerInch() {
  TCriticalSectionGuard guard(lock_);
  if (!GetDeviceContext()) {
    const Integer dpi = StandInPixelsPerInch();
    return TPoint{dpi, dpi};
  }
  return TPoint{metrics_.PixelsPerInchX, metrics_.PixelsPerInchY};
}

Integer TppCustomPrinter::GetStandInPixelsPerInch() {
  TCriticalSectionGuard guard(lock_);
  return standInPixelsPerInch_;
}

void TppCustomPrinter::SetStandInPixelsPerInch(Integer aValue) {
  TCriticalSectionGuard guard(lock_);
  // Negative values count as 0, the screen's resolution.
  aValue = std::max<Integer>(0, aValue);
  if (printing_ || aValue == standInPixelsPerInch_) return;
  standInPixelsPerInch_ = aValue;
  // A stand-in measuring device is made again at the new resolution.
  if (screen_) {
    // The value enters the metrics only when a device is made, so the old bitmap has to go. A real
    // printer context is kept, as its resolution is its own.
    if (canvas_) ShareCanvasDevice(*canvas_, nullptr);
    screen_.reset();
  }
}

TRect TppCustomPrinter::GetPageOffset() {
  TCriticalSectionGuard guard(lock_);
  GetDeviceContext();
  // Four margin widths, not corner positions. With a physical width of 4960, an offset of 100 and
  // a printable width of 4760, the right margin is 4960 - 100 - 4760 = 100.
  return TRect{metrics_.OffsetX, metrics_.OffsetY,
               metrics_.PhysicalWidth - metrics_.OffsetX - metrics_.PrintableWidth,
               metrics_.PhysicalHeight - metrics_.OffsetY - metrics_.PrintableHeight};
}

TppPrinterInfo* TppCustomPrinter::GetPrinterInfo() {
  TCriticalSectionGuard guard(lock_);
  // Looked up once and kept until SetPrinterName replaces it. While the list has no answer, each
  // call asks again and raises the revision again.
  if (!printerInfo_) {
    printerInfo_ = ppGetPrinterList()->GetPrinterInfo(printerName_);
    revision_.fetch_add(1, std::memory_order_acq_rel);
  }
  return printerInfo_;
}

TppPrinterCapabilities* TppCustomPrinter::GetCapabilities() {
  TppPrinterInfo* info = GetPrinterInfo();
  return info ? info->GetCapabilities() : nullptr;
}

// ---- names --------------------------------------------------------------------------------------

bool TppCustomPrinter::GoesByDefault() {
  TCriticalSectionGuard guard(lock_);
  return SameText(printerName_, cDefault);
}

std::string TppCustomPrinter::GetPrinterName() {
  TCriticalSectionGuard guard(lock_);
  // The word "Default" is resolved at each call and not stored, so the answer follows the list's
  // default printer.
  if (SameText(printerName_, cDefault)) return ppGetPrinterList()->GetDefaultPrinterName();
  return printerName_;
}

void TppCustomPrinter::SetPrinterName(const std::string& aValue) {
  TCriticalSectionGuard guard(lock_);
  if (printing_) return;
  TppPrinterList* list = ppGetPrinterList();
  // The default is turned into a real name here, so a switch of printer stores that name and not
  // the word "Default".
  const std::string name = SameText(aValue, cDefault) ? list->GetDefaultPrinterName() : aValue;
  TppPrinterInfo* info = list->GetPrinterInfo(name);
  if (!info || !info->GetIsValid()) info = list->GetPrinterInfo(cScreen);
  // If the printer found is the one in use, the stored name stays too: a printer going by
  // "Default" continues to do so, and its context and device mode survive.
  if (!info || info == printerInfo_) return;
  // Context and device mode belong to the old printer and go before the new one is entered.
  FreeResources();
  printerName_ = info->GetPrinterName();
  printerInfo_ = info;
  revision_.fetch_add(1, std::memory_order_acq_rel);
}

std::string TppCustomPrinter::GetDocumentName() {
  TCriticalSectionGuard guard(lock_);
  return documentName_;
}

void TppCustomPrinter::SetDocumentName(const std::string& aValue) {
  TCriticalSectionGuard guard(lock_);
  documentName_ = aValue;
}

// ---- device mode --------------------------------------------------------------------------------

const TDevMode* TppCustomPrinter::GetDevMode() {
  TCriticalSectionGuard guard(lock_);
  if (!devModeFetched_) {
    // Set before the spooler is asked, so a printer without a device mode is not asked again until
    // FreeResources clears the flag.
    devModeFetched_ = true;
    TppPrinterInfo* info = GetPrinterInfo();
    TDevMode mode;
    if (info && !IsScreen() && PrinterDocumentDefaults(DeviceName(), ppPaperSizeLookup, mode)) {
      devMode_ = mode;
      // Noted only from the spooler's defaults; a mode installed through SetDevMode does not
      // change it.
      defaultSource_ = mode.DefaultSource;
    }
  }
  // The pointer leads into devMode_: its contents change with SetDevMode and it dies with
  // FreeResources. Take GetDevModeCopy where the value must last.
  return devMode_ ? &*devMode_ : nullptr;
}

std::optional<TDevMode> TppCustomPrinter::GetDevModeCopy() {
  TCriticalSectionGuard guard(lock_);
  const TDevMode* mode = GetDevMode();
  if (!mode) return std::nullopt;
  return *mode;
}

void TppCustomPrinter::SetDevMode(const TDevMode& aDevMode) {
  TCriticalSectionGuard guard(lock_);
  GetDevMode();  // notes the printer's own default tray first
  devMode_ = aDevMode;
  devModeFetched_ = true;
  // A running job keeps its context; the next StartPage applies the mode.
  if (printing_) {
    devModeChanged_ = true;
    return;
  }
  // Outside a job the context is dropped, and the next use makes one with the new mode.
  if (canvas_) ShareCanvasDevice(*canvas_, nullptr);
  dc_.reset();
}

int16_t TppCustomPrinter::GetDefaultSource() {
  TCriticalSectionGuard guard(lock_);
  GetDevMode();
  return defaultSource_;
}

bool TppCustomPrinter::ShowPropertiesDialog() {
  TCriticalSectionGuard guard(lock_);
  if (printing_ || IsScreen() || !GetPrinterInfo()) return false;
  // The dialog works on a copy, so cancelling it or failing to apply the choices leaves the device
  // mode untouched.
  std::optional<TDevMode> mode = GetDevModeCopy();
  if (!mode) return false;
  std::vector<TChoiceSetting> settings = PrinterSettingChoices(DeviceName(), *mode);
  if (settings.empty()) return false;
  if (!ppUserInterface().ChooseSettings(Format(msg::PrinterSettingsTitle, {GetPrinterName()}), settings))
    return false;
  if (!ApplyPrinterSettingChoices(DeviceName(), ppPaperSizeLookup, settings, *mode)) return false;
  SetDevMode(*mode);
  // Called after the mode is installed, so the handler reads the new settings, and with the
  // printer's lock still held.
  if (onChange_) onChange_(this);
  return true;
}


// ---- TppPrinter ---------------------------------------------------------------------------------

struct TppPrinter::TServedSetup {
  std::string printerName;
  TppPrinterSetup::TEqualityKey setup;
  TppPrinterSetup::TEqualityKey own;
  uint64_t listStamp = 0;
};

TppPrinter::TppPrinter() : setup_(std::make_unique<TppPrinterSetup>(nullptr)) {
  // Both notices lead to UpdateDevMode, so a change to the own setup reaches the device mode
  // without a further call; the third handler names this object as the setup's printer.
  setup_->SetOnPageDefChanged([this](TObject*) { UpdateDevMode(); });
  setup_->SetOnSetupChanged([this](TObject*) { UpdateDevMode(); });
  setup_->SetOnGetPrinter([this](TObject*) -> TObject* { return this; });
}

TppPrinter::~TppPrinter() {
  // The setup's notices must not reach a printer being freed.
  setup_->SetOnPageDefChanged(nullptr);
  setup_->SetOnSetupChanged(nullptr);
  setup_->SetOnGetPrinter(nullptr);
}

// Checks again everything the remembered answer rested on. The test of served_ comes first because
// the later ones read through it.
bool TppPrinter::StillServed(const TppPrinterSetup* aSetup) {
  // The name is asked as the comparison asks it: a printer named "Default"
  // has it from the spooler each time. A new default changes the list's
  // stamp as well.
  return served_ && HasPrinterInfo() && GetPrinterName() == served_->printerName &&
         ppGetPrinterList()->GetStamp() == served_->listStamp && aSetup->HasEqualityKey(served_->setup) &&
         setup_->HasEqualityKey(served_->own);
}

// Decides in three steps: the revisions, then the remembered keys, then freshly taken keys. Only
// if none finds the setup served is it copied into the own setup and written to the device mode.
void TppPrinter::SetPrinterSetup(const TppPrinterSetup* aSetup) {
  if (!aSetup) return;
  TCriticalSectionGuard guard(Lock());
  // Measuring asks for the printer with every text: a setup found served
  // before and unchanged since (nor the printer, nor the list) is served
  // still. The revisions are read before the comparison, so a change made
  // while it runs is seen at the next call. A printer that goes by
  // "Default" asks the list for the default each time: a new default renews
  // the list's stamp.
  if (GoesByDefault()) ppGetPrinterList()->GetDefaultPrinterName();
  // The setup's address is kept only for comparison and is not followed later.
  const TServedRevisions revisions{aSetup, aSetup->GetRevision(), setup_->GetRevision(), GetRevision(),
                                   ppGetPrinterList()->GetStamp()};
  if (servedRevisions_ && *servedRevisions_ == revisions) return;
  // Dropped before comparing, so a way out that finds no match leaves no old answer behind.
  servedRevisions_.reset();
  ++setupComparisons_;
  if (StillServed(aSetup)) {
    servedRevisions_ = revisions;
    return;
  }
  served_.reset();
  // The comparison is made on the keys taken here, so that they are exactly
  // what an answer remembered below was found for.
  const uint64_t listStamp = ppGetPrinterList()->GetStamp();
  TppPrinterSetup::TEqualityKey setupKey = aSetup->EqualityKey();
  TppPrinterSetup::TEqualityKey ownKey = setup_->EqualityKey();
  // The lookup may raise the revision after it was read above. On a new printer 0 is remembered
  // while the revision becomes 1, so the second call goes through StillServed and stores 1, and
  // the third ends at the revisions.
  const bool hasInfo = GetPrinterInfo() != nullptr;
  std::string printerName;
  if (hasInfo) printerName = GetPrinterName();
  // Without printer information there is no name to compare, so the settings alone decide; that
  // answer is not remembered.
  const bool served = !hasInfo || printerName == TppPrinterSetup::DescriptionOf(setupKey.PrinterName);
  if (served && TppPrinterSetup::SameSettings(ownKey, setupKey)) {
    if (hasInfo) {
      served_ = std::make_unique<TServedSetup>(
          TServedSetup{std::move(printerName), std::move(setupKey), std::move(ownKey), listStamp});
      servedRevisions_ = revisions;
    }
    return;
  }
  if (!GetPrinting() && setup_->GetPrinterName() != aSetup->GetPrinterName())
    setup_->SetPrinterName(aSetup->GetPrinterName());
  setup_->SetActive(false);
  // This happens during a job too: UpdateDevMode then cannot change the printer, and its device
  // mode waits for the next page.
  setup_->Assign(aSetup);
  UpdateDevMode();
}

void TppPrinter::UpdateDevMode() {
  TCriticalSectionGuard guard(Lock());
  // Turns the setup active again on every way out, exceptions and the early return included.
  // SetPrinterSetup relies on this as well, having made the setup inactive itself.
  struct ActiveAgain {
    TppPrinterSetup* setup;
    ~ActiveAgain() { setup->SetActive(true); }
  } activeAgain{setup_.get()};
  setup_->SetActive(false);

  // The printer comes first, so that the mode copied below is the one of the printer the setup
  // names.
  SetPrinterName(setup_->GetPrinterName());
  SetDocumentName(setup_->GetDocumentName());
  std::optional<TDevMode> mode = GetDevModeCopy();
  // A printer without a device mode, such as the screen, takes over only the names.
  if (!mode) return;

  const std::string paperName = setup_->GetPaperName();
  const bool landscape = setup_->GetOrientation() == poLandscape;
  // The paper by its name: a size and its borderless variant share a code.
  // (A custom size needs no registered form: code 256 carries it.)
  mode->FormName = paperName;

  // The resolution is no setting of the setup: the one chosen stays.
  mode->Fields = dmfOrientation | dmfPaperSize | dmfCopies | dmfDuplex |
                 (mode->Fields & (dmfPrintQuality | dmfYResolution));
  // The device repeats pages only when copies are delegated and not collated; three collated
  // copies go out with a count of 1 here.
  mode->Copies = static_cast<int16_t>(
      setup_->GetDelegateCopies() && !setup_->GetCollation() ? setup_->GetCopies() : 1);
  // The setup counts duplex and orientation from 0, the device mode from 1; GetPrinterSetup takes
  // the 1 off again.
  mode->Duplex = static_cast<int16_t>(setup_->GetDuplex() + 1);
  mode->Orientation = static_cast<int16_t>(setup_->GetOrientation() + 1);
  const Integer paperSize = setup_->GetPaperSize();
  mode->PaperSize = static_cast<int16_t>(paperSize);

  if (paperName == cCustom || paperSize == cCustomPaperCode) {
    // The set of valid fields was rebuilt above without these two, so length and width count only
    // for a custom size.
    mode->Fields |= dmfPaperLength | dmfPaperWidth;
    const TppUnitType units = setup_->GetUnits();
    // The device mode describes the upright sheet, the setup the page as turned. A landscape page
    // 297 mm wide and 210 mm high becomes width 2100 and length 2970, in tenths of a millimetre.
    const Single width = landscape ? setup_->GetPaperHeight() : setup_->GetPaperWidth();
    const Single length = landscape ? setup_->GetPaperWidth() : setup_->GetPaperHeight();
    mode->PaperWidth = static_cast<int16_t>(ppToMMTenths(units, false, this, width));
    mode->PaperLength = static_cast<int16_t>(ppToMMTenths(units, true, this, length));
  }

  if (TppPrinterCapabilities* caps = GetCapabilities()) {
    const std::string binName = setup_->GetBinName();
    const Integer index = caps->GetBinNames()->IndexOf(binName);
    // Names and codes are parallel lists, so an index from one is checked against the other. An
    // unknown tray leaves the source out of the valid fields.
    if (index >= 0 && index < caps->GetBinCodes()->GetCount()) {
      // The "Default" tray takes the source noted from the printer's own defaults, not the code in
      // the list.
      mode->DefaultSource = binName == cDefault ? GetDefaultSource()
                                                : static_cast<int16_t>(NumberAt(caps->GetBinCodes(), index));
      mode->Fields |= dmfDefaultSource;
    }
  }

  // The spooler merges the settings over the printer's and validates them;
  // a printer it cannot answer for keeps them as they are.
  PrinterMergeDocument(DeviceName(), ppPaperSizeLookup, *mode);
  SetDevMode(*mode);
}

TppPrinterSetup* TppPrinter::GetPrinterSetup() {
  TCriticalSectionGuard guard(Lock());
  const std::optional<TDevMode> mode = GetDevModeCopy();
  // With no device mode to read back, the setup is returned as it stands.
  if (!mode) return setup_.get();
  struct ActiveAgain {
    TppPrinterSetup* setup;
    ~ActiveAgain() { setup->SetActive(true); }
  } activeAgain{setup_.get()};
  setup_->SetActive(false);

  const std::string printerName = GetPrinterName();
  if (printerName != setup_->GetPrinterName()) setup_->SetPrinterName(printerName);
  // Only fields marked as valid are read back; for the others the setup keeps its values.
  if (mode->Fields & dmfDuplex) setup_->SetDuplex(static_cast<TppDuplexType>(mode->Duplex - 1));
  if (mode->Fields & dmfOrientation)
    setup_->SetOrientation(static_cast<TPrinterOrientation>(mode->Orientation - 1));
  // Read after the orientation was taken over, because the swaps of width and height below depend
  // on it.
  const bool landscape = setup_->GetOrientation() == poLandscape;
  const TppUnitType units = setup_->GetUnits();
  TppPrinterCapabilities* caps = GetCapabilities();

  if ((mode->Fields & dmfPaperSize) && caps) {
    // The paper the settings name where it has their code (a size and its
    // borderless variant share one), else the first of the code.
    Integer index = caps->GetPaperNames()->IndexOf(mode->FormName);
    if (index < 0 || index >= caps->GetPaperCodes()->GetCount() ||
        caps->GetPaperCodes()->Get(index) != IntToStr(mode->PaperSize))
      index = caps->GetPaperCodes()->IndexOf(IntToStr(mode->PaperSize));
    if (index >= 0 && index < caps->GetPaperNames()->GetCount()) {
      setup_->SetPaperName(caps->GetPaperNames()->Get(index));
      if (index < caps->GetPaperWidths()->GetCount() && index < caps->GetPaperHeights()->GetCount()) {
        const Integer width = NumberAt(caps->GetPaperWidths(), index);
        const Integer height = NumberAt(caps->GetPaperHeights(), index);
        // The lists are read as upright sizes: 2100 by 2970 in landscape gives the setup a width
        // of 2970 and a height of 2100, the reverse of the swap in UpdateDevMode.
        setup_->SetPaperWidth(ppFromMMTenths(landscape ? height : width, units, false, this));
        setup_->SetPaperHeight(ppFromMMTenths(landscape ? width : height, units, true, this));
      }
    }
  }
  // Comes after the list lookup, so for a custom paper the mode's own measures replace those found
  // there.
  if (mode->PaperSize == cCustomPaperCode) {
    setup_->SetPaperWidth(
        ppFromMMTenths(landscape ? mode->PaperLength : mode->PaperWidth, units, false, this));
    setup_->SetPaperHeight(
        ppFromMMTenths(landscape ? mode->PaperWidth : mode->PaperLength, units, true, this));
  }
  if ((mode->Fields & dmfDefaultSource) && caps) {
    // Tested before the list, so the printer's own tray comes back as "Default" even if a named
    // tray has the same code, matching what UpdateDevMode wrote.
    if (mode->DefaultSource == GetDefaultSource()) {
      setup_->SetBinName(cDefault);
    } else {
      const Integer index = caps->GetBinCodes()->IndexOf(IntToStr(mode->DefaultSource));
      if (index >= 0 && index < caps->GetBinNames()->GetCount()) setup_->SetBinName(caps->GetBinNames()->Get(index));
    }
  }
  // The printer keeps ownership. The setup is active again once this returns, so later changes to
  // it flow into the device mode.
  return setup_.get();
}

// ---- process-wide printer -----------------------------------------------------------------------

namespace {

TCriticalSection& SharedPrinterLock() {
  // Made on first use, so it is ready even for a call during the start-up of another unit.
  static TCriticalSection lock;
  return lock;
}

std::unique_ptr<TppPrinter> gPrinter;
// Lets ppGetPrinter answer without the lock; gPrinter is the owner.
std::atomic<TppPrinter*> gPrinterPtr{nullptr};

}  // namespace

TppPrinter* ppGetPrinter() {
  if (TppPrinter* printer = gPrinterPtr.load(std::memory_order_acquire)) return printer;
  // The list first: building it frees the shared printer, under the list's
  // own lock, which must not wait for this one.
  ppGetPrinterList();
  TCriticalSectionGuard guard(SharedPrinterLock());
  // Checked again under the lock, as another thread may have made the printer meanwhile.
  if (!gPrinter) {
    gPrinter = std::make_unique<TppPrinter>();
    gPrinterPtr.store(gPrinter.get(), std::memory_order_release);
  }
  return gPrinter.get();
}

void ppFreeSharedPrinter() {
  TCriticalSectionGuard guard(SharedPrinterLock());
  // Cleared before the printer is destroyed, so new callers turn to the lock. Pointers handed out
  // earlier are dead after this call.
  gPrinterPtr.store(nullptr, std::memory_order_release);
  gPrinter.reset();
}

void ppUsePrinterResolutions() {
  ppSetPrinterResolutionProvider([](TObject* aPrinter, Integer& aHorizontal, Integer& aVertical) {
    auto* printer = dynamic_cast<TppCustomPrinter*>(aPrinter);
    // For any other object, or none, the answer is false and the outputs stay untouched.
    if (!printer) return false;
    const TPoint ppi = printer->GetPixelsPerInch();
    aHorizontal = ppi.X;
    aVertical = ppi.Y;
    return true;
  });
}

namespace {
// At start-up: printer-pixel conversions and text measuring on a printer go
// to that printer.
struct TppPrinterUnit {
  TppPrinterUnit() {
    ppUsePrinterResolutions();
    ppSetPrinterCanvasProvider([](TObject* aPrinter) -> TCanvas* {
      auto* printer = dynamic_cast<TppCustomPrinter*>(aPrinter);
      // GetCanvas also binds a device where it can, so asking for the canvas may create the
      // printer's context.
      return printer ? printer->GetCanvas() : nullptr;
    });
  }
} printerUnit;
}  // namespace
