#pragma once
// TppComponent: a printable that lives in a band, and optionally inside a
// region of that band. It adds the band and region parentage with the
// band's kind and group number, anchoring to the parent's edges (and
// re-anchoring when the parent changes size), the band's data pipeline as
// the default pipeline, a reset group, z-order within the parent, and the
// rules that keep geometry inside the band. Through its band it reaches its
// report: the printer for unit conversion, the Printing flag, the language,
// and the report reset that every layout change requests.
//
// Also the routines that create report objects and name them.
#include <string>

#include "report/generation/core/ppPrnabl.h"

class TppBand;
class TppCustomReport;

// The edges of its parent a component keeps its distance to.
FOLIAN_ENUM(TppAnchorType, atLeft, atTop, atRight, atBottom)
using TppAnchors = TSet<TppAnchorType>;

// The kind of band a component was placed in.
enum TppBandType : Byte {
  btHeader = 0, btTitle = 1, btColumnHeader = 2, btGroupHeader = 3, btDetail = 4,
  btGroupFooter = 5, btColumnFooter = 6, btSummary = 7, btFooter = 8, btPageStyle = 9
};
inline const TTypeInfo* TypeInfoOf(const TppBandType*) {
  static const TTypeInfo info = MakeEnumTypeInfo(
      "TppBandType",
      "btHeader, btTitle, btColumnHeader, btGroupHeader, btDetail, btGroupFooter, btColumnFooter, "
      "btSummary, btFooter, btPageStyle");
  return &info;
}

class TppComponent;

// What a component needs of a region that holds it (a region implements it).
class IppComponentRegion {
 public:
  virtual ~IppComponentRegion() = default;
  virtual void AddObject(TppComponent* aComponent) = 0;
  virtual void RemoveObject(TppComponent* aComponent) = 0;
  virtual Integer IndexOfObject(const TppComponent* aComponent) const = 0;
  // Moves the component to the end (front) or position 0 (back) of its list.
  virtual void BringObjectToFront(TppComponent* aComponent) = 0;
  virtual void SendObjectToBack(TppComponent* aComponent) = 0;
  // The region's bounds before its last size change (left, top, width, height).
  virtual TRect GetRegionPrevRect() const = 0;
};

class TppCustomReport;
class TppSubReport;

// What the report's core asks of a subreport, which sits in the report room
// above and owns a child report: the subreport implements it.
class IppSubReport {
 public:
  virtual ~IppSubReport() = default;
  virtual TppSubReport* GetSubReport() = 0;
  virtual TppComponent* GetSubReportComponent() = 0;
  // The child report (nullptr before it is made).
  virtual TppCustomReport* GetChildReport() const = 0;
  // The child report prints with its parent's printer setup.
  virtual bool GetSharesPrinterSetup() const = 0;
  // How often the subreport has been expanded in this run.
  virtual Integer GetTimesExpanded() const = 0;
  // How the child prints: in the band (pbChild, pbFixed) or as sections.
  virtual TppPrintBehaviorType GetPrintBehavior() const = 0;
};

// A region: the region implements IppComponentRegion for the components it holds.
inline bool ppIsRegion(const TObject* aObject) { return dynamic_cast<const IppComponentRegion*>(aObject) != nullptr; }

// The subreport behind aObject, nullptr for any other object.
inline IppSubReport* ppAsSubReport(const TObject* aObject) {
  return dynamic_cast<IppSubReport*>(const_cast<TObject*>(aObject));
}

class TppComponent : public TppPrintable {
  FOLIAN_CLASS(TppComponent, TppPrintable)

 public:
  explicit TppComponent(TComponent* aOwner);
  // Marks itself destroying, designer notice 1128, leaves its region, then
  // its band (SetBand(nullptr)).
  ~TppComponent() override;

  // ---- virtual operations, in slot order --------------------------------------------
  // The next entry of the band's object list when it has the same parent.
  virtual TppComponent* GetNextSibling() const;
  // Region when set, else Band.
  virtual TppCommunicator* GetParent() const;
  virtual void SetBand(TppBand* aBand);
  virtual void SetParentDataPipeline(bool aValue);
  // aGroup is a TppGroup (or nullptr).
  virtual void SetResetGroup(TppCommunicator* aGroup);
  virtual void SetAnchors(TppAnchors aValue);
  // Only nullptr or a TppRegion is accepted.
  virtual void SetRegion(TppComponent* aRegion);
  // The parent's bounds (left, top, right, bottom) in thousandths.
  virtual void GetParentRect(TRect& aRect) const;
  // The parent's bounds before its last size change (left, top, width, height).
  virtual void GetParentPrevRect(TRect& aRect) const;
  virtual void BringToFront();
  virtual void SendToBack();

