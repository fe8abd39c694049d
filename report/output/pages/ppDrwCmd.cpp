/*
 * Implements the draw commands that put texts, lines, shapes and images on a report page, and
 * registers their published properties so that pages can be archived and read back. Assign copies
 * fields and the contents of owned fonts, pens, brushes, string lists and pictures, so a copy
 * shares none of these objects with its source, while IsEqual first asks the base class and then
 * compares by value, dates and times excepted. Texts whose value depends on the finished page
 * change it later: look-ahead texts receive it through a communicator event, system variables and
 * calculations fetch it from their page in Recalculate. Static registration at the end makes the
 * classes known at start-up.
 */
#include "report/output/pages/ppDrwCmd.h"

#include "platform/core/Conversions.h"
#include "platform/core/TextUtils.h"
#include "platform/rtti/Filer.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/output/pages/ppPage.h"
#include "report/output/pages/ppRotatedText.h"

// The defaults given here must agree with the field initialisers in the class. A value equal to
// its default is left out of the stream, so reading keeps what the constructor set. If bandSaveNo_
// started at 5 while the default stayed 0, a stored 0 would be omitted and come back as 5.
FOLIAN_IMPLEMENT_CLASS(TppDrawText, TppDrawCommand, [](TClassBuilder<TppDrawText>& b) {
  using T = TppDrawText;
  b.Property("Angle", &T::GetAngle, &T::SetAngle);
  b.Property("AutoSize", &T::GetAutoSize, &T::SetAutoSize).Default(0);
  b.Property("Color", &T::GetColor, &T::SetColor).Type(ColorTypeInfo()).Default(clWhite);
  b.Property("Font", &T::GetFont, &T::SetFont);
  b.Property("ForceJustifyLastLine", &T::GetForceJustifyLastLine, &T::SetForceJustifyLastLine).Default(0);
  b.Property("IsMemo", &T::GetIsMemo, &T::SetIsMemo).Default(0);
  b.Property("Leading", &T::GetLeading, &T::SetLeading).Default(0);
  b.Property("TabStopPositions", &T::GetTabStopPositions, &T::SetTabStopPositions);
  b.Property("Text", &T::GetText, &T::SetText);
  b.Property("TextAlignment", &T::GetTextAlignment, &T::SetTextAlignment).Default(taLeftJustified);
  b.Property("Transparent", &T::GetTransparent, &T::SetTransparent).Default(0);
  b.Property("WordWrap", &T::GetWordWrap, &T::SetWordWrap).Default(0);
  b.Property("WrappedText", &T::GetWrappedText, &T::SetWrappedText);
  b.Property("BandSave", &T::GetBandSave, &T::SetBandSave).Default(0);
  b.Property("BandSaveNo", &T::GetBandSaveNo, &T::SetBandSaveNo).Default(0);
  b.Property("ComponentSave", &T::GetComponentSave, &T::SetComponentSave).Default(0);
  b.Property("ComponentSaveNo", &T::GetComponentSaveNo, &T::SetComponentSaveNo).Default(0);
  b.Property("SaveLength", &T::GetSaveLength, &T::SetSaveLength).Default(0);
})

FOLIAN_IMPLEMENT_CLASS(TppDrawVariable, TppDrawText, nullptr)

FOLIAN_IMPLEMENT_CLASS(TppDrawVar, TppDrawText, [](TClassBuilder<TppDrawVar>& b) {
  // Must match the initial value of varType_: a date variable is streamed without its type and
  // relies on the constructor to restore it.
  b.Property("VarType", &TppDrawVar::GetVarType, &TppDrawVar::SetVarType).Default(vtDate);
})

FOLIAN_IMPLEMENT_CLASS(TppDrawCalc, TppDrawText, [](TClassBuilder<TppDrawCalc>& b) {
  b.Property("CalcType", &TppDrawCalc::GetCalcType, &TppDrawCalc::SetCalcType).Default(ctDate);
})

FOLIAN_IMPLEMENT_CLASS(TppDrawLine, TppDrawCommand, [](TClassBuilder<TppDrawLine>& b) {
  using T = TppDrawLine;
  b.Property("DataType", &T::GetDataType, &T::SetDataType).Default(dtGraphic);
  b.Property("LinePosition", &T::GetLinePosition, &T::SetLinePosition).Default(lpTop);
  b.Property("LineStyle", &T::GetLineStyle, &T::SetLineStyle).Default(lsSingle);
  b.Property("Pen", &T::GetPen, &T::SetPen);
  b.Property("Weight", &T::GetWeight, &T::SetWeight);
})

