/*
 * Writes report pages into a PDF file as they arrive. StartJob has the base class start the job,
 * then writes the header and the fixed objects; WritePage adds a content stream, filled by one
 * renderer per draw command, and then the page object that refers to it; EndJob adds the page
 * tree, the deferred objects, the cross-reference table and the trailer. These steps share xref_,
 * which owns the objects, while content_ and pageTree_ merely point into it and are cleared with
 * it.
 */
#include "report/output/pdf/ppPDFDevice.h"

#include <filesystem>

#include "platform/core/ScopeGuard.h"
#include "platform/io/DesktopOpen.h"
#include "platform/printing/PrinterDC.h"
#include "report/model/ppUserInterface.h"
#include "report/model/settings/ppPDFSettings.h"
#include "report/output/pages/ppOutlineDrawCommand.h"
#include "report/output/pdf/ppPDFObjects.h"
#include "report/output/pdf/ppPDFRenderer.h"
#include "report/output/pdf/ppPDFUtils.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterSetup.h"

FOLIAN_IMPLEMENT_CLASS(TppPDFDevice, TppFileDevice, [](TClassBuilder<TppPDFDevice>& b) {
  b.Property("PDFSettings", &TppPDFDevice::GetPDFSettings, &TppPDFDevice::SetPDFSettings);
})

void ppPDFStartup() { ppRegisterDevice<TppPDFDevice>(); }

TppPDFDevice::TppPDFDevice(TComponent* aOwner)
    : TppFileDevice(aOwner),
      pdfSettings_(std::make_unique<TppPDFSettings>()),
      printer_(std::make_unique<TppPrinter>()),
      rendererManager_(std::make_unique<TppPDFRendererManager>()) {
  printer_->SetStandInPixelsPerInch(kDefaultPrinterPixelsPerInch);
}

TppPDFDevice::~TppPDFDevice() { ReleaseDocument(); }

void TppPDFDevice::SetPDFSettings(TppPDFSettings* aValue) {
  // The device keeps its own settings object and takes over the values; null leaves them as they
  // are.
  if (aValue) pdfSettings_->Assign(aValue);
}

void TppPDFDevice::StartJob() {
  if (GetBusy()) return;
  ReleaseDocument();
  TppFileDevice::StartJob();
  // The base class may not have started the job or may have no stream; no document is begun then.
  if (!GetBusy() || !GetStream()) return;
  // Nothing of a document that could not begin is kept.
  const auto fail = [this] {
    // The failure is recorded before the job is ended. The base class's EndJob is called directly,
    // because this class's version is the one that completes a document.
    FailJob();
    ReleaseDocument();
    TppFileDevice::EndJob();
  };
  try {
    BeginDocument();
  } catch (const EWriteError& e) {
    fail();
    throw NamedWriteError(e, GetFileName());
  } catch (...) {
    fail();
    throw;
  }
}

void TppPDFDevice::BeginDocument() {
  TStream& file = *GetStream();
  file.SetPosition(0);
  rendererManager_ = std::make_unique<TppPDFRendererManager>();
  xref_ = std::make_unique<TppPDFXref>(&file, printer_.get());
  xref_->SetBackgroundCompression(backgroundCompression_);
  TppPDFUtils::WriteLine(file, "%PDF-1.3");
  // The order of these Add calls fixes the object numbers. The trailer names the info object as 3
  // and the catalog as 4, and WritePage looks up the first two by position, so a new object must
  // go after the catalog.
  xref_->Add(std::make_unique<TppPDFProcSet>());
  xref_->Add(std::make_unique<TppPDFGState>());
  auto info = std::make_unique<TppPDFInfo>();
  info->Author = pdfSettings_->GetAuthor();
  info->Keywords = pdfSettings_->GetKeywords();
  info->Subject = pdfSettings_->GetSubject();
  info->Title = pdfSettings_->GetTitle();
  xref_->Add(std::move(info));
  xref_->Add(std::make_unique<TppPDFCatalog>());
  pageTree_ = xref_->Add(std::make_unique<TppPDFPageTree>());
  pageTree_->BeginTree();
}

