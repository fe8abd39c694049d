#include "report/output/files/ppFilDev.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/core/ScopeGuard.h"
#include "platform/io/Files.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/files/ppFilDevArchive.h"
#include "report/output/files/ppFilDevReportText.h"
#include "report/output/pages/ppPage.h"
#include "report/output/devices/ppPublisher.h"

FOLIAN_IMPLEMENT_CLASS(TppStreamDevice, TppDevice, nullptr)

FOLIAN_IMPLEMENT_CLASS(TppFileDevice, TppStreamDevice, [](TClassBuilder<TppFileDevice>& b) {
  b.Property("FileName", &TppFileDevice::GetFileName, &TppFileDevice::SetFileName);
})

FOLIAN_IMPLEMENT_CLASS(TppTextFileDevice, TppFileDevice, [](TClassBuilder<TppTextFileDevice>& b) {
  b.Property("TextFileType", &TppTextFileDevice::GetTextFileType, &TppTextFileDevice::SetTextFileType)
      .Default(ftComma);
})

namespace {

// The file devices are found by name only, so this one object lists all of
// them: linking this file (the producer refers to it) brings in every kind.
struct TppFileDevicesRegistration {
  TppFileDevicesRegistration() { ppFileDevicesStartup(); }
  ~TppFileDevicesRegistration() {
    ppUnRegisterDevice(TppTextFileDevice::StaticClass());
    ppUnRegisterDevice(TppReportTextFileDevice::StaticClass());
    ppUnRegisterDevice(TppArchiveDevice::StaticClass());
  }
} fileDevicesRegistration;

}  // namespace

void ppFileDevicesStartup() {
  ppRegisterDevice<TppTextFileDevice>();
  ppRegisterDevice<TppReportTextFileDevice>();
  ppRegisterDevice<TppArchiveDevice>();
}

// ---- TppStreamDevice -----------------------------------------------------------------

TppStreamDevice::TppStreamDevice(TComponent* aOwner) : TppDevice(aOwner) {}

// The stream is not owned here; what a kind owns, it releases itself.
TppStreamDevice::~TppStreamDevice() = default;

void TppStreamDevice::StartJob() {
  if (GetBusy()) return;
  TppDevice::StartJob();
  if (!stream_) stream_ = CreateStream();
}

void TppStreamDevice::EndJob() {
  TppDevice::EndJob();
  if (stream_ && !closing_) {
    closing_ = true;
    const auto reset = ScopeExit([this] { closing_ = false; });
    CloseStream();
  }
}

void TppStreamDevice::CancelJob() {
  TppDevice::CancelJob();
  if (stream_ && !closing_) {
    closing_ = true;
    const auto reset = ScopeExit([this] { closing_ = false; });
    CloseStream();
  }
}

void TppStreamDevice::SetStream(TStream* aStream) {
  if (stream_ && stream_ != aStream) CloseStream();
  stream_ = aStream;
}

void TppStreamDevice::Write(const void* aBuffer, Integer aCount) {
  if (aCount <= 0 || !stream_) return;
  stream_->WriteBuffer(aBuffer, aCount);
}

// ---- TppFileDevice -------------------------------------------------------------------

TppFileDevice::TppFileDevice(TComponent* aOwner) : TppStreamDevice(aOwner) {}

// A device freed during a job leaves nothing behind: its output is discarded.
TppFileDevice::~TppFileDevice() { DiscardFile(); }

TStream* TppFileDevice::CreateStream() { return OpenFile(); }