FOLIAN_IMPLEMENT_CLASS(TppDrawShape, TppDrawCommand, [](TClassBuilder<TppDrawShape>& b) {
  using T = TppDrawShape;
  b.Property("DataType", &T::GetDataType, &T::SetDataType).Default(dtGraphic);
  b.Property("Brush", &T::GetBrush, &T::SetBrush);
  b.Property("Pen", &T::GetPen, &T::SetPen);
  b.Property("ShapeType", &T::GetShapeType, &T::SetShapeType).Default(stRectangle);
  b.Property("XCornerRound", &T::GetXCornerRound, &T::SetXCornerRound).Default(0);
  b.Property("YCornerRound", &T::GetYCornerRound, &T::SetYCornerRound).Default(0);
})

FOLIAN_IMPLEMENT_CLASS(TppDrawImage, TppDrawCommand, [](TClassBuilder<TppDrawImage>& b) {
  using T = TppDrawImage;
  b.Property("DataType", &T::GetDataType, &T::SetDataType).Default(dtGraphic);
  b.Property("Center", &T::GetCenter, &T::SetCenter).Default(0);
  b.Property("MaintainAspectRatio", &T::GetMaintainAspectRatio, &T::SetMaintainAspectRatio).Default(0);
  b.Property("Picture", &T::GetPicture, &T::SetPicture);
  b.Property("Scale", &T::GetScale, &T::SetScale).Default(0);
  b.Property("Stretch", &T::GetStretch, &T::SetStretch).Default(0);
  b.Property("Transparent", &T::GetTransparent, &T::SetTransparent).Default(0);
  b.Property("DirectDraw", &T::GetDirectDraw, &T::SetDirectDraw).Default(0);
  b.Property("ImageName", &T::GetImageName, &T::SetImageName);
})

FOLIAN_IMPLEMENT_CLASS(TraTppDrawTextRTTI, TraTppDrawCommandRTTI, nullptr)

namespace {

// Compares contents, not pointers, because each command owns its own font object and two equal
// texts still hold different pointers. Both arguments must be non-null.
bool SameFont(const TFont* a, const TFont* b) {
  return a->GetName() == b->GetName() && a->GetSize() == b->GetSize() && a->GetStyle() == b->GetStyle();
}

bool SamePen(const TPen* a, const TPen* b) {
  return a->GetColor() == b->GetColor() && a->GetStyle() == b->GetStyle() && a->GetWidth() == b->GetWidth();
}

// The parameter aName of a look-ahead event, of the storage type T.
template <class T>
T FetchParam(const TraParamList* aParams, const char* aName, TraRTTIKind aKind) {
  // The value is held in a local because std::get_if returns a pointer into it. The stored type
  // must be exactly T; nothing is converted, so a number sent as a string ends in RaiseWrongValue.
  // That call has to raise, since the pointer is dereferenced right after it.
  const TraValue v = aParams->FetchParamValue(aName);
  const T* p = std::get_if<T>(&v);
  if (!p) ppRTTIDetail::RaiseWrongValue(aKind);
  return *p;
}

}  // namespace

// ---- TppDrawText ------------------------------------------------------------------------

TppDrawText::TppDrawText(TComponent* aOwner)
    : TppDrawCommand(aOwner),
      font_(std::make_unique<TppFont>()),
      wrappedText_(std::make_unique<TStringList>()),
      tabStopPositions_(std::make_unique<TStringList>()) {}

TppDrawText::~TppDrawText() { SetSourceComponent(nullptr); }

void TppDrawText::SetFont(TFont* aFont) {
  if (aFont) font_->Assign(aFont);
}

// Copies the lines into the command's own list, so the caller keeps its list and may change or
// free it afterwards; nullptr leaves the present tab stops as they are.
void TppDrawText::SetTabStopPositions(TStrings* aValue) {
  if (aValue) tabStopPositions_->Assign(*aValue);
}

void TppDrawText::SetWrappedText(TStrings* aValue) {
  if (aValue) wrappedText_->Assign(*aValue);
}

