/*
 * Gives a component placed on a report layout its position, size, appearance, data binding and
 * streaming, and turns it into draw commands on pages. Lengths are stored once, in thousandths of
 * a millimetre, and converted each time they are read or set in other units. Many setters follow
 * one order: tell the designer while the old value still stands, store the new one, then send the
 * repaint, design and layout notices. Data-aware components reach a field through a pipeline that
 * may be known only by name until it is resolved after reading. In generation, the drawing flags
 * decide whether PrintToPage makes a command, which keeps a link back to its component for clicks.
 */
#include "report/generation/core/ppPrnabl.h"

#include <cmath>
#include <limits>
#include <memory>

#include "platform/core/Messages.h"
#include "platform/core/TextUtils.h"
#include "platform/rtti/Filer.h"
#include "report/model/ppDB.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrawCommand.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterSetup.h"

FOLIAN_IMPLEMENT_CLASS(TppPrintable, TppCacheable, [](TClassBuilder<TppPrintable>& b) {
  b.Property("OnPrint", &TppPrintable::GetOnPrint, &TppPrintable::SetOnPrint);
})

namespace {
// A layout never holds a negative width or height (the setters make it 0):
// a stream that holds one is refused, naming the property. Positions may be
// negative (an auto-sized right-aligned text can grow past the band's left
// edge), so a layout saved then loads again.
Integer CheckStoredSize(Integer aValue, const char* aName) {
  if (aValue < 0) throw EReadError(Format(msg::InvalidPropertyValueFor, {aValue, aName}));
  return aValue;
}

// A stored length read from an old stream: the value cut toward zero; a value
// that is no 32-bit number is refused.
Integer TruncStoredLength(Single aValue) {
  // The value is widened to double because the upper limit 2147483647 has no exact Single form, so
  // the range test would be off by one there. NaN and infinity must be refused before the cast,
  // which is undefined for them. Example: -12.9 becomes -12.
  const double v = std::trunc(static_cast<double>(aValue));
  if (!std::isfinite(v) || v < std::numeric_limits<Integer>::min() ||
      v > std::numeric_limits<Integer>::max())
    throw EInvalidOp("Invalid floating point operation");
  return static_cast<Integer>(v);
}
}  // namespace

// The fields are set directly, not through the setters, so construction sends no notices. self_ is
// a shared cell holding the component's address: click handlers copy the cell rather than the
// address, which lets the destructor cut them all off at once.
TppPrintable::TppPrintable(TComponent* aOwner)
    : TppCacheable(aOwner), self_(std::make_shared<TppPrintable*>(this)) {
  // The default size is 65 by 17 screen pixels, converted to the stored unit.
  mmHeight_ = ppToMMThousandths(utScreenPixels, true, nullptr, 17);
  mmWidth_ = ppToMMThousandths(utScreenPixels, false, nullptr, 65);
  border_ = new TppBorder(this);
  border_->SetOnChange(TNotifyEvent([this](TObject* s) { BorderChanged(s); }));
  font_ = new TppFont();
  font_->SetOnChange(TNotifyEvent([this](TObject* s) { FontChangedHandler(s); }));
}

// The shared cell is emptied first, so a draw command that outlives the component finds null there
// and its click does nothing. The pipeline must drop its notification link too, or it would go on
// notifying a freed object. The font and border are owned here and freed by hand.
TppPrintable::~TppPrintable() {
  *self_ = nullptr;
  if (dataPipeline_) RemoveNotify(dataPipeline_);
  dataPipeline_ = nullptr;
  delete font_;
  font_ = nullptr;
  delete border_;
  border_ = nullptr;
}

// ---- state helpers -------------------------------------------------------------------

bool TppPrintable::IsReadingOrLoading() const {
  const TComponentState s = ComponentState();
  return s.Contains(csReading) || s.Contains(csLoading);
}

// A component being renamed during loading counts as not streaming, so BoundsChanged does not hold
// back its notices for that reason. Loaded clears the flag.
bool TppPrintable::IsStreamingUnlessRenaming() const {
  return IsReadingOrLoading() && (GetState() & pstRenameWhileLoading) == 0;
}

// ---- geometry ----------------------------------------------------------------------------

Single TppPrintable::FromMMThousandths(Integer aValue, TppUnitType aUnits, bool aVertical) const {
  // Only printer pixels depend on a particular printer, so it is looked up for that unit alone;
  // the other units convert with null.
  TObject* printer = aUnits == utPrinterPixels ? static_cast<TObject*>(GetPrinter()) : nullptr;
  return ppFromMMThousandths(aValue, aUnits, aVertical, printer);
}

Integer TppPrintable::ToMMThousandths(TppUnitType aUnits, bool aVertical, Single aValue) const {
  TObject* printer = aUnits == utPrinterPixels ? static_cast<TObject*>(GetPrinter()) : nullptr;
  return ppToMMThousandths(aUnits, aVertical, printer, aValue);
}

Single TppPrintable::GetLeft() const { return FromMMThousandths(mmLeft_, units_, false); }
Single TppPrintable::GetTop() const { return FromMMThousandths(mmTop_, units_, true); }
Single TppPrintable::GetWidth() const { return FromMMThousandths(mmWidth_, units_, false); }
Single TppPrintable::GetHeight() const { return FromMMThousandths(mmHeight_, units_, true); }

