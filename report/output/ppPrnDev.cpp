/*
 * Sends report pages to a printer and paints their text, shapes, lines and images on its canvas.
 * StartJob opens the document and fetches the canvas, ReceivePage prints the final pages, and
 * EndJob either closes the document or has the pages requested again for the next collated copy. A
 * non-null canvas_ marks an open document, so EndJob and CancelJob clear it before they end or
 * abort that document. RenderCommand stores a command's pixel rectangle first, and the drawing
 * methods work from it; auto-size text writes a new one back.
 */
#include "report/output/ppPrnDev.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/gui/Forms.h"
#include "report/model/ppForms.h"
#include "report/model/ppUtils.h"
#include "report/model/ppUtilsStrings.h"
#include "report/model/ppUtilsUnits.h"
#include "report/output/ppDrwCmd.h"
#include "report/output/ppPage.h"
#include "report/output/ppPlainText.h"
#include "report/output/ppPrinter.h"
#include "report/output/ppPrinterSetup.h"
#include "report/output/ppPublisher.h"
#include "report/output/ppRotatedText.h"

FOLIAN_IMPLEMENT_CLASS(TppPrinterDevice, TppRasterDevice, nullptr)

namespace {

// Lists the class in the device registry for the life of the program.
struct TppPrinterDeviceRegistration {
  TppPrinterDeviceRegistration() { ppRegisterDevice<TppPrinterDevice>(); }
  ~TppPrinterDeviceRegistration() { ppUnRegisterDevice(TppPrinterDevice::StaticClass()); }
} printerDeviceRegistration;

// Round(aResolution * aWeight / 72): the pixel thickness of a weight in points.
Integer WeightPixels(Integer aResolution, Single aWeight) {
  return static_cast<Integer>(Round(static_cast<Extended>(aResolution) * aWeight / 72));
}

// A blank between other characters (the line without its outer blanks holds
// one).
bool HasInnerBlank(const std::string& aLine) {
  const size_t first = aLine.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const size_t last = aLine.find_last_not_of(' ');
  // "a b" has its blank at 1, before the last character at 2. In "ab " the search finds the
  // trailing blank at 2, past the last character at 1, and a line without blanks gives npos, which
  // is larger than any index.
  return aLine.find(' ', first) < last;
}

}  // namespace

TppPrinterDevice::TppPrinterDevice(TComponent* aOwner)
    : TppRasterDevice(aOwner), printer_(std::make_unique<TppPrinter>()) {}

TppPrinterDevice::~TppPrinterDevice() {
  // A job still open here was neither ended nor cancelled: nothing of it prints.
  if (canvas_) {
    try {
      PrinterAbortDoc();
    } catch (...) {
    }
    canvas_ = nullptr;
  }
}

// ---- printer operations --------------------------------------------------------------

void TppPrinterDevice::PrinterStartDoc() { printer_->StartDoc(); }
void TppPrinterDevice::PrinterEndDoc() { printer_->EndDoc(); }
void TppPrinterDevice::PrinterAbortDoc() { printer_->AbortDoc(); }
void TppPrinterDevice::PrinterStartPage() { printer_->StartPage(); }
void TppPrinterDevice::PrinterEndPage() { printer_->EndPage(); }
TCanvas* TppPrinterDevice::PrinterCanvas() { return printer_->GetCanvas(); }
TRect TppPrinterDevice::PrinterPageOffset() { return printer_->GetPageOffset(); }

// ---- job and pages -------------------------------------------------------------------

void TppPrinterDevice::StartJob() {
  if (GetBusy()) return;
  TppRasterDevice::StartJob();
  UpdatePageStatus(nullptr);
  try {
    PrinterStartDoc();
  } catch (...) {
    // The job never started: leave the device idle again.
    TppRasterDevice::EndJob();
    throw;
  }
  // Set only once the document has started: while canvas_ is null, ReceivePage prints nothing, the
  // drawing methods return at once, and CancelJob and the destructor have nothing to abort.
  canvas_ = PrinterCanvas();
  firstPage_ = true;
  collatedPass_ = 1;
}

