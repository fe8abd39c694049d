#pragma once
// Helpers for tests that run against the private CUPS server of
// tests/printing/private_cups.sh (see there for what it sets up).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The private server's folder; nullptr when the test does not run under
// private_cups.sh.
inline const char* PrivateCupsDir() { return std::getenv("FOLIAN_CUPS_DIR"); }

// Whether the server has the ippeveprinter queue "IPPEve"; aWhyNot says why not.
inline bool PrivateCupsHasIppEve(std::string* aWhyNot = nullptr) {
  const char* have = std::getenv("FOLIAN_CUPS_IPPEVE");
  if (have && std::string(have) == "1") return true;
  if (aWhyNot) {
    const char* why = std::getenv("FOLIAN_CUPS_IPPEVE_MISSING");
    *aWhyNot = why && *why ? why : "no IPPEve queue on this server";
  }
  return false;
}

// What aCommand writes to its standard output (run by the shell, with the
// environment of the test, so CUPS clients talk to the same server).
inline std::string CommandOutput(const std::string& aCommand) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(aCommand.c_str(), "r"), ::pclose);
  std::string out;
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

// The lines of aText, without their line ends; a last empty line dropped.
inline std::vector<std::string> LinesOf(const std::string& aText) {
  std::vector<std::string> lines;
  std::istringstream in(aText);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
