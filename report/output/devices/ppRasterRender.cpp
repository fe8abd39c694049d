/*
 * Draws a page's commands (texts, shapes, lines and images) on a canvas in device pixels.
 * DrawCommand picks the drawing method by the command's type, and the conversions below turn page
 * measures into pixels by the units, printer and zoom in scale_. An unturned text passes through a
 * chain of steps that share one PlainTextJob: font, border, lines, widths, frame, output, and last
 * the write-back. The order matters, because the steps measure with the font then selected in
 * canvas_. The commands are changed too: auto-sized texts and bottom or right lines get a new draw
 * rectangle, and texts can record the metrics they were drawn with.
 */
#include "report/output/devices/ppRasterRender.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/graphics/Bitmaps.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/text/ppPlainText.h"
#include "report/output/pages/ppRotatedText.h"

// ---- conversions -----------------------------------------------------------------------

Integer TppRasterRenderer::UnscaledPixels(Integer aMMThousandths, bool aVertical) const {
  return static_cast<Integer>(Trunc(ppFromMMThousandths(aMMThousandths, scale_.Units, aVertical, scale_.Printer)));
}

// The length is cut to whole pixels before the zoom is applied, so zooming starts from the
// unzoomed pixel count: 10.7 pixels at a zoom of 1.5 become 10 and then 15, not 16. A change to
// this order would shift positions by a pixel.
Integer TppRasterRenderer::ToPixels(Integer aMMThousandths, bool aVertical) const {
  const Integer pixels = UnscaledPixels(aMMThousandths, aVertical);
  const double zoom = aVertical ? scale_.VScale : scale_.HScale;
  return zoom == 1.0 ? pixels : static_cast<Integer>(Round(pixels * zoom));
}

// Takes the same two steps as ToPixels, truncate and then zoom, for lengths given in screen
// pixels, such as picture sizes and pen widths.
Integer TppRasterRenderer::ScreenToPixels(Integer aScreenPixels, bool aVertical) const {
  const Integer pixels =
      static_cast<Integer>(Trunc(ppFromScreenPixels(aScreenPixels, scale_.Units, aVertical, scale_.Printer)));
  const double zoom = aVertical ? scale_.VScale : scale_.HScale;
  return zoom == 1.0 ? pixels : static_cast<Integer>(Round(pixels * zoom));
}

// The weight is in points, 72 to the inch: a weight of 1 at 300 pixels per inch gives 4.17, so 4
// pixels. Here the zoom comes before the rounding, so at a zoom of 2 the same weight gives 8.33,
// so 8. A thin weight can round to 0, and callers that must show a stroke raise it to 1.
Integer TppRasterRenderer::WeightToPixels(Single aWeight, bool aVertical) const {
  const Integer resolution = aVertical ? scale_.PixelsPerInch.Y : scale_.PixelsPerInch.X;
  const double zoom = aVertical ? scale_.VScale : scale_.HScale;
  Extended pixels = static_cast<Extended>(resolution) * aWeight / 72;
  if (zoom != 1.0) pixels *= zoom;
  return static_cast<Integer>(Round(pixels));
}

// Leaves aFont untouched unless the scale asks for scaled fonts. Name and height are taken from
// aSource, not from aFont, so the zoom is not applied on top of an earlier one.
void TppRasterRenderer::ScaleFont(TFont* aFont, const TFont* aSource) const {
  if (!scale_.ScaleFonts) return;
  aFont->SetName(TppDeviceSubstitutions::SubstituteFontName(aSource->GetName()));
  Integer height = static_cast<Integer>(Round(aSource->GetHeight() * scale_.VScale));
  // A height of 0 asks the system for its default font size, so a strong reduction would suddenly
  // print large letters. Height -12 at a scale of 0.04 rounds to 0 and becomes -1 instead.
  if (height == 0) height = -1;
  aFont->SetHeight(height);
}

// ---- commands, borders, lines, shapes ---------------------------------------------------

bool TppRasterRenderer::DrawCommand(TppDrawCommand* aCommand) {
  // The caller learns from False that the command is of a type not drawn here.
  if (auto* text = dynamic_cast<TppDrawText*>(aCommand))
    DrawText(text);
  else if (auto* shape = dynamic_cast<TppDrawShape*>(aCommand))
    DrawShape(shape);
  else if (auto* line = dynamic_cast<TppDrawLine*>(aCommand)) {
    // DrawLine puts its first stroke on Bottom or Right itself, so the edge is moved in by one
    // pixel to keep the stroke inside the rectangle. The moved rectangle goes back into the
    // command because DrawLine reads it from there.
    TRect r = line->GetDrawRect();
    if (line->GetLinePosition() == lpBottom) --r.Bottom;
    if (line->GetLinePosition() == lpRight) --r.Right;
    line->SetDrawRect(r);
    DrawLine(line);
  } else if (auto* image = dynamic_cast<TppDrawImage*>(aCommand))
    DrawImage(image);
  else
    return false;
  return true;
}

