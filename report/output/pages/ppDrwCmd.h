#pragma once
// The kinds of draw command a page holds: texts (plain, look-ahead values,
// system variables, system calculations), lines, shapes and images, and the
// rotated-text routines the bar-code commands draw with.
//
// Every kind streams its published properties (only values that differ from
// their defaults) so that archived pages read back as they were written.
#include <memory>
#include <string>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ControlEnums.h"
#include "platform/rtti/StringLists.h"
#include "report/model/ppComm.h"
#include "report/model/types/ppUtils.h"
#include "report/output/pages/ppDrawCommand.h"

// ---- TppDrawText --------------------------------------------------------------------

// A text at a position: single line, word-wrapped or memo, possibly rotated.
// The legacy Alignment and TextAlignment are kept in step: setting either to
// a new value sets the other (full justification counts as left).
class TppDrawText : public TppDrawCommand {
  FOLIAN_CLASS(TppDrawText, TppDrawCommand)

 public:
  explicit TppDrawText(TComponent* aOwner);
  ~TppDrawText() override;

  // The base comparison plus the legacy alignment, TextAlignment,
  // ForceJustifyLastLine, AutoSize, Color, the font's name, size and style,
  // IsMemo, Leading, SaveLength, Text, Transparent, the tab stops, WordWrap
  // and the wrapped lines. Angle, the font colour and the save settings are
  // not compared. False for a command that is not a text.
  bool IsEqual(const TppDrawCommand* aCommand) const override;
  // The base copy; from another text also every field of the text,
  // including the source component and the rotated-drawing cache.
  void Assign(const TPersistent* aSource) override;
  // "RotatedOriginLeft" and "RotatedOriginTop" (written only when Angle is
  // not 0) and the legacy "Alignment" identifier (read only).
  void DefineProperties(TFiler& aFiler) override;
  // Forgets the source component when it is freed.
  void Notification(TComponent* aComponent, TOperation aOperation) override;

 protected:
  bool Links(const TComponent* aComponent) const override {
    return TppDrawCommand::Links(aComponent) || (aComponent && aComponent == sourceComponent_);
  }

 public:

  // The key the delimited-text export sorts saved texts by: BandSaveNo and
  // ComponentSaveNo, each formatted "%8d".
  std::string GetSaveOrderKey() const;

  // ---- published (stream order) ----
  Integer GetAngle() const { return angle_; }
  void SetAngle(Integer aValue) { angle_ = aValue; }
  bool GetAutoSize() const { return autoSize_; }
  void SetAutoSize(bool aValue) { autoSize_ = aValue; }
  TColor GetColor() const { return color_; }
  void SetColor(TColor aValue) { color_ = aValue; }
  TppFont* GetFont() const { return font_.get(); }
  // Copies aFont (nothing for nullptr).
  void SetFont(TFont* aFont);
  bool GetForceJustifyLastLine() const { return forceJustifyLastLine_; }
  void SetForceJustifyLastLine(bool aValue) { forceJustifyLastLine_ = aValue; }
  bool GetIsMemo() const { return isMemo_; }
  void SetIsMemo(bool aValue) { isMemo_ = aValue; }
  Integer GetLeading() const { return leading_; }
  void SetLeading(Integer aValue) { leading_ = aValue; }
  // Tab stops in microns, one a line.
  TStrings* GetTabStopPositions() const { return tabStopPositions_.get(); }
  void SetTabStopPositions(TStrings* aValue);
  const std::string& GetText() const { return text_; }
  void SetText(const std::string& aValue) { text_ = aValue; }
  TppTextAlignment GetTextAlignment() const { return textAlignment_; }
  void SetTextAlignment(TppTextAlignment aValue);
  bool GetTransparent() const { return transparent_; }
  void SetTransparent(bool aValue) { transparent_ = aValue; }
  bool GetWordWrap() const { return wordWrap_; }
  void SetWordWrap(bool aValue) { wordWrap_ = aValue; }
  // The lines after word wrapping.
  TStrings* GetWrappedText() const { return wrappedText_.get(); }
  void SetWrappedText(TStrings* aValue);
  bool GetBandSave() const { return bandSave_; }
  void SetBandSave(bool aValue) { bandSave_ = aValue; }
  Integer GetBandSaveNo() const { return bandSaveNo_; }
  void SetBandSaveNo(Integer aValue) { bandSaveNo_ = aValue; }
  bool GetComponentSave() const { return componentSave_; }
  void SetComponentSave(bool aValue) { componentSave_ = aValue; }
  Integer GetComponentSaveNo() const { return componentSaveNo_; }
  void SetComponentSaveNo(Integer aValue) { componentSaveNo_ = aValue; }
  Integer GetSaveLength() const { return saveLength_; }
  void SetSaveLength(Integer aValue) { saveLength_ = aValue; }