TStream* TppFileDevice::OpenFile() {
  if (!createFile_) return nullptr;
  DiscardFile();
  // The output goes to a hidden file beside the target; the target is
  // replaced only when the job completes (CommitFile).
  std::filesystem::path target(fileName_);
  // A link is written through, as opening it would be: the file it names is
  // replaced (in that file's folder), the link stays.
  std::error_code error;
  for (int links = 0; std::filesystem::is_symlink(target, error); ++links) {
    const std::filesystem::path link = std::filesystem::read_symlink(target, error);
    if (error) RaiseUnableToOpen(fileName_, SysErrorMessage(error.value()));
    if (links == 40) RaiseUnableToOpen(fileName_, SysErrorMessage(ELOOP));
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  targetName_ = target.string();
  std::string folder = target.parent_path().string();
  if (folder.empty()) folder = ".";
  const std::string base = target.filename().string();
  // A name ending in "/" names a folder, which no file replaces.
  if (base.empty()) RaiseUnableToOpen(fileName_, SysErrorMessage(EISDIR));
  try {
    fileStream_ = std::make_unique<TTempFileStream>(folder, "." + base, ".tmp");
  } catch (const EStreamError& e) {
    RaiseUnableToOpen(fileName_, e.Reason());
  } catch (const std::exception&) {
    RaiseUnableToOpen(fileName_, std::string());
  }
  return fileStream_.get();
}

void TppFileDevice::CloseStream() {
  // A stream closed before the job commits is not a complete file.
  DiscardFile();
}

void TppFileDevice::DiscardFile() {
  if (!fileStream_) return;
  if (GetStream() == fileStream_.get()) DetachStream();
  const std::string tempName = fileStream_->GetFileName();
  fileStream_.reset();
  DeleteFile(tempName);
}

void TppFileDevice::CommitFile() {
  if (!fileStream_) return;
  if (GetStream() == fileStream_.get()) DetachStream();
  const std::unique_ptr<TTempFileStream> file = std::move(fileStream_);
  try {
    CommitTempFile(*file, targetName_);
  } catch (const EFCreateError& e) {
    RaiseUnableToOpen(fileName_, e.Reason());
  }
}

void TppFileDevice::RaiseUnableToOpen(const std::string& aFileName, const std::string& aReason) {
  throw EPrintError(MessageWithReason(ppLoadStrFormat(kStrUnableToOpenFile, {aFileName}), aReason));
}

EWriteError TppFileDevice::NamedWriteError(const EWriteError& aError, const std::string& aFileName) {
  const std::string text = "Unable to write file: ";
  if (aFileName.empty() || aError.Message().rfind(text, 0) == 0) return aError;
  return EWriteError(MessageWithReason(text + aFileName + ".", aError.Reason()), aError.Reason());
}

void TppFileDevice::FailJob() {
  jobFailed_ = true;
  DiscardFile();
}

void TppFileDevice::StartJob() {
  if (GetBusy()) return;
  jobFailed_ = false;
  try {
    TppStreamDevice::StartJob();
    UpdateStatus(static_cast<TppPage*>(nullptr));
  } catch (...) {
    // The job never started: nothing is written and the device is idle again.
    FailJob();
    TppStreamDevice::EndJob();
    throw;
  }
}

void TppFileDevice::ReceivePage(TppPage* aPage) {
  try {
    TppStreamDevice::ReceivePage(aPage);
    if (!GetBusy() || GetCancelled() || jobFailed_ || !GetPageIsRequested()) return;
    UpdateStatus(aPage);
    // Showing the status processes messages: a Cancel there has ended the job
    // and closed the file.
    if (GetCancelled() || !GetStream() || GetPageIsPreliminary()) return;
    WritePage(aPage);
  } catch (const EWriteError& e) {
    FailJob();
    throw NamedWriteError(e, fileName_);
  } catch (...) {
    FailJob();
    throw;
  }
}

void TppFileDevice::EndJob() {
  if (!GetBusy() || jobFailed_ || GetCancelled()) {
    DiscardFile();
    TppStreamDevice::EndJob();
    return;
  }
  try {
    CommitFile();
  } catch (...) {
    jobFailed_ = true;
    TppStreamDevice::EndJob();
    throw;
  }
  TppStreamDevice::EndJob();
}

void TppFileDevice::CancelJob() {
  TppStreamDevice::CancelJob();
  DiscardFile();
}

void TppFileDevice::SetFileName(const std::string& aValue) {
  if (GetBusy()) return;
  fileName_ = aValue;
}

void TppFileDevice::SetCreateFile(bool aValue) {
  if (GetBusy()) return;
  createFile_ = aValue;
}

void TppFileDevice::WriteBuffer(const void* aBuffer, Integer aCount) { Write(aBuffer, aCount); }

void TppFileDevice::UpdateStatus(TppPage* aPage) {
  ShowProgress(PageProgressText(aPage, aPage ? aPage->GetDocumentName() : std::string(), fileName_));
}

// ---- TppTextFileDevice ---------------------------------------------------------------

TppTextFileDevice::TppTextFileDevice(TComponent* aOwner) : TppFileDevice(aOwner) {}

std::string TppTextFileDevice::Description() const { return ppLoadStr(kStrTextFile); }

void TppTextFileDevice::SetTextFileType(TppFileType aValue) {
  if (GetBusy()) return;
  textFileType_ = aValue;
}

void TppTextFileDevice::WritePage(TppPage* aPage) {
  std::vector<TppDrawText*> texts;
  for (Integer i = 0; i < aPage->DrawCommandCount(); ++i) {
    auto* text = dynamic_cast<TppDrawText*>(aPage->DrawCommands(i));
    if (text && text->GetBandSave() && text->GetComponentSave()) texts.push_back(text);
  }
  // By band print, then by the text's place in the band's save list; equal
  // numbers keep their drawing order.
  std::stable_sort(texts.begin(), texts.end(), [](const TppDrawText* a, const TppDrawText* b) {
    if (a->GetBandSaveNo() != b->GetBandSaveNo()) return a->GetBandSaveNo() < b->GetBandSaveNo();
    return a->GetComponentSaveNo() < b->GetComponentSaveNo();
  });

  std::string separator;
  if (textFileType_ == ftComma)
    separator = ",";
  else if (textFileType_ == ftTab)
    separator = "\t";

  size_t i = 0;
  while (i < texts.size()) {
    const Integer bandSaveNo = texts[i]->GetBandSaveNo();
    std::string record;
    for (bool first = true; i < texts.size() && texts[i]->GetBandSaveNo() == bandSaveNo; ++i, first = false) {
      const TppDrawText* source = texts[i];
      std::string field = source->GetText();
      if (textFileType_ == ftFixedLength)
        field = ppPadText(field, source->GetSaveLength(), static_cast<Integer>(source->GetAlignment()));
      else if (textFileType_ == ftComma && field.find_first_of(", ") != std::string::npos)
        field = "\"" + field + "\"";
      if (onSaveText_) onSaveText_(this, source->GetSourceComponent(), field);
      if (!first) record += separator;
      record += field;
    }
    if (record.empty()) continue;
    const bool lastRecord = i >= texts.size();
    if (textFileType_ != ftCustom && !(lastRecord && aPage->GetLastPage())) record += "\r\n";
    Write(record.data(), static_cast<Integer>(record.size()));
  }
}