// Draws the sides the border names, whether or not the border is visible: the callers test
// GetVisible first. Thickness grows inward from aRect by repeated one-pixel strokes, with separate
// counts for the two axes, since their resolution or zoom may differ. A border of negligible
// weight still gets one stroke.
void TppRasterRenderer::DrawBorder(const TppBorder* aBorder, const TRect& aRect) {
  if (!canvas_ || !aBorder) return;
  TPen* pen = canvas_->GetPen();
  pen->SetStyle(aBorder->GetStyle());
  pen->SetColor(aBorder->GetColor());
  pen->SetWidth(1);
  const Integer thickX = std::max<Integer>(1, WeightToPixels(aBorder->GetWeight(), false));
  const Integer thickY = std::max<Integer>(1, WeightToPixels(aBorder->GetWeight(), true));
  const TppBorderPositionSet sides = aBorder->GetBorderPositions();
  for (Integer i = 0; i < thickX; ++i) {
    if (sides.Contains(bpLeft)) {
      canvas_->MoveTo(aRect.Left + i, aRect.Top);
      canvas_->LineTo(aRect.Left + i, aRect.Bottom);
    }
    if (sides.Contains(bpRight)) {
      canvas_->MoveTo(aRect.Right - i, aRect.Top);
      canvas_->LineTo(aRect.Right - i, aRect.Bottom);
    }
  }
  for (Integer i = 0; i < thickY; ++i) {
    if (sides.Contains(bpTop)) {
      canvas_->MoveTo(aRect.Left, aRect.Top + i);
      canvas_->LineTo(aRect.Right, aRect.Top + i);
    }
    if (sides.Contains(bpBottom)) {
      canvas_->MoveTo(aRect.Left, aRect.Bottom - i);
      canvas_->LineTo(aRect.Right, aRect.Bottom - i);
    }
  }
}

// Builds the thickness from parallel one-pixel strokes that run inward from the edge named by the
// line position. That is why the pen width is set to 1 after the command's pen has been selected.
void TppRasterRenderer::DrawLine(TppDrawLine* aLine) {
  if (!canvas_) return;
  const TppLinePositionType position = aLine->GetLinePosition();
  const bool vertical = position == lpLeft || position == lpRight;
  // Across the line: the horizontal axis for a vertical line.
  const Integer thickness = std::max<Integer>(1, WeightToPixels(aLine->GetWeight(), !vertical));
  canvas_->SetPen(aLine->GetPen());
  canvas_->GetPen()->SetWidth(1);
  const TRect r = aLine->GetDrawRect();
  const Integer passes = aLine->GetLineStyle() == lsDouble ? 2 : 1;
  for (Integer pass = 0; pass < passes; ++pass) {
    Integer offset = 0;
    // The second line of a double line starts two thicknesses in, which leaves a gap as wide as
    // the line: with a thickness of 3 the first covers offsets 0 to 2 and the second 6 to 8. For a
    // pen of width 0 the distance is two screen pixels, converted to the device.
    if (pass == 1) offset = aLine->GetPen()->GetWidth() != 0 ? 2 * thickness : ScreenToPixels(2, !vertical);
    for (Integer k = 0; k < thickness; ++k) {
      switch (position) {
        case lpTop:
          canvas_->MoveTo(r.Left, r.Top + offset + k);
          canvas_->LineTo(r.Right, r.Top + offset + k);
          break;
        case lpBottom:
          canvas_->MoveTo(r.Left, r.Bottom - offset - k);
          canvas_->LineTo(r.Right, r.Bottom - offset - k);
          break;
        case lpLeft:
          canvas_->MoveTo(r.Left + offset + k, r.Top);
          canvas_->LineTo(r.Left + offset + k, r.Bottom);
          break;
        case lpRight:
          canvas_->MoveTo(r.Right - offset - k, r.Top);
          canvas_->LineTo(r.Right - offset - k, r.Bottom);
          break;
      }
    }
  }
}

