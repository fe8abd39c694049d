/*
 * Positions, measures and describes the components printed on a band or in a region, and builds
 * the text component and the label on that base. On a page, GenerateOnPage fires the print event
 * and runs CalcPrintPosition, which sets the print rectangle and has MeasureContent report the
 * height used. PropertiesToDrawCommand then copies the result into a draw command; it reuses the
 * lines MeasureContent wrapped, so measuring has to come first. Outside generation, RecalcSize
 * picks one of two sizing paths, depending on whether the text is rotated. A text also keeps
 * itself current in two outside relations: the band's save list and the groups that break on it.
 */
#include "report/generation/core/ppCtrls.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/core/Conversions.h"
#include "platform/core/Messages.h"
#include "platform/core/TextUtils.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/rtti/Filer.h"
#include "report/generation/core/ppBand.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppClassGroup.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/generation/core/ppStrtch.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/pages/ppRotatedText.h"
#include "report/output/text/ppPlainText.h"

FOLIAN_IMPLEMENT_CLASS(TppCustomComponent, TppComponent, nullptr)

FOLIAN_IMPLEMENT_CLASS(TppCustomText, TppCustomComponent, [](TClassBuilder<TppCustomText>& b) {
  using T = TppCustomText;
  b.Property("Angle", &T::GetAngle, &T::SetAngle).Default(0);
  b.Property("CharWrap", &T::GetCharWrap, &T::SetCharWrap).Default(0);
  b.Property("OnGetText", &T::GetOnGetText, &T::SetOnGetText);
  b.Property("ReprintOnOverFlow", &T::GetReprintOnOverFlow,
             [](T* t, const bool& v) { t->SetReprintOnOverFlow(v); })
      .Default(0);
  // The default of -1 equals what GetSaveOrder answers for a text without a band.
  b.Property("SaveOrder", &T::GetSaveOrder, &T::SetSaveOrder).Default(-1);
  b.Property("Save", &T::GetSave, &T::SetSave).Default(0);
  b.Property("SaveLength", &T::GetSaveLength, &T::SetSaveLength).Default(0);
  b.Property("UserName", &T::GetUserName, &T::SetUserName);
})

FOLIAN_IMPLEMENT_CLASS(TppLabel, TppCustomText, [](TClassBuilder<TppLabel>& b) {
  using T = TppLabel;
  b.Property("Anchors", &T::GetAnchors, [](T* t, const TppAnchors& v) { t->SetAnchors(v); })
      .Default(TppAnchors{atLeft, atTop}.Bits());
  // The default of 1 agrees with the TppCustomText constructor, which switches AutoSize on.
  b.Property("AutoSize", &T::GetAutoSize, [](T* t, const bool& v) { t->SetAutoSize(v); }).Default(1);
  b.Property("Border", &T::GetBorder, [](T* t, TppBorder* v) { t->SetBorder(v); });
  b.Property("Caption", [](const T* t) { return t->GetCaption(); },
             [](T* t, const std::string& v) { t->SetCaption(v); });
  b.Property("Color", &T::GetColor, [](T* t, const TColor& v) { t->SetColor(v); })
      .Type(ColorTypeInfo())
      .Default(0xFFFFFF);
  b.Property("Font", &T::GetFont, [](T* t, TppFont* v) { t->SetFont(v); });
  b.Property("OnDrawCommandClick", &T::GetOnDrawCommandClick, &T::SetOnDrawCommandClick);
  b.Property("OnDrawCommandCreate", &T::GetOnDrawCommandCreate, &T::SetOnDrawCommandCreate);
  b.Property("TextAlignment", &T::GetTextAlignment,
             [](T* t, const TppTextAlignment& v) { t->SetTextAlignment(v); })
      .Default(taLeftJustified);
  b.Property("Transparent", &T::GetTransparent, [](T* t, const bool& v) { t->SetTransparent(v); }).Default(0);
  b.Property("Visible", &T::GetVisible, [](T* t, const bool& v) { t->SetVisible(v); }).Default(1);
  b.Property("WordWrap", &T::GetWordWrap, [](T* t, const bool& v) { t->SetWordWrap(v); }).Default(0);
  // The geometry streams as mm values (DefineProperties); these are views.
  ppDescribePrintableViews(b);
})

FOLIAN_IMPLEMENT_CLASS(TraTppCustomTextRTTI, TraTppComponentRTTI, nullptr)

