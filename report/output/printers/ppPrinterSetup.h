#pragma once
// TppPageDef: the page geometry (paper size and margins in thousandths of a
// millimetre) that pages, engines and devices read.
//
// TppPrinterSetup: the persistent page and printer setup of a report, a page
// or a printer: printer, paper, margins, orientation, bin, copies,
// collation, duplex and document name. The geometry lives in an owned
// TppPageDef; the Single properties show it in the setup's Units. Every
// change is proposed to the owner first (OnPageDefChange may refuse it) and
// announced after it is stored (OnPageDefChanged, OnSetupChanged), but only
// while the setup is Active: while its owner loads or reads a stream the
// setters only store.
//
// Every accessor runs under the setup's own re-entrant lock, so a setup may be
// read from a background print thread.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Threads.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtti/Component.h"
#include "platform/rtti/StringLists.h"
#include "report/model/scripting/ppRTTIMembers.h"
#include "report/model/types/ppTypes.h"

class TppRelative;
class TppPrinterCapabilities;
class TppPrinterInfo;
class TppPrinterSetup;

// ---- TppPageDef --------------------------------------------------------------------------------

// The most a stored layout may ask of a page: a paper length or margin of
// 10 m (the largest sheet in use is under 2.4 m) and copies as many as a
// print server takes. A stream asking for more is refused when it is read.
inline constexpr Integer kMaxStoredPaperLength = 10000000;
inline constexpr Integer kMaxStoredCopies = 9999;

// A number no earlier call answered, for the revisions of page definitions,
// setups and printers: two equal revisions are the same unchanged state.
uint64_t ppNextSetupRevision();

class TppPageDef : public TPersistent {
  FOLIAN_CLASS(TppPageDef, TPersistent)

 public:
  TppPageDef() = default;

  // Copies the six values from another TppPageDef; other sources raise
  // EConvertError.
  void Assign(const TPersistent* aSource) override;

  Integer GetmmHeight() const { return mmHeight_; }
  void SetmmHeight(Integer aValue) { Store(mmHeight_, aValue); }
  Integer GetmmWidth() const { return mmWidth_; }
  void SetmmWidth(Integer aValue) { Store(mmWidth_, aValue); }
  Integer GetmmMarginLeft() const { return mmMarginLeft_; }
  void SetmmMarginLeft(Integer aValue) { Store(mmMarginLeft_, aValue); }
  Integer GetmmMarginRight() const { return mmMarginRight_; }
  void SetmmMarginRight(Integer aValue) { Store(mmMarginRight_, aValue); }
  Integer GetmmMarginTop() const { return mmMarginTop_; }
  void SetmmMarginTop(Integer aValue) { Store(mmMarginTop_, aValue); }
  Integer GetmmMarginBottom() const { return mmMarginBottom_; }
  void SetmmMarginBottom(Integer aValue) { Store(mmMarginBottom_, aValue); }
  // A new revision (ppNextSetupRevision) with every change of a value.
  uint64_t GetRevision() const { return revision_.load(std::memory_order_acquire); }

  // The area inside the margins: left mmMarginLeft, top mmMarginTop, right
  // mmWidth - mmMarginRight, bottom mmHeight - mmMarginBottom.
  TRect GetmmPrintableRect() const;
  Integer GetmmPrintableHeight() const;
  Integer GetmmPrintableWidth() const;
  // mmHeight and mmWidth in screen pixels (vertical and horizontal axis),
  // truncated.
  Integer GetspHeight() const;
  Integer GetspWidth() const;

  // All six values equal; false for nullptr.
  bool IsEqual(const TppPageDef* aPageDef) const;

 private:
  void Store(Integer& aField, Integer aValue) {
    if (aField == aValue) return;
    aField = aValue;
    revision_.store(ppNextSetupRevision(), std::memory_order_release);
  }

  std::atomic<uint64_t> revision_{ppNextSetupRevision()};
  Integer mmHeight_ = 0;
  Integer mmWidth_ = 0;
  Integer mmMarginLeft_ = 0;
  Integer mmMarginRight_ = 0;
  Integer mmMarginTop_ = 0;
  Integer mmMarginBottom_ = 0;
};

// ---- TppPrinterSetup ---------------------------------------------------------------------------

// The printer on which printer pixels are measured (a TppPrinter, or nullptr
// for the shared printer).
using TppGetPrinterEvent = TEventOf<TObject*(TObject* Sender)>;
// Sees the proposed geometry before it is stored; clearing aAllow refuses it.
using TppPageDefChangeEvent =
    TEventOf<void(TObject* Sender, TppPageDef* aPageDef, bool& aAllow)>;

class TppPrinterSetup : public TPersistent {
  FOLIAN_CLASS(TppPrinterSetup, TPersistent)

 public:
  // Letter (215900 x 279401) when the locale's decimal separator is ".",
  // else A4 (210000 x 297000); quarter-inch margins; printer, bin "Default",
  // paper "Custom". aOwner may be nullptr.
  explicit TppPrinterSetup(TppRelative* aOwner = nullptr);
  ~TppPrinterSetup() override;
  TppPrinterSetup(const TppPrinterSetup&) = delete;
  TppPrinterSetup& operator=(const TppPrinterSetup&) = delete;

