#pragma once
// Plain text layout: breaking a text into the lines that fit a box, measuring
// tabbed text and preparing full justification. Text components and memos wrap
// their text at generation time (and learn where the rest of a text continues
// on the next page); devices justify, measure and write lines while drawing.
//
// Text is UTF-8. Offsets into a text are byte indexes; a character wrap never
// cuts a multi-byte character. Lengths are thousandths of a millimetre unless
// said otherwise. Measuring happens in device pixels on the printer's canvas,
// or on a bitmap's canvas at the screen's resolution when no printer is given.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/rtti/StringLists.h"
#include "platform/core/Types.h"
#include "report/model/types/ppTypes.h"

class TObject;

// ---- the printer's measuring canvas ----------------------------------------------------

// Answers the canvas a printer measures text on (one with a device context),
// or nullptr when aPrinter is not such a printer (nullptr included).
using TppPrinterCanvasFunc = std::function<TCanvas*(TObject* aPrinter)>;

// Installed by the printer unit at start-up (or by a test); an empty function
// restores the default, which knows no printer.
void ppSetPrinterCanvasProvider(TppPrinterCanvasFunc aFunc);
// The measuring canvas of aPrinter, or nullptr.
TCanvas* ppPrinterCanvas(TObject* aPrinter);

// The canvas text is measured on, with a font selected: the printer's (its
// own font put back afterwards), else a bitmap's at the screen's resolution.
// Pixel lengths convert in printer pixels on the printer, screen pixels on the
// bitmap. The printer's canvas is locked while the object lives, so that a
// thread measuring on the same printer waits rather than measure in this
// font.
class TppMeasuringCanvas {
 public:
  TppMeasuringCanvas(TObject* aPrinter, TFont* aFont);
  ~TppMeasuringCanvas();
  TppMeasuringCanvas(const TppMeasuringCanvas&) = delete;
  TppMeasuringCanvas& operator=(const TppMeasuringCanvas&) = delete;

  TCanvas* Canvas() const { return canvas_; }
  bool OnPrinter() const { return printer_ != nullptr; }
  TppUnitType PixelUnits() const { return OnPrinter() ? utPrinterPixels : utScreenPixels; }
  TObject* Printer() const { return printer_; }
  // Pixels to thousandths of a millimetre, and back (truncated).
  Integer ToMM(Single aPixels, bool aVertical) const;
  Integer ToPixels(Integer aMicrons, bool aVertical) const;

 private:
  TCanvas* canvas_ = nullptr;
  TObject* printer_ = nullptr;
  std::unique_ptr<TBitmap> bitmap_;
  std::unique_ptr<TFont> savedFont_;
};

// ---- markups ---------------------------------------------------------------------------

class TppTextMarkups {
 public:
  static std::string Tab() { return "\t"; }
  static std::string CarriageReturn() { return "\r"; }
  static std::string LineFeed() { return "\n"; }
  static std::string LineBreak() { return "\r\n"; }
  static std::string NullChar() { return std::string(1, '\0'); }
  // Ends each paragraph of a fully justified text: "$" and the pilcrow. The
  // pilcrow is U+00B6, written in UTF-8 as the two bytes C2 B6, so the marker
  // is three bytes long.
  static std::string ParagraphMarker() { return "$\xC2\xB6"; }
  static std::string Space() { return " "; }
};

// ---- parser ----------------------------------------------------------------------------

// Reads a text token by token: a word (a run of characters other than blank,
// tab and line breaks), a blank, a tab, or a line break (CR LF, CR, LF or the
// paragraph marker, all answered as TppTextMarkups::LineBreak). A character 0
// ends the text.
class TppPlainTextParser {
 public:
  TppPlainTextParser() = default;

  // The text and its length (bytes); position 0, end flag off.
  void SetText(const std::string& aText, Integer aLength);
  // Position clamped to 0..length; the end flag is on when the position lies
  // beyond the length.
  void SetPosition(Integer aPosition);
  // The next token; empty once the text has ended.
  std::string NextToken();

