/*
 * Runs the report preview: it creates the page viewer, surrounds it with a toolbar, an outline
 * column and a search pane, and keeps them in step. Clicks and typed entries go down through
 * PerformAction, GotoPage or the zoom methods to the viewer. The viewer, the search pane and the
 * outline answer with events, which EventNotify turns into virtual calls such as PageChange and
 * PrintStateChange that refresh the toolbar. BeforePreview must run once the viewer has its
 * report, because it takes the report from there; AfterPreview drops it again. The controls belong
 * to the owner passed in and may go first, so Notification clears the pointers and the destructors
 * unhook what is left.
 */
#include "report/preview/window/ppPreview.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/ScopeGuard.h"
#include "platform/gui/Forms.h"
#include "report/model/settings/ppOutlineReportSettings.h"
#include "report/model/settings/ppEmailSettings.h"
#include "report/forms/ppForms.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/settings/ppTextSearchSettings.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/output/pages/ppOutlineDrawCommand.h"
#include "report/output/pages/ppPage.h"
#include "report/output/producer/ppProd.h"
#include "report/preview/window/ppOutlineViewer.h"
#include "report/preview/viewer/ppScreenDevice.h"
#include "report/preview/toolbars/ppToolResources.h"
#include "report/preview/toolbars/ppToolbarVexa.h"
#include "report/preview/viewer/ppViewer.h"

FOLIAN_IMPLEMENT_CLASS(TppSearchPreviewBase, TppCommunicator, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppCustomPreview, TppCommunicator, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppPreview, TppCustomPreview, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppEdit, TEdit, nullptr)

namespace {

constexpr Integer kStatusPanelWidth = 275;
constexpr Integer kLeftColumnWidth = 125;
constexpr Integer kSplitterWidth = 2;
constexpr Integer kBoxWidth = 37;
// The zoom box's and the outline's names for assistive tools.
constexpr const char* kZoomBoxName = "Zoom";
constexpr const char* kOutlineName = "Outline";
constexpr Integer kSearchPanelHeight = 80;
// The viewer sits this far inside its frame panel on every side.
constexpr Integer kViewerInset = 2;

// A static inside a function is set up on the first call, so code that registers a class during
// program start can use it whatever the order in which source files are initialized.
TClass& PreviewClass() {
  static TClass c = nullptr;
  return c;
}
TClass& SearchPreviewClass() {
  static TClass c = nullptr;
  return c;
}
// One flag for the whole program, shared by every preview: BeforePreview and an auto-search clear
// it, and CancelGeneration sets it.
bool& GenerationCancelledFlag() {
  static bool flag = false;
  return flag;
}

// The text as an integer; 0 when it is not one.
Integer TextToInt(const std::string& aText) {
  const char* begin = aText.c_str();
  while (*begin == ' ') ++begin;
  char* end = nullptr;
  const long value = std::strtol(begin, &end, 10);
  // No digits were read, as for an empty text or "abc".
  if (end == begin) return 0;
  while (*end == ' ') ++end;
  // Anything but spaces after the number spoils the whole entry: "12 " gives 12, "12a" gives 0.
  // Callers cannot tell a typed 0 from a bad entry, and treat both as nothing to do.
  if (*end != '\0' || value > 0x7FFFFFFFL || value < -0x7FFFFFFFL) return 0;
  return static_cast<Integer>(value);
}

// Reads the script property aName of aObject through the script bridge;
// false when its class has no such property.
bool ReadScriptProperty(TObject* aObject, const std::string& aName, TraValue& aValue) {
  // BeforePreview passes its report on without a test, so nullptr has to count as an object
  // without the property.
  if (!aObject) return false;
  const TraRTTI* rtti = TraRTTIClassRegistry::FindRTTIClass(aObject->ClassType());
  if (!rtti) return false;
  TraMemberDescriptor desc;
  if (!rtti->DescribeMember(aObject->ClassType(), aName, desc)) return false;
  return rtti->ReadPropertyValue(aObject, aName, aValue);
}

// The default also covers a property that exists but holds something other than a Boolean.
bool ReadScriptBool(TObject* aObject, const std::string& aName, bool aDefault) {
  TraValue value;
  if (!ReadScriptProperty(aObject, aName, value)) return aDefault;
  if (const bool* b = std::get_if<bool>(&value)) return *b;
  return aDefault;
}

}  // namespace

// ---- TppPreviewPlugIn ----------------------------------------------------------------------

void TppPreviewPlugIn::Register(TClass aClass) { PreviewClass() = aClass; }
void TppPreviewPlugIn::UnRegister() { PreviewClass() = nullptr; }
TClass TppPreviewPlugIn::GetPreviewClass() { return PreviewClass(); }

// Without a registered class TppPreview is used, and it stays registered for later calls.
TppCustomPreview* TppPreviewPlugIn::CreatePreview(TWinControl* aParent) {
  if (!PreviewClass()) Register(TppPreview::StaticClass());
  return ppCreateAs<TppCustomPreview>(PreviewClass(), aParent);
}

void TppPreviewPlugIn::RegisterSearchPreview(TClass aClass) { SearchPreviewClass() = aClass; }
void TppPreviewPlugIn::UnRegisterSearchPreview() { SearchPreviewClass() = nullptr; }
TClass TppPreviewPlugIn::GetSearchPreviewClass() { return SearchPreviewClass(); }

// There is no default class here, unlike CreatePreview; TppCustomPreview::CreateSearchPreview
// tests the result before it uses it.
TppSearchPreviewBase* TppPreviewPlugIn::CreateSearchPreview(TppCustomPreview* aPreview) {
  return ppCreateAs<TppSearchPreviewBase>(SearchPreviewClass(), aPreview);
}

void ppRegisterPreview() {
  // A class registered earlier is kept, so the default never replaces an application's own
  // preview.
  if (!TppPreviewPlugIn::GetPreviewClass()) TppPreviewPlugIn::Register(TppPreview::StaticClass());
}

