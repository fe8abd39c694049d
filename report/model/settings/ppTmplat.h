#pragma once
// Layout templates: a component's whole layout kept outside the form
// resource, in a file, a field of a database record or any stream, and
// loaded back into the live component.
//
// - TppTemplateDBSettings: the record that holds a template (the pipeline
//   it is reached through, its name, the field holding names and the field
//   holding the layout).
// - TppCustomTemplate: the settings (DatabaseSettings, FileName, Offset,
//   SaveTo, ShowBusyCursor, Format).
// - TppTemplate: publishes them and loads and saves: the layout is the
//   component stream of the owner, binary ("TPF0") or text ("object"),
//   after an optional header of Offset bytes the template leaves alone.
//   What a load does to the owner is left to the hooks a descendant
//   overrides (TppReportTemplate, with the report).
//
// A template's stream is untrusted: every probe and read is bounded, and a
// damaged layout raises (EInvalidTemplateError, or the reader's error)
// without touching anything beyond what the hooks restore.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtti/Component.h"
#include "report/model/scripting/ppRTTIMembers.h"
#include "report/model/types/ppTypes.h"

class TppDataPipeline;
class TReader;
class TMemoryStream;
class TStream;

// A template could not be found or read (file, record, database field).
FOLIAN_DECLARE_EXCEPTION(ETemplateLoadError, EFolianError)
// A stream holds no template at any position tried.
FOLIAN_DECLARE_EXCEPTION(EInvalidTemplateError, EFolianError)
// A template cannot be stored there (read-only file, unsuitable field).
FOLIAN_DECLARE_EXCEPTION(ETemplateSaveError, EFolianError)

class TppTemplateDBSettings : public TPersistent {
  FOLIAN_CLASS(TppTemplateDBSettings, TPersistent)

 public:
  TppTemplateDBSettings();
  ~TppTemplateDBSettings() override;

  // Copies DataPipeline and Name through their setters, then NameField,
  // TemplateField and FolderID, from another TppTemplateDBSettings; other
  // sources raise EConvertError.
  void Assign(const TPersistent* aSource) override;

  // The pipeline the template's record is reached through. Not owned: a
  // pipeline that is freed leaves the settings (DataPipeline becomes nullptr).
  TppDataPipeline* GetDataPipeline() const { return dataPipeline_; }
  // The pipeline-changed notice is told first, while the old pipeline is
  // still stored.
  void SetDataPipeline(TppDataPipeline* aValue);
  Integer GetFolderID() const { return folderID_; }
  void SetFolderID(Integer aValue) { folderID_ = aValue; }
  const std::string& GetName() const { return name_; }
  // Stores, then the name-changed notice.
  void SetName(const std::string& aValue);
  const std::string& GetNameField() const { return nameField_; }
  void SetNameField(const std::string& aValue) { nameField_ = aValue; }
  const std::string& GetTemplateField() const { return templateField_; }
  void SetTemplateField(const std::string& aValue) { templateField_ = aValue; }

  // The change notices (the owning template installs them).
  void SetOnNameChange(std::function<void(TObject*)> aValue) { onNameChange_ = std::move(aValue); }
  void SetOnDataPipelineChange(std::function<void(TppDataPipeline*)> aValue) {
    onDataPipelineChange_ = std::move(aValue);
  }

 private:
  // Hears of the pipeline's freeing (a persistent gets no free notices).
  class TPipelineLink;

  std::unique_ptr<TPipelineLink> pipelineLink_;
  TppDataPipeline* dataPipeline_ = nullptr;
  std::string name_;
  std::string nameField_;
  std::string templateField_;
  Integer folderID_ = 0;
  std::function<void(TObject*)> onNameChange_;
  std::function<void(TppDataPipeline*)> onDataPipelineChange_;
};

class TppCustomTemplate : public TPersistent {
  FOLIAN_CLASS(TppCustomTemplate, TPersistent)

 public:
  // aOwner: the object whose layout the template keeps (not owned).
  explicit TppCustomTemplate(TComponent* aOwner);
  ~TppCustomTemplate() override;

  // Copies the database settings, FileName, Offset, SaveTo, Format and
  // ShowBusyCursor from another TppCustomTemplate; other sources raise
  // EConvertError.
  void Assign(const TPersistent* aSource) override;

