#include "platform/core/EditMask.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Exceptions.h"

namespace {

struct MaskCase {
  const char* mask;
  const char* value;
  const char* expected;
};

TEST(EditMask, FormatsValuesThroughMasks) {
  const MaskCase cases[] = {
      // Value without literals ("0" in the second field); "!" aligns to the end.
      {"!\\(999\\)\\ 000\\-0000;0; ", "5551234567", "(555) 123-4567"},
      {"!\\(999\\)\\ 000\\-0000;0; ", "1234567", "(   ) 123-4567"},
      {"!99999;0; ", "123", "  123"},
      {"000\\-00\\-0000;0; ", "123456789", "123-45-6789"},
      {"00000;0; ", "1234", "1234 "},
      {"00000\\-9999;0; ", "12345", "12345-    "},
      {"!99/99/00;0; ", "010295", "01/02/95"},
      {"!90:00;0; ", "930", " 9:30"},
      {"!90:00:00\\ >LL;0; ", "13055pm", " 1:30:55 PM"},
      {"", "", ""},
      {"!90:00;0; ", "", "  :  "},
      // Case switches; "<>" turns them off again.
      {"<LLL;0", "AbC", "abc"},
      {">L<>L<L;0", "aBC", "ABc"},
      // "_" is a literal blank; "\" makes mask characters literal.
      {"00_00;0", "1234", "12 34"},
      {"\\0\\!0;0", "5", "0!5"},
      {"#99;0", "-12", "-12"},
      {"Aa;0", "x", "x "},
      {"Cc;0", "%&", "%&"},
      // A value holding the literals ("1" or no second field) keeps them in place.
      {"00-00;1; ", "12-34", "12-34"},
      {"00-00;1; ", "1234", "12-34"},
      {"00-00", "12-3", "12-3 "},
      {"!00-00;1", "2-34", " 2-34"},
      // Any second field but "0" keeps the literals in the value.
      {"00-00;x; ", "12-34", "12-34"},
      {"00-00;2", "1234", "12-34"},
      // A literal in the value ends a short section: its missing characters
      // are blanks, on the side "!" chooses.
      {"cc-cc", "1-2", "1 -2 "},
      {"!cc-cc", "1-2", " 1- 2"},
      {"!99/99/00;1; ", "1/2/95", " 1/ 2/95"},
      {"99/99/00;1; ", "1/2/95", "1 /2 /95"},
      {"!90:00;1", "9:30", " 9:30"},
      // No mask field: the value as it is.
      {"", "any text", "any text"},
      {";0; ", "any text", "any text"},
      // UTF-8 characters take one position each and count as letters.
      {"LL-L;0", "\xC3\xA4\xC3\xB6z", "\xC3\xA4\xC3\xB6-z"},
      {"\\\xC3\xA4" "0;0", "7", "\xC3\xA4" "7"},
      // The blank field may be ";".
      {"00;0;;", "1", "1 "},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " <- " + c.value);
    std::string formatted;
    EXPECT_NO_THROW(formatted = FormatMaskText(c.mask, c.value));
    EXPECT_EQ(formatted, c.expected);
  }
}

TEST(EditMask, SeparatorsComeFromTheFormatSettings) {
  TFormatSettings fs;
  fs.DateSeparator = ".";
  fs.TimeSeparator = "h";
  EXPECT_EQ(FormatMaskText("!99/99/00;0; ", "010295", fs), "01.02.95");
  EXPECT_EQ(FormatMaskText("!90:00;0; ", "930", fs), " 9h30");
  // A literal slash stays a slash.
  EXPECT_EQ(FormatMaskText("00\\/00;0", "1231", fs), "12/31");
}

TEST(EditMask, MalformedMasksAndValuesThatDoNotFitRaise) {
  struct ErrorCase {
    const char* mask;
    const char* value;
    const char* message;
    bool mismatch;  // the value does not fit (EEditMaskMismatch), the mask is sound
  } cases[] = {
      {"00\\", "12", "Invalid edit mask '00\\'", false},
      {"00;01; ", "12", "Invalid edit mask '00;01; '", false},
      {"00;0;ab", "12", "Invalid edit mask '00;0;ab'", false},
      {"000;0; ", "1234", "'1234' does not fit the edit mask '000;0; '", true},
      {"!000;0; ", "1234", "'1234' does not fit the edit mask '!000;0; '", true},
      {"000;0; ", "1a3", "'1a3' does not fit the edit mask '000;0; '", true},
      {"LL;0", "a1", "'a1' does not fit the edit mask 'LL;0'", true},
      {"##;0", "1*", "'1*' does not fit the edit mask '##;0'", true},
      {"00-00;1", "12x34", "'12x34' does not fit the edit mask '00-00;1'", true},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.mask);
    try {
      FormatMaskText(c.mask, c.value);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
      EXPECT_EQ(dynamic_cast<const EEditMaskMismatch*>(&e) != nullptr, c.mismatch);
    }
  }
}

}  // namespace