namespace {
// The default plug-in for the life of the program.
struct TppPreviewRegistration {
  TppPreviewRegistration() { ppRegisterPreview(); }
  ~TppPreviewRegistration() {
    // Only the default is taken back; a class that replaced it stays registered.
    if (TppPreviewPlugIn::GetPreviewClass() == TppPreview::StaticClass()) TppPreviewPlugIn::UnRegister();
  }
} previewRegistration;
}  // namespace

// ---- TppCustomPreview ----------------------------------------------------------------------

bool TppCustomPreview::GetGenerationCancelled() { return GenerationCancelledFlag(); }
void TppCustomPreview::SetGenerationCancelled(bool aValue) { GenerationCancelledFlag() = aValue; }

TppCustomPreview::TppCustomPreview(TComponent* aParent)
    : TppCommunicator(aParent), parent_(dynamic_cast<TWinControl*>(aParent)) {
  // The same seven events that EventNotify below dispatches. Keep the two in step when adding one.
  SetEventSet(GetEventSet() + TppEventSet{evViewerPageChange, evViewerPrintStateChange, evViewerStatusChange,
                                          evViewerReset, evSearchToolbarShow, evSearchToggle,
                                          evViewerMouseDown});
  // The viewer is owned by aParent, not by the plug-in. That is why the destructor only unhooks
  // it, and why a free notification is needed to learn that it is gone.
  viewer_ = new TppViewer(aParent);
  viewer_->SetParent(parent_);
  viewer_->SetAlign(alClient);
  viewer_->FreeNotification(this);
  // Events come from the viewer's communicator, not from the viewer itself, so EventNotify
  // compares the sender with that communicator.
  viewer_->GetEventCommunicator()->AddEventNotify(this);
}

TppCustomPreview::~TppCustomPreview() {
  // The pane is the plug-in's own: it goes first, while everything it
  // points at still exists.
  if (TppSearchPreviewBase* pane = std::exchange(searchPreview_, nullptr)) pane->Free();
  // Notification has set this to nullptr if the window freed the viewer first.
  if (viewer_) {
    viewer_->GetEventCommunicator()->RemoveEventNotify(this);
    viewer_->RemoveFreeNotification(this);
  }
}

void TppCustomPreview::Notification(TComponent* aComponent, TOperation aOperation) {
  TppCommunicator::Notification(aComponent, aOperation);
  if (aOperation != opRemove) return;
  if (aComponent == viewer_) viewer_ = nullptr;
  if (aComponent == statusBar_) statusBar_ = nullptr;
}

// The pane is made once and kept for later previews. When none could be made, the next call tries
// again.
TppSearchPreviewBase* TppCustomPreview::CreateSearchPreview() {
  if (!searchPreview_) {
    searchPreview_ = TppPreviewPlugIn::CreateSearchPreview(this);
    if (searchPreview_) searchPreview_->AddEventNotify(this);
  }
  return searchPreview_;
}

void TppCustomPreview::PageChange() {
  if (onPageChange_) onPageChange_(this);
}

void TppCustomPreview::StatusChange() {
  if (!viewer_) return;
  // The text is written only while the viewer is busy, so the last message stays on the bar when
  // the job ends.
  if (viewer_->GetBusy() && statusBar_ && statusBar_->GetPanels()->Count() > 0)
    statusBar_->GetPanels()->Items(0)->SetText(viewer_->GetStatus());
  if (searchPreview_) {
    // With a search pane the layout of the status bar is left to the pane.
    searchPreview_->StatusChange();
  } else if (statusBar_ && !statusBar_->GetSimplePanel()) {
    TStatusPanels* panels = statusBar_->GetPanels();
    // A bar with one panel gets a second, and the first is made 275 wide. The next call finds two
    // panels and adds none; a bar without panels stays as it is.
    if (panels->Count() == 1) panels->Add();
    if (panels->Count() > 0) {
      panels->Items(0)->SetWidth(kStatusPanelWidth);
      panels->Items(0)->SetAlignment(taLeftJustify);
    }
  }
}

void TppCustomPreview::TextSearch() {
  if (searchPreview_) searchPreview_->ToggleToolbar();
}

void TppCustomPreview::AfterPreview() {
  if (viewer_) viewer_->GetScreenDevice()->SetActive(false);
  if (searchPreview_) searchPreview_->AfterPreview();
  // From here until the next BeforePreview, Print and CancelGeneration do nothing.
  report_ = nullptr;
}

void TppCustomPreview::BeforePreview() {
  // A cancel left over from an earlier preview must not mark this one.
  SetGenerationCancelled(false);
  if (!viewer_) return;
  // Taken from the viewer, so the viewer's report has to be set before this call.
  report_ = viewer_->GetReport();
  viewer_->GetScreenDevice()->SetActive(true);
  viewer_->CreateControls();
  // The pane is made only for a report that allows text search. A pane kept from an earlier
  // preview is given the viewer, status bar and settings again, since they may have changed.
  if (report_ && report_->GetTextSearchSettings()->GetEnabled()) {
    if (TppSearchPreviewBase* pane = CreateSearchPreview()) {
      pane->SetViewer(viewer_);
      pane->AssignStatusBar(statusBar_);
      pane->AssignSettings(report_->GetTextSearchSettings());
    }
  }
}

void TppCustomPreview::CloseSearch() {
  if (!searchPreview_) return;
  if (searchPreview_->HasResults()) searchPreview_->CancelSilently();
  else searchPreview_->ShowToolbar();
}

void TppCustomPreview::CancelGeneration() {
  if (!viewer_ || !report_) return;
  // The flag is set only when there was something to stop; cancelling an idle preview leaves it
  // alone.
  if (report_->GetPrinting() || viewer_->GetBusy()) {
    viewer_->Cancel();
    SetGenerationCancelled(true);
  }
}