void TppDrawText::SetAlignment(TAlignment aValue) {
  // Returning early keeps full justification intact. A fully justified text has alignment_ at
  // taLeftJustify, so setting taLeftJustify again stops here and textAlignment_ stays fully
  // justified; without this test it would fall to taLeftJustified.
  if (aValue == alignment_) return;
  alignment_ = aValue;
  switch (aValue) {
    case taRightJustify: textAlignment_ = taRightJustified; break;
    case taCenter: textAlignment_ = taCentered; break;
    default: textAlignment_ = taLeftJustified; break;
  }
}

// Writes alignment_ directly instead of calling SetAlignment, which would map the value back and
// turn full justification into plain left alignment.
void TppDrawText::SetTextAlignment(TppTextAlignment aValue) {
  if (aValue == textAlignment_) return;
  textAlignment_ = aValue;
  switch (aValue) {
    case taRightJustified: alignment_ = taRightJustify; break;
    case taCentered: alignment_ = taCenter; break;
    default: alignment_ = taLeftJustify; break;  // full justification included
  }
}

bool TppDrawText::GetScreenBounds(double aHScale, double aVScale, TRect& aBounds) const {
  // The scales are compared exactly, so callers must pass the same doubles that were stored.
  // Bounds stored for 1.5 by 1.5 are refused for 1.5 by 2.0, and aBounds is then left untouched. A
  // stored horizontal scale of 0 marks the bounds as unset, whatever the vertical one is.
  if (screenBoundsHScale_ == 0 || screenBoundsHScale_ != aHScale || screenBoundsVScale_ != aVScale) return false;
  aBounds = screenBounds_;
  return true;
}

void TppDrawText::SetScreenBounds(const TRect& aBounds, double aHScale, double aVScale) {
  screenBounds_ = aBounds;
  screenBoundsHScale_ = aHScale;
  screenBoundsVScale_ = aVScale;
}

void TppDrawText::SetSourceComponent(TComponent* aValue) {
  if (aValue == sourceComponent_) return;
  TComponent* old = sourceComponent_;
  // The field changes before Relink runs, because Links reads it: from here on Links answers for
  // the new component and no longer for the old one on account of this field.
  sourceComponent_ = aValue;
  Relink(old, aValue);
}

void TppDrawText::Notification(TComponent* aComponent, TOperation aOperation) {
  TppDrawCommand::Notification(aComponent, aOperation);
  // Clears the field directly, without Relink, as the component is already being removed. Leaving
  // it set would keep a dangling pointer that TppDrawVar::Recalculate reads later.
  if (aOperation == opRemove && aComponent == sourceComponent_) sourceComponent_ = nullptr;
}

std::string TppDrawText::GetSaveOrderKey() const {
  // Padding to eight places makes plain string order agree with numeric order. Band 2 gives seven
  // spaces and "2", band 10 six spaces and "10", so 2 sorts before 10, which unpadded text would
  // reverse. The component number decides within one band. This holds for non-negative numbers of
  // up to eight digits; longer ones widen the key and break the order.
  return Format("%8d", {bandSaveNo_}) + Format("%8d", {componentSaveNo_});
}

bool TppDrawText::IsEqual(const TppDrawCommand* aCommand) const {
  if (!TppDrawCommand::IsEqual(aCommand)) return false;
  const auto* t = dynamic_cast<const TppDrawText*>(aCommand);
  if (!t) return false;
  // The string lists are compared as joined text, so the order of the lines counts as well as
  // their content.
  return alignment_ == t->alignment_ && textAlignment_ == t->textAlignment_ &&
         forceJustifyLastLine_ == t->forceJustifyLastLine_ && autoSize_ == t->autoSize_ &&
         color_ == t->color_ && SameFont(font_.get(), t->font_.get()) && isMemo_ == t->isMemo_ &&
         leading_ == t->leading_ && saveLength_ == t->saveLength_ && text_ == t->text_ &&
         transparent_ == t->transparent_ && tabStopPositions_->GetText() == t->tabStopPositions_->GetText() &&
         wordWrap_ == t->wordWrap_ && wrappedText_->GetText() == t->wrappedText_->GetText();
}