void TppPrinterDevice::ReceivePage(TppPage* aPage) {
  TppRasterDevice::ReceivePage(aPage);
  if (!GetBusy() || !canvas_ || GetCancelled() || !GetPageIsRequested()) return;
  UpdatePageStatus(aPage);
  if (GetPageIsPreliminary()) return;
  const TppPrinterSetup* setup = printer_->GetPrinterSetup();
  Integer copies = 1;
  // Pages are repeated here only when the printer's setup neither collates nor delegates copies.
  // Two copies then come out as 1, 1, 2, 2; collated ones come from whole passes, 1, 2, 1, 2,
  // counted by collatedPass_.
  if (!setup->GetCollation() && !setup->GetDelegateCopies() && aPage->GetPrinterSetup())
    copies = aPage->GetPrinterSetup()->GetCopies();
  lastPageNo_ = aPage->GetAbsolutePageNo();
  for (Integer i = 0; i < copies; ++i) {
    StartPrinterPage(aPage);
    DrawPage(aPage);
    EndPrinterPage();
  }
}

void TppPrinterDevice::StartPrinterPage(TppPage* aPage) {
  // The number of passes is fixed at the first sheet of the job. Later passes find firstPage_
  // false, so they do not reset the countdown in IsLastCopy.
  if (firstPage_) {
    const TppPrinterSetup* setup = printer_->GetPrinterSetup();
    if (setup->GetCollation()) collatedPass_ = std::max<Integer>(1, setup->GetCopies());
    firstPage_ = false;
  }
  if (aPage->GetPrinterSetup()) printer_->SetPrinterSetup(aPage->GetPrinterSetup());
  PrinterStartPage();
  const TRect offset = PrinterPageOffset();
  // Negated so that CalcDrawRect can add it: with an offset of 50 pixels, a command 200 pixels
  // from the left edge is drawn at canvas x 150.
  pageOffset_ = TPoint{-offset.Left, -offset.Top};
}

void TppPrinterDevice::EndPrinterPage() { PrinterEndPage(); }

void TppPrinterDevice::EndJob() {
  // IsLastCopy changes state as well as answering. When it returns false, the job stays busy and
  // the document open for the pages it has just requested.
  if (!GetBusy() || !IsLastCopy()) return;
  canvas_ = nullptr;
  try {
    PrinterEndDoc();
  } catch (...) {
    // The base job is closed on failure too; otherwise the device would stay busy and StartJob
    // would do nothing from then on.
    TppRasterDevice::EndJob();
    throw;
  }
  TppRasterDevice::EndJob();
}

// Counts down the collated passes: with three copies collatedPass_ goes 3, 2, 1, the first two
// calls request the pages again and the third returns true. Call it once per finished pass, since
// each call before the last uses one up.
bool TppPrinterDevice::IsLastCopy() {
  if (collatedPass_ <= 1) return true;
  --collatedPass_;
  // The next copy begins on a new sheet.
  if (printer_->GetPrinterSetup()->GetDuplex() != dpNone && lastPageNo_ % 2 == 1) {
    // After 3 pages the copy ends on the front of a sheet; the empty page takes the back, so page
    // 1 of the next copy does not land there.
    PrinterStartPage();
    PrinterEndPage();
  }
  RequestPages();
  return false;
}

void TppPrinterDevice::CancelJob() {
  // Whatever was drawn so far is discarded, never handed to the spooler.
  if (canvas_) {
    canvas_ = nullptr;
    PrinterAbortDoc();
  }
  TppRasterDevice::CancelJob();
}

void TppPrinterDevice::UpdatePageStatus(TppPage* aPage) {
  auto* dialog = dynamic_cast<TppCustomCancelDialog*>(GetCancelDialog());
  // Without a publisher the report counts as complete. The total page count goes into the text
  // only for a complete report.
  const bool complete = !GetPublisher() || GetPublisher()->GetReportCompleted();
  std::string text;
  if (!aPage) {
    text = ppLoadStr(2);
  } else if (GetPageIsPreliminary() && !complete) {
    text = dialog ? dialog->GetPrintProgress() : std::string();
  } else if (complete) {
    // The tags become %s: numbers go in as text.
    text = ppLoadStrFormat(28, {std::to_string(aPage->GetAbsolutePageNo()),
                                std::to_string(aPage->GetAbsolutePageCount()),
                                printer_->GetDocumentName(), printer_->GetPrinterName()});
  } else {
    text = ppLoadStrFormat(27, {std::to_string(aPage->GetAbsolutePageNo()), printer_->GetDocumentName(),
                                printer_->GetPrinterName()});
  }
  UpdateStatus(text);
  // Messages are processed only when the text changes. This lets the dialog repaint and take
  // clicks, but it also runs other handlers in the middle of the job.
  if (dialog && dialog->GetPrintProgress() != text) {
    dialog->SetPrintProgress(text);
    Application()->ProcessMessages();
  }
}

