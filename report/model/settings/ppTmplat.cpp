#include "report/model/settings/ppTmplat.h"

#include "report/model/ppDB.h"

namespace {
struct TppTemplateRegistration {
  TppTemplateRegistration() {
    RegisterClass(TppTemplateDBSettings::StaticClass());
    RegisterClass(TppReportTemplate::StaticClass());
  }
  ~TppTemplateRegistration() {
    UnRegisterClass(TppReportTemplate::StaticClass());
    UnRegisterClass(TppTemplateDBSettings::StaticClass());
  }
} templateRegistration;
}  // namespace

FOLIAN_IMPLEMENT_CLASS(TppTemplateDBSettings, TPersistent, [](TClassBuilder<TppTemplateDBSettings>& b) {
  using T = TppTemplateDBSettings;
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
  b.Property("Offset", &T::GetOffset, &T::SetOffset).Default(0);
  b.Property("SaveTo", &T::GetSaveTo, &T::SetSaveTo).Default(stFile);
  b.Property("ShowBusyCursor", &T::GetShowBusyCursor, &T::SetShowBusyCursor).Default(true);
  b.Property("Format", &T::GetFormat, &T::SetFormat).Default(ftBinary);
})

FOLIAN_IMPLEMENT_CLASS(TppReportTemplate, TppTemplate, nullptr)

class TppTemplateDBSettings::TPipelineLink : public TComponent {
 public:
  explicit TPipelineLink(TppTemplateDBSettings& aSettings) : TComponent(nullptr), settings_(aSettings) {}

 protected:
  void Notification(TComponent* aComponent, TOperation aOperation) override {
    TComponent::Notification(aComponent, aOperation);
    if (aOperation == opRemove && aComponent == settings_.dataPipeline_) settings_.dataPipeline_ = nullptr;
  }

 private:
  TppTemplateDBSettings& settings_;
};

TppTemplateDBSettings::TppTemplateDBSettings() : pipelineLink_(std::make_unique<TPipelineLink>(*this)) {}

TppTemplateDBSettings::~TppTemplateDBSettings() { SetDataPipeline(nullptr); }

void TppTemplateDBSettings::SetDataPipeline(TppDataPipeline* aValue) {
  if (aValue == dataPipeline_) return;
  if (dataPipeline_) pipelineLink_->RemoveFreeNotification(dataPipeline_);
  dataPipeline_ = aValue;
  if (dataPipeline_) pipelineLink_->FreeNotification(dataPipeline_);
}

void TppTemplateDBSettings::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppTemplateDBSettings*>(aSource);
  if (!source) {
    TPersistent::Assign(aSource);
    return;
  }
  SetDataPipeline(source->dataPipeline_);
  SetName(source->name_);
  nameField_ = source->nameField_;
  templateField_ = source->templateField_;
  folderID_ = source->folderID_;
}

TppCustomTemplate::TppCustomTemplate(TComponent* aOwner)
    : owner_(aOwner), databaseSettings_(std::make_unique<TppTemplateDBSettings>()) {}

TppCustomTemplate::~TppCustomTemplate() = default;

void TppCustomTemplate::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppCustomTemplate*>(aSource);
  if (!source) {
    TPersistent::Assign(aSource);
    return;
  }
  SetDatabaseSettings(source->databaseSettings_.get());
  SetFileName(source->fileName_);
  offset_ = source->offset_;
  saveTo_ = source->saveTo_;
  format_ = source->format_;
  showBusyCursor_ = source->showBusyCursor_;
}

std::string TppCustomTemplate::GetDescription() const {
  return saveTo_ == stFile ? fileName_ : databaseSettings_->GetName();
}

void TppCustomTemplate::SetDescription(const std::string& aValue) {
  if (saveTo_ == stFile)
    SetFileName(aValue);
  else
    databaseSettings_->SetName(aValue);
}

void TppCustomTemplate::SetDatabaseSettings(TppTemplateDBSettings* aValue) {
  if (aValue) databaseSettings_->Assign(aValue);
}