void TppDrawText::Assign(const TPersistent* aSource) {
  TppDrawCommand::Assign(aSource);
  const auto* t = dynamic_cast<const TppDrawText*>(aSource);
  // A source that is not a text has supplied the base fields by now, and the text fields keep
  // their values.
  if (!t) return;
  // Both alignments are copied as fields, here and further down, rather than through their
  // setters. Each setter overwrites the other field, and going through SetAlignment last would
  // lose full justification.
  alignment_ = t->alignment_;
  angle_ = t->angle_;
  autoSize_ = t->autoSize_;
  color_ = t->color_;
  font_->Assign(t->font_.get());
  isMemo_ = t->isMemo_;
  leading_ = t->leading_;
  rotatedOriginLeft_ = t->rotatedOriginLeft_;
  rotatedOriginTop_ = t->rotatedOriginTop_;
  text_ = t->text_;
  transparent_ = t->transparent_;
  wordWrap_ = t->wordWrap_;
  wrappedText_->Assign(*t->wrappedText_);
  tabStopPositions_->Assign(*t->tabStopPositions_);
  screenFontHeight_ = t->screenFontHeight_;
  screenLineHeight_ = t->screenLineHeight_;
  screenTextWidth_ = t->screenTextWidth_;
  screenBounds_ = t->screenBounds_;
  screenBoundsHScale_ = t->screenBoundsHScale_;
  screenBoundsVScale_ = t->screenBoundsVScale_;
  screenLine_ = t->screenLine_;
  screenLineStart_ = t->screenLineStart_;
  screenLineWidth_ = t->screenLineWidth_;
  bandSave_ = t->bandSave_;
  bandSaveNo_ = t->bandSaveNo_;
  // Goes through the setter, unlike the plain fields around it, so that Relink runs for the copy
  // too and the copy has its own link to the component.
  SetSourceComponent(t->sourceComponent_);
  componentSave_ = t->componentSave_;
  componentSaveNo_ = t->componentSaveNo_;
  forceJustifyLastLine_ = t->forceJustifyLastLine_;
  textAlignment_ = t->textAlignment_;
  saveLength_ = t->saveLength_;
}

void TppDrawText::DefineProperties(TFiler& aFiler) {
  TppDrawCommand::DefineProperties(aFiler);
  const bool rotated = angle_ != 0;
  aFiler.DefineProperty(
      "RotatedOriginLeft", [this](TReader& r) { rotatedOriginLeft_ = r.ReadInteger(); },
      [this](TWriter& w) { w.WriteInteger(rotatedOriginLeft_); }, rotated);
  aFiler.DefineProperty(
      "RotatedOriginTop", [this](TReader& r) { rotatedOriginTop_ = r.ReadInteger(); },
      [this](TWriter& w) { w.WriteInteger(rotatedOriginTop_); }, rotated);
  // Older pages stored the alignment as TAlignment; it is read, never written.
  aFiler.DefineProperty(
      "Alignment",
      [this](TReader& r) {
        // The identifier goes through SetAlignment so that textAlignment_ follows the old value.
        // One that matches none of the three names is consumed and leaves both alignments
        // unchanged.
        const std::string ident = r.ReadIdent();
        if (SameText(ident, "taLeftJustify")) SetAlignment(taLeftJustify);
        else if (SameText(ident, "taCenter")) SetAlignment(taCenter);
        else if (SameText(ident, "taRightJustify")) SetAlignment(taRightJustify);
      },
      nullptr, false);
}

// ---- TppDrawVariable -------------------------------------------------------------------

TppDrawVariable::TppDrawVariable(TComponent* aOwner) : TppDrawText(aOwner) {}

// The auxiliary communicator is an owned component: Free frees it with the
// other owned components before this destructor runs, and a plain delete
// frees it in the component destructor afterwards. Either way it is gone
// before anything could deliver to it again, so nothing is freed here.
TppDrawVariable::~TppDrawVariable() = default;

void TppDrawVariable::Destroying() {
  // Stop listening while the whole command still exists.
  SetLookAhead(false);
  TppDrawText::Destroying();
}

void TppDrawVariable::SetLookAhead(bool aValue) {
  lookAhead_ = aValue;
  if (!aValue) {
    if (communicator_) {
      TppCommunicator* c = communicator_;
      // The field is cleared before Free, so code that runs during the freeing and asks this
      // command finds no communicator instead of one half destroyed.
      communicator_ = nullptr;
      c->Free();
    }
    return;
  }
  // Setting True again keeps the existing communicator together with its event set. A command that
  // has stopped listening after a foreign key therefore stays stopped; it takes False and then
  // True to get a fresh communicator that listens again.
  if (!communicator_) {
    communicator_ = new TppCommunicator(this);
    communicator_->SetEventSet({evLookAheadValue});
    // Capturing this is sound because the communicator is owned by the command and is freed in
    // Destroying or with the command's other owned components.
    communicator_->SetOnEventNotify([this](TObject*, TppCommunicator*, Integer aEventID, TraParamList* aParams) {
      LookAheadValue(aEventID, aParams);
    });
  }
}

