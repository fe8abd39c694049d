// Painting helpers of the toolbar framework: text measuring, vertical text,
// WM_PRINT support, non-client clipping and the drag outline.
#include <vector>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtils.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SysColors.h"
#include "platform/window/Window.h"
#include "toolbar/support/ppTBUtils.h"

// ---- text ---------------------------------------------------------------------------

Integer ppMeasureTextHeight(TCanvas& DC) {
  TTextMetric tm;
  DC.GetTextMetrics(tm);
  return tm.tmHeight;
}

// The ampersand that marks an accelerator takes no room on screen, so measuring "&Open" without
// stripping would give too large a width.
Integer ppMeasureTextWidth(TCanvas& DC, const std::string& Text, bool StripAmpersands) {
  return DC.TextWidth(StripAmpersands ? ppRemoveAmpersands(Text) : Text);
}

// Works on a copy, so the canvas keeps its own font; the caller owns the result.
std::unique_ptr<TFont> ppCreateVerticalFont(TCanvas& DC) {
  auto font = std::make_unique<TFont>();
  font->Assign(DC.GetFont());
  // A Windows face name holds at most 31 characters, which is why the "@" is tried only for names
  // of up to 30.
  std::string face = font->GetName();
  // MS Sans Serif is a bitmap font, which GDI cannot rotate, so an outline face takes its place.
  if (SameText(face, "MS Sans Serif") || SameText(face, "Microsoft Sans Serif")) face = "Arial";
  // Faces made for vertical writing carry an "@" before the face name.
  if (face.size() <= 30 && FontFamilyExists("@" + face)) face = "@" + face;
  font->SetName(face);
  return font;
}

// Keeps the vertical font selected for the lifetime of this object. The old font is copied and the
// old escapement read before either changes, so the destructor can put both back; the DC must
// outlive the object.
TppSelectVerticalFont::TppSelectVerticalFont(TDC& dc)
    : dc_(dc), old_(std::make_unique<TFont>()), oldEscapement_(dc.GetFontEscapement()) {
  old_->Assign(dc.GetFont());
  std::unique_ptr<TFont> vertical = ppCreateVerticalFont(dc);
  dc.SetFont(vertical.get());
  dc.SetFontEscapement(ppVerticalEscapement);
}

TppSelectVerticalFont::~TppSelectVerticalFont() {
  dc_.SetFont(old_.get());
  dc_.SetFontEscapement(oldEscapement_);
}

namespace {

// Byte offsets of the characters of a UTF-8 text, plus its length at the end.
std::vector<size_t> CharStarts(const std::string& s) {
  std::vector<size_t> starts;
  size_t i = 0;
  while (i < s.size()) {
    starts.push_back(i);
    NextCodePoint(s, i);
  }
  // The closing entry lets the end of character k be read as starts[k + 1], even for the last one.
  // "aé" gives 0, 1 and 3; an empty text gives just 0.
  starts.push_back(s.size());
  return starts;
}

// The text with single ampersands removed and the character index (in the
// result) of the underlined character: the one after the last single
// ampersand; -1 when none.
std::string StripPrefixes(const std::string& text, Integer& underline) {
  underline = -1;
  std::string out;
  Integer chars = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '&') {
      // Skips the ampersand and copies the character behind it: "&&" leaves one "&" without an
      // underline, and a lone ampersand at the end is dropped. "Save && E&xit" becomes "Save &
      // Exit" with underline 8.
      ++i;
      if (i >= text.size()) break;
      if (text[i] != '&') underline = chars;
    }
    const size_t start = i;
    NextCodePoint(text, i);
    out.append(text, start, i - start);
    ++chars;
  }
  return out;
}

}  // namespace

