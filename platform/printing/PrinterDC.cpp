#include "platform/printing/PrinterDC.h"

#include <cups/cups.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QIODevice>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <tuple>
#include <utility>

#include "platform/core/Messages.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/internal/CanvasQt.h"
#include "platform/printing/Spooler.h"
#include "platform/printing/SpoolerConnection.h"

namespace {

constexpr int kConnectMilliseconds = 5000;
constexpr double kAnswerSeconds = 30.0;
// Paper codes the lookup is asked about when a medium's size is matched to a
// code; the first code whose size matches wins.
constexpr int kLastPaperCode = 255;
constexpr int16_t kCustomPaper = 256;

// A connection for printing: answers may take long while a document goes
// over.
class TConnection : public TSpoolerConnection {
 public:
  TConnection() : TSpoolerConnection(kConnectMilliseconds, kAnswerSeconds) {}
};

// One destination with its details, looked up by "name" or "name/instance".
class TDestination {
 public:
  TDestination(http_t* aHttp, const std::string& aPrinter) {
    std::string name, instance;
    if (!aHttp || !SplitDestinationName(aPrinter, name, instance)) return;
    TSpoolerLibraryLock library;
    fDest = cupsGetNamedDest(aHttp, name.c_str(), instance.empty() ? nullptr : instance.c_str());
    if (fDest) fInfo = cupsCopyDestInfo(aHttp, fDest);
  }
  ~TDestination() {
    if (fInfo) cupsFreeDestInfo(fInfo);
    if (fDest) cupsFreeDests(1, fDest);
  }
  TDestination(const TDestination&) = delete;
  TDestination& operator=(const TDestination&) = delete;
  cups_dest_t* Dest() const { return fDest; }
  cups_dinfo_t* Info() const { return fInfo; }
  bool Ok() const { return fDest && fInfo; }

 private:
  cups_dest_t* fDest = nullptr;
  cups_dinfo_t* fInfo = nullptr;
};

// What the queue itself says beyond the spooler's capabilities: its default
// medium and resolution, and the unprintable margins of a medium.
struct TQueueFacts {
  std::string DefaultMedium;
  Integer DpiX = kDefaultPrinterPixelsPerInch, DpiY = kDefaultPrinterPixelsPerInch;
  bool CustomSizes = false;
  // Hundredths of a millimetre, the medium upright.
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The queue, asked once: one connection and one look-up of the destination
// answer its facts and then the margins of the medium the settings end up
// with. The defaults stand where it cannot be asked (a spooler of the tests,
// a queue that is gone).
class TQueue {
 public:
  explicit TQueue(const std::string& aPrinter) : fDest(fConnection.Get(), aPrinter) {
    if (fDest.Ok()) ReadFacts();
    fAsking.reset();
  }
  TQueue(const TQueue&) = delete;
  TQueue& operator=(const TQueue&) = delete;

  const TQueueFacts& Facts() const { return fFacts; }
  // The facts with the unprintable margins of aMedium (none for a medium the
  // queue does not know).
  TQueueFacts FactsFor(const std::string& aMedium) const;

 private:
  void ReadFacts();