namespace {

// What a border adds along one axis: 2B with both sides, B with one.
Integer BorderGrowth(const TppBorderPositionSet& aPositions, TppBorderPositionType aFirst,
                     TppBorderPositionType aSecond, Integer aWeight) {
  const bool first = aPositions.Contains(aFirst);
  const bool second = aPositions.Contains(aSecond);
  if (first && second) return 2 * aWeight;
  if (first || second) return aWeight;
  return 0;
}

// The rotated-text alignment code of a TAlignment: 0 left, 1 right, 2 centre.
Integer AlignmentCode(TAlignment aAlignment) {
  switch (aAlignment) {
    case taRightJustify: return 1;
    case taCenter: return 2;
    // An unknown alignment counts as left here, whereas AdjustBounds throws on one.
    default: return 0;
  }
}

}  // namespace

// ---- TppCustomComponent ------------------------------------------------------------------

TppCustomComponent::TppCustomComponent(TComponent* aOwner) : TppComponent(aOwner) { SetCacheRecordSize(1); }

// Leaves GenerationComplete unset when the component runs out of space; a hidden or switched-off
// component skips positioning and counts as complete at once.
void TppCustomComponent::GenerateOnPage() {
  // A component that reprints on overflow pages draws again while its
  // parent continues an overflow.
  if (GetReprintOnOverFlow()) {
    // The innermost container decides: a component in a region follows the region's overflow and
    // ignores the band's.
    bool parentOverFlow = false;
    if (TppComponent* region = GetRegion()) parentOverFlow = region->GetOverFlow();
    else if (auto* band = dynamic_cast<TppCustomBand*>(GetBand())) parentOverFlow = band->GetOverFlow();
    if (parentOverFlow) EnableDrawing();
  }
  // OnPrint runs in every case and may switch the component on.
  const bool wasOn = GetVisible() || GetDrawComponent();
  DoOnPrint();
  // Only a component that was both invisible and not drawing before the event is switched on here.
  // One that was visible with drawing off keeps drawing off, even though it is still visible after
  // the handler.
  if (!wasOn && GetVisible()) SetDrawComponent(true);
  if (GetDrawComponent() && GetVisible()) {
    CalcPrintPosition();
    if (GetOutOfSpace()) return;
  }
  SetGenerationComplete(true);
}

// Caches the cast of the band, which every positioning needs. The cast is repeated only when the
// band change counter has moved; a band that is no TppCustomBand is remembered as null.
TppCustomBand* TppCustomComponent::GeneratingBand() {
  if (castBandChanges_ != GetBandChanges()) {
    castBand_ = dynamic_cast<TppCustomBand*>(GetBand());
    castBandChanges_ = GetBandChanges();
  }
  return castBand_;
}

// Takes position, page bottom and growth rules from the region if there is one, otherwise from the
// band, then applies partial generation, shifting and stretching in that order before testing the
// space. Without a band it changes nothing.
void TppCustomComponent::CalcPrintPosition() {
  TppCustomBand* band = GeneratingBand();
  if (!band) return;
  const TRect bandRect = band->GetPrintRect();
  // The left edge counts from the band even for a component inside a region; only the vertical
  // position is taken relative to the region.
  const Integer left = bandRect.Left + GetmmLeft();
  Integer height = GetmmHeight();
  Integer top;
  Integer current;
  Integer bottom;
  bool partial;
  Integer adjustment;
  bool canGrow;
  const TppPrintable* shifter = nullptr;

  TppComponent* region = GetRegion();
  auto* regionState = dynamic_cast<IppRegionGenerationState*>(region);
  if (region && regionState) {
    current = regionState->GetCurrentPosition();
    bottom = regionState->GetPageBottom();
    partial = regionState->GetPartialGeneration();
    adjustment = regionState->GetPartialAdjustment();
    // Both design tops count from the band, so their difference is the offset inside the region. A
    // component at 12000 in a region designed at 10000 and printing at 55000 lands at 57000.
    top = GetmmTop() - region->GetmmTop() + region->GetPrintRect().Top;
    // Nothing can push this component down until the container has used some space, so the
    // shifting object is looked up only then.
    if (region->GetSpaceUsed() > 0) shifter = regionState->GetLowestStretchable();
    canGrow = regionState->GetCanGrow();
  } else {
    current = band->GetCurrentPosition();
    bottom = band->GetPageBottom();
    partial = band->GetPartialGeneration();
    adjustment = band->GetPartialAdjustment();
    top = bandRect.Top + GetmmTop();
    if (band->GetSpaceUsed() > 0) shifter = band->GetMaxStretchable();
    canGrow = band->GetPrintHeight() == phDynamic;
  }

  // A container generating only part of itself moves its components up by its adjustment: a top of
  // 60000 with an adjustment of 20000 becomes 40000. The shift below replaces this value, as it
  // starts from where the stretched object really printed.
  if (partial) top -= adjustment;

  // A bottom-anchored component keeps its design distance below the bottom
  // of the stretched object.
  if (GetShiftWithParent() && shifter && (shifter->GetSpaceUsed() > 0 || shifter->GetOutOfSpace()))
    top = shifter->GetPrintRect().Top + shifter->GetSpaceUsed() +
          (GetmmTop() - (shifter->GetmmTop() + shifter->GetmmHeight()));

  // The height is replaced so that the component ends at the container's current position, then
  // cut at the page bottom. With top 40000, current 90000 and bottom 80000 it becomes 50000 and
  // then 40000, so the space test below passes. The sum is taken in 64 bits so that a large height
  // cannot overflow.
  if (GetStretchWithParent()) {
    if (top < current) height = current - top;
    if (top < bottom && static_cast<Int64>(top) + height > bottom) height = bottom - top;
  }

  // One thousandth of tolerance below the bottom.
  if (canGrow && static_cast<Int64>(top) + height > static_cast<Int64>(bottom) + 1) {
    // Only a container that can grow reports lack of space; in a fixed one the component prints
    // even past the bottom. The print rectangle keeps its former value, and GenerateOnPage returns
    // without completing.
    SetOutOfSpace(true);
    return;
  }

  // The rectangle and the used space are set before measuring because MeasureContent wraps inside
  // the former and may leave the latter alone, as a rotated text does. Afterwards the bottom edge
  // is moved to match the measured height.
  SetPrintRect(TRect{left, top, left + GetmmWidth(), top + height});
  SetSpaceUsed(height);
  MeasureContent();
  TRect r = GetPrintRect();
  r.Bottom = r.Top + GetSpaceUsed();
  SetPrintRect(r);
}

