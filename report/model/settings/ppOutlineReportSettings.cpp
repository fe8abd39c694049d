/*
 * Streams a report's three outline switches and keeps them consistent, so that a disabled outline
 * is not shown. The setters end in the inherited DoOnChange, which tells the participant.
 */
#include "report/model/settings/ppOutlineReportSettings.h"

namespace {
struct TppOutlineReportSettingsRegistration {
  TppOutlineReportSettingsRegistration() { RegisterClass(TppOutlineReportSettings::StaticClass()); }
  ~TppOutlineReportSettingsRegistration() { UnRegisterClass(TppOutlineReportSettings::StaticClass()); }
} outlineReportSettingsRegistration;
}  // namespace

FOLIAN_IMPLEMENT_CLASS(TppOutlineReportSettings, TppOutlineSettings,
                       [](TClassBuilder<TppOutlineReportSettings>& b) {
  using T = TppOutlineReportSettings;
  // All three are always written.
  b.Property("CreatePageNodes", &T::GetCreatePageNodes, &T::SetCreatePageNodes);
  b.Property("Enabled", &T::GetEnabled, &T::SetEnabled);
  b.Property("Visible", &T::GetVisible, &T::SetVisible);
})

TppOutlineReportSettings::TppOutlineReportSettings(TComponent* aReport) : TppOutlineSettings(aReport) {}

void TppOutlineReportSettings::Assign(const TPersistent* aSource) {
  if (const auto* source = dynamic_cast<const TppOutlineReportSettings*>(aSource)) {
    createPageNodes_ = source->createPageNodes_;
    enabled_ = source->enabled_;
    visible_ = source->visible_;
  }
  // Runs for other sources too: a plain TppOutlineSettings yields just CreateNode. Coming last,
  // its change notice finds the three switches already stored.
  TppOutlineSettings::Assign(aSource);
}

void TppOutlineReportSettings::SetCreatePageNodes(bool aValue) {
  createPageNodes_ = aValue;
  DoOnChange();
}

void TppOutlineReportSettings::SetEnabled(bool aValue) {
  enabled_ = aValue;
  // Turning Enabled back on does not restore Visible: after False and then True the outline stays
  // hidden until SetVisible(true).
  if (!aValue) visible_ = false;
  DoOnChange();
}

void TppOutlineReportSettings::SetVisible(bool aValue) {
  visible_ = enabled_ && aValue;
  DoOnChange();
}