void ppDrawVerticalText(TDC& DC, const std::string& Text, const TRect& R, Cardinal Format) {
  if (Text.empty()) return;
  const Integer level = DC.SaveDC();
  {
    // The inner block makes the old font come back before RestoreDC runs on the saved level.
    TppSelectVerticalFont select(DC);
    TTextMetric tm;
    DC.GetTextMetrics(tm);
    const Integer height = R.Height();
    // The line height lies across the rectangle: with Left 10, Width 24 and tmHeight 16, x is 14.
    const Integer x = R.Left + (R.Width() - tm.tmHeight) / 2;

    std::string s = Text;
    Integer underline = -1;
    if (!(Format & DT_NOPREFIX)) s = StripPrefixes(Text, underline);

    std::vector<size_t> starts = CharStarts(s);
    Integer count = static_cast<Integer>(starts.size()) - 1;
    if ((Format & DT_END_ELLIPSIS) && count > 1 && DC.TextWidth(s) > height) {
      if (height < 3) {
        count = 1;
      } else {
        // Drops one character at a time until the rest plus "..." fits the height. One character
        // stays even if that is still too long.
        --count;
        while (count >= 2 && DC.TextWidth(s.substr(0, starts[static_cast<size_t>(count)]) + "...") > height)
          --count;
      }
      s.resize(starts[static_cast<size_t>(count)]);
      // An underlined character that was cut off loses its line. The offsets are rebuilt
      // afterwards because s has changed.
      if (underline >= count) underline = -1;
      s += "...";
      starts = CharStarts(s);
    }

    const Integer textWidth = DC.TextWidth(s);
    const Integer y = (Format & DT_CENTER) ? R.Top + (height - textWidth) / 2 : R.Top;

    if (!(Format & DT_NOCLIP)) DC.IntersectClipRect(R);
    // The text runs downwards with the bottom of its glyphs to the left, so TA_BOTTOM makes x the
    // left edge of the line.
    const Cardinal oldAlign = DC.SetTextAlign(TA_BOTTOM);
    DC.TextOut(x, y, s);
    DC.SetTextAlign(oldAlign);

    if (underline >= 0 && !(Format & DT_HIDEPREFIX)) {
      const size_t from = starts[static_cast<size_t>(underline)];
      const size_t to = starts[static_cast<size_t>(underline) + 1];
      const Integer b = DC.TextWidth(s.substr(0, from));
      const Integer c = b + DC.TextWidth(s.substr(from, to - from));
      TPen* pen = DC.GetPen();
      pen->SetStyle(psSolid);
      pen->SetWidth(1);
      pen->SetMode(pmCopy);
      pen->SetColor(DC.GetFont()->GetColor());
      // The baseline lies tmDescent to the right of x, and "below" it is further left: with x 14
      // and tmDescent 3 the underline is drawn at 15.
      const Integer lineX = x + tm.tmDescent - 2;
      DC.MoveTo(lineX, y + b);
      DC.LineTo(lineX, y + c);
    }
  }
  DC.RestoreDC(level);
}

// ---- WM_PRINT -----------------------------------------------------------------------

namespace {

// Prints window h with WM_PRINT at its place: the DC's origin moved to
// `place` (logical coordinates of the DC) and the output clipped to its size.
void PrintWindowAt(TDC& dc, TWndHandle h, const TRect& place, TLParam flags) {
  const Integer level = dc.SaveDC();
  // The origin moves first, because the clip rectangle is given relative to the window's own
  // corner.
  dc.OffsetViewportOrg(place.Left, place.Top);
  dc.IntersectClipRect(TRect{0, 0, place.Width(), place.Height()});
  wm::Send(h, WM_PRINT, reinterpret_cast<TWParam>(&dc), flags);
  dc.RestoreDC(level);
}

// A window's screen rectangle relative to the client origin of `parent`.
TRect PlaceInClient(TWndHandle parent, TWndHandle h) {
  TRect r = wm::GetWindowRect(h);
  const TPoint origin = wm::ClientToScreen(parent, TPoint{0, 0});
  OffsetRect(r, -origin.X, -origin.Y);
  return r;
}

}  // namespace