// ---- rendering -----------------------------------------------------------------------

TRect TppPrinterDevice::CalcDrawRect(const TppDrawCommand* aCommand) {
  TObject* printer = printer_.get();
  auto px = [printer](Integer aValue, bool aVertical) {
    return static_cast<Integer>(Trunc(ppFromMMThousandths(aValue, utPrinterPixels, aVertical, printer)));
  };
  // Right and bottom are converted from position plus size, not from the size alone, so neighbours
  // sharing an edge meet on the same pixel. At 300 pixels per inch 1000 microns is 11.81 and 2000
  // is 23.62: a command from 1000 to 2000 covers 11 to 23, and the next starts at 23.
  return Rect(px(aCommand->GetLeft(), false) + pageOffset_.X, px(aCommand->GetTop(), true) + pageOffset_.Y,
              px(aCommand->GetLeft() + aCommand->GetWidth(), false) + pageOffset_.X,
              px(aCommand->GetTop() + aCommand->GetHeight(), true) + pageOffset_.Y);
}

bool TppPrinterDevice::RenderCommand(TppDrawCommand* aCommand) {
  aCommand->SetDrawRect(CalcDrawRect(aCommand));
  if (auto* text = dynamic_cast<TppDrawText*>(aCommand))
    DrawText(text);
  else if (auto* shape = dynamic_cast<TppDrawShape*>(aCommand))
    DrawShape(shape);
  else if (auto* line = dynamic_cast<TppDrawLine*>(aCommand))
    DrawLine(line);
  else if (auto* image = dynamic_cast<TppDrawImage*>(aCommand))
    DrawImage(image);
  else
    return false;
  return true;
}

