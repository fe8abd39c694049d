/*
 * Loads and saves report layouts as templates kept in a file, a database field or a stream, in
 * binary or text form. The file and database loads fetch the bytes into memory and pass them to
 * LoadFromStream, which finds the template, turns text into binary and reads the components. The
 * saves run inside RunSave, which brackets them with StartSave and EndSave, and get their bytes
 * from WriteTemplate. A load may overwrite the template's own settings, so StartLoad sets them
 * aside and EndLoad puts them back.
 */
#include "report/model/settings/ppTmplat.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/core/Conversions.h"
#include "platform/core/Messages.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Threads.h"
#include "platform/io/Files.h"
#include "platform/io/Streams.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/ObjectText.h"
#include "report/model/ppDB.h"
#include "report/model/ppUserInterface.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/types/ppUtilsStringIds.h"
#include "report/model/types/ppUtilsStrings.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFilerBufferSize = 1024;
// DetectFormat recognizes a template by one of these two openings. The 8-byte buffer in
// HasSignature must hold the longer one, so a new signature above 8 bytes needs a larger buffer.
constexpr char kTextSignature[] = "object";
constexpr char kBinarySignature[] = "TPF0";

// An empty name, a folder or a path that cannot be examined counts as no file; the error_code
// overload reports such failures without throwing.
bool FileExists(const std::string& aName) {
  std::error_code error;
  return !aName.empty() && fs::is_regular_file(aName, error);
}

// Whether aStream holds aSignature at aAt. A position where the signature
// would not fit inside the stream is no match, so a hostile offset never
// reads past the end.
bool HasSignature(TStream& aStream, Int64 aAt, const char* aSignature) {
  const Int64 length = static_cast<Int64>(std::strlen(aSignature));
  // For the 6-byte text signature in a 10-byte stream, 4 is the last position that passes. A
  // stream shorter than the signature makes the bound negative, which rejects the remaining
  // positions.
  if (aAt < 0 || aAt > aStream.GetSize() - length) return false;
  char bytes[8] = {};
  if (aStream.Seek(aAt, soBeginning) != aAt) return false;
  if (aStream.Read(bytes, length) != length) return false;
  return std::memcmp(bytes, aSignature, static_cast<size_t>(length)) == 0;
}

// Moves the stream's position while probing; DetectFormat puts it back.
bool HasTemplateAt(TStream& aStream, Int64 aAt) {
  return HasSignature(aStream, aAt, kTextSignature) || HasSignature(aStream, aAt, kBinarySignature);
}

// The busy cursor while it lives, when asked for.
class TBusyCursor {
 public:
  explicit TBusyCursor(bool aShow) : shown_(aShow) {
    if (shown_) ppUserInterface().SetBusy(true);
  }
  ~TBusyCursor() { Restore(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
  // May be called early and again by the destructor: clearing shown_ makes the second call do
  // nothing, so SetBusy(true) is matched by one SetBusy(false).
  void Restore() {
    if (shown_) ppUserInterface().SetBusy(false);
    shown_ = false;
  }

 private:
  bool shown_;
};

std::string LoadErrorText(Integer aId, const std::string& aName) { return ppLoadStr(aId) + " " + aName; }

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TppTemplateDBSettings, TPersistent, [](TClassBuilder<TppTemplateDBSettings>& b) {
  using T = TppTemplateDBSettings;
  // FolderID is not registered here, so streams do not carry it; Assign and the script table do.
  // Name and DataPipeline are read through setters that fire the change hooks.
  b.Property("DataPipeline", &T::GetDataPipeline, &T::SetDataPipeline);
  b.Property("Name", &T::GetName, &T::SetName);
  b.Property("NameField", &T::GetNameField, &T::SetNameField);
  b.Property("TemplateField", &T::GetTemplateField, &T::SetTemplateField);
})

FOLIAN_IMPLEMENT_CLASS(TppCustomTemplate, TPersistent, nullptr)

FOLIAN_IMPLEMENT_CLASS(TppTemplate, TppCustomTemplate, [](TClassBuilder<TppTemplate>& b) {
  using T = TppTemplate;
  b.Property("DatabaseSettings", &T::GetDatabaseSettings, &T::SetDatabaseSettings);
  b.Property("FileName", &T::GetFileName, &T::SetFileName);
  // Values equal to these defaults are not written, so they must agree with what a new template
  // starts with.
  b.Property("Offset", &T::GetOffset, &T::SetOffset).Default(0);
  b.Property("SaveTo", &T::GetSaveTo, &T::SetSaveTo).Default(stFile);
  b.Property("ShowBusyCursor", &T::GetShowBusyCursor, &T::SetShowBusyCursor).Default(true);
  b.Property("Format", &T::GetFormat, &T::SetFormat).Default(ftBinary);
})

// ---- TppTemplateDBSettings ---------------------------------------------------------------------

class TppTemplateDBSettings::TPipelineLink : public TComponent {
 public:
  // The settings are no component and cannot receive free notifications themselves; this ownerless
  // helper component receives them on their behalf.
  explicit TPipelineLink(TppTemplateDBSettings& aSettings) : TComponent(nullptr), settings_(aSettings) {}