void TppPDFDevice::WritePage(TppPage* aPage) {
  if (!GetStream() || !xref_) return;
  xref_->NextPage();
  const TppPageDef* pageDef = aPage->GetPageDef();
  pageHeight_ = TppPDFUtils::MicronsToPoints(pageDef->GetmmHeight());
  const double pageWidth = TppPDFUtils::MicronsToPoints(pageDef->GetmmWidth());

  content_ = xref_->Add(std::make_unique<TppPDFContent>(pdfSettings_->GetCompressionLevel()));
  const Integer contentNumber = content_->GetObjectNumber();
  for (Integer i = 0; i < aPage->DrawCommandCount(); ++i) RenderDrawCommand(aPage->DrawCommands(i));
  TppPDFContent* content = content_;
  // Cleared before EndContent, so no member still points at the content once it has been handed
  // over. Its object number was read earlier for the same reason.
  content_ = nullptr;
  xref_->EndContent(content);

  auto page = std::make_unique<TppPDFPage>();
  page->ParentNumber = pageTree_->GetObjectNumber();
  page->ProcSetNumber = xref_->Objects(1)->GetObjectNumber();
  page->GStateNumber = xref_->Objects(2)->GetObjectNumber();
  page->ContentsNumber = contentNumber;
  page->MediaWidth = pageWidth;
  page->MediaHeight = pageHeight_;
  // Images and fonts are collected after rendering, since the renderers work on xref_ while they
  // draw the page.
  page->XObjects = xref_->PageImages();
  page->Fonts = xref_->GetFonts();
  const TppPDFPage* written = xref_->Add(std::move(page));
  pageTree_->AddKid(written->GetObjectNumber());
}

void TppPDFDevice::RenderDrawCommand(TppDrawCommand* aCommand) {
  // Outline commands put nothing on the page, and a command without a renderer is skipped without
  // an error.
  if (!aCommand || !content_ || dynamic_cast<TppOutlineDrawCommand*>(aCommand)) return;
  TppPDFRenderer* renderer = rendererManager_->GetRenderer(aCommand);
  if (!renderer) return;
  renderer->SetSettings(pdfSettings_.get());
  renderer->SetXref(xref_.get());
  renderer->SetContentStream(content_->GetContentStream());
  renderer->SetPageHeight(pageHeight_);
  renderer->SetPrinter(printer_.get());
  renderer->SetDrawCommand(aCommand);
  renderer->Render();
}

void TppPDFDevice::EndDocument() {
  TStream& file = *GetStream();
  // The pages still being deflated reach the file first.
  xref_->WriteHeld(true);
  pageTree_->EndTree(file);
  xref_->WriteDeferredObjects();
  const Int64 xrefPosition = xref_->WriteXref();
  std::string trailer;
  // Size is one more than the object count because the table also has entry 0, the head of the
  // free list: 10 objects give 11. The startxref value is the offset that WriteXref returned, so
  // the table has to be written first.
  for (const std::string& line :
       {std::string("trailer"), "<< /Size " + std::to_string(xref_->ObjectCount() + 1), std::string("/Info 3 0 R"),
        std::string("/Root 4 0 R"), std::string(">>"), std::string("startxref"), std::to_string(xrefPosition),
        std::string("%%EOF")}) {
    trailer += line;
    trailer += ppPDFLineEnd;
  }
  TppPDFUtils::WriteText(file, trailer);
}

void TppPDFDevice::EndJob() {
  bool complete = false;
  {
    // Releases the document on every way out of this block, including the rethrows, and only after
    // the base class has ended the job.
    const auto release = ScopeExit([this] { ReleaseDocument(); });
    if (GetBusy() && !GetCancelled() && !GetJobFailed() && GetStream() && xref_) {
      try {
        EndDocument();
      } catch (const EWriteError& e) {
        FailJob();
        TppFileDevice::EndJob();
        throw NamedWriteError(e, GetFileName());
      } catch (...) {
        FailJob();
        TppFileDevice::EndJob();
        throw;
      }
      // Stays false for a cancelled or failed job, so the viewer is opened only for a document
      // that was completed.
      complete = GetCreateFile();
    }
    TppFileDevice::EndJob();
  }
  // The file is in place and closed: the user's PDF viewer may show it. Not
  // being able to is told, and the file stays as written.
  std::error_code error;
  // The overload with an error code does not throw; a file that cannot be examined simply counts
  // as absent.
  if (complete && pdfSettings_->GetOpenPDFFile() && std::filesystem::is_regular_file(GetFileName(), error)) {
    const TDesktopOpen opened = OpenWithDesktop(GetFileName());
    if (!opened.Message.empty()) ppUserInterface().ShowMessage(opened.Message, mtWarning);
  }
}

void TppPDFDevice::CancelJob() {
  TppFileDevice::CancelJob();
  ReleaseDocument();
}

void TppPDFDevice::FailJob() {
  TppFileDevice::FailJob();
  // Nothing more is written: the worker deflating pages goes too.
  ReleaseDocument();
}

void TppPDFDevice::SetBackgroundCompression(bool aValue) {
  // The value is passed on when a document begins, so a change during a job is ignored.
  if (GetBusy()) return;
  backgroundCompression_ = aValue;
}

// The bare pointers go before the object that owns their targets. Calling this again with nothing
// held does no harm, and the failure paths do so.
void TppPDFDevice::ReleaseDocument() {
  content_ = nullptr;
  pageTree_ = nullptr;
  xref_.reset();
}
