#include "report/preview/search/ppTextSearchToolbox.h"

#include <cmath>
#include <memory>
#include <string_view>

#include "platform/core/Conversions.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtils.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtti/StringLists.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/richtext/ppRichTxDrwCmd.h"
#include "report/output/text/ppPlainText.h"
#include "report/preview/search/ppTextSearchErrors.h"

FOLIAN_IMPLEMENT_CLASS(TppTextSearchToolbox, TPersistent, nullptr)

namespace {

// The word delimiters in their fixed order, the blank first.
constexpr std::string_view kDelimiters = " \".',?;:()!@#$%^&*-+={}[]/~`|\\";
static_assert(kDelimiters.size() == 30);

bool IsDelimiterChar(char32_t aChar) {
  return aChar < 128 && kDelimiters.find(static_cast<char>(aChar)) != kDelimiters.npos;
}

// The blank stands for the places before the first and after the last
// character of a text.
constexpr char32_t kOutside = U' ';

std::u32string Decode(std::string_view aText) { return Utf8ToCodePoints(aText); }
std::string Encode(std::u32string_view aChars) { return CodePointsToUtf8(aChars); }

bool IsAscii(std::u32string_view aChars) {
  for (char32_t c : aChars)
    if (c >= 128) return false;
  return true;
}

// Every character in upper case as the user's language writes it, one
// character for one, so that positions keep their meaning: a letter whose
// upper case is longer ("ß") stays as it is.
std::u32string UpperChars(std::u32string aChars) {
  if (IsAscii(aChars)) {
    for (char32_t& c : aChars)
      if (c >= U'a' && c <= U'z') c = c - U'a' + U'A';
    return aChars;
  }
  std::u32string whole = Decode(AnsiUpperCase(Encode(aChars)));
  if (whole.size() == aChars.size()) return whole;
  for (char32_t& c : aChars) {
    const std::u32string one = Decode(AnsiUpperCase(Encode(std::u32string_view(&c, 1))));
    if (one.size() == 1) c = one[0];
  }
  return aChars;
}

// 0-based index of the first occurrence of aSought in aText from aFrom on;
// npos when none.
size_t Find(const std::u32string& aText, const std::u32string& aSought, size_t aFrom) {
  return aText.find(aSought, aFrom);
}

// The whole-word scan over characters that are already folded as the
// options ask; the 1-based position or 0.
Integer FindWholeWord(const std::u32string& aText, const std::u32string& aSought) {
  const size_t length = aSought.size();
  if (length > aText.size()) return 0;
  // A word at the start of the text.
  if (aText.compare(0, length, aSought) == 0 && (aText.size() == length || IsDelimiterChar(aText[length])))
    return 1;
  // Further occurrences, each on the text behind the one before, so that
  // they never overlap.
  size_t offset = 0;
  for (;;) {
    if (aText.size() - offset <= 1) return 0;
    const size_t found = Find(aText, aSought, offset);
    if (found == std::u32string::npos) return 0;
    const char32_t before = found > 0 ? aText[found - 1] : kOutside;
    const char32_t after = found + length < aText.size() ? aText[found + length] : kOutside;
    if (IsDelimiterChar(before) && IsDelimiterChar(after)) return static_cast<Integer>(found + 1);
    offset = found + length;
  }
}

// A search text that is one delimiter is no word: it is found as it stands.
bool IsOneDelimiter(const std::u32string& aChars) { return aChars.size() == 1 && IsDelimiterChar(aChars[0]); }

}  // namespace

void TppTextSearchToolbox::FillDelimiters(TStrings* aList) const {
  if (!aList) return;
  aList->Clear();
  for (char c : kDelimiters) aList->Add(std::string(1, c));
}

bool TppTextSearchToolbox::IsDelimiter(const std::string& aChar) {
  return aChar.size() == 1 && IsDelimiterChar(static_cast<unsigned char>(aChar[0]));
}

Integer TppTextSearchToolbox::FindPosition(const std::string& aText, const std::string& aSearchString,
                                           bool aCaseSensitive, bool aWholeWord, Integer& aPosition) const {
  aPosition = 0;
  if (aSearchString.empty() || aText.empty()) return 0;
  std::u32string text = Decode(aText);
  std::u32string sought = Decode(aSearchString);
  if (sought.size() > text.size()) return 0;
  if (!aCaseSensitive) {
    text = UpperChars(std::move(text));
    sought = UpperChars(std::move(sought));
  }
  if (aWholeWord && !IsOneDelimiter(sought)) {
    aPosition = FindWholeWord(text, sought);
  } else {
    const size_t found = Find(text, sought, 0);
    aPosition = found == std::u32string::npos ? 0 : static_cast<Integer>(found + 1);
  }
  return aPosition;
}

