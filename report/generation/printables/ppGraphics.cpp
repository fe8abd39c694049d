/*
 * Implements the shapes, lines and images that can be placed in a report band. A change to a pen,
 * brush or picture arrives through its change handler and ends in GraphicChanged or
 * PictureChanged, which refresh the designer and layout. For output, PropertiesToDrawCommand
 * copies a component's state into a draw command placed by the print rectangle. The data-aware
 * image first fills its picture from an event or a data field, using a registry that maps graphic
 * type names to classes. Script bridges at the end expose the properties to report code.
 */
#include "report/generation/printables/ppGraphics.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>
#include <vector>

#include "platform/core/Conversions.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/TextUtils.h"
#include "platform/core/Variant.h"
#include "platform/io/Streams.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/model/ppDB.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"

// The designer's edit kind of the shape's and the line's choice lists.
static constexpr TppPropEditType cOptionListEdit = static_cast<TppPropEditType>(4);
// Anchors [atLeft, atTop] as published set bits.
static constexpr Int64 cDefaultAnchors = (1 << atLeft) | (1 << atTop);

// The base publishes no properties itself. Each descendant lists its own, which is why a shape
// offers its brush while a line offers only its pen.
FOLIAN_IMPLEMENT_CLASS(TppCustomGraphic, TppCustomComponent, nullptr)

FOLIAN_IMPLEMENT_CLASS(TppShape, TppCustomGraphic, [](TClassBuilder<TppShape>& b) {
  using T = TppShape;
  b.Property("Anchors", &T::GetAnchors, &T::SetAnchors).Default(cDefaultAnchors);
  b.Property("Brush", &T::GetBrush, &T::SetBrush);
  b.Property("OnDrawCommandClick", &T::GetOnDrawCommandClick, &T::SetOnDrawCommandClick);
  b.Property("OnDrawCommandCreate", &T::GetOnDrawCommandCreate, &T::SetOnDrawCommandCreate);
  b.Property("ParentHeight", &T::GetParentHeight, &T::SetParentHeight).Default(0);
  b.Property("ParentWidth", &T::GetParentWidth, &T::SetParentWidth).Default(0);
  b.Property("Pen", &T::GetPen, &T::SetPen);
  b.Property("ReprintOnOverFlow", &T::GetReprintOnOverFlow, &T::SetReprintOnOverFlow).Default(0);
  b.Property("Shape", &T::GetShape, &T::SetShape).Default(stRectangle);
  b.Property("StretchWithParent", &T::GetStretchWithParent, &T::SetStretchWithParent).Default(0);
  b.Property("UserName", &T::GetUserName, &T::SetUserName);
  b.Property("Visible", &T::GetVisible, &T::SetVisible).Default(1);
  ppDescribePrintableViews(b);
})

FOLIAN_IMPLEMENT_CLASS(TppLine, TppCustomGraphic, [](TClassBuilder<TppLine>& b) {
  using T = TppLine;
  b.Property("Anchors", &T::GetAnchors, &T::SetAnchors).Default(cDefaultAnchors);
  b.Property("Border", &T::GetBorder, &T::SetBorder);
  b.Property("OnDrawCommandClick", &T::GetOnDrawCommandClick, &T::SetOnDrawCommandClick);
  b.Property("OnDrawCommandCreate", &T::GetOnDrawCommandCreate, &T::SetOnDrawCommandCreate);
  b.Property("Pen", &T::GetPen, &T::SetPen);
  b.Property("ParentHeight", &T::GetParentHeight, &T::SetParentHeight).Default(0);
  b.Property("ParentWidth", &T::GetParentWidth, &T::SetParentWidth).Default(0);
  b.Property("Position", &T::GetPosition, &T::SetPosition).Default(lpTop);
  b.Property("ReprintOnOverFlow", &T::GetReprintOnOverFlow, &T::SetReprintOnOverFlow).Default(0);
  b.Property("StretchWithParent", &T::GetStretchWithParent, &T::SetStretchWithParent).Default(0);
  b.Property("Style", &T::GetStyle, &T::SetStyle).Default(lsSingle);
  b.Property("UserName", &T::GetUserName, &T::SetUserName);
  b.Property("Visible", &T::GetVisible, &T::SetVisible).Default(1);
  b.Property("Weight", &T::GetWeight, &T::SetWeight);
  ppDescribePrintableViews(b);
})

FOLIAN_IMPLEMENT_CLASS(TppCustomImage, TppCustomComponent, [](TClassBuilder<TppCustomImage>& b) {
  using T = TppCustomImage;
  b.Property("AutoSize", &T::GetAutoSize, &T::SetAutoSize).Default(0);
  b.Property("Center", &T::GetCenter, &T::SetCenter).Default(1);
  b.Property("DirectDraw", &T::GetDirectDraw, &T::SetDirectDraw).Default(0);
  b.Property("Font", &T::GetFont, &T::SetFont).NotStored();
  b.Property("MaintainAspectRatio", &T::GetMaintainAspectRatio, &T::SetMaintainAspectRatio).NoDefault();
  b.Property("ReprintOnOverFlow", &T::GetReprintOnOverFlow, &T::SetReprintOnOverFlow).Default(0);
  b.Property("Stretch", &T::GetStretch, &T::SetStretch).Default(0);
  b.Property("Transparent", &T::GetTransparent, &T::SetTransparent).Default(0);
  b.Property("UserName", &T::GetUserName, &T::SetUserName);
  b.Property("Visible", &T::GetVisible, &T::SetVisible).Default(1);
  ppDescribePrintableViews(b);
})