void TppDrawVariable::LookAheadValue(Integer aEventID, TraParamList* aParams) {
  if (aEventID != evLookAheadValue || !aParams || !communicator_) return;
  const std::string key = FetchParam<std::string>(aParams, "aLookAheadKey", rkString);
  // Emptying the event set ends the listening but leaves lookAhead_ True. From then on IsDependent
  // still answers True while Recalculate answers False, and the text last received stays.
  if (key != lookAheadKey_) {
    // A value for another key: this command's value will not come this way.
    communicator_->SetEventSet({});
    return;
  }
  const Integer sequenceNo = FetchParam<Integer>(aParams, "aTraversalCount", rkInteger);
  // Accepts strictly rising numbers. With sequenceNo_ at its initial 0, count 1 is taken, a second
  // 1 is ignored, 3 is taken and a late 2 is ignored, so the text does not go back to an older
  // value.
  if (sequenceNo <= sequenceNo_) return;
  // The text is fetched before the number is stored. If "aText" has the wrong type and raises,
  // sequenceNo_ keeps its old value and a correct event with the same count can still be accepted.
  SetText(FetchParam<std::string>(aParams, "aText", rkString));
  sequenceNo_ = sequenceNo;
}

bool TppDrawVariable::Recalculate() {
  // Nothing is computed here: the text arrives through LookAheadValue, and the result just tells
  // whether it may still change.
  return lookAhead_ && communicator_ && !communicator_->GetEventSet().Empty();
}

bool TppDrawVariable::IsEqual(const TppDrawCommand* aCommand) const { return TppDrawText::IsEqual(aCommand); }

void TppDrawVariable::Assign(const TPersistent* aSource) {
  TppDrawText::Assign(aSource);
  const auto* v = dynamic_cast<const TppDrawVariable*>(aSource);
  if (!v) return;
  lookAheadKey_ = v->lookAheadKey_;
  // The copy holds the source's text, so it also takes the sequence number
  // that text came with: an older value must not replace it in the copy.
  sequenceNo_ = v->sequenceNo_;
  // Must come before the lines below: with True it guarantees that communicator_ exists, with
  // False it frees the one this command had, and the next test then returns.
  SetLookAhead(v->lookAhead_);
  if (!lookAhead_ || !v->communicator_) return;
  // Replaces the event set that SetLookAhead gave a new communicator. If the source has already
  // stopped listening its set is empty, and the copy must not start waiting again for a value that
  // has passed.
  communicator_->SetEventSet(v->communicator_->GetEventSet());
  for (Integer i = 0; i < v->communicator_->GetNotifyLinkCount(); ++i)
    v->communicator_->GetNotifyLink(i)->AddEventNotify(communicator_);
}

// ---- TppDrawVar -----------------------------------------------------------------------------

namespace {

bool IsDateTimeVar(TppVarType aType) {
  return aType == vtDate || aType == vtDateTime || aType == vtPrintDateTime || aType == vtTime;
}

// The DisplayFormat of a text component, read through the script bridge;
// empty when it has none.
std::string DisplayFormatOf(TComponent* aComponent) {
  // The lookup uses the component's runtime class. An unregistered class, a property that cannot
  // be read and a value that is not a string all lead to the empty format, so the caller needs no
  // separate error path.
  const TraRTTI* wrapper = TraRTTIClassRegistry::FindRTTIClass(aComponent->ClassType());
  TraValue value;
  if (!wrapper || !wrapper->ReadPropertyValue(aComponent, "DisplayFormat", value)) return {};
  const std::string* s = std::get_if<std::string>(&value);
  return s ? *s : std::string();
}

}  // namespace

TppDrawVar::TppDrawVar(TComponent* aOwner) : TppDrawText(aOwner) {}

bool TppDrawVar::IsDependent() const {
  switch (varType_) {
    case vtPageCount: case vtPageSet: case vtPageSetDesc: case vtPageNo: case vtPageNoDesc:
      return true;
    default:
      return false;
  }
}