// Builds each side from one-pixel lines stepping inward, so a thicker border takes its space from
// inside the rectangle. Left and right follow the horizontal resolution, top and bottom the
// vertical one: 1 point at 600 x 300 pixels per inch is 8 and 4 pixels.
void TppPrinterDevice::DrawBorder(const TppBorder* aBorder, const TRect& aRect) {
  if (!canvas_ || !aBorder) return;
  TPen* pen = canvas_->GetPen();
  pen->SetStyle(aBorder->GetStyle());
  pen->SetColor(aBorder->GetColor());
  pen->SetWidth(1);
  const TPoint ppi = printer_->GetPixelsPerInch();
  const Integer thickX = std::max<Integer>(1, WeightPixels(ppi.X, aBorder->GetWeight()));
  const Integer thickY = std::max<Integer>(1, WeightPixels(ppi.Y, aBorder->GetWeight()));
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

void TppPrinterDevice::DrawLine(TppDrawLine* aLine) {
  if (!canvas_) return;
  const TppLinePositionType position = aLine->GetLinePosition();
  const bool vertical = position == lpLeft || position == lpRight;
  const TPoint ppi = printer_->GetPixelsPerInch();
  const Integer thickness = std::max<Integer>(1, WeightPixels(vertical ? ppi.X : ppi.Y, aLine->GetWeight()));
  canvas_->SetPen(aLine->GetPen());
  // The thickness comes from the repeated strokes below, so the pen itself must stay one pixel
  // wide.
  canvas_->GetPen()->SetWidth(1);
  const TRect r = aLine->GetDrawRect();
  const Integer passes = aLine->GetLineStyle() == lsDouble ? 2 : 1;
  for (Integer pass = 0; pass < passes; ++pass) {
    Integer offset = 0;
    if (pass == 1) {
      // A thickness of 4 puts the second line at 8, leaving a gap of 4. A pen width of 0 uses two
      // screen pixels converted to the printer instead. Either way the offset runs inward from the
      // side the line lies on.
      if (aLine->GetPen()->GetWidth() != 0)
        offset = 2 * thickness;
      else
        // Across the line: the horizontal axis for a vertical line.
        offset = static_cast<Integer>(
            Trunc(ppFromScreenPixels(2, utPrinterPixels, !vertical, printer_.get())));
    }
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

void TppPrinterDevice::DrawShape(TppDrawShape* aShape) {
  if (!canvas_) return;
  const TRect r = aShape->GetDrawRect();
  const TBrushStyle style = aShape->GetBrush()->GetStyle();
  // Draws with whatever pen and brush the canvas holds when it is called, so it serves both the
  // white undercoat and the real pass. Shape types without a case draw nothing.
  const auto outline = [&] {
    switch (aShape->GetShapeType()) {
      case stRectangle:
        if (canvas_->GetBrush()->GetStyle() == bsClear)
          canvas_->Polyline({TPoint{r.Left, r.Top}, TPoint{r.Right, r.Top}, TPoint{r.Right, r.Bottom},
                             TPoint{r.Left, r.Bottom}, TPoint{r.Left, r.Top}});
        else
          canvas_->Rectangle(r);
        break;
      case stRoundRect: {
        const Integer x = static_cast<Integer>(
            Trunc(ppFromMMThousandths(aShape->GetXCornerRound(), utPrinterPixels, false, printer_.get())));
        const Integer y = static_cast<Integer>(
            Trunc(ppFromMMThousandths(aShape->GetYCornerRound(), utPrinterPixels, true, printer_.get())));
        canvas_->RoundRect(r.Left, r.Top, r.Right, r.Bottom, x, y);
        break;
      }
      case stEllipse:
        canvas_->Ellipse(r);
        break;
      default:
        break;
    }
  };
  // A hatched brush prints its lines on white, not over whatever lies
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
  // Pen widths are in screen pixels: 1 on a 96 pixels-per-inch screen becomes 6.25, so 6, at 600.
  // A width of 0 is drawn one pixel wide. SetPen brings in the unscaled width, so this must follow
  // it.
  canvas_->GetPen()->SetWidth(
      width == 0 ? 1
                 : static_cast<Integer>(Trunc(ppFromScreenPixels(width, utPrinterPixels, false, printer_.get()))));
  outline();
}

// Gives the whole frame when stretching freely, a scaled size when the aspect ratio is kept, and
// otherwise the graphic's own size converted from screen to printer pixels, which may exceed the
// frame.
void TppPrinterDevice::PlaceImage(TppDrawImage* aImage, TGraphic* aGraphic, TRect& aPlaced) {
  const TRect frame = aImage->GetDrawRect();
  TObject* printer = printer_.get();
  const Integer width =
      static_cast<Integer>(Trunc(ppFromScreenPixels(aGraphic->GetWidth(), utPrinterPixels, false, printer)));
  const Integer height =
      static_cast<Integer>(Trunc(ppFromScreenPixels(aGraphic->GetHeight(), utPrinterPixels, true, printer)));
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
  // A scale of 0.75 turns 400 x 200 into 300 x 150, and centring in a 300 x 200 frame moves it
  // down 25. An unstretched graphic 40 pixels too wide is moved 20 to the left, out of the frame.
  if (aImage->GetCenter())
    OffsetRect(aPlaced, (frame.Width() - w) / 2, (frame.Height() - h) / 2);
}

void TppPrinterDevice::DrawImage(TppDrawImage* aImage) {
  if (!canvas_ || !aImage->GetPicture()) return;
  TGraphic* graphic = aImage->GetPicture()->GetGraphic();
  if (!graphic || graphic->GetEmpty()) return;
  TRect placed;
  PlaceImage(aImage, graphic, placed);
  const TRect frame = aImage->GetDrawRect();
  auto* bitmap = dynamic_cast<TBitmap*>(graphic);
  const bool direct = aImage->GetDirectDraw() && (!bitmap || bitmap->GetMonochrome());
  // Only a metafile that is not drawn directly misses this branch. A coloured bitmap never counts
  // as direct and is painted from the command's draw bitmap.
  if (direct || bitmap || !dynamic_cast<TMetafile*>(graphic)) {
    const TCopyMode oldMode = canvas_->GetCopyMode();
    // SRCAND keeps what lies beneath wherever the source is white, which gives the transparency.
    canvas_->SetCopyMode(aImage->GetTransparent() ? SRCAND : SRCCOPY);
    // An unstretched graphic can reach past the frame and is clipped to it; the clip is removed
    // again before the border and later commands are drawn.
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
    if (aImage->GetBorder() && aImage->GetBorder()->GetVisible()) DrawBorder(aImage->GetBorder(), placed);
    return;
  }
  // A metafile goes through a bitmap of the frame's size.
  TppDeviceCompatibleCanvas offscreen(canvas_, std::max<Integer>(1, frame.Width()),
                                      std::max<Integer>(1, frame.Height()));
  // The bitmap's origin is the frame's corner, so the page position is taken out here and comes
  // back with the frame in RenderToDevice. Parts past the frame fall outside the bitmap and need
  // no clip.
  TRect relative = placed;
  OffsetRect(relative, -frame.Left, -frame.Top);
  offscreen.GetCanvas()->StretchDraw(relative, graphic);
  offscreen.RenderToDevice(frame, aImage->GetTransparent() ? SRCAND : SRCCOPY);
  if (aImage->GetBorder() && aImage->GetBorder()->GetVisible()) DrawBorder(aImage->GetBorder(), placed);
}

void TppPrinterDevice::DrawText(TppDrawText* aText) {
  if (aText->GetAngle() != 0)
    DrawRotatedText(aText);
  else
    DrawPlainText(aText);
}

void TppPrinterDevice::DrawPlainText(TppDrawText* aText) {
  if (!canvas_) return;
  TObject* printer = printer_.get();
  const bool memo = aText->GetIsMemo();
  std::vector<Integer> tabStops;
  if (memo && aText->GetTabStopPositions()->GetCount() > 0)
    TppPlainText::ConvertTabStops(utPrinterPixels, aText->GetTabStopPositions(), printer, tabStops);

  TFont* font = canvas_->GetFont();
  TFont* wanted = aText->GetFont();
  // Only these attributes are compared, so a difference in any other one alone would not reach the
  // canvas.
  if (font->GetCharset() != wanted->GetCharset() || font->GetColor() != wanted->GetColor() ||
      font->GetPitch() != wanted->GetPitch() || font->GetSize() != wanted->GetSize() ||
      font->GetStyle() != wanted->GetStyle() || font->GetName() != wanted->GetName())
    canvas_->SetFont(wanted);

  const TppBorder* border = aText->GetBorder();
  const bool bordered = border && border->GetVisible();
  const TppBorderPositionSet sides = border ? border->GetBorderPositions() : TppBorderPositionSet();
  const TPoint ppi = printer_->GetPixelsPerInch();
  const Integer borderX = border ? WeightPixels(ppi.X, border->GetWeight()) : 0;
  const Integer borderY = border ? WeightPixels(ppi.Y, border->GetWeight()) : 0;

  TTextMetric tm;
  // The metrics belong to the font now selected, so they must be read after it is set; the line
  // height and the memo border depend on them.
  canvas_->GetTextMetrics(tm);
  const Integer lineHeight =
      tm.tmHeight + (memo ? static_cast<Integer>(Trunc(ppFromMMThousandths(aText->GetLeading(), utPrinterPixels,
                                                                            true, printer)))
                          : tm.tmExternalLeading);

  TRect frame = aText->GetDrawRect();
  // Unwrapped auto-size text gets a frame at least one line high; a lower one would cut the text,
  // as the frame is also TextRect's clip.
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

  const TppTextAlignment alignment = aText->GetTextAlignment();
  // Fits the frame to the widest line. Right-justified text keeps its right edge, centred text its
  // middle, other text its left edge: a frame from 100 to 300 with centred text 120 wide becomes
  // 140 to 260. When centring, Left is worked out before Right because it needs the old width.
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
  // Extended after the fill, so the background keeps its height while the text clip gains room for
  // lines moved down by a top border.
  if (bordered) frame.Bottom += borderY;

  canvas_->GetBrush()->SetStyle(bsClear);
  const Integer indent =
      bordered && memo ? static_cast<Integer>(Trunc(ppFromMMThousandths(500, utPrinterPixels, false, printer))) : 0;
  const std::string marker = TppTextMarkups::ParagraphMarker();
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    Integer y = frame.Top + static_cast<Integer>(i) * lineHeight;
    Integer x = frame.Left;
    TppTextJustification justification;
    if (alignment == taFullJustified) {
      // A marked line stays unjustified unless forced, and even then it needs a blank between
      // words to widen. The marker itself is removed before the line is measured or drawn.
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
      // Half a pixel is taken off before rounding with ties to even: 40 spare pixels give 19.5 and
      // 42 give 20.5, and both come out as 20.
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
    // TextRect clips to the frame but takes neither tab stops nor justification, so memo and
    // justified lines go the other way.
    if (memo)
      TppPlainText::TabbedTextOut(canvas_, x, y, line, tabStops, x, justification);
    else if (justification.BreakCount > 0)
      TppPlainText::TabbedTextOut(canvas_, x, y, line, tabStops, x, justification);
    else
      canvas_->TextRect(frame, x, y, line);
  }

  // Starts again from the command's rectangle, because the frame was extended for the clip.
  // Auto-size text takes its height from the lines: 3 lines of 50 with 4-pixel borders at top and
  // bottom give 158.
  TRect drawRect = aText->GetDrawRect();
  if (aText->GetAutoSize()) {
    drawRect.Left = frame.Left;
    drawRect.Right = frame.Right;
    drawRect.Bottom = drawRect.Top + static_cast<Integer>(lines.size()) * lineHeight;
    if (bordered && sides.Contains(bpTop)) drawRect.Bottom += borderY;
    if (bordered && sides.Contains(bpBottom)) drawRect.Bottom += borderY;
    aText->SetDrawRect(drawRect);
  }
  if (bordered) {
    TRect around = drawRect;
    // Makes room for the last line's descenders; only the drawn border grows, not the stored
    // rectangle.
    if (memo) around.Bottom += tm.tmDescent;
    DrawBorder(border, around);
  }
}

void TppPrinterDevice::DrawRotatedText(TppDrawText* aText) {
  if (!canvas_ || aText->GetText().empty()) return;
  TObject* printer = printer_.get();
  // A copy is used so that the substituted name does not get into the command's font, which the
  // measuring calls below still use.
  TppFont font;
  font.Assign(aText->GetFont());
  font.SetName(TppDeviceSubstitutions::SubstituteFontName(aText->GetFont()->GetName()));
  canvas_->SetFont(&font);

  const Integer alignment = TppRotatedText::AlignmentOf(aText->GetTextAlignment());
  TPoint origin{aText->GetRotatedOriginLeft(), aText->GetRotatedOriginTop()};
  // Auto-size text brings its stored origin; for other text it is calculated from the command's
  // size. Either way it is in thousandths of a millimetre from the command's corner until the
  // lines below turn it into page pixels.
  if (!aText->GetAutoSize())
    origin = TppRotatedText::CalcOrigin(nullptr, aText->GetText(), aText->GetBorder(), alignment, false,
                                        aText->GetAngle(), aText->GetHeight(), aText->GetWidth(), aText->GetFont());
  TRect rect = aText->GetDrawRect();
  origin.X = rect.Left + static_cast<Integer>(Trunc(ppFromMMThousandths(origin.X, utPrinterPixels, false, printer)));
  origin.Y = rect.Top + static_cast<Integer>(Trunc(ppFromMMThousandths(origin.Y, utPrinterPixels, true, printer)));

  if (aText->GetAutoSize()) {
    const TRect bounds =
        TppRotatedText::CalcBounds(nullptr, aText->GetText(), aText->GetBorder(), alignment, true, aText->GetAngle(),
                                   aText->GetHeight(), aText->GetWidth(), aText->GetLeft(), aText->GetTop(),
                                   aText->GetFont());
    const Integer width =
        static_cast<Integer>(Trunc(ppFromMMThousandths(bounds.Width(), utPrinterPixels, false, printer)));
    const Integer height =
        static_cast<Integer>(Trunc(ppFromMMThousandths(bounds.Height(), utPrinterPixels, true, printer)));
    if (width != rect.Width() || height != rect.Height()) {
      // The old size is kept because rect is overwritten next and ShiftOrigin needs the
      // difference. Only right-justified and centred text has its origin moved with the change.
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
  if (bordered) TppBorder::AdjustRotatedOrigin(border, aText->GetAngle(), origin, printer, origin.X, origin.Y);
  TppRotatedText::DrawText(canvas_, &font, aText->GetText(), aText->GetAngle(), origin.X, origin.Y, rect);
  // Drawn after the fill, which would cover it, and along the upright rectangle rather than the
  // rotated text.
  if (bordered) DrawBorder(border, rect);
}
