#pragma once
// The body of the rich-text fuzz target, shared by the libFuzzer program in
// this folder and by the replay test under ctest.
//
// Untrusted bytes are loaded as a rich-text document (RTF, or plain text).
// Refusing them with ERichTextError is fine; any other exception is a fault.
// When they load:
// - the model is canonical (at least one paragraph, no empty run, no two
//   neighbouring text runs of one format, a picture run is one object
//   character) and its text length is within the bounds;
// - the document written as RTF reads back as an equal model, and writing
//   that again gives the same bytes;
// - a text colour and a back colour set on the first character and set back
//   leave the model as it was;
// - the text's first characters are found at 0;
// - laid out page after page into a small box, every page takes at least
//   one character.
// The body answers an empty string when all went well, or else a
// description of the fault it saw.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/richtext/RichText.h"
#include "platform/richtext/RichTextPositions.h"

namespace fuzz {

inline std::string RichModelFault(const TRichModel& aModel) {
  if (aModel.Paragraphs.empty()) return "a model without paragraphs";
  for (size_t i = 0; i < aModel.Paragraphs.size(); ++i) {
    const std::vector<TRichRun>& runs = aModel.Paragraphs[i].Runs;
    const std::string where = "paragraph " + std::to_string(i) + ": ";
    for (size_t k = 0; k < runs.size(); ++k) {
      if (runs[k].Text.empty()) return where + "an empty run";
      if (runs[k].Picture && runs[k].Text != std::u16string(1, RichObjectCharacter))
        return where + "a picture run with other text";
      if (k > 0 && !runs[k].Picture && !runs[k - 1].Picture && runs[k].Format == runs[k - 1].Format)
        return where + "two text runs of one format";
      for (char16_t c : runs[k].Text)
        if (c == RichParagraphBreak || c == u'\n' || c == 0) return where + "a break or NUL inside a run";
    }
  }
  return {};
}

// The first paragraph where two models differ, for the fault's text.
inline std::string ModelDifference(const TRichModel& aRead, const TRichModel& aAgain) {
  if (aRead.Paragraphs.size() != aAgain.Paragraphs.size())
    return std::to_string(aRead.Paragraphs.size()) + " paragraphs became " + std::to_string(aAgain.Paragraphs.size());
  for (size_t i = 0; i < aRead.Paragraphs.size(); ++i) {
    const TRichParagraph& a = aRead.Paragraphs[i];
    const TRichParagraph& b = aAgain.Paragraphs[i];
    if (!(a.Format == b.Format)) return "paragraph " + std::to_string(i) + " has another paragraph format";
    if (!(a.MarkFormat == b.MarkFormat)) return "paragraph " + std::to_string(i) + " has another mark format";
    if (!(a.Runs == b.Runs)) return "paragraph " + std::to_string(i) + " has other runs";
  }
  if (aRead.CodePage != aAgain.CodePage) return "another code page";
  return "another default format";
}

inline std::string FuzzRichText(const uint8_t* aData, size_t aSize) {
  const std::string_view bytes(reinterpret_cast<const char*>(aData), aSize);
  TRichTextDocument document;
  try {
    document.LoadFromBytes(bytes);
  } catch (const ERichTextError&) {
    return {};
  } catch (const Exception& e) {
    return std::string("loading raised ") + e.ClassName() + ": " + e.Message();
  }
  try {
    const TRichModel read = document.Model();
    if (std::string fault = RichModelFault(read); !fault.empty()) return "the model read is not canonical: " + fault;
    const std::u16string text = RichModelText(read);
    if (static_cast<size_t>(document.GetTextLength()) != text.size()) return "the text length is not the text's";
    if (document.GetTextLength() > TRichTextLimits::MaxTextLength) return "the text is longer than the bound";

    const std::string written = document.SaveToBytes();
    TRichTextDocument again;
    again.LoadFromBytes(written);
    if (!(again.Model() == read)) return "the RTF written reads as another document: " + ModelDifference(read, again.Model());
    if (again.SaveToBytes() != written) return "the document read back writes other bytes";

    if (!text.empty()) {
      document.SetSelection(0, 1);
      const TColor textColor = document.GetSelTextColor();
      const TColor backColor = document.GetSelBackColor();
      document.SetSelTextColor(textColor == 0x0000FF ? 0x00FF00 : 0x0000FF);
      document.SetSelBackColor(0x00FFFF);
      if (document.GetSelBackColor() != 0x00FFFF) return "the back colour set does not read back";
      if (std::string fault = RichModelFault(document.Model()); !fault.empty()) return "colouring: " + fault;
      document.SetSelTextColor(textColor);
      document.SetSelBackColor(backColor);
      if (!(document.Model() == read)) return "colours set back leave another document: " + ModelDifference(read, document.Model());

      const std::u16string head = text.substr(0, 3);
      if (std::all_of(head.begin(), head.end(), [](char16_t c) { return c < 0xD800 || c > 0xDFFF; })) {
        if (document.FindText(document.GetTextRange(0, static_cast<Integer>(head.size())), 0, -1, {false, true}) != 0)
          return "the text's first characters are not found at 0";
      }

      // Laid out and drawn page after page into a small box, with a line
      // forced onto each page, every page takes at least one character.
      TBitmap page;
      page.SetSize(64, 64);
      const TRect box = Rect(0, 0, 2880, 1440);
      const Integer length = document.GetTextLength();
      Integer first = 0;
      for (int pages = 0; first < length && pages < 200; ++pages) {
        const Integer next = document.FormatRange(page.GetCanvas(), true, first, -1, box, page.GetCanvas(), true);
        if (next <= first || next > length) return "a page took no character, or more than there are";
        first = next;
      }
    }
    return {};
  } catch (const Exception& e) {
    return std::string("a loaded document raised ") + e.ClassName() + ": " + e.Message();
  }
}

}  // namespace fuzz