  // ---- persistence ----------------------------------------------------------------------------
  // The page geometry as "mmMarginBottom", "mmMarginLeft", "mmMarginRight",
  // "mmMarginTop", "mmPaperHeight", "mmPaperWidth" and the paper code
  // "PaperSize"; with an ancestor setup only the values that differ from it.
  // Reading accepts integer or (truncated) floating-point values.
  void DefineProperties(TFiler& aFiler) override;
  // From another TppPrinterSetup: every setting, the geometry, the paper name
  // and Units, without a notice; the pending paper code is cleared. Other
  // sources raise EConvertError.
  void Assign(const TPersistent* aSource) override;
  // As Assign, and takes over the source's pending paper code as well.
  void AssignWithPaperSize(const TppPrinterSetup* aSource);
  // Equal printer, bin, collation, copies, DelegateCopies, document name,
  // duplex, orientation and geometry.
  bool IsEqual(const TppPrinterSetup* aSetup) const;
  // Equal printer, orientation and stored paper name (cached pages still fit).
  bool IsSamePaper(const TppPrinterSetup* aSetup) const;

  // What IsEqual reads of a setup, with the stored printer name where it
  // compares the description (which the printer list resolves): an answer of
  // IsEqual holds while both setups still have the keys they had and the
  // printer list's stamp is unchanged.
  struct TEqualityKey {
    std::string PrinterName;
    std::string BinName;
    bool Collation = true;
    Integer Copies = 1;
    bool DelegateCopies = false;
    std::string DocumentName;
    TppDuplexType Duplex = dpNone;
    TPrinterOrientation Orientation = poPortrait;
    std::array<Integer, 6> PageDef{};  // height, width, left, right, top, bottom
  };
  TEqualityKey EqualityKey() const;
  // Changes whenever anything of the equality key may have changed (the
  // geometry included): while it is unchanged, so is the key.
  uint64_t GetRevision() const;
  // True when the setup's key is aKey (compared in place, nothing copied).
  bool HasEqualityKey(const TEqualityKey& aKey) const;
  // IsEqual on two keys.
  static bool SameSettings(const TEqualityKey& aMine, const TEqualityKey& aOther);
  // The description of a printer name: the name itself; for "Default" the
  // name of the list's default printer.
  static std::string DescriptionOf(const std::string& aPrinterName);
  // Turns the raw paper height and width read from an old stream (in Units)
  // into the geometry.
  void ConvertLegacyPaperSize();
  // The printer's code for the current paper (256: custom); 0 without
  // printer information.
  Integer GetPaperSize() const;

  // ---- state ----------------------------------------------------------------------------------
  TppRelative* GetOwnerRelative() const { return owner_; }
  // Notices on; reads False while the owner is loading or reading a stream.
  bool GetActive() const;
  void SetActive(bool aValue);
  // The printer driver makes the copies instead of the printer device.
  bool GetDelegateCopies() const;
  void SetDelegateCopies(bool aValue);
  TppUnitType GetUnits() const;
  void SetUnits(TppUnitType aValue);
  TppPageDef* GetPageDef() const { return pageDef_.get(); }
  // The printer information of PrinterName in the printer list; nullptr when
  // the list has no entry for it.
  TppPrinterInfo* GetPrinterInfo() const;
  // PrinterName; for "Default" the name of the list's default printer.
  std::string GetPrinterDescription() const;
  // The names of the printer list.
  TStrings* GetPrinterNames() const;
  // The paper and bin names of the printer (of the "No Printer Installed"
  // information without one). The lists belong to the printer information.
  TStrings* GetPaperNames() const;
  TStrings* GetBinNames() const;
  // The printer's code of BinName; -1 for "Default", an unlisted name or
  // without printer information.
  Integer GetBin() const;
  Single GetPrintableHeight() const;
  Single GetPrintableWidth() const;

  // ---- callbacks --------------------------------------------------------------------------------
  const TppGetPrinterEvent& GetOnGetPrinter() const { return onGetPrinter_; }
  void SetOnGetPrinter(TppGetPrinterEvent aEvent) { onGetPrinter_ = std::move(aEvent); }
  const TppPageDefChangeEvent& GetOnPageDefChange() const { return onPageDefChange_; }
  void SetOnPageDefChange(TppPageDefChangeEvent aEvent) { onPageDefChange_ = std::move(aEvent); }
  const TNotifyEvent& GetOnPageDefChanged() const { return onPageDefChanged_; }
  void SetOnPageDefChanged(TNotifyEvent aEvent) { onPageDefChanged_ = std::move(aEvent); }
  const TNotifyEvent& GetOnSetupChanged() const { return onSetupChanged_; }
  void SetOnSetupChanged(TNotifyEvent aEvent) { onSetupChanged_ = std::move(aEvent); }