bool TppDrawVar::Recalculate() {
  TppPage* page = GetPage();
  // A command that is not on a page has no page number or count to read, so it keeps its text and
  // answers False, as the date and time kinds do.
  if (!page || !IsDependent()) return false;
  // Plain numbers can use the source's own format. On page 3 of 12, vtPageNo formats 3 and
  // vtPageCount formats 12 as integers. Page sets and the descriptive kinds combine more than one
  // number or words and go to the system-variable formatter below, as do numbers without a source.
  // The source is not a published property, so a command just read from an archive starts on that
  // path.
  if (GetSourceComponent() && (varType_ == vtPageCount || varType_ == vtPageNo)) {
    const Integer value = varType_ == vtPageCount ? page->GetPageCount() : page->GetPageNo();
    SetText(ppFormatValue(DisplayFormatOf(GetSourceComponent()), dtInteger, Variant(value)));
    return true;
  }
  // The formatter gets the current text in a local variable, and what it leaves there is stored
  // afterwards. True is returned even when the text comes out the same.
  std::string text = GetText();
  ppFormatSystemVariable(varType_, page->GetPageNo(), page->GetPageCount(), text, true,
                         page->GetLanguageIndex(), page->GetPrintDateTime());
  SetText(text);
  return true;
}

bool TppDrawVar::IsEqual(const TppDrawCommand* aCommand) const {
  // The cast also covers nullptr, which yields a null v and the answer False. The date branch does
  // not reach the base comparison, so position, font and text play no part in it: a vtDate command
  // equals a vtTime one elsewhere on the page, but not a vtPageNo one.
  const auto* v = dynamic_cast<const TppDrawVar*>(aCommand);
  // Dates and times differ from run to run; any two of them count as equal.
  if (IsDateTimeVar(varType_)) return v && IsDateTimeVar(v->varType_);
  return TppDrawText::IsEqual(aCommand) && v && v->varType_ == varType_;
}

void TppDrawVar::Assign(const TPersistent* aSource) {
  TppDrawText::Assign(aSource);
  if (const auto* v = dynamic_cast<const TppDrawVar*>(aSource)) varType_ = v->varType_;
}

// ---- TppDrawCalc ----------------------------------------------------------------------------

TppDrawCalc::TppDrawCalc(TComponent* aOwner) : TppDrawText(aOwner) {}

bool TppDrawCalc::Recalculate() {
  TppPage* page = GetPage();
  if (!page) return false;
  // IsDependent answers True for every calculation type, so this test is what separates the
  // page-based types from the others, whose text stays as it was made.
  if (calcType_ != ctPageCount && calcType_ != ctPageSet && calcType_ != ctPageSetDesc) return false;
  std::string text = GetText();
  ppGetSystemVariableText(ppConvertCalcTypeToVarType(calcType_), page->GetPageNo(), page->GetPageCount(),
                          text, true, page->GetLanguageIndex(), page->GetPrintDateTime());
  SetText(text);
  return true;
}

void TppDrawCalc::Assign(const TPersistent* aSource) {
  TppDrawText::Assign(aSource);
  if (const auto* c = dynamic_cast<const TppDrawCalc*>(aSource)) calcType_ = c->calcType_;
}

// ---- TppDrawLine ----------------------------------------------------------------------------

TppDrawLine::TppDrawLine(TComponent* aOwner) : TppDrawCommand(aOwner), pen_(std::make_unique<TPen>()) {
  // Matches the default registered for DataType. The value is not streamed when it equals that
  // default, so a line read back depends on this call to be graphic.
  SetDataType(dtGraphic);
}

TppDrawLine::~TppDrawLine() = default;

void TppDrawLine::SetPen(TPen* aPen) {
  if (aPen) pen_->Assign(aPen);
}

bool TppDrawLine::IsEqual(const TppDrawCommand* aCommand) const {
  if (!TppDrawCommand::IsEqual(aCommand)) return false;
  const auto* l = dynamic_cast<const TppDrawLine*>(aCommand);
  return l && linePosition_ == l->linePosition_ && lineStyle_ == l->lineStyle_ && SamePen(pen_.get(), l->pen_.get());
}

void TppDrawLine::Assign(const TPersistent* aSource) {
  TppDrawCommand::Assign(aSource);
  const auto* l = dynamic_cast<const TppDrawLine*>(aSource);
  if (!l) return;
  linePosition_ = l->linePosition_;
  lineStyle_ = l->lineStyle_;
  pen_->Assign(l->pen_.get());
  weight_ = l->weight_;
}