// While reading, old layouts hold screen pixels here: the value is kept as it
// is and ConvertVersion converts it once.
void TppPrintable::SetLeft(Single aValue) {
  // The direct store also skips the designer, bounds and layout notices. Only csReading counts
  // here: with csLoading alone the value is taken to be in units_ and converted.
  if (ComponentState().Contains(csReading)) mmLeft_ = TruncStoredLength(aValue);
  else SetmmLeft(ToMMThousandths(units_, false, aValue));
}

void TppPrintable::SetTop(Single aValue) {
  if (ComponentState().Contains(csReading)) mmTop_ = TruncStoredLength(aValue);
  else SetmmTop(ToMMThousandths(units_, true, aValue));
}

void TppPrintable::SetWidth(Single aValue) {
  // A negative width is refused here with EReadError, after the cut to a whole number, so -0.5
  // becomes 0 and passes.
  if (ComponentState().Contains(csReading)) mmWidth_ = CheckStoredSize(TruncStoredLength(aValue), "Width");
  else SetmmWidth(ToMMThousandths(units_, false, aValue));
}

void TppPrintable::SetHeight(Single aValue) {
  if (ComponentState().Contains(csReading)) mmHeight_ = CheckStoredSize(TruncStoredLength(aValue), "Height");
  else SetmmHeight(ToMMThousandths(units_, true, aValue));
}

namespace {
Integer ToPixels(Integer aMM, bool aVertical) {
  // The cut goes toward zero on both sides of the origin: 10.9 pixels give 10 and -10.9 give -10.
  return static_cast<Integer>(std::trunc(ppFromMMThousandths(aMM, utScreenPixels, aVertical, nullptr)));
}
Integer FromPixels(Integer aPixels, bool aVertical) {
  return ppToMMThousandths(utScreenPixels, aVertical, nullptr, static_cast<Single>(aPixels));
}
}  // namespace

// The pixel properties are views of the stored lengths. Reading cuts the fraction off, so reading
// a value in pixels and setting it back can shift the component by part of a pixel.
Integer TppPrintable::GetspLeft() const { return ToPixels(mmLeft_, false); }
Integer TppPrintable::GetspTop() const { return ToPixels(mmTop_, true); }
Integer TppPrintable::GetspWidth() const { return ToPixels(mmWidth_, false); }
Integer TppPrintable::GetspHeight() const { return ToPixels(mmHeight_, true); }
void TppPrintable::SetspLeft(Integer aValue) { SetmmLeft(FromPixels(aValue, false)); }
void TppPrintable::SetspTop(Integer aValue) { SetmmTop(FromPixels(aValue, true)); }
void TppPrintable::SetspWidth(Integer aValue) { SetmmWidth(FromPixels(aValue, false)); }
void TppPrintable::SetspHeight(Integer aValue) { SetmmHeight(FromPixels(aValue, true)); }

// Right and bottom are converted from the summed lengths, not from an already cut position and
// size, so components that touch in the layout share the same pixel edge. Example: left 10.6 and
// width 5.6 pixels end at 16.2, cut to 16, while adding the cut values would give 15.
TRect TppPrintable::GetPixelBounds() const {
  return ppRect(ToPixels(mmLeft_, false), ToPixels(mmTop_, true), ToPixels(mmLeft_ + mmWidth_, false),
                ToPixels(mmTop_ + mmHeight_, true));
}

// The size is converted by itself here, so it can be a pixel smaller than the span of
// GetPixelBounds: a width of 5.6 pixels gives 5, while the bounds from 10.6 to 16.2 span 6.
TRect TppPrintable::GetPixelClientRect() const {
  return ppRect(0, 0, ToPixels(mmWidth_, false), ToPixels(mmHeight_, true));
}

// The four conversions end in one SetBounds call, so the designer and the layout hear of a single
// change.
void TppPrintable::SetPixelBounds(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) {
  SetBounds(FromPixels(aLeft, false), FromPixels(aTop, true), FromPixels(aWidth, false),
            FromPixels(aHeight, true));
}

void TppPrintable::GetClientRect(TRect& aRect) const { aRect = GetPixelClientRect(); }

// The designer is told before the store, so the old position is still there for whoever handles
// the notice. There is no test for an equal value: setting the same position again sends all the
// notices again.
void TppPrintable::SetmmLeft(Integer aValue) {
  NotifyDesignerProperty("MoveBounds");
  mmLeft_ = aValue;
  BoundsChanged();
  LayoutChanged();
}

void TppPrintable::SetmmTop(Integer aValue) {
  NotifyDesignerProperty("MoveBounds");
  mmTop_ = aValue;
  BoundsChanged();
  LayoutChanged();
}

// The order is that of SetmmLeft, but sizes are announced as ResizeBounds and positions as
// MoveBounds.
void TppPrintable::SetmmWidth(Integer aValue) {
  NotifyDesignerProperty("ResizeBounds");
  mmWidth_ = aValue;
  BoundsChanged();
  LayoutChanged();
}

void TppPrintable::SetmmHeight(Integer aValue) {
  NotifyDesignerProperty("ResizeBounds");
  mmHeight_ = aValue;
  BoundsChanged();
  LayoutChanged();
}