  // The spooler library is asked for the queue's facts as one question.
  std::optional<TSpoolerLibraryLock> fAsking{std::in_place};
  TConnection fConnection;
  TDestination fDest;
  TQueueFacts fFacts;
};

void TQueue::ReadFacts() {
  http_t* http = fConnection.Get();
  if (ipp_attribute_t* media = cupsFindDestDefault(http, fDest.Dest(), fDest.Info(), "media"))
    fFacts.DefaultMedium = MediumName(ippGetString(media, 0, nullptr));
  if (ipp_attribute_t* res = cupsFindDestDefault(http, fDest.Dest(), fDest.Info(), "printer-resolution")) {
    const TSpoolerResolution dpi = DotsPerInch(res, 0);
    if (dpi.X > 0 && dpi.Y > 0) {
      fFacts.DpiX = dpi.X;
      fFacts.DpiY = dpi.Y;
    }
  }
  if (ipp_attribute_t* supported = cupsFindDestSupported(http, fDest.Dest(), fDest.Info(), "media")) {
    for (int i = 0, n = ippGetCount(supported); i < n; ++i) {
      const char* keyword = ippGetString(supported, i, nullptr);
      if (keyword && std::string_view(keyword).starts_with("custom_min_")) fFacts.CustomSizes = true;
    }
  } else {
    // A queue that names no media at all (a raw queue) passes any size on.
    fFacts.CustomSizes = true;
  }
}

TQueueFacts TQueue::FactsFor(const std::string& aMedium) const {
  TQueueFacts facts = fFacts;
  cups_size_t size{};
  TSpoolerLibraryLock library;
  // A borderless variant has no margins.
  if (fDest.Ok() && !aMedium.empty() && !BorderlessMedium(aMedium) &&
      cupsGetDestMediaByName(fConnection.Get(), fDest.Dest(), fDest.Info(), aMedium.c_str(),
                             CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
    const bool turned = size.width > size.length;
    facts.Left = turned ? size.bottom : size.left;
    facts.Right = turned ? size.top : size.right;
    facts.Top = turned ? size.left : size.top;
    facts.Bottom = turned ? size.right : size.bottom;
  }
  return facts;
}

bool SameSize(Integer aW1, Integer aH1, Integer aW2, Integer aH2, Integer aTolerance = 1) {
  return std::abs(aW1 - aW2) <= aTolerance && std::abs(aH1 - aH2) <= aTolerance;
}
// Sizes within a millimetre are one paper to the user, as the engine's paper
// list takes them: the spooler keeps some standard sizes only to the point
// (A5 is 148.5 x 209.9 mm on a queue whose description states it in points).
constexpr Integer kUserPaperTolerance = 10;

// A medium's size, upright, in tenths of a millimetre. A medium with a
// standard name has the size the name states: the spooler measures some
// in whole points (A5 is 148.5 x 209.9 mm there).
void SizeOf(const TSpoolerPaper& aPaper, Integer& aWidth, Integer& aHeight) {
  aWidth = aPaper.WidthTenths;
  aHeight = aPaper.HeightTenths;
  if (pwg_media_t* named = pwgMediaForPWG(aPaper.Name.c_str())) {
    aWidth = std::min(named->width, named->length) / 10;
    aHeight = std::max(named->width, named->length) / 10;
  }
}

// The first paper code of aLookup's table with the medium's size; 256 when
// none has it.
int16_t PaperCodeFor(const TSpoolerPaper& aPaper, TPaperSizeLookup aLookup) {
  Integer width = 0, height = 0;
  SizeOf(aPaper, width, height);
  for (int code = 1; aLookup && code <= kLastPaperCode; ++code) {
    Integer w = 0, h = 0;
    if (aLookup(code, w, h) && SameSize(w, h, width, height))
      return static_cast<int16_t>(code);
  }
  return kCustomPaper;
}

// The medium as the paper code aCode, or as the code its size has when aCode
// is 0. A paper with a code takes the code's exact size: the spooler rounds
// sizes it keeps in points (A4 is 209.9 mm there).
void SetPaper(TDevMode& aMode, const TSpoolerPaper& aPaper, TPaperSizeLookup aLookup, int16_t aCode = 0) {
  aMode.PaperSize = aCode ? aCode : PaperCodeFor(aPaper, aLookup);
  Integer w = 0, h = 0;
  SizeOf(aPaper, w, h);
  if (aMode.PaperSize != kCustomPaper && aLookup) aLookup(aMode.PaperSize, w, h);
  aMode.PaperWidth = static_cast<int16_t>(w);
  aMode.PaperLength = static_cast<int16_t>(h);
  aMode.MediaKeyword = aPaper.Name;
  aMode.FormName = aPaper.DisplayName;
}

bool Defaults(TPaperSizeLookup aLookup, const TSpoolerCapabilities& aCaps, const TQueueFacts& aFacts,
              TDevMode& aMode) {
  if (aCaps.Papers.empty()) return false;
  const std::string& medium = aFacts.DefaultMedium;
  const TSpoolerPaper* paper = &aCaps.Papers.front();
  for (const auto& p : aCaps.Papers)
    if (p.Name == medium) paper = &p;
  TDevMode mode;
  mode.Fields = dmfOrientation | dmfPaperSize | dmfPaperLength | dmfPaperWidth | dmfCopies | dmfDefaultSource |
                dmfDuplex | dmfFormName;
  SetPaper(mode, *paper, aLookup);
  aMode = std::move(mode);
  return true;
}

Integer TenthsToPixels(Integer aTenths, Integer aDpi) {
  return static_cast<Integer>(std::lround(aTenths * static_cast<double>(aDpi) / 254.0));
}
Integer HundredthsToPixels(int aHundredths, Integer aDpi) {
  return static_cast<Integer>(std::lround(aHundredths * static_cast<double>(aDpi) / 2540.0));
}

// A canvas target outside a page: measures at the printer's resolution and
// drops what is drawn.
class TMeasuringTarget final : public TCanvasTarget {
 public:
  explicit TMeasuringTarget(const TDeviceCaps& aCaps) : fCaps(aCaps), fScratch(1, 1, QImage::Format_RGB32) {
    const int dpm = static_cast<int>(std::lround(aCaps.DpiY / 0.0254));
    fScratch.setDotsPerMeterX(dpm);
    fScratch.setDotsPerMeterY(dpm);
  }
  void Paint(const std::function<void(QPainter&)>& aOp) override {
    QPainter painter(&fScratch);
    if (painter.isActive()) aOp(painter);
  }
  TDeviceCaps Caps() const override { return fCaps; }

 private:
  TDeviceCaps fCaps;
  QImage fScratch;
};

}  // namespace

namespace {

// aMode merged over the defaults of a printer with aCaps and aFacts (see
// PrinterMergeDocument).
bool Merge(TPaperSizeLookup aLookup, const TSpoolerCapabilities& aCaps, const TQueueFacts& aFacts,
           TDevMode& aMode) {
  TDevMode mode;
  if (!Defaults(aLookup, aCaps, aFacts, mode)) return false;
  const TDevMode& in = aMode;

  if ((in.Fields & dmfOrientation) && (in.Orientation == 1 || in.Orientation == 2)) mode.Orientation = in.Orientation;
  if ((in.Fields & dmfDuplex) && in.Duplex >= 1 && in.Duplex <= 3) mode.Duplex = in.Duplex;
  if (in.Fields & dmfCopies) {
    const auto most = static_cast<int16_t>(std::clamp<Integer>(aCaps.MaxCopies, 1, INT16_MAX));
    mode.Copies = std::clamp<int16_t>(in.Copies, 1, most);
  }

  if (in.Fields & (dmfPaperSize | dmfPaperWidth | dmfPaperLength)) {
    // The wanted size, upright: a code's size from the table, else the
    // custom width and length.
    Integer w = 0, h = 0;
    const bool byCode = (in.Fields & dmfPaperSize) && in.PaperSize != kCustomPaper && aLookup &&
                        aLookup(in.PaperSize, w, h);
    if (!byCode) {
      w = in.PaperWidth;
      h = in.PaperLength;
    }
    if (w > h) std::swap(w, h);
    // Of the papers of that size (a size and its borderless variant) the
    // one the settings name, else the size itself.
    const TSpoolerPaper* offered = nullptr;
    int offeredScore = -1;
    for (const auto& p : aCaps.Papers) {
      Integer pw = 0, ph = 0;
      SizeOf(p, pw, ph);
      if (w <= 0 || !SameSize(w, h, pw, ph)) continue;
      const int score = !in.FormName.empty() && p.DisplayName == in.FormName ? 3
                        : p.Name == in.MediaKeyword                          ? 2
                        : !p.Borderless                                      ? 1
                                                                             : 0;
      if (score > offeredScore) {
        offered = &p;
        offeredScore = score;
      }
    }
    if (offered) {
      SetPaper(mode, *offered, aLookup, byCode ? in.PaperSize : 0);
    } else if (w > 0 && h > 0 && aFacts.CustomSizes) {
      char keyword[IPP_MAX_NAME];
      if (pwgFormatSizeName(keyword, sizeof keyword, "custom", nullptr, w * 10, h * 10, nullptr)) {
        mode.PaperSize = byCode ? in.PaperSize : kCustomPaper;
        mode.PaperWidth = static_cast<int16_t>(w);
        mode.PaperLength = static_cast<int16_t>(h);
        mode.MediaKeyword = keyword;
        mode.FormName = in.FormName;
      }
    }
  }

  if (in.Fields & dmfDefaultSource) {
    const int index = SpoolerBinIndex(aCaps.Bins, in.DefaultSource);
    if (index >= 0) {
      mode.DefaultSource = in.DefaultSource;
      mode.TrayKeyword = aCaps.Bins[index].Keyword;
    }
  }

  if ((in.Fields & dmfPrintQuality) && in.PrintQuality > 0) {
    const TSpoolerResolution wanted{in.PrintQuality,
                                    (in.Fields & dmfYResolution) && in.YResolution > 0 ? in.YResolution
                                                                                      : in.PrintQuality};
    if (std::find(aCaps.Resolutions.begin(), aCaps.Resolutions.end(), wanted) != aCaps.Resolutions.end()) {
      mode.Fields |= dmfPrintQuality | dmfYResolution;
      mode.PrintQuality = static_cast<int16_t>(wanted.X);
      mode.YResolution = static_cast<int16_t>(wanted.Y);
    }
  }
  aMode = std::move(mode);
  return true;
}

// ---- the settings a user chooses ------------------------------------------------------------------

// The duplex values of TDevMode and the spooler's keywords for them.
struct TSidesKeyword {
  int16_t Duplex;
  const char* Keyword;
};
constexpr TSidesKeyword cSidesKeywords[] = {
    {1, CUPS_SIDES_ONE_SIDED}, {2, CUPS_SIDES_TWO_SIDED_PORTRAIT}, {3, CUPS_SIDES_TWO_SIDED_LANDSCAPE}};

const char* SidesKeyword(int16_t aDuplex) {
  for (const TSidesKeyword& sides : cSidesKeywords)
    if (sides.Duplex == aDuplex) return sides.Keyword;
  return CUPS_SIDES_ONE_SIDED;
}

std::string ResolutionText(const TSpoolerResolution& aDpi) {
  return aDpi.X == aDpi.Y ? std::to_string(aDpi.X) + " dpi"
                          : std::to_string(aDpi.X) + " x " + std::to_string(aDpi.Y) + " dpi";
}

// One setting offered to the user, and what each of its choices sets.
struct TOffer {
  TChoiceSetting Setting;
  std::vector<std::function<void(TDevMode&)>> Apply;

