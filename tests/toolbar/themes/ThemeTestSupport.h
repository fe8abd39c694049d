#pragma once
// Helpers the theme tests share: a stub theme that answers fixed, settable
// metrics and colours and records every call (the way to test a control's
// calls into the theme), a listener that records the theme notices it hears,
// a fixture that starts the theme unit and registers stub themes, and a
// canvas fixture for the pixels a real theme leaves (fixed system colours,
// an image canvas, pixel read-back, a small image list).
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/graphics/ImgList.h"
#include "platform/window/DC.h"
#include "platform/window/SysColors.h"
#include "toolbar/themes/ppVexaThemes.h"

namespace themetest {

// Every notice a listener heard: (message, WParam), tagged with its name.
struct TNotice {
  std::string Who;
  Cardinal Msg = 0;
  TWParam WParam = 0;
  friend bool operator==(const TNotice&, const TNotice&) = default;
};

// A theme whose every operation records a line ("DrawButton" ...) in Calls
// and answers what the public fields say; it joins the theme listeners as a
// concrete theme does, and counts RefreshColors on notice WParam 2.
class TStubTheme : public TppVexaTheme {
 public:
  explicit TStubTheme(const std::string& name) : TppVexaTheme(name) {
    ppAddThemeNotification(this);
    RefreshColors();
  }
  ~TStubTheme() override { ppRemoveThemeNotification(this); }

  // ---- answers ----
  TColor Color = 0x00336699;      // ViewColor, ItemColor, ItemImageBackground
  TColor TextColor = 0x00102030;  // ItemTextColor
  TPoint ImageShift{0, 0};
  TPoint BorderSize{2, 2};
  TppVexaInsets Margins{};
  Integer ShadowKind = 0;
  std::map<Integer, Integer> IntMetrics;  // others answer -1
  std::map<Integer, bool> BoolMetrics;    // others answer False
  // Fills what DrawBackground / DrawButton paint with this colour when not
  // clNone (so paint order can be seen in pixels).
  TColor FillColor = clNone;

  // ---- what happened ----
  std::vector<std::string> Calls;
  std::vector<TppVexaItemState> Items;  // the item state of every call that has one
  std::vector<TWParam> Notices;         // WParam of every WM_VEXATHEMENOTICE
  Integer Refreshes = 0;
  // Shared log across listeners (optional): appended to on each notice.
  std::vector<TNotice>* Log = nullptr;

  virtual void RefreshColors() { ++Refreshes; }

  void ThemeMessage(TMessage& m) override {
    if (m.Msg != WM_VEXATHEMENOTICE) return;
    Notices.push_back(m.WParam);
    if (Log) Log->push_back({Name(), m.Msg, m.WParam});
    if (m.WParam == tnChange) RefreshColors();
  }

