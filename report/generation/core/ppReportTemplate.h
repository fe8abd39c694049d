#pragma once
// The template a report owns: loading a layout replaces the report's bands,
// groups and settings with the ones read, or, when the read fails, gives
// the report back what it had. While a load runs the report carries
// pstLoadingTemplate, while a save runs pstSavingTemplate.
//
// A load reads the layout into the report's form, next to the report: a
// read component whose name the form already uses is renamed (and the
// layout's references to it follow), the read report's contents are
// transferred into the report, and the read report goes.
#include <memory>
#include <string>
#include <vector>

#include "report/model/settings/ppTmplat.h"

class TppCustomReport;

class TppReportTemplate : public TppTemplate {
  FOLIAN_CLASS(TppReportTemplate, TppTemplate)

 public:
  explicit TppReportTemplate(TComponent* aReport);
  ~TppReportTemplate() override;

  // FileExtension "rtm", FileFilter "Report file (*.rtm)|*.rtm".
  TppCustomReport* GetReport() const;
  // The report's owner, else the report itself.
  TComponent* GetRoot() const override;

  // Empties the report: the default bands again, no groups, no parameters;
  // the detail band keeps its own pipeline.
  void New() override;

 protected:
  bool StartLoad() override;
  void ComponentRead(TComponent* aComponent) override;
  void ReaderSetName(TReader& aReader, TComponent* aComponent, std::string& aName) override;
  void ReaderReferenceName(TReader& aReader, std::string& aName) override;
  // A layout is one report and nothing else: a stream without a report (it
  // would leave the report empty), with two, or with other components beside
  // it raises EInvalidTemplateError, and what it put into the form goes.
  void CheckRead() override;
  void EndLoad(bool aSuccess) override;
  bool StartSave() override;
  void EndSave(bool aSuccess) override;
  void SourceNameChanged() override;
  void DataPipelineChanged(TppDataPipeline* aPipeline) override;

 private:
  // Hears of the freeing of what a load holds.
  class TReportLink;

  // Frees the components read beside the report.
  void FreeOthersRead();

  std::unique_ptr<TReportLink> link_;
  TppCustomReport* savedReport_ = nullptr;  // owned while a load runs
  TppCustomReport* newReport_ = nullptr;    // the report read
  std::vector<TComponent*> othersRead_;     // read beside it; owned while a load runs
};

// Script bridge: Report (read-only).
class TraTppReportTemplateRTTI
    : public TraTableRTTI<TraTppReportTemplateRTTI, TppReportTemplate, TraTppTemplateRTTI> {
  FOLIAN_CLASS(TraTppReportTemplateRTTI, TraTppTemplateRTTI)

 public:
  static const TraMemberTable& Members();
};