void TppCustomPreview::LanguageChanged() {
  if (searchPreview_) searchPreview_->LanguageChanged();
}

void TppCustomPreview::PerformAction(Integer aAction) {
  // The pane is told before and after each action, unknown ones included, so the cases below must
  // break and not return, or the second call is lost.
  if (searchPreview_) searchPreview_->BeforeAction(aAction);
  switch (aAction) {
    case paPrint: Print(); break;
    case paEmail: SendEmail(); break;
    case paAutoSearch:
      // The dialog can start a new generation, which must not count as cancelled because an
      // earlier one was.
      SetGenerationCancelled(false);
      if (viewer_) viewer_->DisplayAutoSearchDialog();
      break;
    case paTextSearch: TextSearch(); break;
    case paWholePage: ApplyZoomSetting(zsWholePage); break;
    case paPageWidth: ApplyZoomSetting(zsPageWidth); break;
    case pa100Percent: ApplyZoomSetting(zs100Percent); break;
    case paFirstPage: if (viewer_) viewer_->FirstPage(); break;
    case paPriorPage: if (viewer_) viewer_->PriorPage(); break;
    case paNextPage: if (viewer_) viewer_->NextPage(); break;
    case paLastPage: if (viewer_) viewer_->LastPage(); break;
    case paCancel: CancelGeneration(); break;
    case paClose:
      if (onClose_) onClose_(this);
      break;
    default: break;
  }
  if (searchPreview_) searchPreview_->AfterAction(aAction);
}

void TppCustomPreview::Print() {
  if (report_ && viewer_) viewer_->Print();
}

void TppCustomPreview::ApplyZoomSetting(TppZoomSettingType aValue) {
  if (viewer_) viewer_->SetZoomSetting(aValue);
}

// aKey is never changed here, so the caller still sees the key after it was acted on. Navigation
// and scrolling go straight to the viewer, while Escape takes the way through PerformAction and so
// reaches the search pane as well.
void TppCustomPreview::PreviewKeyDown(Word& aKey, TShiftState aShift) {
  if (!viewer_) return;
  if (aShift.Contains(ssCtrl)) {
    switch (aKey) {
      case VK_PRIOR: viewer_->PriorPage(); break;
      case VK_NEXT: viewer_->NextPage(); break;
      case VK_END: viewer_->LastPage(); break;
      case VK_HOME: viewer_->FirstPage(); break;
      default: break;
    }
    // Ctrl with any other key ends here: Ctrl+Up does not scroll.
    return;
  }
  switch (aKey) {
    case VK_ESCAPE: PerformAction(paClose); break;
    case VK_PRIOR:
    case VK_UP: viewer_->Scroll(skPageUp); break;
    case VK_NEXT:
    case VK_DOWN: viewer_->Scroll(skPageDown); break;
    case VK_LEFT: viewer_->Scroll(skPageLeft); break;
    case VK_RIGHT: viewer_->Scroll(skPageRight); break;
    default: break;
  }
}

void TppCustomPreview::SendEmail() {
  // The report tells the user itself when the message does not go.
  if (TppProducer* report = GetReport()) report->SendMail();
}

// The bar is not owned. The old one is released from notification before the new one is watched,
// and nullptr is allowed: the pane is then told that there is no bar.
void TppCustomPreview::SetStatusBar(TStatusBar* aStatusBar) {
  if (statusBar_) statusBar_->RemoveFreeNotification(this);
  statusBar_ = aStatusBar;
  if (statusBar_) statusBar_->FreeNotification(this);
  if (searchPreview_) searchPreview_->AssignStatusBar(aStatusBar);
}

void TppCustomPreview::GotoPage(Integer aPageNo) {
  // The pane hears the requested number before the viewer moves, even when the viewer then ignores
  // it as out of range. The first, prior, next and last page actions do not pass here.
  if (searchPreview_) searchPreview_->PageNoChanging(aPageNo);
  if (viewer_) viewer_->GotoPage(aPageNo);
}

void TppCustomPreview::ApplyZoomPercentage(Integer aValue) {
  if (viewer_) viewer_->SetZoomPercentage(aValue);
  // The page is the same, but the call makes the toolbar read the zoom back from the viewer: an
  // entry of 500 is clamped to 250 there. The page change handler runs too.
  PageChange();
}

void TppCustomPreview::EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) {
  TppCommunicator::EventNotify(aCommunicator, aEventID, aParams);
  // The sender is tested before the number, so an event of the same number from another
  // communicator is not mistaken for the viewer's.
  if (viewer_ && aCommunicator == viewer_->GetEventCommunicator()) {
    switch (aEventID) {
      case evViewerPageChange: PageChange(); break;
      case evViewerPrintStateChange: PrintStateChange(); break;
      case evViewerStatusChange: StatusChange(); break;
      case evViewerReset: ViewerReset(); break;
      case evViewerMouseDown: ViewerMouseDown(); break;
      default: break;
    }
  } else if (searchPreview_ && aCommunicator == searchPreview_) {
    if (aEventID == evSearchToolbarShow) SearchToolbarChanged();
    else if (aEventID == evSearchToggle) SearchActionDone();
  }
}

void TppCustomPreview::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  TppCommunicator::Notify(aCommunicator, aOperation);
  // The pane belongs to the plug-in, which frees it itself. Should it go
  // some other way, it is only forgotten: nothing is raised while an object
  // is being destroyed.
  if (aOperation == noRemove && aCommunicator == searchPreview_) searchPreview_ = nullptr;
}

// ---- TppPreview ----------------------------------------------------------------------------

