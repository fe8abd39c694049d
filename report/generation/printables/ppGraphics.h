#pragma once
// The graphic controls, each placed whole on a page:
// - TppCustomGraphic: owns a brush and a pen and keeps the shared colour and
//   transparency operations in step with them.
// - TppShape: rectangle, square, rounded rectangle or square, ellipse or
//   circle, drawn through a TppDrawShape.
// - TppLine: a single or double line along one edge of its box with a weight
//   in points, drawn through a TppDrawLine. Weight and pen width follow each
//   other at the screen's resolution.
// - TppCustomImage, TppImage (a picture stored in the layout) and TppDBImage
//   (a picture read from a data field, a file named by a field, or an
//   event), drawn through a TppDrawImage.
// - The graphic-type registry that maps GraphicType names to picture classes.
#include <memory>
#include <string>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/ControlEnums.h"
#include "report/generation/core/ppCtrls.h"

// ---- TppCustomGraphic ------------------------------------------------------------------

class TppCustomGraphic : public TppCustomComponent {
  FOLIAN_CLASS(TppCustomGraphic, TppCustomComponent)

 public:
  // 50 x 50 screen pixels.
  explicit TppCustomGraphic(TComponent* aOwner);
  ~TppCustomGraphic() override;

  // ---- virtual operations -------------------------------------------------------------
  // The own brush (pen) copies aBrush (aPen); then GraphicChanged.
  virtual void SetBrush(TBrush* aBrush);
  virtual void SetPen(TPen* aPen);
  // Unless reading or loading: DesignRepaint, DesignChanged, LayoutChanged.
  virtual void GraphicChanged();

  TBrush* GetBrush() const { return brush_.get(); }
  TPen* GetPen() const { return pen_.get(); }

  // The pen stands for the font colour: its colour, and psClear when
  // transparent.
  void SetFontColor(TColor aColor, bool aTransparent);

  // ---- overrides ------------------------------------------------------------------------
  // The brush's colour; transparent when the brush is clear.
  void GetBackground(TColor& aColor, bool& aTransparent) const override;
  // The pen's colour; transparent when the pen is clear.
  void GetFontColor(TColor& aColor, bool& aTransparent) const override;
  bool HasFont() const override { return false; }
  void SetBackground(TColor aColor, bool aTransparent) override;
  // SetFontColor(aColor, False).
  void SetFontColor(TColor aColor) override;
  void SetPenWidth(Integer aWidth) override;

 private:
  void BrushOrPenChanged(TObject* aSender);

  std::unique_ptr<TBrush> brush_;
  std::unique_ptr<TPen> pen_;
};

// ---- TppShape ---------------------------------------------------------------------------

class TppShape : public TppCustomGraphic {
  FOLIAN_CLASS(TppShape, TppCustomGraphic)

 public:
  explicit TppShape(TComponent* aOwner);

  TShapeType GetShape() const { return shape_; }
  // Always stores and redraws (no unchanged test).
  void SetShape(TShapeType aValue);

  // ---- overrides ------------------------------------------------------------------------
  // The inherited step; then Transparent follows the brush (clear brush:
  // transparent).
  void GraphicChanged() override;
  // Language string 118.
  std::string GetDefaultPropHint() const override;
  // Language strings 318 to 323, one per shape choice.
  void GetOptionNames(TStrings* aList) override;
  // The box inset by half the pen on each side (a centred square of the
  // shorter side for the square kinds), corners a quarter of the shorter
  // side; each corner converted from screen pixels on its own.
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;

 private:
  TShapeType shape_ = stRectangle;
};

// ---- TppLine ----------------------------------------------------------------------------

class TppLine : public TppCustomGraphic {
  FOLIAN_CLASS(TppLine, TppCustomGraphic)

 public:
  // 50 x 15 screen pixels, clear brush, transparent, weight 0.75 points.
  explicit TppLine(TComponent* aOwner);

  TppLinePositionType GetPosition() const { return position_; }
  void SetPosition(TppLinePositionType aValue);
  TppLineStyleType GetStyle() const { return style_; }
  // Always stores and redraws (no unchanged test).
  void SetStyle(TppLineStyleType aValue);
  // Points. The pen width follows: Round(weight x screen ppi / 72).
  Single GetWeight() const { return weight_; }
  void SetWeight(Single aValue);