 protected:
  void Notification(TComponent* aComponent, TOperation aOperation) override {
    TComponent::Notification(aComponent, aOperation);
    // Clears the pointer directly, not through SetDataPipeline, so onDataPipelineChange_ does not
    // fire when the pipeline is destroyed.
    if (aOperation == opRemove && aComponent == settings_.dataPipeline_) settings_.dataPipeline_ = nullptr;
  }

 private:
  TppTemplateDBSettings& settings_;
};

TppTemplateDBSettings::TppTemplateDBSettings() : pipelineLink_(std::make_unique<TPipelineLink>(*this)) {}

TppTemplateDBSettings::~TppTemplateDBSettings() {
  // Dropping the hook first keeps the following SetDataPipeline(nullptr) from calling back into an
  // owner that is going away. That call is still needed to withdraw the free notification while
  // pipelineLink_ exists.
  onDataPipelineChange_ = nullptr;
  SetDataPipeline(nullptr);
}

void TppTemplateDBSettings::SetDataPipeline(TppDataPipeline* aValue) {
  if (aValue == dataPipeline_) return;
  // The hook runs before the switch: it gets the new pipeline as argument while GetDataPipeline
  // still answers the old one. If it throws, the old pipeline stays set and linked.
  if (onDataPipelineChange_) onDataPipelineChange_(aValue);
  if (dataPipeline_) pipelineLink_->RemoveFreeNotification(dataPipeline_);
  dataPipeline_ = aValue;
  if (dataPipeline_) pipelineLink_->FreeNotification(dataPipeline_);
}

void TppTemplateDBSettings::SetName(const std::string& aValue) {
  name_ = aValue;
  // Fires even when the name is unchanged.
  if (onNameChange_) onNameChange_(this);
}

void TppTemplateDBSettings::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppTemplateDBSettings*>(aSource);
  if (!source) {
    TPersistent::Assign(aSource);
    return;
  }
  // The pipeline and the name go through their setters, so the free notification moves to the new
  // pipeline and the hooks run. The hooks themselves are not copied; they stay with the object
  // they were set on.
  SetDataPipeline(source->dataPipeline_);
  SetName(source->name_);
  nameField_ = source->nameField_;
  templateField_ = source->templateField_;
  folderID_ = source->folderID_;
}

// ---- TppCustomTemplate -------------------------------------------------------------------------

TppCustomTemplate::TppCustomTemplate(TComponent* aOwner)
    : owner_(aOwner), databaseSettings_(std::make_unique<TppTemplateDBSettings>()) {}

TppCustomTemplate::~TppCustomTemplate() = default;

void TppCustomTemplate::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppCustomTemplate*>(aSource);
  if (!source) {
    TPersistent::Assign(aSource);
    return;
  }
  // Copies values into the existing settings object, so two templates do not share one and the
  // hooks installed by TppTemplate survive. The owner is not copied.
  SetDatabaseSettings(source->databaseSettings_.get());
  SetFileName(source->fileName_);
  offset_ = source->offset_;
  saveTo_ = source->saveTo_;
  format_ = source->format_;
  showBusyCursor_ = source->showBusyCursor_;
}

