#pragma once
// Helpers the theme tests share: a stub theme that answers fixed, settable
// metrics and colours and records every call (the way to test a control's
// calls into the theme), a listener that records the theme notices it hears,
// and a fixture that starts the theme unit and registers stub themes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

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

}  // namespace themetest
