#include "report/output/files/ppFilDevArchive.h"

#include <cstdint>
#include <limits>

#include "platform/core/ByteOrder.h"
#include "platform/io/Files.h"
#include "platform/rtti/Filer.h"
#include "report/model/types/ppTypes.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/output/pages/ppDrawCommand.h"
#include "report/output/pages/ppPage.h"

FOLIAN_IMPLEMENT_CLASS(TppArchiveDevice, TppFileDevice, nullptr)

namespace {

// Offsets and page numbers are stored as 32-bit signed integers.
void StoreInt32(unsigned char* aBytes, Int64 aValue) {
  if (aValue < std::numeric_limits<int32_t>::min() || aValue > std::numeric_limits<int32_t>::max())
    throw EPrintError("The archive file is too large: an offset exceeds 32 bits.");
  StoreLE32(aBytes, static_cast<uint32_t>(static_cast<int32_t>(aValue)));
}

}  // namespace

TppArchiveDevice::TppArchiveDevice(TComponent* aOwner) : TppFileDevice(aOwner) {}

TppArchiveDevice::~TppArchiveDevice() { FreeStaging(); }

std::string TppArchiveDevice::Description() const { return ppLoadStr(kStrArchiveFile); }

std::string TppArchiveDevice::GetStagingFileName() const {
  return staging_ ? staging_->GetFileName() : std::string();
}

void TppArchiveDevice::StartJob() {
  const bool wasBusy = GetBusy();
  TppFileDevice::StartJob();
  // A cancel during the start's status text closes the stream: nothing to do.
  if (wasBusy || !GetBusy() || GetCancelled() || !GetStream() || staging_) return;
  try {
    try {
      staging_ = std::make_unique<TTempFileStream>(ppGetTempPath(), "arc", ".tmp");
    } catch (const EFCreateError& e) {
      RaiseUnableToOpen(ppGetTempPath() + "arc????.tmp", e.Reason());
    }
    // The index follows D.
    GetStream()->SetPosition(4);
  } catch (...) {
    // As for a failed file start: nothing is written and the device is idle.
    FailJob();
    TppFileDevice::EndJob();
    throw;
  }
}

void TppArchiveDevice::WritePage(TppPage* aPage) {
  if (!staging_) return;
  // Only the last page keeps its outline command. The page may be the
  // publisher's cached one, so the command is dropped from a copy.
  TComponentPtr<TppPage> copy;
  TppPage* written = aPage;
  if (!aPage->GetLastPage() && aPage->GetOutlineDrawCommand()) {
    copy.reset(new TppPage(nullptr));
    copy->Assign(aPage);
    // Assign leaves the name, which the stream carries.
    copy->SetName(aPage->GetName());
    if (TppDrawCommand* outline = copy->GetOutlineDrawCommand()) {
      outline->SetPage(nullptr);
      outline->Free();
    }
    written = copy.get();
  }
  unsigned char entry[8];
  StoreInt32(entry, staging_->GetPosition());
  StoreInt32(entry + 4, aPage->GetAbsolutePageNo());
  WriteBuffer(entry, 8);
  WriteComponent(*staging_, written);
}

void TppArchiveDevice::EndJob() {
  if (staging_ && GetBusy() && GetStream() && !GetCancelled() && !GetJobFailed()) {
    try {
      TStream& archive = *GetStream();
      const Int64 dataOffset = archive.GetPosition();
      archive.CopyFrom(*staging_, 0);
      archive.SetPosition(0);
      unsigned char bytes[4];
      StoreInt32(bytes, dataOffset);
      archive.WriteBuffer(bytes, 4);
    } catch (const EWriteError& e) {
      FailJob();
      TppFileDevice::EndJob();
      throw NamedWriteError(e, GetFileName());
    } catch (...) {
      FailJob();
      TppFileDevice::EndJob();
      throw;
    }
  }
  FreeStaging();
  TppFileDevice::EndJob();
}

void TppArchiveDevice::FailJob() {
  FreeStaging();
  TppFileDevice::FailJob();
}

void TppArchiveDevice::CancelJob() {
  FreeStaging();
  TppFileDevice::CancelJob();
}

void TppArchiveDevice::FreeStaging() {
  if (!staging_) return;
  const std::string name = staging_->GetFileName();
  staging_.reset();
  DeleteFile(name);
}