  void Add(std::string aChoice, std::function<void(TDevMode&)> aApply, bool aCurrent) {
    if (aCurrent) Setting.Index = static_cast<Integer>(Setting.Choices.size());
    Setting.Choices.push_back(std::move(aChoice));
    Apply.push_back(std::move(aApply));
  }
};

// The settings of aMode that a printer with aCaps and aFacts lets the user
// choose (see PrinterSettingChoices).
std::vector<TOffer> Offers(const TSpoolerCapabilities& aCaps, const TQueueFacts& aFacts, const TDevMode& aMode,
                           TPaperSizeLookup aLookup) {
  std::vector<TOffer> offers;
  if (!aCaps.HasSettings()) return offers;

  if (aCaps.OwnPapers) {
    TOffer paper{{msg::PrinterPaper, {}, -1}, {}};
    for (const TSpoolerPaper& p : aCaps.Papers) {
      // The medium the settings name, else the first of their size.
      bool current = p.Name == aMode.MediaKeyword;
      if (aMode.MediaKeyword.empty()) {
        Integer w = 0, h = 0;
        SizeOf(p, w, h);
        current = paper.Setting.Index < 0 && SameSize(w, h, std::min(aMode.PaperWidth, aMode.PaperLength),
                                                      std::max(aMode.PaperWidth, aMode.PaperLength));
      }
      paper.Add(p.DisplayName, [p, aLookup](TDevMode& m) {
        m.Fields |= dmfPaperSize | dmfPaperWidth | dmfPaperLength;
        SetPaper(m, p, aLookup);
      }, current);
    }
    // A size the queue does not print exactly (the settings ask for a
    // custom medium) starts from the queue's paper within a millimetre of it.
    for (size_t i = 0; paper.Setting.Index < 0 && i < aCaps.Papers.size(); ++i) {
      Integer w = 0, h = 0;
      SizeOf(aCaps.Papers[i], w, h);
      if (!aCaps.Papers[i].Borderless &&
          SameSize(w, h, std::min(aMode.PaperWidth, aMode.PaperLength), std::max(aMode.PaperWidth, aMode.PaperLength),
                   kUserPaperTolerance))
        paper.Setting.Index = static_cast<Integer>(i);
    }
    offers.push_back(std::move(paper));
  }

  if (!aCaps.Bins.empty()) {
    TOffer source{{msg::PrinterSource, {}, -1}, {}};
    const int index = SpoolerBinIndex(aCaps.Bins, aMode.DefaultSource);
    const bool ownAuto = std::any_of(aCaps.Bins.begin(), aCaps.Bins.end(),
                                     [](const TSpoolerBin& b) { return b.Keyword == "auto"; });
    auto choose = [](Integer aCode) {
      return [aCode](TDevMode& m) {
        m.Fields |= dmfDefaultSource;
        m.DefaultSource = static_cast<int16_t>(aCode);
      };
    };
    if (!ownAuto) source.Add(msg::PrinterAutomaticSource, choose(kAutoSelectBin), index < 0);
    for (size_t i = 0; i < aCaps.Bins.size(); ++i)
      source.Add(aCaps.Bins[i].Name, choose(SpoolerBinCode(aCaps.Bins, i)), static_cast<size_t>(index) == i);
    offers.push_back(std::move(source));
  }

  TOffer sides{{msg::PrinterSides, {}, -1}, {}};
  for (const TSpoolerSides& offered : aCaps.Sides)
    for (const TSidesKeyword& known : cSidesKeywords)
      if (offered.Keyword == known.Keyword)
        sides.Add(offered.Name, [duplex = known.Duplex](TDevMode& m) {
          m.Fields |= dmfDuplex;
          m.Duplex = duplex;
        }, offered.Keyword == SidesKeyword(aMode.Duplex));
  if (!sides.Setting.Choices.empty()) offers.push_back(std::move(sides));

  if (!aCaps.Resolutions.empty()) {
    TOffer resolution{{msg::PrinterResolution, {}, -1}, {}};
    TSpoolerResolution now{aFacts.DpiX, aFacts.DpiY};
    if ((aMode.Fields & dmfPrintQuality) && aMode.PrintQuality > 0)
      now = {aMode.PrintQuality, aMode.YResolution > 0 ? aMode.YResolution : aMode.PrintQuality};
    for (const TSpoolerResolution& dpi : aCaps.Resolutions)
      resolution.Add(ResolutionText(dpi), [dpi](TDevMode& m) {
        m.Fields |= dmfPrintQuality | dmfYResolution;
        m.PrintQuality = static_cast<int16_t>(dpi.X);
        m.YResolution = static_cast<int16_t>(dpi.Y);
      }, dpi == now);
    offers.push_back(std::move(resolution));
  }
  return offers;
}

}  // namespace

bool PrinterDocumentDefaults(const std::string& aPrinter, TPaperSizeLookup aLookup, TDevMode& aMode) {
  TSpoolerCapabilities caps;
  if (!Spooler().Capabilities(aPrinter, caps)) return false;
  const TQueue queue(aPrinter);
  return Defaults(aLookup, caps, queue.Facts(), aMode);
}

bool PrinterMergeDocument(const std::string& aPrinter, TPaperSizeLookup aLookup, TDevMode& aMode) {
  TSpoolerCapabilities caps;
  if (!Spooler().Capabilities(aPrinter, caps)) return false;
  const TQueue queue(aPrinter);
  return Merge(aLookup, caps, queue.Facts(), aMode);
}

std::vector<TChoiceSetting> PrinterSettingChoices(const std::string& aPrinter, const TDevMode& aMode) {
  std::vector<TChoiceSetting> settings;
  TSpoolerCapabilities caps;
  if (!Spooler().Capabilities(aPrinter, caps)) return settings;
  const TQueue queue(aPrinter);
  for (TOffer& offer : Offers(caps, queue.Facts(), aMode, nullptr)) settings.push_back(std::move(offer.Setting));
  return settings;
}

bool ApplyPrinterSettingChoices(const std::string& aPrinter, TPaperSizeLookup aLookup,
                                const std::vector<TChoiceSetting>& aSettings, TDevMode& aMode) {
  TSpoolerCapabilities caps;
  if (!Spooler().Capabilities(aPrinter, caps)) return false;
  const TQueue queue(aPrinter);
  TDevMode mode = aMode;
  const std::vector<TOffer> offers = Offers(caps, queue.Facts(), aMode, aLookup);
  for (size_t i = 0; i < offers.size() && i < aSettings.size(); ++i) {
    const Integer chosen = aSettings[i].Index;
    if (chosen >= 0 && static_cast<size_t>(chosen) < offers[i].Apply.size()) offers[i].Apply[chosen](mode);
  }
  if (!Merge(aLookup, caps, queue.Facts(), mode)) return false;
  aMode = std::move(mode);
  return true;
}

namespace {

// The job's spool file, which the PDF writer writes through. It keeps the
// first failed write (a later write that happens to fit must not hide the
// hole it left), so that a full disk ends the job at the page where it shows
// instead of a truncated document going to the printer.
class TSpoolFile final : public QIODevice {
 public:
  // Takes the open descriptor aFile.
  explicit TSpoolFile(int aFile) : fd_(aFile) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
  ~TSpoolFile() override {
    QIODevice::close();
    if (fd_ >= 0) ::close(fd_);
  }
  TSpoolFile(const TSpoolFile&) = delete;
  TSpoolFile& operator=(const TSpoolFile&) = delete;