// ---- TppDrawShape ---------------------------------------------------------------------------

TppDrawShape::TppDrawShape(TComponent* aOwner)
    : TppDrawCommand(aOwner), brush_(std::make_unique<TBrush>()), pen_(std::make_unique<TPen>()) {
  SetDataType(dtGraphic);
}

TppDrawShape::~TppDrawShape() = default;

// Copies into the shape's own brush, so the caller keeps ownership of aBrush; nullptr changes
// nothing.
void TppDrawShape::SetBrush(TBrush* aBrush) {
  if (aBrush) brush_->Assign(aBrush);
}

void TppDrawShape::SetPen(TPen* aPen) {
  if (aPen) pen_->Assign(aPen);
}

bool TppDrawShape::IsEqual(const TppDrawCommand* aCommand) const {
  if (!TppDrawCommand::IsEqual(aCommand)) return false;
  const auto* s = dynamic_cast<const TppDrawShape*>(aCommand);
  return s && brush_->GetColor() == s->brush_->GetColor() && brush_->GetStyle() == s->brush_->GetStyle() &&
         SamePen(pen_.get(), s->pen_.get()) && shapeType_ == s->shapeType_ &&
         xCornerRound_ == s->xCornerRound_ && yCornerRound_ == s->yCornerRound_;
}

void TppDrawShape::Assign(const TPersistent* aSource) {
  TppDrawCommand::Assign(aSource);
  const auto* s = dynamic_cast<const TppDrawShape*>(aSource);
  if (!s) return;
  brush_->Assign(s->brush_.get());
  pen_->Assign(s->pen_.get());
  shapeType_ = s->shapeType_;
  xCornerRound_ = s->xCornerRound_;
  yCornerRound_ = s->yCornerRound_;
}

// ---- TppDrawImage ---------------------------------------------------------------------------

TppDrawImage::TppDrawImage(TComponent* aOwner) : TppDrawCommand(aOwner), picture_(std::make_unique<TPicture>()) {
  SetDataType(dtGraphic);
  // GetPicture hands out the picture itself, so callers can change it without going through
  // SetPicture. This handler drops the cached bitmap in that case too, and GetDrawBitmap does not
  // return the old image.
  picture_->SetOnChange([this](TObject* aSender) { PictureChanged(aSender); });
}

TppDrawImage::~TppDrawImage() {
  drawBitmap_.reset();
  // Detached before the members are destroyed. drawBitmap_ is declared after picture_ and so is
  // destroyed first; a change notice raised while the picture is torn down would otherwise reach a
  // member that no longer exists.
  picture_->SetOnChange(nullptr);
}

void TppDrawImage::PictureChanged(TObject*) { drawBitmap_.reset(); }

void TppDrawImage::SetPicture(TPicture* aPicture) {
  // The platform's bitmaps are device-independent already, so a copied
  // bitmap needs no conversion before devices stretch it.
  if (aPicture) picture_->Assign(aPicture);
  drawBitmap_.reset();
}

bool TppDrawImage::IsEqual(const TppDrawCommand* aCommand) const { return TppDrawCommand::IsEqual(aCommand); }

void TppDrawImage::Assign(const TPersistent* aSource) {
  TppDrawCommand::Assign(aSource);
  const auto* i = dynamic_cast<const TppDrawImage*>(aSource);
  if (!i) return;
  center_ = i->center_;
  maintainAspectRatio_ = i->maintainAspectRatio_;
  // The cached bitmap is not copied. SetPicture drops the one this command had, and the next
  // GetDrawBitmap builds a new one if the graphic needs it.
  SetPicture(i->picture_.get());
  scale_ = i->scale_;
  stretch_ = i->stretch_;
  transparent_ = i->transparent_;
  directDraw_ = i->directDraw_;
  imageName_ = i->imageName_;
}

