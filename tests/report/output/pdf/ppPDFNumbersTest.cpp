// Page numbers are formatted in integers; these tests hold that path to the
// formatter it replaced (printing with std::to_chars and rounding the sixth
// decimal by hand), kept here as the reference, over every kind of value.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Conversions.h"
#include "platform/core/FormatSettings.h"
#include "report/output/pdf/ppPDFUtils.h"

namespace {

// The formatter as it was: the value's exact decimal expansion rounded half
// up at the fifth decimal; a multiple of 1/64 printed exactly to six decimals
// and rounded by hand, anything else printed correctly rounded to five; large
// and non-finite values through "0.0####".
std::string ReferenceNumber(double aValue) {
  std::string text;
  if (std::isfinite(aValue) && std::fabs(aValue) < 1e12) {
    char buffer[40];
    const bool exact = std::floor(aValue * 64) == aValue * 64;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, aValue, std::chars_format::fixed, exact ? 6 : 5);
    text.assign(buffer, result.ptr);
    if (exact) {
      const bool up = text.back() >= '5';
      text.pop_back();
      if (up) {
        size_t i = text.size();
        while (i > 0) {
          --i;
          if (text[i] == '.') continue;
          if (text[i] == '-') {
            text.insert(i + 1, 1, '1');
            break;
          }
          if (text[i] != '9') {
            ++text[i];
            break;
          }
          text[i] = '0';
          if (i == 0) text.insert(0, 1, '1');
        }
      }
    }
    const size_t point = text.find('.');
    size_t end = text.size();
    while (end > point + 2 && text[end - 1] == '0') --end;
    text.resize(end);
  } else {
    text = FormatFloat("0.0####", aValue, TFormatSettings::English());
  }
  if (text == "-0.0") text = "0.0";
  return text;
}

// Both ways of formatting against the reference; answers false (with a
// failure naming the value) at the first difference.
bool SameAsReference(double aValue) {
  const std::string expected = ReferenceNumber(aValue);
  const std::string formatted = TppPDFUtils::FormatNumber(aValue);
  std::string appended = "x";
  TppPDFUtils::AppendNumber(appended, aValue);
  if (formatted == expected && appended == "x" + expected) return true;
  ADD_FAILURE() << std::setprecision(17) << aValue << " (bits " << std::hex
                << std::bit_cast<std::uint64_t>(aValue) << "): expected " << expected << ", formatted " << formatted
                << ", appended " << appended;
  return false;
}

// The neighbours of aValue a few steps away, both ways.
void AddNeighbours(std::vector<double>& aValues, double aValue, int aSteps) {
  double down = aValue;
  double up = aValue;
  for (int i = 0; i < aSteps; ++i) {
    down = std::nextafter(down, -std::numeric_limits<double>::infinity());
    up = std::nextafter(up, std::numeric_limits<double>::infinity());
    aValues.push_back(down);
    aValues.push_back(up);
  }
}

}  // namespace

TEST(PDFNumbers, EdgeValuesMatchTheFormerFormatter) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  std::vector<double> values = {0.0,
                                -0.0,
                                0.5,
                                -0.5,
                                1.0,
                                -1.0,
                                0.000005,
                                -0.000005,
                                0.0000049999999,
                                0.0000050000001,
                                0.000015,
                                0.999995,
                                -0.999995,
                                9.999995,
                                99999.999995,
                                999999999999.99999,
                                -999999999999.99999,
                                1e12,
                                -1e12,
                                123456789012345.678,
                                1e300,
                                -1e300,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::lowest(),
                                std::numeric_limits<double>::min(),
                                -std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min(),
                                -std::numeric_limits<double>::denorm_min(),
                                inf,
                                -inf,
                                std::numeric_limits<double>::quiet_NaN()};
  AddNeighbours(values, 1e12, 4);
  AddNeighbours(values, -1e12, 4);
  AddNeighbours(values, 0.000005, 4);
  AddNeighbours(values, 0.0, 4);
  // Exact ties at the sixth decimal (odd multiples of 1/64 up to carries
  // through every digit) and the values next to them.
  for (double tie : {0.015625, 0.984375, 9.999984375, 99.999984375, 999999.999984375, 12.984375}) {
    for (double sign : {1.0, -1.0}) {
      values.push_back(sign * tie);
      AddNeighbours(values, sign * tie, 3);
    }
  }
  for (int k = -5000; k <= 5000; ++k) values.push_back(k / 64.0);
  for (int k = -5000; k <= 5000; ++k) values.push_back(k / 128.0 + 0.5 / 100000);
  for (double v : values) {
    if (!SameAsReference(v)) return;
  }
}

TEST(PDFNumbers, PageGeometryMatchesTheFormerFormatter) {
  // Every micron of a large page in points, the page's height less each,
  // rounded to hundredths as the text origins are, and halves of points.
  const double height = TppPDFUtils::MicronsToPoints(297000);
  for (int microns = -1000; microns <= 600000; ++microns) {
    const double points = TppPDFUtils::MicronsToPoints(microns);
    if (!SameAsReference(points) || !SameAsReference(height - points) ||
        !SameAsReference(TppPDFUtils::RoundTo(height - points, -2)) || !SameAsReference(points - 0.5) ||
        !SameAsReference(points / 2))
      return;
  }
  // Colour components.
  for (int c = 0; c < 256; ++c) {
    if (!SameAsReference(TppPDFUtils::RoundTo(c / 255.0, -3))) return;
  }
}

TEST(PDFNumbers, RandomValuesMatchTheFormerFormatter) {
  std::mt19937_64 random(20261214);
  std::uniform_int_distribution<int> magnitude(-12, 13);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  // Values of every magnitude from 10^-12 to 10^13 ...
  for (int i = 0; i < 2000000; ++i) {
    if (!SameAsReference(unit(random) * std::pow(10.0, magnitude(random)))) return;
  }
  // ... hundred-thousandths and their halves, where the rounding turns ...
  std::uniform_int_distribution<std::int64_t> units(-100000000000000, 100000000000000);
  for (int i = 0; i < 1000000; ++i) {
    const double half = (static_cast<double>(units(random)) + 0.5) / 100000;
    if (!SameAsReference(half) || !SameAsReference(std::nextafter(half, 0.0)) ||
        !SameAsReference(std::nextafter(half, 2 * half)))
      return;
  }
  // ... and any bit pattern at all.
  for (int i = 0; i < 1000000; ++i) {
    if (!SameAsReference(std::bit_cast<double>(random()))) return;
  }
}
