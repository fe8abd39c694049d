#pragma once
// Rich text in a band: the document (RTF) lives in a hidden rich-edit
// control; at print time the part of it that fits below the print position
// is measured on the report's printer, the rest continues at the top of the
// component's box on the next page. Every page's draw command carries the
// whole (merged) document and the character range that page shows, so any
// page regenerates from its page record alone; the pages of one document
// share it (TppRichTextContent) rather than each holding a copy.
//
// TppCustomRichText holds the control, the measuring and the mail merge;
// TppRichText has a static document that can be merged with the current
// record ("<Field>" tags and "<DBTEXT ...>Field</DBTEXT>" elements);
// TppDBRichText loads its document from a data field.
#include <memory>
#include <string>
#include <vector>

#include "platform/io/Streams.h"
#include "platform/rtti/StreamObjects.h"
#include "platform/rtti/StringLists.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/core/ppStrtch.h"
#include "report/output/richtext/ppRichTxDrwCmd.h"

class TppCustomRichText;

// One parsed "<DBTEXT ...>Field</DBTEXT>" element.
struct TppMergeInfo {
  std::string DataPipelineName;
  std::string DisplayFormat;
  std::string FieldName;
};

// The attributes of the selection's first character, as scripts see them.
class TTextAttributes : public TPersistent {
  FOLIAN_CLASS(TTextAttributes, TPersistent)

 public:
  explicit TTextAttributes(TppRichEdit* aEdit) : edit_(aEdit) {}
  void SetEdit(TppRichEdit* aEdit) { edit_ = aEdit; }
  // The selection's text colour; writing colours the whole selection.
  TColor GetColor() const;
  void SetColor(TColor aValue);
  std::string GetName() const;
  // In points.
  Integer GetSize() const;

 private:
  TppRichEdit* edit_;
};

// The paragraph the selection starts in, as scripts see it.
class TParaAttributes : public TPersistent {
  FOLIAN_CLASS(TParaAttributes, TPersistent)

 public:
  explicit TParaAttributes(TppRichEdit* aEdit) : edit_(aEdit) {}
  void SetEdit(TppRichEdit* aEdit) { edit_ = aEdit; }
  TAlignment GetAlignment() const;

 private:
  TppRichEdit* edit_;
};

class TppCustomRichText : public TppStretchable {
  FOLIAN_CLASS(TppCustomRichText, TppStretchable)

 public:
  // Size of the rich text's page record.
  static constexpr Integer RichTextRecordSize = 20;

  explicit TppCustomRichText(TComponent* aOwner);
  ~TppCustomRichText() override;

  // ---- own virtual operations ---------------------------------------------------------------
  // The document's RTF (GetRichTextStream's bytes); empty when the control
  // holds no line.
  virtual std::string GetRichText();
  // OnMailMerge, then event evMailMerge.
  virtual void DoOnMailMerge();
  // The RTF stream (refreshed first by the descendants).
  virtual TMemoryStreamObject* GetRichTextStream();
  virtual void UpdateRichTextStream() {}
  // Replaces "<Field>" tags by the current record's field texts, then runs
  // MergeDBTextTags and DoOnMailMerge; only with MailMerge.
  virtual void MergeFieldTags();
  // Replaces "<DBTEXT ...>Field</DBTEXT>" elements by formatted values
  // (never inside what the simple pass of the same merge inserted).
  virtual void MergeDBTextTags();
  // Loads the characters of aValue up to its first #0 as RTF (or plain text).
  virtual void SetRichText(const std::string& aValue);
  // Ignored while the layout is read.
  virtual void SetRichTextStrings(TStrings* aValue);

  // ---- document ---------------------------------------------------------------------------------
  TppRichEdit* GetRichEdit() const { return richEdit_; }
  TStrings* GetRichTextStrings() const;
  void LoadFromRTFStream(TStream* aStream);
  // Opens the file read-only and loads it as LoadFromRTFStream.
  void LoadFromFile(const std::string& aFileName);
  void SaveToRTFStream(TStream* aStream);
  void SaveToFile(const std::string& aFileName);
  // The found position or -1.
  Integer FindText(const std::string& aSearchStr, Integer aStartPos, Integer aLength, bool aWholeWord,
                   bool aMatchCase);
  std::string GetPlainText() const;
  TParaAttributes* GetParagraph() const { return paragraph_.get(); }
  TTextAttributes* GetSelAttributes() const { return selAttributes_.get(); }
  Integer GetSelStart() const;
  void SetSelStart(Integer aValue);
  Integer GetSelLength() const;
  void SetSelLength(Integer aValue);
  std::string GetSelText() const;
  void SetSelText(const std::string& aValue);

  bool GetMailMerge() const { return mailMerge_; }
  virtual void SetMailMerge(bool aValue) { mailMerge_ = aValue; }
  const TNotifyEvent& GetOnMailMerge() const { return onMailMerge_; }
  void SetOnMailMerge(const TNotifyEvent& aValue) { onMailMerge_ = aValue; }

  // This page's range (-1 when none).
  Integer GetStartCharPos() const { return startCharPos_; }
  Integer GetEndCharPos() const { return endCharPos_; }

