#pragma once
// Layout templates: where a report's layout is kept outside the form
// resource (a file, or a record of a database) and in which form. What is
// here are the template's stored settings, which a layout carries as the
// report's "Template" property; loading and saving layouts through them is
// not part of this unit yet.
//
// - TppTemplateDBSettings: the record that holds a template (the pipeline
//   it is reached through, its name, the field holding names and the field
//   holding the layout).
// - TppCustomTemplate, TppTemplate: the settings (DatabaseSettings,
//   FileName, Offset, SaveTo, ShowBusyCursor, Format).
// - TppReportTemplate: the template a report owns.
#include <memory>
#include <string>

#include "platform/rtti/Component.h"
#include "report/model/types/ppTypes.h"

class TppDataPipeline;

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
  void SetDataPipeline(TppDataPipeline* aValue);
  Integer GetFolderID() const { return folderID_; }
  void SetFolderID(Integer aValue) { folderID_ = aValue; }
  const std::string& GetName() const { return name_; }
  void SetName(const std::string& aValue) { name_ = aValue; }
  const std::string& GetNameField() const { return nameField_; }
  void SetNameField(const std::string& aValue) { nameField_ = aValue; }
  const std::string& GetTemplateField() const { return templateField_; }
  void SetTemplateField(const std::string& aValue) { templateField_ = aValue; }

 private:
  // Hears of the pipeline's freeing (a persistent gets no free notices).
  class TPipelineLink;

  std::unique_ptr<TPipelineLink> pipelineLink_;
  TppDataPipeline* dataPipeline_ = nullptr;
  std::string name_;
  std::string nameField_;
  std::string templateField_;
  Integer folderID_ = 0;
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
  std::string GetDescription() const;
  void SetDescription(const std::string& aValue);

  TComponent* GetOwner() const { return owner_; }
  TppTemplateDBSettings* GetDatabaseSettings() const { return databaseSettings_.get(); }
  // Copies aValue (nothing for nullptr).
  void SetDatabaseSettings(TppTemplateDBSettings* aValue);
  const std::string& GetFileName() const { return fileName_; }
  void SetFileName(const std::string& aValue) { fileName_ = aValue; }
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

// Publishes the settings.
class TppTemplate : public TppCustomTemplate {
  FOLIAN_CLASS(TppTemplate, TppCustomTemplate)

 public:
  explicit TppTemplate(TComponent* aOwner) : TppCustomTemplate(aOwner) {}
};

// The template of a report (its owner).
class TppReportTemplate : public TppTemplate {
  FOLIAN_CLASS(TppReportTemplate, TppTemplate)

 public:
  explicit TppReportTemplate(TComponent* aReport) : TppTemplate(aReport) {}

  TComponent* GetReport() const { return GetOwner(); }
  static std::string FileExtension() { return "rtm"; }
  static std::string FileFilter() { return "Report file (*.rtm)|*.rtm"; }
};
