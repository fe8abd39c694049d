#include "report/output/printers/ppPrinterList.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/core/Conversions.h"
#include "platform/core/Threads.h"
#include "platform/printing/Spooler.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/printers/ppPrinter.h"

namespace {

const char* const cDefault = "Default";
const char* const cScreen = "Screen";
const char* const cCustom = "Custom";
const Integer cCustomCode = 256;
const Integer cDefaultBinCode = 7;

// ---- paper tables -------------------------------------------------------------------------------

// A documented paper size, in millimetres or in inches.
struct TPaperSize {
  Single Width;
  Single Height;
  bool Inches;
};

// Sizes of the paper codes 1 to 68 as documented; codes 48 and 49 are
// reserved and have none. Code 4 and code 35 are stored as documented, the
// long side across.
constexpr TPaperSize cPaperSizes[] = {
    {8.5f, 11, true},        // 1 Letter
    {8.5f, 11, true},        // 2 Letter Small
    {11, 17, true},          // 3 Tabloid
    {17, 11, true},          // 4 Ledger
    {8.5f, 14, true},        // 5 Legal
    {5.5f, 8.5f, true},      // 6 Statement
    {7.25f, 10.5f, true},    // 7 Executive
    {297, 420, false},       // 8 A3
    {210, 297, false},       // 9 A4
    {210, 297, false},       // 10 A4 Small
    {148, 210, false},       // 11 A5
    {250, 354, false},       // 12 B4 (JIS)
    {182, 257, false},       // 13 B5 (JIS)
    {8.5f, 13, true},        // 14 Folio
    {215, 275, false},       // 15 Quarto
    {10, 14, true},          // 16
    {11, 17, true},          // 17
    {8.5f, 11, true},        // 18 Note
    {3.875f, 8.875f, true},  // 19 Envelope #9
    {4.125f, 9.5f, true},    // 20 Envelope #10
    {4.5f, 10.375f, true},   // 21 Envelope #11
    {4.75f, 11, true},       // 22 Envelope #12
    {5, 11.5f, true},        // 23 Envelope #14
    {17, 22, true},          // 24 C size sheet
    {22, 34, true},          // 25 D size sheet
    {34, 44, true},          // 26 E size sheet
    {110, 220, false},       // 27 Envelope DL
    {162, 229, false},       // 28 Envelope C5
    {324, 458, false},       // 29 Envelope C3
    {229, 324, false},       // 30 Envelope C4
    {114, 162, false},       // 31 Envelope C6
    {114, 229, false},       // 32 Envelope C65
    {250, 353, false},       // 33 Envelope B4
    {176, 250, false},       // 34 Envelope B5
    {176, 125, false},       // 35 Envelope B6
    {110, 230, false},       // 36 Envelope Italy
    {3.875f, 7.5f, true},    // 37 Envelope Monarch
    {3.625f, 6.5f, true},    // 38 6 3/4 Envelope
    {14.875f, 11, true},     // 39 US Std Fanfold
    {8.5f, 12, true},        // 40 German Std Fanfold
    {8.5f, 13, true},        // 41 German Legal Fanfold
    {250, 353, false},       // 42 B4 (ISO)
    {100, 148, false},       // 43 Japanese Postcard
    {9, 11, true},           // 44
    {10, 11, true},          // 45
    {15, 11, true},          // 46
    {220, 220, false},       // 47 Envelope Invite
    {0, 0, false},           // 48 reserved
    {0, 0, false},           // 49 reserved
    {9.5f, 12, true},        // 50 Letter Extra
    {9.5f, 15, true},        // 51 Legal Extra
    {11.69f, 18, true},      // 52 Tabloid Extra
    {9.27f, 12.69f, true},   // 53 A4 Extra
    {8.5f, 11, true},        // 54 Letter Transverse
    {210, 297, false},       // 55 A4 Transverse
    {9.5f, 12, true},        // 56 Letter Extra Transverse
    {227, 356, false},       // 57 SuperA/A4
    {305, 487, false},       // 58 SuperB/A3
    {8.5f, 12.69f, true},    // 59 Letter Plus
    {210, 330, false},       // 60 A4 Plus
    {148, 210, false},       // 61 A5 Transverse
    {182, 257, false},       // 62 B5 (JIS) Transverse
    {322, 445, false},       // 63 A3 Extra
    {174, 235, false},       // 64 A5 Extra
    {201, 276, false},       // 65 B5 (ISO) Extra
    {420, 594, false},       // 66 A2
    {297, 420, false},       // 67 A3 Transverse
    {322, 445, false},       // 68 A3 Extra Transverse
};
constexpr Integer cPaperSizeCount = static_cast<Integer>(std::size(cPaperSizes));

// Names of the paper codes 1 to 68, exactly as the stored layouts and users
// know them (fractions included as they were written).
const char* const cPaperNames[] = {
    "Letter 8 1/2 x 11 in",                // 1
    "Letter 8 1/2 x 11 in",                // 2
    "Tabloid 11 x 17 in",                  // 3
    "Ledger 17 x 11 in",                   // 4
    "Legal 8 1/2 x 14 in",                 // 5
    "Statement 5 1/2 x 8 12 in",           // 6
    "Executive 7 14 x 10 1/2 in",          // 7
    "A3 297 x 420 mm",                     // 8
    "A4 210 x 297 mm",                     // 9
    "A4 Small 210 x 297 mm",               // 10
    "A5 148 x 210 mm",                     // 11
    "B4 (JIS) 250 x 354",                  // 12
    "B5 (JIS) 182 x 257 mm",               // 13
    "Folio 8 1/2 x 13 in",                 // 14
    "Quarto 215 x 275 mm",                 // 15
    "10 x 14 in",                          // 16
    "11 x 17 in",                          // 17
    "Note 8 1/2 x 11 in",                  // 18
    "Envelope #9 3 7/8 x 8 7/8",           // 19
    "Envelope #10 4 18 x 9 1/2",           // 20
    "Envelope #11 4 12 x 10 3/8",          // 21
    "Envelope #12 4 276 x 11",             // 22
    "Envelope #14 5 x 11 1/2",             // 23
    "C size sheet",                        // 24
    "D size sheet",                        // 25
    "E size sheet",                        // 26
    "Envelope DL 110 x 220mm",             // 27
    "Envelope C5 162 x 229 mm",            // 28
    " Envelope C3  324 x 458 mm",          // 29
    "Envelope C4  229 x 324 mm",           // 30
    "Envelope C6  114 x 162 mm",           // 31
    "Envelope C65 114 x 229 mm",           // 32
    "Envelope B4  250 x 353 mm",           // 33
    "Envelope B5  176 x 250 mm",           // 34
    "Envelope B6  176 x 125 mm",           // 35
    "Envelope 110 x 230 mm",               // 36
    "Envelope Monarch 3.875 x 7.5 in",     // 37
    "6 34 Envelope 3 5/8 x 6 1/2 in",      // 38
    "US Std Fanfold 14 7/8 x 11 in",       // 39
    "German Std Fanfold 8 1/2 x 12 in",    // 40
    "German Legal Fanfold 8 1/2 x 13 in",  // 41
    "B4 (ISO) 250 x 353 mm",               // 42
    "Japanese Postcard 100 x 148 mm",      // 43
    "9 x 11 in",                           // 44
    "10 x 11 in",                          // 45
    "15 x 11 in",                          // 46
    "Envelope Invite 220 x 220 mm",        // 47
    nullptr,                               // 48
    nullptr,                               // 49
    "Letter Extra 9 \\275 x 12 in",        // 50
    "Legal Extra 9 \\275 x 15 in",         // 51
    "Tabloid Extra 11.69 x 18 in",         // 52
    "A4 Extra 9.27 x 12.69 in",            // 53
    "Letter Transverse 8 \\275 x 11 in",   // 54
    "A4 Transverse 210 x 297 mm",          // 55
    "Letter Extra Transverse 9\\275 x 12 in",  // 56
    "SuperASuperAA4 227 x 356 mm",         // 57
    "SuperBSuperBA3 305 x 487 mm",         // 58
    "Letter Plus 8.5 x 12.69 in",          // 59
    "A4 Plus 210 x 330 mm",                // 60
    "A5 Transverse 148 x 210 mm",          // 61
    "B5 (JIS) Transverse 182 x 257 mm",    // 62
    "A3 Extra 322 x 445 mm",               // 63
    "A5 Extra 174 x 235 mm",               // 64
    "B5 (ISO) Extra 201 x 276 mm",         // 65
    "A2 420 x 594 mm",                     // 66
    "A3 Transverse 297 x 420 mm",          // 67
    "A3 Extra Transverse 322 x 445 mm",    // 68
};
static_assert(std::size(cPaperNames) == std::size(cPaperSizes));

// The papers of the "Screen" pseudo printer, in order.
constexpr Integer cScreenPaperCodes[] = {256, 1, 5, 8, 9, 17, 39, 40, 19, 20, 21, 22, 23};

const Integer cFirstOwnPaperCode = 257;
// Media within this many tenths of a millimetre of a table size are that paper.
const Integer cPaperTolerance = 10;

// The table code of a portrait size; 0 when no table paper matches.
Integer PaperCodeOfSize(Integer aWidth, Integer aHeight) {
  for (Integer code = 1; code <= cPaperSizeCount; ++code) {
    Integer width = 0;
    Integer height = 0;
    ppPaperSizeOf(code, width, height);
    if (width == 0 || height == 0) continue;
    if (width > height) std::swap(width, height);
    if (std::abs(width - aWidth) <= cPaperTolerance && std::abs(height - aHeight) <= cPaperTolerance)
      return code;
  }
  return 0;
}

// Sets line aIndex of a list, appending when the list ends just there.
void PutOrAdd(TStrings& aList, Integer aIndex, const std::string& aValue) {
  if (aIndex < aList.GetCount())
    aList.Put(aIndex, aValue);
  else
    aList.Add(aValue);
}

void DeleteIfPresent(TStrings& aList, Integer aIndex) {
  if (aIndex < aList.GetCount()) aList.Delete(aIndex);
}

void MoveToEnd(TStrings& aList, Integer aIndex) {
  if (aIndex < aList.GetCount()) aList.Move(aIndex, aList.GetCount() - 1);
}

void Truncate(TStrings& aList, Integer aCount) {
  while (aList.GetCount() > aCount) aList.Delete(aList.GetCount() - 1);
}

}  // namespace