void TppCustomComponent::SaveToCache(Integer aPage) {
  // The record size has to agree with SetCacheRecordSize in the constructor and with the record
  // RestoreFromCache reads.
  TppCacheRecord record(1);
  record.SetBoolean(0, GetDrawComponent());
  WriteCacheRecord(aPage, record);
}

void TppCustomComponent::RestoreFromCache(Integer aPage) {
  // A page that was never saved leaves the value as it is.
  TppCacheRecord record(1);
  // The record is seeded with the present value, so a read that finds nothing hands the same value
  // back.
  record.SetBoolean(0, GetDrawComponent());
  ReadCacheRecord(aPage, record);
  SetDrawComponent(record.GetBoolean(0));
}

void TppCustomComponent::DefineProperties(TFiler& aFiler) {
  TppComponent::DefineProperties(aFiler);
  // Older layouts: read, never written.
  aFiler.DefineProperty(
      "ShiftWithBand", [this](TReader& r) { SetShiftWithParent(r.ReadBoolean()); }, nullptr, false);
  aFiler.DefineProperty(
      "StretchWithBand", [this](TReader& r) { SetStretchWithParent(r.ReadBoolean()); }, nullptr, false);
}

// ---- TppCustomText --------------------------------------------------------------------------

TppCustomText::TppCustomText(TComponent* aOwner) : TppCustomComponent(aOwner) {
  // AutoSize starts on without measuring the (empty) caption.
  constructing_ = true;
  SetAutoSize(true);
  constructing_ = false;
  // PropertiesToDrawCommand fills in the text settings only for a command of this class.
  SetDrawCommandClass(TppDrawText::StaticClass());
}

TppCustomText::~TppCustomText() {
  // Groups breaking on this text no longer have it to break on.
  const std::vector<TppGroup*> groups = breakGroups_;
  // Clearing the break name can make the group take itself out of breakGroups_, so the loop runs
  // over a copy.
  for (TppGroup* group : groups) group->SetBreakName("");
  breakGroups_.clear();
  // The band can no longer tell a text once only the component part is
  // left, so the text leaves the save list itself.
  if (TppBand* band = GetBand()) band->RemoveSave(this);
}

// Groups refer to a break text by name, so they have to follow a rename. The old name is taken
// before the base class changes it, because the groups compare against it.
void TppCustomText::SetName(const std::string& aValue) {
  const std::string old = GetName();
  TppCustomComponent::SetName(aValue);
  // While loading, the groups' break names come from the same stream and are not adjusted.
  if (ComponentState().Contains(csReading) || ComponentState().Contains(csLoading)) return;
  const std::vector<TppGroup*> groups = breakGroups_;
  for (TppGroup* group : groups) group->BreakComponentRenamed(old, GetName());
}