  // ---- not published ----
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment aValue);
  // The anchor of rotated text (microns, relative to the command's top left).
  Integer GetRotatedOriginLeft() const { return rotatedOriginLeft_; }
  void SetRotatedOriginLeft(Integer aValue) { rotatedOriginLeft_ = aValue; }
  Integer GetRotatedOriginTop() const { return rotatedOriginTop_; }
  void SetRotatedOriginTop(Integer aValue) { rotatedOriginTop_ = aValue; }
  // What the screen device drew the text with, for drawing over it later:
  // the canvas font height (0 until drawn on screen), the line height and
  // the text box's width (thousandths of a millimetre at screen scale).
  Integer GetScreenFontHeight() const { return screenFontHeight_; }
  void SetScreenFontHeight(Integer aValue) { screenFontHeight_ = aValue; }
  Integer GetScreenLineHeight() const { return screenLineHeight_; }
  void SetScreenLineHeight(Integer aValue) { screenLineHeight_ = aValue; }
  Integer GetScreenTextWidth() const { return screenTextWidth_; }
  void SetScreenTextWidth(Integer aValue) { screenTextWidth_ = aValue; }
  // Where a screen at these scales puts the command: pixels from the top
  // left corner of the page it draws. A search highlight carries it, taken
  // from where the screen drew the letters it covers, so that at any zoom
  // it lies on them to the pixel; Left, Top, Width and Height go through
  // whole pixels at 100 % first and can miss them by a pixel or two. A
  // screen at other scales, and every other device, place the command by
  // Left, Top, Width and Height. False when none is set for these scales.
  bool GetScreenBounds(double aHScale, double aVScale, TRect& aBounds) const;
  void SetScreenBounds(const TRect& aBounds, double aHScale, double aVScale);
  // With the screen bounds, a highlight over letters of a line that the
  // screen drew closer together (an auto-sized text no wider than on
  // paper): the line, the byte where the letters start in it and the width
  // in pixels the screen drew the line with. The letters are drawn where
  // they stand in that line. An empty line: none.
  const std::string& GetScreenLine() const { return screenLine_; }
  Integer GetScreenLineStart() const { return screenLineStart_; }
  Integer GetScreenLineWidth() const { return screenLineWidth_; }
  void SetScreenLine(const std::string& aLine, Integer aStart, Integer aWidth) {
    screenLine_ = aLine;
    screenLineStart_ = aStart;
    screenLineWidth_ = aWidth;
  }
  // The text component that made the command; nullptr once it is freed.
  TComponent* GetSourceComponent() const { return sourceComponent_; }
  void SetSourceComponent(TComponent* aValue);

 private:
  TAlignment alignment_ = taLeftJustify;
  Integer angle_ = 0;
  bool autoSize_ = false;
  TColor color_ = clWhite;
  std::unique_ptr<TppFont> font_;
  bool isMemo_ = false;
  Integer leading_ = 0;
  Integer rotatedOriginLeft_ = 0;
  Integer rotatedOriginTop_ = 0;
  std::string text_;
  bool transparent_ = false;
  bool wordWrap_ = false;
  std::unique_ptr<TStringList> wrappedText_;
  std::unique_ptr<TStringList> tabStopPositions_;
  Integer screenFontHeight_ = 0;
  Integer screenLineHeight_ = 0;
  Integer screenTextWidth_ = 0;
  TRect screenBounds_{};
  double screenBoundsHScale_ = 0;  // 0: none
  double screenBoundsVScale_ = 0;
  std::string screenLine_;
  Integer screenLineStart_ = 0;
  Integer screenLineWidth_ = 0;
  bool bandSave_ = false;
  Integer bandSaveNo_ = 0;
  TComponent* sourceComponent_ = nullptr;
  bool componentSave_ = false;
  Integer componentSaveNo_ = 0;
  bool forceJustifyLastLine_ = false;
  TppTextAlignment textAlignment_ = taLeftJustified;
  Integer saveLength_ = 0;
};

