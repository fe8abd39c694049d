#include "platform/graphics/Graphics.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPalette>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/graphics/Bitmaps.h"
#include "platform/core/Conversions.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/core/Messages.h"
#include "platform/internal/CanvasQt.h"

// ---- geometry ---------------------------------------------------------------------

bool IsRectEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

void InflateRect(TRect& r, Integer dx, Integer dy) {
  r.Left -= dx;
  r.Top -= dy;
  r.Right += dx;
  r.Bottom += dy;
}

void OffsetRect(TRect& r, Integer dx, Integer dy) {
  r.Left += dx;
  r.Right += dx;
  r.Top += dy;
  r.Bottom += dy;
}

bool IntersectRect(TRect& dst, const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  if (IsRectEmpty(r)) {
    dst = TRect{};
    return false;
  }
  dst = r;
  return true;
}

bool PtInRect(const TRect& r, const TPoint& p) {
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

Integer MulDiv(Integer a, Integer b, Integer c) {
  if (c == 0) return -1;
  Int64 n = static_cast<Int64>(a) * b;
  const bool negative = (n < 0) != (c < 0);
  const Int64 an = n < 0 ? -n : n;
  const Int64 ac = c < 0 ? -static_cast<Int64>(c) : c;
  Int64 q = (an + ac / 2) / ac;  // halves away from zero
  if (negative) q = -q;
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return static_cast<Integer>(q);
}

// ---- colours ------------------------------------------------------------------------

namespace {

const TIdentMapEntry kColorNames[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"},
    {clMedGray, "clMedGray"}, {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"}, {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"}, {clBtnFace, "clBtnFace"}, {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"}, {clBtnText, "clBtnText"}, {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"}, {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"}, {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"}, {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"}, {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"}, {clInfoText, "clInfoText"}, {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"}, {clMenuHighlight, "clMenuHighlight"}, {clMenuText, "clMenuText"},
    {clNone, "clNone"}, {clScrollBar, "clScrollBar"}, {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"}, {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
    // Second names of two values: read, never written.
    {clLtGray, "clLtGray"}, {clDkGray, "clDkGray"},
};

// Windows' classic colours, used where the GUI palette has no counterpart.
const Integer kDefaultSysColors[SysColorCount] = {
    RGB(200, 200, 200),  // scroll bar
    RGB(0, 0, 0),        // background
    RGB(10, 36, 106),    // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(255, 255, 255),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(212, 208, 200),  // active border
    RGB(212, 208, 200),  // inactive border
    RGB(128, 128, 128),  // application workspace
    RGB(10, 36, 106),    // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(212, 208, 200),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // gray text
    RGB(0, 0, 0),        // button text
    RGB(212, 208, 200),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(64, 64, 64),     // 3D dark shadow
    RGB(212, 208, 200),  // 3D light
    RGB(0, 0, 0),        // info text
    RGB(255, 255, 225),  // info background
    RGB(0, 0, 0),        // (unused index 25)
    RGB(0, 0, 128),      // hot light
    RGB(166, 202, 240),  // gradient active caption
    RGB(192, 192, 192),  // gradient inactive caption
    RGB(49, 106, 197),   // menu highlight
    RGB(236, 233, 216),  // menu bar
};

struct SysColorTable {
  std::mutex m;
  bool built = false;
  Integer colors[SysColorCount];
};

SysColorTable& SysColors() {
  static SysColorTable t;
  return t;
}

Integer FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// The table from the GUI palette where it has the colour, else the defaults.
void BuildSysColors(Integer* colors) {
  std::copy(std::begin(kDefaultSysColors), std::end(kDefaultSysColors), colors);
  EnsureGuiSystem();
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  const QPalette pal = QGuiApplication::palette();
  auto set = [&](TColor c, QPalette::ColorGroup g, QPalette::ColorRole r) {
    colors[c & 0xFF] = FromQColor(pal.color(g, r));
  };
  const auto A = QPalette::Active, I = QPalette::Inactive, D = QPalette::Disabled;
  set(clWindow, A, QPalette::Base);
  set(clWindowText, A, QPalette::Text);
  set(clMenu, A, QPalette::Window);
  set(clMenuText, A, QPalette::WindowText);
  set(clMenuBar, A, QPalette::Window);
  set(clBtnFace, A, QPalette::Button);
  set(clBtnText, A, QPalette::ButtonText);
  set(clBtnShadow, A, QPalette::Dark);
  set(clBtnHighlight, A, QPalette::Light);
  set(cl3DDkShadow, A, QPalette::Shadow);
  set(cl3DLight, A, QPalette::Midlight);
  set(clHighlight, A, QPalette::Highlight);
  set(clMenuHighlight, A, QPalette::Highlight);
  set(clHighlightText, A, QPalette::HighlightedText);
  set(clGrayText, D, QPalette::Text);
  set(clInfoBk, A, QPalette::ToolTipBase);
  set(clInfoText, A, QPalette::ToolTipText);
  set(clHotLight, A, QPalette::Link);
  set(clActiveBorder, A, QPalette::Window);
  set(clInactiveBorder, I, QPalette::Window);
}

}  // namespace

Integer GetSysColor(Integer index) {
  if (index < 0 || index >= SysColorCount) return 0;
  SysColorTable& t = SysColors();
  {
    std::lock_guard<std::mutex> g(t.m);
    if (t.built) return t.colors[index];
  }
  Integer fresh[SysColorCount];
  BuildSysColors(fresh);
  std::lock_guard<std::mutex> g(t.m);
  if (!t.built) {
    std::copy(std::begin(fresh), std::end(fresh), t.colors);
    t.built = true;
  }
  return t.colors[index];
}

void SetSysColor(Integer index, Integer rgb) {
  if (index < 0 || index >= SysColorCount) return;
  GetSysColor(0);  // build the rest first
  SysColorTable& t = SysColors();
  std::lock_guard<std::mutex> g(t.m);
  t.colors[index] = rgb & 0xFFFFFF;
}

void ResetSysColors() {
  SysColorTable& t = SysColors();
  std::lock_guard<std::mutex> g(t.m);
  t.built = false;
}

Integer ColorToRGB(TColor color) {
  if (color < 0) return GetSysColor(color & 0xFF);
  return color;
}

const TTypeInfo* ColorTypeInfo() {
  static const TTypeInfo info = [] {
    TTypeInfo t;
    t.Kind = tkInteger;
    t.Name = "TColor";
    t.OrdType = otSLong;
    t.Idents.assign(std::begin(kColorNames), std::end(kColorNames));
    return t;
  }();
  return &info;
}

bool ColorToIdent(Integer color, std::string& ident) { return IntToIdent(ColorTypeInfo(), color, ident); }

bool IdentToColor(std::string_view ident, Integer& color) {
  return IdentToInt(ColorTypeInfo(), ident, color);
}

std::string ColorToString(TColor color) {
  std::string ident;
  if (ColorToIdent(color, ident)) return ident;
  return "$" + IntToHex(static_cast<uint32_t>(color), 8);
}

TColor StringToColor(std::string_view s) {
  Integer c;
  if (IdentToColor(s, c)) return c;
  return StrToInt(s);
}

const TTypeInfo* CharsetTypeInfo() {
  static const TTypeInfo info = [] {
    TTypeInfo t;
    t.Kind = tkInteger;
    t.Name = "TFontCharset";
    t.OrdType = otUByte;
    t.Idents = {{ANSI_CHARSET, "ANSI_CHARSET"},         {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
                {SYMBOL_CHARSET, "SYMBOL_CHARSET"},     {MAC_CHARSET, "MAC_CHARSET"},
                {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"}, {HANGEUL_CHARSET, "HANGEUL_CHARSET"},
                {JOHAB_CHARSET, "JOHAB_CHARSET"},       {GB2312_CHARSET, "GB2312_CHARSET"},
                {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"}, {GREEK_CHARSET, "GREEK_CHARSET"},
                {TURKISH_CHARSET, "TURKISH_CHARSET"},   {VIETNAMESE_CHARSET, "VIETNAMESE_CHARSET"},
                {HEBREW_CHARSET, "HEBREW_CHARSET"},     {ARABIC_CHARSET, "ARABIC_CHARSET"},
                {BALTIC_CHARSET, "BALTIC_CHARSET"},     {RUSSIAN_CHARSET, "RUSSIAN_CHARSET"},
                {THAI_CHARSET, "THAI_CHARSET"},         {EASTEUROPE_CHARSET, "EASTEUROPE_CHARSET"},
                {OEM_CHARSET, "OEM_CHARSET"}};
    return t;
  }();
  return &info;
}

QColor ToQColor(TColor color) {
  if (color == clNone) return QColor(Qt::transparent);
  const Integer rgb = ColorToRGB(color == clDefault ? clWindowText : color);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQRgb(QRgb rgb) { return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

// ---- graphics objects ---------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TGraphicsObject, TPersistent, nullptr)

namespace {

// Stores v in a graphics object's field; true when that changed the field.
template <class T>
bool StoreChanged(T& field, const T& v) {
  if (v == field) return false;
  field = v;
  return true;
}

}  // namespace

void TGraphicsObject::Changed() {
  if (onChange_) onChange_(this);
}

FOLIAN_IMPLEMENT_CLASS(TFont, TGraphicsObject, [](TClassBuilder<TFont>& b) {
  b.Property("Charset", &TFont::GetCharset, &TFont::SetCharset)
      .Type(CharsetTypeInfo())
      .Default(DEFAULT_CHARSET);
  b.Property("Color", &TFont::GetColor, &TFont::SetColor).Type(ColorTypeInfo()).Default(clWindowText);
  b.Property("Height", &TFont::GetHeight, &TFont::SetHeight);
  b.Property("Name", &TFont::GetName, &TFont::SetName);
  b.Property("Pitch", &TFont::GetPitch, &TFont::SetPitch).Default(fpDefault);
  b.Property("Size", &TFont::GetSize, &TFont::SetSize).NotStored();
  b.Property("Style", &TFont::GetStyle, &TFont::SetStyle).Default(0);
})

TFont::TFont() : pixelsPerInch_(ScreenPixelsPerInch()) { height_ = -MulDiv(8, pixelsPerInch_, 72); }

void TFont::Assign(const TPersistent* source) {
  const auto* f = dynamic_cast<const TFont*>(source);
  if (!f) {
    TPersistent::Assign(source);
    return;
  }
  if (f == this) return;
  charset_ = f->charset_;
  color_ = f->color_;
  name_ = f->name_;
  pitch_ = f->pitch_;
  style_ = f->style_;
  if (f->pixelsPerInch_ == pixelsPerInch_) height_ = f->height_;
  else height_ = -MulDiv(f->GetSize(), pixelsPerInch_, 72);
  Changed();
}

void TFont::SetCharset(TFontCharset v) {
  if (StoreChanged(charset_, v)) Changed();
}
void TFont::SetColor(TColor v) {
  if (StoreChanged(color_, v)) Changed();
}
void TFont::SetHeight(Integer v) {
  if (StoreChanged(height_, v)) Changed();
}
void TFont::SetName(const std::string& v) {
  if (!v.empty() && StoreChanged(name_, v)) Changed();
}
void TFont::SetPitch(TFontPitch v) {
  if (StoreChanged(pitch_, v)) Changed();
}
Integer TFont::GetSize() const { return -MulDiv(height_, 72, pixelsPerInch_); }
void TFont::SetSize(Integer v) { SetHeight(-MulDiv(v, pixelsPerInch_, 72)); }
void TFont::SetStyle(TFontStyles v) {
  if (StoreChanged(style_, v)) Changed();
}
void TFont::SetPixelsPerInch(Integer v) {
  if (v > 0) pixelsPerInch_ = v;
}

FOLIAN_IMPLEMENT_CLASS(TPen, TGraphicsObject, [](TClassBuilder<TPen>& b) {
  b.Property("Color", &TPen::GetColor, &TPen::SetColor).Type(ColorTypeInfo()).Default(clBlack);
  b.Property("Mode", &TPen::GetMode, &TPen::SetMode).Default(pmCopy);
  b.Property("Style", &TPen::GetStyle, &TPen::SetStyle).Default(psSolid);
  b.Property("Width", &TPen::GetWidth, &TPen::SetWidth).Default(1);
})

void TPen::Assign(const TPersistent* source) {
  const auto* p = dynamic_cast<const TPen*>(source);
  if (!p) {
    TPersistent::Assign(source);
    return;
  }
  color_ = p->color_;
  mode_ = p->mode_;
  style_ = p->style_;
  width_ = p->width_;
  Changed();
}
void TPen::SetColor(TColor v) {
  if (StoreChanged(color_, v)) Changed();
}
void TPen::SetMode(TPenMode v) {
  if (StoreChanged(mode_, v)) Changed();
}
void TPen::SetStyle(TPenStyle v) {
  if (StoreChanged(style_, v)) Changed();
}
void TPen::SetWidth(Integer v) {
  if (StoreChanged(width_, v)) Changed();
}

FOLIAN_IMPLEMENT_CLASS(TBrush, TGraphicsObject, [](TClassBuilder<TBrush>& b) {
  b.Property("Color", &TBrush::GetColor, &TBrush::SetColor).Type(ColorTypeInfo()).Default(clWhite);
  b.Property("Style", &TBrush::GetStyle, &TBrush::SetStyle).Default(bsSolid);
})

TBrush::TBrush() = default;
TBrush::~TBrush() = default;

void TBrush::Assign(const TPersistent* source) {
  const auto* b = dynamic_cast<const TBrush*>(source);
  if (!b) {
    TPersistent::Assign(source);
    return;
  }
  if (b == this) return;
  color_ = b->color_;
  style_ = b->style_;
  if (b->bitmap_) {
    bitmap_ = std::make_unique<TBitmap>();
    bitmap_->Assign(b->bitmap_.get());
  } else {
    bitmap_.reset();
  }
  Changed();
}
void TBrush::SetColor(TColor v) {
  if (v == color_ && style_ != bsClear) return;
  color_ = v;
  if (style_ == bsClear) style_ = bsSolid;
  Changed();
}
void TBrush::SetStyle(TBrushStyle v) {
  if (StoreChanged(style_, v)) Changed();
}
void TBrush::SetBitmap(TBitmap* v) {
  if (v) {
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(v);
    bitmap_ = std::move(copy);
  } else {
    bitmap_.reset();
  }
  Changed();
}

// ---- fonts and text layout through Qt --------------------------------------------------

namespace {

constexpr int kMaxFontPixels = 16384;

QFont BaseQFont(const TFont& font) {
  QFont q(QString::fromStdString(font.GetName()));
  q.setStyleStrategy(QFont::PreferNoShaping);
  q.setKerning(false);
  const TFontStyles s = font.GetStyle();
  q.setBold(s.Contains(fsBold));
  q.setItalic(s.Contains(fsItalic));
  q.setUnderline(s.Contains(fsUnderline));
  q.setStrikeOut(s.Contains(fsStrikeOut));
  if (font.GetPitch() == fpFixed) q.setFixedPitch(true);
  return q;
}

}  // namespace

QFont ToQFont(const TFont& font) {
  EnsureGuiSystem();
  QFont q = BaseQFont(font);
  const Integer h = font.GetHeight();
  int px;
  if (h < 0) {
    px = h < -kMaxFontPixels ? kMaxFontPixels : -h;
  } else if (h > 0) {
    // A cell height: the em that gives ascent + descent of h pixels.
    const int cell = std::min(h, kMaxFontPixels);
    q.setPixelSize(cell);
    const QRawFont raw = QRawFont::fromFont(q);
    const double span = raw.isValid() ? raw.ascent() + raw.descent() : cell;
    px = span > 0 ? static_cast<int>(std::lround(static_cast<double>(cell) * cell / span)) : cell;
  } else {
    px = MulDiv(8, font.GetPixelsPerInch(), 72);
  }
  q.setPixelSize(std::clamp(px, 1, kMaxFontPixels));
  return q;
}

namespace {

int RoundAdvance(double a) { return static_cast<int>(std::lround(a)); }

}  // namespace

TTextLine LayoutTextLine(const QFont& font, const QString& text) {
  TTextLine out;
  if (text.isEmpty()) return out;
  // Plain text whose characters the font itself has: one run.
  const QRawFont raw = QRawFont::fromFont(font);
  bool simple = raw.isValid();
  for (QChar c : text)
    if (c.isSurrogate() || c.unicode() < 0x20) simple = false;
  if (simple) {
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    if (glyphs.size() == text.size() && std::find(glyphs.begin(), glyphs.end(), 0u) == glyphs.end()) {
      const QList<QPointF> adv = raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
      QList<QPointF> pos;
      pos.reserve(glyphs.size());
      int x = 0;
      for (const QPointF& a : adv) {
        pos.append(QPointF(x, 0));
        x += RoundAdvance(a.x());
      }
      QGlyphRun run;
      run.setRawFont(raw);
      run.setGlyphIndexes(glyphs);
      run.setPositions(pos);
      out.Runs.push_back(run);
      out.Width = x;
      return out;
    }
  }
  // Characters from fallback faces or complex text: let Qt pick the glyphs
  // and faces, then place the glyphs again at whole-pixel advances in the
  // order Qt laid them out.
  QTextLayout layout(text, font);
  QTextOption opt;
  opt.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(opt);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) line.setLineWidth(1e7);
  layout.endLayout();
  QList<QGlyphRun> runs = layout.glyphRuns();
  struct Glyph {
    double x;
    int run;
    int index;
  };
  std::vector<Glyph> all;
  std::vector<QList<QPointF>> advances(runs.size());
  for (int r = 0; r < runs.size(); ++r) {
    const QList<QPointF> pos = runs[r].positions();
    advances[r] = runs[r].rawFont().advancesForGlyphIndexes(runs[r].glyphIndexes(), QRawFont::UseDesignMetrics);
    for (int i = 0; i < pos.size(); ++i) all.push_back(Glyph{pos[i].x(), r, i});
  }
  std::stable_sort(all.begin(), all.end(), [](const Glyph& a, const Glyph& b) { return a.x < b.x; });
  std::vector<QList<QPointF>> newPos(runs.size());
  for (int r = 0; r < runs.size(); ++r) newPos[r] = runs[r].positions();
  int x = 0;
  for (const Glyph& g : all) {
    newPos[g.run][g.index] = QPointF(x, 0);
    if (g.index < advances[g.run].size()) x += RoundAdvance(advances[g.run][g.index].x());
  }
  for (int r = 0; r < runs.size(); ++r) {
    runs[r].setPositions(newPos[r]);
    out.Runs.push_back(runs[r]);
  }
  out.Width = x;
  return out;
}

TFontMetricsQt FontMetricsOf(const QFont& font) {
  TFontMetricsQt m;
  m.EmHeight = font.pixelSize();
  const QRawFont raw = QRawFont::fromFont(font);
  const QFontMetricsF fm(font);
  if (raw.isValid()) {
    m.Ascent = static_cast<Integer>(std::lround(raw.ascent()));
    m.Descent = static_cast<Integer>(std::lround(raw.descent()));
    m.ExternalLeading = static_cast<Integer>(std::lround(std::max<qreal>(0, raw.leading())));
    m.AveCharWidth = static_cast<Integer>(std::lround(raw.averageCharWidth()));
    m.MaxCharWidth = static_cast<Integer>(std::lround(raw.maxCharWidth()));
    m.UnderlinePos = raw.underlinePosition();
    m.LineThickness = raw.lineThickness();
  } else {
    m.Ascent = static_cast<Integer>(std::lround(fm.ascent()));
    m.Descent = static_cast<Integer>(std::lround(fm.descent()));
    m.ExternalLeading = static_cast<Integer>(std::lround(std::max<qreal>(0, fm.leading())));
    m.AveCharWidth = static_cast<Integer>(std::lround(fm.averageCharWidth()));
    m.MaxCharWidth = static_cast<Integer>(std::lround(fm.maxWidth()));
    m.UnderlinePos = fm.underlinePos();
    m.LineThickness = fm.lineWidth();
  }
  return m;
}

// ---- canvas targets --------------------------------------------------------------------

TDeviceCaps DeviceCapsOf(const QPaintDevice* device) {
  TDeviceCaps c;
  if (!device) return c;
  c.DpiX = device->logicalDpiX();
  c.DpiY = device->logicalDpiY();
  c.Width = device->width();
  c.Height = device->height();
  c.BitsPixel = device->depth();
  if (c.DpiX <= 0) c.DpiX = 96;
  if (c.DpiY <= 0) c.DpiY = 96;
  return c;
}

namespace {

class DeviceTarget : public TCanvasTarget {
 public:
  explicit DeviceTarget(QPaintDevice* d) : device_(d) {}
  void Paint(const std::function<void(QPainter&)>& op) override {
    QPainter p(device_);
    if (p.isActive()) op(p);
  }
  TDeviceCaps Caps() const override { return DeviceCapsOf(device_); }
  QImage Pixels() const override {
    if (device_->devType() == QInternal::Image) return *static_cast<QImage*>(device_);
    return QImage();
  }

 private:
  QPaintDevice* device_;
};

class PainterTarget : public TCanvasTarget {
 public:
  PainterTarget(QPainter* p, const std::optional<TDeviceCaps>& caps) : painter_(p), caps_(caps) {}
  void Paint(const std::function<void(QPainter&)>& op) override {
    if (painter_->isActive()) op(*painter_);
  }
  TDeviceCaps Caps() const override { return caps_ ? *caps_ : DeviceCapsOf(painter_->device()); }
  QImage Pixels() const override {
    QPaintDevice* d = painter_->device();
    if (d && d->devType() == QInternal::Image) return *static_cast<QImage*>(d);
    return QImage();
  }

 private:
  QPainter* painter_;
  std::optional<TDeviceCaps> caps_;
};

}  // namespace

std::shared_ptr<TCanvasTarget> MakeDeviceTarget(QPaintDevice* device) {
  return std::make_shared<DeviceTarget>(device);
}

std::shared_ptr<TCanvasTarget> MakePainterTarget(QPainter* painter, const std::optional<TDeviceCaps>& caps) {
  return std::make_shared<PainterTarget>(painter, caps);
}

// ---- the canvas's Qt state ------------------------------------------------------------

class TCanvasImpl {
 public:
  std::shared_ptr<TCanvasTarget> target;
  std::optional<QRect> clip;

  // The selected font, made again when the TFont changes.
  struct FontKey {
    std::string name;
    Integer height = 0;
    uint32_t style = 0;
    int pitch = 0;
    bool operator==(const FontKey&) const = default;
  };
  bool fontValid = false;
  FontKey fontKey;
  QFont qfont;
  TFontMetricsQt metrics;

  void SelectFont(const TFont& f) {
    FontKey k{f.GetName(), f.GetHeight(), f.GetStyle().Bits(), static_cast<int>(f.GetPitch())};
    if (fontValid && k == fontKey) return;
    qfont = ToQFont(f);
    metrics = FontMetricsOf(qfont);
    fontKey = k;
    fontValid = true;
  }
};

void SetCanvasTarget(TCanvas& canvas, std::shared_ptr<TCanvasTarget> target) {
  TCanvasImpl* impl = canvas.Impl();
  impl->target = std::move(target);
  impl->clip.reset();
  impl->fontValid = false;
  if (impl->target) {
    const Integer dpi = impl->target->Caps().DpiY;
    TFont* f = canvas.GetFont();
    if (dpi > 0 && dpi != f->GetPixelsPerInch()) {
      const Integer size = f->GetSize();
      f->SetPixelsPerInch(dpi);
      f->SetSize(size);
    }
  }
}

TCanvasTarget* GetCanvasTarget(const TCanvas& canvas) { return canvas.Impl()->target.get(); }

// ---- drawing helpers --------------------------------------------------------------------

namespace {

// Composition modes of the pen modes on devices with raster operations.
bool ApplyPenMode(QPainter& p, TPenMode mode, QColor& color) {
  const bool raster = p.paintEngine() && p.paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
  switch (mode) {
    case pmNop: return false;
    case pmBlack: color = Qt::black; return true;
    case pmWhite: color = Qt::white; return true;
    case pmCopy: return true;
    default: break;
  }
  if (!raster) return true;
  QPainter::CompositionMode m = QPainter::CompositionMode_SourceOver;
  switch (mode) {
    case pmNot: m = QPainter::RasterOp_NotDestination; break;
    case pmNotCopy: m = QPainter::RasterOp_NotSource; break;
    case pmMergePenNot: m = QPainter::RasterOp_SourceOrNotDestination; break;
    case pmMaskPenNot: m = QPainter::RasterOp_SourceAndNotDestination; break;
    case pmMergeNotPen: m = QPainter::RasterOp_NotSourceOrDestination; break;
    case pmMaskNotPen: m = QPainter::RasterOp_NotSourceAndDestination; break;
    case pmMerge: m = QPainter::RasterOp_SourceOrDestination; break;
    case pmNotMerge: m = QPainter::RasterOp_NotSourceAndNotDestination; break;
    case pmMask: m = QPainter::RasterOp_SourceAndDestination; break;
    case pmNotMask: m = QPainter::RasterOp_NotSourceOrNotDestination; break;
    case pmXor: m = QPainter::RasterOp_SourceXorDestination; break;
    case pmNotXor: m = QPainter::RasterOp_NotSourceXorDestination; break;
    default: break;
  }
  p.setCompositionMode(m);
  return true;
}

// What an operation needs of the pen, captured by value.
struct PenSpec {
  QColor color;
  TPenStyle style = psSolid;
  TPenMode mode = pmCopy;
  int width = 1;
  bool Visible() const { return style != psClear; }
  bool Cosmetic() const { return width <= 1; }
  // The offset that puts a path through pixel centres: Qt's cosmetic
  // (one-pixel) stroker already draws integer coordinates as pixels.
  double Offset() const { return Cosmetic() ? 0.0 : 0.5; }
  QPen ToQPen(const QColor& c, Qt::PenCapStyle cap, Qt::PenJoinStyle join) const {
    QPen pen(c, Cosmetic() ? 1 : width, Qt::SolidLine, cap, join);
    pen.setCosmetic(Cosmetic());
    // The GDI dash patterns, in pixels.
    QList<qreal> dashes;
    switch (style) {
      case psDash: dashes = {18, 6}; break;
      case psDot: dashes = {3, 3}; break;
      case psDashDot: dashes = {9, 6, 3, 6}; break;
      case psDashDotDot: dashes = {9, 3, 3, 3, 3, 3}; break;
      default: break;
    }
    if (!dashes.isEmpty()) {
      const qreal w = Cosmetic() ? 1 : width;
      for (qreal& d : dashes) d /= w;
      pen.setDashPattern(dashes);
    }
    return pen;
  }
};

PenSpec SpecOf(const TPen& pen) {
  PenSpec s;
  s.color = ToQColor(pen.GetColor());
  s.style = pen.GetStyle();
  s.mode = pen.GetMode();
  s.width = std::clamp(pen.GetWidth(), 1, 32767);
  return s;
}

struct BrushSpec {
  QBrush brush;
  bool clear = false;
  bool solid = true;
  QColor color;
};

BrushSpec SpecOf(const TBrush& b) {
  BrushSpec s;
  s.color = ToQColor(b.GetColor());
  s.clear = b.GetStyle() == bsClear;
  s.solid = b.GetStyle() == bsSolid;
  if (b.GetBitmap() && !b.GetBitmap()->GetEmpty()) {
    s.brush = QBrush(BitmapImage(*b.GetBitmap()));
    s.clear = false;
    return s;
  }
  Qt::BrushStyle qs = Qt::SolidPattern;
  switch (b.GetStyle()) {
    case bsClear: qs = Qt::NoBrush; break;
    case bsHorizontal: qs = Qt::HorPattern; break;
    case bsVertical: qs = Qt::VerPattern; break;
    case bsFDiagonal: qs = Qt::FDiagPattern; break;
    case bsBDiagonal: qs = Qt::BDiagPattern; break;
    case bsCross: qs = Qt::CrossPattern; break;
    case bsDiagCross: qs = Qt::DiagCrossPattern; break;
    default: break;
  }
  s.brush = QBrush(s.color, qs);
  return s;
}

QRect Normalized(Integer x1, Integer y1, Integer x2, Integer y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  return QRect(QPoint(x1, y1), QSize(x2 - x1, y2 - y1));
}

QRect Normalized(const TRect& r) { return Normalized(r.Left, r.Top, r.Right, r.Bottom); }

// The rectangle a shape's outline runs along for a pen, as Qt paths go: the
// one-pixel outline of (x1,y1)-(x2,y2) covers x1..x2-1 and y1..y2-1.
QRectF OutlinePath(const QRect& r, const PenSpec& pen, bool insideFrame) {
  const double o = pen.Offset();
  QRectF path(r.left() + o, r.top() + o, r.width() - 1, r.height() - 1);
  if (insideFrame && !pen.Cosmetic()) {
    const double in = (pen.width - 1) / 2.0;
    path.adjust(in, in, -in, -in);
  }
  return path;
}

// Fills a path without outline in a pen mode (which may recolour a pattern brush).
void FillPath(QPainter& p, const QPainterPath& path, QBrush b, TPenMode mode) {
  QColor c = b.color();
  p.save();
  if (ApplyPenMode(p, mode, c)) {
    if (b.style() != Qt::TexturePattern) b.setColor(c);
    p.setPen(Qt::NoPen);
    p.setBrush(b);
    p.drawPath(path);
  }
  p.restore();
}

void FillShape(QPainter& p, const QPainterPath& path, const BrushSpec& brush, TPenMode mode) {
  if (!brush.clear) FillPath(p, path, brush.brush, mode);
}

void StrokeShape(QPainter& p, const QPainterPath& path, const PenSpec& pen, Qt::PenCapStyle cap,
                 Qt::PenJoinStyle join) {
  if (!pen.Visible()) return;
  QColor c = pen.color;
  p.save();
  if (ApplyPenMode(p, pen.mode, c)) {
    p.setPen(pen.ToQPen(c, cap, join));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
  }
  p.restore();
}

// Prefix processing of DrawText: "&x" marks x, "&&" is "&".
QString StripPrefixes(const QString& s, std::vector<int>& marks) {
  QString out;
  out.reserve(s.size());
  for (int i = 0; i < s.size(); ++i) {
    if (s[i] == QLatin1Char('&')) {
      if (i + 1 < s.size() && s[i + 1] == QLatin1Char('&')) {
        out += QLatin1Char('&');
        ++i;
      } else if (i + 1 < s.size()) {
        marks.push_back(static_cast<int>(out.size()));
      }
      continue;
    }
    out += s[i];
  }
  return out;
}

struct LinePiece {
  Integer X = 0;
  TTextLine Line;
};

// One line laid out in pieces at tab stops (when expanding tabs).
struct LaidLine {
  QString Text;
  std::vector<LinePiece> Pieces;
  Integer Width = 0;
};

LaidLine LayLine(const QFont& font, const QString& text, bool expandTabs, Integer tabWidth) {
  LaidLine l;
  l.Text = text;
  if (!expandTabs || !text.contains(QLatin1Char('\t'))) {
    LinePiece p;
    p.Line = LayoutTextLine(font, text);
    l.Width = p.Line.Width;
    l.Pieces.push_back(std::move(p));
    return l;
  }
  Integer x = 0;
  const QStringList parts = text.split(QLatin1Char('\t'));
  for (int i = 0; i < parts.size(); ++i) {
    if (i > 0) x = tabWidth > 0 ? (x / tabWidth + 1) * tabWidth : x;
    LinePiece p;
    p.X = x;
    p.Line = LayoutTextLine(font, parts[i]);
    x += p.Line.Width;
    l.Pieces.push_back(std::move(p));
  }
  l.Width = x;
  return l;
}

// Breaks a paragraph into lines no wider than maxWidth at blanks; a word
// wider than that stands on its own line.
std::vector<QString> WrapParagraph(const QFont& font, const QString& para, Integer maxWidth,
                                   bool expandTabs, Integer tabWidth) {
  std::vector<QString> lines;
  QString current;
  auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
  auto dropBlanks = [&](const QString& t) {
    int k = 0;
    while (k < t.size() && isBlank(t[k])) ++k;
    return t.mid(k);
  };
  const int n = static_cast<int>(para.size());
  int i = 0;
  while (i < n) {
    const int start = i;
    while (i < n && isBlank(para[i])) ++i;
    const int wordStart = i;
    while (i < n && !isBlank(para[i])) ++i;
    const QString token = para.mid(start, i - start);  // blanks, then a word
    if (current.isEmpty()) {
      // The paragraph's first line keeps its leading blanks.
      current = lines.empty() ? token : dropBlanks(token);
    } else if (wordStart == i || LayLine(font, current + token, expandTabs, tabWidth).Width <= maxWidth) {
      current += token;  // it fits (trailing blanks always do)
    } else {
      lines.push_back(current);
      current = dropBlanks(token);
    }
  }
  lines.push_back(current);
  return lines;
}

// Cuts the line so that it and "..." fit in maxWidth.
QString EndEllipsis(const QFont& font, const QString& text, Integer maxWidth, bool expandTabs,
                    Integer tabWidth) {
  if (LayLine(font, text, expandTabs, tabWidth).Width <= maxWidth) return text;
  const QString dots = QStringLiteral("...");
  int lo = 0, hi = static_cast<int>(text.size());
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    if (LayLine(font, text.left(mid) + dots, expandTabs, tabWidth).Width <= maxWidth) lo = mid;
    else hi = mid - 1;
  }
  return text.left(lo) + dots;
}

struct TextStyle {
  QColor color;
  bool underline = false;
  bool strikeOut = false;
  Integer ascent = 0;
  Integer height = 0;
  Integer underlineY = 0;  // below the baseline
  Integer lineThickness = 1;
  Integer strikeY = 0;  // above the baseline
};

TextStyle StyleOf(const TFont& font, const TFontMetricsQt& m, const QFont& qf) {
  TextStyle s;
  s.color = ToQColor(font.GetColor());
  s.underline = font.GetStyle().Contains(fsUnderline);
  s.strikeOut = font.GetStyle().Contains(fsStrikeOut);
  s.ascent = m.Ascent;
  s.height = m.Ascent + m.Descent;
  s.lineThickness = std::max<Integer>(1, static_cast<Integer>(std::lround(m.LineThickness)));
  s.underlineY = std::clamp<Integer>(static_cast<Integer>(std::lround(m.UnderlinePos)), 1,
                                     std::max<Integer>(1, m.Descent - s.lineThickness + 1));
  s.strikeY = static_cast<Integer>(std::lround(QFontMetricsF(qf).strikeOutPos()));
  return s;
}

void DrawTextLine(QPainter& p, Integer x, Integer y, const TTextLine& line, const TextStyle& st) {
  p.setPen(st.color);
  const QPointF origin(x, y + st.ascent);
  for (const QGlyphRun& run : line.Runs) p.drawGlyphRun(origin, run);
  if (line.Width > 0) {
    if (st.underline) p.fillRect(QRect(x, y + st.ascent + st.underlineY, line.Width, st.lineThickness), st.color);
    if (st.strikeOut) p.fillRect(QRect(x, y + st.ascent - st.strikeY, line.Width, st.lineThickness), st.color);
  }
}

void PrepareText(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void PrepareShapes(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

}  // namespace

// ---- TCanvas -----------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TCanvas, TPersistent, nullptr)

TCanvas::TCanvas()
    : impl_(std::make_unique<TCanvasImpl>()),
      font_(std::make_unique<TFont>()),
      pen_(std::make_unique<TPen>()),
      brush_(std::make_unique<TBrush>()) {}

TCanvas::~TCanvas() = default;

// Lets the Qt side of the canvas reach its protected members.
struct TCanvasAccess {
  static void RequireDevice(TCanvas& c) { c.RequireDevice(); }
  static void Changing(TCanvas& c) { c.Changing(); }
  static void Changed(TCanvas& c) { c.Changed(); }
};

void TCanvas::RequireDevice() {
  if (!impl_->target) CreateHandle();
  if (!impl_->target) throw EInvalidOperation(msg::CanvasNoDrawing);
}

bool TCanvas::HandleAllocated() const { return impl_->target != nullptr; }

void TCanvas::Changing() {
  if (onChanging_) onChanging_(this);
}

void TCanvas::Changed() {
  if (onChange_) onChange_(this);
}

void CanvasPaint(TCanvas& canvas, std::function<void(QPainter&)> op) {
  TCanvasAccess::RequireDevice(canvas);
  TCanvasImpl* impl = canvas.Impl();
  TCanvasAccess::Changing(canvas);
  const std::optional<QRect> clip = impl->clip;
  impl->target->Paint([op = std::move(op), clip](QPainter& p) {
    p.save();
    if (clip) p.setClipRect(*clip, Qt::IntersectClip);
    op(p);
    p.restore();
  });
  TCanvasAccess::Changed(canvas);
}

QImage CanvasPixels(TCanvas& canvas) {
  TCanvasAccess::RequireDevice(canvas);
  return canvas.Impl()->target->Pixels();
}

void TCanvas::MoveTo(Integer x, Integer y) { penPos_ = TPoint{x, y}; }

void TCanvas::LineTo(Integer x, Integer y) {
  const PenSpec pen = SpecOf(*pen_);
  const TPoint from = penPos_;
  penPos_ = TPoint{x, y};
  if (!pen.Visible()) {
    RequireDevice();
    return;
  }
  CanvasPaint(*this, [pen, from, x, y](QPainter& p) {
    PrepareShapes(p);
    const double o = pen.Offset();
    QPainterPath path(QPointF(from.X + o, from.Y + o));
    path.lineTo(QPointF(x + o, y + o));
    // A one-pixel line leaves out its last pixel with flat caps; wide lines
    // get the round ends of geometric pens.
    StrokeShape(p, path, pen, pen.Cosmetic() ? Qt::FlatCap : Qt::RoundCap, Qt::RoundJoin);
  });
}

void TCanvas::Rectangle(Integer x1, Integer y1, Integer x2, Integer y2) {
  const PenSpec pen = SpecOf(*pen_);
  const BrushSpec brush = SpecOf(*brush_);
  const QRect r = Normalized(x1, y1, x2, y2);
  CanvasPaint(*this, [pen, brush, r](QPainter& p) {
    PrepareShapes(p);
    if (r.isEmpty()) return;
    if (!pen.Visible()) {
      // Without a pen the filled area is one pixel smaller each way.
      QPainterPath path;
      path.addRect(QRectF(r.left(), r.top(), r.width() - 1, r.height() - 1));
      FillShape(p, path, brush, pmCopy);
      return;
    }
    const int w = pen.width;
    const bool inside = pen.Cosmetic() || pen.style == psInsideFrame;
    const int out = inside ? 0 : (w - 1) / 2;
    const QRect outer = r.adjusted(-out, -out, out, out);
    const int in = w - out;
    const QRect inner = r.adjusted(in, in, -in, -in);
    if (inner.width() > 0 && inner.height() > 0) {
      QPainterPath interior;
      interior.addRect(QRectF(inner));
      FillShape(p, interior, brush, pen.mode);
    }
    if (pen.style == psSolid || pen.style == psInsideFrame || !pen.Cosmetic()) {
      // The frame as filled bands: exact pixels on every device.
      QPainterPath band;
      band.setFillRule(Qt::OddEvenFill);
      band.addRect(QRectF(outer));
      if (inner.width() > 0 && inner.height() > 0) band.addRect(QRectF(inner));
      FillPath(p, band, QBrush(pen.color), pen.mode);
    } else {
      QPainterPath path;
      path.addRect(OutlinePath(r, pen, false));
      StrokeShape(p, path, pen, Qt::FlatCap, Qt::MiterJoin);
    }
  });
}

namespace {

// A closed shape in a normalised box: filled with the brush, then outlined with the pen.
void BoxShape(TCanvas& canvas, const PenSpec& pen, const BrushSpec& brush, const QRect& r,
              std::function<void(QPainterPath&, const QRectF&)> addShape) {
  CanvasPaint(canvas, [pen, brush, r, addShape = std::move(addShape)](QPainter& p) {
    PrepareShapes(p);
    if (r.isEmpty()) return;
    QPainterPath path;
    addShape(path, OutlinePath(r, pen, pen.style == psInsideFrame));
    FillShape(p, path, brush, pen.mode);
    StrokeShape(p, path, pen, Qt::FlatCap, Qt::RoundJoin);
  });
}

}  // namespace

void TCanvas::RoundRect(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3) {
  BoxShape(*this, SpecOf(*pen_), SpecOf(*brush_), Normalized(x1, y1, x2, y2),
           [x3, y3](QPainterPath& path, const QRectF& box) {
             path.addRoundedRect(box, std::abs(x3) / 2.0, std::abs(y3) / 2.0);
           });
}

void TCanvas::Ellipse(Integer x1, Integer y1, Integer x2, Integer y2) {
  BoxShape(*this, SpecOf(*pen_), SpecOf(*brush_), Normalized(x1, y1, x2, y2),
           [](QPainterPath& path, const QRectF& box) { path.addEllipse(box); });
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  const PenSpec pen = SpecOf(*pen_);
  const BrushSpec brush = SpecOf(*brush_);
  QPolygonF poly;
  for (const TPoint& pt : points) poly << QPointF(pt.X + pen.Offset(), pt.Y + pen.Offset());
  CanvasPaint(*this, [pen, brush, poly](QPainter& p) {
    PrepareShapes(p);
    if (poly.size() < 2) return;
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(poly);
    path.closeSubpath();
    FillShape(p, path, brush, pen.mode);
    StrokeShape(p, path, pen, Qt::FlatCap, Qt::RoundJoin);
  });
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  const PenSpec pen = SpecOf(*pen_);
  QPolygonF poly;
  for (const TPoint& pt : points) poly << QPointF(pt.X + pen.Offset(), pt.Y + pen.Offset());
  if (!points.empty()) penPos_ = points.back();
  CanvasPaint(*this, [pen, poly](QPainter& p) {
    PrepareShapes(p);
    if (poly.size() < 2) return;
    QPainterPath path;
    path.addPolygon(poly);
    StrokeShape(p, path, pen, pen.Cosmetic() ? Qt::FlatCap : Qt::RoundCap, Qt::RoundJoin);
  });
}

namespace {

enum class ArcKind { Arc, Pie, Chord };

void ArcShape(TCanvas& canvas, ArcKind kind, const PenSpec& pen, const BrushSpec& brush, Integer x1,
              Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4) {
  const QRect r = Normalized(x1, y1, x2, y2);
  CanvasPaint(canvas, [=](QPainter& p) {
    PrepareShapes(p);
    if (r.isEmpty()) return;
    const QRectF box = OutlinePath(r, pen, pen.style == psInsideFrame);
    const QPointF c = box.center();
    // Angles counter-clockwise on the screen (y grows downwards).
    const double a1 = std::atan2(-(y3 - c.y()), x3 - c.x()) * 180.0 / std::numbers::pi;
    const double a2 = std::atan2(-(y4 - c.y()), x4 - c.x()) * 180.0 / std::numbers::pi;
    double span = a2 - a1;
    if (span <= 0) span += 360;
    QPainterPath path;
    if (kind == ArcKind::Pie) path.moveTo(c);
    else path.arcMoveTo(box, a1);
    path.arcTo(box, a1, span);
    if (kind != ArcKind::Arc) {
      path.closeSubpath();
      FillShape(p, path, brush, pen.mode);
    }
    StrokeShape(p, path, pen, Qt::FlatCap, Qt::RoundJoin);
  });
}

}  // namespace

void TCanvas::Arc(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4) {
  ArcShape(*this, ArcKind::Arc, SpecOf(*pen_), SpecOf(*brush_), x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::Pie(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4) {
  ArcShape(*this, ArcKind::Pie, SpecOf(*pen_), SpecOf(*brush_), x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::Chord(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4) {
  ArcShape(*this, ArcKind::Chord, SpecOf(*pen_), SpecOf(*brush_), x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::FillRect(const TRect& r) {
  const BrushSpec brush = SpecOf(*brush_);
  const QRect q = Normalized(r);
  CanvasPaint(*this, [brush, q](QPainter& p) {
    PrepareShapes(p);
    if (q.isEmpty() || brush.clear) return;
    p.fillRect(q, brush.brush);
  });
}

void TCanvas::FrameRect(const TRect& r) {
  const BrushSpec brush = SpecOf(*brush_);
  const QRect q = Normalized(r);
  CanvasPaint(*this, [brush, q](QPainter& p) {
    PrepareShapes(p);
    if (q.isEmpty() || brush.clear) return;
    QPainterPath band;
    band.setFillRule(Qt::OddEvenFill);
    band.addRect(QRectF(q));
    if (q.width() > 2 && q.height() > 2) band.addRect(QRectF(q.adjusted(1, 1, -1, -1)));
    p.setPen(Qt::NoPen);
    p.setBrush(brush.brush);
    p.drawPath(band);
  });
}

// ---- text -------------------------------------------------------------------------------

namespace {

// One line of text as TextOut and TextRect draw it: glyphs, look and background.
struct OneLine {
  TTextLine line;
  TextStyle st;
  bool opaque;
  QColor bk;
};

OneLine LayOneLine(TCanvasImpl& impl, const TFont& font, const TBrush& brush, const std::string& text) {
  impl.SelectFont(font);
  return OneLine{LayoutTextLine(impl.qfont, QString::fromStdString(text)), StyleOf(font, impl.metrics, impl.qfont),
                 brush.GetStyle() == bsSolid, ToQColor(brush.GetColor())};
}

}  // namespace

void TCanvas::TextOut(Integer x, Integer y, const std::string& text) {
  RequireDevice();
  const OneLine t = LayOneLine(*impl_, *font_, *brush_, text);
  penPos_ = TPoint{x + t.line.Width, y};
  CanvasPaint(*this, [t, x, y](QPainter& p) {
    PrepareText(p);
    if (t.opaque && t.line.Width > 0) p.fillRect(QRect(x, y, t.line.Width, t.st.height), t.bk);
    DrawTextLine(p, x, y, t.line, t.st);
  });
}

void TCanvas::TextRect(const TRect& r, Integer x, Integer y, const std::string& text) {
  RequireDevice();
  const OneLine t = LayOneLine(*impl_, *font_, *brush_, text);
  const QRect box = Normalized(r);
  CanvasPaint(*this, [t, box, x, y](QPainter& p) {
    PrepareText(p);
    if (box.isEmpty()) return;
    p.setClipRect(box, Qt::IntersectClip);
    if (t.opaque) p.fillRect(box, t.bk);
    DrawTextLine(p, x, y, t.line, t.st);
  });
}

TSize TCanvas::TextExtent(const std::string& text) {
  EnsureGuiSystem();
  impl_->SelectFont(*font_);
  const TTextLine line = LayoutTextLine(impl_->qfont, QString::fromStdString(text));
  return TSize{line.Width, impl_->metrics.Ascent + impl_->metrics.Descent};
}

void TCanvas::GetTextMetrics(TTextMetric& tm) {
  EnsureGuiSystem();
  impl_->SelectFont(*font_);
  const TFontMetricsQt& m = impl_->metrics;
  tm = TTextMetric{};
  tm.tmAscent = m.Ascent;
  tm.tmDescent = m.Descent;
  tm.tmHeight = m.Ascent + m.Descent;
  tm.tmInternalLeading = std::max<Integer>(0, tm.tmHeight - m.EmHeight);
  tm.tmExternalLeading = m.ExternalLeading;
  tm.tmAveCharWidth = m.AveCharWidth;
  tm.tmMaxCharWidth = m.MaxCharWidth;
  tm.tmWeight = font_->GetStyle().Contains(fsBold) ? 700 : 400;
  tm.tmItalic = font_->GetStyle().Contains(fsItalic) ? 1 : 0;
  tm.tmUnderlined = font_->GetStyle().Contains(fsUnderline) ? 1 : 0;
  tm.tmStruckOut = font_->GetStyle().Contains(fsStrikeOut) ? 1 : 0;
  tm.tmCharSet = font_->GetCharset();
}

Integer TCanvas::DrawText(const std::string& text, TRect& rect, Cardinal flags) {
  EnsureGuiSystem();
  impl_->SelectFont(*font_);
  const QFont qf = impl_->qfont;
  const TFontMetricsQt m = impl_->metrics;
  const bool expandTabs = flags & DT_EXPANDTABS;
  const Integer tabWidth = 8 * std::max<Integer>(1, m.AveCharWidth);
  const Integer lineHeight = m.Ascent + m.Descent + ((flags & DT_EXTERNALLEADING) ? m.ExternalLeading : 0);

  // Mnemonic marks are kept per line as character indexes.
  QString all = QString::fromStdString(text);
  std::vector<int> marks;
  if (!(flags & DT_NOPREFIX)) all = StripPrefixes(all, marks);

  struct Line {
    QString text;
    int start;  // index of its first character in `all`
  };
  std::vector<Line> lines;
  if (all.isEmpty()) {
    // nothing: no lines
  } else if (flags & DT_SINGLELINE) {
    lines.push_back(Line{all, 0});
  } else {
    int start = 0;
    const int n = static_cast<int>(all.size());
    std::vector<Line> paras;
    for (int i = 0; i <= n; ++i) {
      if (i == n || all[i] == QLatin1Char('\r') || all[i] == QLatin1Char('\n')) {
        paras.push_back(Line{all.mid(start, i - start), start});
        if (i < n && all[i] == QLatin1Char('\r') && i + 1 < n && all[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
      }
    }
    for (const Line& para : paras) {
      if (!(flags & DT_WORDBREAK)) {
        lines.push_back(para);
        continue;
      }
      int pos = para.start;
      for (const QString& l : WrapParagraph(qf, para.text, rect.Width(), expandTabs, tabWidth)) {
        const int at = static_cast<int>(all.indexOf(l, pos));
        lines.push_back(Line{l, at < 0 ? pos : at});
        if (at >= 0) pos = at + static_cast<int>(l.size());
      }
    }
  }

  std::vector<LaidLine> laid;
  Integer maxWidth = 0;
  for (Line& l : lines) {
    if ((flags & DT_END_ELLIPSIS) && !(flags & DT_CALCRECT))
      l.text = EndEllipsis(qf, l.text, rect.Width(), expandTabs, tabWidth);
    laid.push_back(LayLine(qf, l.text, expandTabs, tabWidth));
    maxWidth = std::max(maxWidth, laid.back().Width);
  }
  const Integer textHeight = static_cast<Integer>(laid.size()) * lineHeight;

  if (flags & DT_CALCRECT) {
    rect.Right = rect.Left + maxWidth;
    rect.Bottom = rect.Top + textHeight;
    return textHeight;
  }

  Integer top = rect.Top;
  if ((flags & DT_SINGLELINE) && (flags & DT_VCENTER)) top = rect.Top + (rect.Height() - lineHeight) / 2;
  else if ((flags & DT_SINGLELINE) && (flags & DT_BOTTOM)) top = rect.Bottom - lineHeight;

  struct Placed {
    Integer x, y;
    LaidLine line;
    std::vector<QRect> underlines;
  };
  std::vector<Placed> placed;
  const bool showMarks = !(flags & DT_HIDEPREFIX);
  for (size_t i = 0; i < laid.size(); ++i) {
    Placed pl;
    pl.line = laid[i];
    if (flags & DT_CENTER) pl.x = rect.Left + (rect.Width() - pl.line.Width) / 2;
    else if (flags & DT_RIGHT) pl.x = rect.Right - pl.line.Width;
    else pl.x = rect.Left;
    pl.y = top + static_cast<Integer>(i) * lineHeight;
    if (showMarks) {
      for (int mk : marks) {
        const int k = mk - lines[i].start;
        if (k < 0 || k >= lines[i].text.size()) continue;
        if (lines[i].text.size() != laid[i].Text.size()) continue;  // cut by the ellipsis
        const Integer x0 = LayLine(qf, lines[i].text.left(k), expandTabs, tabWidth).Width;
        const Integer x1 = LayLine(qf, lines[i].text.left(k + 1), expandTabs, tabWidth).Width;
        pl.underlines.push_back(QRect(pl.x + x0, pl.y, x1 - x0, 0));
      }
    }
    placed.push_back(std::move(pl));
  }

  const TextStyle st = StyleOf(*font_, m, qf);
  const bool opaque = brush_->GetStyle() == bsSolid;
  const QColor bk = ToQColor(brush_->GetColor());
  const bool clip = !(flags & DT_NOCLIP);
  const QRect box = Normalized(rect);
  CanvasPaint(*this, [placed, st, opaque, bk, clip, box](QPainter& p) {
    PrepareText(p);
    if (clip) p.setClipRect(box, Qt::IntersectClip);
    for (const Placed& pl : placed) {
      if (opaque && pl.line.Width > 0) p.fillRect(QRect(pl.x, pl.y, pl.line.Width, st.height), bk);
      for (const LinePiece& piece : pl.line.Pieces) DrawTextLine(p, pl.x + piece.X, pl.y, piece.Line, st);
      for (const QRect& u : pl.underlines)
        p.fillRect(QRect(u.x(), u.y() + st.ascent + st.underlineY, u.width(), st.lineThickness), st.color);
    }
  });
  if ((flags & DT_SINGLELINE) && (flags & (DT_VCENTER | DT_BOTTOM))) return top - rect.Top + lineHeight;
  return textHeight;
}

// ---- graphics and pixels -----------------------------------------------------------------

void TCanvas::Draw(Integer x, Integer y, TGraphic* graphic) {
  if (!graphic || graphic->GetEmpty()) return;
  graphic->Draw(*this, Bounds(x, y, graphic->GetWidth(), graphic->GetHeight()));
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
  if (!graphic || graphic->GetEmpty()) return;
  graphic->Draw(*this, r);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect) {
  if (!source) return;
  QImage src = CanvasPixels(*source);
  RequireDevice();
  if (src.isNull()) return;
  const QRect sr = Normalized(sourceRect);
  if (sr.isEmpty() || dest.Right == dest.Left || dest.Bottom == dest.Top) return;
  QImage part = src.copy(sr);  // outside the source reads as black
  const bool mirrorX = (dest.Right < dest.Left) != (sourceRect.Right < sourceRect.Left);
  const bool mirrorY = (dest.Bottom < dest.Top) != (sourceRect.Bottom < sourceRect.Top);
  if (mirrorX || mirrorY) part = part.mirrored(mirrorX, mirrorY);
  const QRect dr = Normalized(dest);
  const TCopyMode rop = copyMode_;
  const QColor brush = ToQColor(brush_->GetColor());
  CanvasPaint(*this, [part, dr, rop, brush](QPainter& p) { DrawImageRop(p, dr, part, rop, brush); });
}

TColor TCanvas::GetPixels(Integer x, Integer y) {
  const QImage img = CanvasPixels(*this);
  if (img.isNull() || x < 0 || y < 0 || x >= img.width() || y >= img.height()) return clNone;
  return FromQRgb(img.pixel(x, y));
}

void TCanvas::SetPixels(Integer x, Integer y, TColor color) {
  const QColor c = ToQColor(color);
  CanvasPaint(*this, [c, x, y](QPainter& p) {
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(x, y, 1, 1), c);
  });
}

void DrawImageRop(QPainter& p, const QRect& target, const QImage& image, TCopyMode rop, const QColor& brushColor) {
  if (target.isEmpty()) return;
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const bool raster = p.paintEngine() && p.paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
  auto fill = [&](const QColor& c, QPainter::CompositionMode m) {
    p.setCompositionMode(m);
    p.fillRect(target, c);
  };
  auto draw = [&](const QImage& img, QPainter::CompositionMode m) {
    p.setCompositionMode(m);
    p.drawImage(target, img);
  };
  // The image with one colour left out (for devices without raster operations).
  auto without = [&](QRgb colour) {
    QImage a = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(a.scanLine(y));
      for (int x = 0; x < a.width(); ++x)
        if ((row[x] & 0xFFFFFF) == (colour & 0xFFFFFF)) row[x] = 0;
    }
    return a;
  };
  const auto copyMode = image.hasAlphaChannel() && raster ? QPainter::CompositionMode_Source
                                                          : QPainter::CompositionMode_SourceOver;
  switch (rop) {
    case cmBlackness: fill(Qt::black, QPainter::CompositionMode_Source); return;
    case cmWhiteness: fill(Qt::white, QPainter::CompositionMode_Source); return;
    case cmPatCopy: fill(brushColor, QPainter::CompositionMode_Source); return;
    case cmDstInvert:
      if (raster) fill(Qt::black, QPainter::RasterOp_NotDestination);
      return;
    case cmPatInvert:
      if (raster) fill(brushColor, QPainter::RasterOp_SourceXorDestination);
      return;
    case cmSrcAnd:
      if (raster) draw(image, QPainter::RasterOp_SourceAndDestination);
      else draw(without(qRgb(255, 255, 255)), QPainter::CompositionMode_SourceOver);
      return;
    case cmSrcPaint:
      if (raster) draw(image, QPainter::RasterOp_SourceOrDestination);
      else draw(without(qRgb(0, 0, 0)), QPainter::CompositionMode_SourceOver);
      return;
    case cmSrcInvert:
      draw(image, raster ? QPainter::RasterOp_SourceXorDestination : copyMode);
      return;
    case cmSrcErase:
      draw(image, raster ? QPainter::RasterOp_SourceAndNotDestination : copyMode);
      return;
    case cmNotSrcCopy: {
      if (raster) {
        draw(image, QPainter::RasterOp_NotSource);
      } else {
        QImage inv = image.convertToFormat(QImage::Format_RGB32);
        inv.invertPixels();
        draw(inv, QPainter::CompositionMode_SourceOver);
      }
      return;
    }
    case cmNotSrcErase:
      draw(image, raster ? QPainter::RasterOp_NotSourceAndNotDestination : copyMode);
      return;
    case cmMergePaint:
      draw(image, raster ? QPainter::RasterOp_NotSourceOrDestination : copyMode);
      return;
    case cmMergeCopy: {
      QImage merged = image.convertToFormat(QImage::Format_RGB32);
      const QRgb mask = brushColor.rgb() | 0xFF000000u;
      for (int y = 0; y < merged.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(merged.scanLine(y));
        for (int x = 0; x < merged.width(); ++x) row[x] &= mask;
      }
      draw(merged, QPainter::CompositionMode_SourceOver);
      return;
    }
    default:
      draw(image, copyMode);
      return;
  }
}

// ---- clipping, locking, device capabilities ---------------------------------------------

TRect TCanvas::GetClipRect() {
  RequireDevice();
  if (impl_->clip) {
    const QRect& c = *impl_->clip;
    return Rect(c.left(), c.top(), c.left() + c.width(), c.top() + c.height());
  }
  const TDeviceCaps caps = impl_->target->Caps();
  return Rect(0, 0, caps.Width, caps.Height);
}

void TCanvas::SetClipRect(const TRect& r) {
  impl_->clip = Normalized(r);
}

void TCanvas::IntersectClipRect(const TRect& r) {
  const QRect q = Normalized(r);
  impl_->clip = impl_->clip ? impl_->clip->intersected(q) : q;
}

void TCanvas::ResetClipRect() { impl_->clip.reset(); }

void TCanvas::Refresh() { impl_->fontValid = false; }

void TCanvas::Lock() {
  lock_.lock();
  ++lockCount_;
}

void TCanvas::Unlock() {
  --lockCount_;
  lock_.unlock();
}

bool TCanvas::TryLock() {
  if (!lock_.try_lock()) return false;
  ++lockCount_;
  return true;
}

Integer TCanvas::GetDeviceCaps(Integer index) {
  RequireDevice();
  const TDeviceCaps c = impl_->target->Caps();
  switch (index) {
    case LOGPIXELSX: return c.DpiX;
    case LOGPIXELSY: return c.DpiY;
    case HORZRES: return c.Width;
    case VERTRES: return c.Height;
    case BITSPIXEL: return c.BitsPixel;
    case PLANES: return 1;
    case NUMCOLORS: return c.BitsPixel <= 8 ? (1 << c.BitsPixel) : -1;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB;
    case TECHNOLOGY: return c.Printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZSIZE: return MulDiv(c.Width, 254, c.DpiX * 10);
    case VERTSIZE: return MulDiv(c.Height, 254, c.DpiY * 10);
    case PHYSICALWIDTH: return c.Printer ? c.PhysicalWidth : 0;
    case PHYSICALHEIGHT: return c.Printer ? c.PhysicalHeight : 0;
    case PHYSICALOFFSETX: return c.Printer ? c.PhysicalOffsetX : 0;
    case PHYSICALOFFSETY: return c.Printer ? c.PhysicalOffsetY : 0;
    default: return 0;
  }
}
