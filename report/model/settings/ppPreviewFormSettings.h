#pragma once
// TppPreviewFormSettings: how the preview window opens (window state, zoom
// setting and zoom percentage). The producer owns it, listens through
// OnChange and applies every change to its open preview form.
#include "platform/graphics/ControlEnums.h"
#include "platform/rtti/Component.h"
#include "report/model/types/ppTypes.h"

class TppPreviewFormSettings : public TPersistent {
  FOLIAN_CLASS(TppPreviewFormSettings, TPersistent)

 public:
  static constexpr Integer MinZoomPercentage = 25;
  static constexpr Integer MaxZoomPercentage = 250;

  TppPreviewFormSettings() = default;

  // Copies the three values without a change notice. (There is no Assign of
  // its own: assigning anything raises the platform's EConvertError.)
  void CopyValues(const TppPreviewFormSettings* aSource);

  TWindowState GetWindowState() const { return windowState_; }
  // Stores, then OnChange.
  void SetWindowState(TWindowState aValue);
  TppZoomSettingType GetZoomSetting() const { return zoomSetting_; }
  // Stores, then OnChange.
  void SetZoomSetting(TppZoomSettingType aValue);
  Integer GetZoomPercentage() const { return zoomPercentage_; }
  // Keeps the value within 25..250 and switches ZoomSetting to zsPercentage
  // (also while a layout is read): OnChange runs twice.
  void SetZoomPercentage(Integer aValue);

  const TNotifyEvent& GetOnChange() const { return onChange_; }
  void SetOnChange(const TNotifyEvent& aValue) { onChange_ = aValue; }

 private:
  void DoOnChange();

  TWindowState windowState_ = wsNormal;
  TppZoomSettingType zoomSetting_ = zsWholePage;
  Integer zoomPercentage_ = 100;
  TNotifyEvent onChange_;
};