// Supplies the text that GetText starts from. The base class is named explicitly because a plain
// GetText call would come back to the override below and recurse.
std::string TppCustomText::GetValueText() { return TppCustomComponent::GetText(); }

void TppCustomText::SetDisplayFormat(const std::string& aValue) {
  if (aValue == displayFormat_) return;
  // The designer is told while the field still holds the old value.
  NotifyDesignerProperty("DisplayFormat");
  displayFormat_ = aValue;
  DesignChanged();
}

std::string TppCustomText::GetText() const {
  // Listeners and the handler may change the text; they see a sender they
  // can act on.
  auto* self = const_cast<TppCustomText*>(this);
  // Starts from the plain value and lets the handler, then the listeners, replace it. Outside
  // loading and design each call fires the event again, so a caller that needs the same text twice
  // should keep the result, as MeasureContent does with the wrapped lines.
  std::string text = self->GetValueText();
  if (IsReadingOrLoading()) return text;
  // The designer shows the plain value, but a report printed from the designer still fires the
  // event.
  if (IsDesignState() && !IsPrinting()) return text;
  if (onGetText_) onGetText_(self, text);
  // Building a parameter list is skipped when nobody listens.
  if (!ppEventHeard(*this, evGetText)) return text;
  std::unique_ptr<TraParamList> params = ppCreateEventParamList(this, "OnGetText");
  // The parameter is bound to the local variable itself, so whatever a listener writes to Text is
  // what gets returned. The list must not outlive this call.
  if (params) params->BindParam(params->IndexOfParam("Text"), &text);
  self->SendEventNotify(self, evGetText, params.get());
  return text;
}

void TppCustomText::SetCaption(const std::string& aValue) {
  TppCustomComponent::SetCaption(aValue);
  // The box of a rotated text depends on its caption, so it is recalculated even when AutoSize is
  // off.
  if (!GetAutoSize() && angle_ != 0) RecalcSize();
}

std::string TppCustomText::GetDescription() const { return GetUserName() + ": " + GetCaption(); }

// ---- appearance ---------------------------------------------------------------------------------

void TppCustomText::SetAngle(Integer aValue) {
  if (aValue == angle_) return;
  NotifyDesignerProperty("Angle");
  // Angles are stored as 0 to 359: -90 becomes 270. A value beyond -359 to 359, such as 400,
  // leaves the old angle in place.
  if (aValue >= -359 && aValue <= -1) angle_ = aValue + 360;
  else if (aValue >= 0 && aValue <= 359) angle_ = aValue;
  // A rotated text never wraps.
  if (angle_ != 0) SetWordWrap(false);
  // Comes after the angle is stored, because RecalcSize chooses the straight or the rotated
  // calculation by it.
  RecalcSize();
  DesignChanged();
}

// While the text is rotated every request ends as false. Turning the angle back to 0 does not
// bring word wrap back; it has to be set again.
void TppCustomText::SetWordWrap(bool aValue) { TppCustomComponent::SetWordWrap(angle_ != 0 ? false : aValue); }

void TppCustomText::SetTextAlignment(TppTextAlignment aValue) {
  // Full justification is ignored without an error, and the present alignment stays.
  if (aValue == taFullJustified) return;
  TppCustomComponent::SetTextAlignment(aValue);
}

void TppCustomText::SetCharWrap(bool aValue) {
  if (IsPrinting() || aValue == charWrap_) return;
  NotifyDesignerProperty("CharWrap");
  charWrap_ = aValue;
  DesignRepaint();
  DesignChanged();
  LayoutChanged();
}

// ---- export settings -------------------------------------------------------------------------------

void TppCustomText::SetSave(bool aValue) {
  if (aValue == save_) return;
  save_ = aValue;
  // While reading only the flag is stored, since the band rebuilds its save list after loading.
  if (ComponentState().Contains(csReading)) return;
  if (TppBand* band = GetBand()) {
    if (aValue) band->AddSave(this);
    else band->RemoveSave(this);
  }
  if (IsDesignState()) DesignChanged();
  LayoutChanged();
}

// The order is not stored in the text; it is the text's position in the band's save list, so it
// shifts when other texts join or leave.
Integer TppCustomText::GetSaveOrder() const {
  TppBand* band = GetBand();
  return band ? band->IndexOfSave(this) : -1;
}