void ppPaperSizeOf(Integer aPaperCode, Integer& aWidth, Integer& aHeight) {
  aWidth = 0;
  aHeight = 0;
  if (aPaperCode < 1 || aPaperCode > cPaperSizeCount) return;
  const TPaperSize& size = cPaperSizes[aPaperCode - 1];
  if (size.Inches) {
    aWidth = ppToMMTenths(utInches, false, nullptr, size.Width);
    aHeight = ppToMMTenths(utInches, true, nullptr, size.Height);
  } else {
    aWidth = static_cast<Integer>(size.Width) * 10;
    aHeight = static_cast<Integer>(size.Height) * 10;
  }
}

std::string ppPaperNameOf(Integer aPaperCode) {
  if (aPaperCode == cCustomCode) return cCustom;
  if (aPaperCode == 118) return "DMPAPER_A3_EXTRA_TRANSVERSE";
  if (aPaperCode < 1 || aPaperCode > cPaperSizeCount || !cPaperNames[aPaperCode - 1]) return "Unknown";
  return cPaperNames[aPaperCode - 1];
}

std::string ppPaperSizeText(Integer aWidth, Integer aHeight) {
  return IntToStr(aWidth / 10) + " x " + IntToStr(aHeight / 10) + " mm";
}

// ---- TppPrinterCapabilities ---------------------------------------------------------------------