  TPoint ImageOffset(TDC&, const TppVexaItemState& i, TCustomImageList*) override {
    Rec("ImageOffset", &i);
    return ImageShift;
  }
  TColor ItemColor(const TppVexaItemState& i) override { return Rec("ItemColor", &i), Color; }
  TColor ItemTextColor(const TppVexaItemState& i) override { return Rec("ItemTextColor", &i), TextColor; }
  TColor ItemImageBackground(const TppVexaItemState& i) override {
    return Rec("ItemImageBackground", &i), Color;
  }
  void MarginsById(Integer id, TppVexaInsets& m) override {
    Rec("MarginsById " + std::to_string(id));
    m = Margins;
  }
  Integer PopupShadowKind() override { return Rec("PopupShadowKind"), ShadowKind; }
  void ViewBorderSize(Cardinal, TPoint& s) override {
    Rec("ViewBorderSize");
    s = BorderSize;
  }
  TColor ViewColor(Cardinal) override { return Rec("ViewColor"), Color; }
  void ViewMargins(Cardinal, TppVexaInsets& m) override {
    Rec("ViewMargins");
    m = Margins;
  }
  void DrawBackground(TDC& c, const TRect&, const TRect& a1, const TRect& a2, TColor color, bool transparent,
                      Cardinal) override {
    Rec("DrawBackground");
    TRect r;
    if (!transparent && IntersectRect(r, a1, a2)) c.FillRect(r, FillColor != clNone ? FillColor : color);
  }
  void DrawButton(TDC& c, const TRect& r, const TppVexaItemState& i) override {
    Rec("DrawButton", &i);
    if (FillColor != clNone) c.FillRect(r, FillColor);
  }
  void DrawCaption(TDC&, const TRect&, const TppVexaItemState& i, const std::string& caption, Cardinal,
                   bool) override {
    Rec("DrawCaption " + caption, &i);
  }
  void DrawCheckMark(TDC&, const TRect&, const TppVexaItemState& i) override { Rec("DrawCheckMark", &i); }
  void DrawChevron(TDC&, const TRect&, const TppVexaItemState& i) override { Rec("DrawChevron", &i); }
  void DrawEditFrame(TDC&, const TRect&, const TppVexaItemState& i, const TppVexaEditBoxState&) override {
    Rec("DrawEditFrame", &i);
  }
  void DrawEditButton(TDC&, const TRect&, const TppVexaItemState& i, const TppVexaEditButtonInfo&) override {
    Rec("DrawEditButton", &i);
  }
  void DrawDock(TDC&, const TRect&, const TRect&, Integer position) override {
    Rec("DrawDock " + std::to_string(position));
  }
  void DrawDockPanelFrame(TDC&, const TRect&, const TppVexaDockPanelState&) override {
    Rec("DrawDockPanelFrame");
  }
  void DrawDropDownArrow(TDC&, const TRect&, const TppVexaItemState& i) override {
    Rec("DrawDropDownArrow", &i);
  }
  void DrawFloatingBorder(TDC&, const TRect&, const TppVexaFloatingInfo&) override {
    Rec("DrawFloatingBorder");
  }
  void DrawFrame(TDC&, const TRect&, const TppVexaItemState& i) override { Rec("DrawFrame", &i); }
  void DrawImage(TDC&, const TRect&, const TppVexaItemState& i, TCustomImageList*, Integer index) override {
    Rec("DrawImage " + std::to_string(index), &i);
  }
  void DrawMDIButton(TDC&, const TRect&, const TppVexaItemState& i, Integer kind) override {
    Rec("DrawMDIButton " + std::to_string(kind), &i);
  }
  void DrawMenuItem(TDC&, const TRect&, const TppVexaItemState& i) override { Rec("DrawMenuItem", &i); }
  void DrawMenuItemBackground(TDC&, const TRect&, const TppVexaItemState& i) override {
    Rec("DrawMenuItemBackground", &i);
  }
  void DrawPageScrollButton(TDC&, const TRect&, Integer kind, bool) override {
    Rec("DrawPageScrollButton " + std::to_string(kind));
  }
  void DrawPopupBorder(TDC&, const TRect&, const TppVexaPopupState&) override { Rec("DrawPopupBorder"); }
  void DrawSeparator(TDC&, const TRect&, const TppVexaItemState& i, bool horizontal, bool) override {
    Rec(horizontal ? "DrawSeparator horizontal" : "DrawSeparator vertical", &i);
  }
  void DrawToolbarBorder(TDC&, const TRect&, const TppVexaToolbarState&) override { Rec("DrawToolbarBorder"); }
  void DrawFrameControl(TDC&, const TRect&, Integer kind, Cardinal, Integer) override {
    Rec("DrawFrameControl " + std::to_string(kind));
  }
  void DrawStatusBar(TDC&, const TRect&, Integer part) override { Rec("DrawStatusBar " + std::to_string(part)); }
  Integer IntegerMetric(Integer index) override {
    Rec("IntegerMetric " + std::to_string(index));
    auto it = IntMetrics.find(index);
    return it != IntMetrics.end() ? it->second : -1;
  }
  bool BooleanMetric(Integer index) override {
    Rec("BooleanMetric " + std::to_string(index));
    auto it = BoolMetrics.find(index);
    return it != BoolMetrics.end() && it->second;
  }

