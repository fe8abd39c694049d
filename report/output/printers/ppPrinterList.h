#pragma once
// The printers a report can use: the process-wide printer list ("Default",
// "Screen", then the spooler's printers), the information kept per printer
// with its paper and bin lists, and the two paper tables (sizes and names by
// paper code) that fill gaps in what a printer reports and make up the paper
// list of the "Screen" pseudo printer.
//
// Paper codes are the usual numeric paper codes (1 Letter, 9 A4, 256 a
// custom size ...); sizes are in tenths of a millimetre, portrait unless the
// table says otherwise. Printers of the spooler get their media mapped to
// these codes by size.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Threads.h"
#include "platform/core/Types.h"
#include "platform/rtti/StringLists.h"

struct TSpoolerCapabilities;

// ---- paper tables -------------------------------------------------------------------------------

// Width and height of a paper code in tenths of a millimetre; 0 x 0 for
// codes without a size (48, 49, 256 and every unknown code). Sizes given in
// inches pass through the screen's resolution (see ppToMMTenths).
void ppPaperSizeOf(Integer aPaperCode, Integer& aWidth, Integer& aHeight);
// The name of a paper code; "Custom" for 256, "Unknown" for unlisted codes.
std::string ppPaperNameOf(Integer aPaperCode);
// "210 x 297 mm" for 2100 and 2970 (tenths cut to whole millimetres).
std::string ppPaperSizeText(Integer aWidth, Integer aHeight);

// ---- TppPrinterCapabilities ---------------------------------------------------------------------

// What a printer offers, every value as decimal text: bins (codes and names,
// aligned), papers (names, codes, widths and heights, aligned, in tenths of
// a millimetre), whether the printer makes copies itself.
class TppPrinterCapabilities : public TObject {
 public:
  explicit TppPrinterCapabilities(const std::string& aPrinterName = {});
  ~TppPrinterCapabilities() override;
  TppPrinterCapabilities(const TppPrinterCapabilities&) = delete;
  TppPrinterCapabilities& operator=(const TppPrinterCapabilities&) = delete;

  // Fills the raw lists from what the spooler says of a printer: paper names
  // are the media's display names, codes the table code of the same portrait
  // size (within 1 mm; else codes of its own from 257 up), sizes the
  // media's; bins are the trays (7 "auto", 4 "manual", 1 "top"/"upper",
  // 2 "bottom"/"lower", 3 "middle", else codes from 256 up). Run CleanUp
  // afterwards.
  void LoadFromSpooler(const TSpoolerCapabilities& aCaps);
  // Makes the raw lists consistent: surplus paper names dropped, missing
  // names made from the codes, a "Custom" paper (code 256) at the end,
  // missing sizes taken from the size table, papers without a size dropped,
  // surplus bin names or codes dropped and a "Default" bin (code 7) first.
  void CleanUp();

  TStringList* GetBinCodes() const { return binCodes_.get(); }
  TStringList* GetBinNames() const { return binNames_.get(); }
  TStringList* GetPaperNames() const { return paperNames_.get(); }
  TStringList* GetPaperCodes() const { return paperCodes_.get(); }
  TStringList* GetPaperWidths() const { return paperWidths_.get(); }
  TStringList* GetPaperHeights() const { return paperHeights_.get(); }
  // True when the printer makes more than two copies of a page itself.
  bool GetCopies() const { return copies_; }
  void SetCopies(bool aValue) { copies_ = aValue; }
  // True when the queue describes settings of its own (media, trays, sides,
  // resolutions) that its properties dialog offers; false for a raw queue.
  bool GetHasSettings() const { return hasSettings_; }
  const std::string& GetPrinterName() const { return printerName_; }

 private:
  // The steps of CleanUp, in its order.
  void NamePapers();
  void SettleCustomPaper();
  void SizePapers();
  void DropUnsizedPapers();
  void MoveCustomPaperLast();
  void PairBins();

  std::unique_ptr<TStringList> binCodes_;
  std::unique_ptr<TStringList> binNames_;
  std::unique_ptr<TStringList> paperNames_;
  std::unique_ptr<TStringList> paperCodes_;
  std::unique_ptr<TStringList> paperWidths_;
  std::unique_ptr<TStringList> paperHeights_;
  bool copies_ = false;
  bool hasSettings_ = false;
  std::string printerName_;
};

// ---- TppPrinterInfo -----------------------------------------------------------------------------

// One printer of the list: its name, whether it is local, its driver, device
// and port (each may be absent) and, built on first request, its
// capabilities.
class TppPrinterInfo : public TObject {
 public:
  TppPrinterInfo(const std::string& aPrinterName, bool aLocal,
                 std::optional<std::string> aDriver = std::nullopt,
                 std::optional<std::string> aDevice = std::nullopt,
                 std::optional<std::string> aPort = std::nullopt);
  ~TppPrinterInfo() override;
  TppPrinterInfo(const TppPrinterInfo&) = delete;
  TppPrinterInfo& operator=(const TppPrinterInfo&) = delete;

