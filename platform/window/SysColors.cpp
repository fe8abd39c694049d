// System metrics and fonts: built from the GUI style on first use, or fixed by tests.
#include "platform/window/SysColors.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

#include "platform/graphics/GuiSystem.h"

namespace {

// The classic sizes, used where the style has no counterpart and by tests.
constexpr std::array<Integer, SysMetricCount> kClassicMetrics = [] {
  // The braces zero all slots, so an index without a line below would read 0.
  std::array<Integer, SysMetricCount> m{};
  m[SM_CXSCREEN] = 1024;
  m[SM_CYSCREEN] = 768;
  m[SM_CXVSCROLL] = 16;
  m[SM_CYHSCROLL] = 16;
  m[SM_CYCAPTION] = 19;
  m[SM_CXBORDER] = 1;
  m[SM_CYBORDER] = 1;
  m[SM_CXDLGFRAME] = 3;
  m[SM_CYDLGFRAME] = 3;
  m[SM_CYVTHUMB] = 16;
  m[SM_CXHTHUMB] = 16;
  m[SM_CXICON] = 32;
  m[SM_CYICON] = 32;
  m[SM_CXCURSOR] = 32;
  m[SM_CYCURSOR] = 32;
  m[SM_CYMENU] = 19;
  m[SM_CXFULLSCREEN] = 1024;
  // 768 less the caption of 19, the same rule BuildMetrics applies to the real work area.
  m[SM_CYFULLSCREEN] = 749;
  m[SM_CYVSCROLL] = 16;
  m[SM_CXHSCROLL] = 16;
  m[SM_SWAPBUTTON] = 0;
  m[SM_CXMIN] = 112;
  m[SM_CYMIN] = 27;
  m[SM_CXSIZE] = 18;
  m[SM_CYSIZE] = 18;
  m[SM_CXFRAME] = 4;
  m[SM_CYFRAME] = 4;
  m[SM_CXDOUBLECLK] = 4;
  m[SM_CYDOUBLECLK] = 4;
  m[SM_MENUDROPALIGNMENT] = 0;
  m[SM_CXEDGE] = 2;
  m[SM_CYEDGE] = 2;
  m[SM_CXSMICON] = 16;
  m[SM_CYSMICON] = 16;
  m[SM_CYSMCAPTION] = 15;
  m[SM_CXSMSIZE] = 12;
  m[SM_CYSMSIZE] = 14;
  m[SM_CXMENUSIZE] = 18;
  m[SM_CYMENUSIZE] = 18;
  m[SM_CXMENUCHECK] = 13;
  m[SM_CYMENUCHECK] = 13;
  m[SM_CXDRAG] = 4;
  m[SM_CYDRAG] = 4;
  return m;
}();

// The cached metrics and fonts, each with a flag saying whether it is filled. The one mutex guards
// all of it and is not recursive, so no function may call another that locks it while holding it.
struct LookTables {
  std::mutex m;
  bool metricsBuilt = false;
  std::array<Integer, SysMetricCount> metrics{};
  bool fontsBuilt = false;
  std::array<std::unique_ptr<TFont>, SystemFontKindCount> fonts;
};

LookTables& Tables() {
  // A function-local static is created on the first call, so other static objects can use the
  // tables during their own construction.
  static LookTables t;
  return t;
}

// Null when there is no application or it is not a widget application; the style and the widget
// fonts are then left out and the classic values stay.
QApplication* WidgetApp() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

void BuildMetrics(std::array<Integer, SysMetricCount>& m) {
  // The classic values go in first, so each metric the screen or style does not supply keeps a
  // usable size.
  m = kClassicMetrics;
  EnsureGuiSystem();
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (QScreen* s = app->primaryScreen()) {
      const QRect g = s->geometry();
      const QRect a = s->availableGeometry();
      m[SM_CXSCREEN] = g.width();
      m[SM_CYSCREEN] = g.height();
      m[SM_CXFULLSCREEN] = a.width();
      // With a work area 1040 high and a caption of 19 this gives 1021; max keeps a tiny work area
      // from going negative.
      m[SM_CYFULLSCREEN] = std::max(0, a.height() - m[SM_CYCAPTION]);
    }
  }
  if (QApplication* app = WidgetApp()) {
    if (QStyle* st = app->style()) {
      const int sb = st->pixelMetric(QStyle::PM_ScrollBarExtent);
      // One style extent serves both bar directions, thickness and the other scroll bar sizes
      // alike; an answer of 0 or less keeps the classic 16.
      if (sb > 0) m[SM_CXVSCROLL] = m[SM_CYHSCROLL] = m[SM_CYVSCROLL] = m[SM_CXHSCROLL] = sb;
      const int drag = st->pixelMetric(QStyle::PM_DefaultFrameWidth);
      // The edge never drops below 2: a frame width of 1 gives 2, and 3 gives 3.
      if (drag > 0) m[SM_CXEDGE] = m[SM_CYEDGE] = std::max(2, drag);
    }
  }
}

