/*
 * Names the PDF export options for streaming and copies them between settings objects; values are
 * stored as given, with no change notice.
 */
#include "report/model/settings/ppPDFSettings.h"

namespace {
struct TppPDFSettingsRegistration {
  TppPDFSettingsRegistration() { RegisterClass(TppPDFSettings::StaticClass()); }
  ~TppPDFSettingsRegistration() { UnRegisterClass(TppPDFSettings::StaticClass()); }
} pdfSettingsRegistration;
}  // namespace

FOLIAN_IMPLEMENT_CLASS(TppPDFSettings, TPersistent, [](TClassBuilder<TppPDFSettings>& b) {
  using T = TppPDFSettings;
  b.Property("Author", &T::GetAuthor, &T::SetAuthor);
  // A value equal to its Default is left out of the stream, so the Default must match the field's
  // initial value: were scaleImages_ to start False, an omitted True would load as False.
  b.Property("CompressionLevel", &T::GetCompressionLevel, &T::SetCompressionLevel)
      .Default(static_cast<Int64>(TppCompressionLevel::clDefault));
  b.Property("Keywords", &T::GetKeywords, &T::SetKeywords);
  b.Property("OpenPDFFile", &T::GetOpenPDFFile, &T::SetOpenPDFFile).Default(0);
  b.Property("ScaleImages", &T::GetScaleImages, &T::SetScaleImages).Default(1);
  b.Property("Subject", &T::GetSubject, &T::SetSubject);
  b.Property("Title", &T::GetTitle, &T::SetTitle);
})

void TppPDFSettings::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppPDFSettings*>(aSource);
  if (!source) {
    TPersistent::Assign(aSource);
    return;
  }
  author_ = source->author_;
  compressionLevel_ = source->compressionLevel_;
  keywords_ = source->keywords_;
  openPDFFile_ = source->openPDFFile_;
  scaleImages_ = source->scaleImages_;
  subject_ = source->subject_;
  title_ = source->title_;
  // Not registered as a property above, so a copy gets it through Assign but not through a stream.
  reuseImages_ = source->reuseImages_;
}