  // Writes out what is buffered; false once any write has failed.
  bool Flush() {
    if (cause_.empty() && !buffer_.empty()) WriteOut();
    return cause_.empty();
  }
  // The system's reason for the first failed write; empty while none failed.
  const std::string& Cause() const { return cause_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* aData, qint64 aCount) override {
    if (!cause_.empty()) return -1;
    buffer_.append(aData, static_cast<size_t>(aCount));
    if (buffer_.size() >= kBufferSize && !WriteOut()) return -1;
    return aCount;
  }

 private:
  static constexpr size_t kBufferSize = 1 << 16;

  bool WriteOut() {
    size_t done = 0;
    while (done < buffer_.size()) {
      const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        cause_ = std::generic_category().message(n < 0 ? errno : ENOSPC);
        return false;
      }
      done += static_cast<size_t>(n);
    }
    buffer_.clear();
    return true;
  }

  int fd_;
  std::string buffer_;
  std::string cause_;
};

// Watches a job's printer while the job is drawn: the spooler is asked at
// each page whether it still has the printer, so that a queue removed
// meanwhile ends the job at once rather than after its last page. Only a
// printer the spooler had when the job started is watched, and only its
// answer that the printer is not there counts: a spooler that cannot be
// asked just now may answer again by the time the document goes.
class TPrinterWatch {
 public:
  explicit TPrinterWatch(const std::string& aPrinter) {
    std::string name, instance;
    http_t* http = fConnection.Get();
    if (!http || !SplitDestinationName(aPrinter, name, instance)) return;
    TSpoolerLibraryLock library;
    cups_dest_t* dest = cupsGetNamedDest(http, name.c_str(), instance.empty() ? nullptr : instance.c_str());
    if (!dest) return;
    if (const char* uri = cupsGetOption("printer-uri-supported", dest->num_options, dest->options)) fUri = uri;
    cupsFreeDests(1, dest);
    if (!fUri.empty() && Ask() != IPP_STATUS_OK) fUri.clear();
  }