void TppRasterRenderer::DrawShape(TppDrawShape* aShape) {
  if (!canvas_) return;
  const TRect r = aShape->GetDrawRect();
  const TBrushStyle style = aShape->GetBrush()->GetStyle();
  // Reads the canvas brush at the time of the call, not the shape's, so the same outline serves
  // both the white underlay and the final drawing.
  const auto outline = [&] {
    switch (aShape->GetShapeType()) {
      case stRectangle:
        if (canvas_->GetBrush()->GetStyle() == bsClear)
          canvas_->Polyline({TPoint{r.Left, r.Top}, TPoint{r.Right, r.Top}, TPoint{r.Right, r.Bottom},
                             TPoint{r.Left, r.Bottom}, TPoint{r.Left, r.Top}});
        else
          canvas_->Rectangle(r);
        break;
      case stRoundRect:
        canvas_->RoundRect(r.Left, r.Top, r.Right, r.Bottom, ToPixels(aShape->GetXCornerRound(), false),
                           ToPixels(aShape->GetYCornerRound(), true));
        break;
      case stEllipse:
        canvas_->Ellipse(r);
        break;
      default:
        break;
    }
  };
  // A hatched brush draws its lines on white, not over whatever lies
  // beneath: the shape is first filled white.
  if (style != bsClear && style != bsSolid) {
    // The underlay is drawn without a pen, so that it adds no edge of its own.
    canvas_->GetPen()->SetStyle(psClear);
    canvas_->GetBrush()->SetStyle(bsSolid);
    canvas_->GetBrush()->SetColor(clWhite);
    outline();
  }
  // Pen and brush are selected after the underlay, which has overwritten the canvas's pen style
  // and its brush style and colour.
  canvas_->SetPen(aShape->GetPen());
  canvas_->SetBrush(aShape->GetBrush());
  const Integer width = aShape->GetPen()->GetWidth();
  // The pen width is in screen pixels and is converted by the horizontal scale for both
  // directions. It stays at least 1, also when the conversion truncates to 0.
  canvas_->GetPen()->SetWidth(width == 0 ? 1 : std::max<Integer>(1, ScreenToPixels(width, false)));
  outline();
}

// ---- images ----------------------------------------------------------------------------

void TppRasterRenderer::PlaceImage(TppDrawImage* aImage, TGraphic* aGraphic, TRect& aPlaced) {
  // Finds where the picture goes. Stretching without keeping the aspect ratio fills the frame;
  // otherwise the picture has its own size, or that size times the fitting scale, and sits at the
  // top left or centred. A picture larger than the frame gets a negative offset when centred: 400
  // wide in a frame of 300 starts 50 to the left of it, and DrawImage cuts off what stands out.
  const TRect frame = aImage->GetDrawRect();
  const Integer width = ScreenToPixels(aGraphic->GetWidth(), false);
  const Integer height = ScreenToPixels(aGraphic->GetHeight(), true);
  if (aImage->GetStretch() && !aImage->GetMaintainAspectRatio()) {
    aPlaced = frame;
    return;
  }
  Integer w = width;
  Integer h = height;
  if (aImage->GetStretch()) {
    const Single scale = ppAspectFitScale(width, height, frame.Width(), frame.Height());
    w = static_cast<Integer>(Trunc(width * scale));
    h = static_cast<Integer>(Trunc(height * scale));
  }
  aPlaced = Rect(frame.Left, frame.Top, frame.Left + w, frame.Top + h);
  if (aImage->GetCenter()) OffsetRect(aPlaced, (frame.Width() - w) / 2, (frame.Height() - h) / 2);
}

void TppRasterRenderer::DrawImage(TppDrawImage* aImage) {
  if (!canvas_) return;
  const bool bordered = aImage->GetBorder() && aImage->GetBorder()->GetVisible();
  TGraphic* graphic = aImage->GetPicture() ? aImage->GetPicture()->GetGraphic() : nullptr;
  // Without a drawable picture the border goes around the whole frame; with one it goes around the
  // placed picture. Returning here also keeps zero sizes away from the aspect calculation in
  // PlaceImage.
  if (!graphic || graphic->GetEmpty() || graphic->GetWidth() <= 0 || graphic->GetHeight() <= 0) {
    if (bordered) DrawBorder(aImage->GetBorder(), aImage->GetDrawRect());
    return;
  }
  TRect placed;
  PlaceImage(aImage, graphic, placed);
  const TRect frame = aImage->GetDrawRect();
  auto* bitmap = dynamic_cast<TBitmap*>(graphic);
  // A bitmap qualifies for direct drawing only when it is monochrome; other bitmaps go through
  // GetDrawBitmap even when direct drawing is asked for.
  const bool direct = aImage->GetDirectDraw() && (!bitmap || bitmap->GetMonochrome());
  // What passes by this branch is a metafile that is not to be drawn directly.
  if (direct || bitmap || !dynamic_cast<TMetafile*>(graphic)) {
    const TCopyMode oldMode = canvas_->GetCopyMode();
    // SRCAND combines the picture with what is already on the canvas, so its white parts leave the
    // background as it was.
    canvas_->SetCopyMode(aImage->GetTransparent() ? SRCAND : SRCCOPY);
    // An unstretched picture keeps its own size and may reach beyond the frame, so it is clipped.
    // The clip is lifted again before the border is drawn.
    if (!aImage->GetStretch()) canvas_->SetClipRect(frame);
    if (direct) {
      canvas_->StretchDraw(placed, graphic);
    } else if (TBitmap* drawBitmap = aImage->GetDrawBitmap()) {
      if (aImage->GetTransparent())
        ppDrawGraphicTransparent(canvas_, placed, drawBitmap, SRCAND);
      else
        ppStretchDrawDIB(canvas_, placed, drawBitmap, SRCCOPY);
    }
    if (!aImage->GetStretch()) canvas_->ResetClipRect();
    canvas_->SetCopyMode(oldMode);
    if (bordered) DrawBorder(aImage->GetBorder(), placed);
    return;
  }
  // A metafile goes through a bitmap of the frame's size.
  TppDeviceCompatibleCanvas offscreen(canvas_, std::max<Integer>(1, frame.Width()),
                                      std::max<Integer>(1, frame.Height()));
  // The offscreen bitmap has its origin at the frame's corner: with a frame at (100, 50), a
  // picture placed at (120, 60) is drawn at (20, 10). Parts outside the frame fall off the bitmap,
  // so this path needs no clip rectangle.
  TRect relative = placed;
  OffsetRect(relative, -frame.Left, -frame.Top);
  offscreen.GetCanvas()->StretchDraw(relative, graphic);
  offscreen.RenderToDevice(frame, aImage->GetTransparent() ? SRCAND : SRCCOPY);
  if (bordered) DrawBorder(aImage->GetBorder(), placed);
}

