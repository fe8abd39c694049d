#include "platform/printing/Spooler.h"
#include "platform/printing/SpoolerConnection.h"

#include "platform/core/FormatSettings.h"

#include <cups/cups.h>
#include <cups/ppd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

namespace {

// How long we wait for the spooler: to connect, for its first answer and
// for each answer after that. A spooler that does not connect or answer a
// first small request in time counts as unreachable, so that no call hangs
// on a server that takes connections but never answers (libcups itself
// would wait for minutes and repeat its requests).
constexpr int kConnectMilliseconds = 2000;
constexpr double kFirstAnswerSeconds = 1.0;
constexpr double kAnswerSeconds = 5.0;
// How long the spooler's default printer is taken as known.
constexpr std::chrono::milliseconds kDefaultPrinterKept{1000};

// A connection for one spooler question, unreachable at once when the
// spooler does not answer a first small request in time.
class TConnection : public TSpoolerConnection {
 public:
  TConnection() : TSpoolerConnection(kConnectMilliseconds, kAnswerSeconds, kFirstAnswerSeconds) {}
};

// The spooler's destinations (its queues and the user's instances of them).
class TDestinations {
 public:
  explicit TDestinations(http_t* aHttp) { fCount = cupsGetDests2(aHttp, &fDests); }
  ~TDestinations() { cupsFreeDests(fCount, fDests); }
  TDestinations(const TDestinations&) = delete;
  TDestinations& operator=(const TDestinations&) = delete;

  int Count() const { return fCount; }
  cups_dest_t& At(int aIndex) const { return fDests[aIndex]; }
  // The destination named "name" or "name/instance"; nullptr when unknown.
  cups_dest_t* Find(const std::string& aPrinter) const {
    std::string name, instance;
    if (!SplitDestinationName(aPrinter, name, instance)) return nullptr;
    return cupsGetDest(name.c_str(), instance.empty() ? nullptr : instance.c_str(), fCount, fDests);
  }

 private:
  cups_dest_t* fDests = nullptr;
  int fCount = 0;
};

std::string DestinationName(const cups_dest_t& aDest) {
  std::string name = aDest.name ? aDest.name : "";
  if (aDest.instance && *aDest.instance) name += std::string("/") + aDest.instance;
  return name;
}

std::string Option(const cups_dest_t& aDest, const char* aName) {
  const char* value = cupsGetOption(aName, aDest.num_options, aDest.options);
  return value ? value : "";
}

// ---- how papers are named for the user ------------------------------------------------------------

// One paper size of a queue's driver description (its PPD), upright or as
// the description states it, in hundredths of a millimetre.
struct TDriverPaper {
  std::string Keyword;  // the description's own name of the size ("A4", "A4.Borderless")
  std::string Text;     // the name users see, in their language where the description has it
  int Width = 0, Length = 0;
  bool Borderless = false;  // printed to the sheet's edges
};

// Sizes of a description and of the spooler's media this close (hundredths of
// a millimetre) are the same: the spooler converts the description's points.
constexpr int kDriverSizeTolerance = 50;

int PointsToHundredths(float aPoints) { return static_cast<int>(std::lround(aPoints * 2540.0 / 72.0)); }

// The paper sizes of the queue's driver description, their names localized
// for the user's language as far as the description has it; none for a
// queue without a description or one that cannot be fetched. (libcups reads
// descriptions with functions it marks as superseded; the media calls that
// replace them name a paper by its size for every language they have no
// catalogue for.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::vector<TDriverPaper> DriverPapers(http_t* aHttp, const char* aQueue) {
  std::vector<TDriverPaper> papers;
  char file[1024] = "";
  time_t modified = 0;
  const http_status_t status = cupsGetPPD3(aHttp, aQueue, &modified, file, sizeof file);
  ppd_file_t* ppd = status == HTTP_STATUS_OK ? ppdOpenFile(file) : nullptr;
  if (file[0]) ::unlink(file);
  if (!ppd) return papers;
  ppdLocalize(ppd);
  ppd_option_t* option = ppdFindOption(ppd, "PageSize");
  for (int i = 0; i < ppd->num_sizes; ++i) {
    const ppd_size_t& size = ppd->sizes[i];
    if (size.width <= 0 || size.length <= 0) continue;
    TDriverPaper paper;
    paper.Keyword = size.name;
    const ppd_choice_t* choice = option ? ppdFindChoice(option, size.name) : nullptr;
    paper.Text = choice && choice->text[0] ? choice->text : size.name;
    paper.Width = PointsToHundredths(size.width);
    paper.Length = PointsToHundredths(size.length);
    paper.Borderless = size.left < 0.5f && size.bottom < 0.5f && size.right > size.width - 0.5f &&
                       size.top > size.length - 0.5f;
    papers.push_back(std::move(paper));
  }
  ppdClose(ppd);
  return papers;
}
#pragma GCC diagnostic pop

