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
#include "report/output/text/ppRotatedText.h"

namespace {

// A blank between other characters (the line without its outer blanks holds
// one).
bool HasInnerBlank(const std::string& aLine) {
  const size_t first = aLine.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const size_t last = aLine.find_last_not_of(' ');
  return aLine.find(' ', first) < last;
}

}  // namespace

// ---- conversions -----------------------------------------------------------------------

Integer TppRasterRenderer::UnscaledPixels(Integer aMMThousandths, bool aVertical) const {
  return static_cast<Integer>(Trunc(ppFromMMThousandths(aMMThousandths, scale_.Units, aVertical, scale_.Printer)));
}

Integer TppRasterRenderer::ToPixels(Integer aMMThousandths, bool aVertical) const {
  const Integer pixels = UnscaledPixels(aMMThousandths, aVertical);
  const double zoom = aVertical ? scale_.VScale : scale_.HScale;
  return zoom == 1.0 ? pixels : static_cast<Integer>(Round(pixels * zoom));
}

Integer TppRasterRenderer::ScreenToPixels(Integer aScreenPixels, bool aVertical) const {
  const Integer pixels =
      static_cast<Integer>(Trunc(ppFromScreenPixels(aScreenPixels, scale_.Units, aVertical, scale_.Printer)));
  const double zoom = aVertical ? scale_.VScale : scale_.HScale;
  return zoom == 1.0 ? pixels : static_cast<Integer>(Round(pixels * zoom));
}

Integer TppRasterRenderer::WeightToPixels(Single aWeight, bool aVertical) const {
  const Integer resolution = aVertical ? scale_.PixelsPerInch.Y : scale_.PixelsPerInch.X;
  const double zoom = aVertical ? scale_.VScale : scale_.HScale;
  Extended pixels = static_cast<Extended>(resolution) * aWeight / 72;
  if (zoom != 1.0) pixels *= zoom;
  return static_cast<Integer>(Round(pixels));
}

void TppRasterRenderer::ScaleFont(TFont* aFont, const TFont* aSource) const {
  if (!scale_.ScaleFonts) return;
  aFont->SetName(TppDeviceSubstitutions::SubstituteFontName(aSource->GetName()));
  Integer height = static_cast<Integer>(Round(aSource->GetHeight() * scale_.VScale));
  if (height == 0) height = -1;
  aFont->SetHeight(height);
}

// ---- commands, borders, lines, shapes ---------------------------------------------------

bool TppRasterRenderer::DrawCommand(TppDrawCommand* aCommand) {
  if (auto* text = dynamic_cast<TppDrawText*>(aCommand))
    DrawText(text);
  else if (auto* shape = dynamic_cast<TppDrawShape*>(aCommand))
    DrawShape(shape);
  else if (auto* line = dynamic_cast<TppDrawLine*>(aCommand)) {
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
    canvas_->GetPen()->SetStyle(psClear);
    canvas_->GetBrush()->SetStyle(bsSolid);
    canvas_->GetBrush()->SetColor(clWhite);
    outline();
  }
  canvas_->SetPen(aShape->GetPen());
  canvas_->SetBrush(aShape->GetBrush());
  const Integer width = aShape->GetPen()->GetWidth();
  canvas_->GetPen()->SetWidth(width == 0 ? 1 : std::max<Integer>(1, ScreenToPixels(width, false)));
  outline();
}

// ---- images ----------------------------------------------------------------------------

