#pragma once
// TppPDFDevice writes every final page it is given as one page of a PDF 1.3
// file. The file's structure: the header, five fixed objects (procedure
// sets, graphics state, information, catalog, page tree), per page its
// compressed content stream followed by the fonts and images first met on it
// (kept in memory) and the page object, then at the end the page tree, the
// images, the fonts, the cross-reference table and the trailer. Renderers
// (ppPDFRenderer.h) turn the draw commands into the page's operators. Page
// contents are deflated on a worker thread while the next page is laid out
// (ppPDFCompressor.h); the file's bytes are those of deflating at once.
//
// As a file device it writes into a temporary file that replaces the target
// only when the document is complete; a cancelled or failed job leaves no
// file.
#include <memory>
#include <string>

#include "report/output/files/ppFilDev.h"

class TppDrawCommand;
class TppPDFContent;
class TppPDFPageTree;
class TppPDFRendererManager;
class TppPDFSettings;
class TppPDFXref;
class TppPage;
class TppPrinter;

class TppPDFDevice : public TppFileDevice {
  FOLIAN_CLASS(TppPDFDevice, TppFileDevice)

 public:
  explicit TppPDFDevice(TComponent* aOwner);
  ~TppPDFDevice() override;

  static std::string DeviceName() { return "PDF"; }
  std::string DefaultExt() const override { return "pdf"; }
  std::string FileFilter() const override { return "PDF files|*.pdf"; }
  std::string Description() const override { return "PDF File"; }

  // The file device's start, then the header and the fixed objects.
  void StartJob() override;
  // Completes the document (page tree, deferred objects, cross-reference
  // table, trailer), then the file device's end commits the file. Nothing is
  // written for a job that never opened a stream, failed or was cancelled.
  // With the settings' OpenPDFFile, the committed file is then opened with
  // the desktop's application for it; when that cannot be, the user is told.
  void EndJob() override;
  // The file device's cancel: the file is discarded.
  void CancelJob() override;

  // Writes one page: its content, the objects its renderers create, the
  // page object. Nothing without a stream.
  void WritePage(TppPage* aPage) override;
  // Renders one command into the current page's content; outline commands
  // and commands no renderer serves are skipped.
  virtual void RenderDrawCommand(TppDrawCommand* aCommand);

  TppPDFSettings* GetPDFSettings() const { return pdfSettings_.get(); }
  // Copies aValue into the device's own settings; nothing for nullptr.
  void SetPDFSettings(TppPDFSettings* aValue);
  // The printer every text measurement of the document uses: the default
  // printer. Where there is none it measures as a printer whose queue states
  // no resolution would (not at the screen's), so that the text lands where
  // a printer puts it whether or not one is set up.
  TppPrinter* GetPrinter() const { return printer_.get(); }
  // The current document's object registry (nullptr outside a job).
  TppPDFXref* GetXref() const { return xref_.get(); }
  TppPDFRendererManager* GetRendererManager() const { return rendererManager_.get(); }
  // Whether page contents are deflated on a worker thread (the default) or
  // at once; the same bytes either way. Ignored while a job runs.
  bool GetBackgroundCompression() const { return backgroundCompression_; }
  void SetBackgroundCompression(bool aValue);

 protected:
  // The file device's failure, and the document is released: its worker
  // is joined.
  void FailJob() override;

 private:
  void BeginDocument();
  void EndDocument();
  void ReleaseDocument();

  std::unique_ptr<TppPDFSettings> pdfSettings_;
  std::unique_ptr<TppPrinter> printer_;
  std::unique_ptr<TppPDFRendererManager> rendererManager_;
  std::unique_ptr<TppPDFXref> xref_;
  TppPDFPageTree* pageTree_ = nullptr;
  TppPDFContent* content_ = nullptr;
  double pageHeight_ = 0;
  bool backgroundCompression_ = true;
};

// Registers TppPDFDevice in the device registry (once; later calls do
// nothing).
void ppPDFStartup();