// The size of aPapers that the spooler's medium aSize is: of its dimensions,
// printed with or without margins as aBorderless says where the description
// has both, and the one the spooler's table names for the medium where
// several have them. nullptr when none has its dimensions.
const TDriverPaper* DriverPaperOf(const std::vector<TDriverPaper>& aPapers, const cups_size_t& aSize,
                                  bool aBorderless) {
  const pwg_media_t* table = pwgMediaForPWG(MediumName(aSize.media).c_str());
  const std::string tableName = table && table->ppd ? table->ppd : "";
  const TDriverPaper* best = nullptr;
  int bestScore = -1;
  for (const TDriverPaper& p : aPapers) {
    if (std::abs(p.Width - aSize.width) > kDriverSizeTolerance ||
        std::abs(p.Length - aSize.length) > kDriverSizeTolerance)
      continue;
    const std::string plain = p.Keyword.substr(0, p.Keyword.find('.'));
    const int score = (p.Borderless == aBorderless ? 2 : 0) + (!tableName.empty() && plain == tableName ? 1 : 0);
    if (score > bestScore) {
      best = &p;
      bestScore = score;
    }
  }
  return best;
}

// The name users see for the spooler's medium aSize: the driver
// description's, else the spooler's own localized one. Only a borderless
// variant (aVariant) says that it is borderless: a size the printer prints
// only without margins is named as the size.
std::string ShownMediumName(http_t* aHttp, cups_dest_t* aDest, cups_dinfo_t* aInfo,
                            const std::vector<TDriverPaper>& aDriverPapers, const cups_size_t& aSize, bool aVariant) {
  const TDriverPaper* paper = DriverPaperOf(aDriverPapers, aSize, BorderlessMedium(aSize.media));
  if (paper && (!aVariant || paper->Borderless)) return paper->Text;
  cups_size_t asked = aSize;
  if (!aVariant) {
    // The spooler says "(Borderless)" of any medium without margins.
    const std::string name = MediumName(aSize.media);
    std::snprintf(asked.media, sizeof asked.media, "%s", name.c_str());
    if (!asked.left && !asked.right && !asked.top && !asked.bottom) asked.left = asked.right = 1;
  }
  const char* shown = cupsLocalizeDestMedia(aHttp, aDest, aInfo, CUPS_MEDIA_FLAGS_DEFAULT, &asked);
  return shown && *shown ? shown : aSize.media;
}

class TCupsSpooler final : public TSpooler {
 public:
  std::vector<TSpoolerPrinter> Printers() override {
    std::vector<TSpoolerPrinter> printers;
    TSpoolerLibraryLock library;
    TConnection connection;
    if (!connection.Get()) return printers;
    TDestinations dests(connection.Get());
    for (int i = 0; i < dests.Count(); ++i) {
      const cups_dest_t& dest = dests.At(i);
      TSpoolerPrinter printer;
      printer.Name = DestinationName(dest);
      printer.Device = printer.Name;
      printer.Port = Option(dest, "device-uri");
      const std::string type = Option(dest, "printer-type");
      printer.Local = type.empty() || (std::strtoul(type.c_str(), nullptr, 10) & CUPS_PRINTER_REMOTE) == 0;
      printers.push_back(std::move(printer));
    }
    return printers;
  }

