/*
 * Ties a printable to a band and, optionally, to a region, and keeps its bounds, stream data and
 * script members in step with that parent. SetBand and SetRegion leave the old parent's list,
 * store the new pointer and then join the new list; ApplyAnchors works out bounds from the
 * parent's present and previous rectangles and hands them to SetBounds. A region takes precedence
 * over the band as parent, but the report, its printer and its language are reached through the
 * band alone. Layout changes end in LayoutChanged, which resets the band's report. The free
 * functions at the end create, number and localize report objects.
 */
#include "report/generation/core/ppClass.h"

#include <algorithm>
#include <memory>

#include "platform/core/Conversions.h"
#include "platform/core/TextUtils.h"
#include "platform/rtti/Filer.h"
#include "report/generation/core/ppBand.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppBandsGroup.h"
#include "report/generation/core/ppClassGroup.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/generation/core/ppPalette.h"
#include "report/model/ppDB.h"
#include "report/output/pages/ppDrawCommand.h"
#include "report/output/printers/ppPrinter.h"

FOLIAN_IMPLEMENT_CLASS(TppComponent, TppPrintable, nullptr)

TppComponent::TppComponent(TComponent* aOwner) : TppPrintable(aOwner) {}

TppComponent::~TppComponent() {
  destroying_ = true;
  NotifyDesigner(1128, nullptr);
  // The region's list is left directly instead of through SetRegion(nullptr), which would also
  // re-anchor the component and send notices. The band comes last, because SetBand(nullptr)
  // removes the component from the band's list while band_ still names it.
  if (IppComponentRegion* region = RegionList()) region->RemoveObject(this);
  region_ = nullptr;
  SetBand(nullptr);
}

// IppComponentRegion is no base of TppComponent, so the list operations need this cast across to
// the interface. It gives nullptr for a null region_, which lets callers test for a region and
// fetch its list in one step.
IppComponentRegion* TppComponent::RegionList() const { return dynamic_cast<IppComponentRegion*>(region_); }

Integer TppComponent::BandWidth() const { return band_ ? band_->GetmmWidth() : 0; }
Integer TppComponent::BandHeight() const { return band_ ? band_->GetmmHeight() : 0; }

// ---- parentage -----------------------------------------------------------------------------

TppCommunicator* TppComponent::GetParent() const {
  if (region_) return region_;
  return band_;
}

TComponent* TppComponent::GetParentComponent() const { return GetParent(); }

TppComponent* TppComponent::GetNextSibling() const {
  // Looks at the directly following entry and does not search on. With a band list A, B, C where B
  // sits in a region and A and C stand on the band itself, A answers nullptr, not C.
  if (!band_) return nullptr;
  const Integer i = band_->IndexOfObject(this);
  if (i < 0 || i + 1 >= band_->GetObjectCount()) return nullptr;
  TppComponent* next = band_->GetObject(i + 1);
  return next->GetParent() == GetParent() ? next : nullptr;
}

Integer TppComponent::GetIndex() const { return band_ ? band_->IndexOfObject(this) : -1; }

Integer TppComponent::GetParentIndex() const {
  // The index counts in the list of the actual parent, so for a component in a region it can
  // differ from GetIndex, which counts in the band's list.
  if (IppComponentRegion* region = RegionList()) return region->IndexOfObject(this);
  return GetIndex();
}

namespace {
// The kind of band by its class, tested in this order (a class that is none
// of them leaves the kind as it was).
struct BandKind {
  // The address of StaticClass is stored, not its result, so the class is asked for when SetBand
  // tests it and not while static objects are being set up.
  TClass (*bandClass)();
  TppBandType type;
};
// InheritsFrom also accepts descendants and the first match wins, so a class derived from another
// one in this table would have to stand before it.
const BandKind kBandKinds[] = {
    {&TppHeaderBand::StaticClass, btHeader},
    {&TppTitleBand::StaticClass, btTitle},
    {&TppDetailBand::StaticClass, btDetail},
    {&TppSummaryBand::StaticClass, btSummary},
    {&TppFooterBand::StaticClass, btFooter},
    {&TppGroupHeaderBand::StaticClass, btGroupHeader},
    {&TppGroupFooterBand::StaticClass, btGroupFooter},
    {&TppColumnHeaderBand::StaticClass, btColumnHeader},
    {&TppColumnFooterBand::StaticClass, btColumnFooter},
    {&TppPageStyle::StaticClass, btPageStyle},
};
}  // namespace