FOLIAN_IMPLEMENT_CLASS(TppImage, TppCustomImage, [](TClassBuilder<TppImage>& b) {
  using T = TppImage;
  b.Property("Anchors", &T::GetAnchors, &T::SetAnchors).Default(cDefaultAnchors);
  b.Property("Border", &T::GetBorder, &T::SetBorder);
  b.Property("OnDrawCommandClick", &T::GetOnDrawCommandClick, &T::SetOnDrawCommandClick);
  b.Property("OnDrawCommandCreate", &T::GetOnDrawCommandCreate, &T::SetOnDrawCommandCreate);
  // Reads through GetPictureObject, the plain accessor, and not through GetPicture, which a
  // descendant may override to load data.
  b.Property("Picture", &T::GetPictureObject, &T::SetPicture);
})

FOLIAN_IMPLEMENT_CLASS(TppDBImage, TppCustomImage, [](TClassBuilder<TppDBImage>& b) {
  using T = TppDBImage;
  b.Property("Anchors", &T::GetAnchors, &T::SetAnchors).Default(cDefaultAnchors);
  b.Property("Border", &T::GetBorder, &T::SetBorder);
  // No Picture property is published here, because this class fills its picture from the data or
  // from OnGetPicture.
  b.Property("AutoDisplay", &T::GetAutoDisplay, &T::SetAutoDisplay).Default(1);
  b.Property("DataField", &T::GetDataField, &T::SetDataField);
  b.Property("DataPipeline", &T::GetDataPipeline, &T::SetDataPipeline);
  b.Property("GraphicType", &T::GetGraphicType, &T::SetGraphicType);
  b.Property("OnDrawCommandClick", &T::GetOnDrawCommandClick, &T::SetOnDrawCommandClick);
  b.Property("OnDrawCommandCreate", &T::GetOnDrawCommandCreate, &T::SetOnDrawCommandCreate);
  b.Property("OnGetPicture", &T::GetOnGetPicture, &T::SetOnGetPicture);
  b.Property("ParentDataPipeline", &T::GetParentDataPipeline, &T::SetParentDataPipeline).Default(1);
})

FOLIAN_IMPLEMENT_CLASS(TraTppCustomGraphicRTTI, TraTppComponentRTTI, nullptr)
FOLIAN_IMPLEMENT_CLASS(TraTppShapeRTTI, TraTppCustomGraphicRTTI, nullptr)
FOLIAN_IMPLEMENT_CLASS(TraTppLineRTTI, TraTppCustomGraphicRTTI, nullptr)
FOLIAN_IMPLEMENT_CLASS(TraTppCustomImageRTTI, TraTppComponentRTTI, nullptr)
FOLIAN_IMPLEMENT_CLASS(TraTppDBImageRTTI, TraTppCustomImageRTTI, nullptr)

namespace {

// Screen pixels to thousandths of a millimetre.
Integer PixelsToMM(Integer aPixels, bool aVertical) {
  // The direction is passed on because the horizontal and vertical resolutions may differ. At 96
  // pixels an inch, 96 pixels become 25400.
  return ppToMMThousandths(utScreenPixels, aVertical, nullptr, static_cast<Single>(aPixels));
}

// Thousandths of a millimetre to whole screen pixels (truncated).
Integer MMToPixels(Integer aMM, bool aVertical) {
  return ppToScreenPixels(utMMThousandths, aVertical, nullptr, static_cast<Single>(aMM));
}

// A new GUID's text without braces ("8-4-4-4-12" upper-case hex digits): a
// random (version 4) GUID from a generator seeded by the system's random
// source, one generator per thread.
std::string NewGuidText() {
  // One generator per thread needs no lock. It is seeded once, on the thread's first call, from
  // eight values of the system's random source.
  static thread_local std::mt19937_64 generator = [] {
    std::random_device source;
    std::seed_seq seed{source(), source(), source(), source(), source(), source(), source(), source()};
    return std::mt19937_64(seed);
  }();
  uint64_t high = generator();
  uint64_t low = generator();
  // Replaces the first digit of the third group by 4: a group 1234 becomes 4234.
  high = (high & ~uint64_t{0xF000}) | 0x4000;                          // version 4
  // Sets the top two bits to 10, so the fourth group begins with 8, 9, A or B. A leading F, for
  // example, becomes B.
  low = (low & ~(uint64_t{0xC} << 60)) | (uint64_t{0x8} << 60);        // RFC 4122 variant
  // The text has 36 characters and a terminating zero, which fit into 40.
  char text[40];
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(high >> 32),
                static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
  return text;
}

// The message of a picture that could not be loaded: the language's text,
// else the program's own.
std::string PictureLoadErrorText() { return ppLoadStrOr(kStrErrorLoadingPicture, "Error loading picture."); }

// The object written to a property that takes no nil, which must be of
// class T; ERTTIError of the property's kind otherwise.
template <class T>
T* RequiredObject(TObject* aObject, TraRTTIKind aKind) {
  // The cast also gives null for a null object, so nil is refused in the same way as an object of
  // the wrong class.
  T* object = dynamic_cast<T*>(aObject);
  if (!object) ppRTTIDetail::RaiseWrongValue(aKind);
  return object;
}

}  // namespace

