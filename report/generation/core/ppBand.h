#pragma once
// TppBand: the base of every band of a report, a horizontal strip of the
// layout holding report components. It keeps the object list (z-order: first
// is back), the calculated variables in calculation order, the saved texts in
// save order, the design height and the vertical print settings, visibility,
// the four band events, the caption and the two keys (rank and kind bits) by
// which the report and the engine sort and classify bands. Placement and
// generation belong to the band kinds (ppBands.h).
//
// Geometry is stored in thousandths of a millimetre; Height, BottomOffset and
// PrintPosition read and write in the band's Units, which follow the report.
// The objects are owned by the band's owner component but freed by the band.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "platform/graphics/Graphics.h"
#include "report/model/ppCache.h"
#include "report/model/scripting/ppCommRTTI.h"
#include "report/model/scripting/ppRTTIMembers.h"
#include "report/model/types/ppTypes.h"

class TppComponent;
class TppCustomReport;
class TppCustomText;
class TppDataPipeline;
class TppPrinter;
class TppDelayedCall;

// How often a band prints per generation call.
enum TppBandPrintMode : Integer {
  pmOnce = 1,      // once
  pmWhileDue = 2,  // while the engine keeps the band's kind due
  pmCount = 3,     // PrintCount times
};

class TppBand : public TppCacheable {
  FOLIAN_CLASS(TppBand, TppCacheable)

 public:
  explicit TppBand(TComponent* aOwner);
  // Designer notice 1140, frees the objects from the last to the first (each
  // leaves the band's lists as it goes), drops the report reference.
  ~TppBand() override;

  // ---- virtual operations (slot order) ------------------------------------------------
  // Each event runs its handler when assigned, then broadcasts its id
  // (25, 23, 26, 24) without parameters.
  virtual void DoAfterGenerate();
  virtual void DoAfterPrint();
  virtual void DoBeforeGenerate();
  virtual void DoBeforePrint();
  virtual TppBandPrintMode GetDefaultPrintMode() const { return pmOnce; }
  // Ordering string of "%8d" pieces; the report sorts its bands by it.
  virtual std::string GetRank() const = 0;
  // One bit per band kind (bf... of ppCustomEngine.h).
  virtual Word GetBandFlags() const = 0;
  // Stores; in the designer state broadcasts evBandCaptionChange.
  virtual void SetCaption(const std::string& aValue);
  // On a change: stores, DesignChanged, report reset.
  virtual void SetPrintHeight(TppPrintHeightType aValue);
  // Leaves the old report's band list; with a new report: Caption :=
  // GetDescription, Units := the report's, joins its band list, and copies
  // object-state flag 8 from the report.
  virtual void SetReport(TppCustomReport* aReport);
  virtual void ResetLookAhead();
  virtual void PageEnded() {}
  virtual void ReplaceDataPipeline(TppDataPipeline* aPipeline, const std::string& aUserName);
  virtual void Generate() = 0;
  // The report's master pipeline; nullptr without a report.
  virtual TppDataPipeline* GetDataPipeline() const;
  virtual std::string GetDescription() const = 0;
  virtual void ResetGenerationState();
  virtual bool IsColumnBand() const { return true; }
  // Caption := GetDescription.
  virtual void LanguageChanged();
  virtual void NotifyPageStart();
  // Broadcasts evBandLayoutChange, re-anchors every object, then PrevRect :=
  // (0, 0, band width, mmHeight).
  virtual void PageLayoutChanged();
  virtual void ResolveDataPipelines(const std::vector<TppDataPipeline*>& aList);
  virtual void InitializeObjects();
  virtual void PrepareObjects();
  // Converts a layout of an older stream version: below 1270 the legacy
  // OnPrint name becomes the BeforePrint handler (a published method of the
  // report's owner); below 2097 mmHeight turns from screen pixels; every
  // object converts itself; below 3000 a dynamic band keeps the space below
  // its lowest object as mmBottomOffset; below 3999 a one-shot 1000 ms timer
  // runs ReplaceCalcs.
  virtual void ConvertVersion(Integer aVersion);