// ---- text ------------------------------------------------------------------------------

void TppRasterRenderer::DrawText(TppDrawText* aText) {
  if (aText->GetAngle() != 0)
    DrawRotatedText(aText);
  else
    DrawPlainText(aText);
}

// What the steps of drawing one unturned text share.
struct TppRasterRenderer::PlainTextJob {
  TppDrawText* Text = nullptr;
  bool Memo = false;
  std::vector<Integer> TabStops;
  const TppBorder* Border = nullptr;
  bool Bordered = false;
  TppBorderPositionSet Sides;
  // The room the border takes from the text, 0 without a border. It is not raised to 1 as in
  // DrawBorder, so a very thin border can be drawn without taking up room.
  Integer BorderX = 0, BorderY = 0;
  TTextMetric Tm;
  Integer Leading = 0, LineHeight = 1;
  // A working copy of the draw rectangle: it is fitted to the text and used to cut the lines,
  // while the command's own rectangle changes only in FinishPlainText.
  TRect Frame;
  std::vector<std::string> Lines;
  Integer LastLine = -1;  // the last line drawn
  TppTextAlignment Alignment = taLeftJustified;
  // The width each line is drawn with, when anything needs it.
  std::vector<Integer> Widths;
};

void TppRasterRenderer::DrawPlainText(TppDrawText* aText) {
  if (!canvas_) return;
  PlainTextJob job;
  job.Text = aText;
  job.Memo = aText->GetIsMemo();
  // Must come before LayOutTextLines, because fitting a memo measures its lines with these tab
  // stops.
  if (job.Memo && aText->GetTabStopPositions()->GetCount() > 0) ConvertTabStops(job);
  SelectTextFont(aText->GetFont());
  ReadTextBorder(job);
  LayOutTextLines(job);
  job.Alignment = aText->GetTextAlignment();
  MeasureTextLines(job);
  if (aText->GetAutoSize()) FitFrameToText(job);
  if (!aText->GetTransparent()) {
    canvas_->GetBrush()->SetColor(aText->GetColor());
    canvas_->GetBrush()->SetStyle(bsSolid);
    canvas_->FillRect(job.Frame);
  }
  // The top border pushes the lines down by BorderY, and the frame also cuts them, so its bottom
  // moves down as well. This follows the fill, so the background is not enlarged.
  if (job.Bordered) job.Frame.Bottom += job.BorderY;
  DrawTextLines(job);
  FinishPlainText(job);
}

// A memo's tab stops in device pixels, zoomed.
void TppRasterRenderer::ConvertTabStops(PlainTextJob& job) const {
  TppPlainText::ConvertTabStops(scale_.Units, job.Text->GetTabStopPositions(), scale_.Printer, job.TabStops);
  if (scale_.HScale != 1.0)
    for (Integer& stop : job.TabStops) stop = static_cast<Integer>(Round(stop * scale_.HScale));
}