void TppRasterRenderer::PlaceImage(TppDrawImage* aImage, TGraphic* aGraphic, TRect& aPlaced) {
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
  if (!graphic || graphic->GetEmpty() || graphic->GetWidth() <= 0 || graphic->GetHeight() <= 0) {
    if (bordered) DrawBorder(aImage->GetBorder(), aImage->GetDrawRect());
    return;
  }
  TRect placed;
  PlaceImage(aImage, graphic, placed);
  const TRect frame = aImage->GetDrawRect();
  auto* bitmap = dynamic_cast<TBitmap*>(graphic);
  const bool direct = aImage->GetDirectDraw() && (!bitmap || bitmap->GetMonochrome());
  if (direct || bitmap || !dynamic_cast<TMetafile*>(graphic)) {
    const TCopyMode oldMode = canvas_->GetCopyMode();
    canvas_->SetCopyMode(aImage->GetTransparent() ? SRCAND : SRCCOPY);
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

void TppRasterRenderer::DrawPlainText(TppDrawText* aText) {
  if (!canvas_) return;
  const bool memo = aText->GetIsMemo();
  std::vector<Integer> tabStops;
  if (memo && aText->GetTabStopPositions()->GetCount() > 0) {
    TppPlainText::ConvertTabStops(scale_.Units, aText->GetTabStopPositions(), scale_.Printer, tabStops);
    if (scale_.HScale != 1.0)
      for (Integer& stop : tabStops) stop = static_cast<Integer>(Round(stop * scale_.HScale));
  }

  TFont* font = canvas_->GetFont();
  TFont* wanted = aText->GetFont();
  if (scale_.ScaleFonts) {
    canvas_->SetFont(wanted);
    ScaleFont(font, wanted);
  } else if (font->GetCharset() != wanted->GetCharset() || font->GetColor() != wanted->GetColor() ||
             font->GetPitch() != wanted->GetPitch() || font->GetSize() != wanted->GetSize() ||
             font->GetStyle() != wanted->GetStyle() || font->GetName() != wanted->GetName()) {
    // Assigning a font is costly: only when it differs.
    canvas_->SetFont(wanted);
  }

  const TppBorder* border = aText->GetBorder();
  const bool bordered = border && border->GetVisible();
  const TppBorderPositionSet sides = border ? border->GetBorderPositions() : TppBorderPositionSet();
  const Integer borderX = border ? WeightToPixels(border->GetWeight(), false) : 0;
  const Integer borderY = border ? WeightToPixels(border->GetWeight(), true) : 0;

  TTextMetric tm;
  canvas_->GetTextMetrics(tm);
  // A memo's leading is not zoomed.
  Integer leading = memo ? UnscaledPixels(aText->GetLeading(), true) : tm.tmExternalLeading;
  Integer lineHeight = std::max<Integer>(1, tm.tmHeight + leading);

  TRect frame = aText->GetDrawRect();
  if (aText->GetAutoSize() && !aText->GetWordWrap() && !aText->GetText().empty() &&
      frame.Height() < lineHeight)
    frame.Bottom = frame.Top + lineHeight;

  std::vector<std::string> lines;
  if (aText->GetWordWrap()) {
    for (Integer i = 0; i < aText->GetWrappedText()->GetCount(); ++i)
      lines.push_back(aText->GetWrappedText()->Get(i));
  } else if (!aText->GetText().empty()) {
    lines.push_back(aText->GetText());
  }

  Integer lastLine = static_cast<Integer>(lines.size()) - 1;
  if (memo && scale_.FitMemos) {
    lastLine = std::min(lastLine, FitMemo(lines, frame, tabStops, leading, lineHeight));
    canvas_->GetTextMetrics(tm);
  }

  const TppTextAlignment alignment = aText->GetTextAlignment();
  if (aText->GetAutoSize()) {
    Integer width = 0;
    for (const std::string& line : lines)
      width = std::max(width, TppPlainText::GetTabbedTextWidth(canvas_, line, tabStops));
    if (bordered) {
      if (sides.Contains(bpLeft)) width += borderX;
      if (sides.Contains(bpRight)) width += borderX;
    }
    if (alignment == taRightJustified) {
      frame.Left = frame.Right - width;
    } else if (alignment == taCentered) {
      frame.Left = static_cast<Integer>(Round((frame.Width() - width) / 2.0)) + frame.Left;
      frame.Right = frame.Left + width;
    } else {
      frame.Right = frame.Left + width;
    }
  }

  if (!aText->GetTransparent()) {
    canvas_->GetBrush()->SetColor(aText->GetColor());
    canvas_->GetBrush()->SetStyle(bsSolid);
    canvas_->FillRect(frame);
  }
  if (bordered) frame.Bottom += borderY;

  canvas_->GetBrush()->SetStyle(bsClear);
  const Integer indent = bordered && memo ? ToPixels(500, false) : 0;
  const std::string marker = TppTextMarkups::ParagraphMarker();
  for (size_t i = 0; i < lines.size() && static_cast<Integer>(i) <= lastLine; ++i) {
    std::string line = lines[i];
    Integer y = frame.Top + static_cast<Integer>(i) * lineHeight;
    Integer x = frame.Left;
    TppTextJustification justification;
    if (alignment == taFullJustified) {
      const bool marked = line.find(marker) != std::string::npos;
      line = TppPlainText::RemoveAll(line, marker);
      bool justify = !marked;
      if (marked && aText->GetForceJustifyLastLine()) justify = HasInnerBlank(line);
      if (justify) {
        TRect box = frame;
        if (bordered && sides.Contains(bpLeft)) box.Left += borderX;
        if (bordered && sides.Contains(bpRight)) box.Right -= borderX;
        TppPlainText::JustifyLine(canvas_, box, tabStops, line, justification);
      }
    } else if (alignment == taRightJustified) {
      x = frame.Right - TppPlainText::GetTabbedTextWidth(canvas_, line, tabStops);
    } else if (alignment == taCentered) {
      const Extended half =
          (frame.Width() - TppPlainText::GetTabbedTextWidth(canvas_, line, tabStops)) / 2.0 - 0.5;
      x = frame.Left + static_cast<Integer>(std::nearbyint(half));
    }
    if (bordered) {
      if (sides.Contains(bpTop)) y += borderY;
      if ((alignment == taLeftJustified && sides.Contains(bpLeft)) || alignment == taFullJustified)
        x += borderX + indent;
      else if (alignment == taRightJustified && sides.Contains(bpRight))
        x -= borderX + indent;
    }
    if (memo)
      TppPlainText::TabbedTextOut(canvas_, x, y, line, tabStops, x, justification);
    else if (justification.BreakCount > 0)
      TppPlainText::TabbedTextOut(canvas_, x, y, line, tabStops, x, justification);
    else
      canvas_->TextRect(frame, x, y, line);
  }

  TRect drawRect = aText->GetDrawRect();
  if (aText->GetAutoSize()) {
    drawRect.Left = frame.Left;
    drawRect.Right = frame.Right;
    drawRect.Bottom = drawRect.Top + static_cast<Integer>(lines.size()) * lineHeight;
    if (bordered && sides.Contains(bpTop)) drawRect.Bottom += borderY;
    if (bordered && sides.Contains(bpBottom)) drawRect.Bottom += borderY;
    aText->SetDrawRect(drawRect);
  }
  if (scale_.RecordTextMetrics) {
    aText->SetScreenFontHeight(canvas_->GetFont()->GetHeight());
    aText->SetScreenLineHeight(ppToMMThousandths(utScreenPixels, true, nullptr, lineHeight));
    aText->SetScreenTextWidth(ppToMMThousandths(utScreenPixels, false, nullptr, frame.Width()));
  }
  if (bordered) {
    TRect around = drawRect;
    if (memo) around.Bottom += tm.tmDescent;
    DrawBorder(border, around);
  }
}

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
  const Integer ideal = count > 0 ? static_cast<Integer>(Round(static_cast<double>(boxHeight) / count)) : 0;
  const auto fits = [&] { return count == 0 || aLineHeight <= boxHeight / count; };
  bool fitted;
  if (std::abs(ideal - aLineHeight) <= 0.1 * aLineHeight) {
    aLineHeight = ideal;
    fitted = true;
  } else {
    fitted = fits();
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
  return fitted ? count - 1 : boxHeight / aLineHeight;
}

void TppRasterRenderer::DrawRotatedText(TppDrawText* aText) {
  if (!canvas_ || aText->GetText().empty()) return;
  TppFont font;
  font.Assign(aText->GetFont());
  font.SetName(TppDeviceSubstitutions::SubstituteFontName(aText->GetFont()->GetName()));
  ScaleFont(&font, aText->GetFont());
  canvas_->SetFont(&font);

  const Integer alignment = TppRotatedText::AlignmentOf(aText->GetTextAlignment());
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
  if (scale_.RecordTextMetrics) {
    aText->SetScreenFontHeight(font.GetHeight());
    aText->SetScreenLineHeight(aText->GetHeight());
    aText->SetScreenTextWidth(aText->GetWidth());
  }
  if (bordered) DrawBorder(border, rect);
}