  // ---- overrides ------------------------------------------------------------------------
  // The inherited step; then, unless Weight is being written, a changed pen
  // width gives Weight := pen width / screen ppi x 72.
  void GraphicChanged() override;
  bool HasColor() const override { return false; }
  // Below 3000 Weight comes from the pen width.
  void ConvertVersion(Integer aVersion) override;
  // Language string 117.
  std::string GetDefaultPropHint() const override;
  // Language strings 182, 325, 181 and 327.
  void GetOptionNames(TStrings* aList) override;
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;

 private:
  Integer rememberedPenWidth_ = 0;
  TppLinePositionType position_ = lpTop;
  TppLineStyleType style_ = lsSingle;
  bool writingWeight_ = false;
  Single weight_ = 0.75f;
};

// ---- TppCustomImage ---------------------------------------------------------------------

class TppCustomImage : public TppCustomComponent {
  FOLIAN_CLASS(TppCustomImage, TppCustomComponent)

 public:
  // 50 x 50 screen pixels, centred, not transparent.
  explicit TppCustomImage(TComponent* aOwner);
  ~TppCustomImage() override;

  // ---- virtual operations -------------------------------------------------------------
  // Nothing while reading or loading. With AutoSize and a picture of some
  // size, the component takes the picture's pixel size; repaint; a change
  // while a new page is generated counts one more rendering.
  virtual void PictureChanged();
  // The picture (a data image loads it first).
  virtual TPicture* GetPicture();
  // The own picture copies aPicture.
  virtual void SetPicture(TPicture* aPicture);

  // The picture as stored, without loading.
  TPicture* GetPictureObject() const { return picture_.get(); }

  bool GetCenter() const { return center_; }
  void SetCenter(bool aValue);
  bool GetMaintainAspectRatio() const { return maintainAspectRatio_; }
  void SetMaintainAspectRatio(bool aValue);
  bool GetStretch() const { return stretch_; }
  // Always stores and redraws (no unchanged test).
  void SetStretch(bool aValue);
  bool GetDirectDraw() const { return directDraw_; }
  void SetDirectDraw(bool aValue);
  // How often the picture changed while new pages were generated; part of
  // the image name, so pages showing the same unchanged picture share it.
  Integer GetRenderCount() const { return renderCount_; }

  // ---- overrides ------------------------------------------------------------------------
  bool HasColor() const override { return false; }
  bool HasFont() const override { return false; }
  void SetAutoSize(bool aValue) override;
  void SetTransparent(bool aValue) override;
  // The UserName; for a data image with a field, the field's display name.
  std::string GetCaption() const override;
  // At 4200 or below, DirectDraw := the picture holds a metafile.
  void ConvertVersion(Integer aVersion) override;
  // GetPicture first, then the placement.
  void CalcPrintPosition() override;
  // Print rectangle, picture (copied), settings, and ImageName := Name +
  // render count.
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;

 private:
  void PictureChangedHandler(TObject* aSender);

  bool center_ = true;
  bool maintainAspectRatio_ = false;
  std::unique_ptr<TPicture> picture_;
  bool stretch_ = false;
  bool directDraw_ = false;
  Integer renderCount_ = 0;
};

// ---- TppImage ---------------------------------------------------------------------------

// A picture stored in the layout (the picture's stream data holds its class
// name and its file form).
class TppImage : public TppCustomImage {
  FOLIAN_CLASS(TppImage, TppCustomImage)

 public:
  explicit TppImage(TComponent* aOwner);

  // The inherited step, then DesignChanged (unless reading or loading).
  void PictureChanged() override;
};

// ---- TppDBImage -------------------------------------------------------------------------

// OnGetPicture(Sender, aPicture)
using TppPictureEvent = TEventOf<void(TObject* Sender, TPicture* aPicture)>;

// A picture from a data field (a picture or BLOB field, or a text field
// naming a file), or from an OnGetPicture handler. Every read of the picture
// loads it again from the current record.
class TppDBImage : public TppCustomImage {
  FOLIAN_CLASS(TppDBImage, TppCustomImage)