  std::string DefaultPrinter() override {
    // Asked for at every text measured (the printer follows the default):
    // each thread keeps the spooler's answer for a moment instead of a round
    // trip each time.
    thread_local TKeptDefault kept;
    const std::string server = cupsServer() ? cupsServer() : "";
    const auto now = std::chrono::steady_clock::now();
    if (kept.Known && kept.Server == server && now - kept.At < kDefaultPrinterKept) return kept.Name;
    std::string name;
    // Another thread's question may wait long for the spooler's answer: a
    // default known before serves meanwhile (text is measured on the main
    // thread).
    std::optional<TSpoolerLibraryLock> library(std::in_place, std::try_to_lock);
    if (!library->Held()) {
      if (kept.Known && kept.Server == server) return kept.Name;
      library.reset();
      library.emplace();
    }
    TConnection connection;
    if (connection.Get()) {
      // The user's default (LPDEST, PRINTER, lpoptions) before the server's.
      if (cups_dest_t* dest = cupsGetNamedDest(connection.Get(), nullptr, nullptr)) {
        name = DestinationName(*dest);
        cupsFreeDests(1, dest);
      }
    }
    kept = TKeptDefault{true, server, now, name};
    return name;
  }

  bool Capabilities(const std::string& aPrinter, TSpoolerCapabilities& aCaps) override {
    TSpoolerLibraryLock library;
    TConnection connection;
    http_t* http = connection.Get();
    if (!http) return false;
    TDestinations dests(http);
    cups_dest_t* dest = dests.Find(aPrinter);
    if (!dest) return false;
    cups_dinfo_t* info = cupsCopyDestInfo(http, dest);
    if (!info) return false;

    TSpoolerCapabilities caps;
    std::vector<cups_size_t> offered;
    const int media = cupsGetDestMediaCount(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < media; ++i) {
      cups_size_t size{};
      if (cupsGetDestMediaByIndex(http, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size)) offered.push_back(size);
    }
    const std::vector<TDriverPaper> driverPapers = offered.empty() ? std::vector<TDriverPaper>()
                                                                   : DriverPapers(http, dest->name);
    for (cups_size_t& size : offered) {
      TSpoolerPaper paper;
      // A size printed only without margins is the paper itself; printed
      // both ways, the borderless one is a variant of it.
      const std::string key = size.media;
      paper.Name = MediumName(size.media);
      paper.Borderless = BorderlessMedium(key) &&
                         std::any_of(offered.begin(), offered.end(), [&](const cups_size_t& s) {
                           return !BorderlessMedium(s.media) && MediumName(s.media) == paper.Name;
                         });
      if (paper.Borderless) paper.Name = key;
      if (std::any_of(caps.Papers.begin(), caps.Papers.end(),
                      [&](const TSpoolerPaper& p) { return p.Name == paper.Name; }))
        continue;
      paper.DisplayName = ShownMediumName(http, dest, info, driverPapers, size, paper.Borderless);
      // The spooler measures in hundredths of a millimetre; papers are kept
      // upright.
      Integer width = size.width / 10;
      Integer height = size.length / 10;
      if (width > height) std::swap(width, height);
      paper.WidthTenths = width;
      paper.HeightTenths = height;
      caps.Papers.push_back(std::move(paper));
    }

    if (ipp_attribute_t* sources = cupsFindDestSupported(http, dest, info, "media-source")) {
      for (int i = 0, n = ippGetCount(sources); i < n; ++i) {
        const char* keyword = ippGetString(sources, i, nullptr);
        if (!keyword) continue;
        const char* shown = cupsLocalizeDestValue(http, dest, info, "media-source", keyword);
        caps.Bins.push_back({shown && *shown ? shown : keyword, keyword});
      }
    }

    if (caps.Papers.empty()) {
      caps.Papers.push_back(LocalePaper());
      caps.OwnPapers = false;
    }

    if (ipp_attribute_t* sides = cupsFindDestSupported(http, dest, info, CUPS_SIDES)) {
      for (int i = 0, n = ippGetCount(sides); i < n; ++i) {
        const char* keyword = ippGetString(sides, i, nullptr);
        if (!keyword) continue;
        const char* shown = cupsLocalizeDestValue(http, dest, info, CUPS_SIDES, keyword);
        caps.Sides.push_back({shown && *shown ? shown : keyword, keyword});
      }
    }

    if (ipp_attribute_t* resolutions = cupsFindDestSupported(http, dest, info, "printer-resolution")) {
      for (int i = 0, n = ippGetCount(resolutions); i < n; ++i) {
        const TSpoolerResolution dpi = DotsPerInch(resolutions, i);
        if (dpi.X > 0 && dpi.Y > 0 &&
            std::find(caps.Resolutions.begin(), caps.Resolutions.end(), dpi) == caps.Resolutions.end())
          caps.Resolutions.push_back(dpi);
      }
    }

    if (ipp_attribute_t* copies = cupsFindDestSupported(http, dest, info, "copies")) {
      int upper = 1;
      if (ippGetValueTag(copies) == IPP_TAG_RANGE) {
        ippGetRange(copies, 0, &upper);
      } else if (ippGetValueTag(copies) == IPP_TAG_INTEGER) {
        upper = ippGetInteger(copies, 0);
      }
      caps.MaxCopies = upper > 0 ? upper : 1;
    }

    cupsFreeDestInfo(info);
    aCaps = std::move(caps);
    return true;
  }

