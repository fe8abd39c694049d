// The wizard's number conversions follow the locale's decimal separator
// held in the global format settings.
#include <gtest/gtest.h>

#include "app/Unit1.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"

namespace {

class NumberText : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    saved_ = *FormatSettings();
    const std::string sep = GetParam();
    ChangeFormatSettings([&](TFormatSettings& fs) {
      fs.DecimalSeparator = sep;
      fs.ThousandSeparator = sep == "," ? "." : ",";
    });
  }
  void TearDown() override { SetFormatSettings(saved_); }
  // "#" stands for the decimal separator.
  static std::string Sep(std::string s) {
    for (size_t i = s.find('#'); i != std::string::npos; i = s.find('#', i))
      s.replace(i, 1, FormatSettings()->DecimalSeparator);
    return s;
  }
  TFormatSettings saved_;
};

TEST_P(NumberText, ParseAndFormat) {
  struct Good { const char* text; Extended value; };
  const Good good[] = {{" 12 ", 12}, {"007", 7}, {"+5", 5}, {"#", 0}, {"1e3", 1000}, {"1E", 1}, {"1#5", 1.5L}};
  for (const Good& g : good) EXPECT_EQ(ParseNumberText(Sep(g.text)), g.value) << g.text;

  // The other separator, blanks only, a lone sign and trailing signs fail
  // with the whole text, blanks included, in the message.
  const std::string other = std::string(GetParam()) == "." ? "1,5" : "1.5";
  for (const std::string& bad : {std::string(), std::string("   "), std::string("-"), std::string("5-"), other}) {
    try {
      ParseNumberText(bad);
      ADD_FAILURE() << "no error for '" << bad << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "'" + bad + "' is not a valid floating point value");
    }
  }

  struct Out { Extended value; const char* text; };
  const Out out[] = {{9000, "9000"}, {0, "0"}, {1000 / 1.18L, "847#457627118644"}, {1e15L, "1E15"},
                     {0.0001L, "0#0001"}, {0.00001L, "1E-5"}, {1e20L, "1E20"}, {1.5e-7L, "1#5E-7"},
                     {-2.5L, "-2#5"}};
  for (const Out& o : out) EXPECT_EQ(FormatNumberText(o.value), Sep(o.text)) << o.text;
  // What one conversion writes, the other reads back.
  EXPECT_EQ(FormatNumberText(ParseNumberText(FormatNumberText(1000 / 1.18L))), Sep("847#457627118644"));
}

INSTANTIATE_TEST_SUITE_P(Separators, NumberText, ::testing::Values(".", ","));

}  // namespace
