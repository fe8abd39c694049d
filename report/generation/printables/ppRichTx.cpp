/*
 * Prints a rich text document, either the component's own or one from a data field, and splits it
 * over pages. GenerateContents first asks for the current document through the virtual
 * GetRichTextStream, then merges field values into it, then measures how many characters fit and
 * records their range. The draw command carries that range with content shared by all pages. A
 * rich text with mail merge keeps a template of the unmerged document, because merging overwrites
 * the tags in the edit control itself. The control, the RTF stream and the shared content stand
 * for the same document and are compared by the document's shared bytes.
 */
#include "report/generation/printables/ppRichTx.h"

#include <algorithm>
#include <cctype>

#include "platform/core/TextUtils.h"
#include "platform/core/Variant.h"
#include "platform/richtext/RichTextPositions.h"
#include "report/generation/core/ppBand.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/model/ppDB.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsStringIds.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/text/ppPlainText.h"

// ---- streaming classes ------------------------------------------------------------------

namespace {
// The published properties both rich texts share.
template <class T>
void DescribeRichText(TClassBuilder<T>& b) {
  b.Property("Anchors", &T::GetAnchors, [](T* t, const TppAnchors& v) { t->SetAnchors(v); })
      .Default(TppAnchors{atLeft, atTop}.Bits());
  b.Property("Border", &T::GetBorder, [](T* t, TppBorder* v) { t->SetBorder(v); });
  b.Property("Color", &T::GetColor, [](T* t, const TColor& v) { t->SetColor(v); })
      .Type(ColorTypeInfo())
      .Default(0xFFFFFF);
  b.Property("Font", &T::GetFont, [](T* t, TppFont* v) { t->SetFont(v); });
  b.Property("KeepTogether", &T::GetKeepTogether, &T::SetKeepTogether).Default(0);
  b.Property("OnDrawCommandClick", &T::GetOnDrawCommandClick, &T::SetOnDrawCommandClick);
  b.Property("OnDrawCommandCreate", &T::GetOnDrawCommandCreate, &T::SetOnDrawCommandCreate);
  b.Property("ReprintOnOverFlow", &T::GetReprintOnOverFlow, [](T* t, const bool& v) { t->SetReprintOnOverFlow(v); })
      .Default(0);
  b.Property("ShiftRelativeTo", &T::GetShiftRelativeTo, [](T* t, TppStretchable* v) { t->SetShiftRelativeTo(v); });
  b.Property("Stretch", &T::GetStretch, &T::SetStretch).Default(0);
  b.Property("Transparent", &T::GetTransparent, [](T* t, const bool& v) { t->SetTransparent(v); }).Default(0);
  b.Property("UserName", &T::GetUserName, &T::SetUserName);
  b.Property("Visible", &T::GetVisible, [](T* t, const bool& v) { t->SetVisible(v); }).Default(1);
  ppDescribeStretchableViews(b);
}
}  // namespace

FOLIAN_IMPLEMENT_CLASS(TTextAttributes, TPersistent, nullptr)
FOLIAN_IMPLEMENT_CLASS(TParaAttributes, TPersistent, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppCustomRichText, TppStretchable, nullptr)

FOLIAN_IMPLEMENT_CLASS(TppRichText, TppCustomRichText, [](TClassBuilder<TppRichText>& b) {
  using T = TppRichText;
  DescribeRichText(b);
  b.Property("Caption", [](const T* t) { return t->GetCaption(); }, [](T* t, const std::string& v) { t->SetCaption(v); });
  b.Property("MailMerge", &T::GetMailMerge, [](T* t, const bool& v) { t->SetMailMerge(v); }).Default(0);
  b.Property("OnMailMerge", &T::GetOnMailMerge, &T::SetOnMailMerge);
  // The getter cannot be const, since reading the text brings the stream up to date first; hence
  // the const_cast.
  b.Property("RichText", [](const T* t) { return const_cast<T*>(t)->GetRichText(); },
             [](T* t, const std::string& v) { t->SetRichText(v); });
})

FOLIAN_IMPLEMENT_CLASS(TppDBRichText, TppCustomRichText, [](TClassBuilder<TppDBRichText>& b) {
  using T = TppDBRichText;
  DescribeRichText(b);
  b.Property("AutoDisplay", &T::GetAutoDisplay, &T::SetAutoDisplay).Default(1);
  b.Property("DataField", &T::GetDataField, [](T* t, const std::string& v) { t->SetDataField(v); });
  b.Property("DataPipeline", [](const T* t) { return t->GetDataPipeline(); },
             [](T* t, TppDataPipeline* v) { t->SetDataPipeline(v); });
  b.Property("OnGetRichText", &T::GetOnGetRichText, &T::SetOnGetRichText);
  b.Property("ParentDataPipeline", &T::GetParentDataPipeline,
             [](T* t, const bool& v) { t->SetParentDataPipeline(v); })
      .Default(1);
})