TppPreview::TppPreview(TComponent* aParent) : TppCustomPreview(aParent) {
  SetEventSet(GetEventSet() + TppEventSet{evOutlineViewerShow});
  TWinControl* parent = GetParent();
  TComponent* owner = aParent;

  // The toolbar step also creates pnlLeft_, which the outline takes as its parent and the splitter
  // below as its reference, so this order must stay.
  CreateToolbar();
  CreateOutlineViewer();

  splitter_ = new TSplitter(owner);
  splitter_->SetAutoSnap(false);
  splitter_->SetBeveled(false);
  splitter_->SetWidth(kSplitterWidth);
  splitter_->SetParent(parent);
  splitter_->SetAlign(alLeft);
  // Left-aligned controls line up by their left edge, so the splitter is put at the column's right
  // edge to land beside it: a column at 0 and 125 wide puts it at 125.
  splitter_->SetLeft(pnlLeft_->GetLeft() + pnlLeft_->GetWidth());
  splitter_->SetVisible(false);
  if (outline_) splitter_->SetMinSize(outline_->GetWidth());
  // The page is fitted again to its new room.
  splitter_->SetOnMoved([this](TObject*) { ReapplyZoom(); });

  pnlViewer_ = new TPanel(owner);
  pnlViewer_->SetBevelOuter(bvNone);
  pnlViewer_->SetParent(parent);
  pnlViewer_->SetAlign(alClient);
  TppViewer* viewer = GetViewer();
  // The base constructor let the viewer fill the window; here it moves into the frame panel. The
  // alignment must go, or it would override the bounds set next.
  viewer->SetParent(pnlViewer_);
  viewer->SetAlign(alNone);
  // With an inset of 2, a panel of 604 by 404 gives a viewer of 600 by 400 at (2, 2).
  viewer->SetBounds(kViewerInset, kViewerInset, pnlViewer_->GetWidth() - 2 * kViewerInset,
                    pnlViewer_->GetHeight() - 2 * kViewerInset);
  viewer->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  // Anchors keep the distances to the frame's edges from here on.
  pnlViewer_->SetOnResize([this](TObject*) {
    if (TppViewer* v = GetViewer())
      v->SetBounds(kViewerInset, kViewerInset, pnlViewer_->GetWidth() - 2 * kViewerInset,
                   pnlViewer_->GetHeight() - 2 * kViewerInset);
  });

  keyEdit_ = new TppEdit(owner);
  keyEdit_->SetParent(parent);
  // An edit without size cannot be seen but can still hold the focus, which a hidden one could
  // not. It receives the preview's keys and wheel turns.
  keyEdit_->SetBounds(0, 0, 0, 0);
  keyEdit_->SetOnKeyDown([this](TObject* s, Word& k, TShiftState sh) { EditKeyDown(s, k, sh); });
  keyEdit_->SetOnKeyPress([this](TObject* s, char32_t& k) { EditKeyPress(s, k); });
  // The turn is spent on the viewer: it goes on to nothing under the pointer.
  keyEdit_->SetOnMouseWheel([this](TObject*, TShiftState, Integer aWheelDelta, TPoint, bool& aHandled) {
    EditMouseWheel(aWheelDelta);
    aHandled = true;
  });

  viewer->CreateControls();
  // The device stays inactive until BeforePreview turns it on.
  viewer->GetScreenDevice()->SetActive(false);
  // The controls whose handlers call this plug-in: its destructor unhooks
  // those that are still there.
  for (TComponent* control : std::initializer_list<TComponent*>{toolbar_, splitter_, pnlViewer_, keyEdit_})
    control->FreeNotification(this);
}

TppPreview::~TppPreview() {
  // The outline may outlive the plug-in, so its communicator must lose this listener.
  if (outline_) {
    outline_->GetWalkieTalkie()->RemoveEventNotify(this);
    outline_->RemoveFreeNotification(this);
  }
  // The window frees the plug-in before its controls, and an application
  // may free it on its own: none of them calls the plug-in any more.
  if (toolbar_) {
    // The items were made by the toolbar, so toolbar_ stands for them as well: once Notification
    // has cleared it, no button or box is touched.
    for (TppVexaItem* item : Buttons())
      item->SetOnClick(nullptr);
    edtZoom_->SetOnAcceptText(nullptr);
    edtPageNo_->SetOnAcceptText(nullptr);
  }
  if (splitter_) splitter_->SetOnMoved(nullptr);
  if (pnlViewer_) pnlViewer_->SetOnResize(nullptr);
  if (keyEdit_) {
    keyEdit_->SetOnKeyDown(nullptr);
    keyEdit_->SetOnKeyPress(nullptr);
    keyEdit_->SetOnMouseWheel(nullptr);
  }
}

void TppPreview::CreateToolbar() {
  TComponent* owner = GetOwner();
  TWinControl* parent = GetParent();
  dock_ = new TppDock(owner);
  dock_->SetPosition(dpTop);
  dock_->SetShowHint(true);
  dock_->SetParent(parent);
  toolbar_ = new TppToolbar(owner);
  toolbar_->SetName("Toolbar");
  toolbar_->SetImages(ppGetToolImageList());
  toolbar_->SetDockMode(dmCannotFloatOrChangeDocks);
  toolbar_->SetHideWhenInactive(false);
  CreateToolbarItems();
  toolbar_->SetDockPos(0);
  toolbar_->SetCurrentDock(dock_);

  pnlLeft_ = new TPanel(owner);
  pnlLeft_->SetBevelOuter(bvNone);
  pnlLeft_->SetColor(clBtnFace);
  pnlLeft_->SetShowHint(true);
  pnlLeft_->SetWidth(kLeftColumnWidth);
  pnlLeft_->SetParent(parent);
  pnlLeft_->SetAlign(alLeft);
  // Hidden until SearchToolbarChanged finds an outline or a search panel to show in it.
  pnlLeft_->SetVisible(false);

  // This panel gets no parent yet. LayoutSearchPanel puts it into the left column when there is a
  // pane, and SearchToolbarChanged relies on that difference.
  pnlSearch_ = new TPanel(owner);
  pnlSearch_->SetBevelOuter(bvNone);
  pnlSearch_->SetBevelInner(bvNone);
  pnlSearch_->SetColor(clBtnFace);
}