TppPrinterCapabilities::TppPrinterCapabilities(const std::string& aPrinterName)
    : binCodes_(std::make_unique<TStringList>()),
      binNames_(std::make_unique<TStringList>()),
      paperNames_(std::make_unique<TStringList>()),
      paperCodes_(std::make_unique<TStringList>()),
      paperWidths_(std::make_unique<TStringList>()),
      paperHeights_(std::make_unique<TStringList>()),
      printerName_(aPrinterName) {}

TppPrinterCapabilities::~TppPrinterCapabilities() = default;

void TppPrinterCapabilities::LoadFromSpooler(const TSpoolerCapabilities& aCaps) {
  Integer nextPaperCode = cFirstOwnPaperCode;
  for (const TSpoolerPaper& paper : aCaps.Papers) {
    Integer code = PaperCodeOfSize(paper.WidthTenths, paper.HeightTenths);
    if (code == 0) code = nextPaperCode++;
    paperNames_->Add(paper.DisplayName);
    paperCodes_->Add(IntToStr(code));
    paperWidths_->Add(IntToStr(paper.WidthTenths));
    paperHeights_->Add(IntToStr(paper.HeightTenths));
  }
  for (size_t i = 0; i < aCaps.Bins.size(); ++i) {
    binNames_->Add(aCaps.Bins[i].Name);
    binCodes_->Add(IntToStr(SpoolerBinCode(aCaps.Bins, i)));
  }
  copies_ = aCaps.MaxCopies > 2;
  hasSettings_ = aCaps.HasSettings();
}

