#pragma once
// Helpers the barcode tests share: pictures of module strings, and a
// decoder (ZXingReader, a test-only tool) that reads them back.
#include <string>
#include <vector>

#include "platform/testkit/PngFiles.h"
#include "tests/report/output/FileDeviceTesting.h"

// A picture of a module string: every module character aScale pixels wide
// and aHeight rows high ('0' white, any other black), with aQuiet white
// pixels on either side.
inline bool WriteModulePng(const std::string& aPath, const std::string& aModules, Integer aScale, Integer aHeight,
                           Integer aQuiet) {
  const Integer width = static_cast<Integer>(aModules.size()) * aScale + 2 * aQuiet;
  std::vector<TColor> row(static_cast<size_t>(width), 0xFFFFFF);
  for (size_t i = 0; i < aModules.size(); ++i)
    if (aModules[i] != '0')
      for (Integer k = 0; k < aScale; ++k) row[static_cast<size_t>(aQuiet + static_cast<Integer>(i) * aScale + k)] = 0;
  std::vector<TColor> pixels;
  for (Integer y = 0; y < aHeight; ++y) pixels.insert(pixels.end(), row.begin(), row.end());
  return testkit::WritePng(aPath, width, aHeight, pixels);
}

inline bool HaveZXingReader() {
  std::string out;
  return RunCommand("command -v ZXingReader", out) == 0 && !out.empty();
}

// The text ZXingReader reads in the picture at aPath as aFormat ("Code128",
// "EAN-13" ...; its add-on after a blank); empty when it reads none.
inline std::string ZXingRead(const std::string& aPath, const std::string& aFormat) {
  std::string out;
  RunCommand("ZXingReader -1 -format " + aFormat + " '" + aPath + "'", out);
  const std::string line = out.substr(0, out.find('\n'));
  const size_t first = line.find('"');
  const size_t last = line.rfind('"');
  if (first == std::string::npos || last == first) return {};
  return line.substr(first + 1, last - first - 1);
}