  // The calls recorded whose line starts with `prefix`.
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> r;
    for (const std::string& c : Calls)
      if (c.rfind(prefix, 0) == 0) r.push_back(c);
    return r;
  }

 private:
  void Rec(const std::string& call, const TppVexaItemState* item = nullptr) {
    Calls.push_back(call);
    if (item) Items.push_back(*item);
  }
};

// A listener that only records the notices it hears.
class TRecordingListener : public TppVexaThemeListener {
 public:
  explicit TRecordingListener(std::string who, std::vector<TNotice>* log) : who_(std::move(who)), log_(log) {}
  void ThemeMessage(TMessage& m) override { log_->push_back({who_, m.Msg, m.WParam}); }

 private:
  std::string who_;
  std::vector<TNotice>* log_;
};

// Starts the theme unit for a test (idempotent). The unit stays up for the
// tests after it, which may share the process: register names of your own
// and release every theme you get.
class ThemeUnitTest : public ::testing::Test {
 protected:
  void SetUp() override { ppVexaThemesStartup(); }
};

// ---- canvas fixture for the drawn themes ------------------------------------------------------

constexpr TColor kBack = 0x00123456;        // canvas pixels nothing painted
constexpr TColor kClearPixel = 0x00FF00FF;  // transparent pixels of MakeImageList images
constexpr Integer COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6, COLOR_MENUTEXT = 7,
                  COLOR_WINDOWTEXT = 8, COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14,
                  COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16, COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18,
                  COLOR_BTNHIGHLIGHT = 20;

// Sets system colours: index, colour.
struct TSysColorEntry {
  Integer Index;
  TColor Color;
};
inline void SetSysColors(std::initializer_list<TSysColorEntry> colors) {
  for (const TSysColorEntry& c : colors) SetSysColor(c.Index, c.Color);
}

// A toolbar border's record: a draggable toolbar of these view flags with
// that drag handle, border style and close button state.
inline TppVexaToolbarState DraggableToolbar(Cardinal viewFlags, Integer dragHandleStyle, Byte borderStyle,
                                            Cardinal closeButtonState = 0) {
  TppVexaToolbarState tb;
  tb.ViewFlags = viewFlags;
  tb.AllowDrag = true;
  tb.DragHandleStyle = dragHandleStyle;
  tb.BorderStyle = borderStyle;
  tb.CloseButtonState = closeButtonState;
  return tb;
}

// Checks the theme's MarginsById for each id against what it should answer.
inline void ExpectMarginsById(TppVexaTheme& theme, std::initializer_list<std::pair<Integer, TppVexaInsets>> cases) {
  for (const auto& [id, want] : cases) {
    TppVexaInsets m;
    theme.MarginsById(id, m);
    EXPECT_EQ(m, want) << "margins of " << id;
  }
}

// Per channel (a*w + b*(1000-w) + 500) div 1000: the per-mille blend.
inline TColor Mille(TColor a, TColor b, Integer w) {
  Integer out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const Integer ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= ((ca * w + cb * (1000 - w) + 500) / 1000) << shift;
  }
  return out;
}

// An image list of w x h images, each given row by row (w * h colours);
// pixels of kClearPixel are transparent.
inline std::unique_ptr<TImageList> MakeImageList(Integer w, Integer h,
                                                 const std::vector<std::vector<TColor>>& images) {
  auto list = std::make_unique<TImageList>(nullptr);
  list->SetWidth(w);
  list->SetHeight(h);
  for (const auto& pixels : images) {
    TBitmap bmp;
    bmp.SetPixelFormat(pf32bit);
    bmp.SetSize(w, h);
    for (Integer y = 0; y < h; ++y)
      for (Integer x = 0; x < w; ++x) bmp.GetCanvas()->SetPixels(x, y, pixels[static_cast<size_t>(y * w + x)]);
    list->AddMasked(&bmp, kClearPixel);
  }
  return list;
}

