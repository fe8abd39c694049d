/*
 * Keeps one pointer to the style engine in use and passes the load, free and status calls on to
 * it. The pointer starts at a built-in engine that cannot load and falls back to it when null is
 * installed, so it is never null. An installed engine has to outlive its time in use, as only its
 * address is kept.
 */
#include "toolbar/themes/ppVexaUxThemes.h"

bool ppVisualStylesInUse = false;

namespace {

// The production engine: no style library exists on this platform, so it
// never loads and every entry point fails.
class TAbsentVisualStyles final : public TppVisualStylesService {
 public:
  bool Load() override { return false; }
  void Free() override {}
  bool Loaded() const override { return false; }
  bool IsAppThemed() override { return false; }
  bool IsThemeActive() override { return false; }
  TppThemeData OpenThemeData(TWndHandle, const std::string&) override { return 0; }
  bool CloseThemeData(TppThemeData) override { return false; }
  bool DrawThemeBackground(TppThemeData, TDC&, Integer, Integer, const TRect&, const TRect*) override {
    return false;
  }
  bool GetThemeBackgroundContentRect(TppThemeData, TDC*, Integer, Integer, const TRect&, TRect&) override {
    return false;
  }
  bool GetThemeBackgroundRegion(TppThemeData, TDC*, Integer, Integer, const TRect&, TRegion&) override {
    return false;
  }
  bool GetThemePartSize(TppThemeData, TDC*, Integer, Integer, const TRect*, Integer, TSize&) override {
    return false;
  }
  bool GetThemeMargins(TppThemeData, TDC*, Integer, Integer, Integer, const TRect*, TppVexaInsets&) override {
    return false;
  }
  bool GetThemeColor(TppThemeData, Integer, Integer, Integer, TColor&) override { return false; }
  bool GetCurrentThemeName(std::string&, std::string&, std::string&) override { return false; }
};

TAbsentVisualStyles gAbsent;
TppVisualStylesService* gService = &gAbsent;

}  // namespace

TppVisualStylesService& ppVisualStyles() { return *gService; }

TppVisualStylesService* ppSetVisualStylesService(TppVisualStylesService* service) {
  TppVisualStylesService* old = gService;
  gService = service ? service : &gAbsent;
  // The built-in engine is answered as null, so the result can be passed back to this function
  // later to restore the earlier state.
  return old == &gAbsent ? nullptr : old;
}

bool ppLoadVisualStyles() {
  if (gService->Loaded()) return true;
  return gService->Load();
}

void ppFreeVisualStyles() { gService->Free(); }

bool ppVisualStylesActive() {
  // The order matters: the two theme questions are put only to a loaded library.
  return gService->Loaded() && gService->IsAppThemed() && gService->IsThemeActive();
}
