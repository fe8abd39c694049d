#pragma once
// Positions in a rich-text model: where a character lies (paragraph and
// offset), the length of a paragraph and of the whole text. Shared by the
// document, its reader and writer, and the layout.
#include <string>

#include "platform/richtext/RichTextModel.h"

struct TRichPosition {
  Integer Paragraph = 0;
  // The position of the paragraph's first character in the text.
  Integer ParagraphStart = 0;
  // The offset in the paragraph; its length for the paragraph break.
  Integer Offset = 0;
};

// The characters of a paragraph, its break not counted.
Integer RichParagraphLength(const TRichParagraph& aParagraph);
// The characters of the document, one per paragraph break.
Integer RichTextLengthOf(const TRichModel& aModel);
// Where aPos lies; a position past the end lies at the end of the last
// paragraph, a negative one at the start of the first.
TRichPosition RichLocate(const TRichModel& aModel, Integer aPos);
// The whole text, '\r' between paragraphs.
std::u16string RichModelText(const TRichModel& aModel);
