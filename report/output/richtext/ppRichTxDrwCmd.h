#pragma once
// Rich text on the page:
// - TppRichEdit: the rich-edit control the rich-text components keep their
//   document in and the devices lay a command's text out with: a component
//   holding a rich-text document (platform/richtext) with a selection, its
//   lines, a colour and the default text attributes.
// - TppRTFEngine: formats, measures and draws character ranges of a control
//   into rectangles of a canvas, under one process-wide re-entrant lock (a
//   background print formats through the same functions).
// - TppRichTextContent: a document as pages show it, RTF bytes that never
//   change and the document read from them once; the pages of one rich
//   text share it.
// - TppDrawRichText: the page's draw command for a range of rich text; it
//   carries the whole RTF ("RTFStream" in archives: a 32-bit little-endian
//   byte count, then the bytes) and draws itself on the printer, and on the
//   screen (and the PDF writer's rasteriser) through a picture laid out at
//   the printer's resolution and scaled.
#include <memory>
#include <mutex>
#include <string>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/Graphics.h"
#include "platform/io/Streams.h"
#include "platform/richtext/RichText.h"
#include "platform/rtti/Component.h"
#include "platform/rtti/StringLists.h"
#include "report/output/pages/ppDrawCommand.h"

class TppDevice;

// A character range: the first and the last character (inclusive).
struct TppCharRange {
  Integer First = 0;
  Integer Last = -1;
};

// ---- TppRichEdit ----------------------------------------------------------------------------

class TppRichEdit : public TComponent {
  FOLIAN_CLASS(TppRichEdit, TComponent)

 public:
  explicit TppRichEdit(TComponent* aOwner);
  ~TppRichEdit() override;

  TRichTextDocument& GetDocument() { return document_; }
  const TRichTextDocument& GetDocument() const { return document_; }

  // The document's lines: LoadFromStream reads RTF (or plain text),
  // SaveToStream writes RTF, Assign copies another control's lines (the
  // document, formats included) or a plain list's lines; Get and GetCount
  // see the paragraphs as plain text.
  TStrings* GetLines() const;

  // 0: no limit.
  Integer GetMaxLength() const { return maxLength_; }
  void SetMaxLength(Integer aValue) { maxLength_ = aValue; }
  // The control's background colour (published "Color").
  TColor GetColor() const { return color_; }
  void SetColor(TColor aValue) { color_ = aValue; }
  // The default text attributes (the document's default format) from a font.
  void SetDefAttributes(const TFont* aFont);

  // The whole text ('\r' between paragraphs).
  std::string GetText() const;
  Integer GetTextLength() const;
  void Clear();

  Integer GetSelStart() const;
  void SetSelStart(Integer aValue);
  Integer GetSelLength() const;
  void SetSelLength(Integer aValue);
  std::string GetSelText() const;
  void SetSelText(const std::string& aValue);

  // The first position of aSearch in the aLength characters from aStart
  // (forwards), or -1.
  Integer FindText(const std::string& aSearch, Integer aStart, Integer aLength, TRichFindOptions aOptions) const;

 private:
  class TLines;
  TRichTextDocument document_;
  std::unique_ptr<TLines> lines_;
  Integer maxLength_ = 0;
  TColor color_ = clWindow;
};

// A control of the current rich-edit class, owned by aOwner (may be
// nullptr).
TppRichEdit* ppCreateRichEdit(TComponent* aOwner);
// The same, hidden (the controls here have no window).
TppRichEdit* ppCreateHiddenRichEdit(TComponent* aOwner);
TStrings* ppGetRichEditLines(TppRichEdit* aEdit);
// Replaces the class ppCreateRichEdit makes (nullptr: TppRichEdit).
void ppSetRichEditClass(TClass aClass);

// ---- TppRTFEngine ---------------------------------------------------------------------------

class TppRTFEngine {
 public:
  // The lock every formatting, measuring and attribute call holds; the
  // same thread may take it again.
  static std::recursive_mutex& Lock();