  // FileName when the template lives in a file, else the database Name.
  virtual std::string GetDescription() const;
  // Stores into FileName or the database Name by SaveTo.
  virtual void SetDescription(const std::string& aValue);
  // The pipeline, TemplateField and NameField are all set.
  virtual bool HasDatabaseSettings();

  TComponent* GetOwner() const { return owner_; }
  TppTemplateDBSettings* GetDatabaseSettings() const { return databaseSettings_.get(); }
  // Copies aValue (nothing for nullptr).
  virtual void SetDatabaseSettings(TppTemplateDBSettings* aValue);
  const std::string& GetFileName() const { return fileName_; }
  virtual void SetFileName(const std::string& aValue) { fileName_ = aValue; }
  Integer GetOffset() const { return offset_; }
  void SetOffset(Integer aValue) { offset_ = aValue; }
  TppSaveToType GetSaveTo() const { return saveTo_; }
  void SetSaveTo(TppSaveToType aValue) { saveTo_ = aValue; }
  bool GetShowBusyCursor() const { return showBusyCursor_; }
  void SetShowBusyCursor(bool aValue) { showBusyCursor_ = aValue; }
  TppFormatType GetFormat() const { return format_; }
  void SetFormat(TppFormatType aValue) { format_ = aValue; }

 private:
  TComponent* owner_ = nullptr;
  std::unique_ptr<TppTemplateDBSettings> databaseSettings_;
  std::string fileName_;
  Integer offset_ = 0;
  TppSaveToType saveTo_ = stFile;
  bool showBusyCursor_ = true;
  TppFormatType format_ = ftBinary;
};

// OnFindRecord(Sender, aName): whether the record of that name is current.
using TppTemplateFindRecordEvent = TEventOf<bool(TObject* Sender, const std::string& aName)>;
// BeforeLoad and AfterSave (Sender, aStream): the whole stream, header included.
using TppTemplateStreamEvent = TEventOf<void(TObject* Sender, TStream* aStream)>;

// Publishes the settings; loads and saves the owner's layout.
class TppTemplate : public TppCustomTemplate {
  FOLIAN_CLASS(TppTemplate, TppCustomTemplate)

 public:
  explicit TppTemplate(TComponent* aOwner);
  ~TppTemplate() override;

  // ---- where and what ---------------------------------------------------------------------
  // The component that owns what a load reads and names are resolved in:
  // the owner's owner.
  virtual TComponent* GetRoot() const;
  const std::string& GetFileExtension() const { return fileExtension_; }
  void SetFileExtension(const std::string& aValue) { fileExtension_ = aValue; }
  const std::string& GetFileFilter() const { return fileFilter_; }
  void SetFileFilter(const std::string& aValue) { fileFilter_ = aValue; }
  Integer GetLanguageIndex() const { return languageIndex_; }
  void SetLanguageIndex(Integer aValue) { languageIndex_ = aValue; }
  // Also tells SourceNameChanged.
  void SetFileName(const std::string& aValue) override;
  // Also refuses a template field that cannot hold a template:
  // ETemplateSaveError "Cannot store a template to a field of this type.".
  bool HasDatabaseSettings() override;
  // FileName is set, the file exists and nobody may write it (its mode bits).
  virtual bool IsReadOnly();

  // ---- loading and saving ------------------------------------------------------------------
  // By SaveTo.
  virtual void Load();
  // Reads a template from aStream, which stands at its start (or at the
  // header's start).
  virtual void LoadFromStream(TStream* aStream);
  virtual void LoadFromDatabase();
  virtual void LoadFromFile();
  // By SaveTo.
  virtual void Save();
  // Nothing without complete database settings.
  virtual void SaveToDatabase();
  // Writes beside the file and renames over it, so a failed save leaves the
  // old file as it was.
  virtual void SaveToFile();
  // Writes the template at aStream's position (after Offset bytes).
  virtual void SaveToStream(TStream* aStream);
  // OnNewTemplate, then the browser's handler.
  virtual void New();

  // ---- events -------------------------------------------------------------------------------
  TNotifyEvent OnNewTemplate;
  TppTemplateFindRecordEvent OnFindRecord;
  TppTemplateStreamEvent BeforeLoad;
  TNotifyEvent AfterLoad;  // Sender: the owner
  TNotifyEvent BeforeSave;  // Sender: the owner
  TppTemplateStreamEvent AfterSave;
  // A browser of stored templates listens with its own handlers, each called
  // right after its counterpart while NotifyExplorer is set.
  TNotifyEvent OnExplorerNewTemplate;
  TppTemplateFindRecordEvent OnExplorerFindRecord;
  TNotifyEvent OnExplorerAfterLoad;
  TppTemplateStreamEvent OnExplorerAfterSave;
  bool NotifyExplorer = true;