 public:
  explicit TppDBImage(TComponent* aOwner);

  // ---- virtual operations -------------------------------------------------------------
  // Empties the picture and fills it from the handler, the listeners of
  // event 69 or the data field. A picture that cannot be read becomes the
  // report's generation error while generating, else an empty picture.
  virtual void LoadPicture();

  bool GetAutoDisplay() const { return autoDisplay_; }
  // On a change; True loads the picture.
  void SetAutoDisplay(bool aValue);
  const std::string& GetGraphicType() const { return graphicType_; }
  // Only a registered name other than the current one is taken; DirectDraw
  // follows (on for "MetaFile").
  void SetGraphicType(const std::string& aValue);
  const TppPictureEvent& GetOnGetPicture() const { return onGetPicture_; }
  void SetOnGetPicture(const TppPictureEvent& aValue) { onGetPicture_ = aValue; }
  // OnGetPicture, then event 69 with "aPicture".
  void DoOnGetPicture();

  // ---- overrides ------------------------------------------------------------------------
  // LoadPicture, then the picture.
  TPicture* GetPicture() override;
  bool IsDataAware() const override { return true; }
  void SetDataField(const std::string& aValue) override;
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;
  // UserName + ": " + DataField, or the UserName alone.
  std::string GetDescription() const override;
  // The inherited copy with ImageName "ppImage" + a new GUID, so every data
  // image is distinct.
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;

 private:
  // Loads the picture from the field; raises whatever the field or the
  // decoder raises.
  void LoadFromField();

  bool autoDisplay_ = true;
  std::string graphicType_ = "Bitmap";
  TppPictureEvent onGetPicture_;
};

// ---- graphic-type registry ----------------------------------------------------------------

// Maps GraphicType names (ignoring case) to picture classes. It starts with
// "Bitmap", "MetaFile" and "Icon", and "GIF" and "JPEG" when the platform
// registers a graphic class named TGIFImage or TJPEGImage.
// Replaces the class of a known name, or adds the name.
void ppRegisterGraphicType(const std::string& aName, TClass aClass);
// The class of a name; nullptr when the name is not registered.
TClass ppGetGraphicClass(const std::string& aName);

// ---- script bridge --------------------------------------------------------------------

// TppCustomGraphic: Brush and Pen (objects, written through SetBrush/SetPen).
class TraTppCustomGraphicRTTI : public TraTableRTTI<TraTppCustomGraphicRTTI, TppCustomGraphic, TraTppComponentRTTI> {
  FOLIAN_CLASS(TraTppCustomGraphicRTTI, TraTppComponentRTTI)

 public:
  static const TraMemberTable& Members();
};

// TppShape: Shape (enumeration TShapeType).
class TraTppShapeRTTI : public TraTableRTTI<TraTppShapeRTTI, TppShape, TraTppCustomGraphicRTTI> {
  FOLIAN_CLASS(TraTppShapeRTTI, TraTppCustomGraphicRTTI)

 public:
  static const TraMemberTable& Members();
};

// TppLine: Position (also read as LinePosition) and Style.
class TraTppLineRTTI : public TraTableRTTI<TraTppLineRTTI, TppLine, TraTppCustomGraphicRTTI> {
  FOLIAN_CLASS(TraTppLineRTTI, TraTppCustomGraphicRTTI)

 public:
  static const TraMemberTable& Members();
};

// TppCustomImage: Center, DirectDraw, MaintainAspectRatio, Stretch and
// Transparent (Boolean).
class TraTppCustomImageRTTI : public TraTableRTTI<TraTppCustomImageRTTI, TppCustomImage, TraTppComponentRTTI> {
  FOLIAN_CLASS(TraTppCustomImageRTTI, TraTppComponentRTTI)

 public:
  static const TraMemberTable& Members();
};

// TppDBImage: Picture (read loads it, write through SetPicture) and the
// event OnGetPicture (id 69, "aPicture").
class TraTppDBImageRTTI : public TraTableRTTI<TraTppDBImageRTTI, TppDBImage, TraTppCustomImageRTTI> {
  FOLIAN_CLASS(TraTppDBImageRTTI, TraTppCustomImageRTTI)

 public:
  static const TraMemberTable& Members();
};