// The action number travels in the button's tag, and ToolbarButtonClick reads it back. An empty
// glyph name leaves the image unset, as for the cancel button, which shows a caption.
TppVexaItem* TppPreview::AddButton(const std::string& aGlyph, Integer aAction) {
  TppVexaItem* item = toolbar_->AddButton();
  if (!aGlyph.empty()) item->SetImageIndex(ppGetToolImageList()->FindImageIndex(aGlyph));
  item->SetTag(aAction);
  item->SetOnClick([this](TObject* aSender) { ToolbarButtonClickAndFocus(aSender); });
  return item;
}

void TppPreview::CreateToolbarItems() {
  toolbar_->BeginUpdate();
  // Ends the update on every way out, an exception included; otherwise the toolbar would stay
  // locked.
  const auto done = ScopeExit([this] { toolbar_->EndUpdate(); });
  btnPrint_ = AddButton("PPPRINT", paPrint);
  btnEmail_ = AddButton("PPEMAIL", paEmail);
  btnEmail_->SetHint(ppLoadStr(kStrEmail));
  // The e-mail, auto-search and text search buttons start hidden, and appear once the report is
  // known to offer the function.
  btnEmail_->SetVisible(false);
  toolbar_->AddSpacer();
  toolbar_->AddSpacer();
  btnAutoSearch_ = AddButton("PPAUTOSEARCH", paAutoSearch);
  btnAutoSearch_->SetVisible(false);
  btnTextSearch_ = AddButton("PPTEXTSEARCH", paTextSearch);
  // A group of its own, so that checking this button leaves the three zoom buttons of group 1
  // alone.
  btnTextSearch_->SetGroupIndex(2);
  btnTextSearch_->SetAutoCheck(true);
  btnTextSearch_->SetVisible(false);
  toolbar_->AddSpacer();
  toolbar_->AddSpacer();
  btnWholePage_ = AddButton("PPZOOMWHOLEPAGE", paWholePage);
  btnWholePage_->SetGroupIndex(1);
  btnWholePage_->SetAutoCheck(true);
  btnWholePage_->SetChecked(true);
  btnPageWidth_ = AddButton("PPZOOMPAGEWIDTH", paPageWidth);
  btnPageWidth_->SetGroupIndex(1);
  btnPageWidth_->SetAutoCheck(true);
  btn100Percent_ = AddButton("PPZOOM100PERCENT", pa100Percent);
  btn100Percent_->SetGroupIndex(1);
  btn100Percent_->SetAutoCheck(true);
  edtZoom_ = toolbar_->AddEdit();
  edtZoom_->SetEditWidth(kBoxWidth);
  edtZoom_->SetWidestText(std::to_string(TppScreenDevice::MaxZoomPercentage) + "%");
  edtZoom_->SetExtendedAccept(true);
  edtZoom_->SetOnAcceptText([this](TObject*, std::string& aText, bool& aAccept) {
    ZoomAccept(aText);
    // The entry is accepted whatever was typed, because ZoomAccept has already replaced the text
    // with the zoom in force. The page box works the same way.
    aAccept = true;
  });
  toolbar_->AddSpacer();
  toolbar_->AddSpacer();
  btnFirst_ = AddButton("PPFIRSTPAGE", paFirstPage);
  btnPrior_ = AddButton("PPPRIORPAGE", paPriorPage);
  edtPageNo_ = toolbar_->AddEdit();
  edtPageNo_->SetEditWidth(kBoxWidth);
  edtPageNo_->SetExtendedAccept(true);
  edtPageNo_->SetOnAcceptText([this](TObject*, std::string& aText, bool& aAccept) {
    PageNoAccept(aText);
    aAccept = true;
  });
  // The boxes' captions (LanguageChanged) name them for assistive tools;
  // the toolbar does not draw them, and they make no tooltip.
  for (TppVexaEditItem* box : {edtZoom_, edtPageNo_}) {
    TppTBItemOptions options = box->GetOptions();
    options.Include(tboNoAutoHint);
    box->SetOptions(options);
  }
  btnNext_ = AddButton("PPNEXTPAGE", paNextPage);
  btnLast_ = AddButton("PPLASTPAGE", paLastPage);
  toolbar_->AddSpacer();
  toolbar_->AddSpacer();
  // One button for two jobs: it cancels while the viewer is busy and closes the preview otherwise.
  // It stays disabled until the first PrintStateChange.
  btnCancel_ = AddButton("", paCancel);
  btnCancel_->SetCaption(ppLoadStr(kStrCancel));
  btnCancel_->SetEnabled(false);
}

void TppPreview::CreateOutlineViewer() {
  outline_ = new TppOutlineViewer(GetOwner());
  outline_->SetParent(pnlLeft_);
  outline_->SetLeft(2);
  outline_->SetTop(2);
  outline_->SetAlign(alClient);
  outline_->SetVisible(false);
  outline_->SetViewer(GetViewer());
  outline_->SetAccessibleName(kOutlineName);
  outline_->FreeNotification(this);
  // The tree reports being shown or hidden through this communicator, also when its own popup menu
  // did it, so the column follows in each case.
  outline_->GetWalkieTalkie()->AddEventNotify(this);
}

void TppPreview::Notification(TComponent* aComponent, TOperation aOperation) {
  TppCustomPreview::Notification(aComponent, aOperation);
  if (aOperation != opRemove) return;
  if (aComponent == outline_) outline_ = nullptr;
  if (aComponent == toolbar_) toolbar_ = nullptr;
  if (aComponent == splitter_) splitter_ = nullptr;
  if (aComponent == pnlViewer_) pnlViewer_ = nullptr;
  if (aComponent == keyEdit_) keyEdit_ = nullptr;
}

