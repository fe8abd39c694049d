/*
 * Holds the preview's search options together with a communicator that takes part in notify links
 * for them. The constructor links the communicator to itself and routes its notices to
 * WalkieTalkieNotifyEvent; the destructor cuts that route before freeing it. A removal notice that
 * still arrives therefore means that other code is freeing it, and raises ESearchError.
 */
#include "report/model/settings/ppTextSearchSettings.h"

#include "report/model/types/ppUtilsStrings.h"

namespace {
const char* const kWalkieTalkieFreed =
    "TppTextSearchSettings.WalkieTalkieNotifyEvent: Don't free the embedded walkie talkie!";

struct TppTextSearchSettingsRegistration {
  TppTextSearchSettingsRegistration() { RegisterClass(TppTextSearchSettings::StaticClass()); }
  ~TppTextSearchSettingsRegistration() { UnRegisterClass(TppTextSearchSettings::StaticClass()); }
} textSearchSettingsRegistration;
}  // namespace

FOLIAN_IMPLEMENT_CLASS(TppTextSearchSettings, TPersistent, [](TClassBuilder<TppTextSearchSettings>& b) {
  using T = TppTextSearchSettings;
  b.Property("CaseSensitive", &T::GetCaseSensitive, &T::SetCaseSensitive).Default(0);
  b.Property("DefaultString", &T::GetDefaultString, &T::SetDefaultString);
  // Always written.
  b.Property("Enabled", &T::GetEnabled, &T::SetEnabled);
  b.Property("ShowAll", &T::GetShowAll, &T::SetShowAll).Default(0);
  b.Property("SearchFromCurrentPage", &T::GetSearchFromCurrentPage, &T::SetSearchFromCurrentPage).Default(0);
  b.Property("Visible", &T::GetVisible, &T::SetVisible).Default(0);
  b.Property("WholeWord", &T::GetWholeWord, &T::SetWholeWord).Default(0);
})

TppTextSearchSettings::TppTextSearchSettings() : defaultString_(ppLoadStr(kStrFindTextDefault)) {
  walkieTalkie_ = new TppCommunicator(nullptr);
  // Linked to itself, the communicator receives its own removal notice; without this link a
  // foreign free would go unnoticed and leave walkieTalkie_ dangling.
  walkieTalkie_->AddNotify(walkieTalkie_);
  walkieTalkie_->SetOnNotify([this](TObject* aSender, TppCommunicator* aCommunicator,
                                    TppNotifyOperation aOperation) {
    WalkieTalkieNotifyEvent(aSender, aCommunicator, aOperation);
  });
}

TppTextSearchSettings::~TppTextSearchSettings() {
  if (!walkieTalkie_) return;
  // Clearing the handler first keeps this intended free from being taken for a foreign one, which
  // would throw out of the destructor.
  walkieTalkie_->SetOnNotify(nullptr);
  walkieTalkie_->Free();
}

void TppTextSearchSettings::WalkieTalkieNotifyEvent(TObject*, TppCommunicator* aCommunicator,
                                                    TppNotifyOperation aOperation) {
  // Notices about other communicators, and operations other than noRemove, are ignored.
  if (!aCommunicator || aCommunicator != walkieTalkie_ || aOperation != noRemove) return;
  // The communicator reports its own removal only while it is being freed
  // (by Free or delete alike): the destructor must not free it again.
  walkieTalkie_ = nullptr;
  throw ESearchError(kWalkieTalkieFreed);
}

void TppTextSearchSettings::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppTextSearchSettings*>(aSource);
  if (!source) {
    TPersistent::Assign(aSource);
    return;
  }
  caseSensitive_ = source->caseSensitive_;
  defaultString_ = source->defaultString_;
  enabled_ = source->enabled_;
  showAll_ = source->showAll_;
  searchFromCurrentPage_ = source->searchFromCurrentPage_;
  visible_ = source->visible_;
  wholeWord_ = source->wholeWord_;
  searchOnPreview_ = source->searchOnPreview_;
}

// Also replaces a text set through SetDefaultString.
void TppTextSearchSettings::LanguageChanged() { defaultString_ = ppLoadStr(kStrFindTextDefault); }

// Uses Enabled as it stands now: a stream that gave Visible before Enabled would be judged by the
// old value.
void TppTextSearchSettings::SetVisible(bool aValue) { visible_ = enabled_ && aValue; }