std::string TppCustomTemplate::GetDescription() const {
  // The description is the file name for stFile and the record name otherwise; SetDescription
  // writes to the same place.
  return saveTo_ == stFile ? fileName_ : databaseSettings_->GetName();
}

void TppCustomTemplate::SetDescription(const std::string& aValue) {
  if (saveTo_ == stFile)
    SetFileName(aValue);
  else
    databaseSettings_->SetName(aValue);
}

void TppCustomTemplate::SetDatabaseSettings(TppTemplateDBSettings* aValue) {
  // The caller keeps aValue; null is ignored.
  if (aValue) databaseSettings_->Assign(aValue);
}

bool TppCustomTemplate::HasDatabaseSettings() {
  // The record name is not tested: a pipeline and both field names are enough.
  return databaseSettings_->GetDataPipeline() && !databaseSettings_->GetTemplateField().empty() &&
         !databaseSettings_->GetNameField().empty();
}

// ---- TppTemplate: settings ------------------------------------------------------------------------

TppTemplate::TppTemplate(TComponent* aOwner) : TppCustomTemplate(aOwner) {
  // Both hooks capture this, so they must not outlive the TppTemplate part of the object; the
  // destructor removes them.
  GetDatabaseSettings()->SetOnNameChange([this](TObject*) { SourceNameChanged(); });
  GetDatabaseSettings()->SetOnDataPipelineChange([this](TppDataPipeline* aPipeline) { DataPipelineChanged(aPipeline); });
}

TppTemplate::~TppTemplate() {
  // The settings object belongs to the base class and is destroyed after this destructor, where
  // its hooks would reach a template already half gone.
  GetDatabaseSettings()->SetOnNameChange(nullptr);
  GetDatabaseSettings()->SetOnDataPipelineChange(nullptr);
}

TComponent* TppTemplate::GetRoot() const {
  TComponent* owner = GetOwner();
  if (!owner) return nullptr;
  // For an owner that sits on a form, the root is the form; an owner without an owner of its own
  // is the root itself. Reader and writer both use this root.
  return owner->Owner() ? owner->Owner() : owner;
}

void TppTemplate::SetFileName(const std::string& aValue) {
  TppCustomTemplate::SetFileName(aValue);
  // The same notice follows a change of the record name, through the hook set in the constructor.
  SourceNameChanged();
}

bool TppTemplate::HasDatabaseSettings() {
  if (!TppCustomTemplate::HasDatabaseSettings()) return false;
  TppTemplateDBSettings* settings = GetDatabaseSettings();
  // The base check has already made sure that there is a pipeline to ask. Missing settings answer
  // False, but a template field of an unsuitable type raises an exception.
  const TppDataType type = settings->GetDataPipeline()->GetFieldDataType(settings->GetTemplateField());
  if (type != dtString && type != dtBLOB && type != dtMemo) throw ETemplateSaveError(ppLoadStr(kStrTemplateFieldType));
  return true;
}

bool TppTemplate::IsReadOnly() {
  // A file that does not exist yet is not read-only, so a first save can create it.
  if (!FileExists(GetFileName())) return false;
  // The mode bits, not whether this process may write: a privileged
  // process may write anything, and the file still says it is not to be
  // changed.
  std::error_code error;
  const fs::perms perms = fs::status(GetFileName(), error).permissions();
  if (error) return false;
  // One write bit is enough to make the file writable here: mode 0444 is read-only, 0644 and 0464
  // are not.
  return (perms & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) == fs::perms::none;
}

// ---- TppTemplate: hooks -----------------------------------------------------------------------------

void TppTemplate::DoBeforeLoad(TStream* aStream) {
  if (BeforeLoad) BeforeLoad(this, aStream);
}

void TppTemplate::DoAfterSave(TStream* aStream) {
  // The save methods call this within the write step of RunSave, so an exception from a handler
  // makes the save fail.
  if (AfterSave) AfterSave(this, aStream);
  if (NotifyExplorer && OnExplorerAfterSave) OnExplorerAfterSave(this, aStream);
}

