#pragma once
// Output files kept byte for byte in tests/data/generation: a report's file
// written now must equal the one the engine wrote when the file was kept.
// The date and time of the print (the PDF's creation date, each archived
// page's PrintDateTime) are the only parts that differ from run to run, and
// are blanked before the comparison.
//
// A deliberate change of the output renews the kept files: run the test with
// FOLIAN_RENEW_GOLDEN=1 set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "tests/TestData.h"
#include "tests/report/output/FileDeviceTesting.h"

// The bytes with the PDF creation date's digits replaced by zeros (same
// length, so the cross-reference offsets stay as they are).
inline std::string WithoutCreationDate(const std::string& aBytes) {
  static const std::regex date(R"(/CreationDate \(D:[0-9]{14}\))");
  return std::regex_replace(aBytes, date, "/CreationDate (D:00000000000000)");
}

// The bytes with each archived page's print time (a property streamed as
// its name, a type byte and the 8 bytes of a double) zeroed.
inline std::string WithoutPrintTime(std::string aBytes) {
  static const std::string kName = "PrintDateTime";
  for (size_t at = aBytes.find(kName); at != std::string::npos; at = aBytes.find(kName, at + 1)) {
    const size_t value = at + kName.size() + 1;
    if (value + 8 <= aBytes.size()) aBytes.replace(value, 8, 8, '\0');
  }
  return aBytes;
}

// Compares aBytes with the kept file aName of tests/data/generation (or
// renews it). A difference is reported with its first byte, and the bytes
// written are also written to aWrittenPath (in the test's own folder).
inline void ExpectKept(const std::string& aName, const std::string& aBytes, const std::string& aWrittenPath) {
  const std::string kept = std::string(FOLIAN_TEST_DATA) + "/generation/" + aName;
  if (std::getenv("FOLIAN_RENEW_GOLDEN")) {
    WriteFileBytes(kept, aBytes);
    return;
  }
  const std::string expected = ReadFileBytes(kept);
  ASSERT_FALSE(expected.empty()) << "no kept file " << kept;
  if (aBytes == expected) return;
  size_t at = 0;
  while (at < aBytes.size() && at < expected.size() && aBytes[at] == expected[at]) ++at;
  WriteFileBytes(aWrittenPath, aBytes);
  ADD_FAILURE() << aName << ": " << aBytes.size() << " bytes written, " << expected.size()
                << " kept; the first difference is at byte " << at << " (written file: " << aWrittenPath
                << "):\n  written: " << aBytes.substr(at > 40 ? at - 40 : 0, 120)
                << "\n  kept:    " << expected.substr(at > 40 ? at - 40 : 0, 120);
}