// ---- TppDrawVariable ----------------------------------------------------------------

// A text whose value becomes known after the page was made (totals known only
// later). While waiting, an auxiliary communicator owned by the command
// listens for look-ahead values (event evLookAheadValue with the parameters
// "aLookAheadKey", "aTraversalCount" and "aText").
class TppDrawVariable : public TppDrawText {
  FOLIAN_CLASS(TppDrawVariable, TppDrawText)

 public:
  explicit TppDrawVariable(TComponent* aOwner);
  // Frees the auxiliary communicator first.
  ~TppDrawVariable() override;
  void Destroying() override;

  bool IsDependent() const override { return lookAhead_; }
  // True while waiting and still listening.
  bool Recalculate() override;
  // The text comparison of TppDrawText.
  bool IsEqual(const TppDrawCommand* aCommand) const override;
  // The text copy; from another draw variable also the key, the sequence
  // number and the look-ahead flag. A waiting copy listens to every sender
  // the source's communicator listens to, so it receives the same values.
  void Assign(const TPersistent* aSource) override;

  bool GetLookAhead() const { return lookAhead_; }
  // True creates the auxiliary communicator (once) listening to
  // evLookAheadValue; False frees it.
  void SetLookAhead(bool aValue);
  const std::string& GetLookAheadKey() const { return lookAheadKey_; }
  void SetLookAheadKey(const std::string& aValue) { lookAheadKey_ = aValue; }
  Integer GetSequenceNo() const { return sequenceNo_; }
  void SetSequenceNo(Integer aValue) { sequenceNo_ = aValue; }
  // nullptr while not waiting.
  TppCommunicator* GetCommunicator() const { return communicator_; }

 private:
  // A look-ahead value for a key: another key ends the listening; this key
  // with a higher sequence number replaces the text.
  void LookAheadValue(Integer aEventID, TraParamList* aParams);

  bool lookAhead_ = false;
  std::string lookAheadKey_;
  Integer sequenceNo_ = 0;
  TppCommunicator* communicator_ = nullptr;
};

// ---- TppDrawVar ---------------------------------------------------------------------

// A system-variable text (date, time, page number, page count ...).
class TppDrawVar : public TppDrawText {
  FOLIAN_CLASS(TppDrawVar, TppDrawText)

 public:
  explicit TppDrawVar(TComponent* aOwner);

  // True for the page numbers, page counts and page sets.
  bool IsDependent() const override;
  // Page-dependent types take their text from the page (page number and
  // count through the source component's DisplayFormat when there is a
  // source); others answer False and keep their text.
  bool Recalculate() override;
  // Date and time kinds equal any other command of a date or time kind;
  // otherwise the text comparison and the same VarType.
  bool IsEqual(const TppDrawCommand* aCommand) const override;
  void Assign(const TPersistent* aSource) override;

  TppVarType GetVarType() const { return varType_; }
  void SetVarType(TppVarType aValue) { varType_ = aValue; }

