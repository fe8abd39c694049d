// The document's editing: find, the selected text, replacing it, and the
// selection's colours. Edits keep the model canonical (no empty runs,
// neighbouring text runs of one format merged), so that models compare
// equal exactly when they show the same.
#include <QChar>

#include <algorithm>
#include <functional>

#include "platform/core/TextCodec.h"
#include "platform/richtext/RichText.h"
#include "platform/richtext/RichTextCodePages.h"
#include "platform/richtext/RichTextPositions.h"

namespace {

bool IsWordCharacter(char16_t c) { return c == u'_' || QChar::isLetterOrNumber(static_cast<char32_t>(c)); }

// Maps unit by unit, so the result has exactly the length of the input. FindText depends on this:
// a position found in the folded text is used unchanged in the original.
std::u16string Folded(std::u16string aText) {
  for (char16_t& c : aText) {
    const char32_t folded = QChar::toCaseFolded(static_cast<char32_t>(c));
    // A folded form beyond one UTF-16 unit would not fit in place, so such a character keeps its
    // own form.
    if (folded <= 0xFFFF) c = static_cast<char16_t>(folded);
  }
  return aText;
}

// Drops empty runs and merges neighbouring text runs of equal format.
void MergeRuns(std::vector<TRichRun>& aRuns) {
  std::vector<TRichRun> merged;
  merged.reserve(aRuns.size());
  for (TRichRun& run : aRuns) {
    if (run.Text.empty()) continue;
    // Picture runs stay apart even when their formats match, since a run carries a single picture
    // pointer for all its text.
    if (!merged.empty() && !run.Picture && !merged.back().Picture && merged.back().Format == run.Format) {
      merged.back().Text += run.Text;
    } else {
      merged.push_back(std::move(run));
    }
  }
  aRuns = std::move(merged);
}

// Splits the runs so that one starts at aOffset; the index of that run (the
// number of runs when aOffset is the paragraph's end).
size_t SplitAt(std::vector<TRichRun>& aRuns, Integer aOffset) {
  // With runs "abc" and "de", offset 4 cuts the second into "d" and "e" and answers 2; offset 3
  // already is a run's start, so nothing is cut and the answer is 1. The tail is a copy, so both
  // halves keep the format and picture.
  Integer at = 0;
  for (size_t k = 0; k < aRuns.size(); ++k) {
    const Integer n = static_cast<Integer>(aRuns[k].Text.size());
    if (aOffset <= at) return k;
    if (aOffset < at + n) {
      TRichRun tail = aRuns[k];
      tail.Text.erase(0, static_cast<size_t>(aOffset - at));
      aRuns[k].Text.resize(static_cast<size_t>(aOffset - at));
      aRuns.insert(aRuns.begin() + static_cast<std::ptrdiff_t>(k) + 1, std::move(tail));
      return k + 1;
    }
    at += n;
  }
  return aRuns.size();
}

// Changes the format of the characters aStart..aStart+aLength, paragraph
// breaks (their marks) among them.
void ChangeFormat(TRichModel& aModel, Integer aStart, Integer aLength,
                  const std::function<void(TRichCharFormat&)>& aChange) {
  if (aLength <= 0) return;
  // Exclusive end. In "ab\rcd", start 1 and length 3 give end 4: the first paragraph changes "b"
  // and its mark at position 2, the second only "c".
  const Integer end = aStart + aLength;
  const TRichPosition first = RichLocate(aModel, aStart);
  Integer paragraphStart = first.ParagraphStart;
  for (size_t i = static_cast<size_t>(first.Paragraph); i < aModel.Paragraphs.size() && paragraphStart < end; ++i) {
    TRichParagraph& p = aModel.Paragraphs[i];
    const Integer length = RichParagraphLength(p);
    const Integer from = std::max(0, aStart - paragraphStart);
    const Integer to = std::min(length, end - paragraphStart);
    if (from < to) {
      // The lower offset is split first: the second split then inserts behind index a and leaves
      // it valid, whereas the reverse order would shift b.
      const size_t a = SplitAt(p.Runs, from);
      const size_t b = SplitAt(p.Runs, to);
      for (size_t k = a; k < b; ++k) aChange(p.Runs[k].Format);
      MergeRuns(p.Runs);
    }
    const Integer breakPos = paragraphStart + length;
    // The last paragraph's mark is no character of the text, so no selection reaches it.
    if (i + 1 < aModel.Paragraphs.size() && breakPos >= aStart && breakPos < end) aChange(p.MarkFormat);
    paragraphStart += length + 1;
  }
}

// Colours as the model keeps them: RGB, or the automatic colour for the
// default colour and for none.
TColor ModelColor(TColor aColor) {
  // The special values are picked out before the mask below, which keeps only the low 24 bits of a
  // colour.
  if (aColor == clDefault || aColor == clNone || aColor == RichAutoColor) return RichAutoColor;
  return ColorToRGB(aColor) & 0xFFFFFF;
}

}  // namespace

const std::u16string& TRichTextDocument::FoldedText16() const {
  if (!foldedText_) foldedText_ = std::make_shared<const std::u16string>(Folded(Text16()));
  return *foldedText_;
}