void TppPreview::EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) {
  TppCustomPreview::EventNotify(aCommunicator, aEventID, aParams);
  if (aEventID == evOutlineViewerShow && outline_ && aCommunicator == outline_->GetWalkieTalkie()) {
    // PageChange does not pass pages to a hidden outline, so the tree catches up with the current
    // page here. SyncWithPage accepts nullptr.
    if (GetViewer()) outline_->SyncWithPage(GetViewer()->CurrentPage());
    SearchToolbarChanged();
  }
}

void TppPreview::SearchToolbarChanged() {
  const bool outlineVisible = GetOutlineVisible();
  bool visible;
  // The search panel counts only once it sits in the column; before that its own visibility says
  // nothing about the column.
  if (pnlSearch_->GetParent() == pnlLeft_)
    visible = outlineVisible || pnlSearch_->GetVisible();
  else
    visible = outlineVisible;
  // PageChange reads this: after the outline was hidden, a first page no longer opens it by
  // itself.
  autoShowOutline_ = outlineVisible;
  // One change of the outline can lead here twice, through its event and through
  // SetOutlineVisible. The test keeps the second call from rendering the page again.
  if (pnlLeft_->GetVisible() != visible) {
    pnlLeft_->SetVisible(visible);
    splitter_->SetVisible(visible);
    // The splitter is placed again beside the column, which may have been resized meanwhile.
    if (visible) splitter_->SetLeft(pnlLeft_->GetLeft() + pnlLeft_->GetWidth());
    ReapplyZoom();
  }
}

bool TppPreview::GetOutlineVisible() const { return outline_ && outline_->GetOutlineVisible(); }

void TppPreview::SetOutlineVisible(bool aValue) {
  if (outline_) outline_->SetOutlineVisible(aValue);
  // Needed although the outline's event leads here too: no event comes when the outline is gone or
  // ignores the request during a change.
  SearchToolbarChanged();
}

void TppPreview::UpdateZoomButtons() {
  btnWholePage_->SetEnabled(true);
  btnPageWidth_->SetEnabled(true);
  btn100Percent_->SetEnabled(true);
  CheckZoomButtons();
}

void TppPreview::CheckZoomButtons() {
  // The viewer is not tested here; callers must have made sure that it exists. With a typed
  // percentage none of the three buttons ends up checked.
  const TppZoomSettingType zoom = GetViewer()->GetZoomSetting();
  btnWholePage_->SetChecked(zoom == zsWholePage);
  btnPageWidth_->SetChecked(zoom == zsPageWidth);
  btn100Percent_->SetChecked(zoom == zs100Percent);
}

void TppPreview::UpdateSearchButtons() {
  TppProducer* report = GetReport();
  // Without a report the buttons stay as they were.
  if (!report || !GetViewer()) return;
  const bool busy = GetViewer()->GetBusy();
  btnAutoSearch_->SetEnabled(!busy);
  // What the report offers decides whether a button is visible; whether the viewer is busy decides
  // whether it is enabled.
  btnAutoSearch_->SetVisible(report->GetShowAutoSearchDialog());
  const bool textSearch = report->GetTextSearchSettings()->GetEnabled();
  btnTextSearch_->SetEnabled(textSearch && !busy);
  btnTextSearch_->SetVisible(textSearch);
}

void TppPreview::PageChange() {
  TppViewer* viewer = GetViewer();
  if (!viewer) return;
  {
    toolbar_->BeginUpdate();
    const auto done = ScopeExit([this] { toolbar_->EndUpdate(); });
    edtPageNo_->SetText(std::to_string(viewer->AbsolutePageNo()));
    edtZoom_->SetText(std::to_string(viewer->GetCalculatedZoom()) + "%");
    btnPrint_->SetEnabled(true);
    if (GetReport()) btnEmail_->SetEnabled(GetReport()->GetEmailSettings()->GetEnabled());
    UpdateZoomButtons();
    TppPage* page = viewer->CurrentPage();
    // Without a page both flags are false and all four buttons are enabled. A page that is first
    // and last at once disables them all.
    const bool first = page && page->GetFirstPage();
    const bool last = page && page->GetLastPage();
    btnFirst_->SetEnabled(!first);
    btnPrior_->SetEnabled(!first);
    btnNext_->SetEnabled(!last);
    btnLast_->SetEnabled(!last);
    if (outline_ && page) {
      if (!GetOutlineVisible()) {
        // A hidden outline opens only on the first page, only if that page carries an outline, and
        // not during a resize.
        if (autoShowOutline_ && first && !viewer->IsResizing())
          SetOutlineVisible(page->GetOutlineDrawCommand() != nullptr);
      } else {
        // The order matters: SyncWithPage drops a selection that belongs to another page, and
        // SelectPageNode does nothing while there is a selection.
        outline_->SyncWithPage(page);
        outline_->SelectPageNode(page->GetAbsolutePageNo());
      }
    }
    UpdateSearchButtons();
    LayoutSearchPanel();
  }
  // Called last, so that the application's handler finds the toolbar already up to date.
  TppCustomPreview::PageChange();
}

void TppPreview::PrintStateChange() {
  TppViewer* viewer = GetViewer();
  if (!viewer) return;
  const bool busy = viewer->GetBusy();
  {
    toolbar_->BeginUpdate();
    const auto done = ScopeExit([this] { toolbar_->EndUpdate(); });
    UpdateSearchButtons();
    const TCursor cursor = busy ? crAppStart : crDefault;
    viewer->SetCursor(cursor);
    toolbar_->SetCursor(cursor);
    if (GetStatusBar()) GetStatusBar()->SetCursor(cursor);
    // Zoom and page number cannot be typed while pages are made; the cancel button stays usable,
    // with the caption that fits what a click will do.
    edtZoom_->SetEnabled(!busy);
    edtPageNo_->SetEnabled(!busy);
    btnCancel_->SetEnabled(true);
    btnCancel_->SetCaption(ppLoadStr(busy ? kStrCancel : kStrClose));
  }
  // A cancelled generation leaves the page it shows to the user like any
  // other: its number in the page box and the toolbar for that page.
  if (!busy && viewer->GetScreenDevice()->GetCancelled()) PageChange();
  RefreshMouseCursor();
}