  // The capabilities, asked of the spooler (by the device name) on the
  // first call and kept; a printer without a device, or one the spooler
  // cannot answer for, still offers "Custom" and "Default". Thread-safe.
  virtual TppPrinterCapabilities* GetCapabilities();
  // "<device> on <port>"; empty when either is absent.
  std::string GetDescription() const;

  const std::string& GetPrinterName() const { return printerName_; }
  bool GetLocal() const { return local_; }
  const std::optional<std::string>& GetDriver() const { return driver_; }
  const std::optional<std::string>& GetDevice() const { return device_; }
  const std::optional<std::string>& GetPort() const { return port_; }
  // False once no device context could be made for the printer.
  bool GetIsValid() const { return isValid_; }
  void SetIsValid(bool aValue) {
    isValid_ = aValue;
    if (aValue) invalidCause_.clear();
  }
  // Marks the printer unusable for aCause (the spooler's "<printer>: ...").
  void Invalidate(const std::string& aCause) {
    isValid_ = false;
    invalidCause_ = aCause;
  }
  // Why the printer is not valid; empty when it is, or nobody said.
  const std::string& GetInvalidCause() const { return invalidCause_; }

 protected:
  TCriticalSection& Lock() { return lock_; }
  std::unique_ptr<TppPrinterCapabilities> capabilities_;

 private:
  std::string printerName_;
  bool local_;
  std::optional<std::string> driver_;
  std::optional<std::string> device_;
  std::optional<std::string> port_;
  bool isValid_ = true;
  std::string invalidCause_;
  TCriticalSection lock_;
};

// The "Screen" pseudo printer: local, device "Screen", a fixed paper list
// ("Custom" first, then 12 common papers) and the "Default" bin only.
class TppScreenPrinterInfo : public TppPrinterInfo {
 public:
  TppScreenPrinterInfo();
  TppPrinterCapabilities* GetCapabilities() override;
};

// ---- TppPrinterList -----------------------------------------------------------------------------

// The printers by name: "Default", "Screen", then the spooler's printers in
// the spooler's order. Built at creation and brought up to date by Refresh
// (the print dialog does, each time it opens). Names compare without regard
// to case. Thread-safe.
class TppPrinterList : public TObject {
 public:
  TppPrinterList();
  ~TppPrinterList() override;
  TppPrinterList(const TppPrinterList&) = delete;
  TppPrinterList& operator=(const TppPrinterList&) = delete;

  // The printer names; each line's object is its TppPrinterInfo.
  TStrings* GetPrinterNames() const { return printerNames_.get(); }
  // The information for a name: "Default" stands for the default printer; a
  // "<device> on <port>" text finds the printer of that device or that
  // description; a name the list does not hold is looked for once more
  // after asking the spooler again (a printer set up since the list was
  // made; at most once a second); any other unknown name gives the default
  // printer's entry; nullptr when even that is missing.
  TppPrinterInfo* GetPrinterInfo(const std::string& aPrinterName);
  // Asks the spooler for its default printer again, keeps and answers its
  // name in this list ("Screen" when the spooler names none or one that is
  // not listed).
  std::string GetDefaultPrinterName();
  // The name of the first printer whose device is aDevice (ignoring case);
  // empty when none.
  std::string DeviceToPrinterName(const std::string& aDevice);
  // Lists the printers the spooler has now, in its order, and asks it for
  // the default printer again. A printer still there keeps its information
  // (and is tried again if it had failed); the information of a printer
  // that is gone stays valid for whoever holds it, but no name finds it.
  void Refresh();
  // Advances whenever what names resolve to may have changed: the list is
  // built or refreshed, its lines change, or the default printer is another.
  uint64_t GetStamp() const { return stamp_.load(std::memory_order_acquire); }

 private:
  void Touch() { stamp_.fetch_add(1, std::memory_order_acq_rel); }
  void Build();
  void Add(std::unique_ptr<TppPrinterInfo> aInfo);
  TppPrinterInfo* Find(const std::string& aPrinterName) const;

  std::unique_ptr<TStringList> printerNames_;
  std::vector<std::unique_ptr<TppPrinterInfo>> infos_;
  // The information of printers that went away, kept for setups and
  // printers that still point at it.
  std::vector<std::unique_ptr<TppPrinterInfo>> gone_;
  std::string defaultPrinterName_;
  // The spooler's answer defaultPrinterName_ was found for, and the stamp
  // then.
  bool defaultFound_ = false;
  std::string defaultDevice_;
  uint64_t defaultStamp_ = 0;
  std::atomic<uint64_t> stamp_{0};
  // When the spooler was last asked again for a name the list did not hold.
  std::optional<std::chrono::steady_clock::time_point> unknownAsked_;
  TCriticalSection lock_;
};

// ---- process-wide objects -----------------------------------------------------------------------

// The printer list, built on first use.
TppPrinterList* ppGetPrinterList();
// The information that setups without a printer use: "No Printer
// Installed", driver and device "None", an empty port. Made on first use.
TppPrinterInfo* ppGetNoPrinterInfo();