// ---- TppCustomGraphic ------------------------------------------------------------------

TppCustomGraphic::TppCustomGraphic(TComponent* aOwner)
    : TppCustomComponent(aOwner), brush_(std::make_unique<TBrush>()), pen_(std::make_unique<TPen>()) {
  // Code that changes the brush or pen through its getter skips the setters, so these handlers are
  // what brings such a change to GraphicChanged.
  brush_->SetOnChange(TNotifyEvent([this](TObject* aSender) { BrushOrPenChanged(aSender); }));
  pen_->SetOnChange(TNotifyEvent([this](TObject* aSender) { BrushOrPenChanged(aSender); }));
  SetspWidth(50);
  SetspHeight(50);
}

TppCustomGraphic::~TppCustomGraphic() {
  // The handlers hold this. They are removed first, so that no late change of the brush or pen
  // calls into an object being destroyed.
  brush_->SetOnChange(nullptr);
  pen_->SetOnChange(nullptr);
}

void TppCustomGraphic::BrushOrPenChanged(TObject*) { GraphicChanged(); }

// Assign can already reach GraphicChanged through the change handler, and the call below runs it
// again. Overrides of GraphicChanged must therefore bear repeated calls for one change.
void TppCustomGraphic::SetBrush(TBrush* aBrush) {
  brush_->Assign(aBrush);
  GraphicChanged();
}

void TppCustomGraphic::SetPen(TPen* aPen) {
  pen_->Assign(aPen);
  GraphicChanged();
}

void TppCustomGraphic::GraphicChanged() {
  // While a layout is being read the properties arrive one by one, and reacting to each would work
  // on a half-filled component.
  if (IsReadingOrLoading()) return;
  DesignRepaint();
  DesignChanged();
  LayoutChanged();
}

// A graphic's background is its brush, and a clear brush counts as transparent. The colour is
// filled in even then.
void TppCustomGraphic::GetBackground(TColor& aColor, bool& aTransparent) const {
  aColor = brush_->GetColor();
  aTransparent = brush_->GetStyle() == bsClear;
}

// A graphic has no text, so its pen stands in for the font: code that deals in font colours reads
// and sets the pen here.
void TppCustomGraphic::GetFontColor(TColor& aColor, bool& aTransparent) const {
  aColor = pen_->GetColor();
  aTransparent = pen_->GetStyle() == psClear;
}

void TppCustomGraphic::SetBackground(TColor aColor, bool aTransparent) {
  // A transparent request leaves the colour alone, so the old colour is still there when the brush
  // becomes solid again.
  if (!aTransparent && aColor != brush_->GetColor()) {
    NotifyDesignerProperty("Brush.Color");
    brush_->SetColor(aColor);
    DesignChanged();
  }
  // The style ends up either clear or solid, so setting an opaque background on a hatched brush
  // makes it solid. The designer is told of a property before it changes, and only when it does
  // change.
  const TBrushStyle style = aTransparent ? bsClear : bsSolid;
  if (brush_->GetStyle() != style) {
    NotifyDesignerProperty("Brush.Style");
    brush_->SetStyle(style);
    DesignChanged();
  }
  GraphicChanged();
}

void TppCustomGraphic::SetFontColor(TColor aColor) { SetFontColor(aColor, false); }

// Works on the pen as SetBackground does on the brush. An opaque colour turns a dashed pen solid,
// and a transparent one keeps the stored colour.
void TppCustomGraphic::SetFontColor(TColor aColor, bool aTransparent) {
  if (!aTransparent && aColor != pen_->GetColor()) {
    NotifyDesignerProperty("Pen.Color");
    pen_->SetColor(aColor);
    DesignChanged();
  }
  const TPenStyle style = aTransparent ? psClear : psSolid;
  if (pen_->GetStyle() != style) {
    NotifyDesignerProperty("Pen.Style");
    pen_->SetStyle(style);
    DesignChanged();
  }
  GraphicChanged();
}

// On a line, GraphicChanged also turns the new width into a weight.
void TppCustomGraphic::SetPenWidth(Integer aWidth) {
  pen_->SetWidth(aWidth);
  GraphicChanged();
}

// ---- TppShape ---------------------------------------------------------------------------

TppShape::TppShape(TComponent* aOwner) : TppCustomGraphic(aOwner) {
  // The class set here must be the one PropertiesToDrawCommand casts to; with another class that
  // method leaves the command without the shape's values.
  SetDrawCommandClass(TppDrawShape::StaticClass());
  SetDefaultPropName("Shape");
  SetDefaultPropEditType(cOptionListEdit);
}

void TppShape::SetShape(TShapeType aValue) {
  NotifyDesignerProperty("Shape");
  shape_ = aValue;
  GraphicChanged();
}

// Keeps the component's transparent flag in step with the brush. The base returns early while a
// layout is read, but this part still runs, so a loaded clear brush sets the flag too. The
// comparison avoids calling the setter when both already agree.
void TppShape::GraphicChanged() {
  TppCustomGraphic::GraphicChanged();
  const bool clear = GetBrush()->GetStyle() == bsClear;
  if (clear != GetTransparent()) SetTransparent(clear);
}

std::string TppShape::GetDefaultPropHint() const { return ppLoadStr(kStrShapeHint); }