void TppPreview::SearchActionDone() { FocusKeyEdit(); }

void TppPreview::ViewerReset() {
  // The nodes stand for pages of the run that was just reset.
  if (outline_) outline_->ClearOutline();
}

void TppPreview::ViewerMouseDown() { FocusKeyEdit(); }

void TppPreview::TextSearch() {
  TppCustomPreview::TextSearch();
  // The hint names what the next click does: hide while the button is checked, show otherwise.
  btnTextSearch_->SetHint(ppLoadStr(btnTextSearch_->GetChecked() ? kStrHideFindText : kStrShowFindText));
}

void TppPreview::BeforePreview() {
  toolbar_->BeginUpdate();
  // While this is set ReapplyZoom does nothing, so showing the column and the outline below does
  // not render the page at each step.
  building_ = true;
  const auto done = ScopeExit([this] {
    building_ = false;
    toolbar_->EndUpdate();
  });
  // Compared with the pane after the base call, to give a new pane its controls and handler once;
  // a pane kept from an earlier preview skips that block.
  TppSearchPreviewBase* before = GetSearchPreview();
  TppCustomPreview::BeforePreview();
  TppSearchPreviewBase* pane = GetSearchPreview();
  if (pane && pane != before) {
    pane->CreateControls(pnlSearch_);
    // The preview keys work in the pane's text box too.
    pane->SetKeyDownHandler([this](TObject*, Word& aKey, TShiftState aShift) { PreviewKeyDown(aKey, aShift); });
    LayoutSearchPanel();
    try {
      pane->BeforePreview();
    } catch (const ESearchError& e) {
      // A search pane that cannot start leaves the preview working.
      Application()->HandleException(e);
    }
  }
  // There is no page to move from yet; the first PageChange enables the buttons that apply.
  btnFirst_->SetEnabled(false);
  btnPrior_->SetEnabled(false);
  btnNext_->SetEnabled(false);
  btnLast_->SetEnabled(false);
  if (GetViewer()) UpdateZoomButtons();
  btnPrint_->SetEnabled(true);
  TppProducer* report = GetReport();
  if (report) btnEmail_->SetVisible(report->GetEmailSettings()->GetEnabled());
  UpdateSearchButtons();
  if (outline_) {
    outline_->ClearOutline();
    outline_->ClearOutline();
  }
  // Whether the outline shows from the start: the report's outline settings,
  // else the older OutlineExists / SuppressOutline pair.
  bool showOutline = false;
  TraValue settings;
  if (ReadScriptProperty(report, "OutlineSettings", settings)) {
    // A report that has OutlineSettings is judged by them alone: if the value is not of the
    // expected class, the outline stays hidden and the older pair is not read.
    if (TObject* const* object = std::get_if<TObject*>(&settings)) {
      if (auto* s = dynamic_cast<TppOutlineReportSettings*>(*object))
        showOutline = s->GetEnabled() && s->GetVisible();
    }
  } else if (ReadScriptProperty(report, "OutlineExists", settings)) {
    const bool* exists = std::get_if<bool>(&settings);
    // A missing SuppressOutline counts as false, so OutlineExists alone is enough to show the
    // outline.
    showOutline = exists && *exists && !ReadScriptBool(report, "SuppressOutline", false);
  }
  SetOutlineVisible(showOutline);
  LanguageChanged();
  // Sets up the status bar's panels before the viewer sends its first status.
  StatusChange();
}

void TppPreview::LanguageChanged() {
  TppCustomPreview::LanguageChanged();
  // Captions in another language can change the pane's width, so the next LayoutSearchPanel fits
  // the column again.
  measureColumn_ = true;
  if (outline_) {
    TppPage* page = GetViewer() ? GetViewer()->CurrentPage() : nullptr;
    outline_->LanguageChanged(page ? dynamic_cast<TppOutlineDrawCommand*>(page->GetOutlineDrawCommand()) : nullptr);
  }
  btnPrint_->SetHint(ppLoadStr(kStrPrint));
  btnAutoSearch_->SetHint(ppLoadStr(kStrSearchData));
  btnTextSearch_->SetHint(ppLoadStr(btnTextSearch_->GetChecked() ? kStrHideFindText : kStrShowFindText));
  btnWholePage_->SetHint(ppLoadStr(kStrWholePage));
  btnPageWidth_->SetHint(ppLoadStr(kStrPageWidth));
  btn100Percent_->SetHint(ppLoadStr(kStr100Percent));
  btnFirst_->SetHint(ppLoadStr(kStrFirstPage));
  btnPrior_->SetHint(ppLoadStr(kStrPriorPage));
  btnNext_->SetHint(ppLoadStr(kStrNextPage));
  btnLast_->SetHint(ppLoadStr(kStrLastPage));
  btnCancel_->SetCaption(ppLoadStr(kStrClose));
  edtZoom_->SetEditCaption(kZoomBoxName);
  edtPageNo_->SetEditCaption(ppLoadStr(kStrPage));
  // The keys' edit holds the focus whenever the pages have it: a screen
  // reader names the preview there.
  if (keyEdit_) keyEdit_->SetAccessibleName(ppLoadStr(kStrPrintPreview));
}

void TppPreview::ApplyZoomSetting(TppZoomSettingType aValue) {
  TppCustomPreview::ApplyZoomSetting(aValue);
  if (!GetViewer()) return;
  // A click on a zoom button toggles it, the checked one too: the buttons
  // say again which zoom is in force.
  CheckZoomButtons();
  edtZoom_->SetText(std::to_string(GetViewer()->GetCalculatedZoom()) + "%");
  TStatusBar* status = GetStatusBar();
  TWinControl* parent = GetParent();
  // The bar is asked first whether it can take the focus, as setting it on a control that cannot
  // may raise an error. After a toolbar click FocusKeyEdit moves the focus on to the key edit.
  if (status && parent && parent->Showing() && status->CanFocus()) status->SetFocus();
}

