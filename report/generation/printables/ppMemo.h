#pragma once
// Memos: multi-line text in a band or a region. At print time the text is
// word-wrapped into the component's box on the printer's canvas; a memo that
// may stretch reaches down to the bottom of the page, and what does not fit
// continues at the top of the memo's box on the next page exactly where the
// text stopped (the character offset is part of the page record, so any page
// regenerates identically).
//
// TppCustomMemo holds lines, tab stops, leading, CharWrap and the wrapping;
// TppMemo has static Lines; TppDBMemo takes its lines from a data field (or
// its OnGetMemo handler) and can suppress repeated values.
#include <memory>
#include <string>

#include "platform/io/Streams.h"
#include "platform/rtti/StreamObjects.h"
#include "platform/rtti/StringLists.h"
#include "report/generation/core/ppStrtch.h"

// OnGetMemo(Sender, Lines): the handler fills the lines itself.
using TppMemoEvent = TEventOf<void(TObject* Sender, TStrings* Lines)>;

class TppCustomMemo : public TppStretchable {
  FOLIAN_CLASS(TppCustomMemo, TppStretchable)

 public:
  // Size of the memo's page record.
  static constexpr Integer MemoRecordSize = 16;

  explicit TppCustomMemo(TComponent* aOwner);
  ~TppCustomMemo() override;

  // ---- overrides -------------------------------------------------------------------------------
  // "mmLeading" (integer) and the legacy "Position" (read and dropped).
  void DefineProperties(TFiler& aFiler) override;
  // Remembers the ancestor memo written against (for TabStopPositions).
  void WriteState(TWriter& aWriter) override;
  void RestoreFromCache(Integer aPage) override;
  void SaveToCache(Integer aPage) override;
  // A stretching memo's height depends on its font: the layout changes.
  void FontChanged() override;
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
  bool SupportsFullJustification() const override { return true; }
  // The lines joined with CR LF.
  std::string GetText() const override;
  // The lines take the text (split at line breaks).
  void SetText(const std::string& aValue) override;
  void ResetGenerationState() override;
  // Below 3000 the leading was stored in screen pixels.
  void ConvertVersion(Integer aVersion) override;
  // Wraps this page's portion of the text into the print rectangle.
  void GenerateContents() override;

  // ---- lines -----------------------------------------------------------------------------------
  // Refreshes (a data memo reloads), then answers the lines.
  TStrings* GetLines() const;
  virtual void SetLines(TStrings* aValue);
  // Memo stream := the text of the lines, then a repaint.
  virtual void RefreshLines();
  TMemoryStreamObject* GetMemoStream() const;
  // The lines wrapped for the current page.
  TStrings* GetPrintLines() const { return printLines_.get(); }
  // A zero-terminated copy of the text; nullptr for an empty text.
  std::unique_ptr<char[]> GetMemoBuffer() const;

  // ---- settings --------------------------------------------------------------------------------
  Integer GetmmLeading() const { return mmLeading_; }
  // In Units on the vertical axis.
  Single GetLeading() const;
  void SetLeading(Single aValue);
  // The leading in screen pixels, truncated.
  Integer GetspLeading() const;
  bool GetCharWrap() const { return charWrap_; }
  void SetCharWrap(bool aValue);
  // In Units, except while loading or writing the layout (thousandths).
  TStrings* GetTabStopPositions() const;
  void SetTabStopPositions(TStrings* aValue);
  // The stored tab stops, always in thousandths of a millimetre.
  TStrings* GetmmTabStopPositions() const { return tabStops_.get(); }

  // Where the next page's portion of the text starts (byte offset; 0 from
  // the beginning).
  Integer GetContinuationOffset() const { return continuationOffset_; }

 protected:
  // The content step of a memo that prints: the wrapping itself.
  void WrapContents();
  // Fills / reads the memo's page record.
  virtual void WriteMemoRecord(TppCacheRecord& aRecord) const;
  virtual void ReadMemoRecord(const TppCacheRecord& aRecord);

  std::unique_ptr<TStringList> lines_;

 private:
  std::unique_ptr<TMemoryStreamObject> memoStream_;
  std::unique_ptr<TStringList> printLines_;
  std::unique_ptr<TStringList> tabStops_;
  // The tab stops as presented in Units.
  std::unique_ptr<TStringList> tabStopsInUnits_;
  Integer mmLeading_ = 0;
  bool charWrap_ = false;
  Integer continuationOffset_ = 0;
  const TppCustomMemo* writeAncestor_ = nullptr;
};

class TppMemo : public TppCustomMemo {
  FOLIAN_CLASS(TppMemo, TppCustomMemo)

 public:
  explicit TppMemo(TComponent* aOwner);
  // Also reports the change and resets the layout.
  void SetLines(TStrings* aValue) override;
};

class TppDBMemo : public TppCustomMemo {
  FOLIAN_CLASS(TppDBMemo, TppCustomMemo)

 public:
  static constexpr Integer DBMemoRecordSize = 18;

  explicit TppDBMemo(TComponent* aOwner);

  bool IsDataAware() const override { return true; }
  // Reloads the lines from the handler or the data field (see the .cpp).
  void RefreshLines() override;
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;
  void EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) override;
  void SetDataField(const std::string& aValue) override;
  bool ClearOnReset() const override { return suppressRepeatedValues_; }
  void ResetGenerationState() override;
  void Clear() override;
  void GenerateContents() override;

  bool GetAutoDisplay() const { return autoDisplay_; }
  void SetAutoDisplay(bool aValue) { autoDisplay_ = aValue; }
  bool GetSuppressRepeatedValues() const { return suppressRepeatedValues_; }
  void SetSuppressRepeatedValues(bool aValue);
  const TppMemoEvent& GetOnGetMemo() const { return onGetMemo_; }
  void SetOnGetMemo(const TppMemoEvent& aValue) { onGetMemo_ = aValue; }

  // Repeat state.
  bool GetPrintedOnce() const { return printedOnce_; }
  bool GetRepeated() const { return repeated_; }

 protected:
  // Only while printing: the handler, then event evGetMemo with "Lines".
  void DoOnGetMemo();
  void WriteMemoRecord(TppCacheRecord& aRecord) const override;
  void ReadMemoRecord(const TppCacheRecord& aRecord) override;

 private:
  // The comparison with the last text (record traversal).
  void CompareWithLast();
  void ClearRepeatState();

  bool autoDisplay_ = true;
  bool suppressRepeatedValues_ = false;
  TppMemoEvent onGetMemo_;
  bool printedOnce_ = false;
  std::string lastText_;
  bool repeated_ = false;
};

// Script bridge of the memos: CharWrap, Color, Leading, Lines,
// TabStopPositions (read-write); MemoStream, mmLeading, PrintLines,
// spLeading (read-only); the member list adds "Text".
class TraTppCustomMemoRTTI : public TraTableRTTI<TraTppCustomMemoRTTI, TppCustomMemo, TraTppStretchableRTTI> {
  FOLIAN_CLASS(TraTppCustomMemoRTTI, TraTppStretchableRTTI)

 public:
  static const TraMemberTable& Members();
};

// AutoDisplay and the event OnGetMemo (parameter "Lines").
class TraTppDBMemoRTTI : public TraTableRTTI<TraTppDBMemoRTTI, TppDBMemo, TraTppCustomMemoRTTI> {
  FOLIAN_CLASS(TraTppDBMemoRTTI, TraTppCustomMemoRTTI)

 public:
  static const TraMemberTable& Members();
};
