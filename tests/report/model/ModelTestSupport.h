#pragma once
// Fixtures shared by the report model tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "report/model/types/ppUtilsUnits.h"

// Stands in for a printer: 600 dpi across, 300 dpi down.
class TFakePrinter : public TObject {};

// Injects a screen of screenDpi pixels per inch and the fake printer's
// resolutions for each test, and takes them out again afterwards.
class ResolutionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ppSetScreenResolutionProvider([this] { return screenDpi; });
    ppSetPrinterResolutionProvider([](TObject* p, Integer& h, Integer& v) {
      if (!dynamic_cast<TFakePrinter*>(p)) return false;
      h = 600;
      v = 300;
      return true;
    });
  }
  void TearDown() override {
    ppSetScreenResolutionProvider(nullptr);
    ppSetPrinterResolutionProvider(nullptr);
  }

  Integer screenDpi = 96;
};

// A new folder /tmp/<prefix>-XXXXXX for each test, removed afterwards; TMPDIR
// (which the tests may change) is put back as it was.
class TempFolderTest : public ::testing::Test {
 protected:
  explicit TempFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override {
    std::string pattern = "/tmp/" + prefix_ + "-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    const char* old = std::getenv("TMPDIR");
    hadTmpDir = old != nullptr;
    if (old) oldTmpDir = old;
  }
  void TearDown() override {
    if (hadTmpDir) setenv("TMPDIR", oldTmpDir.c_str(), 1);
    else unsetenv("TMPDIR");
    std::filesystem::remove_all(folder);
  }

  std::string folder;
  std::string oldTmpDir;
  bool hadTmpDir = false;

 private:
  std::string prefix_;
};