void TppTemplate::ReaderSetName(TReader& /*aReader*/, TComponent* aComponent, std::string& /*aName*/) {
  // Remembers the component being named until LoadFromStream clears it; the name itself is left as
  // it is.
  readComponent_ = aComponent;
}

void TppTemplate::ReaderFindMethod(TReader& /*aReader*/, const std::string& /*aMethodName*/, TMethod& /*aMethod*/,
                                   bool& /*aError*/) {
  // A designer could offer handlers the root does not publish yet; without
  // one (GetMethodFinder answers nullptr) an unknown handler stays an error.
}

void TppTemplate::ReaderError(TReader& /*aReader*/, const std::string& aMessage, bool& aHandled) {
  // Set by an earlier "all" answer in the same load; LoadFromStream resets it, so the next load
  // asks again.
  if (ignoreErrors_) {
    aHandled = true;
    return;
  }
  IppTemplateErrorDialog* dialog =
      ppCreateDialog<IppTemplateErrorDialog>(ppTemplateErrorDialogClass, TppDialogOwner::Application, false);
  // Nobody to ask: the error ends the load.
  if (!dialog) return;
  // Frees the dialog on the Cancel return as well as at the end.
  const ScopeExit freeDialog([dialog] { dialog->FormComponent()->Free(); });
  dialog->SetLanguageIndex(languageIndex_);
  dialog->SetErrorMessage(aMessage + "\n" + ppLoadStr(kStrIgnoreErrorAndContinue));
  const TModalResult answer = dialog->ShowModal();
  // Cancel leaves aHandled untouched, so the error ends the load. Other answers skip this error,
  // and mrAll also skips the ones that follow.
  if (answer == mrCancel) return;
  if (answer == mrAll) ignoreErrors_ = true;
  aHandled = true;
}

bool TppTemplate::StartLoad() {
  if (!savedSettings_) savedSettings_ = std::make_unique<TppCustomTemplate>(GetOwner());
  // Keeps a copy of the settings as they are before DetectFormat overwrites Offset and Format.
  // Answering False instead of True would make LoadFromStream return without reading.
  savedSettings_->Assign(this);
  return true;
}

void TppTemplate::EndLoad(bool /*aSuccess*/) {
  if (!savedSettings_) return;
  // Taking the copy out of the member first makes a repeated EndLoad do nothing and frees the copy
  // even if Assign throws. The settings go back after a successful load too.
  const std::unique_ptr<TppCustomTemplate> saved = std::move(savedSettings_);
  Assign(saved.get());
}

// ---- TppTemplate: loading ---------------------------------------------------------------------------

void TppTemplate::Load() {
  if (GetSaveTo() == stDatabase)
    LoadFromDatabase();
  else
    LoadFromFile();
}

void TppTemplate::LoadFromFile() {
  // Thrown before StartLoad, so a missing file leaves the settings untouched and runs no load
  // hook.
  if (!FileExists(GetFileName())) throw ETemplateLoadError(LoadErrorText(kStrFileNotFound, GetFileName()));
  TMemoryStream stream;
  stream.LoadFromFile(GetFileName());
  stream.SetPosition(0);
  LoadFromStream(&stream);
}

bool TppTemplate::FindRecord() {
  TppTemplateDBSettings* settings = GetDatabaseSettings();
  bool found = false;
  bool asked = false;
  if (OnFindRecord) {
    // The handler must leave the pipeline on the record it reports, because the callers then read
    // or edit the current record.
    found = OnFindRecord(this, settings->GetName());
    asked = true;
  }
  if (NotifyExplorer && OnExplorerFindRecord) {
    // The explorer's answer replaces the one from OnFindRecord: True followed by False means not
    // found. Locate is used when neither handler was called.
    found = OnExplorerFindRecord(this, settings->GetName());
    asked = true;
  }
  if (asked) return found;
  return settings->GetDataPipeline()->Locate(settings->GetNameField(), Variant(settings->GetName()),
                                             TppLocateOptions{TppLocateOption::CaseInsensitive});
}