  // False when the spooler says the printer is gone; aCause then says so.
  // A spooler that gives no answer is not asked again during the job.
  bool Present(std::string& aCause) {
    if (fUri.empty()) return true;
    const ipp_status_t status = Ask();
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
      aCause = "the printer is no longer known to the spooler";
      return false;
    }
    if (status >= IPP_STATUS_ERROR_BAD_REQUEST) fUri.clear();
    return true;
  }

 private:
  ipp_status_t Ask() {
    TSpoolerLibraryLock library;
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, fUri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-state");
    ippDelete(cupsDoRequest(fConnection.Get(), request, "/"));
    return cupsLastError();
  }

  // A page waits for the answer a few seconds at most.
  TSpoolerConnection fConnection{kConnectMilliseconds, 5.0};
  std::string fUri;
};

}  // namespace

struct TPrinterDC::Impl {
  std::string Printer;
  TPaperSizeLookup Lookup = nullptr;
  TDevMode Mode;  // the settings the metrics are for
  // Settings given during a page, for the pages after it.
  std::optional<std::pair<TDevMode, TPrinterMetrics>> Pending;
  TPrinterMetrics Metrics;
  TCanvas Canvas;
  // The job.
  bool Printing = false;
  bool InPage = false;
  Integer Pages = 0;
  std::string Title;
  std::string FileName;
  std::unique_ptr<TSpoolFile> File;
  std::unique_ptr<QPdfWriter> Writer;
  std::unique_ptr<QPainter> Painter;
  std::unique_ptr<TPrinterWatch> Watch;

