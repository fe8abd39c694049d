#pragma once
// The programs the tests check the system's work with (decoders, an
// encoder, PDF and image tools), each with the Debian package it comes in.
// scripts/setup installs them all; a test that needs one and finds it
// missing fails and says which package to install; it never skips:
//
//   ASSERT_TRUE(OracleInstalled("zint"));
//
// A shell command that the shell could not start (exit status 127) is
// reported the same way by CheckCommandFound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

struct TOracle {
  const char* Program;
  const char* Package;
};

inline constexpr TOracle kOracles[] = {
    {"ZXingReader", "zxing-cpp-tools"}, {"zbarimg", "zbar-tools"},       {"zint", "zint"},
    {"qpdf", "qpdf"},                   {"pdftotext", "poppler-utils"},  {"pdftoppm", "poppler-utils"},
    {"pdfinfo", "poppler-utils"},       {"cjpeg", "libjpeg-turbo-progs"}, {"djpeg", "libjpeg-turbo-progs"},
    {"convert", "imagemagick"},         {"import", "imagemagick"},       {"xdotool", "xdotool"},
    {"python3", "python3"},             {"lpstat", "cups-client"},       {"lpadmin", "cups-client"},
    {"ipptool", "cups-ipp-utils"},
};

// Whether aProgram is an executable file in a folder of the PATH.
inline bool ProgramOnPath(const std::string& aProgram) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && ::access((folder + "/" + aProgram).c_str(), X_OK) == 0) return true;
  return false;
}

// What to install to have aProgram.
inline std::string InstallHint(const std::string& aProgram) {
  for (const TOracle& oracle : kOracles)
    if (aProgram == oracle.Program)
      return aProgram + " is missing: install the Debian package " + oracle.Package + " (scripts/setup installs it)";
  return aProgram + " is missing (a program tests/Oracles.h does not list: add it with its package)";
}

// Success when aProgram is on the PATH; otherwise a failure naming the
// package to install.
inline ::testing::AssertionResult OracleInstalled(const std::string& aProgram) {
  if (ProgramOnPath(aProgram)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << InstallHint(aProgram);
}

// Fails the test, naming the package to install, when the shell could not
// start aCommand's program (it exits with 127 then); aStatus is the
// command's exit status.
inline void CheckCommandFound(const std::string& aCommand, int aStatus) {
  if (aStatus != 127) return;
  std::istringstream words(aCommand);
  std::string program;
  // The first word that sets no variable.
  while (words >> program && program.find('=') != std::string::npos) program.clear();
  std::erase(program, '\'');
  std::erase(program, '"');
  // A program named by its path is looked for there.
  const size_t slash = program.rfind('/');
  const bool found = slash == std::string::npos ? ProgramOnPath(program) : ::access(program.c_str(), X_OK) == 0;
  if (program.empty() || found) return;  // not the shell's "not found": the program itself answered 127
  ADD_FAILURE() << InstallHint(slash == std::string::npos ? program : program.substr(slash + 1))
                << "\n  (running: " << aCommand << ")";
}