// The caller does not own the result: it belongs to the picture or to the cache, and must not be
// kept beyond the next change of the picture.
TBitmap* TppDrawImage::GetDrawBitmap() {
  TGraphic* graphic = picture_->GetGraphic();
  if (!graphic || dynamic_cast<TMetafile*>(graphic)) return nullptr;
  if (auto* bitmap = dynamic_cast<TBitmap*>(graphic)) return bitmap;
  if (drawBitmap_) return drawBitmap_.get();
  const Integer width = graphic->GetWidth();
  const Integer height = graphic->GetHeight();
  auto bitmap = std::make_unique<TBitmap>();
  // Captures the pointer variable by reference, so the second call sets up the replacement bitmap
  // and not the one it replaced.
  auto setUp = [&] {
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(width, height);
  };
  try {
    setUp();
    bitmap->GetCanvas()->Draw(0, 0, graphic);
  } catch (const Exception&) {
    try {
      // Starts again with a new bitmap, because the failed attempt may have left the first one
      // partly drawn or not fully set up.
      bitmap = std::make_unique<TBitmap>();
      setUp();
      bitmap->GetCanvas()->StretchDraw(Rect(0, 0, width, height), graphic);
    } catch (const Exception&) {
      // Nothing has been cached at this point, so a later call tries both ways of drawing again.
      return nullptr;
    }
  }
  drawBitmap_ = std::move(bitmap);
  return drawBitmap_.get();
}

// ---- drawing routines -----------------------------------------------------------------------

Single ppMMThousandthsToInches(Integer aValue) { return ppFromMMThousandths(aValue, utInches, false, nullptr); }

TppRotatedFont ppCreateRotatedFont(TFont* aFont, Integer aAngle) {
  TppRotatedFont f;
  f.FaceName = aFont->GetName();
  // The cast makes the division a floating-point one, so the result is rounded and not cut off.
  // Size 11 at 96 pixels per inch gives 14.67 and a height of -15, where integer division would
  // give -14; size 12 gives exactly -16.
  f.Height = -static_cast<Integer>(Round(static_cast<Extended>(aFont->GetSize()) * aFont->GetPixelsPerInch() / 72));
  f.Width = 0;
  // An angle of 45 becomes 450. The angle is not reduced to one turn, so 360 is passed on as 3600.
  f.Escapement = aAngle * 10;
  f.Orientation = aAngle * 10;
  f.CharSet = DEFAULT_CHARSET;
  const TFontStyles style = aFont->GetStyle();
  f.Weight = style.Contains(fsBold) ? 700 : 0;
  f.Italic = style.Contains(fsItalic);
  f.Underline = style.Contains(fsUnderline);
  f.StrikeOut = style.Contains(fsStrikeOut);
  return f;
}

void ppDrawRotatedText(TCanvas* aCanvas, TFont* aFont, Integer aX, const std::string& aText, Integer aAngle,
                       Integer aY) {
  if (!aCanvas || !aFont) return;
  // Unclipped: the clip rectangle is the canvas's own (the whole device).
  TppRotatedText::DrawText(aCanvas, aFont, aText, aAngle, aX, aY, aCanvas->GetClipRect());
}

// ---- script bridge ----------------------------------------------------------------------------

TClass TraTppDrawTextRTTI::DescribedClass() const { return TppDrawText::StaticClass(); }

// ---- unit registration ----------------------------------------------------------------------

namespace {
// Registers the kinds (so archived pages can be read back) and the bridge
// once, however many registrars run; the last one out removes them.
int drawCommandUnitCount = 0;

struct TppDrwCmdRegistration {
  TppDrwCmdRegistration() {
    // With two registrars the count goes 0, 1, 2 and the first alone gets past this line. On the
    // way out it goes 2, 1, 0, and the destructor that reaches 0 does the removal.
    if (drawCommandUnitCount++ != 0) return;
    RegisterClasses({TppDrawText::StaticClass(), TppDrawVar::StaticClass(), TppDrawCalc::StaticClass(),
                     TppDrawShape::StaticClass(), TppDrawLine::StaticClass(), TppDrawImage::StaticClass(),
                     TppDrawVariable::StaticClass()});
    TraRegistration<TraTppDrawTextRTTI>::Register();
  }
  ~TppDrwCmdRegistration() {
    if (--drawCommandUnitCount != 0) return;
    // Undoes the constructor in exact reverse order: the bridge goes before the classes, and
    // TppDrawText, which four of the others derive from or are themselves built on, goes last.
    TraRegistration<TraTppDrawTextRTTI>::Unregister();
    for (TClass c : {TppDrawVariable::StaticClass(), TppDrawImage::StaticClass(), TppDrawLine::StaticClass(),
                     TppDrawShape::StaticClass(), TppDrawCalc::StaticClass(), TppDrawVar::StaticClass(),
                     TppDrawText::StaticClass()})
      UnRegisterClass(c);
  }
} drawCommandRegistration;
}  // namespace