namespace {
// Offsets of the rich text's page record.
constexpr Integer kOffKeptTogether = 2;
// OverFlow and PartialGeneration are handed to WriteStretchRecord and ReadStretchRecord as
// explicit places in the record. Both calls must use the same two, or a restored page reads the
// wrong bytes.
constexpr Integer kOffOverFlow = 3;
constexpr Integer kOffPartialGeneration = 8;
constexpr Integer kOffStartCharPos = 12;
constexpr Integer kOffEndCharPos = 16;

// The default box, in screen pixels.
constexpr Integer kDefaultWidth = 185;
constexpr Integer kDefaultHeight = 89;

const char kElementOpen[] = "<DBTEXT";
const char kElementClose[] = "</DBTEXT>";
// The two lengths must be kept equal to the lengths of the texts above, 7 and 9 characters; the
// search positions are computed from them.
constexpr Integer kElementOpenLength = 7;
constexpr Integer kElementCloseLength = 9;

// Replaces aStart..aEnd - 1 of aDocument by aText; answers the number of
// characters inserted.
Integer ReplaceRange(TRichTextDocument& aDocument, Integer aStart, Integer aEnd, const std::string& aText) {
  // The inserted length is measured in the document and not taken from aText, whose size in bytes
  // need not be the number of characters the document counts. With 100 characters, replacing 10 to
  // 16 and ending at 103, the answer is 103 - (100 - 6) = 9.
  const Integer before = aDocument.GetTextLength();
  aDocument.SetSelection(aStart, aEnd - aStart);
  aDocument.ReplaceSelection(aText);
  return aDocument.GetTextLength() - (before - (aEnd - aStart));
}

// The field names of aPipeline and, at the same positions, their aliases
// (a field without an alias of its own: its name).
void ListFields(TppDataPipeline* aPipeline, TStringList& aNames, TStringList& aAliases) {
  aPipeline->GetFieldNames(&aNames);
  const Integer fieldCount = aPipeline->GetFieldCount();
  // One alias is added for each name, found or not, because FieldNameOf uses an index from either
  // list to read aNames.
  for (Integer i = 0; i < aNames.GetCount(); ++i) {
    std::string alias = aNames.Get(i);
    for (Integer f = 0; f < fieldCount; ++f) {
      TppField* field = aPipeline->GetField(f);
      if (field && SameText(field->GetFieldName(), aNames.Get(i)) && !field->GetFieldAlias().empty()) {
        alias = field->GetFieldAlias();
        break;
      }
    }
    aAliases.Add(alias);
  }
}

// The field name aName stands for in aPipeline (a name, else an alias);
// empty when it is neither.
std::string FieldNameOf(const TStringList& aNames, const TStringList& aAliases, const std::string& aName) {
  // A real field name wins over an alias that another field carries with the same text.
  Integer index = aNames.IndexOf(aName);
  if (index < 0) index = aAliases.IndexOf(aName);
  return index < 0 ? std::string() : aNames.Get(index);
}
}  // namespace

// ---- attributes -------------------------------------------------------------------------------

// Once the control has gone the attributes read as defaults and take no
// changes.
TColor TTextAttributes::GetColor() const { return edit_ ? edit_->GetDocument().GetSelTextColor() : clDefault; }
void TTextAttributes::SetColor(TColor aValue) {
  if (edit_) edit_->GetDocument().SetSelTextColor(aValue);
}

std::string TTextAttributes::GetName() const {
  if (!edit_) return {};
  // Name and size are those at the start of the selection, even if the selection runs over several
  // formats.
  const TRichTextDocument& doc = edit_->GetDocument();
  return doc.GetCharFormat(doc.GetSelStart()).FontName;
}

Integer TTextAttributes::GetSize() const {
  if (!edit_) return 0;
  const TRichTextDocument& doc = edit_->GetDocument();
  // Whole points only: 24 half points give 12, and 23 give 11.
  return doc.GetCharFormat(doc.GetSelStart()).HalfPoints / 2;
}

TAlignment TParaAttributes::GetAlignment() const {
  if (!edit_) return taLeftJustify;
  const TRichTextDocument& doc = edit_->GetDocument();
  const TRichModel& model = doc.Model();
  // The paragraph holding the selection's start answers for the whole selection. Alignments
  // without a counterpart here read as left.
  const TRichPosition at = RichLocate(model, doc.GetSelStart());
  switch (model.Paragraphs[static_cast<size_t>(at.Paragraph)].Format.Alignment) {
    case TRichAlignment::Right: return taRightJustify;
    case TRichAlignment::Center: return taCenter;
    default: return taLeftJustify;
  }
}

// ---- TppCustomRichText ------------------------------------------------------------------------

TppCustomRichText::TppCustomRichText(TComponent* aOwner)
    : TppStretchable(aOwner), richTextStream_(std::make_unique<TMemoryStreamObject>()) {
  richEdit_ = ppCreateRichEdit(this);
  // richEdit_ is a plain pointer to a control owned elsewhere. The notices asked for here and from
  // the owner let Notification clear it; from then on the methods have to cope with a null
  // control.
  richEdit_->FreeNotification(this);
  paragraph_ = std::make_unique<TParaAttributes>(richEdit_);
  selAttributes_ = std::make_unique<TTextAttributes>(richEdit_);
  if (aOwner) aOwner->FreeNotification(this);
  SetCacheRecordSize(RichTextRecordSize);
  SetDrawCommandClass(TppDrawRichText::StaticClass());
  // The default size is set before AutoSize is turned off and WordWrap on; the text wraps within a
  // box whose size the component does not derive from its text.
  SetspWidth(kDefaultWidth);
  SetspHeight(kDefaultHeight);
  SetAutoSize(false);
  SetWordWrap(true);
}

TppCustomRichText::~TppCustomRichText() = default;

void TppCustomRichText::Notification(TComponent* aComponent, TOperation aOperation) {
  TppStretchable::Notification(aComponent, aOperation);
  if (aOperation != opRemove) return;
  // The control goes with its owner (this component or the form).
  if (aComponent == richEdit_ || (aComponent && aComponent == Owner())) {
    richEdit_ = nullptr;
    // The attribute objects hold the same control pointer and must lose it at the same time. They
    // may not exist yet, or no longer, when the notice comes.
    if (selAttributes_) selAttributes_->SetEdit(nullptr);
    if (paragraph_) paragraph_->SetEdit(nullptr);
  }
}