// One notice covers all four values, and a changed position takes precedence: moving left from
// 1000 to 2000 while widening from 5000 to 6000 goes out as MoveBounds only. With an unchanged
// position it is ResizeBounds, even when the size is the same too. All four fields are stored
// before BoundsChanged, so listeners see no half-changed bounds.
void TppPrintable::SetBounds(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) {
  NotifyDesignerProperty(aLeft != mmLeft_ || aTop != mmTop_ ? "MoveBounds" : "ResizeBounds");
  mmLeft_ = aLeft;
  mmTop_ = aTop;
  mmWidth_ = aWidth;
  mmHeight_ = aHeight;
  BoundsChanged();
  LayoutChanged();
}

// Bounds notices matter only in the designer, so printing and streaming leave early. The
// remembered size limits the repaint to real size changes: a pure move sends evBoundsChange and
// marks the design modified, but asks for no repaint. The remembered values move only here, so a
// size change made during an early return shows up as a difference on the next call that gets
// through.
void TppPrintable::BoundsChanged() {
  if (!IsDesignState() || IsPrinting() || IsStreamingUnlessRenaming()) return;
  NotifyBoundsChange();
  DesignChanged();
  if (mmHeight_ != lastmmHeight_ || mmWidth_ != lastmmWidth_) {
    lastmmHeight_ = mmHeight_;
    lastmmWidth_ = mmWidth_;
    DesignRepaint();
  }
}

void TppPrintable::NotifyBoundsChange() { SendEventNotify(this, evBoundsChange, nullptr); }

// Only the unit in which Left, Top, Width and Height are read and set changes; the stored lengths
// stay as they are, so nothing has to be converted or announced.
void TppPrintable::SetUnits(TppUnitType aValue) { units_ = aValue; }

// ---- design notices ---------------------------------------------------------------------

void TppPrintable::DesignRepaint() {
  if (IsDesignState() && !IsPrinting()) SendEventNotify(this, evRepaintNeeded, nullptr);
}

// There is no content to measure at this level, so a repaint is all that follows.
void TppPrintable::RecalcSize() { DesignRepaint(); }

void TppPrintable::FontChanged() {
  RecalcSize();
  DesignRepaint();
}

// Attached to the font's OnChange in the constructor. It does not mark the design modified;
// SetFont and SetFontColor do that themselves.
void TppPrintable::FontChangedHandler(TObject*) { FontChanged(); }

// Unlike the font's handler, this one also marks the design modified, because SetBorder sends no
// notices of its own.
void TppPrintable::BorderChanged(TObject*) {
  RecalcSize();
  DesignRepaint();
  DesignChanged();
}

// Silent while printing and while either of the two state flags is set, so that property changes
// made then do not mark the layout as modified.
void TppPrintable::DesignChanged() {
  if (IsPrinting()) return;
  if ((GetState() & (pstNoDesignNotice40 | pstNoDesignNotice80)) != 0) return;
  NotifyDesignerModified();
}

// The inherited call stores the name first, so the repaint and the designer's notice already find
// the new one.
void TppPrintable::SetName(const std::string& aValue) {
  TppCacheable::SetName(aValue);
  DesignRepaint();
  NotifyDesigner(1124, nullptr);
}

void TppPrintable::SetUserName(const std::string& aValue) {
  TppCacheable::SetUserName(aValue);
  DesignRepaint();
  NotifyDesigner(1124, nullptr);
}

// ---- visibility and appearance ----------------------------------------------------------

void TppPrintable::SetVisible(bool aValue) {
  // drawComponent_ is left alone. Hiding takes effect at once because PrintToPage tests visible_
  // as well, but a component that was hidden when EnableDrawing ran gets no drawing flag from
  // being shown later.
  if (visible_ == aValue) return;
  visible_ = aValue;
  DesignChanged();
  LayoutChanged();
}

void TppPrintable::SetAutoSize(bool aValue) {
  if (autoSize_ == aValue) return;
  // While reading or loading, the size from the stream stands: the flag is stored without
  // RecalcSize and without notices.
  if (IsReadingOrLoading()) {
    autoSize_ = aValue;
    return;
  }
  NotifyDesignerProperty("AutoSize");
  autoSize_ = aValue;
  RecalcSize();
  DesignChanged();
}

// alignment_ and textAlignment_ describe the same choice in two types and are kept in step: each
// setter writes both. taCenter here, for example, also sets taCentered.
void TppPrintable::SetAlignment(TAlignment aValue) {
  if (alignment_ == aValue) return;
  NotifyDesignerProperty("Alignment");
  alignment_ = aValue;
  switch (aValue) {
    case taRightJustify: textAlignment_ = taRightJustified; break;
    case taCenter: textAlignment_ = taCentered; break;
    default: textAlignment_ = taLeftJustified; break;
  }
  DesignRepaint();
  DesignChanged();
}

void TppPrintable::SetTextAlignment(TppTextAlignment aValue) {
  if (textAlignment_ == aValue) return;
  // The refusal comes before the designer's notice, so a component that cannot justify fully keeps
  // its alignment and nobody hears of an attempt.
  if (aValue == taFullJustified && !SupportsFullJustification()) return;
  NotifyDesignerProperty("TextAlignment");
  textAlignment_ = aValue;
  switch (aValue) {
    case taRightJustified: alignment_ = taRightJustify; break;
    case taCentered: alignment_ = taCenter; break;
    // alignment_ has no value for full justification, so taFullJustified is shown there as
    // taLeftJustify, as left alignment is.
    default: alignment_ = taLeftJustify; break;
  }
  DesignRepaint();
  RecalcSize();
  DesignChanged();
}