// Moves the component to aBand, or out of its band with nullptr. In the latter case bandType_ and
// groupNo_ keep their last values, because they are set just when there is a new band.
void TppComponent::SetBand(TppBand* aBand) {
  NotifyDesignerProperty("Band");
  // Must run while band_ still points to the old band; after the assignment below, the old list
  // could no longer be reached and would keep an entry for this component.
  if (band_) band_->RemoveObject(this);
  band_ = aBand;
  // Counts even when the same band is set again, so that a value cached against GetBandChanges is
  // worked out anew after each call.
  ++bandChanges_;
  if (aBand) {
    SetUnits(aBand->GetUnits());
    aBand->AddObject(this);
    // True when no region is set, since GetParent prefers the region. Inside a region the band's
    // edges are not what the anchors refer to, so the bounds are merely announced.
    if (GetParent() == aBand) ApplyAnchors();
    else NotifyBoundsChange();
    // The flag is copied both ways: moving from a band with an attached report to one without must
    // clear it too.
    if ((aBand->GetState() & pstReportAttached) != 0) AddState(pstReportAttached);
    else RemoveState(pstReportAttached);
    for (const BandKind& k : kBandKinds) {
      if (aBand->InheritsFrom(k.bandClass())) {
        bandType_ = k.type;
        break;
      }
    }
    // Group bands name their group's position in the report's group list;
    // groups come with their own band classes, which this layer does not
    // know yet, so every other band answers -1.
    groupNo_ = -1;
  }
  DesignRepaint();
  // Resets the report of the new band. After SetBand(nullptr) it does nothing, as band_ is already
  // null.
  LayoutChanged();
  DesignChanged();
}

void TppComponent::SetRegion(TppComponent* aRegion) {
  // Refused before the designer notice and before the old region is left, so a wrong argument
  // changes nothing. Passing nullptr is allowed and takes the component out of its region.
  if (aRegion && !ppIsRegion(aRegion)) return;
  NotifyDesignerProperty("Region");
  if (IppComponentRegion* old = RegionList()) old->RemoveObject(this);
  region_ = aRegion;
  if (IppComponentRegion* region = RegionList()) region->AddObject(this);
  // Re-anchoring is limited to components that fill their parent's width or height; others keep
  // their position when they enter or leave a region.
  if (GetParentWidth() || GetParentHeight()) ApplyAnchors();
  else NotifyBoundsChange();
  DesignRepaint();
  LayoutChanged();
  DesignChanged();
}

void TppComponent::ReadState(TReader& aReader) {
  // The parent is set before the inherited call, so what that call reads already finds the band or
  // region in place. Entering through SetBand and SetRegion also puts the component into the
  // parent's list.
  if (auto* band = dynamic_cast<TppBand*>(aReader.Parent)) SetBand(band);
  else if (auto* region = dynamic_cast<TppComponent*>(aReader.Parent); ppIsRegion(region))
    SetRegion(region);
  TppPrintable::ReadState(aReader);
}

void TppComponent::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  TppPrintable::Notify(aCommunicator, aOperation);
  if (aOperation != noRemove || !aCommunicator) return;
  // The region or group is going away, so its pointer is just cleared, without calling back into
  // it; keeping it would leave a pointer to a freed object.
  if (aCommunicator == region_) region_ = nullptr;
  else if (aCommunicator == resetGroup_) resetGroup_ = nullptr;
}

// ---- geometry -------------------------------------------------------------------------------