void TppPrinterCapabilities::CleanUp() {
  NamePapers();
  SettleCustomPaper();
  SizePapers();
  DropUnsizedPapers();
  MoveCustomPaperLast();
  PairBins();
}

void TppPrinterCapabilities::NamePapers() {
  TStringList& names = *paperNames_;
  TStringList& codes = *paperCodes_;
  TStringList& widths = *paperWidths_;
  TStringList& heights = *paperHeights_;
  // Names and codes pair up: surplus names go, missing names come from the
  // name table (or the size, or the bare code, for codes it does not know).
  if (codes.GetCount() < names.GetCount()) {
    Truncate(names, codes.GetCount());
    return;
  }
  if (names.GetCount() == codes.GetCount()) return;
  names.Clear();
  for (Integer i = 0; i < codes.GetCount(); ++i) {
    const std::string code = codes.Get(i);
    std::string name = ppPaperNameOf(StrToIntDef(code, 0));
    if (name == "Unknown") {
      if (i < widths.GetCount() && i < heights.GetCount())
        name = ppPaperSizeText(StrToIntDef(widths.Get(i), 0), StrToIntDef(heights.Get(i), 0));
      else
        name = "Unknown: " + code;
    }
    names.Add(name);
  }
}

void TppPrinterCapabilities::SettleCustomPaper() {
  TStringList& names = *paperNames_;
  TStringList& codes = *paperCodes_;
  // Every printer offers a custom paper: the one with code 256, else the
  // first whose name speaks of a custom or user size, else a new one.
  Integer custom = codes.IndexOf(IntToStr(cCustomCode));
  if (custom < 0) {
    for (Integer i = 0; i < names.GetCount(); ++i) {
      const std::string upper = UpperCase(names.Get(i));
      if (upper.find("CUSTOM") != std::string::npos || upper.find("USER") != std::string::npos) {
        custom = i;
        break;
      }
    }
  }
  if (custom >= 0 && custom < names.GetCount()) {
    names.Put(custom, cCustom);
    if (codes.GetCount() == custom) codes.Add(IntToStr(cCustomCode));
  } else if (custom < 0) {
    names.Add(cCustom);
    codes.Add(IntToStr(cCustomCode));
  }
}