 private:
  // The default printer as the spooler last named it, on one server.
  struct TKeptDefault {
    bool Known = false;
    std::string Server;
    std::chrono::steady_clock::time_point At;
    std::string Name;
  };
};

std::mutex gSpoolerLock;
std::unique_ptr<TSpooler> gInstalled;

TSpooler& CupsSpooler() {
  static TCupsSpooler spooler;
  return spooler;
}

}  // namespace

TSpooler& Spooler() {
  std::lock_guard<std::mutex> lock(gSpoolerLock);
  return gInstalled ? *gInstalled : CupsSpooler();
}

void SetSpooler(std::unique_ptr<TSpooler> aSpooler) {
  std::lock_guard<std::mutex> lock(gSpoolerLock);
  gInstalled = std::move(aSpooler);
}

// ---- the locale's paper ---------------------------------------------------------------------

namespace {
// The territories whose paper is US Letter.
constexpr std::string_view cLetterTerritories[] = {"US", "CA", "MX", "PR", "GT", "SV", "NI", "CR",
                                                   "PA", "CO", "VE", "CL", "BZ", "PH"};
}  // namespace

TSpoolerPaper LocalePaper() {
  // "en_US.UTF-8@euro": the territory sits between the underscore and the
  // codeset or modifier.
  const std::string locale = UserLocaleName("LC_PAPER");
  std::string territory;
  if (const auto underscore = locale.find('_'); underscore != std::string::npos)
    territory = locale.substr(underscore + 1, locale.find_first_of(".@", underscore) - underscore - 1);
  const bool letter = std::find(std::begin(cLetterTerritories), std::end(cLetterTerritories), territory) !=
                      std::end(cLetterTerritories);
  const pwg_media_t* media = pwgMediaForPWG(letter ? "na_letter_8.5x11in" : "iso_a4_210x297mm");
  TSpoolerPaper paper;
  paper.Name = media->pwg;
  paper.DisplayName = media->ppd;
  paper.WidthTenths = media->width / 10;
  paper.HeightTenths = media->length / 10;
  return paper;
}

// ---- bin codes -------------------------------------------------------------------------------