void TppPrintable::SetColor(TColor aValue) {
  // A component without a colour ignores the call, without any notice.
  if (color_ == aValue || !HasColor()) return;
  NotifyDesignerProperty("Color");
  color_ = aValue;
  DesignRepaint();
  DesignChanged();
  LayoutChanged();
}

void TppPrintable::SetTransparent(bool aValue) {
  if (transparent_ == aValue) return;
  NotifyDesignerProperty("Transparent");
  transparent_ = aValue;
  DesignRepaint();
  DesignChanged();
  LayoutChanged();
}

void TppPrintable::SetWordWrap(bool aValue) {
  if (wordWrap_ == aValue) return;
  NotifyDesignerProperty("WordWrap");
  wordWrap_ = aValue;
  // Wrapping changes the room the text needs, so the size is worked out again before the design
  // and layout notices go out.
  RecalcSize();
  DesignChanged();
  LayoutChanged();
}

void TppPrintable::SetReprintOnOverFlow(bool aValue) {
  if (reprintOnOverFlow_ == aValue) return;
  reprintOnOverFlow_ = aValue;
  DesignChanged();
  LayoutChanged();
}

void TppPrintable::SetStretchWithParent(bool aValue) {
  if (stretchWithParent_ == aValue) return;
  stretchWithParent_ = aValue;
  DesignChanged();
  LayoutChanged();
}

void TppPrintable::SetForceJustifyLastLine(bool aValue) {
  if (forceJustifyLastLine_ == aValue) return;
  NotifyDesignerProperty("ForceJustifyLastLine");
  forceJustifyLastLine_ = aValue;
  DesignRepaint();
  DesignChanged();
}

// The component keeps its own font object and only assigns into it, so the OnChange handler from
// the constructor stays attached and the caller's object is not stored. Null leaves the font
// unchanged, though both designer notices still go out.
void TppPrintable::SetFont(TFont* aValue) {
  NotifyDesignerProperty("Font");
  if (aValue) font_->Assign(aValue);
  DesignChanged();
}

// The notices come from BorderChanged through the border's OnChange. Null is ignored.
void TppPrintable::SetBorder(TppBorder* aValue) {
  if (aValue) border_->Assign(aValue);
}

void TppPrintable::SetFontColor(TColor aColor) {
  if (!HasFont()) return;
  NotifyDesignerProperty("Font.Color");
  font_->SetColor(aColor);
  DesignChanged();
}

// For a transparent background aColor is dropped and the old colour stays stored, so it is there
// again when transparency is turned off.
void TppPrintable::SetBackground(TColor aColor, bool aTransparent) {
  SetTransparent(aTransparent);
  if (!aTransparent) SetColor(aColor);
}

// A component without a colour reports white.
void TppPrintable::GetBackground(TColor& aColor, bool& aTransparent) const {
  aColor = HasColor() ? color_ : TColor(0xFFFFFF);
  aTransparent = transparent_;
}

// Without a font aColor is not written at all, so the caller must give it a value beforehand or
// test aTransparent first.
void TppPrintable::GetFontColor(TColor& aColor, bool& aTransparent) const {
  if (HasFont()) {
    aColor = font_->GetColor();
    aTransparent = transparent_;
  } else {
    aTransparent = true;
  }
}

void TppPrintable::SetParentWidth(bool aValue) { parentWidth_ = aValue; }
void TppPrintable::SetParentHeight(bool aValue) { parentHeight_ = aValue; }
void TppPrintable::SetResetOnCompute(bool aValue) { resetOnCompute_ = aValue; }
void TppPrintable::SetSpaceUsed(Integer aValue) { spaceUsed_ = aValue; }

// ---- caption, text, data binding ------------------------------------------------------------

std::string TppPrintable::GetCaption() const {
  // An empty caption is filled in on first reading in the designer, from the text, or from the
  // field's display name when a data-aware component has no valid data. The result is kept in
  // caption_, so later reads return it without asking again. Outside the designer, and while
  // printing, an empty caption stays empty.
  if (caption_.empty() && IsDesignState() && !IsPrinting()) {
    caption_ = GetText();
    if (IsDataAware() && !IsDataValid()) caption_ = DataFieldDisplayName();
  }
  return caption_;
}

void TppPrintable::SetCaption(const std::string& aValue) {
  // The comparison must come before the store. text_ is set even for an equal caption, as SetText
  // may have made the two differ. A data-aware component takes its caption from its data, so
  // changing it does not count as a change to the design.
  const bool changed = aValue != caption_;
  if (!IsDataAware() && changed) NotifyDesignerProperty("Caption");
  caption_ = aValue;
  text_ = caption_;
  if (autoSize_ && changed) RecalcSize();
  DesignRepaint();
  if (!IsDataAware() && changed) DesignChanged();
}

// Only text_ changes; a caption already filled in keeps its old value.
void TppPrintable::SetText(const std::string& aValue) {
  text_ = aValue;
  if (!IsDataAware()) DesignChanged();
}

std::string TppPrintable::GetDefaultPropHint() const {
  if (IsDataAware()) return ppLoadStr(kStrDataFieldHint);
  if (defaultPropName_ == "Caption") return ppLoadStr(kStrCaptionHint);
  return {};
}