  // The value a merge element stands for: the field of the element's
  // pipeline (the report's unless a reachable pipeline has that name),
  // formatted with its display format.
  std::string GetMergeValue(const TppMergeInfo& aInfo);
  // Parses an element "<DBTEXT DATAPIPELINE='p' DISPLAYFORMAT='f'>Field</DBTEXT>";
  // False when it is malformed (an attribute without its quotes, no ">" or
  // no "<" after the field name).
  static bool ParseMergeTag(const std::string& aElement, TppMergeInfo& aInfo);

  // ---- overrides -----------------------------------------------------------------------------
  void Clear() override;
  void BoundsChanged() override;
  void RestoreFromCache(Integer aPage) override;
  void SaveToCache(Integer aPage) override;
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
  void GenerateContents() override;

 protected:
  void Notification(TComponent* aComponent, TOperation aOperation) override;
  TMemoryStreamObject* RichTextStream() const { return richTextStream_.get(); }
  // The document's RTF saved into aStream (cleared first).
  void SaveControlTo(TMemoryStream& aStream) const;
  // The RTF stream := the document's RTF; not written again while it holds
  // the unchanged document already.
  void WriteRichTextStream();

  // The control holds a merged document (not one loaded or edited since).
  bool holdsMerge_ = false;

 private:
  // The pipeline of the report, nullptr without one.
  TppDataPipeline* ReportDataPipeline() const;
  // The document as the pages show it: the same content for as long as the
  // document is unchanged (nullptr without a control).
  std::shared_ptr<const TppRichTextContent> PageContent();
  // aStart..aEnd - 1 of the document became aNewLength characters of data.
  void Merged(Integer aStart, Integer aEnd, Integer aNewLength);
  bool TouchesMergedData(Integer aStart, Integer aEnd) const;

  // The stretches a running merge filled from data (positions current): a
  // merge never reads them as tags.
  struct TMergedRange {
    Integer Start;
    Integer End;
  };
  std::vector<TMergedRange> merged_;

  TppRichEdit* richEdit_ = nullptr;
  std::unique_ptr<TMemoryStreamObject> richTextStream_;
  // The RTF the stream was last written from, and the pages' content (made
  // from the document's bytes of that time).
  std::shared_ptr<const std::string> streamRtf_;
  std::shared_ptr<const TppRichTextContent> content_;
  std::unique_ptr<TParaAttributes> paragraph_;
  std::unique_ptr<TTextAttributes> selAttributes_;
  Integer startCharPos_ = -1;
  Integer endCharPos_ = -1;
  bool mailMerge_ = false;
  TNotifyEvent onMailMerge_;
};

class TppRichText : public TppCustomRichText {
  FOLIAN_CLASS(TppRichText, TppCustomRichText)

 public:
  explicit TppRichText(TComponent* aOwner);
  ~TppRichText() override;

  TMemoryStreamObject* GetRichTextStream() override;
  // The stream := the control's RTF, then a repaint.
  void UpdateRichTextStream() override;
  void SetRichTextStrings(TStrings* aValue) override;
  void SetMailMerge(bool aValue) override;
  // With MailMerge: the template (the document as stored) is kept, then
  // the merge. A document still holding an earlier merge (a continuation
  // page, a page generated again) takes the template back first, so every
  // merge starts from the tags as stored.
  void MergeFieldTags() override;
  void Initialize() override;
  void EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) override;
  // With MailMerge: the control takes the template back, so that the next
  // record merges into the tags as stored.
  void RestoreTemplate();

  // The document before its last merge; nullptr until MailMerge initialises.
  TMemoryStream* GetTemplateStream() const { return template_.get(); }

 private:
  std::unique_ptr<TMemoryStream> template_;
};

class TppDBRichText : public TppCustomRichText {
  FOLIAN_CLASS(TppDBRichText, TppCustomRichText)

 public:
  explicit TppDBRichText(TComponent* aOwner);

  bool IsDataAware() const override { return true; }
  // The handler's text, else event evGetText's, else the field's.
  TMemoryStreamObject* GetRichTextStream() override;
  // With AutoDisplay and a valid field: the field's text loaded (the
  // localized error text when reading or loading it fails).
  void UpdateRichTextStream() override;
  void SetDataField(const std::string& aValue) override;
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;

  bool GetAutoDisplay() const { return autoDisplay_; }
  void SetAutoDisplay(bool aValue);
  const TppGetTextEvent& GetOnGetRichText() const { return onGetRichText_; }
  void SetOnGetRichText(const TppGetTextEvent& aValue) { onGetRichText_ = aValue; }

 private:
  bool autoDisplay_ = true;
  TppGetTextEvent onGetRichText_;
};

// The text shown in place of a data rich text whose field cannot be read or
// loaded.
std::string ppRichTextLoadErrorText();

// Script bridge of the rich texts: the document, its range on the page, the
// selection and the methods that load, save and search it; the events
// OnGetRichText ("Text", by reference) and OnMailMerge.
class TraTppCustomRichTextRTTI
    : public TraTableRTTI<TraTppCustomRichTextRTTI, TppCustomRichText, TraTppStretchableRTTI> {
  FOLIAN_CLASS(TraTppCustomRichTextRTTI, TraTppStretchableRTTI)

 public:
  static const TraMemberTable& Members();
};

// AutoDisplay.
class TraTppDBRichTextRTTI : public TraTableRTTI<TraTppDBRichTextRTTI, TppDBRichText, TraTppCustomRichTextRTTI> {
  FOLIAN_CLASS(TraTppDBRichTextRTTI, TraTppCustomRichTextRTTI)

 public:
  static const TraMemberTable& Members();
};