void TppCustomText::SetSaveOrder(Integer aValue) {
  if (ComponentState().Contains(csReading)) {
    // The band applies it once its save list is rebuilt after loading. The
    // stored order is a 16-bit tab order: a value outside it is refused rather
    // than wrapped onto another position.
    if (aValue < INT16_MIN || aValue > INT16_MAX)
      throw EReadError(Format(msg::InvalidPropertyValueFor, {aValue, "SaveOrder"}));
    // Lossless after the range check above. The value only waits here and does not touch the save
    // list.
    streamedSaveOrder_ = static_cast<int16_t>(aValue);
    return;
  }
  ChangeSaveOrder(aValue);
  LayoutChanged();
}

// Moves the text within the band's save list, clamping the position to the list: with four saved
// texts, 9 becomes 3 and -5 becomes 0. It does nothing for a text that is not saved or has no
// band.
void TppCustomText::ChangeSaveOrder(Integer aValue) {
  if (!save_) return;
  TppBand* band = GetBand();
  if (!band) return;
  Integer position = static_cast<int16_t>(aValue);
  if (position < 0) position = 0;
  const Integer count = band->GetSaveCount();
  if (count > 0 && position >= count) position = count - 1;
  const Integer current = band->IndexOfSave(this);
  if (position == current) return;
  // Removing first means the new position counts in the list without this text. Moving A to
  // position 2 in A, B, C leaves B, C and then inserts at the end, giving B, C, A.
  if (current >= 0) band->RemoveSave(this);
  band->InsertSave(position, this);
}

void TppCustomText::SetSaveLength(Integer aValue) {
  if (aValue == saveLength_) return;
  saveLength_ = aValue;
  LayoutChanged();
}

// ---- break groups ----------------------------------------------------------------------------------

void TppCustomText::AddBreakGroup(TppGroup* aGroup) {
  // Null and repeated groups are ignored, so a group is in the list at most once and a single
  // removal is enough.
  if (aGroup && std::find(breakGroups_.begin(), breakGroups_.end(), aGroup) == breakGroups_.end())
    breakGroups_.push_back(aGroup);
}

void TppCustomText::RemoveBreakGroup(TppGroup* aGroup) {
  // Only the pointer is dropped; the group is not owned here. Removing a group that is not in the
  // list changes nothing.
  breakGroups_.erase(std::remove(breakGroups_.begin(), breakGroups_.end(), aGroup), breakGroups_.end());
}

// ---- automatic size ----------------------------------------------------------------------------------

void TppCustomText::RecalcSize() {
  // While reading, the streamed geometry stands and is not recalculated from half-loaded settings.
  if (constructing_ || ComponentState().Contains(csReading)) return;
  if (angle_ == 0) CalcAutoSize();
  else CalcRotatedBounds();
}

void TppCustomText::CalcAutoSize() {
  // Sizes are settled before printing: nothing resizes during generation.
  if (IsPrinting()) return;
  // A wrapping box of fixed size keeps the bounds it was given.
  if (!GetAutoSize() && GetWordWrap()) return;
  TppPrinter* printer = GetPrinter();
  Integer width;
  Integer height;
  {
    // The inner block releases the measuring canvas before SetBounds runs.
    TppMeasuringCanvas measurer(printer, GetFont());
    // DT_CALCRECT makes DrawText size the rectangle instead of painting, and DT_NOPREFIX keeps an
    // ampersand as an ordinary character.
    Cardinal flags = DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX | DT_EXTERNALLEADING;
    switch (GetAlignment()) {
      case taRightJustify: flags |= DT_RIGHT; break;
      case taCenter: flags |= DT_CENTER; break;
      default: flags |= DT_LEFT; break;
    }
    if (GetWordWrap()) flags |= DT_WORDBREAK;
    TRect r{0, 0, measurer.ToPixels(GetmmWidth(), false), measurer.ToPixels(GetmmHeight(), true)};
    // Measures the caption rather than GetText, so sizing an unrotated text does not fire its
    // event. The rectangle starts at 0,0, so its right and bottom edges are the width and height
    // afterwards.
    measurer.Canvas()->DrawText(GetCaption(), r, flags);
    width = measurer.ToMM(r.Right, false);
    height = measurer.ToMM(r.Bottom, true);
  }
  Integer left;
  Integer top;
  Integer newWidth;
  Integer newHeight;
  AdjustBounds(width, height, left, top, newWidth, newHeight);
  SetBounds(left, top, newWidth, newHeight);
}