// A TFont from a Qt font at 96 pixels per inch.
void FromQFont(const QFont& q, TFont& f) {
  f.SetName(q.family().toStdString());
  f.SetPixelsPerInch(ScreenPixelsPerInch());
  // Qt answers a pixel size of -1 for a font set in points. Such a font takes the branch below,
  // where the point size is rounded to the nearest whole, so 9.75 becomes 10, and is at least 1.
  if (q.pixelSize() > 0) f.SetHeight(-q.pixelSize());
  else f.SetSize(std::max(1, static_cast<Integer>(q.pointSizeF() + 0.5)));
  TFontStyles st;
  if (q.bold()) st.Include(fsBold);
  if (q.italic()) st.Include(fsItalic);
  f.SetStyle(st);
  f.SetColor(clWindowText);
  f.SetCharset(DEFAULT_CHARSET);
}

std::unique_ptr<TFont> ClassicFont(bool bold) {
  auto f = std::make_unique<TFont>();
  f->SetName("Arial");
  f->SetPixelsPerInch(96);
  f->SetSize(8);
  TFontStyles st;
  if (bold) st.Include(fsBold);
  f->SetStyle(st);
  f->SetColor(clWindowText);
  return f;
}

void BuildFonts(std::array<std::unique_ptr<TFont>, SystemFontKindCount>& fonts) {
  // Each slot gets a font object before Qt is asked, so the table has no null entries even without
  // a widget application, and FromQFont can fill the objects in place.
  for (int k = 0; k < SystemFontKindCount; ++k) fonts[k] = ClassicFont(k == sfCaption);
  EnsureGuiSystem();
  if (!WidgetApp()) return;
  FromQFont(QApplication::font("QMenu"), *fonts[sfMenu]);
  FromQFont(QApplication::font("QStatusBar"), *fonts[sfStatus]);
  FromQFont(QApplication::font("QMessageBox"), *fonts[sfMessage]);
  FromQFont(QApplication::font(), *fonts[sfIcon]);
  QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  // The small caption takes the title font before bold is forced on; swapping these steps would
  // make both captions bold.
  FromQFont(title, *fonts[sfSmallCaption]);
  title.setBold(true);
  FromQFont(title, *fonts[sfCaption]);
}

}  // namespace

// Answers from the cache, filling it on the first valid request. Two threads may both build a
// table at the same time, but only the first to lock again stores its result, so a value set in
// between is not overwritten.
Integer GetSystemMetrics(Integer index) {
  if (index < 0 || index >= SysMetricCount) return 0;
  LookTables& t = Tables();
  {
    std::lock_guard<std::mutex> g(t.m);
    if (t.metricsBuilt) return t.metrics[index];
  }
  std::array<Integer, SysMetricCount> fresh{};
  // The build runs without the lock, so the Qt calls do not hold up other threads.
  BuildMetrics(fresh);
  std::lock_guard<std::mutex> g(t.m);
  if (!t.metricsBuilt) {
    t.metrics = fresh;
    t.metricsBuilt = true;
  }
  return t.metrics[index];
}

void SetSystemMetric(Integer index, Integer value) {
  if (index < 0 || index >= SysMetricCount) return;
  // If the table were still unbuilt, the next read would fill it from the style and wipe out the
  // value set here. This must also come before the lock, which GetSystemMetrics takes itself.
  GetSystemMetrics(0);  // build the rest first
  LookTables& t = Tables();
  std::lock_guard<std::mutex> g(t.m);
  t.metrics[index] = value;
}

void ResetSystemMetrics() {
  LookTables& t = Tables();
  std::lock_guard<std::mutex> g(t.m);
  // Only the flag is cleared; the next read rebuilds the whole table, which drops every value set
  // by SetSystemMetric.
  t.metricsBuilt = false;
}