// The canvas takes the text's font (scaled when the scale asks for it).
void TppRasterRenderer::SelectTextFont(TFont* aWanted) {
  TFont* font = canvas_->GetFont();
  if (scale_.ScaleFonts) {
    // The font is selected again for each text here, since ScaleFont changes the canvas font's
    // height and name, and a comparison with the wanted font would tell nothing.
    canvas_->SetFont(aWanted);
    ScaleFont(font, aWanted);
  } else if (font->GetCharset() != aWanted->GetCharset() || font->GetColor() != aWanted->GetColor() ||
             font->GetPitch() != aWanted->GetPitch() || font->GetSize() != aWanted->GetSize() ||
             font->GetStyle() != aWanted->GetStyle() || font->GetName() != aWanted->GetName()) {
    // Assigning a font is costly: only when it differs.
    canvas_->SetFont(aWanted);
  }
}

void TppRasterRenderer::ReadTextBorder(PlainTextJob& job) const {
  const TppBorder* border = job.Text->GetBorder();
  job.Border = border;
  // The widths are read for a hidden border too, so the later steps test Bordered before they use
  // them.
  job.Bordered = border && border->GetVisible();
  job.Sides = border ? border->GetBorderPositions() : TppBorderPositionSet();
  job.BorderX = border ? WeightToPixels(border->GetWeight(), false) : 0;
  job.BorderY = border ? WeightToPixels(border->GetWeight(), true) : 0;
}

// The line height, the frame (one line high at least for a single-line
// auto-sized text), the lines, and how many of them a fitted memo keeps.
void TppRasterRenderer::LayOutTextLines(PlainTextJob& job) {
  TppDrawText* text = job.Text;
  canvas_->GetTextMetrics(job.Tm);
  // A memo's leading is not zoomed.
  job.Leading = job.Memo ? UnscaledPixels(text->GetLeading(), true) : job.Tm.tmExternalLeading;
  job.LineHeight = std::max<Integer>(1, job.Tm.tmHeight + job.Leading);

  job.Frame = text->GetDrawRect();
  if (text->GetAutoSize() && !text->GetWordWrap() && !text->GetText().empty() &&
      job.Frame.Height() < job.LineHeight)
    job.Frame.Bottom = job.Frame.Top + job.LineHeight;

  // A wrapped text brings its lines ready made; without word wrap the whole text is one line. An
  // empty text gives no lines, LastLine becomes -1, and nothing is written.
  if (text->GetWordWrap()) {
    for (Integer i = 0; i < text->GetWrappedText()->GetCount(); ++i)
      job.Lines.push_back(text->GetWrappedText()->Get(i));
  } else if (!text->GetText().empty()) {
    job.Lines.push_back(text->GetText());
  }

  job.LastLine = static_cast<Integer>(job.Lines.size()) - 1;
  if (job.Memo && scale_.FitMemos) {
    // FitMemo may shrink the canvas font and change Leading and LineHeight through its references,
    // so the metrics are read again afterwards. Its result can lie beyond the last line, hence the
    // minimum.
    job.LastLine = std::min(job.LastLine, FitMemo(job.Lines, job.Frame, job.TabStops, job.Leading, job.LineHeight));
    canvas_->GetTextMetrics(job.Tm);
  }
}

// Tells whether lines are held to the width they have on paper. DrawnLineWidth and DrawTextLines
// both ask here, so that a line is drawn with the width it was measured with.
bool TppRasterRenderer::FitsLinesToPaper(const TppDrawText* aText, const TppRasterScale& aScale) {
  return aScale.ScaleFonts && aText->GetAutoSize() && !aText->GetIsMemo() &&
         aText->GetTextAlignment() != taFullJustified;
}

// The scaled canvas font can run wider than the text does on paper, so the smaller width is taken:
// 103 canvas pixels against 99.6 on paper give 100, while 98 canvas pixels stay 98. A line is thus
// narrowed but not widened.
Integer TppRasterRenderer::DrawnLineWidth(TCanvas* aCanvas, const TppDrawText* aText, const std::string& aLine,
                                          const TppRasterScale& aScale) {
  const Integer width = TppPlainText::GetTabbedTextWidth(aCanvas, aLine, {});
  // Tabs stop at the canvas's own pixels, not in proportion to paper.
  if (!FitsLinesToPaper(aText, aScale) || aLine.find('\t') != std::string::npos) return width;
  const Integer microns = TppPlainText::GetExactTextWidth(aLine, aText->GetFont());
  const double paper = ppFromMMThousandths(microns, aScale.Units, false, aScale.Printer) * aScale.HScale;
  return std::min(width, static_cast<Integer>(Round(paper)));
}

// The lines' widths, when the frame or the alignment asks for them.
void TppRasterRenderer::MeasureTextLines(PlainTextJob& job) {
  // Widths stays empty for texts that are neither auto-sized nor right-justified nor centred. Code
  // that indexes it must keep to those cases, as AlignTextLine and the narrowed output in
  // DrawTextLines do.
  if (!job.Text->GetAutoSize() && job.Alignment != taRightJustified && job.Alignment != taCentered) return;
  for (const std::string& line : job.Lines)
    job.Widths.push_back(job.Memo ? TppPlainText::GetTabbedTextWidth(canvas_, line, job.TabStops)
                                  : DrawnLineWidth(canvas_, job.Text, line, scale_));
}