  const std::string& GetText() const { return text_; }
  Integer GetLength() const { return length_; }
  // Index of the next byte to read.
  Integer GetPosition() const { return position_; }
  bool GetEndOfText() const { return endOfText_; }
  // Index of the first byte of the token NextToken answered last.
  Integer GetTokenStart() const { return tokenStart_; }

 private:
  std::string text_;
  Integer length_ = 0;
  Integer position_ = 0;
  Integer tokenStart_ = 0;
  bool endOfText_ = false;
};

// ---- wrapper ---------------------------------------------------------------------------

// One run of TppPlainText::WrapText. Set the inputs, call Wrap, read Lines and
// StartOffset.
class TppTextWrapper {
 public:
  TppTextWrapper();
  ~TppTextWrapper();
  TppTextWrapper(const TppTextWrapper&) = delete;
  TppTextWrapper& operator=(const TppTextWrapper&) = delete;

  // Inputs. The box is in thousandths of a millimetre; the font is not owned.
  TRect Box;
  TppTextAlignment TextAlignment = taLeftJustified;
  bool AutoSize = false;
  bool CharWrap = false;
  TFont* Font = nullptr;
  Integer Leading = 0;
  std::string Text;
  // In: where to start (0-based byte index); out: where the rest begins.
  Integer StartOffset = 0;
  TObject* Printer = nullptr;

  // Tab-stop positions in thousandths of a millimetre (copied).
  void SetTabStops(TStrings* aTabStops);

  void Wrap();

  TStrings* GetLines() const { return lines_.get(); }
  // Line height including Leading, and the widest line, of the last Wrap.
  Integer GetLineHeight() const { return lineHeight_; }
  Integer GetWidestLine() const { return widestLine_; }

 private:
  Integer TextWidth(const std::string& aText);
  void AddLine(const std::string& aLine);
  bool BoxFull() const;

  // The text broken into lines token by token until the text or the box ends.
  void RunLineLoop();
  // The line being filled and the token at hand; the part of a token split
  // over two lines that goes on is the next token.
  struct TLineRun {
    std::string Line;
    std::string Token;
    Integer TokenStart = 0;
    std::string Remainder;
    Integer RemainderStart = 0;
  };
  // What placing a token did: it went on the line; the line ended; the line
  // ended before it, so it starts the next line.
  enum class TTokenFate { OnLine, LineEnded, NextLine };
  // False at the end of the text.
  bool NextToken(TLineRun& aRun);
  TTokenFate PlaceToken(TLineRun& aRun);
  // Blanks at the start of a wrapped line are dropped, up to two of them.
  void SkipLeadingBlanks(TLineRun& aRun);
  // The token split by characters over the end of the line.
  void SplitToken(TLineRun& aRun);
  // A line break token.
  TTokenFate EndParagraph(TLineRun& aRun);
  // The text's last line.
  void EndText(TLineRun& aRun);
  // Justified text marks the last line of a paragraph.
  void MarkParagraphEnd();

  std::unique_ptr<TStringList> tabStops_;
  std::vector<Integer> tabPixels_;
  TCanvas* canvas_ = nullptr;
  bool onPrinter_ = false;
  Integer lineHeight_ = 0;
  Integer availableWidth_ = 0;
  Integer widestLine_ = 0;
  std::unique_ptr<TStringList> lines_;
  std::unique_ptr<TppPlainTextParser> parser_;
  bool skipLeadingBlanks_ = false;
  Integer blankCount_ = 0;
};

// ---- justification ---------------------------------------------------------------------

// Extra pixels spread over the blanks of a line when it is written: each of
// BreakCount blanks grows by BreakExtra / BreakCount pixels, the first
// (BreakExtra mod BreakCount) by one pixel more. Nothing with no blanks.
struct TppTextJustification {
  Integer BreakExtra = 0;
  Integer BreakCount = 0;
  friend bool operator==(const TppTextJustification&, const TppTextJustification&) = default;
};

