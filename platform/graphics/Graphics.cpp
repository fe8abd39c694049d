// Geometry helpers, colours and the system colour table.
#include "platform/graphics/Graphics.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

#include "platform/core/Conversions.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/internal/CanvasQt.h"

// ---- geometry ---------------------------------------------------------------------

bool IsRectEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// Moves each side outward, so the width grows by twice dx: 10..20 with dx 2 becomes 8..22.
// Negative values shrink the rectangle, and nothing stops its sides from crossing.
void InflateRect(TRect& r, Integer dx, Integer dy) {
  r.Left -= dx;
  r.Top -= dy;
  r.Right += dx;
  r.Bottom += dy;
}

// Both sides of each axis move by the same amount, so the size stays as it was.
void OffsetRect(TRect& r, Integer dx, Integer dy) {
  r.Left += dx;
  r.Right += dx;
  r.Top += dy;
  r.Bottom += dy;
}

// The overlap runs from the larger of the left and top sides to the smaller of the right and
// bottom ones. It is built in a local first, so dst may be the same rectangle as a or b.
// Rectangles that only touch, such as 0..10 and 10..20, do not intersect; dst is then reset and
// the result is false.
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

// The right and bottom sides lie outside: in 0..10 the point 9 is inside and 10 is not, so two
// adjoining rectangles do not both claim a point on their shared side.
bool PtInRect(const TRect& r, const TPoint& p) {
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

// Computes a * b / c through a 64-bit product, so the multiplication cannot overflow. Signs are
// taken off first to round both directions alike: 7 * 3 / 2 gives (21 + 1) / 2 = 11, and -7 gives
// -11. A zero divisor or a result outside 32 bits returns -1, which a caller cannot tell from a
// true quotient of -1.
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

// ColorTypeInfo copies these pairs for lookups in both directions. A colour without an entry is
// written by ColorToString as a hex number.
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

// The mutex guards both the flag and the colours. While built is false the colours are not valid,
// and the next GetSysColor fills them.
struct SysColorTable {
  std::mutex m;
  bool built = false;
  Integer colors[SysColorCount];
};

// A function-local static is constructed on first use, so the table also works when another
// static's initialiser asks for a colour.
SysColorTable& SysColors() {
  static SysColorTable t;
  return t;
}

Integer FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// The table from the GUI palette where it has the colour, else the defaults.
void BuildSysColors(Integer* colors) {
  // The defaults go in first, so entries that no palette role replaces below keep a usable value.
  // The caller's array must hold SysColorCount entries.
  std::copy(std::begin(kDefaultSysColors), std::end(kDefaultSysColors), colors);
  EnsureGuiSystem();
  // Without a QGuiApplication, as in a console program, there is no palette to ask, and the
  // defaults stand.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  const QPalette pal = QGuiApplication::palette();
  auto set = [&](TColor c, QPalette::ColorGroup g, QPalette::ColorRole r) {
    // The low byte of a system colour constant is its index in the table, the same rule that
    // ColorToRGB uses.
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

// Returns the colour at index, building the table on first use or after a reset; an index out of
// range gives 0. The build runs without the lock, so the mutex is not held during the calls into
// Qt. Two threads may therefore build at once.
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
  // Checked again because another thread may have stored its table in the meantime. The first one
  // stays, along with any colour SetSysColor has put in it since, and this copy is dropped.
  if (!t.built) {
    std::copy(std::begin(fresh), std::end(fresh), t.colors);
    t.built = true;
  }
  return t.colors[index];
}

void SetSysColor(Integer index, Integer rgb) {
  if (index < 0 || index >= SysColorCount) return;
  // If the table were still unbuilt, the first later read would fill it and overwrite the colour
  // set here. The call must come before the lock is taken, because GetSysColor locks the same
  // mutex, which is not recursive.
  GetSysColor(0);  // build the rest first
  SysColorTable& t = SysColors();
  std::lock_guard<std::mutex> g(t.m);
  // Keeps the three colour bytes only, so a stored value cannot be negative.
  t.colors[index] = rgb & 0xFFFFFF;
}

// Only marks the table as stale: the next GetSysColor reads the palette again, and colours set
// through SetSysColor are lost.
void ResetSysColors() {
  SysColorTable& t = SysColors();
  std::lock_guard<std::mutex> g(t.m);
  t.built = false;
}

Integer ColorToRGB(TColor color) {
  // A set top bit makes the value negative and marks a system colour, with its table index in the
  // low byte. Other values return unchanged, so clNone and clDefault need handling beforehand, as
  // ToQColor does.
  if (color < 0) return GetSysColor(color & 0xFF);
  return color;
}

// The description is built once, on the first call, and the returned pointer stays valid until the
// program's statics are destroyed. Callers must not free it.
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

// Prefers the name. A colour without one becomes "$" and eight hex digits, so the value 0x123456
// is written as $00123456.
std::string ColorToString(TColor color) {
  std::string ident;
  if (ColorToIdent(color, ident)) return ident;
  return "$" + IntToHex(static_cast<uint32_t>(color), 8);
}

TColor StringToColor(std::string_view s) {
  Integer c;
  // Names are tried first; other text goes to StrToInt, which also decides what happens when it is
  // not a number.
  if (IdentToColor(s, c)) return c;
  return StrToInt(s);
}

// Built once and shared like ColorTypeInfo, but with an unsigned byte as its ordinal type.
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
  // clNone has to be caught before the lookup, since it stands for no colour and becomes fully
  // transparent. clDefault takes the window text colour, and system colours resolve to their
  // present table value.
  if (color == clNone) return QColor(Qt::transparent);
  const Integer rgb = ColorToRGB(color == clDefault ? clWindowText : color);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Drops the alpha, so a half-transparent red and a solid red give the same TColor.
TColor FromQRgb(QRgb rgb) { return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb)); }