// An auto-sized text's frame takes the widest line's width (and the side
// borders), placed by the alignment.
void TppRasterRenderer::FitFrameToText(PlainTextJob& job) {
  Integer width = 0;
  for (const Integer lineWidth : job.Widths) width = std::max(width, lineWidth);
  if (job.Bordered) {
    if (job.Sides.Contains(bpLeft)) width += job.BorderX;
    if (job.Sides.Contains(bpRight)) width += job.BorderX;
  }
  TRect& frame = job.Frame;
  // For a frame from 100 to 300 and a width of 80, right justification gives 220 to 300, centring
  // 160 to 240, and the other alignments 100 to 180. A centred text wider than its frame grows to
  // both sides: a width of 260 gives 70 to 330.
  if (job.Alignment == taRightJustified) {
    frame.Left = frame.Right - width;
  } else if (job.Alignment == taCentered) {
    frame.Left = static_cast<Integer>(Round((frame.Width() - width) / 2.0)) + frame.Left;
    frame.Right = frame.Left + width;
  } else {
    frame.Right = frame.Left + width;
  }
}

void TppRasterRenderer::DrawTextLines(const PlainTextJob& job) {
  // The background was filled before, so the letters are written without one of their own;
  // otherwise a line could paint over its neighbour or fill a transparent text.
  canvas_->GetBrush()->SetStyle(bsClear);
  // A bordered memo keeps a further half millimetre between the side border and its letters.
  const Integer indent = job.Bordered && job.Memo ? ToPixels(500, false) : 0;
  const std::string marker = TppTextMarkups::ParagraphMarker();
  const TRect& frame = job.Frame;
  // A highlight's letters drawn where they stand in their narrowed line:
  // the whole line, moved so that the letters start at the line's x and
  // cut at the frame.
  TRect bounds;
  const bool inLine = scale_.ScaleFonts && !job.Memo && !job.Text->GetScreenLine().empty() &&
                      job.Text->GetScreenBounds(scale_.HScale, scale_.VScale, bounds);
  for (size_t i = 0; i < job.Lines.size() && static_cast<Integer>(i) <= job.LastLine; ++i) {
    // A copy, because AlignTextLine removes the paragraph markers from it.
    std::string line = job.Lines[i];
    Integer y = frame.Top + static_cast<Integer>(i) * job.LineHeight;
    Integer x = frame.Left;
    TppTextJustification justification;
    AlignTextLine(job, i, marker, line, x, justification);
    if (job.Bordered) {
      if (job.Sides.Contains(bpTop)) y += job.BorderY;
      if ((job.Alignment == taLeftJustified && job.Sides.Contains(bpLeft)) || job.Alignment == taFullJustified)
        x += job.BorderX + indent;
      else if (job.Alignment == taRightJustified && job.Sides.Contains(bpRight))
        x -= job.BorderX + indent;
    }
    // Memos and spread lines need the tab stops or the justification, which the other outputs do
    // not take. This call gets no frame to cut the line at.
    if (job.Memo || justification.BreakCount > 0) {
      TppPlainText::TabbedTextOut(canvas_, x, y, line, job.TabStops, x, justification);
    } else if (inLine) {
      const std::string& whole = job.Text->GetScreenLine();
      const Integer width = job.Text->GetScreenLineWidth();
      // With the line's x at 100 and the letters starting 40 pixels into the whole line, that line
      // is drawn from 60, and the frame cuts away what comes before the letters.
      const Integer start = canvas_->TextOffsetWithin(whole, width, job.Text->GetScreenLineStart());
      canvas_->TextRectWithin(frame, x - start, y, whole, width);
    } else if (FitsLinesToPaper(job.Text, scale_)) {
      canvas_->TextRectWithin(frame, x, y, line, job.Widths[i]);
    } else {
      canvas_->TextRect(frame, x, y, line);
    }
  }
}