// ---- document ---------------------------------------------------------------------------------

std::string TppCustomRichText::GetRichText() {
  // The stream is asked for first, because this call loads the field of a data rich text; the line
  // count is only right afterwards. A document without lines gives an empty string and not an
  // empty RTF frame.
  TMemoryStream* stream = GetRichTextStream();
  if (!richEdit_ || richEdit_->GetLines()->GetCount() == 0) return {};
  return std::string(static_cast<const char*>(stream->GetMemory()), static_cast<size_t>(stream->GetSize()));
}

void TppCustomRichText::DoOnMailMerge() {
  if (onMailMerge_) onMailMerge_(this);
  SendEventNotify(this, evMailMerge, nullptr);
}

TMemoryStreamObject* TppCustomRichText::GetRichTextStream() { return richTextStream_.get(); }

void TppCustomRichText::SetRichText(const std::string& aValue) {
  TMemoryStream stream;
  // The text ends at its first zero character. Without one, find answers npos, the largest value,
  // and the full size is taken: three characters, a zero and more text give a length of 3.
  const size_t length = std::min(aValue.size(), aValue.find('\0'));
  if (length > 0) stream.Write(aValue.data(), static_cast<Int64>(length));
  // Writing left the position at the end, so the stream is rewound before it is loaded.
  stream.SetPosition(0);
  LoadFromRTFStream(&stream);
}

void TppCustomRichText::SetRichTextStrings(TStrings* aValue) {
  if (IsReadingOrLoading() || !richEdit_) return;
  if (aValue) richEdit_->GetLines()->Assign(*aValue);
  // The assigned text is not a merge result. With the flag still set, the next merge would put the
  // old template back over it.
  holdsMerge_ = false;
  UpdateRichTextStream();
}

TStrings* TppCustomRichText::GetRichTextStrings() const { return richEdit_ ? richEdit_->GetLines() : nullptr; }

// The common way in for a new document, from a string, a file or a script. The designer hears of
// it only for a rich text that is not data-aware, since loading field data does not edit the
// design.
void TppCustomRichText::LoadFromRTFStream(TStream* aStream) {
  if (!richEdit_ || !aStream) return;
  if (!IsDataAware()) NotifyDesignerProperty("RichText");
  richEdit_->SetDefAttributes(GetFont());
  const Int64 size = aStream->GetSize();
  // The control's limit is raised to the stream's size before loading, so that a long document is
  // not cut off. A limit of 1000 and a stream of 5000 bytes give 5000, at most MaxTextLength. A
  // limit of 0 or less is left alone.
  if (richEdit_->GetMaxLength() > 0 && richEdit_->GetMaxLength() < size)
    richEdit_->SetMaxLength(static_cast<Integer>(std::min<Int64>(size, TRichTextLimits::MaxTextLength)));
  richEdit_->GetDocument().LoadFromStream(*aStream);
  holdsMerge_ = false;
  DesignRepaint();
  if (!IsDataAware()) {
    DesignChanged();
    LayoutChanged();
  }
}

void TppCustomRichText::LoadFromFile(const std::string& aFileName) {
  TFileStream stream(aFileName, fmOpenRead | fmShareDenyWrite);
  LoadFromRTFStream(&stream);
}

void TppCustomRichText::SaveToRTFStream(TStream* aStream) {
  if (richEdit_ && aStream) richEdit_->GetDocument().SaveToStream(*aStream);
}

void TppCustomRichText::SaveToFile(const std::string& aFileName) {
  TFileStream stream(aFileName, fmCreate);
  SaveToRTFStream(&stream);
}

void TppCustomRichText::SaveControlTo(TMemoryStream& aStream) const {
  aStream.Clear();
  if (richEdit_) richEdit_->GetDocument().SaveToStream(aStream);
  // The stream is handed back rewound, ready to read. Without a control it is empty.
  aStream.SetPosition(0);
}

void TppCustomRichText::WriteRichTextStream() {
  // The shared bytes serve as a mark for the document's state: the same pointer means the same
  // text. The size is compared too, because the stream can be emptied from outside, as
  // SetAutoDisplay does, while streamRtf_ still holds the old pointer.
  std::shared_ptr<const std::string> rtf = richEdit_ ? richEdit_->GetDocument().SharedBytes() : nullptr;
  TMemoryStream& stream = *richTextStream_;
  // Each page asks for the stream: a long document is not copied again
  // page after page while it stays the same.
  if (rtf && rtf == streamRtf_ && stream.GetSize() == static_cast<Int64>(rtf->size())) {
    stream.SetPosition(0);
    return;
  }
  SaveControlTo(stream);
  streamRtf_ = std::move(rtf);
}

std::shared_ptr<const TppRichTextContent> TppCustomRichText::PageContent() {
  if (!richEdit_) return nullptr;
  // Comparing addresses works because content_ keeps its bytes alive, so that a new document
  // cannot turn up at the same address. An empty document has no content.
  std::shared_ptr<const std::string> rtf = richEdit_->GetDocument().SharedBytes();
  if (rtf->empty()) return nullptr;
  // A new content for a changed document only (its bytes are new ones).
  if (!content_ || &content_->Rtf() != rtf.get()) content_ = std::make_shared<const TppRichTextContent>(std::move(rtf));
  return content_;
}