void TppTemplate::LoadFromDatabase() {
  TppTemplateDBSettings* settings = GetDatabaseSettings();
  TppDataPipeline* pipeline = settings->GetDataPipeline();
  const std::string notFound = LoadErrorText(kStrRecordNotFound, settings->GetName());
  if (!pipeline) throw ETemplateLoadError(notFound);
  // Opened before HasDatabaseSettings, which asks the pipeline for the field's data type.
  if (!pipeline->Active()) pipeline->Open();
  if (!HasDatabaseSettings() || !FindRecord()) throw ETemplateLoadError(notFound);
  TMemoryStream stream;
  try {
    const std::string& field = settings->GetTemplateField();
    std::string fileName;
    // A string field may hold either the name of a template file or the template itself. When the
    // string names an existing file, that file is loaded; otherwise the field's content is taken.
    // For other types fileName stays empty and the content is used.
    if (pipeline->GetFieldDataType(field) == dtString) fileName = pipeline->GetFieldAsString(field);
    if (FileExists(fileName))
      stream.LoadFromFile(fileName);
    else
      pipeline->GetFieldAsStream(field, &stream);
  } catch (const Exception&) {
    // Replaces the cause of a failed read with one general message. LoadFromStream runs outside
    // this try block, so its errors reach the caller unchanged.
    throw ETemplateLoadError(ppLoadStr(kStrTemplateDatabaseReadError));
  }
  stream.SetPosition(0);
  LoadFromStream(&stream);
}

void TppTemplate::DetectFormat(TStream& aStream) {
  const Int64 start = aStream.GetPosition();
  // Puts the position back on the exception path too.
  const ScopeExit restore([&aStream, start] { aStream.SetPosition(start); });
  Int64 offset = GetOffset();
  // The candidates are tried in turn: the configured offset, the start of the stream, then a
  // position stored in the first four bytes. A negative offset goes straight to the second.
  if (offset < 0 || !HasTemplateAt(aStream, start + offset)) {
    if (HasTemplateAt(aStream, 0)) {
      offset = 0;
    } else {
      // A container may keep the template's position in its first four
      // bytes (little-endian).
      offset = -1;
      unsigned char bytes[4];
      if (aStream.Seek(0, soBeginning) == 0 && aStream.Read(bytes, 4) == 4) {
        // The bytes 16, 0, 0, 0 give 16, and 0, 1, 0, 0 give 256. Zero and negative results are
        // refused by the test below, as is a position without a signature.
        const int32_t at = static_cast<int32_t>(uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 |
                                                uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24);
        if (at > 0 && HasTemplateAt(aStream, at)) offset = at;
      }
    }
  }
  TppFormatType format;
  // An offset of -1 matches neither signature and so ends in EInvalidTemplateError.
  if (HasSignature(aStream, offset, kTextSignature))
    format = ftASCII;
  else if (HasSignature(aStream, offset, kBinarySignature))
    format = ftBinary;
  else
    throw EInvalidTemplateError(ppLoadStr(kStrInvalidTemplateFormat));
  // LoadFromStream continues with these detected values; EndLoad later brings back the configured
  // ones.
  SetOffset(static_cast<Integer>(offset));
  SetFormat(format);
}

