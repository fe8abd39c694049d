#pragma once
// TppBackgroundPrintSettings: whether background printing may be offered
// (Enabled) and whether the next job prints on the background thread (Active).
#include "platform/rtti/Component.h"

class TppBackgroundPrintSettings : public TPersistent {
  FOLIAN_CLASS(TppBackgroundPrintSettings, TPersistent)

 public:
  TppBackgroundPrintSettings() = default;

  // Copies Enabled and Active from another TppBackgroundPrintSettings; other
  // sources raise EConvertError.
  void Assign(const TPersistent* aSource) override;

  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool aValue) { enabled_ = aValue; }
  bool GetActive() const { return active_; }
  // Active only while Enabled; otherwise stays False.
  void SetActive(bool aValue);

 private:
  bool enabled_ = false;
  bool active_ = false;
};