  // ---- what the band asks of its objects ----------------------------------------------------
  // The variables, a room above, answer for themselves.
  // A variable the band keeps in its calculation list.
  virtual bool IsBandVariable() const { return false; }
  // The calculation order read with the layout, -1 when there is none;
  // ChangeCalcOrder moves the variable to a place in its band's list.
  virtual Integer GetStreamedCalcOrder() const { return -1; }
  virtual void ChangeCalcOrder(Integer /*aValue*/) {}
  // A legacy calculation component, replaced (ReplaceLegacyCalc: by a
  // variable of the same look in aBand, this one freed) once loading has
  // finished.
  virtual bool IsLegacyCalc() const { return false; }
  virtual void ReplaceLegacyCalc(TppBand* /*aBand*/) {}

  // ---- parentage and reaching the report --------------------------------------------------
  TppBand* GetBand() const { return band_; }
  TppComponent* GetRegion() const { return region_; }
  TppBandType GetBandType() const { return bandType_; }
  Integer GetGroupNo() const { return groupNo_; }
  TppAnchors GetAnchors() const { return anchors_; }
  bool GetParentDataPipeline() const { return parentDataPipeline_; }
  TppCommunicator* GetResetGroup() const { return resetGroup_; }
  // Position in the band's object list; -1 without a band.
  Integer GetIndex() const;
  // Position in the region's list when in a region, else in the band's.
  Integer GetParentIndex() const;
  // The band's report; nullptr without a band.
  TppCustomReport* GetReport() const;
  // That report's main report; nullptr without band or report.
  TppCustomReport* GetMainReport() const;
  // Lets the application process messages through the report.
  void ProcessMessages();
  // True when the page being generated is new; True without band or report.
  bool GeneratingNewPage() const;
  // Re-positions the component after its parent moved or changed size.
  void ApplyAnchors();

  // ---- overrides of the printable ---------------------------------------------------------
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;
  TObject* GetDesignReference() const override;
  Integer GetLanguageIndex() const override;
  TppPrinter* GetPrinter() const override;
  bool GetShiftWithParent() const override;
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
  void SetDataPipeline(TppDataPipeline* aValue) override;
  void SetmmHeight(Integer aValue) override;
  void SetmmLeft(Integer aValue) override;
  void SetmmTop(Integer aValue) override;
  void SetmmWidth(Integer aValue) override;
  void SetParentHeight(bool aValue) override;
  void SetParentWidth(bool aValue) override;
  void SetShiftWithParent(bool aValue) override;
  void GetClientRect(TRect& aRect) const override;
  void NotifyBoundsChange() override;
  bool IsPrinting() const override;
  void LayoutChanged() override;
  void SetBounds(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) override;

  // ---- platform overrides -------------------------------------------------------------------
  void DefineProperties(TFiler& aFiler) override;
  void ReadState(TReader& aReader) override;
  TComponent* GetParentComponent() const override;
  // Parentage comes from ReadState, SetBand and SetRegion.
  void SetParentComponent(TComponent*) override {}
  bool HasParent() const override { return true; }

 protected:
  // Counts the calls of SetBand: a value worked out from the band stays
  // right while it is unchanged.
  Integer GetBandChanges() const { return bandChanges_; }
  // The band's width and height; 0 without a band.
  Integer BandWidth() const;
  Integer BandHeight() const;

 private:
  IppComponentRegion* RegionList() const;

  TppAnchors anchors_{atLeft, atTop};
  TppBand* band_ = nullptr;
  Integer bandChanges_ = 0;
  TppBandType bandType_ = btDetail;
  Integer groupNo_ = -1;
  bool parentDataPipeline_ = true;
  TppComponent* region_ = nullptr;
  TppCommunicator* resetGroup_ = nullptr;
  bool destroying_ = false;
};

// Script bridge of TppComponent: Band, BandType, the anchors, the z-order
// methods and the parentage members; other names go to TraTppPrintableRTTI.
class TraTppComponentRTTI : public TraTableRTTI<TraTppComponentRTTI, TppComponent, TraTppPrintableRTTI> {
  FOLIAN_CLASS(TraTppComponentRTTI, TraTppPrintableRTTI)

 public:
  static const TraMemberTable& Members();
  // ResetGroup's class is looked up by name when it is described.
  bool DescribeMember(TClass aClass, const std::string& aName, TraMemberDescriptor& aDesc) const override;
};

// ---- creating and naming report objects ---------------------------------------------------

// A new object of aClass for aReport: created without owner and inserted into
// the report's owner (the report itself without one), with a unique component
// Name and a UserName from the report. nullptr when aReport is nullptr or not
// a communicator.
TComponent* ppCreateComponent(TComponent* aReport, TClass aClass);
// True when aComponent is a communicator whose UserName is aBase followed by
// an integer greater than 0 (aNumber).
bool ppUserNameNumber(const std::string& aBase, const TComponent* aComponent, Integer& aNumber);
// In every memo of every band of aReport, the first "." of every tab stop
// becomes the locale's decimal separator.
void ppLocalizeMemoTabStops(TComponent* aReport);
