#include "report/preview/window/ppPrvDlg.h"

#include "platform/gui/ExtCtrls.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/model/settings/ppPreviewFormSettings.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/producer/ppProd.h"
#include "report/preview/window/ppPreview.h"
#include "report/preview/viewer/ppScreenDevice.h"
#include "report/preview/viewer/ppViewer.h"

FOLIAN_IMPLEMENT_CLASS(TppPrintPreview, TppCustomPreviewer, nullptr)

namespace {

constexpr Integer kStatusPanelWidth = 275;
// How often a closed preview looks whether its generation has unwound.
constexpr Cardinal kCloseWatchMs = 10;

struct TppPrintPreviewRegistration {
  TppPrintPreviewRegistration() { ppRegisterPrvDlg(); }
  ~TppPrintPreviewRegistration() {
    // A form registered in its place since stays.
    if (ppGetFormClass(TppCustomPreviewer::StaticClass()) == TppPrintPreview::StaticClass())
      ppUnRegisterForm(TppCustomPreviewer::StaticClass());
  }
} printPreviewRegistration;

}  // namespace

void ppRegisterPrvDlg() {
  if (!ppGetFormClass(TppCustomPreviewer::StaticClass()))
    ppRegisterForm(TppCustomPreviewer::StaticClass(), TppPrintPreview::StaticClass());
}

TppPrintPreview::TppPrintPreview(TComponent* aOwner) : TppCustomPreviewer(aOwner) {
  SetCaption("Print Preview");
  SetBounds(208, 131, 555, 353);
  SetColor(clBtnFace);
  GetFont()->SetName("MS Sans Serif");
  GetFont()->SetHeight(-11);
  GetFont()->SetColor(clWindowText);
  SetPosition(poScreenCenter);
  SetPixelsPerInch(96);
  closeWatch_ = new TTimer(this);
  closeWatch_->SetEnabled(false);
  closeWatch_->SetInterval(kCloseWatchMs);
  closeWatch_->SetOnTimer([this](TObject* aSender) { CloseWatchTick(aSender); });
  SetOnCreate([this](TObject* aSender) { FormCreate(aSender); });
  SetOnClose([this](TObject* aSender, TCloseAction& aAction) { FormClose(aSender, aAction); });
  SetOnKeyDown([this](TObject* aSender, Word& aKey, TShiftState aShift) { FormKeyDown(aSender, aKey, aShift); });
  DoCreate();
}

TppPrintPreview::~TppPrintPreview() {
  NotifyDestroying();
  FormDestroy(this);
}

void TppPrintPreview::Destroying() {
  TppCustomPreviewer::Destroying();
  FormDestroy(this);
}

void TppPrintPreview::Notification(TComponent* aComponent, TOperation aOperation) {
  TppCustomPreviewer::Notification(aComponent, aOperation);
  if (aOperation != opRemove) return;
  if (aComponent == plugIn_) plugIn_ = nullptr;
  if (aComponent == statusBar_) statusBar_ = nullptr;
}

void TppPrintPreview::FormCreate(TObject*) {
  statusBar_ = new TStatusBar(this);
  statusBar_->SetParent(this);
  statusBar_->SetSimplePanel(false);
  statusBar_->SetAlign(alBottom);
  statusBar_->GetPanels()->Add()->SetWidth(kStatusPanelWidth);
  statusBar_->FreeNotification(this);
  plugIn_ = TppPreviewPlugIn::CreatePreview(this);
  if (!plugIn_) return;
  plugIn_->FreeNotification(this);
  plugIn_->SetStatusBar(statusBar_);
  plugIn_->SetOnClose([this](TObject* aSender) { PlugInClose(aSender); });
  // While the window waits for its generation, the watch also serves the
  // modal window, whose close box only ends its loop.
  if (TppViewer* viewer = plugIn_->GetViewer())
    viewer->SetOnPrintStateChange([this](TObject*) {
      if (GenerationRunning() && IsModal()) closeWatch_->SetEnabled(true);
    });
}

void TppPrintPreview::FormDestroy(TObject*) {
  if (TppCustomPreview* plugIn = std::exchange(plugIn_, nullptr)) {
    if (TppViewer* viewer = plugIn->GetViewer()) viewer->SetOnPrintStateChange(nullptr);
    plugIn->Free();
  }
}