 private:
  TppVarType varType_ = vtDate;
};

// ---- TppDrawCalc --------------------------------------------------------------------

// The older system-calculation text.
class TppDrawCalc : public TppDrawText {
  FOLIAN_CLASS(TppDrawCalc, TppDrawText)

 public:
  explicit TppDrawCalc(TComponent* aOwner);

  bool IsDependent() const override { return true; }
  // Page count and page sets take their text from the page; others answer
  // False.
  bool Recalculate() override;
  void Assign(const TPersistent* aSource) override;

  TppCalcType GetCalcType() const { return calcType_; }
  void SetCalcType(TppCalcType aValue) { calcType_ = aValue; }

 private:
  TppCalcType calcType_ = ctDate;
};

// ---- TppDrawLine --------------------------------------------------------------------

class TppDrawLine : public TppDrawCommand {
  FOLIAN_CLASS(TppDrawLine, TppDrawCommand)

 public:
  explicit TppDrawLine(TComponent* aOwner);
  ~TppDrawLine() override;

  // The base comparison plus LinePosition, LineStyle and the pen's colour,
  // style and width (not Weight).
  bool IsEqual(const TppDrawCommand* aCommand) const override;
  void Assign(const TPersistent* aSource) override;

  TppLinePositionType GetLinePosition() const { return linePosition_; }
  void SetLinePosition(TppLinePositionType aValue) { linePosition_ = aValue; }
  TppLineStyleType GetLineStyle() const { return lineStyle_; }
  void SetLineStyle(TppLineStyleType aValue) { lineStyle_ = aValue; }
  TPen* GetPen() const { return pen_.get(); }
  // Copies aPen (nothing for nullptr).
  void SetPen(TPen* aPen);
  // Line weight in points.
  Single GetWeight() const { return weight_; }
  void SetWeight(Single aValue) { weight_ = aValue; }

 private:
  TppLinePositionType linePosition_ = lpTop;
  TppLineStyleType lineStyle_ = lsSingle;
  std::unique_ptr<TPen> pen_;
  Single weight_ = 0;
};

// ---- TppDrawShape -------------------------------------------------------------------

class TppDrawShape : public TppDrawCommand {
  FOLIAN_CLASS(TppDrawShape, TppDrawCommand)

 public:
  explicit TppDrawShape(TComponent* aOwner);
  ~TppDrawShape() override;

  // The base comparison plus the brush's colour and style, the pen's colour,
  // style and width, ShapeType and both corner radii.
  bool IsEqual(const TppDrawCommand* aCommand) const override;
  void Assign(const TPersistent* aSource) override;

  TBrush* GetBrush() const { return brush_.get(); }
  void SetBrush(TBrush* aBrush);
  TPen* GetPen() const { return pen_.get(); }
  void SetPen(TPen* aPen);
  TShapeType GetShapeType() const { return shapeType_; }
  void SetShapeType(TShapeType aValue) { shapeType_ = aValue; }
  Integer GetXCornerRound() const { return xCornerRound_; }
  void SetXCornerRound(Integer aValue) { xCornerRound_ = aValue; }
  Integer GetYCornerRound() const { return yCornerRound_; }
  void SetYCornerRound(Integer aValue) { yCornerRound_ = aValue; }

 private:
  std::unique_ptr<TBrush> brush_;
  std::unique_ptr<TPen> pen_;
  TShapeType shapeType_ = stRectangle;
  Integer xCornerRound_ = 0;
  Integer yCornerRound_ = 0;
};

// ---- TppDrawImage -------------------------------------------------------------------

class TppDrawImage : public TppDrawCommand {
  FOLIAN_CLASS(TppDrawImage, TppDrawCommand)

 public:
  explicit TppDrawImage(TComponent* aOwner);
  ~TppDrawImage() override;