void TppComponent::GetParentRect(TRect& aRect) const {
  // Positions inside a region are measured from the band, not from the region, so the rectangle
  // starts at the region's own corner. A region at 1000, 500 that is 3000 wide and 2000 high gives
  // 1000, 500, 4000, 2500. For a band the corner is 0, 0.
  if (region_) {
    aRect = ppRect(region_->GetmmLeft(), region_->GetmmTop(), region_->GetmmLeft() + region_->GetmmWidth(),
                   region_->GetmmTop() + region_->GetmmHeight());
  } else if (band_) {
    aRect = ppRect(0, 0, band_->GetmmWidth(), band_->GetmmHeight());
  } else {
    aRect = ppRect(mmLeft_, mmTop_, mmLeft_ + mmWidth_, mmTop_ + mmHeight_);
  }
}

void TppComponent::GetParentPrevRect(TRect& aRect) const {
  // Unlike GetParentRect, Right and Bottom carry the width and height here, so the previous right
  // edge is Left + Right. Mixing up the two forms would shift components anchored to the right or
  // bottom.
  if (IppComponentRegion* region = RegionList()) aRect = region->GetRegionPrevRect();
  else if (band_) aRect = band_->GetPrevRect();
  else aRect = ppRect(mmLeft_, mmTop_, mmWidth_, mmHeight_);
}

void TppComponent::ApplyAnchors() {
  // While the component is being streamed, its bounds are left as they are read; shifting them by
  // the parent's size changes would move them a second time.
  if (IsStreamingUnlessRenaming() || !GetParent()) return;
  TRect p;
  TRect q;  // left, top, width, height
  GetParentRect(p);
  GetParentPrevRect(q);
  Integer l = mmLeft_;
  Integer t = mmTop_;
  Integer w = mmWidth_;
  Integer h = mmHeight_;
  // Anchoring moves the component by as much as its edge of the parent moved and leaves its size
  // alone. SetAnchors refuses opposite edges together, so one horizontal and one vertical shift at
  // most applies.
  if (anchors_.Contains(atLeft)) l = mmLeft_ + (p.Left - q.Left);
  if (anchors_.Contains(atTop)) t = mmTop_ + (p.Top - q.Top);
  // When a band grows from 6000 to 8000, q.Left + q.Right is 6000 and p.Right is 8000, so a
  // component at 1000 moves to 3000 and keeps its distance to the right edge.
  if (anchors_.Contains(atRight)) l = mmLeft_ + (p.Right - (q.Left + q.Right));
  if (anchors_.Contains(atBottom)) t = mmTop_ + (p.Bottom - (q.Top + q.Bottom));
  // Comes after the anchors because filling the parent overrides them: both left and width are
  // taken from the parent, whatever was worked out above.
  if (GetParentWidth()) {
    l = p.Left;
    w = p.Right - p.Left;
  }
  if (GetParentHeight()) {
    t = p.Top;
    h = p.Bottom - p.Top;
  }
  if (anchors_.Empty() && !GetParentWidth() && !GetParentHeight()) return;
  // Sets all four values at once. The single setters would not do, as SetmmLeft and SetmmWidth
  // return at once while ParentWidth is on, and the top and height setters do so under
  // ParentHeight.
  SetBounds(l, t, w, h);
}

void TppComponent::SetmmLeft(Integer aValue) {
  if (GetParentWidth()) return;
  // Limits the left edge to 0 up to the band's width: in a band 8000 wide, 9500 becomes 8000. The
  // limit comes before the comparison below, so a repeated out-of-range value counts as no change.
  if (aValue < 0) aValue = 0;
  else if (band_ && aValue > BandWidth()) aValue = BandWidth();
  if (aValue == mmLeft_) return;
  TppPrintable::SetmmLeft(aValue);
}

void TppComponent::SetmmTop(Integer aValue) {
  if (GetParentHeight()) return;
  // The lower limit of 0 holds at all times, but the band's height limits the top just in design
  // and while not printing. During generation a component may be placed below the band's design
  // height.
  if (aValue < 0) aValue = 0;
  else if (IsDesignState() && !IsPrinting() && band_ && aValue > BandHeight()) aValue = BandHeight();
  if (aValue == mmTop_) return;
  TppPrintable::SetmmTop(aValue);
}

void TppComponent::SetmmWidth(Integer aValue) {
  if (GetParentWidth()) return;
  if (aValue < 0) aValue = 0;
  if (aValue == mmWidth_) return;
  TppPrintable::SetmmWidth(aValue);
}