Integer TppCustomRichText::FindText(const std::string& aSearchStr, Integer aStartPos, Integer aLength,
                                    bool aWholeWord, bool aMatchCase) {
  if (!richEdit_) return -1;
  return richEdit_->FindText(aSearchStr, aStartPos, aLength, TRichFindOptions{aWholeWord, aMatchCase});
}

std::string TppCustomRichText::GetPlainText() const { return richEdit_ ? richEdit_->GetText() : std::string(); }

Integer TppCustomRichText::GetSelStart() const { return richEdit_ ? richEdit_->GetSelStart() : 0; }
void TppCustomRichText::SetSelStart(Integer aValue) {
  if (richEdit_) richEdit_->SetSelStart(aValue);
}
Integer TppCustomRichText::GetSelLength() const { return richEdit_ ? richEdit_->GetSelLength() : 0; }
void TppCustomRichText::SetSelLength(Integer aValue) {
  if (richEdit_) richEdit_->SetSelLength(aValue);
}
std::string TppCustomRichText::GetSelText() const { return richEdit_ ? richEdit_->GetSelText() : std::string(); }
void TppCustomRichText::SetSelText(const std::string& aValue) {
  if (richEdit_) richEdit_->SetSelText(aValue);
}

void TppCustomRichText::Clear() {
  TppStretchable::Clear();
  if (richEdit_) richEdit_->Clear();
  holdsMerge_ = false;
}

// Bounds changes are passed on only at design time: in a band, with design notices on, and neither
// printing nor streaming. Otherwise the change ends here.
void TppCustomRichText::BoundsChanged() {
  const bool designNotices = (GetState() & (pstNoDesignNotice40 | pstNoDesignNotice80)) == 0;
  if (!designNotices || IsPrinting() || !GetBand()) return;
  if (IsStreamingUnlessRenaming()) return;
  TppStretchable::BoundsChanged();
}

// ---- mail merge -------------------------------------------------------------------------------

TppDataPipeline* TppCustomRichText::ReportDataPipeline() const {
  TppCustomReport* report = GetReport();
  return report ? report->GetDataPipeline() : nullptr;
}

// Keeps merged_ in step with the document. When 10 to 20 is replaced by 4 characters, delta is -6,
// and a range from 30 to 35 becomes 24 to 29. An empty value leaves no range, as there is no
// inserted text to protect.
void TppCustomRichText::Merged(Integer aStart, Integer aEnd, Integer aNewLength) {
  const Integer delta = aNewLength - (aEnd - aStart);
  for (TMergedRange& r : merged_)
    if (r.Start >= aEnd) {
      r.Start += delta;
      r.End += delta;
    }
  if (aNewLength > 0) merged_.push_back({aStart, aStart + aNewLength});
}

bool TppCustomRichText::TouchesMergedData(Integer aStart, Integer aEnd) const {
  // The ranges include their start and not their end, so a tag that begins exactly where merged
  // data ends does not touch it.
  return std::any_of(merged_.begin(), merged_.end(),
                     [&](const TMergedRange& r) { return r.Start < aEnd && aStart < r.End; });
}

// Merges in two passes: first the plain tags that hold a field's name or alias, then the DBTEXT
// elements. merged_ remembers what the first pass inserted, so that the second does not treat
// field data that looks like an element as a tag. Without a report pipeline only the second pass
// runs, as its elements can name their own.
void TppCustomRichText::MergeFieldTags() {
  if (!mailMerge_ || !richEdit_) return;
  merged_.clear();
  TppDataPipeline* pipeline = ReportDataPipeline();
  if (!pipeline) {
    MergeDBTextTags();
    return;
  }
  TStringList names, aliases;
  ListFields(pipeline, names, aliases);
  TRichTextDocument& doc = richEdit_->GetDocument();
  Integer p = 0;
  for (;;) {
    const Integer open = doc.FindText("<", p, -1, {});
    const Integer close = doc.FindText(">", p, -1, {});
    // Both searches start at p. For a four-letter name tagged at 1 to 6, open is 1, close is 6 and
    // the name is read from 2 with length 4. Replaced by three characters, p goes on at 4.
    if (open >= 0 && close >= 0 && open < close) {
      const std::string field = FieldNameOf(names, aliases, doc.GetTextRange(open + 1, close - open - 1));
      if (!field.empty()) {
        const Integer inserted = ReplaceRange(doc, open, close + 1, pipeline->GetFieldAsString(field));
        Merged(open, close + 1, inserted);
        // The search goes on behind the inserted value, so angle brackets in the data are not
        // taken for tags and a value holding its own tag cannot loop.
        p = open + inserted;
        continue;
      }
    }
    // Without a ">" further on no tag can end: the rest stays as written.
    if (close < 0) break;
    // Otherwise p moves past whichever bracket was in the way. After an unknown name it moves just
    // one character past the opening bracket, so that a real tag beginning inside the rejected
    // stretch is still found.
    if (close >= 0 && (open < 0 || close < open)) p = close + 1;  // a ">" without its "<"
    else if (open >= 0) p = open + 1;
    else break;
  }
  // Must run before merged_ is cleared. The event comes last, so its handlers see the finished
  // document.
  MergeDBTextTags();
  merged_.clear();
  DoOnMailMerge();
}

