// How the rich-text document scales with its size, beside Qt's own
// rich-text document doing the same work on the same content, in one run.
//
//   build/bench/RichTextScalingBench
//   build/bench/RichTextScalingBench --benchmark_filter='/(100|16)/'   small sizes
//
// RtfReadWriteScaling/<n>: a document of n, 10n and 100n paragraphs, each
// one character "x" in a font, a colour and a weight of its own (as many
// fonts and colours in its tables as paragraphs), read from RTF and written
// back: TRichTextDocument against QTextDocument reading and writing the
// same content as HTML (Qt reads no RTF).
// PageMeasureScaling/<n>: n, 10n and 100n paragraphs of 8 to 16 ordinary
// words in Arial 10 pt (16 paragraphs are about one page), measured page
// after page into pages of 3 x 4 inches as a report does
// (TRichTextDocument::FormatRange without drawing), against QTextDocument
// laying out the same text to pages of that size (pageCount).
//
// Counters as bench/ScalingSupport.h says: the time at 1x and the times at
// 10x and 100x as multiples of it, ours and qt's side by side (the unit
// tests count the work itself: blocks allocated).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdint>
#include <functional>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/ScalingSupport.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/richtext/RichText.h"

namespace qtpeer {
// bench/qt/RichTextPeer.cpp
int DocumentReadWrite(const std::string& aHtml);
int DocumentPages(const std::string& aText, double aWidthInches, double aHeightInches);
}  // namespace qtpeer

namespace {

constexpr Integer kTwipsPerInch = 1440;

double BestMs(const std::function<void()>& aWork) { return benchsupport::BestOfThreeMs([] {}, aWork); }

std::string Hex2(int aValue) {
  static const char* const kDigits = "0123456789abcdef";
  return std::string{kDigits[(aValue >> 4) & 15], kDigits[aValue & 15]};
}

// Paragraph i's colour: red, green and blue from the low, middle and high
// bits of i.
int Red(int i) { return i & 255; }
int Green(int i) { return (i >> 8) & 255; }
int Blue(int i) { return (i >> 16) & 255; }

std::string ManyFormatsRtf(int aCount) {
  std::string rtf = "{\\rtf1{\\fonttbl";
  for (int i = 0; i < aCount; ++i) rtf += "{\\f" + std::to_string(i) + " F" + std::to_string(i) + ";}";
  rtf += "}{\\colortbl;";
  for (int i = 0; i < aCount; ++i)
    rtf += "\\red" + std::to_string(Red(i)) + "\\green" + std::to_string(Green(i)) + "\\blue" + std::to_string(Blue(i)) + ";";
  rtf += "}";
  for (int i = 0; i < aCount; ++i)
    rtf += "\\f" + std::to_string(i) + "\\cf" + std::to_string(i + 1) + (i % 2 ? "\\b" : "\\b0") + " x\\par ";
  return rtf + "}";
}

std::string ManyFormatsHtml(int aCount) {
  std::string html = "<html><body>";
  for (int i = 0; i < aCount; ++i)
    html += "<p><span style=\"font-family:'F" + std::to_string(i) + "'; color:#" + Hex2(Red(i)) + Hex2(Green(i)) +
            Hex2(Blue(i)) + "; font-weight:" + (i % 2 ? "700" : "400") + "\">x</span></p>";
  return html + "</body></html>";
}

// Paragraph i: 8 to 16 ordinary words.
std::string Words(int i) {
  static const char* const kWords[] = {"stove", "tile", "glaze", "chimney", "door", "firebrick", "mortar",
                                       "price", "quote", "heat", "clay", "corner", "bench", "oven"};
  std::string text;
  for (int w = 0; w < 8 + i % 9; ++w) text += std::string(w ? " " : "") + kWords[(i * 7 + w * 3) % 14];
  return text;
}

void RtfReadWriteScaling(benchmark::State& aState) {
  bool wrong = false;
  benchsupport::ReportScaling(aState, [&](int64_t aSize, bool aQt) {
    const int count = static_cast<int>(aSize);
    if (aQt) {
      const std::string html = ManyFormatsHtml(count);
      return BestMs([&] { wrong = wrong || qtpeer::DocumentReadWrite(html) < 2 * count; });
    }
    const std::string rtf = ManyFormatsRtf(count);
    return BestMs([&] {
      TRichTextDocument document;
      document.LoadFromBytes(rtf);
      wrong = wrong || document.SaveToBytes().empty() || document.GetTextLength() < 2 * count - 1;
    });
  });
  if (wrong) aState.SkipWithError("a document read back short");
}

void PageMeasureScaling(benchmark::State& aState) {
  bool wrong = false;
  benchsupport::ReportScaling(aState, [&](int64_t aSize, bool aQt) {
    const int count = static_cast<int>(aSize);
    std::string text, rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    for (int i = 0; i < count; ++i) {
      text += Words(i) + (i + 1 < count ? "\n" : "");
      rtf += Words(i) + (i + 1 < count ? "\\par " : "}");
    }
    if (aQt) return BestMs([&] { wrong = wrong || qtpeer::DocumentPages(text, 3, 4) < 1; });
    return BestMs([&] {
      // A fresh document each run: nothing laid out yet.
      TRichTextDocument document;
      document.LoadFromBytes(rtf);
      const TRect page = Rect(0, 0, 3 * kTwipsPerInch, 4 * kTwipsPerInch);
      Integer pages = 0;
      for (Integer first = 0; first < document.GetTextLength(); ++pages)
        first = document.FormatRange(nullptr, false, first, -1, page, nullptr);
      wrong = wrong || pages < 1;
    });
  });
  if (wrong) aState.SkipWithError("no page measured");
}

BENCHMARK(RtfReadWriteScaling)->Arg(1000)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PageMeasureScaling)->Arg(160)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Off-screen, whatever display the caller has; before the GUI system makes
  // its application object.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  EnsureGuiSystem();
  return benchsupport::RunBenchmarks(argc, argv);
}