void TppComponent::SetmmHeight(Integer aValue) {
  if (GetParentHeight()) return;
  if (aValue < 0) aValue = 0;
  if (aValue == mmHeight_) return;
  TppPrintable::SetmmHeight(aValue);
}

void TppComponent::SetBounds(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) {
  // Only the position is limited, and only in design while not printing; sizes pass through
  // unchanged. Outside that state the values go on as given, unlike in the single setters, which
  // raise negative values to 0.
  if (IsDesignState() && !IsPrinting()) {
    if (aTop < 0) aTop = 0;
    else if (band_ && aTop > BandHeight()) aTop = BandHeight();
    if (aLeft < 0) aLeft = 0;
    else if (band_ && aLeft > BandWidth()) aLeft = BandWidth();
  }
  TppPrintable::SetBounds(aLeft, aTop, aWidth, aHeight);
}

void TppComponent::SetParentWidth(bool aValue) {
  NotifyDesignerProperty("ParentWidth");
  TppPrintable::SetParentWidth(aValue);
  // Switching the property on fits the component to its parent at once; switching it off leaves
  // the bounds as they are. The event follows, so listeners see the new width.
  if (aValue) ApplyAnchors();
  SendEventNotify(this, evParentWidthChange, nullptr);
  DesignChanged();
}

void TppComponent::SetParentHeight(bool aValue) {
  NotifyDesignerProperty("ParentHeight");
  TppPrintable::SetParentHeight(aValue);
  if (aValue) ApplyAnchors();
  SendEventNotify(this, evParentHeightChange, nullptr);
  DesignChanged();
}

void TppComponent::SetAnchors(TppAnchors aValue) {
  // A set holding both opposite edges is dropped as a whole, without notice, and the old anchors
  // stay. ApplyAnchors relies on this.
  if ((aValue.Contains(atTop) && aValue.Contains(atBottom)) ||
      (aValue.Contains(atLeft) && aValue.Contains(atRight)))
    return;
  NotifyDesignerProperty("Anchors");
  anchors_ = aValue;
  DesignChanged();
  LayoutChanged();
}

bool TppComponent::GetShiftWithParent() const { return anchors_.Contains(atBottom); }

void TppComponent::SetShiftWithParent(bool aValue) {
  // Both edges are exchanged in a single call. Adding atBottom first in a call of its own would be
  // refused while atTop is still in the set. The horizontal anchors are kept.
  if (aValue) SetAnchors(anchors_ + TppAnchors{atBottom} - TppAnchors{atTop});
  else SetAnchors(anchors_ - TppAnchors{atBottom} + TppAnchors{atTop});
}

void TppComponent::GetClientRect(TRect& aRect) const {
  if (!region_) {
    TppPrintable::GetClientRect(aRect);
    return;
  }
  const TRect own = GetPixelBounds();
  const TRect parent = region_->GetPixelBounds();
  // Cuts the component's pixel size at the region's right and bottom edges. A component from 50 to
  // 200 in a region ending at 150 gets a width of 100; the left and top edges are not cut.
  aRect = ppRect(0, 0, std::min(own.Right, parent.Right) - own.Left, std::min(own.Bottom, parent.Bottom) - own.Top);
}

void TppComponent::NotifyBoundsChange() {
  if (!IsDesignState() || IsPrinting() || !band_) return;
  if (IsStreamingUnlessRenaming()) return;
  SendEventNotify(this, evBoundsChange, nullptr);
}

// ---- data pipeline, reset group ---------------------------------------------------------------

void TppComponent::SetDataPipeline(TppDataPipeline* aValue) {
  TppPrintable::SetDataPipeline(aValue);
  // While loading, the flag is left as it stands, so the order in which pipeline and flag are read
  // does not switch it off.
  if (IsReadingOrLoading() || (GetState() & pstNoDesignNotice80) != 0) return;
  // Choosing a pipeline other than the band's ends the following of the band.
  if (band_ && parentDataPipeline_ && aValue != band_->GetDataPipeline()) SetParentDataPipeline(false);
}