void TppPrinterCapabilities::SizePapers() {
  // Papers without a size get the table's.
  for (Integer i = 0; i < paperCodes_->GetCount(); ++i) {
    if (i < paperWidths_->GetCount() && i < paperHeights_->GetCount()) continue;
    Integer width = 0;
    Integer height = 0;
    ppPaperSizeOf(StrToIntDef(paperCodes_->Get(i), 0), width, height);
    PutOrAdd(*paperWidths_, i, IntToStr(width));
    PutOrAdd(*paperHeights_, i, IntToStr(height));
  }
}

void TppPrinterCapabilities::DropUnsizedPapers() {
  TStringList& names = *paperNames_;
  TStringList& codes = *paperCodes_;
  TStringList& widths = *paperWidths_;
  TStringList& heights = *paperHeights_;
  // Papers that still have no size cannot be used (the custom one is sized
  // by the user).
  for (Integer i = codes.GetCount() - 1; i >= 0; --i) {
    if (i < names.GetCount() && names.Get(i) == cCustom) continue;
    const bool zeroWidth = i < widths.GetCount() && widths.Get(i) == "0";
    const bool zeroHeight = i < heights.GetCount() && heights.Get(i) == "0";
    if (!zeroWidth && !zeroHeight) continue;
    codes.Delete(i);
    DeleteIfPresent(widths, i);
    DeleteIfPresent(heights, i);
    DeleteIfPresent(names, i);
  }
}

void TppPrinterCapabilities::MoveCustomPaperLast() {
  const Integer custom = paperNames_->IndexOf(cCustom);
  if (custom < 0) return;
  MoveToEnd(*paperCodes_, custom);
  MoveToEnd(*paperWidths_, custom);
  MoveToEnd(*paperHeights_, custom);
  MoveToEnd(*paperNames_, custom);
}

void TppPrinterCapabilities::PairBins() {
  // Bins pair up too, and the printer's own choice comes first.
  if (binCodes_->GetCount() < binNames_->GetCount())
    Truncate(*binNames_, binCodes_->GetCount());
  else
    Truncate(*binCodes_, binNames_->GetCount());
  if (binNames_->IndexOf(cDefault) < 0) {
    binNames_->Insert(0, cDefault);
    binCodes_->Insert(0, IntToStr(cDefaultBinCode));
  }
}

// ---- TppPrinterInfo -----------------------------------------------------------------------------

TppPrinterInfo::TppPrinterInfo(const std::string& aPrinterName, bool aLocal,
                               std::optional<std::string> aDriver, std::optional<std::string> aDevice,
                               std::optional<std::string> aPort)
    : printerName_(aPrinterName),
      local_(aLocal),
      driver_(std::move(aDriver)),
      device_(std::move(aDevice)),
      port_(std::move(aPort)) {}

TppPrinterInfo::~TppPrinterInfo() = default;

TppPrinterCapabilities* TppPrinterInfo::GetCapabilities() {
  TCriticalSectionGuard guard(lock_);
  if (!capabilities_) {
    auto caps = std::make_unique<TppPrinterCapabilities>(printerName_);
    TSpoolerCapabilities spooled;
    if (device_ && Spooler().Capabilities(*device_, spooled)) caps->LoadFromSpooler(spooled);
    caps->CleanUp();
    capabilities_ = std::move(caps);
  }
  return capabilities_.get();
}

std::string TppPrinterInfo::GetDescription() const {
  if (!device_ || !port_) return {};
  return Format("%s on %s", {*device_, *port_});
}

TppScreenPrinterInfo::TppScreenPrinterInfo() : TppPrinterInfo(cScreen, true, std::nullopt, cScreen) {}