 protected:
  // ---- hooks, in the order a load or a save calls them --------------------------------------
  // The binary copy of what is about to be read; nothing here.
  virtual void StreamRead(TStream* /*aStream*/) {}
  virtual void DoBeforeLoad(TStream* aStream);
  virtual void DoAfterSave(TStream* aStream);
  // Knows the handlers a designer offers; none here.
  virtual TObject* GetMethodFinder() const { return nullptr; }
  // Each top-level component read; nothing here.
  virtual void ComponentRead(TComponent* /*aComponent*/) {}
  // Remembers the component being read.
  virtual void ReaderSetName(TReader& aReader, TComponent* aComponent, std::string& aName);
  virtual void ReaderFindMethod(TReader& aReader, const std::string& aMethodName, TMethod& aMethod, bool& aError);
  // Asks the user through the template-error dialog (see Load's steps).
  virtual void ReaderError(TReader& aReader, const std::string& aMessage, bool& aHandled);
  // Keeps a copy of the template's own settings; false stops the load.
  virtual bool StartLoad();
  virtual void BeforeTextConversion() {}
  // Gives the template its own settings back (whatever the load found).
  virtual void EndLoad(bool aSuccess);
  virtual bool StartSave() { return true; }
  virtual void EndSave(bool /*aSuccess*/) {}
  virtual void SourceNameChanged() {}
  virtual void DataPipelineChanged(TppDataPipeline* /*aPipeline*/) {}
  virtual void ReaderReferenceName(TReader& /*aReader*/, std::string& /*aName*/) {}

  // The component being read (ReaderSetName).
  TComponent* GetReadComponent() const { return readComponent_; }
  // (old name, new name) of each component a load renamed. Names, not the
  // components: a component the reader skips after an error is freed.
  std::vector<std::pair<std::string, std::string>>& RenamedComponents() { return renamed_; }
  // After the read, before EndLoad (True): raises when what was read cannot
  // be taken; nothing here.
  virtual void CheckRead() {}

 private:
  // Skips Offset bytes of aStream, then writes the whole template
  // (signature, owner, list end), converted to text for ftASCII.
  void WriteTemplate(TStream& aStream);
  // Finds Offset and Format in aStream; restores its position.
  void DetectFormat(TStream& aStream);
  bool FindRecord();
  // AfterLoad, then the browser's handler.
  void DoAfterLoad();
  // Runs aWrite between StartSave and EndSave with the busy cursor and
  // BeforeSave; a failure ends the save unsuccessfully and raises again.
  void RunSave(const std::function<void()>& aWrite, bool aBusyCursor);
  // The template into the file, beside it first.
  void WriteFile(TMemoryStream& aStream);

  std::string fileExtension_;
  std::string fileFilter_;
  Integer languageIndex_ = 0;
  std::unique_ptr<TppCustomTemplate> savedSettings_;
  bool ignoreErrors_ = false;
  TComponent* readComponent_ = nullptr;
  std::vector<std::pair<std::string, std::string>> renamed_;
};

// ---- script bridges -----------------------------------------------------------------------------

class TraTppTemplateDBSettingsRTTI
    : public TraTableRTTI<TraTppTemplateDBSettingsRTTI, TppTemplateDBSettings, TraTObjectRTTI> {
  FOLIAN_CLASS(TraTppTemplateDBSettingsRTTI, TraTObjectRTTI)

 public:
  static const TraMemberTable& Members();
};

class TraTppCustomTemplateRTTI
    : public TraTableRTTI<TraTppCustomTemplateRTTI, TppCustomTemplate, TraTObjectRTTI> {
  FOLIAN_CLASS(TraTppCustomTemplateRTTI, TraTObjectRTTI)

 public:
  static const TraMemberTable& Members();
};

class TraTppTemplateRTTI : public TraTableRTTI<TraTppTemplateRTTI, TppTemplate, TraTppCustomTemplateRTTI> {
  FOLIAN_CLASS(TraTppTemplateRTTI, TraTppCustomTemplateRTTI)

 public:
  static const TraMemberTable& Members();
};