// Where a line starts by the alignment. A fully justified line loses its
// paragraph markers and is spread over the frame, except a paragraph's last
// line (unless it is forced and has a blank between its words).
void TppRasterRenderer::AlignTextLine(const PlainTextJob& job, size_t aIndex, const std::string& aMarker,
                                      std::string& aLine, Integer& aX, TppTextJustification& aJustification) {
  const TRect& frame = job.Frame;
  if (job.Alignment == taFullJustified) {
    // Must be asked before the markers are removed, since the line is judged with them still in
    // place. The spreading that follows measures the line without them.
    const bool justify = TppPlainText::JustifiesLine(aLine, job.Text->GetForceJustifyLastLine());
    aLine = TppPlainText::RemoveAll(aLine, aMarker);
    if (justify) {
      TRect box = frame;
      if (job.Bordered && job.Sides.Contains(bpLeft)) box.Left += job.BorderX;
      if (job.Bordered && job.Sides.Contains(bpRight)) box.Right -= job.BorderX;
      TppPlainText::JustifyLine(canvas_, box, job.TabStops, aLine, aJustification);
    }
  } else if (job.Alignment == taRightJustified) {
    aX = frame.Right - job.Widths[aIndex];
  } else if (job.Alignment == taCentered) {
    // Taking off 0.5 and rounding halves to even settles the odd pixel: 10 spare pixels give 4.5
    // and so 4, 11 give 5, and 12 give 5.5 and so 6. With nothing to spare the result is 0, so the
    // widest line of an auto-sized text starts at the frame's left edge.
    const Extended half = (frame.Width() - job.Widths[aIndex]) / 2.0 - 0.5;
    aX = frame.Left + static_cast<Integer>(std::nearbyint(half));
  }
}

// An auto-sized text keeps the rectangle it took; the screen records the
// metrics it drew with; the border goes around last.
void TppRasterRenderer::FinishPlainText(const PlainTextJob& job) {
  TppDrawText* text = job.Text;
  TRect drawRect = text->GetDrawRect();
  if (text->GetAutoSize()) {
    drawRect.Left = job.Frame.Left;
    drawRect.Right = job.Frame.Right;
    // The height counts the lines from the unchanged top, plus the top and bottom borders present:
    // three lines of 20 with a border of 2 on both sides give 64.
    drawRect.Bottom = drawRect.Top + static_cast<Integer>(job.Lines.size()) * job.LineHeight;
    if (job.Bordered && job.Sides.Contains(bpTop)) drawRect.Bottom += job.BorderY;
    if (job.Bordered && job.Sides.Contains(bpBottom)) drawRect.Bottom += job.BorderY;
    text->SetDrawRect(drawRect);
  }
  if (scale_.RecordTextMetrics) {
    text->SetScreenFontHeight(canvas_->GetFont()->GetHeight());
    text->SetScreenLineHeight(ppToMMThousandths(utScreenPixels, true, nullptr, job.LineHeight));
    text->SetScreenTextWidth(ppToMMThousandths(utScreenPixels, false, nullptr, job.Frame.Width()));
  }
  if (job.Bordered) {
    TRect around = drawRect;
    // The added descent widens only the drawn border; the rectangle stored in the command stays
    // without it.
    if (job.Memo) around.Bottom += job.Tm.tmDescent;
    DrawBorder(job.Border, around);
  }
}

// Shrinks the canvas font, and the leading before it, until the lines fit the box, and returns the
// index of the last line to draw. The caller's leading and line height are changed along with it,
// and the font stays shrunk for the drawing that follows.
Integer TppRasterRenderer::FitMemo(const std::vector<std::string>& aLines, const TRect& aBox,
                                   const std::vector<Integer>& aTabStops, Integer& aLeading, Integer& aLineHeight) {
  TFont* font = canvas_->GetFont();
  // One unit of height toward zero.
  const auto shrink = [font] {
    const Integer height = font->GetHeight();
    font->SetHeight(height < 0 ? height + 1 : height - 1);
  };
  const std::string marker = TppTextMarkups::ParagraphMarker();
  // Width: each line wider than the box shrinks the font once.
  for (const std::string& line : aLines) {
    // A height of 1 is the smallest allowed; one more step would reach 0, which stands for the
    // default size.
    if (std::abs(font->GetHeight()) <= 1) break;
    if (TppPlainText::GetTabbedTextWidth(canvas_, TppPlainText::RemoveAll(line, marker), aTabStops) > aBox.Width())
      shrink();
  }
  // Height: a line height within a tenth of the box's share is taken as the
  // share; otherwise the leading, then the font shrinks until the lines fit.
  TTextMetric tm;
  canvas_->GetTextMetrics(tm);
  aLineHeight = std::max<Integer>(1, tm.tmHeight + aLeading);
  const Integer count = static_cast<Integer>(aLines.size());
  const Integer boxHeight = aBox.Height();
  // In a box of 100 with three lines the share is 33. A line height of 36 is off by 3, within its
  // tenth of 3.6, and is set to 33 without touching the font; a height of 31 is raised to 33 in
  // the same way.
  const Integer ideal = count > 0 ? static_cast<Integer>(Round(static_cast<double>(boxHeight) / count)) : 0;
  // The share is rounded down here, so lines that pass this test do not exceed the box. Without
  // lines there is nothing to divide by, and the memo counts as fitted.
  const auto fits = [&] { return count == 0 || aLineHeight <= boxHeight / count; };
  bool fitted;
  if (std::abs(ideal - aLineHeight) <= 0.1 * aLineHeight) {
    aLineHeight = ideal;
    fitted = true;
  } else {
    fitted = fits();
    // Each turn takes one unit from the leading or, once that is used up, from the font, so the
    // loop ends at the latest at a font height of 1. The metrics need reading again only after a
    // font change.
    while (!fitted && std::abs(font->GetHeight()) > 1) {
      if (aLeading > 0) {
        --aLeading;
      } else {
        shrink();
        canvas_->GetTextMetrics(tm);
      }
      aLineHeight = std::max<Integer>(1, tm.tmHeight + aLeading);
      fitted = fits();
    }
  }
  aLineHeight = std::max<Integer>(1, aLineHeight);
  // When the lines do not fit, the last one drawn may be cut by the box: a height of 100 with
  // lines of 30 gives index 3, whose line starts at 90.
  return fitted ? count - 1 : boxHeight / aLineHeight;
}