  // ---- published --------------------------------------------------------------------------------
  std::string GetBinName() const;
  void SetBinName(const std::string& aValue);
  bool GetCollation() const;
  void SetCollation(bool aValue);
  Integer GetCopies() const;
  void SetCopies(Integer aValue);
  std::string GetDocumentName() const;
  void SetDocumentName(const std::string& aValue);
  TppDuplexType GetDuplex() const;
  void SetDuplex(TppDuplexType aValue);
  Single GetMarginBottom() const;
  void SetMarginBottom(Single aValue);
  Single GetMarginLeft() const;
  void SetMarginLeft(Single aValue);
  Single GetMarginRight() const;
  void SetMarginRight(Single aValue);
  Single GetMarginTop() const;
  void SetMarginTop(Single aValue);
  TPrinterOrientation GetOrientation() const;
  void SetOrientation(TPrinterOrientation aValue);
  Single GetPaperHeight() const;
  void SetPaperHeight(Single aValue);
  std::string GetPaperName() const;
  void SetPaperName(const std::string& aValue);
  Single GetPaperWidth() const;
  void SetPaperWidth(Single aValue);
  std::string GetPrinterName() const;
  void SetPrinterName(const std::string& aValue);

 private:
  enum class TMargin { Bottom, Left, Right, Top };

  bool IsOwnerReading() const;
  bool IsActive() const;
  // The printer that printer-pixel conversions measure on (nullptr: none).
  TObject* MeasuringPrinter() const;
  Single FromMM(Integer aValue, bool aVertical) const;
  Integer ToMM(Single aValue, bool aVertical) const;
  // Asks the veto on the proposal (when Active); true when it may be stored.
  bool AllowProposal();
  void PageDefChanged();
  void SetupChanged();
  void SetMargin(TMargin aMargin, Single aValue);
  void SetPaperDimension(bool aVertical, Single aValue);
  // The capabilities of the setup's printer; nullptr without one.
  TppPrinterCapabilities* PrinterCapabilities() const;
  // The name of the printer's first paper within 1 mm of the current
  // (portrait) size, "Custom" when none is; nothing without printer
  // information.
  std::optional<std::string> PaperNameBySize() const;
  // The stored paper name re-derived from the current size; unchanged while
  // no printer information answers.
  void DerivePaperNameBySize();
  // Resolves a pending paper code read from a stream.
  void ResolvePendingPaperCode() const;
  // The width and height of a paper of the printer's paper list in Units
  // (swapped in landscape); false when the list does not have it.
  bool PaperSizeFromList(const std::string& aName, Single& aWidth, Single& aHeight) const;

  // What Assign copies and IsEqual compares, taken under the setup's lock so
  // that two setups are never locked at once.
  struct TSettings {
    bool Collation = true;
    Integer Copies = 1;
    bool DelegateCopies = false;
    std::string DocumentName;
    std::string PrinterName;
    std::string PrinterDescription;
    TppDuplexType Duplex = dpNone;
    TPrinterOrientation Orientation = poPortrait;
    std::array<Integer, 6> PageDef{};  // height, width, left, right, top, bottom
    std::string PaperName;
    std::string BinName;
    TppUnitType Units = utInches;
    uint16_t PendingPaperCode = 0;
  };
  TSettings Settings() const;
  void ApplySettings(const TSettings& aSettings, bool aWithPaperSize);

  TppRelative* owner_;
  mutable TCriticalSection lock_;
  std::unique_ptr<TppPageDef> pageDef_;
  std::unique_ptr<TppPageDef> proposal_;
  // Renewed with every change of a setting of the equality key (Touch).
  std::atomic<uint64_t> revision_{ppNextSetupRevision()};
  void Touch() { revision_.store(ppNextSetupRevision(), std::memory_order_release); }
  TppPrinterInfo* printerInfo_ = nullptr;

  bool active_ = true;
  bool collation_ = true;
  Integer copies_ = 1;
  std::string documentName_;
  TppDuplexType duplex_ = dpNone;
  TppUnitType units_ = utInches;
  bool delegateCopies_ = false;
  TPrinterOrientation orientation_ = poPortrait;
  std::string printerName_ = "Default";
  mutable std::string paperName_ = "Custom";
  std::string binName_ = "Default";
  mutable uint16_t pendingPaperCode_ = 0;
  // Paper height and width as an old stream held them, in Units.
  std::optional<Single> legacyPaperHeight_;
  std::optional<Single> legacyPaperWidth_;

  TppGetPrinterEvent onGetPrinter_;
  TppPageDefChangeEvent onPageDefChange_;
  TNotifyEvent onPageDefChanged_;
  TNotifyEvent onSetupChanged_;
};

// ---- TraTppPrinterSetupRTTI --------------------------------------------------------------------

// The script bridge of printer setups: besides the published properties,
// Active, Bin, BinNames, PaperNames, PrinterDescription, PrinterNames,
// PrinterInfo, PageDef, PrintableHeight and PrintableWidth (read-only),
// Units and DelegateCopies. Writes go through the setup's write accessors.
class TraTppPrinterSetupRTTI
    : public TraTableRTTI<TraTppPrinterSetupRTTI, TppPrinterSetup, TraTPersistentRTTI> {
  FOLIAN_CLASS(TraTppPrinterSetupRTTI, TraTPersistentRTTI)

 public:
  static const TraMemberTable& Members();
};