// Turns a measured text size into box bounds and hands them back for the caller to apply. The box
// itself is not changed here, though the border's remembered positions may be.
void TppCustomText::AdjustBounds(Integer aWidth, Integer aHeight, Integer& aLeft, Integer& aTop,
                                 Integer& aNewWidth, Integer& aNewHeight) {
  const TAlignment alignment = GetAlignment();
  if (alignment != taLeftJustify && alignment != taRightJustify && alignment != taCenter)
    throw EDesignError("TppCustomText.AdjustBounds: Unknown alignment type.");
  aNewWidth = aWidth;
  aNewHeight = aHeight;
  aTop = GetmmTop();
  aLeft = GetmmLeft();
  TppBorder* border = GetBorder();
  const bool visibleBorder = border && border->GetVisible();
  // A hidden border gives weight 0 and no sides, so the growth calculations below add nothing for
  // it.
  const Integer weight = visibleBorder ? border->GetmmWeight() : 0;
  const TppBorderPositionSet positions = visibleBorder ? border->GetBorderPositions() : TppBorderPositionSet{};

  if (!GetAutoSize()) {
    aNewWidth = GetmmWidth();
    // Without a visible border the box takes the height of its measured
    // text; with one, a wrapping box grows by the border and a single line
    // keeps its height.
    if (visibleBorder) {
      if (GetWordWrap()) aNewHeight += BorderGrowth(positions, bpTop, bpBottom, weight);
      else aNewHeight = GetmmHeight();
    }
    return;
  }

  // The edges are kept against the whole box, border included, so that a
  // framed text does not creep sideways with every new caption.
  aNewHeight += BorderGrowth(positions, bpTop, bpBottom, weight);
  // The border has to be added before the switch below, because the right and centred cases derive
  // the left edge from the full new width.
  aNewWidth += BorderGrowth(positions, bpLeft, bpRight, weight);
  // Alignment decides which line stays put. With left 10000 and width 30000 shrinking to 20000,
  // right alignment moves left to 20000 and keeps the edge at 40000, centring moves it to 15000
  // and keeps the middle at 25000, and left alignment moves nothing.
  switch (alignment) {
    case taRightJustify:
      // The right edge stays where it was, except right after the border's
      // sides changed (the box was measured with the new border already).
      if (border && border->GetPreviousPositions() != border->GetBorderPositions())
        border->SetPreviousPositions(border->GetBorderPositions());
      else
        aLeft = GetmmLeft() + (GetmmWidth() - aNewWidth);
      break;
    case taCenter:
      aLeft = GetmmLeft() + (GetmmWidth() - aNewWidth) / 2;
      break;
    default:
      break;
  }
}

void TppCustomText::CalcRotatedBounds() {
  // Unlike CalcAutoSize this measures the text after its event, so sizing a rotated text can run
  // the handler.
  const std::string text = GetText();
  TRect bounds;
  if (text.empty()) {
    // With nothing to measure, the box becomes a 5 mm square at its present corner.
    bounds = Bounds(GetmmLeft(), GetmmTop(), 5000, 5000);
  } else {
    TppPrinter* printer = GetPrinter();
    // The height is passed before the width here and in CalcOrigin; both are integers, so the
    // compiler would not notice a swap.
    bounds = TppRotatedText::CalcBounds(ppPrinterCanvas(printer), text, GetBorder(), AlignmentCode(GetAlignment()),
                                        GetAutoSize(), angle_, GetmmHeight(), GetmmWidth(), GetmmLeft(), GetmmTop(),
                                        GetFont());
  }
  SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  DesignRepaint();
}

// Keeps the rotated origin in step with the box; the draw command and the stream both take it from
// these fields. An unrotated or empty text leaves the last origin as it was.
void TppCustomText::BoundsChanged() {
  TppCustomComponent::BoundsChanged();
  if (angle_ == 0) return;
  const std::string text = GetText();
  if (text.empty()) return;
  const TPoint origin =
      TppRotatedText::CalcOrigin(ppPrinterCanvas(GetPrinter()), text, GetBorder(), AlignmentCode(GetAlignment()),
                                 GetAutoSize(), angle_, GetmmHeight(), GetmmWidth(), GetFont());
  rotatedOriginLeft_ = origin.X;
  rotatedOriginTop_ = origin.Y;
}

// ---- generation ----------------------------------------------------------------------------------------