Integer TRichTextDocument::FindText(const std::string& aText, Integer aStart, Integer aEnd,
                                    TRichFindOptions aOptions) const {
  std::u16string pattern = Utf8ToUtf16(aText);
  // An empty pattern would match at every position, so it counts as not found.
  if (pattern.empty()) return -1;
  // The unfolded text is needed in both modes, as the whole-word test reads the neighbouring
  // characters from it.
  const std::u16string& original = Text16();
  if (!aOptions.MatchCase) pattern = Folded(std::move(pattern));
  const std::u16string& text = aOptions.MatchCase ? original : FoldedText16();
  const size_t length = text.size();
  const size_t end = aEnd < 0 || static_cast<size_t>(aEnd) > length ? length : static_cast<size_t>(aEnd);
  size_t pos = static_cast<size_t>(std::max(aStart, 0));
  while (pos <= length) {
    pos = text.find(pattern, pos);
    // Matches come in ascending order, so the first one reaching past the end settles the search.
    if (pos == std::u16string::npos || pos + pattern.size() > end) return -1;
    const size_t after = pos + pattern.size();
    // Neighbours are looked up in the whole text, even outside aStart..aEnd. Finding the whole
    // word "cat" in "concat cat" rejects position 3 because of the "n" before it and answers 7.
    if (!aOptions.WholeWord ||
        ((pos == 0 || !IsWordCharacter(original[pos - 1])) && (after == length || !IsWordCharacter(original[after]))))
      return static_cast<Integer>(pos);
    // Advancing by one rather than by the pattern's length lets overlapping candidates be tried
    // too.
    ++pos;
  }
  return -1;
}

std::string TRichTextDocument::GetSelText() const { return GetTextRange(selStart_, selLength_); }

void TRichTextDocument::ReplaceSelection(const std::string& aText) {
  const Integer start = selStart_;
  const Integer length = selLength_;
  // An empty selection types in the format of the character before it.
  const TRichCharFormat format = GetCharFormat(length > 0 || start == 0 ? start : start - 1);

  // Starts with one line, so an empty aText still yields a paragraph to join the two ends in, and
  // the call simply deletes the selection.
  std::vector<std::u16string> lines(1);
  const std::u16string text = Utf8ToUtf16(aText);
  Int64 inserted = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      // CR LF is one break and counts once: "a\r\nb" gives two lines and adds 3 characters. NUL
      // characters are dropped uncounted.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      lines.emplace_back();
      ++inserted;
    } else if (c != 0) {
      lines.back() += c;
      ++inserted;
    }
  }
  // Checked before the model is touched, so the exception leaves the document as it was. The sum
  // is 64-bit to keep it from overflowing.
  if (Int64{GetTextLength()} - length + inserted > TRichTextLimits::MaxTextLength)
    throw ERichTextError("The text would be longer than " + std::to_string(TRichTextLimits::MaxTextLength) +
                         " characters");

  const TRichPosition a = RichLocate(model_, start);
  const TRichPosition b = RichLocate(model_, start + length);
  // Works on copies, because both ends of the selection may lie in the same paragraph and the
  // model must stay whole until the new paragraphs are built.
  std::vector<TRichRun> prefix = model_.Paragraphs[a.Paragraph].Runs;
  prefix.resize(SplitAt(prefix, a.Offset));
  std::vector<TRichRun> suffix = model_.Paragraphs[b.Paragraph].Runs;
  suffix.erase(suffix.begin(), suffix.begin() + static_cast<std::ptrdiff_t>(SplitAt(suffix, b.Offset)));

  // The paragraph whose break survives gives its formats; new breaks are
  // typed in the format of the text.
  std::vector<TRichParagraph> made(lines.size());
  for (size_t k = 0; k < lines.size(); ++k) {
    made[k].Format = model_.Paragraphs[b.Paragraph].Format;
    made[k].MarkFormat = k + 1 < lines.size() ? format : model_.Paragraphs[b.Paragraph].MarkFormat;
    if (!lines[k].empty()) made[k].Runs.push_back(TRichRun{std::move(lines[k]), format, nullptr});
  }
  // With a single line, front and back are the same paragraph: replacing "b\rc" in "ab\rcd" by "X"
  // leaves one paragraph "aXd" with the second one's format.
  made.front().Runs.insert(made.front().Runs.begin(), prefix.begin(), prefix.end());
  made.back().Runs.insert(made.back().Runs.end(), suffix.begin(), suffix.end());
  // Merging waits until both ends are attached, so that typed text fuses with equally formatted
  // neighbours.
  for (TRichParagraph& p : made) MergeRuns(p.Runs);

  auto& paragraphs = model_.Paragraphs;
  // Removes the paragraphs from a to b inclusive. At least one takes their place, so the paragraph
  // list never becomes empty.
  paragraphs.erase(paragraphs.begin() + a.Paragraph, paragraphs.begin() + b.Paragraph + 1);
  paragraphs.insert(paragraphs.begin() + a.Paragraph, std::make_move_iterator(made.begin()),
                    std::make_move_iterator(made.end()));
  selStart_ = start + static_cast<Integer>(inserted);
  selLength_ = 0;
  Changed();
}

TColor TRichTextDocument::GetSelTextColor() const { return GetCharFormat(selStart_).TextColor; }

void TRichTextDocument::SetSelTextColor(TColor aColor) {
  const TColor color = ModelColor(aColor);
  // An empty selection changes no format, since ChangeFormat returns at once for length 0.
  ChangeFormat(model_, selStart_, selLength_, [color](TRichCharFormat& f) { f.TextColor = color; });
  Changed();
}

TColor TRichTextDocument::GetSelBackColor() const { return GetCharFormat(selStart_).BackColor; }

void TRichTextDocument::SetSelBackColor(TColor aColor) {
  // clNone and clDefault become RichAutoColor here, so they remove the back colour as well.
  const TColor color = ModelColor(aColor);
  ChangeFormat(model_, selStart_, selLength_, [color](TRichCharFormat& f) { f.BackColor = color; });
  Changed();
}
