#pragma once
// The axis "the print target fails in the middle of a job", for every target
// a report prints to: the printer (a queue of the private CUPS server of
// private_cups.sh) and the files (PDF, delimited text, report text,
// archive). A target fails in one of two ways while its pages are made: its
// printer's queue is removed, or its disk fills up (for the printer, the
// disk its job is spooled on).
//
// A parameterised test takes its cases from TargetFailureCases() and makes
// one TFailingTarget per case, which the report prints to and which fails
// when the test says:
//
//   class MyTest : public ::testing::TestWithParam<TTargetFailureCase> {};
//   INSTANTIATE_TEST_SUITE_P(Targets, MyTest, ::testing::ValuesIn(TargetFailureCases()), TargetFailureName);
//
// A full disk is a small memory disk mounted in a private namespace
// (tests/report/output/SmallDisk.h): such a case starts as a test that
// mounts does.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "report/output/printers/ppPrinterList.h"
#include "tests/printing/PrivateCups.h"
#include "tests/report/output/SmallDisk.h"

enum class TTargetFailure { RemovedQueue, FullDisk };

struct TPrintTarget {
  const char* DeviceType;  // the report's DeviceType
  const char* Ext;         // the file's extension; empty for the printer
  bool IsPrinter() const { return *Ext == '\0'; }
};

struct TTargetFailureCase {
  TPrintTarget Target;
  TTargetFailure Failure;
  bool NeedsMounts() const { return Failure == TTargetFailure::FullDisk; }
};

// Every target a report prints to.
inline std::vector<TPrintTarget> PrintTargets() {
  return {{"Printer", ""}, {"PDF", "pdf"}, {"TextFile", "txt"}, {"ReportTextFile", "txt"}, {"ArchiveFile", "raf"}};
}

// Every target with each way it fails: a removed queue for the printer, a
// full disk for all of them.
inline std::vector<TTargetFailureCase> TargetFailureCases() {
  std::vector<TTargetFailureCase> cases;
  for (const TPrintTarget& target : PrintTargets()) {
    if (target.IsPrinter()) cases.push_back({target, TTargetFailure::RemovedQueue});
    cases.push_back({target, TTargetFailure::FullDisk});
  }
  return cases;
}

// "Printer_RemovedQueue", "PDF_FullDisk" ...: a case's name in a
// parameterised test.
inline std::string TargetFailureName(const ::testing::TestParamInfo<TTargetFailureCase>& aInfo) {
  return std::string(aInfo.param.Target.DeviceType) +
         (aInfo.param.Failure == TTargetFailure::RemovedQueue ? "_RemovedQueue" : "_FullDisk");
}

// One target made ready to fail, for the object's life. The printer prints
// to a cups-pdf queue of its own. With a full disk, the file (or the
// printer's spool file) goes to a small disk of its own, which also holds
// the job's temporary files ($TMPDIR, put back afterwards): every byte the
// job writes lands there.
class TFailingTarget {
 public:
  // aDisks: the folder to mount in (PrivateMountFolder()) for a full disk.
  TFailingTarget(const TTargetFailureCase& aCase, const char* aDisks) : case_(aCase) {
    if (aCase.NeedsMounts()) {
      disk_ = std::make_unique<TSmallDisk>(std::string(aDisks) + "/target", 256 * 1024);
      const char* tmp = ::getenv("TMPDIR");
      if (tmp) oldTmpDir_ = tmp;
      hadTmpDir_ = tmp != nullptr;
      ::setenv("TMPDIR", disk_->path.c_str(), 1);
    }
    if (aCase.Target.IsPrinter()) {
      name_ = aCase.Failure == TTargetFailure::RemovedQueue ? "RemovedMidJob" : "PDF";
      if (name_ != "PDF") AddPdfQueue(name_);
      ppGetPrinterList()->Refresh();
    } else {
      name_ = disk_->path + "/report." + aCase.Target.Ext;
    }
  }
  ~TFailingTarget() {
    if (case_.Failure == TTargetFailure::RemovedQueue) {
      if (!failed_) RemoveQueue(name_);
      ppGetPrinterList()->Refresh();
    }
    if (!disk_) return;
    if (hadTmpDir_) ::setenv("TMPDIR", oldTmpDir_.c_str(), 1);
    else ::unsetenv("TMPDIR");
  }
  TFailingTarget(const TFailingTarget&) = delete;
  TFailingTarget& operator=(const TFailingTarget&) = delete;

  bool Ready() const { return !disk_ || disk_->Mounted(); }
  // The printer's name, or the file's path.
  const std::string& Name() const { return name_; }
  // The small disk (nullptr unless the disk fills up).
  const TSmallDisk* Disk() const { return disk_.get(); }
  // What an error about the failure gives as its cause.
  std::string Cause() const {
    return case_.Failure == TTargetFailure::RemovedQueue ? "no longer known to the spooler" : "No space left on device";
  }
  // The queue goes, or the disk fills up.
  void Fail() {
    failed_ = true;
    if (case_.Failure == TTargetFailure::RemovedQueue) RemoveQueue(name_);
    else disk_->Fill();
  }

 private:
  TTargetFailureCase case_;
  std::unique_ptr<TSmallDisk> disk_;
  std::string name_;
  std::string oldTmpDir_;
  bool hadTmpDir_ = false;
  bool failed_ = false;
};