void TppCustomRichText::MergeDBTextTags() {
  if (!richEdit_) return;
  // Works on the document as the first pass left it and adds its own insertions to merged_, so
  // later ranges stay correct.
  TRichTextDocument& doc = richEdit_->GetDocument();
  Integer p = 0;
  for (;;) {
    // The closing tag is looked for only after the opening one.
    const Integer open = doc.FindText(kElementOpen, p, -1, {});
    if (open < 0) break;
    const Integer close = doc.FindText(kElementClose, open + kElementOpenLength, -1, {});
    if (close < 0) break;
    const Integer end = close + kElementCloseLength;
    TppMergeInfo info;
    // A rejected element is skipped by its opening text only, so another element further inside it
    // still gets its turn. The check against merged data comes first and saves the parsing.
    if (TouchesMergedData(open, end) || !ParseMergeTag(doc.GetTextRange(open, end - open), info)) {
      p = open + kElementOpenLength;  // left as written
      continue;
    }
    const Integer inserted = ReplaceRange(doc, open, end, GetMergeValue(info));
    Merged(open, end, inserted);
    // Going on behind the value keeps merged text from being searched again; an empty value leaves
    // p at the old start of the element, which is gone.
    p = open + inserted;
  }
}

// Reads one whole element, from its opening text to its closing tag: attributes, then the field
// name. When it answers false, aInfo may already hold attributes read before the fault, so its
// contents count only after true.
bool TppCustomRichText::ParseMergeTag(const std::string& aElement, TppMergeInfo& aInfo) {
  // The copy in capitals has the same positions as the original. Element and attribute names are
  // compared in it, which makes their case irrelevant, while values and field name are cut from
  // the original with their case kept.
  const std::string upper = UpperCase(aElement);
  const size_t closeAt = upper.rfind(kElementClose);
  if (upper.rfind(kElementOpen, 0) != 0 || closeAt == std::string::npos) return false;
  // The attributes: NAME='value' pairs up to the opening tag's ">".
  size_t i = kElementOpenLength;
  auto isBlank = [&](size_t k) { return k < closeAt && std::isspace(static_cast<unsigned char>(aElement[k])); };
  // The element's name must end here. Without this test, a longer name that merely begins with
  // DBTEXT would pass.
  if (i < closeAt && !isBlank(i) && aElement[i] != '>') return false;
  for (;;) {
    while (isBlank(i)) ++i;
    // Reaching the closing tag means that the opening tag was never closed by its own bracket.
    if (i >= closeAt) return false;
    if (aElement[i] == '>') break;
    const size_t nameAt = i;
    while (i < closeAt && std::isalpha(static_cast<unsigned char>(aElement[i]))) ++i;
    const std::string name = upper.substr(nameAt, i - nameAt);
    while (isBlank(i)) ++i;
    if (name.empty() || i >= closeAt || aElement[i] != '=') return false;
    ++i;
    while (isBlank(i)) ++i;
    if (i >= closeAt || aElement[i] != '\'') return false;
    // The value runs to the next single quote, with no way to escape one. It may hold blanks and a
    // closing bracket, since the loop does not look at what lies between the quotes.
    const size_t valueEnd = aElement.find('\'', i + 1);
    if (valueEnd == std::string::npos || valueEnd >= closeAt) return false;
    const std::string value = aElement.substr(i + 1, valueEnd - i - 1);
    // Other attribute names are accepted and ignored. If a name comes twice, the later value
    // counts.
    if (name == "DATAPIPELINE") aInfo.DataPipelineName = value;
    else if (name == "DISPLAYFORMAT") aInfo.DisplayFormat = value;
    i = valueEnd + 1;
  }
  // The field name: up to the closing tag, with no other tag inside.
  const std::string field = aElement.substr(i + 1, closeAt - i - 1);
  if (field.find_first_of("<>") != std::string::npos) return false;
  aInfo.FieldName = field;
  return true;
}

std::string TppCustomRichText::GetMergeValue(const TppMergeInfo& aInfo) {
  // The report's pipeline is the default, and a name in the tag can replace it. A name that is not
  // in the list leaves the default in place. The comparison is exact, so the case must match.
  TppDataPipeline* pipeline = ReportDataPipeline();
  if (TppCustomReport* report = GetReport(); report && !aInfo.DataPipelineName.empty()) {
    TppDataPipelineList list(report);
    for (Integer i = 0; i < list.GetCount(); ++i)
      if (TppDataPipeline* listed = list.GetItems(i); listed && listed->GetName() == aInfo.DataPipelineName)
        pipeline = listed;
  }
  if (!pipeline) return {};
  TStringList names, aliases;
  ListFields(pipeline, names, aliases);
  const std::string field = FieldNameOf(names, aliases, aInfo.FieldName);
  // An unknown field yields an empty value, so the element disappears from the text; an element
  // that cannot be parsed stays as written.
  if (field.empty()) return {};
  Variant value;
  pipeline->GetFieldValue(field, value);
  // A display format gets the value even when it is null, so the result is up to the format.
  // Without one, null and empty values become an empty text.
  if (!aInfo.DisplayFormat.empty())
    return ppFormatValue(aInfo.DisplayFormat, pipeline->GetFieldDataType(field), value);
  return VarIsNull(value) || VarIsEmpty(value) ? std::string() : VarToStr(value);
}

// ---- page state -------------------------------------------------------------------------------

void TppCustomRichText::SaveToCache(Integer aPage) {
  TppCacheRecord record(GetCacheRecordSize());
  WriteStretchRecord(record, kOffOverFlow, kOffPartialGeneration);
  record.SetBoolean(kOffKeptTogether, GetKeptTogether());
  // The range is stored with the page because the following page starts from it: GenerateContents
  // continues at endCharPos_ + 1 while OverFlow is set. Range and flag must therefore be restored
  // together.
  record.SetInteger(kOffStartCharPos, startCharPos_);
  record.SetInteger(kOffEndCharPos, endCharPos_);
  WriteCacheRecord(aPage, record);
}