void TppComponent::SetParentDataPipeline(bool aValue) {
  parentDataPipeline_ = aValue;
  // The flag is stored before this call. SetDataPipeline then receives the band's own pipeline,
  // finds no difference and does not switch the flag off again, so the two setters do not call
  // each other endlessly.
  if (band_ && aValue && GetDataPipeline() != band_->GetDataPipeline()) SetDataPipeline(band_->GetDataPipeline());
}

void TppComponent::SetResetGroup(TppCommunicator* aGroup) {
  // The subscription and evAfterGroupBreak go together: both are dropped for the old group before
  // the pointer is replaced, and taken up again below for a new one. Setting the same group again
  // therefore leaves a single subscription.
  if (resetGroup_) {
    resetGroup_->RemoveEventNotify(this);
    SetEventSet(TppEventSet(GetEventSet()).Exclude(evAfterGroupBreak));
  }
  resetGroup_ = aGroup;
  if (resetGroup_) {
    resetGroup_->AddEventNotify(this);
    SetEventSet(TppEventSet(GetEventSet()).Include(evAfterGroupBreak));
  }
  DesignChanged();
  LayoutChanged();
}

// ---- z-order ------------------------------------------------------------------------------------

void TppComponent::BringToFront() {
  NotifyDesignerProperty("BringToFront");
  // Inside a region the region's list decides the order, so the band is asked just when there is
  // no region.
  if (IppComponentRegion* region = RegionList()) region->BringObjectToFront(this);
  else if (band_) band_->BringObjectToFront(this);
  DesignChanged();
}

void TppComponent::SendToBack() {
  NotifyDesignerProperty("SendToBack");
  if (IppComponentRegion* region = RegionList()) region->SendObjectToBack(this);
  else if (band_) band_->SendObjectToBack(this);
  DesignChanged();
}

// ---- reaching the report -------------------------------------------------------------------------

TppCustomReport* TppComponent::GetReport() const { return band_ ? band_->GetReport() : nullptr; }

TppCustomReport* TppComponent::GetMainReport() const {
  TppCustomReport* report = GetReport();
  return report ? report->GetMainReport() : nullptr;
}

TppPrinter* TppComponent::GetPrinter() const {
  if (TppCustomReport* report = GetReport()) return report->GetPrinter();
  // A component without a band or report still needs a printer for its unit conversion, so the
  // common one stands in.
  return ppGetPrinter();
}

bool TppComponent::IsPrinting() const {
  TppCustomReport* main = GetMainReport();
  // Asks the main report, so that a component in a child report also counts as printing while the
  // whole job runs.
  return main && main->GetPrinting();
}

Integer TppComponent::GetLanguageIndex() const {
  TppCustomReport* report = GetReport();
  return report ? report->GetLanguageIndex() : 0;
}

TObject* TppComponent::GetDesignReference() const {
  TppCustomReport* report = GetReport();
  return report ? report->GetDesignHost() : nullptr;
}

void TppComponent::LayoutChanged() {
  if (band_) band_->ResetReport();
}

void TppComponent::ProcessMessages() {
  if (TppCustomReport* report = GetReport()) report->ProcessMessages();
}

bool TppComponent::GeneratingNewPage() const { return band_ ? band_->GeneratingNewPage() : true; }

void TppComponent::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  TppPrintable::PropertiesToDrawCommand(aDrawCommand);
  aDrawCommand->SetBand(band_);
}

// ---- streams --------------------------------------------------------------------------------------