  // ---- object list -------------------------------------------------------------------------
  // Appends a report component (anything else, or one already listed, is
  // ignored): it takes the band's owner, joins the save list (a text with
  // Save) or the variable list (a calculated variable). Outside reading and
  // loading a stretching object makes a static band dynamic, an object
  // without a UserName gets one, the report resets and evComponentAdd goes
  // out with the object as sender.
  void AddObject(TComponent* aComponent);
  // Takes a listed component out of the three lists; the report resets and
  // evComponentRemove goes out with the object as sender.
  void RemoveObject(TComponent* aComponent);
  void BringObjectToFront(TComponent* aComponent);
  void SendObjectToBack(TComponent* aComponent);
  // A target beyond the end becomes the last index.
  void MoveObject(Integer aFromIndex, Integer aToIndex);
  Integer GetObjectCount() const { return static_cast<Integer>(objects_.size()); }
  // EListError for an index out of bounds.
  TppComponent* GetObject(Integer aIndex) const;
  Integer IndexOfObject(const TComponent* aComponent) const;
  // GetObject(aIndex) seen as a communicator (for code that needs no more).
  TppCommunicator* GetObjectCommunicator(Integer aIndex) const;
  // The first object whose component Name equals aName (case-sensitive).
  bool FindObjectByName(const std::string& aName, Integer& aIndex) const;
  // Appends every subreport among the objects, in list order.
  void GetSubReports(std::vector<TppComponent*>& aList) const;
  void RenameDataField(TppDataPipeline* aPipeline, const std::string& aOldName, const std::string& aNewName);

  // ---- variables (calculation order) and saved texts (save order) ----------------------------
  // Variables are kept as components (they live a room above); an object
  // that answers IsBandVariable joins the list.
  Integer GetVariableCount() const { return static_cast<Integer>(variables_.size()); }
  TppComponent* GetVariable(Integer aIndex) const;
  Integer IndexOfVariable(const TComponent* aVariable) const;
  void AddVariable(TppComponent* aVariable);
  // EListError for an index outside 0..count.
  void InsertVariable(Integer aIndex, TppComponent* aVariable);
  void RemoveVariable(TppComponent* aVariable);
  Integer GetSaveCount() const { return static_cast<Integer>(saves_.size()); }
  TppCustomText* GetSaveText(Integer aIndex) const;
  Integer IndexOfSave(const TppCustomText* aText) const;
  void AddSave(TppCustomText* aText);
  void InsertSave(Integer aIndex, TppCustomText* aText);
  void RemoveSave(TppCustomText* aText);

  // ---- geometry ------------------------------------------------------------------------------
  Integer GetmmHeight() const { return mmHeight_; }
  // Event 119 ("NewHeight", var "IsValid") may veto; otherwise stores (a
  // negative value as 0) and sends event 120 ("OldHeight"). In every case
  // PageLayoutChanged, report reset, DesignChanged.
  void SetmmHeight(Integer aValue);
  Integer GetmmBottomOffset() const { return mmBottomOffset_; }
  void SetmmBottomOffset(Integer aValue);
  Integer GetmmPrintPosition() const { return mmPrintPosition_; }
  void SetmmPrintPosition(Integer aValue);
  // In Units (vertical axis).
  Single GetHeight() const;
  void SetHeight(Single aValue);
  Single GetBottomOffset() const;
  void SetBottomOffset(Single aValue);
  Single GetPrintPosition() const;
  void SetPrintPosition(Single aValue);
  // The report's column width for a column band of a report with more than
  // one column, else the printable width of the report's page; 0 without a
  // report.
  Integer GetmmWidth() const;
  // Designer position; 0 outside the designer state.
  Integer GetmmTop() const;
  Integer GetspTop() const;
  void SetspTop(Integer aValue);
  Integer GetspHeight() const;
  void SetspHeight(Integer aValue);
  Integer GetspWidth() const;
  TppUnitType GetUnits() const { return units_; }
  // Stores and passes the unit to every object.
  void SetUnits(TppUnitType aValue);
  // (left, top, width, height) before the last size change.
  TRect GetPrevRect() const { return prevRect_; }
  void SetPrevRect(const TRect& aValue) { prevRect_ = aValue; }

  // ---- settings -----------------------------------------------------------------------------
  TppCustomReport* GetReport() const { return report_; }
  bool GetVisible() const { return visible_; }
  void SetVisible(bool aValue);
  bool GetSave() const { return save_; }
  void SetSave(bool aValue);
  TppPrintHeightType GetPrintHeight() const { return printHeight_; }
  Integer GetPrintCount() const { return printCount_; }
  // Non-zero switches PrintMode to pmCount; 0 restores the class default.
  void SetPrintCount(Integer aValue);
  TppBandPrintMode GetPrintMode() const { return printMode_; }
  const std::string& GetCaption() const { return caption_; }
  Integer GetCaptionIndex() const { return captionIndex_; }
  void SetCaptionIndex(Integer aValue) { captionIndex_ = aValue; }
  bool GetDrawPage() const { return drawPage_; }
  void SetDrawPage(bool aValue) { drawPage_ = aValue; }
  bool GetLastBand() const { return lastBand_; }
  // Position in the report's band list; -1 without a report.
  Integer GetIndex() const;
  const std::string& GetLegacyOnPrintName() const { return legacyOnPrint_; }