TppPrinterCapabilities* TppScreenPrinterInfo::GetCapabilities() {
  TCriticalSectionGuard guard(Lock());
  if (!capabilities_) {
    auto caps = std::make_unique<TppPrinterCapabilities>(GetPrinterName());
    caps->GetBinNames()->Add(cDefault);
    caps->GetBinCodes()->Add(IntToStr(cDefaultBinCode));
    for (Integer code : cScreenPaperCodes) {
      Integer width = 0;
      Integer height = 0;
      ppPaperSizeOf(code, width, height);
      caps->GetPaperNames()->Add(ppPaperNameOf(code));
      caps->GetPaperCodes()->Add(IntToStr(code));
      caps->GetPaperWidths()->Add(IntToStr(width));
      caps->GetPaperHeights()->Add(IntToStr(height));
    }
    caps->SetCopies(false);
    capabilities_ = std::move(caps);
  }
  return capabilities_.get();
}

// ---- TppPrinterList -----------------------------------------------------------------------------

TppPrinterList::TppPrinterList() : printerNames_(std::make_unique<TStringList>()) {
  // The names are handed out: a change made through them is a change too.
  printerNames_->SetOnChange([this](TStringList&) { Touch(); });
  Build();
}

TppPrinterList::~TppPrinterList() = default;

void TppPrinterList::Add(std::unique_ptr<TppPrinterInfo> aInfo) {
  printerNames_->AddObject(aInfo->GetPrinterName(), aInfo.get());
  infos_.push_back(std::move(aInfo));
}

void TppPrinterList::Build() {
  TCriticalSectionGuard guard(lock_);
  // The shared printer holds information objects of the old list.
  ppFreeSharedPrinter();
  printerNames_->Clear();
  infos_.clear();
  Add(std::make_unique<TppPrinterInfo>(cDefault, true));
  Add(std::make_unique<TppScreenPrinterInfo>());
  for (const TSpoolerPrinter& printer : Spooler().Printers()) {
    std::optional<std::string> port;
    if (!printer.Port.empty()) port = printer.Port;
    Add(std::make_unique<TppPrinterInfo>(printer.Name, printer.Local, std::nullopt, printer.Device,
                                         std::move(port)));
  }
  Touch();
  GetDefaultPrinterName();
}

void TppPrinterList::Refresh() {
  TCriticalSectionGuard guard(lock_);
  std::vector<std::unique_ptr<TppPrinterInfo>> previous = std::move(infos_);
  infos_.clear();
  printerNames_->Clear();
  // "Default" and "Screen" lead, as built.
  for (size_t i = 0; i < 2 && i < previous.size(); ++i) Add(std::move(previous[i]));
  for (const TSpoolerPrinter& printer : Spooler().Printers()) {
    std::optional<std::string> port;
    if (!printer.Port.empty()) port = printer.Port;
    // The same printer keeps its information: setups and printers hold it.
    auto same = std::find_if(previous.begin(), previous.end(), [&](const auto& info) {
      return info && info->GetPrinterName() == printer.Name && info->GetLocal() == printer.Local &&
             info->GetDevice() == printer.Device && info->GetPort() == port;
    });
    if (same != previous.end()) {
      (*same)->SetIsValid(true);
      Add(std::move(*same));
    } else {
      Add(std::make_unique<TppPrinterInfo>(printer.Name, printer.Local, std::nullopt, printer.Device,
                                           std::move(port)));
    }
  }
  for (auto& info : previous)
    if (info) gone_.push_back(std::move(info));
  Touch();
  GetDefaultPrinterName();
}

TppPrinterInfo* TppPrinterList::Find(const std::string& aPrinterName) const {
  const Integer index = printerNames_->IndexOf(aPrinterName);
  return index < 0 ? nullptr : static_cast<TppPrinterInfo*>(printerNames_->GetObject(index));
}

std::string TppPrinterList::DeviceToPrinterName(const std::string& aDevice) {
  TCriticalSectionGuard guard(lock_);
  for (const auto& info : infos_)
    if (info->GetDevice() && SameText(*info->GetDevice(), aDevice)) return info->GetPrinterName();
  return {};
}