// Replaces the list's content by six texts, in the order of their ids.
void TppShape::GetOptionNames(TStrings* aList) {
  aList->Clear();
  for (Integer id = 318; id <= 323; ++id) aList->Add(ppLoadStr(id));
}

void TppShape::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  TppCustomGraphic::PropertiesToDrawCommand(aDrawCommand);
  auto* command = dynamic_cast<TppDrawShape*>(aDrawCommand);
  if (!command) return;

  // The box in screen pixels, inset by half the pen on each side.
  const Integer half = GetPen()->GetWidth() / 2;
  const TRect& printRect = GetPrintRect();
  Integer w, h;
  // When printing, the size comes from the print rectangle, converted to pixels; otherwise the
  // component's own pixel size is used. Both branches give pixels, so the inset and corner are
  // worked out the same way.
  if (IsPrinting()) {
    w = MMToPixels(printRect.Width(), false);
    h = MMToPixels(printRect.Height(), true);
  } else {
    w = GetspWidth();
    h = GetspHeight();
  }
  Integer x1 = half, y1 = half;
  // This comes to w - half and h - half. With w = 100 and a pen 3 wide, half is 1 and the box runs
  // from 1 to 99. A pen 1 wide gives half 0 and the full box.
  Integer x2 = w + half - 2 * half, y2 = h + half - 2 * half;
  const Integer side = std::min(w, h);
  // The equal-sided kinds take the shorter side and are centred along the longer one. With w =
  // 100, h = 60 and half = 1, side is 60, dx is 20 and dy is 0, so x runs from 21 to 79 and y from
  // 1 to 59, a box of 58 by 58.
  if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
    const Integer dx = (w - side) / 2, dy = (h - side) / 2;
    x1 += dx;
    y1 += dy;
    x2 -= dx;
    y2 -= dy;
  }
  // A quarter of the shorter side of the box before the inset: 60 gives 15.
  const Integer corner = side / 4;

  // Each corner of the box converts on its own, so the size is the difference
  // of two converted positions.
  const Integer mmX1 = PixelsToMM(x1, false), mmY1 = PixelsToMM(y1, true);
  const Integer mmX2 = PixelsToMM(x2, false), mmY2 = PixelsToMM(y2, true);
  // One horizontal conversion serves both corner values, so they are equal in thousandths of a
  // millimetre.
  const Integer mmCorner = PixelsToMM(corner, false);

  command->SetBrush(GetBrush());
  command->SetPen(GetPen());
  // The converted values are offsets within the component, so the print rectangle's origin is
  // added to place the shape on the page.
  command->SetLeft(printRect.Left + mmX1);
  command->SetTop(printRect.Top + mmY1);
  command->SetWidth(mmX2 - mmX1);
  command->SetHeight(mmY2 - mmY1);
  command->SetXCornerRound(mmCorner);
  command->SetYCornerRound(mmCorner);
  // The box already has equal sides where needed, so the command has to know only three kinds. The
  // component's own shape_ stays as it was.
  TShapeType type = shape_;
  if (type == stSquare) type = stRectangle;
  else if (type == stCircle) type = stEllipse;
  else if (type == stRoundSquare) type = stRoundRect;
  command->SetShapeType(type);
}

// ---- TppLine ----------------------------------------------------------------------------

TppLine::TppLine(TComponent* aOwner) : TppCustomGraphic(aOwner) {
  // In this constructor the brush's handler already reaches TppLine::GraphicChanged, so the weight
  // has to be set after this line.
  GetBrush()->SetStyle(bsClear);
  // The brush change above took the weight from the pen; a new line weighs
  // 0.75 points whatever the screen's resolution.
  rememberedPenWidth_ = GetPen()->GetWidth();
  // Written straight to the field, so the pen keeps its width. At 96 pixels an inch, 0.75 points
  // are exactly 1 pixel.
  weight_ = 0.75f;
  SetDrawCommandClass(TppDrawLine::StaticClass());
  // Replaces the 50 by 50 size set by the base constructor with a flatter one.
  SetspWidth(50);
  SetspHeight(15);
  SetTransparent(true);
  SetDefaultPropName("Position");
  SetDefaultPropEditType(cOptionListEdit);
}

void TppLine::SetPosition(TppLinePositionType aValue) {
  if (aValue == position_) return;
  NotifyDesignerProperty("Position");
  position_ = aValue;
  GraphicChanged();
}

// Setting the same style again still notifies the designer and refreshes, unlike SetPosition,
// which stops on an equal value.
void TppLine::SetStyle(TppLineStyleType aValue) {
  NotifyDesignerProperty("Style");
  style_ = aValue;
  GraphicChanged();
  NotifyDesignerModified();
}

void TppLine::SetWeight(Single aValue) {
  if (aValue == weight_) return;
  // A point is 1/72 inch, so at 96 pixels an inch a weight of 1.5 gives a pen 2 pixels wide. The
  // range check comes before the first change, so a weight that is too large raises the error and
  // leaves the line as it was.
  const Int64 width = Round(static_cast<Extended>(aValue) * ppScreenPixelsPerInch() / 72);
  if (width < std::numeric_limits<Integer>::min() || width > std::numeric_limits<Integer>::max())
    throw EInvalidOp("Invalid floating point operation");
  NotifyDesignerProperty("Weight");
  // The pen's change handler must not turn the new width back into a weight
  // (1.4 points would become 1.5).
  writingWeight_ = true;
  // The guard clears the flag even when changing the pen raises an error; otherwise later pen
  // changes would no longer update the weight.
  const ScopeExit done([this] { writingWeight_ = false; });
  // The weight is stored before the pen changes, so code run by the pen's handler already sees the
  // new value.
  weight_ = aValue;
  GetPen()->SetWidth(static_cast<Integer>(width));
  // Remembers the width the pen really holds, so that a later colour change is not taken for a
  // change of width.
  rememberedPenWidth_ = GetPen()->GetWidth();
}