void TppCustomRichText::RestoreFromCache(Integer aPage) {
  TppCacheRecord record(GetCacheRecordSize());
  ReadCacheRecord(aPage, record);
  ReadStretchRecord(record, kOffOverFlow, kOffPartialGeneration);
  SetKeptTogether(record.GetBoolean(kOffKeptTogether));
  startCharPos_ = record.GetInteger(kOffStartCharPos);
  endCharPos_ = record.GetInteger(kOffEndCharPos);
}

// ---- generation -------------------------------------------------------------------------------

void TppCustomRichText::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  TppStretchable::PropertiesToDrawCommand(aDrawCommand);
  auto* rich = dynamic_cast<TppDrawRichText*>(aDrawCommand);
  if (!rich) return;
  const TRect& rect = GetPrintRect();
  rich->SetColor(GetColor());
  rich->SetLeft(rect.Left);
  rich->SetTop(rect.Top);
  rich->SetWidth(rect.Right - rect.Left);
  rich->SetHeight(rect.Bottom - rect.Top);
  // Only the range differs from page to page. These positions count in the merged document, the
  // same one PageContent shares below, so both must come from the same state of the control.
  rich->SetStartCharPos(startCharPos_);
  rich->SetEndCharPos(endCharPos_);
  rich->SetTransparent(GetTransparent());
  // Every page of the document shares it.
  rich->SetContent(PageContent());
}

void TppCustomRichText::GenerateContents() {
  // The document as it is now (a data rich text loads its field); its RTF
  // itself is not needed here.
  GetRichTextStream();
  MergeFieldTags();
  if (!richEdit_) return;
  TppRichEdit* edit = richEdit_;
  // Measured after the merge, because values are longer or shorter than their tags. The control is
  // tested after the merge too, whose event handlers may have changed things.
  const Integer length = edit->GetTextLength();

  // A rich text that cannot stretch takes its fixed height and hands over the whole document in
  // one go. Nothing is measured, so no continuation arises from here.
  if (!(ParentCanStretch() && GetStretch())) {
    startCharPos_ = 0;
    endCharPos_ = length;
    SetSpaceUsed(GetmmHeight());
    return;
  }

  // Continue after the previous page's range, or start.
  startCharPos_ = GetOverFlow() ? endCharPos_ + 1 : 0;
  // While stretching, both ends of the range are included: 500 characters end at 499, and a page
  // that stopped at 299 is followed by one starting at 300. An empty document gives -1, skips the
  // measuring below and counts as complete.
  endCharPos_ = length - 1;
  const Integer start = startCharPos_;
  bool complete = true;
  Integer height = 0;
  Integer lastChar = endCharPos_;
  Integer rectHeight = 0;
  // Fitting is done on the report's printer, in its pixels; print rectangle and resulting height
  // are converted there and back.
  TppMeasuringCanvas canvas(GetPrinter(), nullptr);
  if (length > 0) {
    const TRect& r = GetPrintRect();
    const TRect rect{canvas.ToPixels(r.Left, false), canvas.ToPixels(r.Top, true), canvas.ToPixels(r.Right, false),
                     canvas.ToPixels(r.Bottom, true)};
    rectHeight = rect.Bottom - rect.Top;
    const TppCharRange range{start, endCharPos_};
    complete = TppRTFEngine::FitRange(edit, canvas.Canvas(), height, lastChar, rect, range);
    // A last character before the start means that nothing was placed. The check for content
    // printed before matters: if something stands above, the next page may well have room, and
    // forcing a line here would be wrong.
    if (!complete && lastChar < start && !ContentPrintedBefore()) {
      // Not one line fits although nothing printed above on this page: no
      // later page offers more room. Place one line anyway so that
      // generation moves on.
      complete = TppRTFEngine::FitRange(edit, canvas.Canvas(), height, lastChar, rect, range, true);
    }
  }

  if (complete) {
    SetOverFlow(false);
    // Uses the measured height of the text, so the last page takes only what it needs. An empty
    // document leaves the used space as it was.
    if (endCharPos_ >= 0) SetSpaceUsed(canvas.ToMM(static_cast<Single>(height), true));
    SetKeptTogether(false);
    return;
  }

  SetOverFlow(true);
  // Start and end are set so that the next page begins at the same character: for a start of 300
  // the end becomes 299, and 299 + 1 is 300 again. At the very beginning the end is -1 and leads
  // back to 0.
  if (lastChar < start) {
    // Nothing fits here: the next page continues where this one would have.
    endCharPos_ = start - 1;
    SetSpaceUsed(0);
    return;
  }
  endCharPos_ = lastChar;
  // An unfinished page uses the full height of its rectangle and not just the height of its lines,
  // so nothing else is placed in the strip that is left over.
  SetSpaceUsed(canvas.ToMM(static_cast<Single>(rectHeight), true));
  // Asked only after at least one line has fitted and the document still runs on. The end of -1
  // makes the next page start at -1 + 1 = 0, and the lines measured here are not printed.
  if (ShouldKeepTogether()) {
    // Move whole to the next page, which starts the document again.
    SetSpaceUsed(0);
    SetKeptTogether(true);
    startCharPos_ = -1;
    endCharPos_ = -1;
  }
}

// ---- TppRichText ------------------------------------------------------------------------------

TppRichText::TppRichText(TComponent* aOwner) : TppCustomRichText(aOwner) { SetDefaultPropName("Caption"); }

