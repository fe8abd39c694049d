#pragma once
// TppTextSearchSettings: the preview's text search (whether it is offered
// and shown, the default search text and the matching options). Owned by the
// producer; the text-search view works on a private copy.
//
// The settings are no component, yet views must learn when they go away: an
// embedded communicator (the walkie-talkie, without owner, linked to itself)
// takes part in notify links on their behalf and is freed by the settings'
// destructor only.
#include <string>

#include "platform/rtti/Component.h"
#include "report/model/ppComm.h"
#include "report/model/types/ppTypes.h"

// A misuse of the text search's objects.
FOLIAN_DECLARE_EXCEPTION(ESearchError, EFolianError)

class TppTextSearchSettings : public TPersistent {
  FOLIAN_CLASS(TppTextSearchSettings, TPersistent)

 public:
  TppTextSearchSettings();
  ~TppTextSearchSettings() override;
  TppTextSearchSettings(const TppTextSearchSettings&) = delete;
  TppTextSearchSettings& operator=(const TppTextSearchSettings&) = delete;

  // Copies every Boolean and DefaultString from another TppTextSearchSettings
  // (not the walkie-talkie); other sources raise EConvertError.
  void Assign(const TPersistent* aSource) override;
  // Reloads DefaultString from the localized strings (the language changed).
  void LanguageChanged();

  bool GetCaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool aValue) { caseSensitive_ = aValue; }
  const std::string& GetDefaultString() const { return defaultString_; }
  void SetDefaultString(const std::string& aValue) { defaultString_ = aValue; }
  bool GetEnabled() const { return enabled_; }
  // Turning the search off leaves Visible as it is.
  void SetEnabled(bool aValue) { enabled_ = aValue; }
  bool GetShowAll() const { return showAll_; }
  void SetShowAll(bool aValue) { showAll_ = aValue; }
  bool GetSearchFromCurrentPage() const { return searchFromCurrentPage_; }
  void SetSearchFromCurrentPage(bool aValue) { searchFromCurrentPage_ = aValue; }
  bool GetVisible() const { return visible_; }
  // Visible only while Enabled; otherwise stays False.
  void SetVisible(bool aValue);
  bool GetWholeWord() const { return wholeWord_; }
  void SetWholeWord(bool aValue) { wholeWord_ = aValue; }

  // Whether the preview searches as soon as the first page is shown.
  bool GetSearchOnPreview() const { return searchOnPreview_; }
  void SetSearchOnPreview(bool aValue) { searchOnPreview_ = aValue; }
  // The embedded communicator that views link to; nullptr only after
  // foreign code freed it.
  TppCommunicator* GetWalkieTalkie() const { return walkieTalkie_; }

  // The walkie-talkie's OnNotify: its removal notice means that something
  // other than these settings frees it, which raises ESearchError (the
  // settings forget it first, so that they never free it again).
  void WalkieTalkieNotifyEvent(TObject* aSender, TppCommunicator* aCommunicator,
                               TppNotifyOperation aOperation);

 private:
  bool caseSensitive_ = false;
  std::string defaultString_;
  bool enabled_ = true;
  bool showAll_ = false;
  bool searchFromCurrentPage_ = false;
  bool visible_ = false;
  bool wholeWord_ = false;
  bool searchOnPreview_ = false;
  TppCommunicator* walkieTalkie_ = nullptr;  // owned
};