// Takes the weight from the pen only when the pen's width has changed. A line of 1.4 points has a
// pen 2 wide at 96 pixels an inch; recolouring it leaves the width at 2 and the weight at 1.4.
// Setting the pen to 3 makes the weight 2.25.
void TppLine::GraphicChanged() {
  TppCustomGraphic::GraphicChanged();
  if (writingWeight_) return;
  const Integer width = GetPen()->GetWidth();
  if (width == rememberedPenWidth_) return;
  rememberedPenWidth_ = width;
  weight_ = static_cast<Single>(static_cast<Extended>(width) / ppScreenPixelsPerInch() * 72);
}

// For layouts before version 3000 the pen's width decides the weight and replaces the
// constructor's 0.75. A pen 2 wide gives 1.5 points at 96 pixels an inch.
void TppLine::ConvertVersion(Integer aVersion) {
  TppCustomGraphic::ConvertVersion(aVersion);
  if (aVersion < 3000)
    weight_ = static_cast<Single>(static_cast<Extended>(GetPen()->GetWidth()) / ppScreenPixelsPerInch() * 72);
}

std::string TppLine::GetDefaultPropHint() const { return ppLoadStr(kStrLineHint); }

void TppLine::GetOptionNames(TStrings* aList) {
  aList->Clear();
  // The ids are not in numeric order; the order written here is the order in which the names are
  // listed.
  for (Integer id : {182, 325, 181, 327}) aList->Add(ppLoadStr(id));
}

// Passes the print rectangle on unchanged, without the detour through pixels that a shape takes.
// Position and style go along as they are, so placing the stroke inside the rectangle is left to
// the command.
void TppLine::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  TppCustomGraphic::PropertiesToDrawCommand(aDrawCommand);
  auto* command = dynamic_cast<TppDrawLine*>(aDrawCommand);
  if (!command) return;
  const TRect& r = GetPrintRect();
  command->SetLineStyle(style_);
  command->SetLinePosition(position_);
  command->SetLeft(r.Left);
  command->SetTop(r.Top);
  command->SetWidth(r.Width());
  command->SetHeight(r.Height());
  command->SetPen(GetPen());
  command->SetWeight(weight_);
}

// ---- TppCustomImage ---------------------------------------------------------------------

TppCustomImage::TppCustomImage(TComponent* aOwner)
    : TppCustomComponent(aOwner), picture_(std::make_unique<TPicture>()) {
  // The picture can change without SetPicture, for example when a handler draws into it; this
  // handler brings such changes to PictureChanged as well.
  picture_->SetOnChange(TNotifyEvent([this](TObject* aSender) { PictureChangedHandler(aSender); }));
  SetDrawCommandClass(TppDrawImage::StaticClass());
  SetspWidth(50);
  SetspHeight(50);
}

// The handler holds this, so it is removed before the picture is destroyed.
TppCustomImage::~TppCustomImage() { picture_->SetOnChange(nullptr); }

void TppCustomImage::PictureChangedHandler(TObject*) { PictureChanged(); }

void TppCustomImage::PictureChanged() {
  if (IsReadingOrLoading()) return;
  // An empty picture has no size to take over, so the component keeps its bounds.
  if (GetAutoSize() && picture_->GetWidth() > 0 && picture_->GetHeight() > 0)
    SetPixelBounds(GetspLeft(), GetspTop(), picture_->GetWidth(), picture_->GetHeight());
  DesignRepaint();
  // The counter goes into the image name built by PropertiesToDrawCommand, so a picture changed
  // during generation goes out under another name than before. The setters that call
  // PictureChanged move the counter too.
  if (GeneratingNewPage()) ++renderCount_;
}

TPicture* TppCustomImage::GetPicture() { return picture_.get(); }

// The picture's change handler runs PictureChanged when the copy changes it.
void TppCustomImage::SetPicture(TPicture* aPicture) {
  NotifyDesignerProperty("Picture");
  // Assigns into the component's own TPicture, so picture_ stays the same object and keeps its
  // change handler.
  picture_->Assign(aPicture);
  DesignChanged();
}

void TppCustomImage::SetCenter(bool aValue) {
  if (aValue == center_) return;
  NotifyDesignerProperty("Center");
  center_ = aValue;
  PictureChanged();
  DesignChanged();
}

void TppCustomImage::SetMaintainAspectRatio(bool aValue) {
  if (aValue == maintainAspectRatio_) return;
  NotifyDesignerProperty("MaintainAspectRatio");
  maintainAspectRatio_ = aValue;
  PictureChanged();
  DesignChanged();
}

// Runs the refresh even when the value is unchanged, unlike SetCenter and SetMaintainAspectRatio.
void TppCustomImage::SetStretch(bool aValue) {
  NotifyDesignerProperty("Stretch");
  stretch_ = aValue;
  PictureChanged();
  DesignChanged();
}

