#pragma once
// The preview window: a status bar and a preview plug-in that builds the
// rest. It is the form the dialog registry gives for TppCustomPreviewer.
//
// Closing the window frees it. A close while the report still generates
// pages first cancels the generation; the form is freed only once the
// generation has unwound, never from inside it.
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "report/forms/ppForms.h"

class TppCustomPreview;

class TppPrintPreview : public TppCustomPreviewer {
  FOLIAN_CLASS(TppPrintPreview, TppCustomPreviewer)

 public:
  explicit TppPrintPreview(TComponent* aOwner);
  ~TppPrintPreview() override;

  // The plug-in's viewer (a TppViewer).
  TComponent* GetViewer() const override;
  // Applies the report's preview zoom, hands the report to the viewer and
  // prepares the plug-in (BeforePreview).
  void Init() override;
  void LanguageChanged() override;
  // Takes the report's document name as caption when asked to.
  void Activate() override;
  // Frees the plug-in while the whole form still exists.
  void Destroying() override;
  void Notification(TComponent* aComponent, TOperation aOperation) override;

  TppCustomPreview* GetPlugIn() const { return plugIn_; }
  TStatusBar* GetStatusBar() const { return statusBar_; }
  // Closed while generating: hidden, and freed once the generation returned.
  bool GetFreePending() const { return freePending_; }

 private:
  void FormCreate(TObject* aSender);
  void FormDestroy(TObject* aSender);
  void FormClose(TObject* aSender, TCloseAction& aAction);
  void FormKeyDown(TObject* aSender, Word& aKey, TShiftState aShift);
  void PlugInClose(TObject* aSender);
  void CloseWatchTick(TObject* aSender);
  // The report generates pages for this window now (also for a text search).
  bool GenerationRunning() const;
  // The window's text-search pane runs a search action.
  bool SearchRunning() const;
  // Whether the report's producer or engine is working on the stack.
  bool GenerationOnStack() const;

  TStatusBar* statusBar_ = nullptr;    // owned by the form
  TppCustomPreview* plugIn_ = nullptr; // freed by FormDestroy
  TTimer* closeWatch_ = nullptr;       // owned by the form
  bool freePending_ = false;           // closed while generating
};

// Lists TppPrintPreview in the dialog registry unless a form is registered
// there already. The program calls it at start-up, which also keeps this
// unit in the program.
void ppRegisterPrvDlg();