void GetSystemFont(TSystemFontKind kind, TFont& font) {
  const int k = static_cast<int>(kind);
  if (k < 0 || k >= SystemFontKindCount) return;
  LookTables& t = Tables();
  // A unique_lock, since the lock is released for the build and taken again before the result is
  // stored.
  std::unique_lock<std::mutex> g(t.m);
  if (!t.fontsBuilt) {
    g.unlock();
    std::array<std::unique_ptr<TFont>, SystemFontKindCount> fresh;
    BuildFonts(fresh);
    g.lock();
    if (!t.fontsBuilt) {
      t.fonts = std::move(fresh);
      t.fontsBuilt = true;
    }
  }
  // Copied while the lock is held, so SetSystemFont cannot change the table's font halfway
  // through. A kind out of range returned earlier and left `font` untouched.
  font.Assign(t.fonts[k].get());
}

void SetSystemFont(TSystemFontKind kind, const TFont& font) {
  const int k = static_cast<int>(kind);
  if (k < 0 || k >= SystemFontKindCount) return;
  TFont dummy;
  // Besides keeping a later build from overwriting the new font, this makes sure the slot holds an
  // object: before the first build the pointers are null.
  GetSystemFont(sfMenu, dummy);  // build the rest first
  LookTables& t = Tables();
  std::lock_guard<std::mutex> g(t.m);
  t.fonts[k]->Assign(&font);
}

void ResetSystemFonts() {
  LookTables& t = Tables();
  std::lock_guard<std::mutex> g(t.m);
  // The old font objects stay in place until the next GetSystemFont replaces them.
  t.fontsBuilt = false;
}

bool FontFamilyExists(const std::string& face) {
  if (face.empty() || face[0] == '@') return false;
  EnsureGuiSystem();
  return QFontDatabase::hasFamily(QString::fromStdString(face));
}

bool ResolveColor(TColor c, Integer& rgb) {
  // clNone is positive and would otherwise pass as a plain colour. `rgb` is not written in this
  // case.
  if (c == clNone) return false;
  rgb = ColorToRGB(c) & 0xFFFFFF;
  return true;
}

TFixedSystemLook::TFixedSystemLook() {
  const struct {
    TColor c;
    Integer rgb;
  } colours[] = {
      {clScrollBar, RGB(212, 208, 200)},   {clBackground, RGB(58, 110, 165)},
      {clActiveCaption, RGB(10, 36, 106)}, {clInactiveCaption, RGB(128, 128, 128)},
      {clMenu, RGB(212, 208, 200)},        {clWindow, RGB(255, 255, 255)},
      {clWindowFrame, RGB(0, 0, 0)},       {clMenuText, RGB(0, 0, 0)},
      {clWindowText, RGB(0, 0, 0)},        {clCaptionText, RGB(255, 255, 255)},
      {clActiveBorder, RGB(212, 208, 200)}, {clInactiveBorder, RGB(212, 208, 200)},
      {clAppWorkSpace, RGB(128, 128, 128)}, {clHighlight, RGB(10, 36, 106)},
      {clHighlightText, RGB(255, 255, 255)}, {clBtnFace, RGB(212, 208, 200)},
      {clBtnShadow, RGB(128, 128, 128)},   {clGrayText, RGB(128, 128, 128)},
      {clBtnText, RGB(0, 0, 0)},           {clInactiveCaptionText, RGB(212, 208, 200)},
      {clBtnHighlight, RGB(255, 255, 255)}, {cl3DDkShadow, RGB(64, 64, 64)},
      {cl3DLight, RGB(212, 208, 200)},     {clInfoText, RGB(0, 0, 0)},
      {clInfoBk, RGB(255, 255, 225)},      {clHotLight, RGB(0, 0, 128)},
      {clGradientActiveCaption, RGB(166, 202, 240)},
      {clGradientInactiveCaption, RGB(192, 192, 192)},
      {clMenuHighlight, RGB(49, 106, 197)}, {clMenuBar, RGB(212, 208, 200)},
  };
  // The low byte of a system TColor is its index in the colour table.
  for (const auto& c : colours) SetSysColor(c.c & 0xFF, c.rgb);
  // The first call builds the table from the style, then the loop overwrites every entry, so
  // nothing of the style remains.
  for (Integer i = 0; i < SysMetricCount; ++i) SetSystemMetric(i, kClassicMetrics[i]);
  for (int k = 0; k < SystemFontKindCount; ++k) SetSystemFont(static_cast<TSystemFontKind>(k), *ClassicFont(k == sfCaption));
}

// Goes back to what the style gives, not to the state before the constructor: single metrics or
// fonts set earlier are lost, and an inner object's end also ends the fixed look of an outer one.
TFixedSystemLook::~TFixedSystemLook() {
  ResetSysColors();
  ResetSystemMetrics();
  ResetSystemFonts();
}