// Sends no designer property notice. ConvertVersion and TppDBImage::SetGraphicType also call it to
// make the flag follow the kind of graphic.
void TppCustomImage::SetDirectDraw(bool aValue) {
  directDraw_ = aValue;
  PictureChanged();
  DesignChanged();
}

void TppCustomImage::SetAutoSize(bool aValue) {
  TppCustomComponent::SetAutoSize(aValue);
  // With auto size switched on, this call fits the bounds to the picture at once instead of at its
  // next change.
  PictureChanged();
}

void TppCustomImage::SetTransparent(bool aValue) {
  TppCustomComponent::SetTransparent(aValue);
  PictureChanged();
  DesignChanged();
}

// Shows the field's display name for a data-aware image with a field, and the user name otherwise.
std::string TppCustomImage::GetCaption() const {
  if (!IsDataAware() || GetDataField().empty()) return GetUserName();
  return DataFieldDisplayName();
}

// For layouts up to version 4200 the direct-draw flag is worked out from the picture: true for a
// metafile, false for other graphics. With an empty picture the flag stays as it was.
void TppCustomImage::ConvertVersion(Integer aVersion) {
  TppCustomComponent::ConvertVersion(aVersion);
  if (aVersion > 4200) return;
  TGraphic* graphic = picture_->GetGraphic();
  if (graphic && !graphic->GetEmpty()) SetDirectDraw(dynamic_cast<TMetafile*>(graphic) != nullptr);
}

void TppCustomImage::CalcPrintPosition() {
  // Called for its effect, not its result. In TppDBImage it loads the current record's picture,
  // which must happen before the position is worked out because auto size may change the bounds.
  GetPicture();
  TppCustomComponent::CalcPrintPosition();
}

void TppCustomImage::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  TppCustomComponent::PropertiesToDrawCommand(aDrawCommand);
  auto* command = dynamic_cast<TppDrawImage*>(aDrawCommand);
  if (!command) return;
  const TRect& r = GetPrintRect();
  command->SetLeft(r.Left);
  command->SetTop(r.Top);
  command->SetWidth(r.Width());
  command->SetHeight(r.Height());
  command->SetStretch(stretch_);
  command->SetCenter(center_);
  command->SetMaintainAspectRatio(maintainAspectRatio_);
  command->SetDirectDraw(directDraw_);
  // The image name below is built from the component's name, so a nameless component gets one
  // first.
  if (GetName().empty()) SetName(GetUniqueName(this));
  // Pages showing the same unchanged picture share the name, so exporters
  // store the picture once.
  command->SetImageName(GetName() + IntToStr(renderCount_));
  command->SetPicture(picture_.get());
  command->SetTransparent(GetTransparent());
}

// ---- TppImage ---------------------------------------------------------------------------

TppImage::TppImage(TComponent* aOwner) : TppCustomImage(aOwner) {}

void TppImage::PictureChanged() {
  TppCustomImage::PictureChanged();
  // The base has already refreshed the display; this adds the designer's change notice, which the
  // base's PictureChanged leaves out.
  if (!IsReadingOrLoading()) DesignChanged();
}

// ---- TppDBImage -------------------------------------------------------------------------

TppDBImage::TppDBImage(TComponent* aOwner) : TppCustomImage(aOwner) {
  SetDefaultPropName("DataField");
  SetDefaultPropEditType(peDataField);
}

// Loads anew on each call, which may read the data and fire events. Code inside the loading path
// must use GetPictureObject instead, or it would call itself without end.
TPicture* TppDBImage::GetPicture() {
  LoadPicture();
  return GetPictureObject();
}

void TppDBImage::SetAutoDisplay(bool aValue) {
  if (aValue == autoDisplay_) return;
  autoDisplay_ = aValue;
  // Switching the flag on loads at once; switching it off leaves the current picture until the
  // next load.
  if (aValue) LoadPicture();
}

void TppDBImage::SetGraphicType(const std::string& aValue) {
  // A name missing from the registry is ignored without an error, so the last valid type stays.
  if (!ppGetGraphicClass(aValue) || aValue == graphicType_) return;
  NotifyDesignerProperty("GraphicType");
  graphicType_ = aValue;
  // During reading only the name is stored, so that a direct-draw value in the layout is not
  // overwritten.
  if (IsReadingOrLoading()) return;
  // Choosing the metafile type turns direct drawing on, and choosing another type turns it off.
  SetDirectDraw(SameText(graphicType_, "MetaFile"));
  DesignChanged();
  LayoutChanged();
}

void TppDBImage::SetDataField(const std::string& aValue) {
  TppCustomImage::SetDataField(aValue);
  LoadPicture();
  DesignChanged();
}

void TppDBImage::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  TppCustomImage::Notify(aCommunicator, aOperation);
  // A component being destroyed must not load a picture, so the method ends once the base has done
  // its part.
  if (ComponentState().Contains(csDestroying)) return;
  // Refreshes the picture in the designer only. During a print, CalcPrintPosition does the
  // loading.
  if (aCommunicator && aCommunicator == GetDataPipeline() &&
      (aOperation == noRemove || aOperation == noDataChange) && IsDesignState() && !IsPrinting())
    LoadPicture();
}