void TppComponent::DefineProperties(TFiler& aFiler) {
  TppPrintable::DefineProperties(aFiler);
  // Stays nullptr when there is no ancestor or it is of another class; BandType is then written,
  // while with an ancestor it is written just where it differs.
  const auto* ancestor = dynamic_cast<const TppComponent*>(aFiler.Ancestor);
  aFiler.DefineProperty(
      "BandType",
      [this](TReader& r) {
        const Integer v = r.ReadInteger();
        // Only a component without a band takes the stored kind; a value
        // that names no kind is dropped.
        if (!band_ && v >= btHeader && v <= btPageStyle) bandType_ = static_cast<TppBandType>(v);
      },
      [this](TWriter& w) { w.WriteInteger(bandType_); }, !ancestor || ancestor->bandType_ != bandType_);
  aFiler.DefineProperty(
      "GroupNo", [this](TReader& r) { groupNo_ = r.ReadInteger(); },
      [this](TWriter& w) { w.WriteInteger(groupNo_); },
      groupNo_ >= 0 && (!ancestor || ancestor->groupNo_ != groupNo_));
  // Read but not written: there is no writer and the condition is false. A stored True is turned
  // into the bottom anchor in place of the top one; False leaves the anchors alone.
  aFiler.DefineProperty(
      "ShiftWithParent",
      [this](TReader& r) {
        if (r.ReadBoolean()) SetAnchors(anchors_ - TppAnchors{atTop} + TppAnchors{atBottom});
      },
      nullptr, false);
}

// ---- TraTppComponentRTTI ---------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppComponentRTTI, TraTppPrintableRTTI, nullptr)

namespace {
// An anchor property reads True while the component's anchors are exactly its
// set; any Boolean written selects the set.
auto AnchorsAre(TppAnchors aSet) {
  // The set is captured by value because the function outlives this call inside the static member
  // table.
  return [aSet](TppComponent& c) { return c.GetAnchors() == aSet; };
}
auto AnchorTo(TppAnchors aSet) {
  return [aSet](TppComponent& c, bool) { c.SetAnchors(aSet); };
}
}  // namespace

const TraMemberTable& TraTppComponentRTTI::Members() {
  using C = TppComponent;
  static const TraMemberTable table =
      TraMembersOf<C>()
          .Property("Band", &C::GetBand, &C::SetBand).Listed()
          .Property("AnchorNone", AnchorsAre({}), AnchorTo({})).Listed()
          .Property("AnchorLeft", AnchorsAre({atLeft}), AnchorTo({atLeft})).Listed()
          .Property("AnchorTop", AnchorsAre({atTop}), AnchorTo({atTop})).Listed()
          .Property("AnchorRight", AnchorsAre({atRight}), AnchorTo({atRight})).Listed()
          .Property("AnchorBottom", AnchorsAre({atBottom}), AnchorTo({atBottom})).Listed()
          .Property("AnchorLeftTop", AnchorsAre({atLeft, atTop}), AnchorTo({atLeft, atTop})).Listed()
          .Property("AnchorRightTop", AnchorsAre({atTop, atRight}), AnchorTo({atTop, atRight})).Listed()
          .Property("AnchorLeftBottom", AnchorsAre({atLeft, atBottom}), AnchorTo({atLeft, atBottom})).Listed()
          .Property("AnchorRightBottom", AnchorsAre({atRight, atBottom}), AnchorTo({atRight, atBottom})).Listed()
          .Method("BringToFront", &C::BringToFront).Listed()
          .Method("SendToBack", &C::SendToBack).Listed()
          .Property("BandType", &C::GetBandType).TypeName("TppBandType")
          .Property("Index", &C::GetIndex)
          .Property("NextSibling", &C::GetNextSibling)
          .Property("ParentIndex", &C::GetParentIndex)
          .Property("GroupNo", &C::GetGroupNo)
          .Property("Parent", &C::GetParent).Class(TComponent::StaticClass())
          .Property("ParentDataPipeline", &C::GetParentDataPipeline, &C::SetParentDataPipeline)
          .Property("Region", &C::GetRegion, &C::SetRegion)
          // Described read-only, but the bridge writes it through the setter.
          .Property("ResetGroup", &C::GetResetGroup,
                    [](C& c, TppCommunicator* aGroup) {
                      // Checked before the setter runs, so a wrong object raises an error and
                      // leaves the old reset group in place. nullptr passes and clears the group.
                      if (aGroup && !dynamic_cast<TppGroup*>(aGroup)) ppRTTIDetail::RaiseWrongValue(rkObject);
                      c.SetResetGroup(aGroup);
                    })
          .DescribedReadOnly()
          .Table();
  return table;
}