TppRichText::~TppRichText() = default;

// Each request brings the stream up to date first, so edits made directly in the control are
// included. WriteRichTextStream keeps this cheap for an unchanged document.
TMemoryStreamObject* TppRichText::GetRichTextStream() {
  UpdateRichTextStream();
  return TppCustomRichText::GetRichTextStream();
}

void TppRichText::UpdateRichTextStream() {
  WriteRichTextStream();
  DesignRepaint();
}

void TppRichText::SetRichTextStrings(TStrings* aValue) {
  TppCustomRichText::SetRichTextStrings(aValue);
  LayoutChanged();
  DesignChanged();
}

void TppRichText::SetMailMerge(bool aValue) {
  TppCustomRichText::SetMailMerge(aValue);
  // Switching the merge changes what the component prints, so the layout is told. The registration
  // with the band happens in Initialize and not here.
  LayoutChanged();
}

void TppRichText::MergeFieldTags() {
  // Every merge must start from the text with its tags. The first time, the control still holds it
  // and is saved as the template; if it already holds a merge, for instance on a continuation
  // page, the template is loaded back first. The same tags are then merged again with the current
  // values.
  if (GetMailMerge() && GetRichEdit()) {
    if (holdsMerge_) {
      RestoreTemplate();
    } else {
      if (!template_) template_ = std::make_unique<TMemoryStream>();
      SaveControlTo(*template_);
    }
    // Set after the restore, which clears the flag, and before the merge, since from here on the
    // control no longer holds the template.
    holdsMerge_ = true;
  }
  TppCustomRichText::MergeFieldTags();
}


void TppRichText::Initialize() {
  TppCustomRichText::Initialize();
  if (!GetMailMerge()) return;
  if (!template_) template_ = std::make_unique<TMemoryStream>();
  // Listening to the band's after-print event gives the control its tags back once the band has
  // printed. Existing events are kept, as the new one is added to the set already there.
  if (TppBand* band = GetBand()) {
    band->AddEventNotify(this);
    TppEventSet events = GetEventSet();
    events.Include(evBandAfterPrint);
    SetEventSet(events);
  }
}

void TppRichText::EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) {
  TppCustomRichText::EventNotify(aCommunicator, aEventID, aParams);
  // Only this component's own band counts; other senders can raise the same event. The null test
  // keeps a missing sender from matching a missing band.
  if (aEventID == evBandAfterPrint && aCommunicator && aCommunicator == static_cast<TppCommunicator*>(GetBand())) RestoreTemplate();
}

void TppRichText::RestoreTemplate() {
  // An empty template means that nothing has been saved yet, and loading it would wipe the
  // document.
  if (!GetMailMerge() || !template_ || template_->GetSize() == 0 || !GetRichEdit()) return;
  template_->SetPosition(0);
  // Loaded straight into the document and not through LoadFromRTFStream, so putting the template
  // back is not reported to the designer as a change.
  GetRichEdit()->GetDocument().LoadFromStream(*template_);
  holdsMerge_ = false;
}

// ---- TppDBRichText ----------------------------------------------------------------------------

std::string ppRichTextLoadErrorText() { return ppLoadStrOr(kStrRichTextLoadError, "Error loading rich text."); }

TppDBRichText::TppDBRichText(TComponent* aOwner) : TppCustomRichText(aOwner) {
  SetDefaultPropName("DataField");
  SetDefaultPropEditType(peDataField);
}

// Three sources are tried in order: the assigned handler, the listeners to the event, and the data
// field. The handler's text is taken even when it is empty; a listener's empty text means no
// answer and leads on to the field.
TMemoryStreamObject* TppDBRichText::GetRichTextStream() {
  if (onGetRichText_) {
    std::string text;
    onGetRichText_(this, text);
    SetRichText(text);
  } else {
    std::string text;
    if (ppEventHeard(*this, evGetText)) {
      std::unique_ptr<TraParamList> params = ppCreateEventParamList(this, "OnGetRichText");
      // The parameter is bound to the local text, so what a listener writes to it arrives here.
      // The variable must outlive the event call.
      if (params) params->BindParam(params->IndexOfParam("Text"), &text);
      SendEventNotify(this, evGetText, params.get());
    }
    if (!text.empty()) SetRichText(text);
    else UpdateRichTextStream();
  }
  return TppCustomRichText::GetRichTextStream();
}

void TppDBRichText::UpdateRichTextStream() {
  if (autoDisplay_ && IsDataValid()) {
    // A field that cannot be read or loaded shows an error text in its place, so one bad record
    // does not stop the report.
    try {
      SetRichText(GetDataPipeline()->GetFieldAsString(GetDataField()));
    } catch (const Exception&) {
      SetRichText(ppRichTextLoadErrorText());
    }
  }
  // Runs in either case, so the stream matches the control even when no data was loaded.
  WriteRichTextStream();
  DesignRepaint();
}

void TppDBRichText::SetAutoDisplay(bool aValue) {
  autoDisplay_ = aValue;
  // While reading, only the flag is taken; the pipeline and field it needs may not have arrived
  // yet.
  if (IsReadingOrLoading()) return;
  if (aValue) {
    UpdateRichTextStream();
  } else {
    // Control and stream are emptied together, so that no data of the last record stays visible or
    // readable.
    RichTextStream()->Clear();
    if (GetRichEdit()) GetRichEdit()->Clear();
  }
  DesignRepaint();
}