std::string TppPrinterList::GetDefaultPrinterName() {
  TCriticalSectionGuard guard(lock_);
  std::string device = Spooler().DefaultPrinter();
  if (device.empty()) device = cScreen;
  // The answer of last time names the same printer while the list is as it
  // was then.
  if (defaultFound_ && device == defaultDevice_ && GetStamp() == defaultStamp_) return defaultPrinterName_;
  std::string name = DeviceToPrinterName(device);
  if (name.empty()) name = DeviceToPrinterName(cScreen);
  if (name.empty()) name = cScreen;
  if (name != defaultPrinterName_) {
    defaultPrinterName_ = name;
    Touch();
  }
  defaultFound_ = true;
  defaultDevice_ = std::move(device);
  defaultStamp_ = GetStamp();
  return name;
}

TppPrinterInfo* TppPrinterList::GetPrinterInfo(const std::string& aPrinterName) {
  TCriticalSectionGuard guard(lock_);
  TppPrinterInfo* info = Find(SameText(aPrinterName, cDefault) ? defaultPrinterName_ : aPrinterName);
  if (!info) {
    const std::string::size_type on = aPrinterName.find(" on");
    if (on != std::string::npos) info = Find(DeviceToPrinterName(aPrinterName.substr(0, on)));
  }
  // A printer without a port has no description, which no name matches.
  if (!info && !aPrinterName.empty()) {
    for (Integer i = 0; i < printerNames_->GetCount() && !info; ++i) {
      auto* candidate = static_cast<TppPrinterInfo*>(printerNames_->GetObject(i));
      if (printerNames_->Get(i) != cDefault && candidate->GetDescription() == aPrinterName)
        info = candidate;
    }
  }
  // A printer set up since the list was made: the list is made again, as
  // the print dialog does each time it opens, when the spooler has the
  // printer now (a spooler that cannot be asked leaves the list as it is).
  // Only the main thread, which the dialog reads the list on, makes it
  // again; it asks at most once a second after its last answer.
  constexpr std::chrono::seconds kAskAgainAfter{1};
  if (!info && !aPrinterName.empty() && IsMainThread() &&
      (!unknownAsked_ || std::chrono::steady_clock::now() - *unknownAsked_ >= kAskAgainAfter)) {
    const std::vector<TSpoolerPrinter> printers = Spooler().Printers();
    unknownAsked_ = std::chrono::steady_clock::now();
    if (std::any_of(printers.begin(), printers.end(),
                    [&](const TSpoolerPrinter& aPrinter) { return SameText(aPrinter.Name, aPrinterName); })) {
      Refresh();
      info = Find(aPrinterName);
    }
  }
  if (!info) info = Find(defaultPrinterName_);
  return info;
}

// ---- process-wide objects -----------------------------------------------------------------------

namespace {

TCriticalSection& UnitLock() {
  static TCriticalSection lock;
  return lock;
}

std::unique_ptr<TppPrinterList> gPrinterList;
std::atomic<TppPrinterList*> gPrinterListPtr{nullptr};
std::unique_ptr<TppPrinterInfo> gNoPrinterInfo;
std::atomic<TppPrinterInfo*> gNoPrinterInfoPtr{nullptr};

}  // namespace

TppPrinterList* ppGetPrinterList() {
  if (TppPrinterList* list = gPrinterListPtr.load(std::memory_order_acquire)) return list;
  TCriticalSectionGuard guard(UnitLock());
  if (!gPrinterList) {
    gPrinterList = std::make_unique<TppPrinterList>();
    gPrinterListPtr.store(gPrinterList.get(), std::memory_order_release);
  }
  return gPrinterList.get();
}

TppPrinterInfo* ppGetNoPrinterInfo() {
  if (TppPrinterInfo* info = gNoPrinterInfoPtr.load(std::memory_order_acquire)) return info;
  TCriticalSectionGuard guard(UnitLock());
  if (!gNoPrinterInfo) {
    gNoPrinterInfo = std::make_unique<TppPrinterInfo>("No Printer Installed", true, "None", "None", "");
    gNoPrinterInfoPtr.store(gNoPrinterInfo.get(), std::memory_order_release);
  }
  return gNoPrinterInfo.get();
}