  std::string Fail(const std::string& aCause) const { return Printer + ": " + aCause; }

  // aMode resolved against the printer, with the metrics of its page.
  std::pair<TDevMode, TPrinterMetrics> Resolve(const TDevMode& aMode) const {
    // The spooler's capabilities and the queue's facts are asked once and
    // serve the merge and the metrics.
    TDevMode mode = aMode;
    TSpoolerCapabilities caps;
    std::optional<TQueue> queue;
    if (Spooler().Capabilities(Printer, caps)) queue.emplace(Printer);
    if (!queue || !Merge(Lookup, caps, queue->Facts(), mode))
      throw EPrinterError(Fail("the printer is not known to the spooler or cannot be reached"));
    TQueueFacts facts = queue->FactsFor(mode.MediaKeyword);
    if ((mode.Fields & dmfPrintQuality) && mode.PrintQuality > 0) {
      facts.DpiX = mode.PrintQuality;
      facts.DpiY = mode.YResolution > 0 ? mode.YResolution : mode.PrintQuality;
    }
    TPrinterMetrics m;
    m.PixelsPerInchX = facts.DpiX;
    m.PixelsPerInchY = facts.DpiY;
    Integer width = TenthsToPixels(mode.PaperWidth, facts.DpiX);
    Integer height = TenthsToPixels(mode.PaperLength, facts.DpiY);
    int left = facts.Left, right = facts.Right, top = facts.Top, bottom = facts.Bottom;
    if (mode.Orientation == 2) {
      // Landscape: the sheet turned a quarter anticlockwise, its upright
      // left edge at the bottom.
      width = TenthsToPixels(mode.PaperLength, facts.DpiX);
      height = TenthsToPixels(mode.PaperWidth, facts.DpiY);
      left = facts.Top;
      right = facts.Bottom;
      top = facts.Right;
      bottom = facts.Left;
    }
    m.PhysicalWidth = width;
    m.PhysicalHeight = height;
    m.OffsetX = HundredthsToPixels(left, facts.DpiX);
    m.OffsetY = HundredthsToPixels(top, facts.DpiY);
    m.PrintableWidth = std::max<Integer>(0, width - m.OffsetX - HundredthsToPixels(right, facts.DpiX));
    m.PrintableHeight = std::max<Integer>(0, height - m.OffsetY - HundredthsToPixels(bottom, facts.DpiY));
    return {std::move(mode), m};
  }

  TDeviceCaps Caps() const {
    TDeviceCaps caps;
    caps.DpiX = Metrics.PixelsPerInchX;
    caps.DpiY = Metrics.PixelsPerInchY;
    caps.Width = Metrics.PrintableWidth;
    caps.Height = Metrics.PrintableHeight;
    caps.Printer = true;
    caps.PhysicalWidth = Metrics.PhysicalWidth;
    caps.PhysicalHeight = Metrics.PhysicalHeight;
    caps.PhysicalOffsetX = Metrics.OffsetX;
    caps.PhysicalOffsetY = Metrics.OffsetY;
    return caps;
  }

  void Measure() { SetCanvasTarget(Canvas, std::make_shared<TMeasuringTarget>(Caps())); }

