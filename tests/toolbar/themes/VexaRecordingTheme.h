/*
 * Keeps two process-wide stores that tests read and write directly: settings looked up by theme
 * name, and a log of paint calls in the order they came. A recording theme looks its settings up
 * afresh at each query, so a test can change them between two paints. Its drawing overrides first
 * append an entry to the log and then hand over to the Default theme, so the picture is still
 * drawn. The registration function has to run before a control can use the recording names.
 * Nothing here empties either store, so entries stay until a test removes them.
 */
#pragma once
// A theme for the themed controls' tests: the Default theme's drawing with
// settings of its own per registered name (view colour, extra margins, the
// dock switches) that records which theme drew what.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "toolbar/themes/ppVexaDefaultTheme.h"
#include "toolbar/themes/ppVexaNexus.h"
#include "toolbar/themes/ppVexaThemes.h"

namespace vexatest {

struct TRecConfig {
  TColor ViewColor = 0x00C08040;
  Integer ExtraMargin = 0;  // added to the left and right view margins
  bool DockBackground = false;        // BooleanMetric 5
  bool ToolbarHidesDockBackground = false;  // BooleanMetric 7
  Integer ShadowKind = 0;
  bool PopupFlush = false;  // BooleanMetric 1
  Integer SeparatorSize = -2;  // IntegerMetric 35 and 50; -2: the Default theme's
};

struct TPaint {
  std::string Theme;  // the painting theme's name
  std::string Op;
  // The view flags, except in a "Dock" entry, which keeps the dock's position here.
  Cardinal Flags = 0;
  // Which rectangle this is depends on Op: the dock area, the dock's rectangle, a popup's parent
  // rectangle or the separator's own; toolbar and floating borders leave it empty.
  TRect DockArea;
  // In separator entries this holds endsInset instead.
  bool Transparent = false;
  // In floating border entries this holds the close button's state, cast to a colour.
  TColor Color = 0;
};

inline std::map<std::string, TRecConfig>& Configs() {
  static std::map<std::string, TRecConfig> c;
  return c;
}
inline std::vector<TPaint>& Paints() {
  static std::vector<TPaint> p;
  return p;
}

class TRecTheme : public TppVexaDefaultTheme {
 public:
  explicit TRecTheme(std::string name) : TppVexaDefaultTheme(std::move(name)) {}
  // The lookup adds a default entry for a name not seen before, so a theme works without being
  // configured.
  TRecConfig& Cfg() { return Configs()[Name()]; }

  TColor ViewColor(Cardinal) override { return Cfg().ViewColor; }
  void ViewMargins(Cardinal flags, TppVexaInsets& m) override {
    // The base call comes first: margins it assigned would otherwise overwrite the extra.
    TppVexaDefaultTheme::ViewMargins(flags, m);
    m.LeftWidth += Cfg().ExtraMargin;
    m.RightWidth += Cfg().ExtraMargin;
  }
  bool BooleanMetric(Integer index) override {
    if (index == bmPaintDockBackground) return Cfg().DockBackground;
    if (index == bmToolbarHidesDockBackground) return Cfg().ToolbarHidesDockBackground;
    if (index == bmPopupFlushWithOpener) return Cfg().PopupFlush;
    return TppVexaDefaultTheme::BooleanMetric(index);
  }
  Integer IntegerMetric(Integer index) override {
    // The marker is -2, so a test can still set -1 or 0 as a real size.
    if ((index == imMenuSeparatorSize || index == imToolbarSeparatorSize) && Cfg().SeparatorSize != -2)
      return Cfg().SeparatorSize;
    return TppVexaDefaultTheme::IntegerMetric(index);
  }
  Integer PopupShadowKind() override { return Cfg().ShadowKind; }
  void DrawBackground(TDC& canvas, const TRect& dockArea, const TRect& area1, const TRect& area2, TColor color,
                      bool transparent, Cardinal viewFlags) override {
    Paints().push_back({Name(), "Background", viewFlags, dockArea, transparent, color});
    TppVexaDefaultTheme::DrawBackground(canvas, dockArea, area1, area2, color, transparent, viewFlags);
  }
  void DrawDock(TDC& canvas, const TRect& clientRect, const TRect& dockRect, Integer position) override {
    Paints().push_back({Name(), "Dock", static_cast<Cardinal>(position), dockRect, false, 0});
    TppVexaDefaultTheme::DrawDock(canvas, clientRect, dockRect, position);
  }
  void DrawToolbarBorder(TDC& canvas, const TRect& r, const TppVexaToolbarState& toolbar) override {
    Paints().push_back({Name(), "ToolbarBorder", toolbar.ViewFlags, {}, false, toolbar.Color});
    TppVexaDefaultTheme::DrawToolbarBorder(canvas, r, toolbar);
  }
  void DrawFloatingBorder(TDC& canvas, const TRect& r, const TppVexaFloatingInfo& info) override {
    // The caption becomes part of Op: a window captioned "Float" is logged as
    // "FloatingBorder:Float".
    Paints().push_back({Name(), "FloatingBorder:" + info.Caption, info.ViewFlags, {}, false,
                        static_cast<TColor>(info.CloseButtonState)});
    TppVexaDefaultTheme::DrawFloatingBorder(canvas, r, info);
  }
  void DrawPopupBorder(TDC& canvas, const TRect& r, const TppVexaPopupState& popup) override {
    Paints().push_back({Name(), "PopupBorder", popup.ViewFlags, popup.ParentRect, false, 0});
    TppVexaDefaultTheme::DrawPopupBorder(canvas, r, popup);
  }
  void DrawSeparator(TDC& canvas, const TRect& r, const TppVexaItemState& item, bool horizontal,
                     bool endsInset) override {
    Paints().push_back({Name(), horizontal ? "SeparatorH" : "SeparatorV", item.ViewFlags, r, endsInset, 0});
    TppVexaDefaultTheme::DrawSeparator(canvas, r, item, horizontal, endsInset);
  }
};

// Starts the layer and registers the recording themes "RecA" and "RecB".
inline void StartWithRecordingThemes() {
  ppVexaStartup();
  // The check lets several tests of one process call this, since the names stay registered.
  for (const char* name : {"RecA", "RecB"})
    if (!ppIsThemeRegistered(name)) ppRegisterTheme(name, ppVexaThemeClassOf<TRecTheme>());
}

}  // namespace vexatest