namespace {
struct TTrayCode {
  const char* Keyword;
  Integer Code;
};
constexpr TTrayCode cTrayCodes[] = {
    {"auto", 7}, {"manual", 4}, {"top", 1}, {"upper", 1}, {"bottom", 2}, {"lower", 2}, {"middle", 3},
};
constexpr Integer cFirstOwnBinCode = 256;

Integer FixedTrayCode(const std::string& aKeyword) {
  for (const TTrayCode& tray : cTrayCodes)
    if (aKeyword == tray.Keyword) return tray.Code;
  return 0;
}
}  // namespace

Integer SpoolerBinCode(const std::vector<TSpoolerBin>& aBins, size_t aIndex) {
  if (aIndex >= aBins.size()) return -1;
  if (Integer fixed = FixedTrayCode(aBins[aIndex].Keyword)) return fixed;
  Integer code = cFirstOwnBinCode;
  for (size_t i = 0; i < aIndex; ++i)
    if (!FixedTrayCode(aBins[i].Keyword)) ++code;
  return code;
}

int SpoolerBinIndex(const std::vector<TSpoolerBin>& aBins, Integer aCode) {
  for (size_t i = 0; i < aBins.size(); ++i)
    if (SpoolerBinCode(aBins, i) == aCode) return static_cast<int>(i);
  return -1;
}

// ---- names ------------------------------------------------------------------------------------

bool SplitDestinationName(const std::string& aPrinter, std::string& aName, std::string& aInstance) {
  const auto slash = aPrinter.find('/');
  aName = aPrinter.substr(0, slash);
  aInstance = slash == std::string::npos ? std::string() : aPrinter.substr(slash + 1);
  return !aName.empty() && (slash == std::string::npos || !aInstance.empty());
}

namespace {
constexpr std::string_view kBorderless = "_borderless";
}  // namespace

bool BorderlessMedium(const std::string& aKey) {
  return aKey.size() > kBorderless.size() && aKey.ends_with(kBorderless);
}

std::string MediumName(const char* aKey) {
  std::string name = aKey ? aKey : "";
  if (BorderlessMedium(name)) name.erase(name.size() - kBorderless.size());
  return name;
}

TSpoolerResolution DotsPerInch(ipp_attribute_t* aAttribute, int aIndex) {
  ipp_res_t units = IPP_RES_PER_INCH;
  int y = 0;
  int x = ippGetResolution(aAttribute, aIndex, &y, &units);
  if (units == IPP_RES_PER_CM) {
    x = static_cast<int>(std::lround(x * 2.54));
    y = static_cast<int>(std::lround(y * 2.54));
  }
  return {x, y};
}

// ---- connections ------------------------------------------------------------------------------

namespace {
std::recursive_mutex gLibraryLock;
}  // namespace

TSpoolerLibraryLock::TSpoolerLibraryLock() : fHeld(gLibraryLock) {}
TSpoolerLibraryLock::TSpoolerLibraryLock(std::try_to_lock_t) : fHeld(gLibraryLock, std::try_to_lock) {}
TSpoolerLibraryLock::~TSpoolerLibraryLock() = default;

TSpoolerConnection::TSpoolerConnection(int aConnectMilliseconds, double aAnswerSeconds, double aProbeSeconds) {
  TSpoolerLibraryLock library;
  fHttp = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, aConnectMilliseconds,
                       nullptr);
  if (!fHttp) return;
  if (aProbeSeconds > 0) {
    httpSetTimeout(fHttp, aProbeSeconds, nullptr, nullptr);
    // Any answer will do, "no default printer" included.
    ipp_t* answer = cupsDoRequest(fHttp, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    if (!answer) {
      httpClose(fHttp);
      fHttp = nullptr;
      return;
    }
    ippDelete(answer);
  }
  httpSetTimeout(fHttp, aAnswerSeconds, nullptr, nullptr);
}

TSpoolerConnection::~TSpoolerConnection() {
  if (!fHttp) return;
  TSpoolerLibraryLock library;
  httpClose(fHttp);
}