Integer TppTextSearchToolbox::CalculateLineHeight(const TppDrawText* aDrawText, TCanvas* aCanvas,
                                                  double aScale) const {
  if (!aCanvas || !aCanvas->GetFont())
    throw ESearchError("TppTextMetrics.CalculateLineHeight: Must assign current canvas before calling this routine.");
  TFont* font = aCanvas->GetFont();
  font->Assign(aDrawText->GetFont());
  font->SetName(TppDeviceSubstitutions::SubstituteFontName(aDrawText->GetFont()->GetName()));
  // As the screen device scales it: a height that rounds to 0 stays the
  // smallest one.
  Integer height = static_cast<Integer>(Round(aDrawText->GetFont()->GetHeight() * static_cast<Extended>(aScale)));
  if (height == 0) height = -1;
  font->SetHeight(height);

  TTextMetric tm;
  aCanvas->GetTextMetrics(tm);
  const Integer leading =
      aDrawText->GetIsMemo()
          ? static_cast<Integer>(Trunc(ppFromMMThousandths(aDrawText->GetLeading(), utScreenPixels, true, nullptr)))
          : tm.tmExternalLeading;
  Integer lineHeight = tm.tmHeight + leading;

  // The height the screen device drew a line with: taken when it is within a
  // tenth of the metrics (the device fitted the memo into its box).
  const TRect drawn = aDrawText->GetDrawRect();
  Integer drawnHeight = drawn.Bottom - drawn.Top;
  const Integer lines = aDrawText->GetWrappedText() ? aDrawText->GetWrappedText()->GetCount() : 0;
  if (aDrawText->GetIsMemo() && lines >= 1)
    drawnHeight = static_cast<Integer>(Round(static_cast<Extended>(drawnHeight) / lines));
  if (lineHeight > 0 && std::abs(static_cast<double>(drawnHeight - lineHeight)) / lineHeight <= 0.1)
    lineHeight = drawnHeight;

  return ppToMMThousandths(utScreenPixels, true, nullptr, static_cast<Single>(lineHeight));
}

Integer TppTextSearchToolbox::TextWidth(const std::string& aText, TCanvas* aCanvas) const {
  return TppPlainText::GetTabbedTextWidth(aCanvas, aText, {});
}

Integer TppTextSearchToolbox::FindRichText(const TppRichEdit* aRichEdit, const std::string& aSearchString,
                                           TRichFindOptions aOptions, Integer aLength, Integer aStart) const {
  // An empty text would be found everywhere, without end.
  if (!aRichEdit || aSearchString.empty()) return -1;
  return aRichEdit->FindText(aSearchString, aStart, aLength, aOptions);
}

void TppTextSearchToolbox::ReplaceText(const std::string& aText, const std::string& aOldPattern,
                                       const std::string& aNewPattern, bool aReplaceAll, bool aIgnoreCase,
                                       std::string& aResult) const {
  aResult.clear();
  const std::u32string text = Decode(aText);
  if (aOldPattern.empty()) {
    aResult = aText;
    return;
  }
  std::u32string sought = Decode(aOldPattern);
  const std::u32string searched = aIgnoreCase ? UpperChars(text) : text;
  if (aIgnoreCase) sought = UpperChars(std::move(sought));
  const std::u32string_view whole(text);
  size_t from = 0;
  for (;;) {
    const size_t found = searched.find(sought, from);
    if (found == std::u32string::npos) break;
    aResult += Encode(whole.substr(from, found - from));
    aResult += aNewPattern;
    from = found + sought.size();
    if (!aReplaceAll) break;
  }
  aResult += Encode(whole.substr(from));
}

// ---- TppTextSearchToolboxRegistry ---------------------------------------------------------------

namespace {

struct ToolboxInUse {
  TClass toolboxClass = nullptr;
  std::unique_ptr<TppTextSearchToolbox> instance;
};

ToolboxInUse& InUse() {
  static ToolboxInUse inUse;
  return inUse;
}

}  // namespace

void TppTextSearchToolboxRegistry::Register(TClass aToolboxClass) {
  if (!aToolboxClass || !aToolboxClass->InheritsFrom(TppTextSearchToolbox::StaticClass()))
    throw ESearchError("TppTextSearchToolboxRegistry.Register: Cannot register a class that is not a "
                       "TppTextSearchToolbox: " +
                       (aToolboxClass ? aToolboxClass->ClassName() : std::string("nil")));
  InUse().toolboxClass = aToolboxClass;
}

void TppTextSearchToolboxRegistry::UnRegister() { InUse().toolboxClass = nullptr; }

TClass TppTextSearchToolboxRegistry::GetToolboxClass() {
  return InUse().toolboxClass ? InUse().toolboxClass : TppTextSearchToolbox::StaticClass();
}

const TppTextSearchToolbox& TppTextSearchToolboxRegistry::GetToolbox() {
  ToolboxInUse& inUse = InUse();
  const TClass wanted = GetToolboxClass();
  if (!inUse.instance || inUse.instance->ClassType() != wanted) {
    std::unique_ptr<TPersistent> made(wanted->Create(nullptr));
    auto* toolbox = dynamic_cast<TppTextSearchToolbox*>(made.get());
    if (!toolbox)
      throw ESearchError("TppTextSearchToolboxRegistry.GetToolbox: Cannot create the toolbox " + wanted->ClassName());
    made.release();
    inUse.instance.reset(toolbox);
  }
  return *inUse.instance;
}