// The destructor unhooks the click handlers through this list and DisableToolbar disables through
// it. A new button must be added here, or its handler would still point to a plug-in that is gone.
std::array<TppVexaItem*, 12> TppPreview::Buttons() const {
  return {btnPrint_, btnEmail_, btnAutoSearch_, btnTextSearch_, btnWholePage_, btnPageWidth_,
          btn100Percent_, btnFirst_, btnPrior_, btnNext_, btnLast_, btnCancel_};
}

void TppPreview::DisableToolbar() {
  for (TppVexaItem* item : Buttons())
    item->SetEnabled(false);
  edtZoom_->SetEnabled(false);
  edtPageNo_->SetEnabled(false);
  if (btnTextSearch_->GetChecked()) {
    // Toggled only when visible, because toggling a hidden search toolbar would bring it up.
    if (GetSearchPreview() && GetSearchPreview()->GetToolbarVisible()) GetSearchPreview()->ToggleToolbar();
    btnTextSearch_->SetChecked(false);
  }
  btnTextSearch_->SetEnabled(false);
}

void TppPreview::EditKeyDown(TObject*, Word& aKey, TShiftState aShift) {
  PreviewKeyDown(aKey, aShift);
  // The key may have moved another part of the page, or another page, under the pointer.
  RefreshMouseCursor();
}

void TppPreview::EditKeyPress(TObject*, char32_t& aKey) {
  // Enter means nothing in this edit; a key set to 0 is dropped.
  if (aKey == '\r') aKey = 0;
}

void TppPreview::EditMouseWheel(Integer aWheelDelta) {
  TppViewer* viewer = GetViewer();
  // The scroll box is nullptr until the viewer has created its controls.
  if (!viewer || !viewer->GetScrollBox()) return;
  TControlScrollBar* bar = viewer->GetScrollBox()->GetVertScrollBar();
  // A usual wheel notch is 120, so one notch moves by 24: from 100 up to 76, or down to 124 for
  // -120. The division drops fractions, so a delta below 5 does not move the page.
  bar->SetPosition(bar->GetPosition() - aWheelDelta / 5);
}

void TppPreview::ToolbarButtonClickAndFocus(TObject* aSender) {
  ToolbarButtonClick(aSender);
  FocusKeyEdit();
}

void TppPreview::LayoutSearchPanel() {
  TppSearchPreviewBase* pane = GetSearchPreview();
  if (!pane) return;
  // From here on SearchToolbarChanged counts the search panel when it decides whether the column
  // shows.
  pnlSearch_->SetParent(pnlLeft_);
  pnlSearch_->SetAlign(alTop);
  pnlSearch_->SetAnchors(TAnchors{akLeft, akTop});
  pnlSearch_->SetHeight(kSearchPanelHeight);
  pane->LayoutVertical();
  // PageChange calls this for each page. Fitting the width only after a language change or a new
  // preview keeps the width the user has set with the splitter.
  if (measureColumn_) {
    measureColumn_ = false;
    if (pane->GetToolbarWidth() > 0) pnlLeft_->SetWidth(pane->GetToolbarWidth());
  }
  splitter_->SetMinSize(pane->GetToolbarWidth());
}

void TppPreview::PageNoAccept(std::string& aText) {
  const Integer n = TextToInt(aText);
  // "-3" goes to page 1 and "7" to page 7; "0" and "abc" both give 0 and move nowhere.
  if (n < 0) GotoPage(1);
  else if (n > 0) GotoPage(n);
  // The box gets the page the viewer reports, not the one typed, so an ignored number does not
  // stay there.
  if (GetViewer()) aText = std::to_string(GetViewer()->AbsolutePageNo());
  FocusKeyEdit();
}

void TppPreview::ZoomAccept(std::string& aText) {
  std::string digits;
  for (char c : aText)
    if (c != '%') digits += c;
  const Integer n = TextToInt(digits);
  // Zero, negative and unreadable entries change nothing, and the text is set back to the zoom in
  // force below.
  if (n > 0) ApplyZoomPercentage(n);
  FocusKeyEdit();
  if (GetViewer()) aText = std::to_string(GetViewer()->GetCalculatedZoom()) + "%";
}

void TppPreview::ToolbarButtonClick(TObject* aSender) {
  auto* item = dynamic_cast<TComponent*>(aSender);
  if (!item) return;
  Integer action = item->GetTag();
  // The cancel button closes the preview only when neither the viewer nor a search is at work; the
  // caption looks at the viewer alone.
  if (action == paCancel && GetViewer() && !GetViewer()->GetBusy() &&
      (!GetSearchPreview() || !GetSearchPreview()->IsSearching()))
    action = paClose;
  PerformAction(action);
}

void TppPreview::ReapplyZoom() {
  if (building_ || !GetViewer()) return;
  // The outline suppresses the viewer's painting while it is shown or hidden, and its event
  // arrives before that ends. Without this line the viewer could not draw, and the page would not
  // be rendered for its new room.
  GetViewer()->SetPaintingSuppressed(false);
  // The same setting is given again on purpose: whole page and page width depend on the room the
  // viewer has now.
  ApplyZoomSetting(GetViewer()->GetZoomSetting());
}

void TppPreview::FocusKeyEdit() {
  // A window that cannot take the focus now (hidden, disabled) is left as it is.
  try {
    if (keyEdit_ && keyEdit_->CanFocus()) keyEdit_->SetFocus();
  } catch (const EInvalidOperation&) {
  }
}

void TppPreview::RefreshMouseCursor() {
  TScreen* screen = Screen();
  // The pointer is put where it already is, so that the new cursor shape can show without the user
  // moving the mouse.
  if (screen) screen->SetCursorPos(screen->GetCursorPos());
}