bool TraTppComponentRTTI::DescribeMember(TClass aClass, const std::string& aName, TraMemberDescriptor& aDesc) const {
  // The table declares ResetGroup with the general TppCommunicator class, and the step below
  // narrows it. If TppGroup is not registered, the general class stays and the description still
  // succeeds.
  if (!TraTableRTTI::DescribeMember(aClass, aName, aDesc)) return false;
  // The group class is registered by the unit that defines it, so ResetGroup
  // names it only once it is there.
  if (aDesc.ClassType == TppCommunicator::StaticClass() && SameText(aDesc.Name, "ResetGroup"))
    if (TClass group = GetClass("TppGroup")) aDesc.ClassType = group;
  return true;
}

namespace {
// Constructed at program start, which registers the bridge without a call from elsewhere.
const TraRegistration<TraTppComponentRTTI> componentRTTIRegistration;
// A program with report components has them all on the palette.
struct TppPaletteStartup {
  TppPaletteStartup() { ppPaletteStartup(); }
} paletteStartup;
}  // namespace

// ---- creating and naming report objects ---------------------------------------------------------------

TComponent* ppCreateComponent(TComponent* aReport, TClass aClass) {
  auto* report = dynamic_cast<TppCommunicator*>(aReport);
  if (!report || !aClass) return nullptr;
  // No layout designer exists, so the object is always made here.
  // An object of a class that is no component is freed again.
  std::unique_ptr<TPersistent> created(aClass->Create(nullptr));
  // Both pointers hold the same object until the release below. If the cast fails, created frees
  // the object on return; if it succeeds, the release must follow, or the object would be freed
  // twice.
  TComponentPtr<TComponent> object(dynamic_cast<TComponent*>(created.get()));
  if (!object) return nullptr;
  created.release();
  // The new object becomes a sibling of the report under the same owner; a report without an owner
  // takes it itself.
  TComponent* owner = report->Owner() ? report->Owner() : report;
  owner->InsertComponent(object.get());
  object->SetName(report->GetUniqueName(object.get()));
  // A component that is no communicator has no UserName and is returned with its Name alone.
  if (auto* communicator = dynamic_cast<TppCommunicator*>(object.get())) {
    std::string userName;
    report->MakeUniqueUserName(object.get(), userName);
    communicator->SetUserName(userName);
  }
  return object.release();
}

bool ppUserNameNumber(const std::string& aBase, const TComponent* aComponent, Integer& aNumber) {
  const auto* communicator = dynamic_cast<const TppCommunicator*>(aComponent);
  if (!communicator) return false;
  const std::string userName = communicator->GetUserName();
  // At least one character must follow the base, and the comparison respects case. With the base
  // "Label", "Label12" gives 12, while "Label", "Label0", "LabelX" and "label3" give false and
  // leave aNumber untouched.
  if (userName.size() <= aBase.size() || userName.compare(0, aBase.size(), aBase) != 0) return false;
  Integer number = 0;
  if (!TryStrToInt(std::string_view(userName).substr(aBase.size()), number) || number <= 0) return false;
  aNumber = number;
  return true;
}

void ppLocalizeMemoTabStops(TComponent* aReport) {
  auto* report = dynamic_cast<TppCustomReport*>(aReport);
  if (!report) return;
  for (Integer b = 0; b < report->GetBandCount(); ++b) {
    TppBand* band = report->GetBand(b);
    for (Integer i = 0; i < band->GetObjectCount(); ++i) {
      TppComponent* object = band->GetObject(i);
      // Memos publish their tab stops (no other band object does).
      if (!IsPublishedProp(object, "TabStopPositions")) continue;
      auto* tabs = dynamic_cast<TStrings*>(GetObjectProp(object, "TabStopPositions"));
      if (!tabs || tabs->GetCount() == 0) continue;
      TStringList localized;
      // The separators are changed in a copy, so the property is written back just when a stop
      // really differs and unchanged memos are not touched.
      localized.Assign(*tabs);
      ppLocalizeDecimalSeparators(&localized);
      if (!localized.Equals(*tabs)) SetObjectProp(object, "TabStopPositions", &localized);
    }
  }
}