void TppTemplate::LoadFromStream(TStream* aStream) {
  ignoreErrors_ = false;
  try {
    // False ends the load quietly, with neither EndLoad nor the AfterLoad hooks.
    if (!StartLoad()) return;
  } catch (...) {
    // What StartLoad set aside goes back.
    EndLoad(false);
    throw;
  }
  TBusyCursor busy(GetShowBusyCursor());
  const auto forget = [this] {
    readComponent_ = nullptr;
    renamed_.clear();
  };
  try {
    renamed_.clear();
    // Runs before DetectFormat, so a handler can still change the stream or the Offset that are
    // about to be examined.
    DoBeforeLoad(aStream);
    DetectFormat(*aStream);
    TMemoryStream copy;
    // The reading below works on a private copy that starts at the template, so a header in front
    // of it is left out.
    aStream->SetPosition(GetOffset());
    const Int64 rest = aStream->GetSize() - aStream->GetPosition();
    if (rest > 0) copy.CopyFrom(*aStream, rest);
    StreamRead(&copy);
    // StreamRead may have moved the position, and both the text conversion and the reader start
    // from it.
    copy.SetPosition(0);
    TMemoryStream converted;
    TMemoryStream* binary = &copy;
    if (GetFormat() == ftASCII) {
      BeforeTextConversion();
      ObjectTextToBinary(copy, converted);
      // The same framing as a binary template: the list of roots ends.
      TWriter writer(converted, kFilerBufferSize);
      writer.Root = GetRoot();
      writer.WriteListEnd();
      converted.SetPosition(0);
      binary = &converted;
    }
    TReader reader(*binary, kFilerBufferSize);
    reader.OnSetName = [this](TReader& r, TComponent* c, std::string& n) { ReaderSetName(r, c, n); };
    reader.OnFindMethod = [this](TReader& r, const std::string& n, TMethod& m, bool& e) { ReaderFindMethod(r, n, m, e); };
    reader.OnReferenceName = [this](TReader& r, std::string& n) { ReaderReferenceName(r, n); };
    // The user is asked only on the main thread; a worker's read errors end
    // its load.
    if (IsMainThread())
      reader.OnError = [this](TReader& r, const std::string& m, bool& h) { ReaderError(r, m, h); };
    // Held during ReadComponents and CheckRead, and released when the try block is left, before
    // EndLoad and the AfterLoad hooks run.
    const TNameSpaceWriteLock nameSpace;
    TComponent* root = GetRoot();
    reader.ReadComponents(root, nullptr, [this](TComponent* c) { ComponentRead(c); });
    // Inside the try block, so a result it refuses by throwing is handled like a read error.
    CheckRead();
  } catch (...) {
    forget();
    // EndLoad comes before DoAfterLoad, so the handlers see the settings restored even after a
    // failed load.
    EndLoad(false);
    DoAfterLoad();
    throw;
  }
  forget();
  // Taking what was read may still fail (EndLoad then gives back what it had).
  const ScopeExit afterLoad([this] { DoAfterLoad(); });
  EndLoad(true);
}

void TppTemplate::DoAfterLoad() {
  // The handlers get the template's owner, unlike BeforeLoad, which gets the template; they are
  // not told whether the load succeeded.
  if (AfterLoad) AfterLoad(GetOwner());
  if (NotifyExplorer && OnExplorerAfterLoad) OnExplorerAfterLoad(GetOwner());
}

// ---- TppTemplate: saving ------------------------------------------------------------------------------

void TppTemplate::WriteTemplate(TStream& aStream) {
  // The layout is first written in binary form whatever the Format; for ftASCII that result is
  // then converted to text.
  TMemoryStream binary;
  {
    TWriter writer(binary, kFilerBufferSize);
    writer.Root = GetRoot();
    // The signature is what DetectFormat looks for, and the list end after the component closes
    // the list of roots that ReadComponents reads.
    writer.WriteSignature();
    writer.WriteComponent(GetOwner());
    writer.WriteListEnd();
  }
  TMemoryStream text;
  TMemoryStream* data = &binary;
  if (GetFormat() == ftASCII) {
    binary.SetPosition(0);
    ObjectBinaryToText(binary, text);
    data = &text;
  }
  // With Offset 16 and the stream at position 0, the first template byte lands at 16, where a load
  // with the same Offset looks first. Zero and negative offsets skip nothing.
  if (GetOffset() > 0) aStream.Seek(GetOffset(), soCurrent);
  data->SetPosition(0);
  aStream.CopyFrom(*data, data->GetSize());
}

void TppTemplate::RunSave(const std::function<void()>& aWrite, bool aBusyCursor) {
  // False ends the save quietly. Once StartSave has answered True, EndSave follows on success and
  // on failure.
  if (!StartSave()) return;
  try {
    if (BeforeSave) BeforeSave(GetOwner());
  } catch (...) {
    // A BeforeSave handler can stop the save by throwing; nothing has been written at this point.
    EndSave(false);
    throw;
  }
  TBusyCursor busy(aBusyCursor);
  try {
    aWrite();
  } catch (...) {
    // A failed save is no save: the layout stays modified.
    busy.Restore();
    EndSave(false);
    throw;
  }
  // The cursor is back to normal before EndSave runs. EndSave(true) stands outside the try block,
  // so an exception from it does not lead to a second EndSave(false).
  busy.Restore();
  EndSave(true);
}