void TppRasterRenderer::DrawRotatedText(TppDrawText* aText) {
  if (!canvas_ || aText->GetText().empty()) return;
  TppFont font;
  font.Assign(aText->GetFont());
  // The name is substituted here as well, because ScaleFont does nothing when fonts are not
  // scaled.
  font.SetName(TppDeviceSubstitutions::SubstituteFontName(aText->GetFont()->GetName()));
  ScaleFont(&font, aText->GetFont());
  canvas_->SetFont(&font);

  const Integer alignment = TppRotatedText::AlignmentOf(aText->GetTextAlignment());
  // An auto-sized text brings its stored origin; for a fixed size it is computed from the text's
  // own height and width. Either way it is a page measure relative to the rectangle's corner until
  // the conversion below.
  TPoint origin{aText->GetRotatedOriginLeft(), aText->GetRotatedOriginTop()};
  if (!aText->GetAutoSize())
    origin = TppRotatedText::CalcOrigin(nullptr, aText->GetText(), aText->GetBorder(), alignment, false,
                                        aText->GetAngle(), aText->GetHeight(), aText->GetWidth(), aText->GetFont());
  TRect rect = aText->GetDrawRect();
  origin.X = rect.Left + ToPixels(origin.X, false);
  origin.Y = rect.Top + ToPixels(origin.Y, true);

  if (aText->GetAutoSize()) {
    const TRect bounds =
        TppRotatedText::CalcBounds(nullptr, aText->GetText(), aText->GetBorder(), alignment, true, aText->GetAngle(),
                                   aText->GetHeight(), aText->GetWidth(), aText->GetLeft(), aText->GetTop(),
                                   aText->GetFont());
    const Integer width = ToPixels(bounds.Width(), false);
    const Integer height = ToPixels(bounds.Height(), true);
    // The size worked out for this device can differ from the rectangle the command came with. The
    // new rectangle is stored in the command, and the origin of right-justified and centred texts
    // moves with the change in size.
    if (width != rect.Width() || height != rect.Height()) {
      const Integer oldWidth = rect.Width();
      const Integer oldHeight = rect.Height();
      rect = TppRotatedText::CalcAutoSizeRect(aText, rect.Left, rect.Top, oldWidth, oldHeight, width, height);
      aText->SetDrawRect(rect);
      const TppTextAlignment textAlignment = aText->GetTextAlignment();
      if (textAlignment == taRightJustified || textAlignment == taCentered)
        origin = TppRotatedText::ShiftOrigin(origin, aText, height - oldHeight, width - oldWidth);
    }
  }

  // The fill waits until the rectangle has its final size, and the letters and the border are
  // drawn over it.
  if (!aText->GetTransparent()) {
    canvas_->GetBrush()->SetColor(aText->GetColor());
    canvas_->GetBrush()->SetStyle(bsSolid);
    canvas_->FillRect(rect);
  }
  const TppBorder* border = aText->GetBorder();
  const bool bordered = border && border->GetVisible();
  if (bordered)
    TppBorder::AdjustRotatedOrigin(border, aText->GetAngle(), origin, scale_.Printer, origin.X, origin.Y);
  TppRotatedText::DrawText(canvas_, &font, aText->GetText(), aText->GetAngle(), origin.X, origin.Y, rect);
  // Unlike for an unturned text, line height and width are recorded from the text's own height and
  // width, not from what was measured on the canvas.
  if (scale_.RecordTextMetrics) {
    aText->SetScreenFontHeight(font.GetHeight());
    aText->SetScreenLineHeight(aText->GetHeight());
    aText->SetScreenTextWidth(aText->GetWidth());
  }
  if (bordered) DrawBorder(border, rect);
}