  // The base comparison.
  bool IsEqual(const TppDrawCommand* aCommand) const override;
  void Assign(const TPersistent* aSource) override;

  // The bitmap a device draws: nullptr for a metafile (drawn as a metafile)
  // or an empty picture; the picture's own bitmap; for any other graphic a
  // cached bitmap of its size with the graphic drawn in, made once (drawn
  // stretched when plain drawing fails; nullptr when that fails too).
  TBitmap* GetDrawBitmap();

  bool GetCenter() const { return center_; }
  void SetCenter(bool aValue) { center_ = aValue; }
  bool GetMaintainAspectRatio() const { return maintainAspectRatio_; }
  void SetMaintainAspectRatio(bool aValue) { maintainAspectRatio_ = aValue; }
  TPicture* GetPicture() const { return picture_.get(); }
  // Copies aPicture (nothing for nullptr) and forgets the cached bitmap.
  void SetPicture(TPicture* aPicture);
  bool GetScale() const { return scale_; }
  void SetScale(bool aValue) { scale_ = aValue; }
  bool GetStretch() const { return stretch_; }
  void SetStretch(bool aValue) { stretch_ = aValue; }
  bool GetTransparent() const { return transparent_; }
  void SetTransparent(bool aValue) { transparent_ = aValue; }
  bool GetDirectDraw() const { return directDraw_; }
  void SetDirectDraw(bool aValue) { directDraw_ = aValue; }
  // The name under which exporters share one image.
  const std::string& GetImageName() const { return imageName_; }
  void SetImageName(const std::string& aValue) { imageName_ = aValue; }

 private:
  // Forgets the cached bitmap when the picture changes.
  void PictureChanged(TObject* aSender);

  bool center_ = false;
  bool maintainAspectRatio_ = false;
  std::unique_ptr<TPicture> picture_;
  bool scale_ = false;
  bool stretch_ = false;
  bool transparent_ = false;
  bool directDraw_ = false;
  std::string imageName_;
  std::unique_ptr<TBitmap> drawBitmap_;
};

// ---- drawing routines ---------------------------------------------------------------

// Microns in inches (four decimals, 0.03937 inch a millimetre), no printer.
Single ppMMThousandthsToInches(Integer aValue);

// A font turned by an angle, as a logical font describes it: Height is the
// em height in pixels (negative), Escapement and Orientation tenths of a
// degree, Weight 700 for bold and 0 (the default weight) otherwise; 0 for
// the precisions and the quality are the defaults.
struct TppRotatedFont {
  std::string FaceName;
  Integer Height = 0;
  Integer Width = 0;
  Integer Escapement = 0;
  Integer Orientation = 0;
  Integer Weight = 0;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  TFontCharset CharSet = DEFAULT_CHARSET;
  Byte OutPrecision = 0;
  Byte ClipPrecision = 0;
  Byte Quality = 0;
};

// aFont turned by aAngle degrees: height -Round(Size * aFont's pixels per
// inch / 72), width 0, escapement and orientation aAngle * 10, the default
// character set, weight 700 when bold, italic, underline and strike-out from
// the style.
TppRotatedFont ppCreateRotatedFont(TFont* aFont, Integer aAngle);

// Writes aText with its cell's top left at (aX, aY), turned by aAngle
// degrees counter-clockwise about that point, in aFont's rotated font with a
// clear brush, unclipped (TppRotatedText::DrawText). The canvas's font and
// brush style are given back afterwards, also when drawing raises.
void ppDrawRotatedText(TCanvas* aCanvas, TFont* aFont, Integer aX, const std::string& aText, Integer aAngle,
                       Integer aY);

// ---- script bridge ------------------------------------------------------------------

// Describes TppDrawText with the draw command's members.
class TraTppDrawTextRTTI : public TraTppDrawCommandRTTI {
  FOLIAN_CLASS(TraTppDrawTextRTTI, TraTppDrawCommandRTTI)

 public:
  TClass DescribedClass() const override;
};