void TppCustomText::MeasureContent() {
  // A rotated text keeps the height CalcPrintPosition has already set as its used space.
  if (angle_ != 0) return;
  // Lines left from an earlier measurement must not reach the next draw command.
  if (wrappedLines_) wrappedLines_->Clear();
  // The design height stands in for the line height when the text neither wraps nor sizes itself,
  // and no font is measured then.
  Integer lineHeight = GetmmHeight();
  // Asking for the printer also brings the report's printer setup to it,
  // whether or not this text measures on it.
  TppPrinter* printer = GetPrinter();
  if (GetWordWrap() || GetAutoSize()) {
    TppMeasuringCanvas measurer(printer, GetFont());
    TTextMetric tm;
    measurer.Canvas()->GetTextMetrics(tm);
    lineHeight = measurer.ToMM(tm.tmHeight + tm.tmExternalLeading, true);
  }
  if (GetWordWrap()) {
    if (!wrappedLines_) wrappedLines_ = std::make_unique<TStringList>();
    TRect box = GetPrintRect();
    // The box is made at least one line high, so that a box lower than its font still has room for
    // a line.
    if (box.Bottom < box.Top + lineHeight) box.Bottom = box.Top + lineHeight;
    // A box measured to hold n lines may come out a few thousandths short of
    // n line heights, each converted length being rounded on its own; the
    // last line must not be lost to that.
    const Int64 height = static_cast<Int64>(box.Bottom) - box.Top;
    if (lineHeight > 0) {
      // Tests whether one more line nearly fits, allowing one thousandth per line. At line height
      // 4233 a box of 12697 gives 3 lines needing 12699; the 2 missing are within 3, so the box
      // grows to 12699. A box of 12000 misses 699 and stays as it is.
      const Int64 lines = height / lineHeight + 1;
      if (lines * lineHeight - height <= lines) box.Bottom = static_cast<Integer>(box.Top + lines * lineHeight);
    }
    Integer offset = 0;
    // The text event fires here, and the resulting lines are kept for the draw command, so what
    // was measured is also what prints.
    TppPlainText::WrapText(GetText(), offset, box, GetFont(), nullptr, 0, charWrap_, GetAutoSize(),
                           GetTextAlignment(), printer, wrappedLines_.get());
  }
  // A fixed box uses its design height however many lines it holds. With AutoSize, three wrapped
  // lines of 4233 use 12699, and a text that wraps to no lines still takes one line.
  if (!GetAutoSize()) SetSpaceUsed(GetmmHeight());
  else if (GetWordWrap() && wrappedLines_ && wrappedLines_->GetCount() > 0)
    SetSpaceUsed(wrappedLines_->GetCount() * lineHeight);
  else
    SetSpaceUsed(lineHeight);
}

void TppCustomText::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  TppCustomComponent::PropertiesToDrawCommand(aDrawCommand);
  auto* text = dynamic_cast<TppDrawText*>(aDrawCommand);
  // A command of another class gets only what the base class filled in.
  if (!text) return;
  text->SetAlignment(GetAlignment());
  text->SetAngle(angle_);
  text->SetAutoSize(GetAutoSize());
  text->SetColor(GetColor());
  text->SetForceJustifyLastLine(GetForceJustifyLastLine());
  // Already carries the measured height, since CalcPrintPosition moved the bottom edge after
  // measuring.
  const TRect& r = GetPrintRect();
  text->SetLeft(r.Left);
  text->SetTop(r.Top);
  text->SetHeight(r.Bottom - r.Top);
  text->SetWidth(r.Right - r.Left);
  text->SetRotatedOriginLeft(rotatedOriginLeft_);
  text->SetRotatedOriginTop(rotatedOriginTop_);
  text->SetTextAlignment(GetTextAlignment());
  text->SetTransparent(GetTransparent());
  text->SetWordWrap(GetWordWrap());
  text->SetFont(GetFont());
  if (GetWordWrap() && wrappedLines_) {
    text->SetWrappedText(wrappedLines_.get());
    std::string joined;
    for (Integer i = 0; i < wrappedLines_->GetCount(); ++i) {
      // The break goes between lines and not after the last: "one" and "two" become "one\r\ntwo".
      if (i > 0) joined += "\r\n";
      joined += wrappedLines_->Get(i);
    }
    text->SetText(joined);
  } else {
    // MeasureContent does not read the text of an unwrapped component, so its text event fires
    // here for printing.
    text->SetText(GetText());
  }
  TppBand* band = GetBand();
  TppCustomReport* report = GetReport();
  text->SetBandSave(band && band->GetSave());
  // Taken from the report's count at the moment the command is filled; 0 without a report.
  text->SetBandSaveNo(report ? report->GetReportBandCount() : 0);
  text->SetSourceComponent(this);
  text->SetComponentSave(save_);
  text->SetComponentSaveNo(GetSaveOrder());
  text->SetSaveLength(saveLength_);
}

// ---- streaming -------------------------------------------------------------------------------------------

