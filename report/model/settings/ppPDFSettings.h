#pragma once
// TppPDFSettings: the document information and output options of PDF export.
#include <string>

#include "platform/rtti/Component.h"
#include "report/model/types/ppTypes.h"

class TppPDFSettings : public TPersistent {
  FOLIAN_CLASS(TppPDFSettings, TPersistent)

 public:
  TppPDFSettings() = default;

  // Copies every setting, ReuseImages included, from another TppPDFSettings;
  // other sources raise EConvertError.
  void Assign(const TPersistent* aSource) override;

  const std::string& GetAuthor() const { return author_; }
  void SetAuthor(const std::string& aValue) { author_ = aValue; }
  TppCompressionLevel GetCompressionLevel() const { return compressionLevel_; }
  void SetCompressionLevel(TppCompressionLevel aValue) { compressionLevel_ = aValue; }
  const std::string& GetKeywords() const { return keywords_; }
  void SetKeywords(const std::string& aValue) { keywords_ = aValue; }
  // Open the finished file with the desktop's viewer.
  bool GetOpenPDFFile() const { return openPDFFile_; }
  void SetOpenPDFFile(bool aValue) { openPDFFile_ = aValue; }
  bool GetScaleImages() const { return scaleImages_; }
  void SetScaleImages(bool aValue) { scaleImages_ = aValue; }
  const std::string& GetSubject() const { return subject_; }
  void SetSubject(const std::string& aValue) { subject_ = aValue; }
  const std::string& GetTitle() const { return title_; }
  void SetTitle(const std::string& aValue) { title_ = aValue; }
  // Write a picture once per picture name and refer to it again for later
  // draws of the same name (not streamed).
  bool GetReuseImages() const { return reuseImages_; }
  void SetReuseImages(bool aValue) { reuseImages_ = aValue; }

 private:
  std::string author_;
  TppCompressionLevel compressionLevel_ = TppCompressionLevel::clDefault;
  std::string keywords_;
  bool openPDFFile_ = false;
  bool scaleImages_ = true;
  std::string subject_;
  std::string title_;
  bool reuseImages_ = true;
};