TppField* TppPrintable::FindDataField() const {
  // The match ignores case and the first field that fits wins. Null means no pipeline, no field
  // name or no such field.
  if (!dataPipeline_ || dataField_.empty()) return nullptr;
  const Integer count = dataPipeline_->GetFieldCount();
  for (Integer i = 0; i < count; ++i) {
    TppField* f = dataPipeline_->GetField(i);
    if (f && SameText(f->GetFieldName(), dataField_)) return f;
  }
  return nullptr;
}

std::string TppPrintable::DataFieldDisplayName() const {
  // The field's alias is preferred; without a pipeline, a matching field or an alias, the bare
  // field name is shown.
  if (!dataPipeline_) return dataField_;
  try {
    if (TppField* f = FindDataField(); f && !f->GetFieldAlias().empty()) return f->GetFieldAlias();
  } catch (const Exception&) {
    // A pipeline that cannot list its fields shows the field name.
  }
  return dataField_;
}

void TppPrintable::SetDataField(const std::string& aValue) {
  if (!IsDataAware()) return;
  // Setting the same name again sends no designer notice, but the rest still runs, which makes it
  // a way to have the field looked up again.
  if (aValue != dataField_) NotifyDesignerProperty("DataField");
  dataField_ = aValue;
  // The check must be on before IsDataValid is asked, as that returns false while it is off.
  dataFieldCheck_ = true;
  if (dataField_.empty()) caption_ = GetName();
  else if (!IsDataValid()) caption_ = DataFieldDisplayName();
  LayoutChanged();
}

void TppPrintable::SetDataPipeline(TppDataPipeline* aValue) {
  const bool changed = aValue != dataPipeline_;
  if (changed) NotifyDesignerProperty("DataPipeline");
  // The old pipeline is unlinked before the new one is stored, so the component is registered only
  // with the pipeline it points to. Setting the same pipeline again unlinks and links it once.
  if (dataPipeline_) RemoveNotify(dataPipeline_);
  dataPipeline_ = aValue;
  if (dataPipeline_) AddNotify(dataPipeline_);
  Notify(dataPipeline_, noDataChange);
  // During streaming the link is made and the data change passed on, but the designer and layout
  // notices are held back.
  if (IsReadingOrLoading()) return;
  NotifyDesigner(1132, nullptr);
  LayoutChanged();
  if (changed) DesignChanged();
}

void TppPrintable::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  TppCacheable::Notify(aCommunicator, aOperation);
  // The pipeline is going away, so the pointer is only compared and dropped. Later tests then see
  // a component without a pipeline instead of following a dead pointer.
  if (aOperation == noRemove && aCommunicator && aCommunicator == dataPipeline_) {
    dataPipeline_ = nullptr;
    LayoutChanged();
  }
}

void TppPrintable::StateChanged(TppStateFlags aFlags) {
  TppCacheable::StateChanged(aFlags);
  // At design time IsDataValid depends on the report being attached, so attaching is passed on as
  // a data change.
  if (IsDataAware() && (aFlags & pstReportAttached) != 0) Notify(dataPipeline_, noDataChange);
}

// Completes the link that reading left as a name. An existing pipeline is never replaced, and when
// no name matches, the stored name stays for a later call with another list.
void TppPrintable::ResolveDataPipeline(const std::vector<TppDataPipeline*>& aPipelineList) {
  if (!IsDataAware() || dataPipeline_ || dataPipelineName_.empty()) return;
  for (TppDataPipeline* p : aPipelineList) {
    if (p && SameText(p->GetName(), dataPipelineName_)) {
      SetDataPipeline(p);
      return;
    }
  }
}

// The user name must match exactly here, case included, unlike the name comparison in
// ResolveDataPipeline.
void TppPrintable::ReplaceDataPipeline(TppDataPipeline* aPipeline, const std::string& aUserName) {
  if (IsDataAware() && dataPipeline_ && dataPipeline_->GetUserName() == aUserName) SetDataPipeline(aPipeline);
}

void TppPrintable::ReplaceDataFieldName(TppDataPipeline* aPipeline, const std::string& aOldName,
                                        const std::string& aNewName) {
  // The new name is stored directly: the field is the same one renamed, so there is no designer
  // notice, no new check and no caption change.
  if (IsDataAware() && dataPipeline_ == aPipeline && SameText(dataField_, aOldName)) dataField_ = aNewName;
}

// The list collects each pipeline once, however many components share it.
void TppPrintable::AddDataPipeline(std::vector<TppDataPipeline*>& aList) {
  if (!IsDataAware() || !dataPipeline_) return;
  for (TppDataPipeline* p : aList)
    if (p == dataPipeline_) return;
  aList.push_back(dataPipeline_);
}

// True guarantees a non-empty field name and a non-null, active pipeline, which
// PropertiesToDrawCommand relies on. It does not guarantee that the field exists: outside printing
// a missing field alone does not make the answer false. An exception from the pipeline counts as
// no valid data.
bool TppPrintable::IsDataValid() const {
  if (!IsDataAware()) return false;
  try {
    if (dataField_.empty() || !dataFieldCheck_) return false;
    if (!dataPipeline_) return false;
    if (!dataPipeline_->Active()) return false;
    // A field the pipeline does not have is looked up once per run while
    // printing: the check stays off until Initialize, Prepare or SetDataField.
    if (!FindDataField() && IsPrinting()) {
      dataFieldCheck_ = false;
      return false;
    }
    // In the designer, data counts only once the report is attached, unless the report is being
    // printed.
    if (IsDesignState() && (GetState() & pstReportAttached) == 0 && !IsPrinting()) return false;
    return true;
  } catch (...) {
    return false;
  }
}