// ---- plain text ------------------------------------------------------------------------

class TppPlainText {
 public:
  // The most tab stops a line uses.
  static constexpr Integer MaxTabStops = 100;

  // Breaks aText from aStartOffset into the lines that fit aBox (thousandths
  // of a millimetre) and sets aStartOffset to where the rest begins. aLines
  // receives the lines (cleared first); a box lower than one line gives no
  // lines and leaves the offset. aTabStops may be nullptr.
  static void WrapText(const std::string& aText, Integer& aStartOffset, const TRect& aBox, TFont* aFont,
                       TStrings* aTabStops, Integer aLeading, bool aCharWrap, bool aAutoSize,
                       TppTextAlignment aTextAlignment, TObject* aPrinter, TStrings* aLines);

  // How many lines of aFont with aLeading fit aHeight (thousandths of a
  // millimetre), and the line height in thousandths of a millimetre.
  static Integer CalcLinesThatFit(TFont* aFont, Integer aLeading, Integer aHeight, TObject* aPrinter,
                                  Integer& aLineHeight);

  // Width in pixels of a text with tabs: tabs go to the next of aTabStops
  // (pixels from the text's start) beyond the current position; past the last
  // one (or with none) to the next multiple of eight average character widths;
  // a single entry sets stops every so many pixels. The low 16 bits are
  // answered.
  static Integer GetTabbedTextWidth(TCanvas* aCanvas, const std::string& aText,
                                    const std::vector<Integer>& aTabStops);

  // Writes a text with tabs at (aX, aY) with the canvas's font and brush, tab
  // stops counted from aTabOrigin, blanks widened by aJustification; answers
  // the width written.
  static Integer TabbedTextOut(TCanvas* aCanvas, Integer aX, Integer aY, const std::string& aText,
                               const std::vector<Integer>& aTabStops, Integer aTabOrigin,
                               const TppTextJustification& aJustification = {});

  // The width of aText in aFont in thousandths of a millimetre as it comes
  // out on paper: measured at a resolution fine enough that rounding the
  // glyph advances to whole pixels no longer counts.
  static Integer GetExactTextWidth(const std::string& aText, const TFont* aFont);

  // Tab stops (thousandths of a millimetre, one a line) as pixel positions:
  // only for utScreenPixels and utPrinterPixels (otherwise aPositions stays as
  // it is); lines that are not integers are skipped; at most MaxTabStops.
  static void ConvertTabStops(TppUnitType aUnits, TStrings* aTabStops, TObject* aPrinter,
                              std::vector<Integer>& aPositions);

  // Prepares aLine for writing fully justified across aBox (pixels): the line
  // comes back trimmed, and aJustification holds the blank count and the
  // pixels still missing to the box width. A line without inner blanks is
  // spread over its characters (a blank after each but the last). A line of
  // blanks only stays as it is with no justification.
  static void JustifyLine(TCanvas* aCanvas, const TRect& aBox, const std::vector<Integer>& aTabStops,
                          std::string& aLine, TppTextJustification& aJustification);

  // Whether a line of a fully justified text is spread over its box: every
  // line but a paragraph's last (the one carrying the paragraph marker);
  // with aForceLastLine that one too, unless it holds a single word.
  static bool JustifiesLine(const std::string& aLine, bool aForceLastLine);

  // aText with every occurrence of aSubstring removed, searching again from
  // the start after each removal.
  static std::string RemoveAll(const std::string& aText, const std::string& aSubstring);

  // Words are runs of characters other than the blank.
  static Integer WordCount(const std::string& aText);
  // The 1-based byte position of the aIndex-th word (1-based); 0 when none.
  static Integer WordPosition(Integer aIndex, const std::string& aText);
  // The aIndex-th word (1-based); empty when there is none.
  static std::string ExtractWord(Integer aIndex, const std::string& aText);
};
