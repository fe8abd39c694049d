#pragma once
// Texts on a PDF page. A TppDrawText (and every text kind derived from it)
// becomes a PDF text object measured on the document's measuring printer, so
// that it lands where the printer draws it. TppPDFRendererText is the
// renderer registered for texts: it hands each command to the standard
// renderer (one line, optionally rotated) or to the wrapped renderer (the
// command's wrapped lines). Both derive from TppPDFRendererCustomText, which
// saves and restores the graphics state, paints the background, clips to the
// box, selects the font (creating its font objects on first use) and draws
// underline, strike-out and border.
//
// Text is UTF-8 everywhere in the program; strings written into the page are
// Windows-1252 bytes (the fonts' encoding). A character the code page lacks
// is drawn from a glyph font of the same face (ppPDFFont.h): the text object
// switches to it for such characters and back. Measuring always works on
// the UTF-8 text.
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "report/output/pdf/ppPDFRenderer.h"

class TppDrawText;
class TppPDFFont;

// A text's box on the page in microns, measured down from the page's top.
struct TppPDFTextBox {
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;
  double Bottom() const { return Top + Height; }
};

// Text extents on the measuring canvas kept for a document: the canvas
// answers the same extent for the same text in the same font at the same
// resolution, and a report repeats most of its texts. The font is known by
// everything the canvas makes its face from.
class TppPDFTextExtents {
 public:
  TppPDFTextExtents();
  ~TppPDFTextExtents();
  TppPDFTextExtents(const TppPDFTextExtents&) = delete;
  TppPDFTextExtents& operator=(const TppPDFTextExtents&) = delete;

  // aCanvas->TextExtent(aText) with aCanvas's font as it is now.
  TSize Extent(TCanvas& aCanvas, const std::string& aText);
  // The texts kept at most; the store starts afresh when it is full.
  static constexpr size_t kMaxTexts = 16384;

 private:
  struct TFontTexts;
  std::vector<std::unique_ptr<TFontTexts>> fonts_;
  TFontTexts* last_ = nullptr;
  size_t count_ = 0;
};

class TppPDFRendererCustomText : public TppPDFRenderer {
 public:
  TppDrawText* GetDrawText() const;
  // The command's font.
  TFont* GetFont() const;

  // ---- known once BeginText has run ----
  // The measuring printer's canvas with the command's font selected.
  TCanvas* GetCanvas() const { return canvas_; }
  // The measuring resolution (x for widths, y for heights).
  TPoint GetPixelsPerInch() const { return pixelsPerInch_; }
  // The font's metrics on the measuring canvas.
  const TTextMetric& GetTextMetrics() const { return metrics_; }
  // The PDF name of the font resource ("Arial,Bold").
  const std::string& GetFontName() const { return fontName_; }
  // The font colour as "r g b".
  const std::string& GetFontColor() const { return fontColor_; }
  // The metrics in points.
  double GetAscent() const;
  double GetDescent() const;
  double GetFontHeight() const;
  double GetExternalLeading() const;
  // The font height plus, for a memo, the command's Leading, else the
  // font's external leading (points).
  double LineHeight() const;
  // The canvas extent of aText in points (width at the x resolution, height
  // at the y resolution).
  double TextWidth(const std::string& aText) const;
  double TextHeight(const std::string& aText) const;
  // The box the background, the clip and the border use: the command's own,
  // or for an auto-sized text the box of the measured text.
  const TppPDFTextBox& GetTextBox() const { return textBox_; }

  // The operators that show aText at the text position once BeginText has
  // run: what Windows-1252 holds as a literal string of its bytes in the
  // command's font ("(", ")" and "\" escaped, CR and LF written as "\r"
  // and "\n", an invalid UTF-8 byte as '?'); a run of other characters as a
  // hex string in their glyph font between two font selections, so that the
  // font in force afterwards is the command's again. "() Tj" for no text.
  std::string ShowText(const std::string& aText);

 protected:
  // Selects the font and measures, then "q", the background (unless
  // Transparent), the clip to the command's box (unless AutoSize or IsMemo),
  // the font colour, "BT" and the font selection.
  void BeginText();
  // "Q", then the border over the text box when it is visible.
  void EndText();
  // Underline (2 points below aY) and strike-out (a quarter of aHeight above
  // aY) over aWidth from aX, as the font's style asks; drawn after "ET".
  void DrawTextDecoration(double aX, double aY, double aHeight, double aWidth);
  // The text box (called by BeginText once the font is measured): for an
  // auto-sized text the measured text's box, else the command's.
  virtual TppPDFTextBox CalcTextBox();
  // The width an unturned auto-sized text's box takes (microns): the
  // measured width of its text.
  virtual double AutoSizedWidth();
  // Called by BeginText after the clip and before the text object opens:
  // the place for a change of the coordinate system (nothing by default).
  virtual void BeginTextTransform() {}

  // The canvas extent of aText in the command's font, kept for the document.
  TSize MeasuredExtent(const std::string& aText) { return extents_.Extent(*canvas_, aText); }

  // Shorthands for the content's numbers and units.
  static std::string Num(double aValue) { return FormatNumber(aValue); }
  static double Pts(double aMicrons);
  static double Microns(double aPoints);

 private:
  TCanvas* canvas_ = nullptr;
  const TppPDFFont* font_ = nullptr;
  // The size of the font selection ("10").
  std::string fontSize_;
  TPoint pixelsPerInch_{0, 0};
  TTextMetric metrics_;
  std::string fontName_;
  std::string fontColor_;
  TppPDFTextBox textBox_;
  TppPDFTextExtents extents_;
  // The operators of a text, gathered before they are written.
  std::string operators_;
};

// One line of text at the command's box, aligned by its legacy Alignment,
// or turned by its Angle.
class TppPDFRendererStandardText : public TppPDFRendererCustomText {
 public:
  void Render() override;

  // The origin (baseline start) and the measured size in points.
  double GetX() const { return x_; }
  double GetY() const { return y_; }
  double GetTextWidth() const { return textWidth_; }
  double GetTextHeight() const { return textHeight_; }

 protected:
  // A rotated text's origin: the translation and rotation lines, written
  // before the text object opens.
  void BeginTextTransform() override;

 private:
  // The measured width (with the printer's small allowance) and height.
  void MeasureText();
  void CalcOrigin();
  void CalcRotatedOrigin();

  double x_ = 0;
  double y_ = 0;
  double textWidth_ = 0;
  double textHeight_ = 0;
};

// The renderer registered for TppDrawText: wrapped (WordWrap or IsMemo) or
// standard text.
class TppPDFRendererText : public TppPDFRenderer {
 public:
  TppPDFRendererText();
  ~TppPDFRendererText() override;

  static TClass DrawCommandClass();
  void Render() override;

 private:
  // One of each kind, used for every command of the document.
  std::unique_ptr<TppPDFRendererCustomText> standard_;
  std::unique_ptr<TppPDFRendererCustomText> wrapped_;
};
