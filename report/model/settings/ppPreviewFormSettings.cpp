/*
 * Holds how the preview opens and reports changes to one listener. The setters store first and
 * then call DoOnChange, so the listener reads the new values; CopyValues bypasses both the setters
 * and the notice.
 */
#include "report/model/settings/ppPreviewFormSettings.h"

#include <algorithm>

#include "report/model/scripting/ppEnum.h"

namespace {
const char* const kZoomSettingTypeName = "TppZoomSettingType";
const char* const kWindowStateTypeName = "TWindowState";

// Makes the class nameable in streams and its enumerations known to scripts
// for the life of the program.
struct TppPreviewFormSettingsRegistration {
  TppPreviewFormSettingsRegistration() {
    RegisterClass(TppPreviewFormSettings::StaticClass());
    ppRegisterEnumType(kZoomSettingTypeName, TypeInfoOf(static_cast<const TppZoomSettingType*>(nullptr)));
    ppRegisterEnumType(kWindowStateTypeName, TypeInfoOf(static_cast<const TWindowState*>(nullptr)));
  }
  ~TppPreviewFormSettingsRegistration() {
    ppUnregisterEnumType(kWindowStateTypeName);
    ppUnregisterEnumType(kZoomSettingTypeName);
    UnRegisterClass(TppPreviewFormSettings::StaticClass());
  }
} previewFormSettingsRegistration;
}  // namespace

FOLIAN_IMPLEMENT_CLASS(TppPreviewFormSettings, TPersistent, [](TClassBuilder<TppPreviewFormSettings>& b) {
  using T = TppPreviewFormSettings;
  // These defaults repeat the initial field values, because a value equal to its default is not
  // written and must come from the new object.
  b.Property("WindowState", &T::GetWindowState, &T::SetWindowState).Default(wsNormal);
  b.Property("ZoomSetting", &T::GetZoomSetting, &T::SetZoomSetting).Default(zsWholePage);
  b.Property("ZoomPercentage", &T::GetZoomPercentage, &T::SetZoomPercentage).Default(100);
})

void TppPreviewFormSettings::CopyValues(const TppPreviewFormSettings* aSource) {
  // Null leaves the values alone. Storing the fields directly also keeps the source's
  // zoomSetting_, which SetZoomPercentage would turn into zsPercentage.
  if (!aSource) return;
  windowState_ = aSource->windowState_;
  zoomSetting_ = aSource->zoomSetting_;
  zoomPercentage_ = aSource->zoomPercentage_;
}

void TppPreviewFormSettings::DoOnChange() {
  if (onChange_) onChange_(this);
}

void TppPreviewFormSettings::SetWindowState(TWindowState aValue) {
  windowState_ = aValue;
  DoOnChange();
}

void TppPreviewFormSettings::SetZoomSetting(TppZoomSettingType aValue) {
  zoomSetting_ = aValue;
  DoOnChange();
}

void TppPreviewFormSettings::SetZoomPercentage(Integer aValue) {
  // 300 becomes 250 and 10 becomes 25. The percentage is stored before SetZoomSetting so that the
  // first notice already shows it.
  zoomPercentage_ = std::clamp(aValue, MinZoomPercentage, MaxZoomPercentage);
  SetZoomSetting(zsPercentage);
  DoOnChange();
}
