#pragma once
// The mail tests' stand-ins for the desktop's mail programs: the stub
// xdg-email and sendmail of tests/data/mail, placed alone on the PATH while
// the object lives, record their arguments, the message they were given and
// copies of the attached files in a folder of their own.
//
//   TMailStubs stubs({"xdg-email"});   // sendmail missing
//   ... send ...
//   EXPECT_EQ(stubs.Arguments("xdg-email"), (std::vector<std::string>{...}));
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/TestData.h"

class TMailStubs {
 public:
  // Puts the named stubs ("xdg-email", "sendmail") on an otherwise empty
  // PATH; aExitCode is what they answer.
  explicit TMailStubs(const std::vector<std::string>& aPrograms, int aExitCode = 0) {
    // In /tmp itself: the tests point $TMPDIR at a folder they watch.
    std::string pattern = "/tmp/ppmail-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for the mail stubs");
    folder = pattern;
    bin = folder + "/bin";
    record = folder + "/record";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(record);
    for (const std::string& p : aPrograms)
      std::filesystem::create_symlink(std::string(FOLIAN_TEST_DATA) + "/mail/" + p, bin + "/" + p);
    Save("PATH");
    Save("MAIL_STUB_DIR");
    Save("MAIL_STUB_EXIT");
    ::setenv("PATH", bin.c_str(), 1);
    ::setenv("MAIL_STUB_DIR", record.c_str(), 1);
    SetExitCode(aExitCode);
  }
  ~TMailStubs() {
    for (const auto& [name, value] : saved_) {
      if (value.first) ::setenv(name.c_str(), value.second.c_str(), 1);
      else ::unsetenv(name.c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  TMailStubs(const TMailStubs&) = delete;
  TMailStubs& operator=(const TMailStubs&) = delete;

  void SetExitCode(int aCode) { ::setenv("MAIL_STUB_EXIT", std::to_string(aCode).c_str(), 1); }

  // Whether aProgram ran.
  bool Called(const std::string& aProgram) const { return std::filesystem::exists(record + "/" + aProgram + ".args"); }
  // The arguments aProgram was last started with.
  std::vector<std::string> Arguments(const std::string& aProgram) const {
    std::vector<std::string> result;
    std::istringstream in(Read(record + "/" + aProgram + ".args"));
    for (std::string a; std::getline(in, a, '\0');) result.push_back(a);
    return result;
  }
  // The message sendmail read, and its file.
  std::string Message() const { return Read(MessageFile()); }
  std::string MessageFile() const { return record + "/sendmail.message"; }
  // The copy xdg-email made of its aNumber-th attachment (from 1).
  std::string AttachmentCopy(int aNumber) const { return record + "/attachment" + std::to_string(aNumber); }

  // What parse_mail.py found in the message sendmail read, the attachments
  // compared with aOriginals (one fact a line).
  std::vector<std::string> ParsedMessage(const std::vector<std::string>& aOriginals = {}) const {
    std::string command = kPython + " '" + FOLIAN_TEST_DATA + "/mail/parse_mail.py' '" + MessageFile() + "'";
    for (const std::string& o : aOriginals) command += " '" + o + "'";
    std::vector<std::string> lines;
    std::istringstream in(Run(command));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // A fresh folder for the test's own files, removed with the stubs.
  std::string WorkFolder() const {
    const std::string work = folder + "/work";
    std::filesystem::create_directories(work);
    return work;
  }

  // The output of a shell command (its error output dropped).
  static std::string Run(const std::string& aCommand) {
    std::string output;
    FILE* pipe = ::popen((aCommand + " 2>/dev/null").c_str(), "r");
    if (!pipe) return output;
    std::array<char, 4096> buffer{};
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) output.append(buffer.data(), n);
    ::pclose(pipe);
    return output;
  }

  static std::string Read(const std::string& aFile) {
    std::ifstream in(aFile, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string folder;
  std::string bin;
  std::string record;

 private:
  void Save(const std::string& aName) {
    const char* value = ::getenv(aName.c_str());
    saved_.push_back({aName, {value != nullptr, value ? value : ""}});
  }
  std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
};
