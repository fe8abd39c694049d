#pragma once
// TRichTextDocument: a rich-text (RTF) document as the report's rich-text
// components and the preview's search use it: read from RTF (or plain text),
// written back to RTF, searched, selected and recoloured, and laid out range
// by range into rectangles of a device at that device's resolution.
//
// Positions count UTF-16 units of the document's text, in which every
// paragraph break is one character ('\r'), a line break '\v', a tab '\t' and
// a picture one object character (U+FFFC). "{\rtf1 ab\par cd}" has the text
// "ab\rcd", length 5.
//
// Reading is bounded: nesting deeper than MaxGroupDepth, a \bin longer than
// MaxBinaryBytes or than the bytes left, a picture larger than
// MaxPictureBytes, or a text longer than MaxTextLength raise ERichTextError
// with what was wrong; unknown control words and destinations are skipped.
// PNG and JPEG pictures are kept; one whose headers do not show a whole
// picture of at most MaxPicturePixels a side is dropped, as pictures of
// other kinds are. Input that does not start as RTF ("{\rtf") is
// read as plain text (UTF-8, or the document's code page when it is not
// UTF-8). A failed load leaves the document as it was.
//
// Not thread-safe: one document belongs to one thread at a time.
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Exceptions.h"
#include "platform/graphics/Graphics.h"
#include "platform/richtext/RichTextModel.h"

class TStream;

FOLIAN_DECLARE_EXCEPTION(ERichTextError, Exception)

struct TRichTextLimits {
  static constexpr Integer MaxGroupDepth = 512;
  static constexpr Integer MaxBinaryBytes = 64 * 1024 * 1024;
  static constexpr Integer MaxPictureBytes = 64 * 1024 * 1024;
  static constexpr Integer MaxPicturePixels = 16384;
  static constexpr Integer MaxTextLength = 64 * 1024 * 1024;
};

struct TRichFindOptions {
  bool WholeWord = false;
  bool MatchCase = false;
};

class TRichTextLayoutCache;

class TRichTextDocument {
 public:
  TRichTextDocument();
  ~TRichTextDocument();
  TRichTextDocument(const TRichTextDocument& aOther);
  TRichTextDocument& operator=(const TRichTextDocument& aOther);

  // ---- reading and writing
  // Replaces the document by the one aBytes hold (RTF or plain text).
  // ERichTextError when a bound is exceeded; the document is then unchanged.
  void LoadFromBytes(std::string_view aBytes);
  // The stream from its position to its end, as LoadFromBytes.
  void LoadFromStream(TStream& aStream);
  // The document as RTF. Reading it back gives an equal model.
  std::string SaveToBytes() const;
  // Writes SaveToBytes() at the stream's position.
  void SaveToStream(TStream& aStream) const;
  // SaveToBytes() as the document keeps it until its next change: the same
  // pointer for as long as the document is unchanged.
  std::shared_ptr<const std::string> SharedBytes() const;
  // Replaces the document by one paragraph per line of aText (UTF-8; lines
  // end at CR LF, LF or CR) in the default format.
  void SetPlainText(const std::string& aText);
  // One empty paragraph in the default format.
  void Clear();

  const TRichModel& Model() const { return model_; }
  // Replaces the model (an empty paragraph list becomes one empty
  // paragraph).
  void SetModel(TRichModel aModel);

  // The format of text without formats of its own: plain-text loads, and
  // RTF text before any character format.
  const TRichCharFormat& GetDefaultFormat() const { return model_.DefaultFormat; }
  void SetDefaultFormat(const TRichCharFormat& aFormat);

  // ---- text and positions
  Integer GetTextLength() const;
  // The whole text, UTF-8, with the characters above.
  std::string GetText() const;
  // aLength characters from aStart (clipped to the text), UTF-8.
  std::string GetTextRange(Integer aStart, Integer aLength) const;
  // The number of characters (UTF-16 units) of a UTF-8 text.
  static Integer TextLength(std::string_view aText);
  // The format of the character at aPos (the paragraph mark's for a break;
  // the last character's past the end).
  TRichCharFormat GetCharFormat(Integer aPos) const;

  // The first position >= aStart where aText occurs wholly before aEnd
  // (aEnd -1 or past the end: the end of the text), or -1. Whole word: the
  // characters just before and after the match are no letter, digit or
  // underscore. Without MatchCase letters compare case-insensitively.
  Integer FindText(const std::string& aText, Integer aStart, Integer aEnd, TRichFindOptions aOptions) const;

  // ---- selection
  // Clipped to the text: start in 0..length, length so that the end is too.
  void SetSelection(Integer aStart, Integer aLength);
  Integer GetSelStart() const { return selStart_; }
  Integer GetSelLength() const { return selLength_; }
  std::string GetSelText() const;
  // Replaces the selected text by aText (UTF-8; '\r', CR LF and LF become
  // paragraph breaks) in the format of the selection's first character;
  // the selection becomes empty after the inserted text.
  void ReplaceSelection(const std::string& aText);
  // The text colour of the selection's first character (RichAutoColor for
  // the automatic colour); setting it colours the whole selection.
  TColor GetSelTextColor() const;
  void SetSelTextColor(TColor aColor);
  // The back colour of the selection's first character (RichAutoColor for
  // none); setting RichAutoColor removes it.
  TColor GetSelBackColor() const;
  void SetSelBackColor(TColor aColor);

  // ---- layout
  // Lays out the characters aFirst..aLast (inclusive; aLast -1 or past the
  // end: to the end of the text) into aRect, given in twips of aDC, for
  // aTargetDC (the device whose fonts and line breaks count), lines from the
  // top, as many whole lines as fit. Renders them on aDC when aRender. Answers
  // the position of the first character that did not fit: aLast + 1 (or the
  // text length) when all did. With aAtLeastOneLine the first line counts as
  // fitting even when it is taller than the rectangle (so that a page too
  // short for any line still makes progress).
  //
  // Text is laid out unhinted at the fonts' exact sizes, so its lines break
  // alike on every device: what a printer measured, the screen shows scaled.
  // A range starting inside a line draws that line from aFirst on; one ending
  // inside a line draws it up to aLast. Paragraphs are laid out once per
  // rectangle width and kept until the document changes.
  Integer FormatRange(TCanvas* aDC, bool aRender, Integer aFirst, Integer aLast, const TRect& aRect,
                      TCanvas* aTargetDC, bool aAtLeastOneLine = false) const;

 private:
  // Drops the cached layouts after a change of the text or its formats.
  void Changed();

  TRichModel model_;
  Integer selStart_ = 0;
  Integer selLength_ = 0;
  mutable std::unique_ptr<TRichTextLayoutCache> layout_;
  // The RTF last written, kept until the next change: components hand the
  // same document to every page they print.
  mutable std::shared_ptr<const std::string> rtf_;
  const std::string& Rtf() const;
  // The text, and its case-folded form for finding, kept the same way: a
  // merge or a search finds text many times in one unchanged document.
  mutable std::shared_ptr<const std::u16string> text_;
  mutable std::shared_ptr<const std::u16string> foldedText_;
  // The text's length, kept the same way (-1: not known).
  mutable Integer length_ = -1;
  const std::u16string& Text16() const;
  const std::u16string& FoldedText16() const;
};
