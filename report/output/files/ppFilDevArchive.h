#pragma once
// TppArchiveDevice ("ArchiveFile", ".raf") stores a report's finished pages,
// each with all its draw commands, in one archive file, so that they can be
// shown or printed later without generating the report again.
//
// The file (all integers 32-bit signed, little-endian):
//   offset 0      D, the offset of the page data: 4 + 8 x N for N pages
//   offset 4      N index entries in the order the pages came: the offset of
//                 the page's data relative to D, then its AbsolutePageNo
//   offset D      the pages one after another, each streamed as a component
//                 ("TPF0", the page's properties, its draw commands)
// A job without pages leaves 4 bytes holding 4.
//
// During a job the page data goes to a staging file in the temporary-files
// folder ("arcXXXX.tmp"); the job's end appends it behind the index. A
// cancelled or failed job deletes the staging file and discards the archive.
#include <memory>
#include <string>

#include "report/output/files/ppFilDev.h"

class TppArchiveDevice : public TppFileDevice {
  FOLIAN_CLASS(TppArchiveDevice, TppFileDevice)

 public:
  explicit TppArchiveDevice(TComponent* aOwner);
  // Deletes a staging file still open (the file device discards the archive).
  ~TppArchiveDevice() override;

  static std::string DeviceName() { return "ArchiveFile"; }
  std::string DefaultExt() const override { return "raf"; }
  std::string FileFilter() const override { return "Archive files|*.RAF|All files|*.*"; }
  std::string Description() const override;

  // The file device's start, then the staging file; EPrintError
  // "Unable to open file: <name>." with the system's reason when it cannot
  // be made.
  void StartJob() override;
  // Puts D, the index and the page data together, then commits the file.
  void EndJob() override;
  // Deletes the staging file, then the file device's cancel.
  void CancelJob() override;

  // The staging file during a job; empty otherwise.
  std::string GetStagingFileName() const;

 private:
  // Writes a requested, final page: its index entry to the archive and the
  // page to the staging file. The given page is never changed.
  void WritePage(TppPage* aPage) override;
  // Deletes the staging file too.
  void FailJob() override;
  // Closes and deletes the staging file, if any.
  void FreeStaging();

  std::unique_ptr<TTempFileStream> staging_;
};