void TppDBRichText::SetDataField(const std::string& aValue) {
  TppPrintable::SetDataField(aValue);
  UpdateRichTextStream();
  DesignChanged();
}

void TppDBRichText::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  TppCustomRichText::Notify(aCommunicator, aOperation);
  if (ComponentState().Contains(csDestroying)) return;
  const bool designNotices = (GetState() & (pstNoDesignNotice40 | pstNoDesignNotice80)) == 0;
  // At design time the text follows the data. While printing, GenerateContents fetches the field
  // itself, so reloading at every data change would be wasted work and would overwrite a merged
  // document.
  if ((aOperation == noRemove || aOperation == noDataChange) && designNotices && !IsPrinting())
    UpdateRichTextStream();
}

// ---- script bridges ---------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppCustomRichTextRTTI, TraTppStretchableRTTI, nullptr)
FOLIAN_IMPLEMENT_CLASS(TraTppDBRichTextRTTI, TraTppCustomRichTextRTTI, nullptr)

namespace {
// The stream parameter of LoadFromRTFStream and SaveToRTFStream: any stream
// object, or nil (which loads and saves nothing).
void DeclareStreamParam(TraParamList& aParams) { aParams.DeclareParam("aStream", rkObject, TStreamObject::StaticClass()); }

// A missing or nil stream object becomes a null pointer, which the load and save methods accept by
// doing nothing.
TStream* StreamParam(const TraParamList& aParams) {
  TStreamObject* stream = TraParamObject<TStreamObject>(aParams, "aStream");
  return stream ? &stream->Stream() : nullptr;
}
}  // namespace

// The script names of the members, shared by both rich texts. Each method declares its parameters
// under the very names its call reads. OnGetRichText and its Text parameter are also looked up by
// name in TppDBRichText::GetRichTextStream, so renaming them here alone would cut the connection.
const TraMemberTable& TraTppCustomRichTextRTTI::Members() {
  using M = TppCustomRichText;
  static const TraMemberTable table =
      TraMembersOf<M>()
          .Property("EndCharPos", &M::GetEndCharPos).Listed()
          .Property("StartCharPos", &M::GetStartCharPos).Listed()
          .Property("RichText", [](M& m) { return m.GetRichText(); }, [](M& m, const std::string& v) { m.SetRichText(v); })
          .Listed()
          .Property("RichTextStream", &M::GetRichTextStream).Listed()
          .Property("RichTextStrings", &M::GetRichTextStrings).Listed()
          .Property("Paragraph", &M::GetParagraph).Listed()
          .Property("SelAttributes", &M::GetSelAttributes).Listed()
          .Property("PlainText", &M::GetPlainText).Listed()
          .Property("SelLength", &M::GetSelLength, &M::SetSelLength).Listed()
          .Property("SelStart", &M::GetSelStart, &M::SetSelStart).Listed()
          .Property("SelText", &M::GetSelText, &M::SetSelText).Listed()
          .Method("FindText",
                  [](M& m, TraParamList& p) {
                    const Integer found = m.FindText(
                        TraParamValue<std::string>(p, "SearchStr"), TraParamValue<Integer>(p, "StartPos"),
                        TraParamValue<Integer>(p, "Length"), TraParamValue<bool>(p, "WholeWord"),
                        TraParamValue<bool>(p, "MatchCase"));
                    p.StoreParamValue("Result", TraValue(found));
                  },
                  [](TraParamList& p) {
                    p.DeclareParam("SearchStr", rkString);
                    p.DeclareParam("StartPos", rkInteger);
                    p.DeclareParam("Length", rkInteger);
                    p.DeclareParam("WholeWord", rkBoolean);
                    p.DeclareParam("MatchCase", rkBoolean);
                    p.DeclareParam("Result", rkInteger);
                  })
          .Listed()
          .Method("LoadFromFile", [](M& m, TraParamList& p) { m.LoadFromFile(TraParamValue<std::string>(p, "aFileName")); },
                  [](TraParamList& p) { p.DeclareParam("aFileName", rkString); })
          .Listed()
          .Method("LoadFromRTFStream",
                  [](M& m, TraParamList& p) { m.LoadFromRTFStream(StreamParam(p)); }, DeclareStreamParam)
          .Listed()
          .Method("SaveToFile", [](M& m, TraParamList& p) { m.SaveToFile(TraParamValue<std::string>(p, "aFileName")); },
                  [](TraParamList& p) { p.DeclareParam("aFileName", rkString); })
          .Listed()
          .Method("SaveToRTFStream",
                  [](M& m, TraParamList& p) { m.SaveToRTFStream(StreamParam(p)); }, DeclareStreamParam)
          .Listed()
          .Event("OnGetRichText", evGetText,
                 [](TraParamList& p) { p.DeclareParam("Text", rkString, nullptr, {}, false, true); })
          .Listed()
          .Event("OnMailMerge", evMailMerge)
          .Listed()
          .Table();
  return table;
}

// Adds only AutoDisplay; the event for supplying the text is declared with the common members,
// although the data rich text is the class that sends it.
const TraMemberTable& TraTppDBRichTextRTTI::Members() {
  using M = TppDBRichText;
  static const TraMemberTable table =
      TraMembersOf<M>().Property("AutoDisplay", &M::GetAutoDisplay, &M::SetAutoDisplay).Listed().Table();
  return table;
}

// ---- registrations ---------------------------------------------------------------------------

namespace {
// The classes stream by name through their palette registration (ppPalette).
const TraRegistration<TraTppCustomRichTextRTTI, TraTppDBRichTextRTTI> gRichTextRegistration;
}  // namespace