// Offers the picture first to the assigned handler and then to the event's listeners, so a
// listener sees what the handler has put in. The parameter is bound to the local variable picture,
// so the list must not be used after this method returns.
void TppDBImage::DoOnGetPicture() {
  TPicture* picture = GetPictureObject();
  if (onGetPicture_) onGetPicture_(this, picture);
  std::unique_ptr<TraParamList> params = ppCreateEventParamList(this, "OnGetPicture");
  if (params) params->BindParam(params->IndexOfParam("aPicture"), &picture);
  SendEventNotify(this, evGetPicture, params.get());
}

std::string TppDBImage::GetDescription() const {
  if (GetDataField().empty()) return GetUserName();
  return GetUserName() + ": " + GetDataField();
}

void TppDBImage::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  TppCustomImage::PropertiesToDrawCommand(aDrawCommand);
  // Replaces the name set by the base. The picture may differ from record to record, so each draw
  // command gets a fresh name and no two share a stored image.
  if (auto* command = dynamic_cast<TppDrawImage*>(aDrawCommand)) command->SetImageName("ppImage" + NewGuidText());
}

void TppDBImage::LoadPicture() {
  // Cleared first, so that a record without a picture does not show the one before it.
  GetPictureObject()->Assign(nullptr);
  // A handler or listener takes the place of the field: the field is then not read, and the event
  // runs even with AutoDisplay off.
  const bool handled = static_cast<bool>(onGetPicture_) || HasEventListener(evGetPicture);
  if (!autoDisplay_ && !handled) return;
  if (handled) {
    DoOnGetPicture();
  } else if (IsDataValid()) {
    // Whatever the data holds (a damaged or unsupported picture, a file that
    // cannot be read) must not end generation with an unrelated error.
    try {
      LoadFromField();
    } catch (const std::exception&) {
      GetPictureObject()->Assign(nullptr);
      TppCustomReport* report = GetReport();
      TppCustomEngine* engine = report ? report->GetEngine() : nullptr;
      // Only a running generation reports the failure, through the main report where there is one.
      // HandleGenerationError does not return, so the repaint below is then skipped. Outside
      // generation the image just stays empty.
      if (engine && engine->GetGenerating()) {
        TppCustomReport* mainReport = GetMainReport();
        (mainReport ? mainReport : report)->HandleGenerationError(EPrintError(PictureLoadErrorText()));
      }
    }
  }
  DesignRepaint();
}

void TppDBImage::LoadFromField() {
  TppDataPipeline* pipeline = GetDataPipeline();
  const std::string& field = GetDataField();
  TppDataType type = dtNotKnown;
  // A field whose type cannot be found out counts as unknown and falls to the default case, which
  // leaves the picture empty.
  try {
    type = pipeline->GetFieldDataType(field);
  } catch (const std::exception&) {
    type = dtNotKnown;
  }
  TPicture* picture = GetPictureObject();
  switch (type) {
    case dtBLOB:
    case dtMemo:
    case dtGraphic: {
      TClass graphicClass = ppGetGraphicClass(graphicType_);
      // For bitmaps the pipeline delivers the picture itself; the other types are read from the
      // field's raw bytes by a graphic of the registered class.
      if (graphicClass == TBitmap::StaticClass()) {
        picture->Assign(pipeline->GetFieldAsPicture(field));
        break;
      }
      TMemoryStream data;
      pipeline->GetFieldAsStream(field, &data);
      // An empty field is not an error; the picture simply stays cleared.
      if (data.GetSize() == 0 || !graphicClass) break;
      // The unique_ptr frees the graphic at the end of this block, so the code counts on
      // SetGraphic taking a copy.
      std::unique_ptr<TPersistent> object(graphicClass->Create(nullptr));
      auto* graphic = dynamic_cast<TGraphic*>(object.get());
      if (!graphic) break;
      // Loading has to begin at the first byte, wherever filling the stream left the position.
      data.SetPosition(0);
      graphic->LoadFromStream(data);
      picture->SetGraphic(graphic);
      break;
    }
    // A text field is taken as a file name. A null or empty value, or a name that is not a regular
    // file, leaves the picture empty without an error.
    case dtString: {
      Variant value;
      pipeline->GetFieldValue(field, value);
      if (VarIsNull(value)) break;
      const std::string fileName = VarToStr(value);
      // With an error_code, is_regular_file reports a bad path as false instead of throwing.
      std::error_code error;
      if (!fileName.empty() && std::filesystem::is_regular_file(fileName, error)) picture->LoadFromFile(fileName);
      break;
    }
    default:
      break;
  }
}

// ---- graphic-type registry ----------------------------------------------------------------

