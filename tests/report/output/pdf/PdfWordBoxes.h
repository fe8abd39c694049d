#pragma once
// The words a PDF reader (poppler's pdftotext) finds on a written file's
// pages, with their boxes.
#include <regex>
#include <string>
#include <vector>

#include "tests/report/output/FileDeviceTesting.h"

struct TWordBox {
  std::string word;
  double xMin, yMin, xMax, yMax;
};

// The words on the file's pages with their boxes (points, y down from the
// page's top), in reading order; none when the reader fails.
inline std::vector<TWordBox> ReadWordBoxes(const std::string& aPath) {
  std::string out;
  std::vector<TWordBox> words;
  if (RunCommand("pdftotext -bbox '" + aPath + "' -", out) != 0) return words;
  const std::regex word(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), word); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    words.push_back({m[5].str(), std::stod(m[1].str()), std::stod(m[2].str()), std::stod(m[3].str()),
                     std::stod(m[4].str())});
  }
  return words;
}

// The first box of aWord, or nullptr.
inline const TWordBox* FindWord(const std::vector<TWordBox>& aWords, const std::string& aWord) {
  for (const TWordBox& box : aWords)
    if (box.word == aWord) return &box;
  return nullptr;
}