  // Formats aRange of aEdit into aRect (pixels of aDC): the rectangle in
  // twips (left + 45), laid out at aTargetDC's resolution; renders on aDC
  // when aRender. Answers the first character that did not fit. With
  // aAtLeastOneLine the first line counts as fitting even when it is taller
  // than aRect.
  static Integer FormatRange(TppRichEdit* aEdit, TCanvas* aDC, bool aRender, const TppCharRange& aRange,
                             const TRect& aRect, TCanvas* aTargetDC, bool aAtLeastOneLine = false);
  static void DrawRange(TppRichEdit* aEdit, TCanvas* aDC, const TppCharRange& aRange, const TRect& aRect,
                        TCanvas* aTargetDC);
  // Measures aRange in aRect: True when it fits whole (aHeight its height,
  // aLastChar the first character past it), or when all that is left is one
  // line break; otherwise aLastChar is the last character that fits (-1 for
  // none) and aHeight the rectangle's height. With aAtLeastOneLine the
  // range's first line counts as fitting even when it is taller than aRect.
  static bool FitRange(TppRichEdit* aEdit, TCanvas* aDC, Integer& aHeight, Integer& aLastChar, const TRect& aRect,
                       const TppCharRange& aRange, bool aAtLeastOneLine = false);
  static Integer GetRangeHeight(TppRichEdit* aEdit, TCanvas* aDC, const TRect& aRect, const TppCharRange& aRange);
  static Integer GetLineHeight(TppRichEdit* aEdit, TCanvas* aDC, const TRect& aRect, const TppCharRange& aRange);
  // Sets the selection's back colour; answers the colour it replaced
  // (aIsDefault True when the selection had none).
  static TColor SetSelectionBackColor(TppRichEdit* aEdit, TColor aColor, bool& aIsDefault);
};

// ---- TppRichTextContent ---------------------------------------------------------------------

// RTF bytes that do not change, and the document they hold, read on first
// use and kept: every page of a long rich text points to the one content
// rather than holding a copy, and drawing or searching a page does not read
// the document again. The document keeps its layouts, so it is used only
// with TppRTFEngine::Lock() held.
class TppRichTextContent {
 public:
  explicit TppRichTextContent(std::shared_ptr<const std::string> aRtf);
  ~TppRichTextContent();
  TppRichTextContent(const TppRichTextContent&) = delete;
  TppRichTextContent& operator=(const TppRichTextContent&) = delete;

  const std::string& Rtf() const { return *rtf_; }
  // The control holding the document, read from the bytes unless it is one
  // of the few documents read last (a read error raises, now and at the next
  // use). The pages of one rich text drawn, measured or searched in turn
  // share one reading; however many contents pages hold (a mail merge makes
  // one a record), only those few stay read. With the lock held; the caller
  // keeps the pointer while it uses the control.
  std::shared_ptr<TppRichEdit> Edit() const;

 private:
  std::shared_ptr<const std::string> rtf_;
};

// ---- TppDrawRichText ------------------------------------------------------------------------

class TppDrawRichText : public TppDrawCommand {
  FOLIAN_CLASS(TppDrawRichText, TppDrawCommand)

 public:
  explicit TppDrawRichText(TComponent* aOwner);
  ~TppDrawRichText() override;

  void Assign(const TPersistent* aSource) override;
  bool IsEqual(const TppDrawCommand* aCommand) const override;
  // Draws on the printer device and on a device that shows pages as the
  // screen does (TppRasterDevice::GetCanvas); nothing on any other.
  void Draw(IppDrawTarget* aDevice) override;
  // The range drawn at the printer's resolution into a picture of the
  // command's size (the caller owns it).
  std::unique_ptr<TMetafile> RenderToMetafile();

  // "RTFStream": the count and the bytes. A count that is negative or larger
  // than what the stream holds is a stream error.
  void DefineProperties(TFiler& aFiler) override;

  // ---- published
  TColor GetColor() const { return color_; }
  void SetColor(TColor aValue) { color_ = aValue; }
  Integer GetEndCharPos() const { return endCharPos_; }
  void SetEndCharPos(Integer aValue) { endCharPos_ = aValue; }
  Integer GetStartCharPos() const { return startCharPos_; }
  void SetStartCharPos(Integer aValue) { startCharPos_ = aValue; }
  bool GetTransparent() const { return transparent_; }
  void SetTransparent(bool aValue) { transparent_ = aValue; }

  // The RTF the command shows (empty: none).
  const std::string& GetRtf() const;
  // Gives the command RTF of its own.
  void SetRtf(std::string aRtf);
  // The content the command shows, shared with the commands it was assigned
  // to or from (nullptr: no RTF).
  const std::shared_ptr<const TppRichTextContent>& GetContent() const { return content_; }
  void SetContent(std::shared_ptr<const TppRichTextContent> aContent) { content_ = std::move(aContent); }

 private:
  TColor color_ = clWhite;
  Integer endCharPos_ = -1;
  Integer startCharPos_ = -1;
  bool transparent_ = false;
  std::shared_ptr<const TppRichTextContent> content_;
};

// Script bridge of TppDrawRichText: "Color", then the draw command's members.
class TraTppDrawRichTextRTTI
    : public TraTableRTTI<TraTppDrawRichTextRTTI, TppDrawRichText, TraTppDrawCommandRTTI> {
  FOLIAN_CLASS(TraTppDrawRichTextRTTI, TraTppDrawCommandRTTI)

 public:
  static const TraMemberTable& Members();
};