bool TppPrintPreview::GenerationRunning() const {
  TppViewer* viewer = plugIn_ ? plugIn_->GetViewer() : nullptr;
  if (viewer && viewer->GetBusy()) return true;
  if (SearchRunning()) return true;
  TppProducer* report = GetReport();
  return report && report->GetPrinting();
}

bool TppPrintPreview::SearchRunning() const {
  TppSearchPreviewBase* pane = plugIn_ ? plugIn_->GetSearchPreview() : nullptr;
  return pane && pane->GetBusy();
}

bool TppPrintPreview::GenerationOnStack() const {
  // A text search asks for pages in a loop that runs under this window.
  if (SearchRunning()) return true;
  TppProducer* report = GetReport();
  if (report && report->GetPrinting()) return true;
  auto* custom = dynamic_cast<TppCustomReport*>(report);
  return custom && custom->GetGenerating();
}

void TppPrintPreview::FormClose(TObject*, TCloseAction& aAction) {
  // A closing window starts no job: an activation timer still pending from
  // an earlier activation finds no start routine.
  SetAfterActivate(nullptr);
  if (!GenerationRunning()) {
    aAction = caFree;
    return;
  }
  // The generation runs under this window (its page requests process
  // window messages): it is cancelled, the window hides at once, and the
  // form goes only once the generation has returned.
  if (plugIn_) plugIn_->CancelGeneration();
  aAction = caHide;
  freePending_ = true;
  closeWatch_->SetEnabled(true);
}

void TppPrintPreview::CloseWatchTick(TObject*) {
  if (freePending_ && GenerationRunning() && !GenerationOnStack()) {
    // The screen device still counts a job that no generation is working
    // on (it was cut off before its first page): nothing runs under this
    // window any more, so the job is cancelled and the window goes.
    if (plugIn_ && plugIn_->GetViewer()) plugIn_->GetViewer()->GetScreenDevice()->CancelJob();
  }
  if (GenerationRunning()) {
    // A modal window asked to close (its close box) stops the generation.
    if (!freePending_ && IsModal() && GetModalResult() != mrNone && plugIn_) plugIn_->CancelGeneration();
    return;
  }
  closeWatch_->SetEnabled(false);
  if (freePending_) Free();
}

void TppPrintPreview::PlugInClose(TObject*) {
  // A modal window's Close only ends its loop, which runs again once the
  // generation returns: the generation is cancelled first.
  if (IsModal() && GenerationRunning() && plugIn_) plugIn_->CancelGeneration();
  Close();
}

void TppPrintPreview::FormKeyDown(TObject*, Word& aKey, TShiftState aShift) {
  if (!plugIn_) return;
  // A key the focused control leaves alone reaches the form too; the
  // standard plug-in's key edit has passed it on already.
  if (auto* preview = dynamic_cast<TppPreview*>(plugIn_))
    if (preview->GetKeyEdit() && preview->GetKeyEdit()->Focused()) return;
  plugIn_->PreviewKeyDown(aKey, aShift);
}

TComponent* TppPrintPreview::GetViewer() const { return plugIn_ ? plugIn_->GetViewer() : nullptr; }

void TppPrintPreview::Init() {
  if (!plugIn_) return;
  TppViewer* viewer = plugIn_->GetViewer();
  TppProducer* report = GetReport();
  if (viewer && report) {
    TppPreviewFormSettings* settings = report->GetPreviewFormSettings();
    viewer->SetZoomSetting(settings->GetZoomSetting());
    if (settings->GetZoomSetting() == zsPercentage) viewer->SetZoomPercentage(settings->GetZoomPercentage());
    viewer->SetReport(report);
  }
  plugIn_->BeforePreview();
}

void TppPrintPreview::LanguageChanged() {
  SetCaption(ppLoadStr(kStrPrintPreview));
  if (plugIn_) plugIn_->LanguageChanged();
}

void TppPrintPreview::Activate() {
  if (GetDocumentNameAsCaption() && GetReport()) SetCaption(GetReport()->GetPrinterSetup()->GetDocumentName());
  TppCustomPreviewer::Activate();
}
