/*
 * Addresses a paragraph-and-run model through flat character positions, and keeps a document's
 * model, selection and derived data in step. Positions count UTF-16 units across all paragraphs,
 * plus one for each break between them. Text and length are worked out on first request and kept
 * until Changed() drops them, so a method that alters the model calls it before asking for either
 * again.
 */
#include "platform/richtext/RichText.h"

#include <algorithm>

#include "platform/core/TextCodec.h"
#include "platform/richtext/RichTextLayoutCache.h"
#include "platform/richtext/RichTextPositions.h"

// ---- positions ------------------------------------------------------------------------------

Integer RichParagraphLength(const TRichParagraph& aParagraph) {
  size_t n = 0;
  for (const TRichRun& run : aParagraph.Runs) n += run.Text.size();
  return static_cast<Integer>(n);
}

// The loop counts a break after the last paragraph too, which the end takes off: "ab" and "c" give
// 3 + 2 - 1 = 4. A model without paragraphs would give -1 and is raised to 0.
Integer RichTextLengthOf(const TRichModel& aModel) {
  Int64 n = 0;
  for (const TRichParagraph& p : aModel.Paragraphs) n += RichParagraphLength(p) + 1;
  return static_cast<Integer>(std::max<Int64>(0, n - 1));
}

TRichPosition RichLocate(const TRichModel& aModel, Integer aPos) {
  TRichPosition where;
  Integer start = 0;
  const Integer last = static_cast<Integer>(aModel.Paragraphs.size()) - 1;
  for (Integer i = 0; i <= last; ++i) {
    const Integer length = RichParagraphLength(aModel.Paragraphs[i]);
    // The position just behind a paragraph's text still belongs to it: with "ab" and "c", 2 is the
    // end of the first and 3 the start of the second. The last paragraph takes whatever lies
    // beyond the text.
    if (aPos <= start + length || i == last) {
      where.Paragraph = i;
      where.ParagraphStart = start;
      where.Offset = std::clamp(aPos - start, 0, length);
      return where;
    }
    start += length + 1;
  }
  return where;
}

std::u16string RichModelText(const TRichModel& aModel) {
  std::u16string text;
  for (size_t i = 0; i < aModel.Paragraphs.size(); ++i) {
    if (i) text += RichParagraphBreak;
    for (const TRichRun& run : aModel.Paragraphs[i].Runs) text += run.Text;
  }
  return text;
}

// ---- TRichTextLayoutCache holder ---------------------------------------------------------------

TRichTextDocument::TRichTextDocument() = default;

TRichTextDocument::~TRichTextDocument() = default;

// The text, length and layout caches are not taken over; the copy builds its own on demand.
TRichTextDocument::TRichTextDocument(const TRichTextDocument& aOther)
    : model_(aOther.model_), selStart_(aOther.selStart_), selLength_(aOther.selLength_), rtf_(aOther.rtf_) {}

TRichTextDocument& TRichTextDocument::operator=(const TRichTextDocument& aOther) {
  if (this != &aOther) {
    model_ = aOther.model_;
    selStart_ = aOther.selStart_;
    selLength_ = aOther.selLength_;
    Changed();
    // Must follow Changed(), which would reset it.
    rtf_ = aOther.rtf_;
  }
  return *this;
}

void TRichTextDocument::Changed() {
  layout_.reset();
  rtf_.reset();
  text_.reset();
  foldedText_.reset();
  // -1 marks the length as unknown; GetTextLength() then counts anew.
  length_ = -1;
}

// The reference may not outlive the next Changed(), which releases the string.
const std::u16string& TRichTextDocument::Text16() const {
  if (!text_) text_ = std::make_shared<const std::u16string>(RichModelText(model_));
  return *text_;
}

void TRichTextDocument::SetModel(TRichModel aModel) {
  // Keeps at least one paragraph, which GetCharFormat() relies on when it indexes the located one.
  if (aModel.Paragraphs.empty()) aModel.Paragraphs.emplace_back();
  model_ = std::move(aModel);
  // The cached lengths go first: the selection is kept within the new text.
  Changed();
  SetSelection(selStart_, selLength_);
}

void TRichTextDocument::Clear() {
  TRichModel model;
  model.DefaultFormat = model_.DefaultFormat;
  model.CodePage = model_.CodePage;
  model.Paragraphs[0].MarkFormat = model.DefaultFormat;
  selStart_ = selLength_ = 0;
  SetModel(std::move(model));
}

void TRichTextDocument::SetDefaultFormat(const TRichCharFormat& aFormat) {
  model_.DefaultFormat = aFormat;
  Changed();
}

// ---- text -----------------------------------------------------------------------------------

Integer TRichTextDocument::GetTextLength() const {
  if (length_ < 0) length_ = RichTextLengthOf(model_);
  return length_;
}

std::string TRichTextDocument::GetText() const { return Utf16ToUtf8(Text16()); }

std::string TRichTextDocument::GetTextRange(Integer aStart, Integer aLength) const {
  const std::u16string& text = Text16();
  const Integer length = static_cast<Integer>(text.size());
  const Integer start = std::clamp(aStart, 0, length);
  // The start is clamped first, so the upper bound here cannot fall below 0.
  const Integer count = std::clamp(aLength, 0, length - start);
  return Utf16ToUtf8(std::u16string_view(text).substr(start, count));
}

Integer TRichTextDocument::TextLength(std::string_view aText) {
  Integer n = 0;
  size_t i = 0;
  while (i < aText.size()) n += NextCodePoint(aText, i) > 0xFFFF ? 2 : 1;
  return n;
}

TRichCharFormat TRichTextDocument::GetCharFormat(Integer aPos) const {
  const Integer length = GetTextLength();
  // At or behind the end, the last unit's format answers; in an empty text the position becomes 0.
  if (aPos >= length) aPos = length - 1;
  if (aPos < 0) aPos = 0;
  const TRichPosition where = RichLocate(model_, aPos);
  const TRichParagraph& paragraph = model_.Paragraphs[where.Paragraph];
  Integer offset = where.Offset;
  for (const TRichRun& run : paragraph.Runs) {
    const Integer n = static_cast<Integer>(run.Text.size());
    if (offset < n) return run.Format;
    offset -= n;
  }
  // Reached on a paragraph's break or in an empty paragraph, where no run covers the offset.
  return paragraph.MarkFormat;
}

// ---- selection ------------------------------------------------------------------------------

void TRichTextDocument::SetSelection(Integer aStart, Integer aLength) {
  const Integer length = GetTextLength();
  selStart_ = std::clamp(aStart, 0, length);
  // In a text of 10, start 8 and length 5 select 2.
  selLength_ = std::clamp(aLength, 0, length - selStart_);
}