namespace {

struct TGraphicTypeEntry {
  std::string Name;
  TClass Class;
};

// Sorted by name, ignoring case.
std::vector<TGraphicTypeEntry>& GraphicTypes() {
  static std::vector<TGraphicTypeEntry> types = [] {
    std::vector<TGraphicTypeEntry> list{{"Bitmap", TBitmap::StaticClass()},
                                        {"Icon", TIcon::StaticClass()},
                                        {"MetaFile", TMetafile::StaticClass()}};
    // GIF and JPEG join only if TPicture knows their classes at the moment the list is built; one
    // that appears later needs ppRegisterGraphicType.
    for (const auto& [name, className] : {std::pair{"GIF", "TGIFImage"}, std::pair{"JPEG", "TJPEGImage"}})
      if (TClass c = TPicture::GraphicClassNamed(className)) list.push_back({name, c});
    // The sort uses the same comparison as the binary searches below; with a different one they
    // would miss entries.
    std::sort(list.begin(), list.end(),
              [](const TGraphicTypeEntry& a, const TGraphicTypeEntry& b) { return CompareText(a.Name, b.Name) < 0; });
    return list;
  }();
  return types;
}

std::vector<TGraphicTypeEntry>::iterator FindGraphicType(const std::string& aName) {
  auto& types = GraphicTypes();
  auto it = std::lower_bound(types.begin(), types.end(), aName, [](const TGraphicTypeEntry& e, const std::string& n) {
    return CompareText(e.Name, n) < 0;
  });
  // lower_bound gives the first entry not below the name, which need not be equal. In the list
  // Bitmap, GIF, Icon, JPEG, MetaFile a search for "Image" stops at JPEG, and the comparison turns
  // that into not found.
  return it != types.end() && SameText(it->Name, aName) ? it : types.end();
}

}  // namespace

// A known name gets the new class and keeps its old spelling. A new one is inserted at its sorted
// place, so the list needs no further sort: "PNG" would go after MetaFile.
void ppRegisterGraphicType(const std::string& aName, TClass aClass) {
  auto& types = GraphicTypes();
  auto found = FindGraphicType(aName);
  if (found != types.end()) {
    found->Class = aClass;
    return;
  }
  auto at = std::lower_bound(types.begin(), types.end(), aName, [](const TGraphicTypeEntry& e, const std::string& n) {
    return CompareText(e.Name, n) < 0;
  });
  types.insert(at, {aName, aClass});
}

// Answers null for an unknown name, which SetGraphicType uses as its test for a valid type.
TClass ppGetGraphicClass(const std::string& aName) {
  auto found = FindGraphicType(aName);
  return found != GraphicTypes().end() ? found->Class : nullptr;
}

// ---- script bridge ----------------------------------------------------------------------------

const TraMemberTable& TraTppCustomGraphicRTTI::Members() {
  using G = TppCustomGraphic;
  // The table is built on the first call and shared from then on. Its setters check the object
  // before SetBrush and SetPen run, so a script that passes nil or a wrong object gets an error
  // and the pen or brush stays unchanged.
  static const TraMemberTable table =
      TraMembersOf<G>()
          .Property("Brush", &G::GetBrush,
                    [](G& g, TBrush* aBrush) { g.SetBrush(RequiredObject<TBrush>(aBrush, rkObject)); })
          .Property("Pen", &G::GetPen, [](G& g, TPen* aPen) { g.SetPen(RequiredObject<TPen>(aPen, rkObject)); })
          .Table();
  return table;
}

const TraMemberTable& TraTppShapeRTTI::Members() {
  static const TraMemberTable table =
      TraMembersOf<TppShape>().Property("Shape", &TppShape::GetShape, &TppShape::SetShape).Table();
  return table;
}

const TraMemberTable& TraTppLineRTTI::Members() {
  using L = TppLine;
  // LinePosition is a second name for Position that scripts can read but not set.
  static const TraMemberTable table = TraMembersOf<L>()
      .Property("Position", &L::GetPosition, &L::SetPosition)
      .Property("LinePosition", &L::GetPosition)
      .Property("Style", &L::GetStyle, &L::SetStyle)
      .Table();
  return table;
}

const TraMemberTable& TraTppCustomImageRTTI::Members() {
  using I = TppCustomImage;
  static const TraMemberTable table =
      TraMembersOf<I>()
          .Property("Center", &I::GetCenter, &I::SetCenter)
          .Property("DirectDraw", &I::GetDirectDraw, &I::SetDirectDraw)
          .Property("MaintainAspectRatio", &I::GetMaintainAspectRatio, &I::SetMaintainAspectRatio)
          .Property("Stretch", &I::GetStretch, &I::SetStretch)
          .Property("Transparent", &I::GetTransparent, &I::SetTransparent)
          .Table();
  return table;
}

// Reading Picture from a script goes through GetPicture and so loads the picture again. The
// event's parameter name "aPicture" must match the one DoOnGetPicture looks up when it binds the
// picture.
const TraMemberTable& TraTppDBImageRTTI::Members() {
  using I = TppDBImage;
  // The picture crosses as an object reference; the setter checks its class
  // itself so that a refusal names that kind.
  static const TraMemberTable table =
      TraMembersOf<I>()
          .Property("Picture", [](I& i) -> TObject* { return i.GetPicture(); },
                    [](I& i, TObject* aPicture) { i.SetPicture(RequiredObject<TPicture>(aPicture, rkObjectRef)); })
          .Kind(rkObjectRef)
          .Class(TPicture::StaticClass())
          .Listed()
          .Event("OnGetPicture", evGetPicture,
                 [](TraParamList& p) { p.DeclareParam("aPicture", rkObject, TPicture::StaticClass()); })
          .Listed()
          .Table();
  return table;
}

// ---- unit registration ----------------------------------------------------------------------

namespace {
// The bridges, while the program runs (the classes stream by name through
// their palette registration, ppPalette).
const TraRegistration<TraTppCustomGraphicRTTI, TraTppShapeRTTI, TraTppLineRTTI, TraTppCustomImageRTTI,
                      TraTppDBImageRTTI>
    graphicsRegistration;
}  // namespace