void TppCustomText::ConvertVersion(Integer aVersion) {
  TppCustomComponent::ConvertVersion(aVersion);
  // Old layouts named the handler that sees each saved text on the text.
  if (aVersion >= 3100 || legacySaveHandler_.empty()) return;
  TppBand* band = GetBand();
  TppCustomReport* report = band ? band->GetReport() : nullptr;
  // The handler belongs to the report, so a text without a band in a report drops the name.
  if (report) report->AssignOnSaveTextByName(legacySaveHandler_);
}

void TppCustomText::DefineProperties(TFiler& aFiler) {
  TppCustomComponent::DefineProperties(aFiler);
  // Read as a plain identifier and kept until ConvertVersion can hand it to the report.
  aFiler.DefineProperty(
      "OnSave", [this](TReader& r) { legacySaveHandler_ = r.ReadIdent(); }, nullptr, false);
  // Null when there is no ancestor or it is not a text; the origin of a rotated text is then
  // written in any case.
  const auto* ancestor = dynamic_cast<const TppCustomText*>(aFiler.Ancestor);
  // Only writing depends on the rotation; stored origins are read whatever the angle is at that
  // moment.
  const bool rotated = angle_ != 0;
  aFiler.DefineProperty(
      "RotatedOriginLeft", [this](TReader& r) { rotatedOriginLeft_ = r.ReadInteger(); },
      [this](TWriter& w) { w.WriteInteger(rotatedOriginLeft_); },
      rotated && (!ancestor || ancestor->rotatedOriginLeft_ != rotatedOriginLeft_));
  aFiler.DefineProperty(
      "RotatedOriginTop", [this](TReader& r) { rotatedOriginTop_ = r.ReadInteger(); },
      [this](TWriter& w) { w.WriteInteger(rotatedOriginTop_); },
      rotated && (!ancestor || ancestor->rotatedOriginTop_ != rotatedOriginTop_));
}

// ---- TppLabel ----------------------------------------------------------------------------------------------

TppLabel::TppLabel(TComponent* aOwner) : TppCustomText(aOwner) {
  SetDefaultPropName("Caption");
  SetDefaultPropEditType(peNone);
}

std::string TppLabel::GetDefaultPropHint() const { return ppLoadStr(kStrLabelHint); }

void TppLabel::SetUserName(const std::string& aValue) {
  // The old name is needed twice: to see whether the base class really changed it, and to tell
  // whether the caption still follows it. Renaming "Label1" to "Total" changes a caption "Label1"
  // to "Total" but leaves "Amount due" alone.
  const std::string old = GetUserName();
  TppCustomText::SetUserName(aValue);
  if (GetUserName() == old) return;
  // While streaming, the caption comes from the stream and must not be replaced by the name.
  if (IsStreamingUnlessRenaming()) return;
  // A label still showing its old name shows the new one.
  if (GetCaption() == old) SetCaption(aValue);
}

// ---- script bridge ------------------------------------------------------------------------------------------

// Description and Text are the printable's own rows; AutoSize is described
// read-only here but may still be written.
const TraMemberTable& TraTppCustomTextRTTI::Members() {
  using T = TppCustomText;
  // Built once, on the first call, and shared afterwards. The event name OnGetText and its
  // parameter Text are the same names GetText uses when it creates and binds the parameter list,
  // so they have to change together.
  static const TraMemberTable table =
      TraMembersOf<T>()
          .Property("AutoSize", &T::GetAutoSize, &T::SetAutoSize).DescribedReadOnly()
          .Property("CharWrap", &T::GetCharWrap, &T::SetCharWrap)
          .Property("Color", &T::GetColor, &T::SetColor).Kind(rkEnum).TypeName("TColor")
          .Property("RotatedOriginLeft", &T::GetRotatedOriginLeft).Listed()
          .Property("RotatedOriginTop", &T::GetRotatedOriginTop).Listed()
          .Property("SaveOrder", &T::GetSaveOrder, &T::SetSaveOrder)
          .Property("Save", &T::GetSave, &T::SetSave)
          .Property("SaveLength", &T::GetSaveLength, &T::SetSaveLength)
          .Property("Transparent", &T::GetTransparent, &T::SetTransparent)
          .Event("OnGetText", evGetText,
                 [](TraParamList& p) { p.DeclareParam("Text", rkString, nullptr, {}, false, true); })
          .Listed()
          .HideEvent("OnFormat")
          .Table();
  return table;
}

// ---- unit registration ------------------------------------------------------------------------------------------

namespace {
// The text classes answer the script bridge (the label streams by name
// through its palette registration, ppPalette).
const TraRegistration<TraTppCustomTextRTTI> ctrlsRegistration;
}  // namespace
