#pragma once
// Helpers for the file-device tests: pages carrying texts, a private
// temporary folder, reading files back and a stream that refuses to take all
// it is given.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/io/Streams.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "tests/Oracles.h"
#include "tests/TestData.h"

// Adds a text command to aPage (which owns it) and answers it, so that the
// caller can set what else the case needs.
inline TppDrawText* AddDrawText(TppPage* aPage, const std::string& aText, Integer aLeft = 0, Integer aTop = 0) {
  auto* text = new TppDrawText(nullptr);
  text->SetText(aText);
  text->SetLeft(aLeft);
  text->SetTop(aTop);
  aPage->AddDrawCommand(text);
  return text;
}

// A text the delimited export writes: saved in band print aBandSaveNo at
// place aComponentSaveNo.
inline TppDrawText* AddSavedText(TppPage* aPage, const std::string& aText, Integer aBandSaveNo,
                                 Integer aComponentSaveNo, Integer aSaveLength = 0) {
  TppDrawText* text = AddDrawText(aPage, aText);
  text->SetBandSave(true);
  text->SetComponentSave(true);
  text->SetBandSaveNo(aBandSaveNo);
  text->SetComponentSaveNo(aComponentSaveNo);
  text->SetSaveLength(aSaveLength);
  return text;
}

// Sets the page facts a device looks at: a final page aPageNo of aPageCount.
inline void SetPageFacts(TppPage* aPage, Integer aPageNo, Integer aPageCount) {
  aPage->SetAbsolutePageNo(aPageNo);
  aPage->SetAbsolutePageCount(aPageCount);
  aPage->SetPageNo(aPageNo);
  aPage->SetPageCount(aPageCount);
  aPage->SetFirstPage(aPageNo == 1);
  aPage->SetLastPage(aPageNo == aPageCount);
  aPage->SetFinal(true);
}

// The whole file as bytes; empty when it cannot be read.
inline std::string ReadFileBytes(const std::string& aFileName) {
  std::ifstream in(aFileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& aFileName, const std::string& aBytes) {
  std::ofstream(aFileName, std::ios::binary) << aBytes;
}

// The bytes a memory stream holds.
inline std::string StreamBytes(TMemoryStream& aStream) {
  auto* memory = static_cast<const char*>(aStream.GetMemory());
  return memory ? std::string(memory, static_cast<size_t>(aStream.GetSize())) : std::string();
}

// A memory stream that takes only the first `limit` bytes written to it, as
// a full disk does.
class TShortWriteStream : public TMemoryStream {
 public:
  explicit TShortWriteStream(Int64 aLimit) : limit(aLimit) {}
  Int64 Write(const void* aBuffer, Int64 aCount) override {
    const Int64 room = std::max<Int64>(0, limit - GetPosition());
    return TMemoryStream::Write(aBuffer, std::min(aCount, room));
  }
  Int64 limit;
};

// A fresh private folder under the system's temporary folder, removed with
// everything in it when the object goes. Throws when none can be made.
class TTempFolder {
 public:
  TTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pptest-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path = pattern;
  }
  ~TTempFolder() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  // aName inside the folder.
  std::string Path(const std::string& aName) const { return path + "/" + aName; }
  // The names in the folder (hidden ones included), sorted.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string path;
};

// A fresh empty folder for the test, also set as $TMPDIR while the test runs
// (so that temporary files land there); removed with everything in it at
// the end.
class TTempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = ::getenv("TMPDIR");
    hadTmpDir = old != nullptr;
    if (old) oldTmpDir = old;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  void TearDown() override {
    if (hadTmpDir)
      ::setenv("TMPDIR", oldTmpDir.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  // aName inside the folder.
  std::string Path(const std::string& aName) const { return temp.Path(aName); }
  // The names in the folder (hidden ones included), sorted. The GUI
  // system's runtime folder ("runtime-<user>"), which it may make in $TMPDIR
  // on first use, is left out.
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names = temp.Entries();
    std::erase_if(names, [](const std::string& aName) { return aName.rfind("runtime-", 0) == 0; });
    return names;
  }

  TTempFolder temp;
  const std::string folder = temp.path;
  bool hadTmpDir = false;
  std::string oldTmpDir;
};

// Runs a shell command with its error output dropped; answers its exit status
// and fills aOutput with what it wrote. A program the shell cannot find
// fails the test, naming the package to install.
inline int RunCommand(const std::string& aCommand, std::string& aOutput) {
  FILE* pipe = ::popen((aCommand + " 2>/dev/null").c_str(), "r");
  if (!pipe) return -1;
  aOutput.clear();
  std::array<char, 4096> buffer{};
  size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) aOutput.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  CheckCommandFound(aCommand, code);
  return code;
}

// Runs the PDF checker beside these tests (pdf_tools.py: check, info, stream,
// text) with aArgs.
inline int RunPdfTool(const std::string& aArgs, std::string& aOutput) {
  return RunCommand(kPython + " '" + FOLIAN_TEST_DATA + "/../report/output/pdf/pdf_tools.py' " + aArgs, aOutput);
}

// The text of each page of a PDF file as the PDF checker's text tool reads
// it (pdftotext -layout), split at form feeds; none when the tool fails.
inline std::vector<std::string> PdfPageTexts(const std::string& aFile) {
  std::string out;
  if (RunPdfTool("text '" + aFile + "'", out) != 0) return {};
  std::vector<std::string> pages;
  std::istringstream in(out);
  for (std::string page; std::getline(in, page, '\f');) pages.push_back(page);
  if (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos) pages.pop_back();
  return pages;
}