void TppPrintable::Initialize() { dataFieldCheck_ = true; }
void TppPrintable::Prepare() { dataFieldCheck_ = true; }

// ---- generation ---------------------------------------------------------------------------

void TppPrintable::EnableDrawing() {
  // This only raises the flag; BandPrintEnding lowers it once generation is complete.
  if (visible_) drawComponent_ = true;
}

void TppPrintable::BandPrintStarting() {
  // A new pass starts with no space used and nothing finished. drawComponent_ is deliberately not
  // reset: a component that ended the previous pass unfinished must still be drawn in this one.
  generationComplete_ = false;
  spaceUsed_ = 0;
  outOfSpace_ = false;
}

void TppPrintable::BandPrintEnding() {
  // Example: a text that fills its band and has more to come ends the pass with
  // generationComplete_ false, so the flag stays up and the next PrintToPage makes a further
  // command. When it is true, drawing stops until EnableDrawing runs again.
  if (generationComplete_) drawComponent_ = false;
}

void TppPrintable::Clear() { resetOnCompute_ = true; }

void TppPrintable::ResetGenerationState() {
  // The overflow mark always goes, while the content is cleared only for components that ask for
  // it through ClearOnReset.
  overFlow_ = false;
  if (ClearOnReset()) Clear();
}

void TppPrintable::PrintToPage(TppPage* aPage) {
  // visible_ is tested again because the component may have been hidden after EnableDrawing raised
  // the flag.
  if (drawComponent_ && visible_) CreateDrawCommand(aPage);
}

void TppPrintable::DoOnPrint() {
  if (onPrint_) onPrint_(this);
  SendEventNotify(this, evPrint, nullptr);
}

// The data type is asked of the pipeline only behind IsDataValid, which ensures that there is a
// pipeline to ask.
void TppPrintable::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  aDrawCommand->SetTag(GetTag());
  aDrawCommand->SetBorder(border_);
  if (IsDataValid()) aDrawCommand->SetDataType(dataPipeline_->GetFieldDataType(dataField_));
}

// The caller owns the result. Null means that no class is set or that its object is no draw
// command.
TppDrawCommand* TppPrintable::NewDrawCommand() {
  // The class is checked once per class set: a draw command class makes
  // draw commands.
  if (drawCommandClass_ != checkedCommandClass_) {
    checkedCommandClass_ = drawCommandClass_;
    classMakesCommands_ = drawCommandClass_ && drawCommandClass_->InheritsFrom(TppDrawCommand::StaticClass());
  }
  if (!drawCommandClass_) return nullptr;
  TPersistent* made = drawCommandClass_->Create(nullptr);
  if (classMakesCommands_) return static_cast<TppDrawCommand*>(made);
  // The class did not pass the check, so the object itself is tested. It was created without an
  // owner; the holder frees it unless it proves to be a draw command and is released to the
  // caller.
  TComponentPtr<TComponent> holder(dynamic_cast<TComponent*>(made));
  auto* command = dynamic_cast<TppDrawCommand*>(holder.get());
  if (command) holder.release();
  return command;
}

// An existing handler is kept, so the call can be repeated; CreateDrawCommand does so after each
// point where other code may have made the command clickable.
void TppPrintable::LinkClick(TppDrawCommand* aCommand) {
  // Only a clickable command is ever clicked (the page lists those): the
  // others keep just the component they came from, without a handler.
  if (!aCommand->GetClickable() || aCommand->GetOnClick()) return;
  // The handler captures a copy of the shared cell, not the component's address: the command may
  // live on in its page after the component is gone, and the cell then holds null.
  aCommand->SetOnClick(TNotifyEvent([self = self_](TObject* aSender) {
                         if (*self) (*self)->DrawCommandClick(aSender);
                       }),
                       this);
}

void TppPrintable::CreateDrawCommand(TppPage* aPage) {
  // The holder frees the command if a handler throws before the page has taken it, or at the end
  // when there is no page. Without a page, handlers must not keep the command after they return.
  TComponentPtr<TComponent> holder(NewDrawCommand());
  auto* command = static_cast<TppDrawCommand*>(holder.get());
  if (!command) return;
  PropertiesToDrawCommand(command);
  command->SetClickable(static_cast<bool>(onDrawCommandClick_) || HasEventListener(evDrawCommandClick));
  // The empty handler clears whatever was set and records this component as the command's origin,
  // even when the command never becomes clickable.
  command->SetOnClick(TNotifyEvent(), this);
  LinkClick(command);
  if (aPage)
    if (TppPageDef* pageDef = aPage->GetPageDef()) command->SetPagePrintableArea(pageDef->GetmmPrintableRect());
  if (onDrawCommandCreate_) {
    onDrawCommandCreate_(this, command);
    LinkClick(command);  // the handler may have made it clickable
  }
  if (aPage) {
    command->SetPage(aPage);  // the page owns it from now on
    holder.release();
  }
  // The parameter list costs work for every command created, so it is built only when a listener
  // wants the event.
  if (!ppEventHeard(*this, evDrawCommandCreate)) return;
  std::unique_ptr<TraParamList> params = ppCreateEventParamList(this, "OnDrawCommandCreate");
  TObject* commandObject = command;
  // The list is bound to the address of a local variable, so it must not be used after this
  // function returns.
  if (params) params->BindParam(params->IndexOfParam("aDrawCommand"), &commandObject);
  SendEventNotify(this, evDrawCommandCreate, params.get());
  LinkClick(command);
}