void ppAnswerWMPrint(TWndHandle Wnd, TMessage& Message, const TppNCPainter& Painter, TLParam AppData) {
  // The message counts as answered even when the null or visibility check below ends the work
  // early.
  Message.Result = 1;
  const TLParam flags = Message.LParam;
  auto* dc = reinterpret_cast<TDC*>(Message.WParam);
  if (!dc) return;
  if ((flags & PRF_CHECKVISIBLE) && !wm::IsWindowVisible(Wnd)) return;

  const Integer level = dc->SaveDC();
  if ((flags & PRF_NONCLIENT) && Painter) {
    const Integer inner = dc->SaveDC();
    Painter(Wnd, *dc, AppData);
    dc->RestoreDC(inner);
  }

  const TRect window = wm::GetWindowRect(Wnd);
  const TPoint client = wm::ClientToScreen(Wnd, TPoint{0, 0});
  // Distance from the window corner to the client corner: a border of 4 and a caption of 20 give
  // (4, 24).
  const TPoint offset{client.X - window.Left, client.Y - window.Top};

  if (flags & PRF_CLIENT) {
    const auto send = [&](Cardinal msg) {
      const Integer inner = dc->SaveDC();
      // With PRF_NONCLIENT the DC starts at the window corner, so client painting has to be
      // shifted; without it the DC origin already stands for the client corner.
      if (flags & PRF_NONCLIENT) dc->OffsetViewportOrg(offset.X, offset.Y);
      wm::Send(Wnd, msg, reinterpret_cast<TWParam>(dc), 0);
      dc->RestoreDC(inner);
    };
    if (flags & PRF_ERASEBKGND) send(WM_ERASEBKGND);
    send(WM_PRINTCLIENT);
  }
  // Children and owned windows are placed relative to the client origin.
  dc->OffsetViewportOrg(offset.X, offset.Y);
  if (flags & PRF_CHILDREN) {
    for (TWndHandle child : wm::ChildWindows(Wnd)) {
      // Only direct children are printed here; deeper ones follow from PRF_CHILDREN, which each
      // child receives in turn.
      if (wm::GetParent(child) != Wnd || !wm::IsWindowVisible(child)) continue;
      PrintWindowAt(*dc, child, PlaceInClient(Wnd, child),
                    PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    }
  }
  if (flags & PRF_OWNED) {
    for (TWndHandle owned : wm::OwnedWindows(Wnd)) {
      if (!wm::IsWindowVisible(owned)) continue;
      PrintWindowAt(*dc, owned, PlaceInClient(Wnd, owned), flags);
    }
  }
  dc->RestoreDC(level);
}

void ppPaintIntoPrintClientDC(TWindow* Control, TMessage& Message) {
  auto* dc = reinterpret_cast<TDC*>(Message.WParam);
  if (!Control || !dc) return;
  const Integer level = dc->SaveDC();
  Control->Perform(WM_PAINT, Message.WParam, 0);
  dc->RestoreDC(level);
}

void ppSelectNCClipRegion(TWndHandle Wnd, TDC& DC, const TRegion* Region) {
  if (!Region) return;
  const TRect window = wm::GetWindowRect(Wnd);
  // The region comes in screen coordinates while the DC counts from the window corner. A copy is
  // shifted, so the caller's region stays as it was.
  TRegion r = *Region;
  r.Offset(-window.Left, -window.Top);
  // If the region cannot be selected, clipping falls back to the whole window.
  if (DC.SelectClipRgn(&r) == rkError) {
    TRegion whole(TRect{0, 0, window.Width(), window.Height()});
    DC.SelectClipRgn(&whole);
  }
}

// ---- drag outline -------------------------------------------------------------------

namespace {

// The frame of a rectangle: the rectangle minus its inside shrunk by size.
TRegion FrameRegion(const TRect& r, TSize size) {
  TRect inside = r;
  InflateRect(inside, -size.cx, -size.cy);
  TRegion frame(r);
  // A rectangle too small to have an inside stays solid. At 100 x 60 with size 4, a hole of 92 x
  // 52 is cut out.
  if (!IsRectEmpty(inside)) frame = frame.Subtracted(TRegion(inside));
  return frame;
}

}  // namespace

void ppInvertDragOutline(TDC& DC, const TRect* NewRect, const TRect* OldRect, TSize NewSize, TSize OldSize) {
  TRegion outline;
  // Clip regions are in device units, hence the conversion. Without OldRect the outline is only
  // drawn, without NewRect only erased.
  if (NewRect) outline = FrameRegion(DC.LPtoDP(*NewRect), NewSize);
  // Inverting twice restores the pixels, so pixels in both frames must be left alone: the
  // exclusive-or keeps just those that differ, and one fill erases the old frame and draws the
  // new.
  if (OldRect) outline = outline.Xored(FrameRegion(DC.LPtoDP(*OldRect), OldSize));
  if (outline.IsEmpty()) return;

  // An 8 x 8 checkerboard: rows 0x55 and 0xAA, one bit a pixel.
  TBitmap pattern;
  pattern.SetMonochrome(true);
  pattern.SetSize(8, 8);
  for (Integer row = 0; row < 8; ++row)
    *static_cast<Byte*>(pattern.ScanLine(row)) = (row % 2 == 0) ? 0x55 : 0xAA;
  pattern.NotifyChanged();

  const Integer level = DC.SaveDC();
  DC.GetBrush()->SetBitmap(&pattern);
  DC.SelectClipRgn(&outline);
  TRect box;
  if (DC.GetClipBox(box) != rkNull)
    DC.PatBlt(box.Left, box.Top, box.Width(), box.Height(), PATINVERT);
  DC.RestoreDC(level);
}