// Fixed system colours that differ in every channel (red != blue), a
// true-colour screen without visual styles or flat menus, and an image
// canvas. A derived fixture may change colours with SetSysColor before it
// makes its theme; the process flags and the colours are put back after.
class ThemeCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    look_ = std::make_unique<TFixedSystemLook>();
    SetSysColors({{COLOR_BTNFACE, RGB(0xD4, 0xD0, 0xC8)},
                  {COLOR_BTNSHADOW, RGB(0x80, 0x60, 0x40)},
                  {COLOR_BTNHIGHLIGHT, RGB(0xF8, 0xF0, 0xE0)},
                  {COLOR_GRAYTEXT, RGB(0x70, 0x90, 0xA0)},
                  {COLOR_BTNTEXT, RGB(0x10, 0x20, 0x30)},
                  {COLOR_MENU, RGB(0xE8, 0xE0, 0xD8)},
                  {COLOR_WINDOW, RGB(0xFF, 0xFE, 0xFC)},
                  {COLOR_HIGHLIGHT, RGB(0x0A, 0x24, 0x6A)}});
    ppVexaThemesStartup();
    saved_ = {ppVisualStylesInUse, ppFlatMenus, ppLowColor, ppWhiteButtonFace};
    ppVisualStylesInUse = false;
    ppFlatMenus = false;
    ppLowColor = false;
    ppWhiteButtonFace = false;
  }
  // A derived fixture drops its theme first (its own TearDown, then this).
  void TearDown() override {
    ppVisualStylesInUse = saved_[0];
    ppFlatMenus = saved_[1];
    ppLowColor = saved_[2];
    ppWhiteButtonFace = saved_[3];
    dc_.reset();
    look_.reset();
  }

  // A canvas of w x h filled with kBack.
  TDC& Canvas(Integer w, Integer h) {
    dc_ = TDC::CreateMemoryDC(w, h);
    dc_->FillRect(Rect(0, 0, w, h), kBack);
    w_ = w;
    h_ = h;
    return *dc_;
  }
  TColor Px(Integer x, Integer y) { return dc_->GetPixels(x, y); }
  static TColor C(TColor c) { return ColorToRGB(c); }
  // Every pixel of that colour (system colours resolved).
  std::set<std::pair<Integer, Integer>> PixelsOf(TColor c) {
    std::set<std::pair<Integer, Integer>> out;
    for (Integer y = 0; y < h_; ++y)
      for (Integer x = 0; x < w_; ++x)
        if (Px(x, y) == C(c)) out.insert({x, y});
    return out;
  }
  // Every pixel of the rectangle's outline, left/top inclusive, right/bottom exclusive.
  static std::set<std::pair<Integer, Integer>> Outline(const TRect& r) {
    std::set<std::pair<Integer, Integer>> out;
    for (Integer x = r.Left; x < r.Right; ++x) out.insert({x, r.Top}), out.insert({x, r.Bottom - 1});
    for (Integer y = r.Top; y < r.Bottom; ++y) out.insert({r.Left, y}), out.insert({r.Right - 1, y});
    return out;
  }
  bool Untouched() {
    for (Integer y = 0; y < h_; ++y)
      for (Integer x = 0; x < w_; ++x)
        if (Px(x, y) != kBack) return false;
    return true;
  }

  // An enabled toolbar button and an enabled popup-menu line of an active application.
  static TppVexaItemState ToolbarItem() {
    TppVexaItemState s;
    s.ViewFlags = vkToolbar | vkPlainToolbar;
    s.ItemFlags = ifToolbarStyle | ifAppActive;
    s.IsEnabled = true;
    return s;
  }
  static TppVexaItemState MenuLine() {
    TppVexaItemState s;
    s.ViewFlags = vkPopup | vkPopupMenu;
    s.ItemFlags = ifAppActive;
    s.IsEnabled = true;
    return s;
  }

  std::unique_ptr<TDC> dc_;

 private:
  std::unique_ptr<TFixedSystemLook> look_;
  std::vector<bool> saved_;
  Integer w_ = 0, h_ = 0;
};

}  // namespace themetest