bool ppEventHeard(const TppCommunicator& aSender, Integer aEventID) {
  const Integer count = aSender.GetEventListenerCount();
  for (Integer i = 0; i < count; ++i)
    if (aSender.GetEventListener(i)->GetEventSet().Contains(aEventID)) return true;
  return false;
}

void TppPrintable::DrawCommandClick(TObject* aDrawCommand) {
  // Null fails the cast as well. The component's own handler then runs before the event listeners,
  // as in DoOnPrint.
  if (!dynamic_cast<TppDrawCommand*>(aDrawCommand)) return;
  if (onDrawCommandClick_) onDrawCommandClick_(this, aDrawCommand);
  std::unique_ptr<TraParamList> params = ppCreateEventParamList(this, "OnDrawCommandClick");
  TObject* commandObject = aDrawCommand;
  if (params) params->BindParam(params->IndexOfParam("aDrawCommand"), &commandObject);
  SendEventNotify(this, evDrawCommandClick, params.get());
}

// ---- versions and streams --------------------------------------------------------------------

void TppPrintable::ConvertVersion(Integer aVersion) {
  // Each step applies to streams older than its version: 1200 takes all three, 2500 only the user
  // name, 3530 none. It must run once per load, as a second run would treat lengths already
  // converted as pixels and enlarge them again.
  if (aVersion < 1270) dataField_ = legacyReportField_;
  if (aVersion < 2097) {
    mmLeft_ = FromPixels(mmLeft_, false);
    mmTop_ = FromPixels(mmTop_, true);
    mmWidth_ = FromPixels(mmWidth_, false);
    mmHeight_ = FromPixels(mmHeight_, true);
  }
  if (aVersion < 3530) SetUserName(GetName());
}

void TppPrintable::WriteMM(TWriter& aWriter, Integer aValue) { aWriter.WriteInteger(aValue); }

void TppPrintable::DefineProperties(TFiler& aFiler) {
  TppCacheable::DefineProperties(aFiler);
  // With an ancestor, only values that differ from it are written. Without one, the four lengths
  // are written every time, zero included, and the pipeline name only when a pipeline is set.
  const auto* ancestor = dynamic_cast<const TppPrintable*>(aFiler.Ancestor);
  const bool pipelineDiffers =
      ancestor ? (ancestor->dataPipeline_ != dataPipeline_) : dataPipeline_ != nullptr;
  // Reading keeps only the name; ResolveDataPipeline turns it into a pipeline later. An empty name
  // is written when the ancestor has a pipeline and this component has none.
  aFiler.DefineProperty(
      "DataPipelineName", [this](TReader& r) { dataPipelineName_ = r.ReadString(); },
      [this](TWriter& w) { w.WriteString(dataPipeline_ ? dataPipeline_->GetName() : std::string()); },
      pipelineDiffers);
  aFiler.DefineProperty(
      "mmHeight", [this](TReader& r) { mmHeight_ = CheckStoredSize(ppReadIntegerValue(r), "mmHeight"); },
      [this](TWriter& w) { WriteMM(w, mmHeight_); }, !ancestor || ancestor->mmHeight_ != mmHeight_);
  aFiler.DefineProperty(
      "mmLeft", [this](TReader& r) { mmLeft_ = ppReadIntegerValue(r); },
      [this](TWriter& w) { WriteMM(w, mmLeft_); }, !ancestor || ancestor->mmLeft_ != mmLeft_);
  aFiler.DefineProperty(
      "mmTop", [this](TReader& r) { mmTop_ = ppReadIntegerValue(r); },
      [this](TWriter& w) { WriteMM(w, mmTop_); }, !ancestor || ancestor->mmTop_ != mmTop_);
  aFiler.DefineProperty(
      "mmWidth", [this](TReader& r) { mmWidth_ = CheckStoredSize(ppReadIntegerValue(r), "mmWidth"); },
      [this](TWriter& w) { WriteMM(w, mmWidth_); }, !ancestor || ancestor->mmWidth_ != mmWidth_);
  // Legacy values: read and dropped, or kept for ConvertVersion.
  for (const char* ignored : {"DataSource", "OnFormatText", "Region"})
    aFiler.DefineProperty(ignored, [](TReader& r) { r.ReadIdent(); }, nullptr, false);
  aFiler.DefineProperty(
      "ReportField", [this](TReader& r) { legacyReportField_ = r.ReadString(); }, nullptr, false);
  // The dropped value must still be read with its own type, or the reader would carry on from the
  // wrong place in the stream.
  aFiler.DefineProperty("ParentDataSource", [](TReader& r) { r.ReadBoolean(); }, nullptr, false);
  // Read but never written. Going through SetAlignment sets textAlignment_ as well; an unknown
  // word changes nothing.
  aFiler.DefineProperty(
      "Alignment",
      [this](TReader& r) {
        const std::string ident = r.ReadIdent();
        if (SameText(ident, "taLeftJustify")) SetAlignment(taLeftJustify);
        else if (SameText(ident, "taRightJustify")) SetAlignment(taRightJustify);
        else if (SameText(ident, "taCenter")) SetAlignment(taCenter);
      },
      nullptr, false);
}

