#pragma once
// A style engine for tests: it loads, answers that the application is themed
// and a style is active (both switchable), opens one handle per class name,
// answers configurable colours, margins and part sizes, records every part
// drawn (and, when DrawColor is set, fills the part's rectangle with it so
// screenshots show where styled parts went).
//
//   TFakeVisualStylesScope styles;      // installed, manager updated
//   styles->SetColor("TOOLBAR", 0, 0, TMT_FILLCOLOR, 0x00336699);
//   styles.Update();                    // re-read (as on a system change)
//   ... styles->Drawn ...
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/window/DC.h"
#include "platform/window/Region.h"
#include "toolbar/themes/ppVexaThemes.h"
#include "toolbar/themes/ppVexaUxThemes.h"

namespace themetest {

class TFakeVisualStyles : public TppVisualStylesService {
 public:
  struct TDrawnPart {
    std::string ClassName;
    Integer Part = 0;
    Integer State = 0;
    TRect Rect;
    friend bool operator==(const TDrawnPart&, const TDrawnPart&) = default;
  };

  // ---- configuration ----
  bool AppThemed = true;
  bool ThemeActive = true;
  bool LoadFails = false;
  std::string FileName = "Fake.style";
  std::string ColorName = "NormalColor";
  std::string SizeName = "NormalSize";
  // Part sizes by (class, part); other parts answer DefaultPartSize, or fail
  // when that is (0, 0).
  std::map<std::pair<std::string, Integer>, TSize> PartSizes;
  TSize DefaultPartSize{16, 16};
  // Content margins of every part (GetThemeBackgroundContentRect and
  // GetThemeMargins answer them).
  TppVexaInsets ContentMargins{2, 2, 2, 2};
  // Filled over every drawn part when not clNone.
  TColor DrawColor = clNone;

  void SetColor(const std::string& cls, Integer part, Integer state, Integer prop, TColor c) {
    colors_[{cls, part, state, prop}] = c;
  }

  // ---- what happened ----
  std::vector<TDrawnPart> Drawn;
  std::vector<std::string> Opened;  // class names, in order
  std::vector<std::string> Closed;
  Integer Loads = 0;
  Integer Frees = 0;

  // The class name of an open handle ("" when none).
  std::string ClassOf(TppThemeData h) const {
    return h >= 1 && h <= handles_.size() ? handles_[h - 1] : std::string();
  }
  // The parts drawn of one class.
  std::vector<TDrawnPart> DrawnOf(const std::string& cls) const {
    std::vector<TDrawnPart> r;
    for (const TDrawnPart& d : Drawn)
      if (d.ClassName == cls) r.push_back(d);
    return r;
  }

  // ---- the service ----
  bool Load() override {
    if (LoadFails) return false;
    if (!loaded_) ++Loads;
    loaded_ = true;
    return true;
  }
  void Free() override {
    if (loaded_) ++Frees;
    loaded_ = false;
  }
  bool Loaded() const override { return loaded_; }
  bool IsAppThemed() override { return loaded_ && AppThemed; }
  bool IsThemeActive() override { return loaded_ && ThemeActive; }
  TppThemeData OpenThemeData(TWndHandle, const std::string& classList) override {
    if (!loaded_) return 0;
    Opened.push_back(classList);
    handles_.push_back(classList);
    return handles_.size();
  }
  bool CloseThemeData(TppThemeData theme) override {
    if (!loaded_ || ClassOf(theme).empty()) return false;
    Closed.push_back(ClassOf(theme));
    return true;
  }
  bool DrawThemeBackground(TppThemeData theme, TDC& dc, Integer partId, Integer stateId, const TRect& r,
                           const TRect*) override {
    if (!loaded_ || ClassOf(theme).empty()) return false;
    Drawn.push_back({ClassOf(theme), partId, stateId, r});
    if (DrawColor != clNone) dc.FillRect(r, DrawColor);
    return true;
  }
  bool GetThemeBackgroundContentRect(TppThemeData theme, TDC*, Integer, Integer, const TRect& bounds,
                                     TRect& content) override {
    if (!loaded_ || ClassOf(theme).empty()) return false;
    content = Rect(bounds.Left + ContentMargins.LeftWidth, bounds.Top + ContentMargins.TopHeight,
                   bounds.Right - ContentMargins.RightWidth, bounds.Bottom - ContentMargins.BottomHeight);
    return true;
  }
  bool GetThemeBackgroundRegion(TppThemeData theme, TDC*, Integer, Integer, const TRect& r,
                                TRegion& region) override {
    if (!loaded_ || ClassOf(theme).empty()) return false;
    region = TRegion(r);
    return true;
  }
  bool GetThemePartSize(TppThemeData theme, TDC*, Integer partId, Integer, const TRect*, Integer,
                        TSize& size) override {
    if (!loaded_ || ClassOf(theme).empty()) return false;
    auto it = PartSizes.find({ClassOf(theme), partId});
    size = it != PartSizes.end() ? it->second : DefaultPartSize;
    return size.cx > 0 || size.cy > 0;
  }
  bool GetThemeMargins(TppThemeData theme, TDC*, Integer, Integer, Integer, const TRect*,
                       TppVexaInsets& margins) override {
    if (!loaded_ || ClassOf(theme).empty()) return false;
    margins = ContentMargins;
    return true;
  }
  bool GetThemeColor(TppThemeData theme, Integer partId, Integer stateId, Integer propId,
                     TColor& color) override {
    if (!loaded_) return false;
    auto it = colors_.find({ClassOf(theme), partId, stateId, propId});
    if (it == colors_.end()) return false;
    color = it->second;
    return true;
  }
  bool GetCurrentThemeName(std::string& fileName, std::string& colorName, std::string& sizeName) override {
    if (!loaded_ || !ThemeActive) return false;
    fileName = FileName;
    colorName = ColorName;
    sizeName = SizeName;
    return true;
  }

 private:
  bool loaded_ = false;
  std::vector<std::string> handles_;  // handle h is index h - 1
  std::map<std::tuple<std::string, Integer, Integer, Integer>, TColor> colors_;
};

// Installs a fake engine for its lifetime and lets the theme manager (when
// started) read the system again, so ppVisualStylesInUse and the style
// handles follow it; restores the previous engine and reads again at the end.
class TFakeVisualStylesScope {
 public:
  TFakeVisualStylesScope() : previous_(ppSetVisualStylesService(&fake_)) { Update(); }
  ~TFakeVisualStylesScope() {
    if (ppThemeManager()) ppThemeManager()->CloseThemeHandles();
    ppSetVisualStylesService(previous_);
    Update();
  }
  TFakeVisualStylesScope(const TFakeVisualStylesScope&) = delete;
  TFakeVisualStylesScope& operator=(const TFakeVisualStylesScope&) = delete;

  TFakeVisualStyles* operator->() { return &fake_; }
  TFakeVisualStyles& Fake() { return fake_; }
  // What a system change does: the manager reads everything again (without
  // a manager, only the in-use flag is set).
  void Update() {
    if (ppThemeManager()) {
      ppThemeManager()->UpdateVariables();
    } else {
      ppLoadVisualStyles();
      ppVisualStylesInUse = ppVisualStylesActive();
    }
  }

 private:
  TFakeVisualStyles fake_;
  TppVisualStylesService* previous_;
};

}  // namespace themetest