  // ---- events -------------------------------------------------------------------------------
  const TNotifyEvent& GetAfterGenerate() const { return afterGenerate_; }
  void SetAfterGenerate(const TNotifyEvent& v) { afterGenerate_ = v; }
  const TNotifyEvent& GetAfterPrint() const { return afterPrint_; }
  void SetAfterPrint(const TNotifyEvent& v) { afterPrint_ = v; }
  const TNotifyEvent& GetBeforeGenerate() const { return beforeGenerate_; }
  void SetBeforeGenerate(const TNotifyEvent& v) { beforeGenerate_ = v; }
  const TNotifyEvent& GetBeforePrint() const { return beforePrint_; }
  void SetBeforePrint(const TNotifyEvent& v) { beforePrint_ = v; }

  // ---- services for components ----------------------------------------------------------------
  // The report's printer, else the shared measuring printer.
  TppPrinter* GetPrinter() const;
  // True when the band's main report is printing.
  bool IsPrinting() const;
  // The report's language index; 0 without a report.
  Integer GetLanguageIndex() const;
  // Resets the report (nothing without one).
  void ResetReport();
  // True without a report, else the main report's engine's new-page test.
  bool GeneratingNewPage() const;
  // True while the band is read from a stream or its owner is loading.
  bool IsReadingOrLoading() const;

  // The timer's action: stops the timer, then replaces every legacy calc of
  // a system kind by a system variable with the calc's settings, handlers
  // and names. Custom calcs stay until the variable class exists.
  void ReplaceCalcs();
  // The pending conversion timer (nullptr when none).
  TppDelayedCall* GetCalcTimer() const { return calcTimer_.get(); }

  // ---- overrides ------------------------------------------------------------------------------
  void DefineProperties(TFiler& aFiler) override;
  void Loaded() override;
  // After reading: saved texts take the save order they were stored with.
  void ReadState(TReader& aReader) override;
  void GetChildren(const TGetChildProc& aProc, TComponent* aRoot) override;
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* aValue) override;
  bool HasParent() const override { return true; }
  void ChangeOwner(TComponent* aNewOwner) override;
  void AddState(TppStateFlags aFlags) override;
  void RemoveState(TppStateFlags aFlags) override;
  bool IsUserNameAvailable(const std::string& aName) const override;
  void DesignChanged() override;

 protected:
  using TComponent::AddState;
  using TComponent::RemoveState;
  // Sets the class's own default print mode again (kinds call it from their
  // constructors when they answer another default).
  void ApplyDefaultPrintMode();
  // An object has just left the object list (kinds drop what they keep of it).
  virtual void ObjectRemoved(TppComponent* /*aObject*/) {}

 private:
  void BroadcastEvent(Integer aEventId, const TNotifyEvent& aHandler);
  // Frees the objects from the last to the first.
  void FreeObjects();
  void StopCalcTimer();
  // The printer for unit conversions: only printer pixels need one.
  TObject* UnitPrinter() const;

  TppCustomReport* report_ = nullptr;
  std::vector<TppComponent*> objects_;
  std::vector<TppComponent*> variables_;
  std::vector<TppCustomText*> saves_;
  Integer mmHeight_ = 13229;
  Integer mmBottomOffset_ = 0;
  Integer mmPrintPosition_ = 0;
  TppPrintHeightType printHeight_ = phStatic;
  Integer printCount_ = 0;
  TppBandPrintMode printMode_ = pmOnce;
  TppUnitType units_ = utInches;
  bool visible_ = true;
  bool save_ = false;
  std::string caption_;
  Integer captionIndex_ = 0;
  bool drawPage_ = false;
  bool lastBand_ = false;
  TRect prevRect_{0, 0, 0, 0};
  TNotifyEvent afterGenerate_;
  TNotifyEvent afterPrint_;
  TNotifyEvent beforeGenerate_;
  TNotifyEvent beforePrint_;
  std::string legacyOnPrint_;
  std::unique_ptr<TppDelayedCall> calcTimer_;
};

// Script bridge of TppBand: the band events (23..26) and the band's
// properties, objects, variables and saves.
class TraTppBandRTTI : public TraTableRTTI<TraTppBandRTTI, TppBand, TraTppRelativeRTTI> {
  FOLIAN_CLASS(TraTppBandRTTI, TraTppRelativeRTTI)

 public:
  static const TraMemberTable& Members();
};