void TppPrintable::ReadState(TReader& aReader) {
  // The name has to be picked out before the inherited call reads the properties. It is kept so
  // that ResolveDataPipeline can still make the link if the reference itself finds no pipeline.
  if (IsDataAware()) {
    std::string ident;
    if (TppHReaderUtils::PeekIdentProperty(aReader, "DataPipeline", ident)) dataPipelineName_ = ident;
  }
  TppCacheable::ReadState(aReader);
}

void TppPrintable::Loaded() {
  // The renaming exception ends with loading, so a flag left set would affect a later load.
  if ((GetState() & pstRenameWhileLoading) != 0) RemoveState(pstRenameWhileLoading);
  TppCacheable::Loaded();
}

// ---- TraTppPrintableRTTI -------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppPrintableRTTI, TraTppRelativeRTTI, nullptr)

namespace {
// The name must stay equal to the one looked up with IndexOfParam in CreateDrawCommand and
// DrawCommandClick.
void DeclareDrawCommandParams(TraParamList& aList) {
  aList.DeclareParam("aDrawCommand", rkObject, TObject::StaticClass());
}
}  // namespace

// The table is built on the first call and shared by later ones. Entries without a setter can only
// be read: mmLeft, for example, while Left and spLeft can also be set. The draw command event
// names must match those passed to ppCreateEventParamList.
const TraMemberTable& TraTppPrintableRTTI::Members() {
  using P = TppPrintable;
  static const TraMemberTable table =
      TraMembersOf<P>()
          .Property("Alignment", &P::GetAlignment, &P::SetAlignment).Listed()
          .Property("AutoSize", &P::GetAutoSize, &P::SetAutoSize).Listed()
          .Property("Caption", &P::GetCaption, &P::SetCaption).Listed()
          .Property("DataField", &P::GetDataField, &P::SetDataField).Listed()
          .Property("DataPipeline", &P::GetDataPipeline, &P::SetDataPipeline).Listed()
          .Property("DefaultPropHint", &P::GetDefaultPropHint).Listed()
          .Property("DefaultPropName", &P::GetDefaultPropName).Listed()
          .Property("DefaultPropEditType", &P::GetDefaultPropEditType).TypeName("TppPropEditType").Listed()
          .Property("Description", &P::GetDescription).Listed()
          .Property("DrawComponent", &P::GetDrawComponent).Listed()
          .Property("Font", [](P& p) -> TFont* { return p.GetFont(); }, &P::SetFont).Listed()
          .Property("GenerationComplete", &P::GetGenerationComplete).Listed()
          .Property("Height", &P::GetHeight, &P::SetHeight).Listed()
          .Property("Left", &P::GetLeft, &P::SetLeft).Listed()
          .Property("LookupPipeline", &P::GetLookupPipeline).Listed()
          .Property("mmLeft", &P::GetmmLeft).Listed()
          .Property("mmHeight", &P::GetmmHeight).Listed()
          .Property("mmTop", &P::GetmmTop).Listed()
          .Property("mmWidth", &P::GetmmWidth).Listed()
          .Property("OutOfSpace", &P::GetOutOfSpace).Listed()
          .Property("OverFlow", &P::GetOverFlow).Listed()
          .Property("ParentHeight", &P::GetParentHeight, &P::SetParentHeight).Listed()
          .Property("ParentWidth", &P::GetParentWidth, &P::SetParentWidth).Listed()
          .Property("ReprintOnOverFlow", &P::GetReprintOnOverFlow, &P::SetReprintOnOverFlow).Listed()
          .Property("ResetOnCompute", &P::GetResetOnCompute).Listed()
          .Property("ShiftWithParent", &P::GetShiftWithParent, &P::SetShiftWithParent).Listed()
          .Property("SpaceUsed", &P::GetSpaceUsed).Listed()
          .Property("spLeft", &P::GetspLeft, &P::SetspLeft).Listed()
          .Property("spHeight", &P::GetspHeight, &P::SetspHeight).Listed()
          .Property("spTop", &P::GetspTop, &P::SetspTop).Listed()
          .Property("spWidth", &P::GetspWidth, &P::SetspWidth).Listed()
          .Property("StretchWithParent", &P::GetStretchWithParent, &P::SetStretchWithParent).Listed()
          .Property("Text", &P::GetText, &P::SetText).Listed()
          .Property("Top", &P::GetTop, &P::SetTop).Listed()
          .Property("Units", &P::GetUnits, &P::SetUnits).Listed()
          .Property("Visible", &P::GetVisible, &P::SetVisible).Listed()
          .Property("Width", &P::GetWidth, &P::SetWidth).Listed()
          .Property("WordWrap", &P::GetWordWrap, &P::SetWordWrap).Listed()
          .Property("ZOrder", &P::GetZOrder).Listed()
          .Event("OnPrint", evPrint).Listed()
          .Event("OnDrawCommandCreate", evDrawCommandCreate, DeclareDrawCommandParams).Listed()
          .Event("OnDrawCommandClick", evDrawCommandClick, DeclareDrawCommandParams).Listed()
          .Table();
  return table;
}

namespace {
// Exists for its constructor, which runs during static initialisation, before the program's own
// code asks for the class.
const TraRegistration<TraTppPrintableRTTI> printableRTTIRegistration;
}  // namespace
