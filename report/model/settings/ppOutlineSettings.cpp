/*
 * Stores the CreateNode switch of a report object and forwards changes to that object, staying
 * silent while it is being read or loaded.
 */
#include "report/model/settings/ppOutlineSettings.h"

namespace {
struct TppOutlineSettingsRegistration {
  TppOutlineSettingsRegistration() { RegisterClass(TppOutlineSettings::StaticClass()); }
  ~TppOutlineSettingsRegistration() { UnRegisterClass(TppOutlineSettings::StaticClass()); }
} outlineSettingsRegistration;
}  // namespace

FOLIAN_IMPLEMENT_CLASS(TppOutlineSettings, TPersistent, [](TClassBuilder<TppOutlineSettings>& b) {
  // Always written.
  b.Property("CreateNode", &TppOutlineSettings::GetCreateNode, &TppOutlineSettings::SetCreateNode);
})

TppOutlineSettings::TppOutlineSettings(TComponent* aParticipant) : participant_(aParticipant) {}

void TppOutlineSettings::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppOutlineSettings*>(aSource);
  if (!source) {
    // A null source fails the cast too and ends here, with createNode_ unchanged and no notice
    // sent.
    TPersistent::Assign(aSource);
    return;
  }
  createNode_ = source->createNode_;
  DoOnChange();
}

void TppOutlineSettings::SetCreateNode(bool aValue) {
  createNode_ = aValue;
  DoOnChange();
}

void TppOutlineSettings::DoOnChange() {
  if (!participant_) return;
  // Reading a property runs the same setters, so without this test a half-read participant would
  // be notified.
  const TComponentState state = participant_->ComponentState();
  if (state.Contains(csReading) || state.Contains(csLoading)) return;
  if (auto* participant = dynamic_cast<IppOutlineParticipant*>(participant_))
    participant->OutlineSettingsChanged();
}