void TppTemplate::Save() {
  if (GetSaveTo() == stDatabase)
    SaveToDatabase();
  else
    SaveToFile();
}

void TppTemplate::WriteFile(TMemoryStream& aStream) {
  // The new file is written beside the old one and takes its place only when
  // complete; a link is written through to the file it names.
  const std::string& fileName = GetFileName();
  fs::path target(fileName);
  std::error_code error;
  // A link that cannot be resolved, such as one whose file is gone, keeps its own path as the
  // target.
  if (fs::is_symlink(target, error)) {
    const fs::path resolved = fs::canonical(target, error);
    if (!error) target = resolved;
  }
  std::string folder = target.parent_path().string();
  // A bare name such as "a.rtm" has no parent path, so the current folder is used. The temporary
  // file's name is built from ".a.rtm" and ".tmp".
  if (folder.empty()) folder = ".";
  try {
    TTempFileStream file(folder, "." + target.filename().string(), ".tmp");
    try {
      aStream.SetPosition(0);
      file.CopyFrom(aStream, aStream.GetSize());
    } catch (...) {
      // The incomplete temporary file is closed and then removed; the old file has not been
      // touched yet.
      file.Close();
      DeleteFile(file.GetFileName());
      throw;
    }
    CommitTempFile(file, target.string());
  } catch (const EStreamError& e) {
    // Whichever step failed (making the hidden file beside it, writing it,
    // putting it in place), the user hears of the file they chose and why.
    const std::string reason = e.Reason().empty() ? e.Message() : e.Reason();
    throw EFCreateError(Format(msg::FCreateError, {fileName, reason}), reason);
  }
}

void TppTemplate::SaveToFile() {
  RunSave(
      [this] {
        TMemoryStream stream;
        WriteTemplate(stream);
        if (stream.GetSize() == 0) return;
        stream.SetPosition(0);
        // The handlers get the finished template while it is still in memory, so what they change
        // in the stream goes into the file.
        DoAfterSave(&stream);
        // Checked here because on POSIX systems replacing a file needs write access to its folder,
        // not to the file itself. The exception makes RunSave report a failed save.
        if (IsReadOnly()) throw ETemplateSaveError(ppLoadStr(kStrFileIsReadOnly));
        WriteFile(stream);
      },
      GetShowBusyCursor());
}

void TppTemplate::SaveToDatabase() {
  // Incomplete database settings end the call before StartSave, so no save hook runs.
  if (!HasDatabaseSettings()) return;
  RunSave(
      [this] {
        TMemoryStream stream;
        WriteTemplate(stream);
        if (stream.GetSize() == 0) return;
        stream.SetPosition(0);
        TppTemplateDBSettings* settings = GetDatabaseSettings();
        TppDataPipeline* pipeline = settings->GetDataPipeline();
        if (!pipeline->Active()) pipeline->Open();
        // A record that is found is edited in place; otherwise a new one gets the name in
        // NameField, so that the next FindRecord can locate it.
        if (FindRecord()) {
          pipeline->Edit();
        } else {
          pipeline->Insert();
          pipeline->SetFieldValue(settings->GetNameField(), Variant(settings->GetName()));
        }
        // Runs while the record is being edited or inserted and before the field is filled, so
        // changes a handler makes to the stream are stored.
        DoAfterSave(&stream);
        // A handler may have moved the position, and the field is to be filled from the first
        // byte.
        stream.SetPosition(0);
        pipeline->SetFieldFromStream(settings->GetTemplateField(), &stream);
        pipeline->Post();
      },
      GetShowBusyCursor());
}

void TppTemplate::SaveToStream(TStream* aStream) {
  RunSave(
      [this, aStream] {
        // A header the stream holds already is skipped, not overwritten.
        WriteTemplate(*aStream);
        // The template is already in the caller's stream here, and the position stands behind its
        // last byte.
        DoAfterSave(aStream);
      },
      false);
}

void TppTemplate::New() {
  // Creates or clears nothing itself: the work of starting a new template is left to the handlers.
  if (OnNewTemplate) OnNewTemplate(this);
  if (NotifyExplorer && OnExplorerNewTemplate) OnExplorerNewTemplate(this);
}