  QPageLayout Layout() const {
    const QPageSize size(QSizeF(Mode.PaperWidth / 10.0, Mode.PaperLength / 10.0), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    return QPageLayout(size, Mode.Orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
  }

  // Ends the job's drawing and removes its file; nothing is sent.
  void Discard() {
    if (Pending) std::tie(Mode, Metrics) = std::move(*Pending);
    Pending.reset();
    SetCanvasTarget(Canvas, nullptr);
    if (Painter && Painter->isActive()) Painter->end();
    Painter.reset();
    Writer.reset();
    File.reset();
    Watch.reset();
    if (!FileName.empty()) std::filesystem::remove(FileName);
    FileName.clear();
    Printing = false;
    InPage = false;
    Measure();
  }

  // The pages drawn so far are in the spool file and the printer is still
  // there; otherwise the job is discarded and fails with the cause.
  void CheckJob() {
    std::string cause;
    if (!File->Flush()) cause = "cannot write the document to print: " + File->Cause();
    else if (Watch) Watch->Present(cause);
    if (cause.empty()) return;
    Discard();
    throw EPrinterError(Fail(cause));
  }

  void Submit();
};

namespace {

// The option list of a job, freed when it goes out of scope.
class TOptions {
 public:
  ~TOptions() { cupsFreeOptions(fCount, fOptions); }
  void Add(const char* aName, const std::string& aValue) {
    fCount = cupsAddOption(aName, aValue.c_str(), fCount, &fOptions);
  }
  int Count() const { return fCount; }
  cups_option_t* Get() const { return fOptions; }

 private:
  int fCount = 0;
  cups_option_t* fOptions = nullptr;
};

std::string LastCupsError(const char* aFallback) {
  const char* text = cupsLastErrorString();
  return text && *text ? text : aFallback;
}

}  // namespace

void TPrinterDC::Impl::Submit() {
  // The library is asked under its lock; only the document's bytes go over
  // without it.
  std::optional<TSpoolerLibraryLock> library(std::in_place);
  TConnection connection;
  http_t* http = connection.Get();
  if (!http) throw EPrinterError(Fail("the spooler cannot be reached"));
  TDestination dest(http, Printer);
  if (!dest.Dest()) throw EPrinterError(Fail(LastCupsError("the printer is not known to the spooler")));
  if (!dest.Info()) throw EPrinterError(Fail(LastCupsError("the printer cannot be asked")));

  TOptions options;
  // Copies the engine hands to the printer are the uncollated ones: it makes
  // collated copies itself, page by page.
  if (Mode.Fields & dmfCopies) {
    options.Add(CUPS_COPIES, std::to_string(std::max<int16_t>(1, Mode.Copies)));
    if (Mode.Copies > 1) options.Add("multiple-document-handling", "separate-documents-uncollated-copies");
  }
  options.Add(CUPS_SIDES, SidesKeyword(Mode.Duplex));
  cups_size_t borderless{};
  if (BorderlessMedium(Mode.MediaKeyword) &&
      cupsGetDestMediaByName(http, dest.Dest(), dest.Info(), MediumName(Mode.MediaKeyword.c_str()).c_str(),
                             CUPS_MEDIA_FLAGS_BORDERLESS, &borderless)) {
    // A size's borderless variant is asked for as the queue's size of it
    // without margins.
    options.Add("media-col", "{media-size={x-dimension=" + std::to_string(borderless.width) +
                                 " y-dimension=" + std::to_string(borderless.length) +
                                 "} media-bottom-margin=0 media-left-margin=0 media-right-margin=0 "
                                 "media-top-margin=0}");
  } else if (!Mode.MediaKeyword.empty()) {
    options.Add(CUPS_MEDIA, Mode.MediaKeyword);
  }
  if (!Mode.TrayKeyword.empty()) options.Add(CUPS_MEDIA_SOURCE, Mode.TrayKeyword);
  if ((Mode.Fields & dmfPrintQuality) && Mode.PrintQuality > 0) {
    const int16_t y = Mode.YResolution > 0 ? Mode.YResolution : Mode.PrintQuality;
    options.Add("printer-resolution", y == Mode.PrintQuality
                                          ? std::to_string(Mode.PrintQuality) + "dpi"
                                          : std::to_string(Mode.PrintQuality) + "x" + std::to_string(y) + "dpi");
  }

  int job = 0;
  if (cupsCreateDestJob(http, dest.Dest(), dest.Info(), &job, Title.c_str(), options.Count(), options.Get()) !=
          IPP_STATUS_OK ||
      job <= 0)
    throw EPrinterError(Fail(LastCupsError("the queue refused the job")));

  // Past this point a failure cancels the job, so that no part of it prints.
  auto cancel = [&](const std::string& aCause) {
    if (!library) library.emplace();
    cupsCancelDestJob(http, dest.Dest(), job);
    throw EPrinterError(Fail(aCause));
  };
  std::FILE* file = std::fopen(FileName.c_str(), "rb");
  if (!file) cancel("cannot read the document to print");
  if (cupsStartDestDocument(http, dest.Dest(), dest.Info(), job, Title.c_str(), CUPS_FORMAT_PDF, 0, nullptr, 1) !=
      HTTP_STATUS_CONTINUE) {
    std::fclose(file);
    cancel(LastCupsError("the queue refused the document"));
  }
  library.reset();
  char buffer[65536];
  size_t n = 0;
  bool written = true;
  while (written && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    written = cupsWriteRequestData(http, buffer, n) == HTTP_STATUS_CONTINUE;
  const bool readFailed = std::ferror(file) != 0;
  std::fclose(file);
  library.emplace();
  if (!written || readFailed) {
    const std::string cause = readFailed ? "cannot read the document to print"
                                         : LastCupsError("the document could not be sent");
    cupsFinishDestDocument(http, dest.Dest(), dest.Info());
    cancel(cause);
  }
  if (cupsFinishDestDocument(http, dest.Dest(), dest.Info()) != IPP_STATUS_OK)
    cancel(LastCupsError("the queue did not take the document"));
}

TPrinterDC::TPrinterDC(const std::string& aPrinter, const TDevMode& aMode, TPaperSizeLookup aLookup)
    : impl_(std::make_unique<Impl>()) {
  impl_->Printer = aPrinter;
  impl_->Lookup = aLookup;
  std::tie(impl_->Mode, impl_->Metrics) = impl_->Resolve(aMode);
  impl_->Measure();
}

TPrinterDC::~TPrinterDC() { impl_->Discard(); }

const std::string& TPrinterDC::PrinterName() const { return impl_->Printer; }
const TPrinterMetrics& TPrinterDC::Metrics() const { return impl_->Metrics; }
TCanvas* TPrinterDC::Canvas() { return &impl_->Canvas; }
bool TPrinterDC::Printing() const { return impl_->Printing; }
Integer TPrinterDC::PageCount() const { return impl_->Pages; }

void TPrinterDC::ResetDC(const TDevMode& aMode) {
  auto resolved = impl_->Resolve(aMode);
  // The page being drawn keeps its size; the next one takes the new one.
  if (impl_->InPage) {
    impl_->Pending = std::move(resolved);
    return;
  }
  std::tie(impl_->Mode, impl_->Metrics) = std::move(resolved);
  impl_->Measure();
}

void TPrinterDC::StartDoc(const std::string& aDocumentName) {
  if (impl_->Printing) throw EPrinterError(impl_->Fail("a print job is already running"));
  // The document's fonts come from the GUI system's font set-up.
  EnsureGuiSystem();
  std::string pattern = (std::filesystem::temp_directory_path() / "folian-print-XXXXXX.pdf").string();
  const int fd = ::mkstemps(pattern.data(), 4);
  if (fd < 0)
    throw EPrinterError(
        impl_->Fail("cannot create a temporary file for the job: " + std::generic_category().message(errno)));
  impl_->FileName = pattern;
  impl_->File = std::make_unique<TSpoolFile>(fd);
  impl_->Writer = std::make_unique<QPdfWriter>(impl_->File.get());
  impl_->Writer->setTitle(QString::fromStdString(aDocumentName));
  impl_->Writer->setCreator(QStringLiteral("Folian"));
  impl_->Title = aDocumentName;
  impl_->Pages = 0;
  impl_->Printing = true;
  impl_->InPage = false;
  impl_->Watch = std::make_unique<TPrinterWatch>(impl_->Printer);
}

void TPrinterDC::StartPage() {
  Impl& d = *impl_;
  if (!d.Printing) throw EPrinterError(d.Fail("no print job is running"));
  if (d.InPage) EndPage();
  // Settings given during the last page apply from this one on.
  if (d.Pending) {
    std::tie(d.Mode, d.Metrics) = std::move(*d.Pending);
    d.Pending.reset();
  }
  d.Writer->setResolution(static_cast<int>(d.Metrics.PixelsPerInchY));
  d.Writer->setPageLayout(d.Layout());
  if (d.Pages == 0) {
    d.Painter = std::make_unique<QPainter>();
    if (!d.Painter->begin(d.Writer.get())) {
      d.Discard();
      throw EPrinterError(d.Fail("cannot write the document to print"));
    }
  } else if (!d.Writer->newPage()) {
    d.Discard();
    throw EPrinterError(d.Fail("cannot start a new page"));
  }
  // A job that can no longer print ends here, before another page is drawn.
  d.CheckJob();
  // The context's origin is the printable area's corner, as on paper.
  d.Painter->resetTransform();
  d.Painter->translate(d.Metrics.OffsetX, d.Metrics.OffsetY);
  ++d.Pages;
  d.InPage = true;
  SetCanvasTarget(d.Canvas, MakePainterTarget(d.Painter.get(), d.Caps()));
}

void TPrinterDC::EndPage() {
  if (!impl_->InPage) return;
  impl_->InPage = false;
  impl_->Measure();
}

void TPrinterDC::EndDoc() {
  Impl& d = *impl_;
  if (!d.Printing) throw EPrinterError(d.Fail("no print job is running"));
  EndPage();
  SetCanvasTarget(d.Canvas, nullptr);
  const bool anything = d.Painter && d.Painter->isActive();
  const bool ended = !anything || d.Painter->end();
  d.Painter.reset();
  d.Writer.reset();
  try {
    if (!ended) throw EPrinterError(d.Fail("cannot write the document to print"));
    if (!d.File->Flush()) throw EPrinterError(d.Fail("cannot write the document to print: " + d.File->Cause()));
    if (anything) d.Submit();
  } catch (...) {
    d.Discard();
    throw;
  }
  d.Discard();
}

void TPrinterDC::AbortDoc() {
  if (impl_->Printing) impl_->Discard();
}
