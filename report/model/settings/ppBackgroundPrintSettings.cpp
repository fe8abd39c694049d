/*
 * Holds two linked flags, published as properties, where the second can be switched on only while
 * the first is set.
 */
#include "report/model/settings/ppBackgroundPrintSettings.h"

namespace {
// The static instance registers the class during program start-up and unregisters it at exit.
struct TppBackgroundPrintSettingsRegistration {
  TppBackgroundPrintSettingsRegistration() { RegisterClass(TppBackgroundPrintSettings::StaticClass()); }
  ~TppBackgroundPrintSettingsRegistration() { UnRegisterClass(TppBackgroundPrintSettings::StaticClass()); }
} backgroundPrintSettingsRegistration;
}  // namespace

FOLIAN_IMPLEMENT_CLASS(TppBackgroundPrintSettings, TPersistent,
                       [](TClassBuilder<TppBackgroundPrintSettings>& b) {
  using T = TppBackgroundPrintSettings;
  // Enabled is declared ahead of Active because SetActive(true) is dropped while enabled_ is
  // false.
  b.Property("Enabled", &T::GetEnabled, &T::SetEnabled).Default(0);
  b.Property("Active", &T::GetActive, &T::SetActive).Default(0);
})

void TppBackgroundPrintSettings::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppBackgroundPrintSettings*>(aSource);
  if (!source) {
    TPersistent::Assign(aSource);
    return;
  }
  // Copies the fields directly, so SetActive does not filter the pair.
  enabled_ = source->enabled_;
  active_ = source->active_;
}

void TppBackgroundPrintSettings::SetActive(bool aValue) { active_ = enabled_ && aValue; }