// ---- script bridges -------------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppTemplateDBSettingsRTTI, TraTObjectRTTI, nullptr)
FOLIAN_IMPLEMENT_CLASS(TraTppCustomTemplateRTTI, TraTObjectRTTI, nullptr)
FOLIAN_IMPLEMENT_CLASS(TraTppTemplateRTTI, TraTppCustomTemplateRTTI, nullptr)

const TraMemberTable& TraTppTemplateDBSettingsRTTI::Members() {
  using S = TppTemplateDBSettings;
  // Built on the first call and shared by later ones; the language makes this first initialization
  // thread-safe.
  static const TraMemberTable table =
      TraMembersOf<S>()
          .Property("DataPipeline", &S::GetDataPipeline, &S::SetDataPipeline).Listed()
          .Property("FolderID", &S::GetFolderID, &S::SetFolderID).Listed()
          .Property("Name", &S::GetName, &S::SetName).Listed()
          .Property("NameField", &S::GetNameField, &S::SetNameField).Listed()
          .Property("TemplateField", &S::GetTemplateField, &S::SetTemplateField).Listed()
          .Table();
  return table;
}

const TraMemberTable& TraTppCustomTemplateRTTI::Members() {
  using T = TppCustomTemplate;
  // DatabaseSettings, Description and Owner are given without a setter, so scripts can read but
  // not assign them. The pipeline and field names remain reachable through the DatabaseSettings
  // object.
  static const TraMemberTable table =
      TraMembersOf<T>()
          .Property("DatabaseSettings", &T::GetDatabaseSettings).Listed()
          .Property("Description", [](T& t) { return t.GetDescription(); }).Listed()
          .Property("FileName", &T::GetFileName, [](T& t, const std::string& v) { t.SetFileName(v); }).Listed()
          .Property("Format", &T::GetFormat, &T::SetFormat).Listed()
          .Property("Offset", &T::GetOffset, &T::SetOffset).Listed()
          .Property("Owner", [](T& t) { return t.GetOwner(); }).Listed()
          .Property("SaveTo", &T::GetSaveTo, &T::SetSaveTo).Listed()
          .Table();
  return table;
}

const TraMemberTable& TraTppTemplateRTTI::Members() {
  using T = TppTemplate;
  // Root and ReadOnly are worked out at the moment of reading, so ReadOnly reflects the file's
  // current mode bits. The stream methods are not offered to scripts.
  static const TraMemberTable table =
      TraMembersOf<T>()
          .Property("FileExtension", &T::GetFileExtension, &T::SetFileExtension).Listed()
          .Property("FileFilter", &T::GetFileFilter, &T::SetFileFilter).Listed()
          .Property("Root", [](T& t) { return t.GetRoot(); }).Listed()
          .Property("ReadOnly", [](T& t) { return t.IsReadOnly(); }).Listed()
          .Method("LoadFromDatabase", [](T& t, TraParamList&) { t.LoadFromDatabase(); }).Listed()
          .Method("LoadFromFile", [](T& t, TraParamList&) { t.LoadFromFile(); }).Listed()
          .Method("New", [](T& t, TraParamList&) { t.New(); }).Listed()
          .Method("SaveToDatabase", [](T& t, TraParamList&) { t.SaveToDatabase(); }).Listed()
          .Method("SaveToFile", [](T& t, TraParamList&) { t.SaveToFile(); }).Listed()
          .Table();
  return table;
}

// ---- registration ----------------------------------------------------------------------------------------

namespace {
// Registers the database settings class for as long as this static object lives; the two template
// classes are not registered here.
struct TppTemplateRegistration {
  TppTemplateRegistration() { RegisterClass(TppTemplateDBSettings::StaticClass()); }
  ~TppTemplateRegistration() { UnRegisterClass(TppTemplateDBSettings::StaticClass()); }
} templateRegistration;
const TraRegistration<TraTppTemplateDBSettingsRTTI, TraTppCustomTemplateRTTI, TraTppTemplateRTTI>
    templateRTTIRegistration;
}  // namespace
