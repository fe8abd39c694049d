#pragma once
// The visual-styles service the themes draw their styled parts through.
//
// Styled parts (buttons, rebars, window frames drawn by a system style
// engine) are a service behind an abstract class: the production service
// answers that no style library is present, so every theme takes its classic
// look; tests install a service of their own (ppSetVisualStylesService) to
// reach the styled branches. The library state is that of a module loaded at
// run time: ppLoadVisualStyles loads it, ppFreeVisualStyles frees it, and
// every entry point answers "failed" while it is not loaded.
#include <cstdint>
#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/window/DC.h"
#include "platform/window/Messages.h"
#include "platform/window/Region.h"

// An open style handle; 0 is none.
using TppThemeData = std::uintptr_t;

// Margins in the order of the style engine's margins record: left, right,
// top, bottom.
struct TppVexaInsets {
  Integer LeftWidth = 0;
  Integer RightWidth = 0;
  Integer TopHeight = 0;
  Integer BottomHeight = 0;
  friend bool operator==(const TppVexaInsets&, const TppVexaInsets&) = default;
};

// Part sizes asked of GetThemePartSize.
inline constexpr Integer TS_MIN = 0, TS_TRUE = 1, TS_DRAW = 2;
// Properties the themes read.
inline constexpr Integer TMT_CONTENTMARGINS = 3603, TMT_FILLCOLOR = 3802;

// The style engine. Every operation answers false (or 0) when it fails or
// when the library is not loaded.
class TppVisualStylesService {
 public:
  virtual ~TppVisualStylesService() = default;

  // Loads the library when it is not loaded; answers whether it is loaded.
  virtual bool Load() = 0;
  // Frees the library (a later Load loads it afresh).
  virtual void Free() = 0;
  virtual bool Loaded() const = 0;

  virtual bool IsAppThemed() = 0;
  virtual bool IsThemeActive() = 0;
  // Opens the style data of a window class list ("TOOLBAR", "BUTTON" ...)
  // for a window; 0 when it fails.
  virtual TppThemeData OpenThemeData(TWndHandle wnd, const std::string& classList) = 0;
  virtual bool CloseThemeData(TppThemeData theme) = 0;
  // Draws a part in a state over r (clip: nullptr for none).
  virtual bool DrawThemeBackground(TppThemeData theme, TDC& dc, Integer partId, Integer stateId,
                                   const TRect& r, const TRect* clip) = 0;
  virtual bool GetThemeBackgroundContentRect(TppThemeData theme, TDC* dc, Integer partId,
                                             Integer stateId, const TRect& bounds,
                                             TRect& content) = 0;
  // The part's outline over r (region in the DC's logical coordinates).
  virtual bool GetThemeBackgroundRegion(TppThemeData theme, TDC* dc, Integer partId, Integer stateId,
                                        const TRect& r, TRegion& region) = 0;
  // sizeType: TS_MIN, TS_TRUE or TS_DRAW; r may be nullptr.
  virtual bool GetThemePartSize(TppThemeData theme, TDC* dc, Integer partId, Integer stateId,
                                const TRect* r, Integer sizeType, TSize& size) = 0;
  virtual bool GetThemeMargins(TppThemeData theme, TDC* dc, Integer partId, Integer stateId,
                               Integer propId, const TRect* r, TppVexaInsets& margins) = 0;
  // A colour property as a 0x00BBGGRR colour.
  virtual bool GetThemeColor(TppThemeData theme, Integer partId, Integer stateId, Integer propId,
                             TColor& color) = 0;
  // The style file, colour scheme and size names of the active style.
  virtual bool GetCurrentThemeName(std::string& fileName, std::string& colorName,
                                   std::string& sizeName) = 0;
};

// The service in use (the production one unless a test installed another).
TppVisualStylesService& ppVisualStyles();
// Installs a service (not owned; nullptr: the production one) and answers
// the one that was installed before.
TppVisualStylesService* ppSetVisualStylesService(TppVisualStylesService* service);

// Loads the library once (when not loaded); answers whether it is loaded.
bool ppLoadVisualStyles();
// Frees the library.
void ppFreeVisualStyles();
// True only when the library is loaded, the application is themed and a
// style is active.
bool ppVisualStylesActive();

// True while styled drawing is in use (set by the theme manager on every
// system change: the library loaded and a style active). Themes read it at
// every call.
extern bool ppVisualStylesInUse;
