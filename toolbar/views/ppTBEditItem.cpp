/*
 * Implements a toolbar and menu item that holds a line of text, and the viewer that draws it as a
 * box and lets the user edit it in place. The item keeps the text, and changes to it pass through
 * one filter. Executing the viewer builds a temporary edit control over the box and runs a private
 * message loop until a key, a click elsewhere or a loss of focus ends it. The control's key hook
 * and that loop share editStatus_, which decides whether the text is taken and whether the menu
 * closes. Event handlers may free the item and viewer in the middle of a session, so the code
 * tests a weak reference to life_ after calling them.
 */
#include "toolbar/views/ppTBEditItem.h"

#include <cstdio>

#include "platform/core/ScopeGuard.h"
#include "platform/core/TextUtils.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/views/ppTBView.h"

FOLIAN_IMPLEMENT_CLASS(TppTBEditItem, TppTBCustomItem, [](TClassBuilder<TppTBEditItem>& b) {
  b.Property("AutoCheck", &TppTBEditItem::GetAutoCheck, &TppTBEditItem::SetAutoCheck)
      .Default(0)
      .Stored(&TppTBEditItem::IsAutoCheckStored);
  b.Property("Caption", &TppTBEditItem::GetCaption, &TppTBEditItem::SetCaption)
      .Stored(&TppTBEditItem::IsCaptionStored);
  b.Property("CharCase", &TppTBEditItem::GetCharCase, &TppTBEditItem::SetCharCase).Default(ecNormal);
  b.Property("Checked", &TppTBEditItem::GetChecked, &TppTBEditItem::SetChecked)
      .Default(0)
      .Stored(&TppTBEditItem::IsCheckedStored);
  b.Property("DisplayMode", &TppTBEditItem::GetDisplayMode, &TppTBEditItem::SetDisplayMode)
      .Default(nbdmDefault);
  b.Property("EditCaption", &TppTBEditItem::GetEditCaption, &TppTBEditItem::SetEditCaption);
  b.Property("EditOptions", &TppTBEditItem::GetEditOptions, &TppTBEditItem::SetEditOptions).Default(0);
  b.Property("EditWidth", &TppTBEditItem::GetEditWidth, &TppTBEditItem::SetEditWidth).Default(64);
  b.Property("Enabled", &TppTBEditItem::GetEnabled, &TppTBEditItem::SetEnabled)
      .Default(1)
      .Stored(&TppTBEditItem::IsEnabledStored);
  b.Property("GroupIndex", &TppTBEditItem::GetGroupIndex, &TppTBEditItem::SetGroupIndex).Default(0);
  b.Property("HelpContext", &TppTBEditItem::GetHelpContext, &TppTBEditItem::SetHelpContext)
      .Default(0)
      .Stored(&TppTBEditItem::IsHelpContextStored);
  b.Property("Hint", &TppTBEditItem::GetHint, &TppTBEditItem::SetHint).Stored(&TppTBEditItem::IsHintStored);
  b.Property("ImageIndex", &TppTBEditItem::GetImageIndex, &TppTBEditItem::SetImageIndex)
      .Default(-1)
      .Stored(&TppTBEditItem::IsImageIndexStored);
  b.Property("MaxLength", &TppTBEditItem::GetMaxLength, &TppTBEditItem::SetMaxLength).Default(0);
  b.Property("ShortCut", &TppTBEditItem::GetShortCut, &TppTBEditItem::SetShortCut)
      .Default(0)
      .Stored(&TppTBEditItem::IsShortCutStored);
  b.Property("Text", &TppTBEditItem::GetText, &TppTBEditItem::SetText);
  b.Property("Visible", &TppTBEditItem::GetVisible, &TppTBEditItem::SetVisible)
      .Default(1)
      .Stored(&TppTBEditItem::IsVisibleStored);
})
FOLIAN_IMPLEMENT_CLASS(TppTBEditItemViewer, TppTBItemViewer, nullptr)

// ---- TppTBEditItem --------------------------------------------------------------------------

TppTBEditItem::TppTBEditItem(TComponent* AOwner) : TppTBCustomItem(AOwner) {}

// There is no early return for an equal value: the present text is sent through the filter again,
// so "Abc" becomes "ABC" as soon as ecUpperCase is set. If the filter leaves the text as it was,
// nothing is announced.
void TppTBEditItem::SetCharCase(TEditCharCase Value) {
  charCase_ = Value;
  SetTextWithReason(text_, tcrSetProperty);
}

void TppTBEditItem::SetEditCaption(const std::string& Value) {
  if (editCaption_ == Value) return;
  editCaption_ = Value;
  // The caption, like the width, enters CalcSize, so this passes true; a new text or length limit
  // leaves the size alone and passes false.
  Change(true);
}

void TppTBEditItem::SetEditOptions(TppTBEditItemOptions Value) {
  if (editOptions_ == Value) return;
  editOptions_ = Value;
  // The options also decide which viewer class a vertical view gets, see WantsEditViewer.
  Change(true);
}

void TppTBEditItem::SetEditWidth(Integer Value) {
  if (editWidth_ == Value) return;
  editWidth_ = Value;
  Change(true);
}

void TppTBEditItem::SetMaxLength(Integer Value) {
  if (maxLength_ == Value) return;
  maxLength_ = Value;
  Change(false);
}

// Filters a copy first and compares afterwards, so offering "abc" to an upper-case item that
// already holds "ABC" changes nothing and calls no hook. The copy also matters because SetCharCase
// passes text_ itself as Value.
void TppTBEditItem::SetTextWithReason(const std::string& Value, Integer Reason) {
  std::string t = Value;
  FilterNewText(text_, t, Reason);
  if (t == text_) return;
  text_ = t;
  Change(false);
  TextChangedHook(Reason);
}

// The handler may both rewrite NewText and refuse it; without a handler the text is accepted as it
// stands.
bool TppTBEditItem::DoAcceptText(std::string& NewText) {
  bool accept = true;
  if (onAcceptText_) onAcceptText_(this, NewText, accept);
  return accept;
}

// Called from RunEditSession while the control exists but is still hidden, so the handler can
// adjust it before the user sees it.
void TppTBEditItem::DoBeginEdit(TppTBEditItemViewer* Viewer) {
  if (onBeginEdit_) onBeginEdit_(this, Viewer, Viewer->EditControl());
}

void TppTBEditItem::FilterNewText(const std::string&, std::string& NewText, Integer) {
  if (charCase_ == ecUpperCase)
    NewText = AnsiUpperCase(NewText);
  else if (charCase_ == ecLowerCase)
    NewText = AnsiLowerCase(NewText);
}

// Without a view the answer is true. Only a vertical view without tboUseEditWhenVertical gets the
// plain viewer.
bool TppTBEditItem::WantsEditViewer(TppTBView* AView) const {
  return editOptions_.Contains(tboUseEditWhenVertical) || !AView || AView->GetOrientation() != vaVertical;
}

TppTBItemViewerClass TppTBEditItem::ViewerClassFor(TppTBView* AView) {
  if (WantsEditViewer(AView)) return &ppTBNewViewer<TppTBEditItemViewer>;
  return &ppTBNewViewer<TppTBItemViewer>;
}

// True when the viewer's kind no longer fits its view, for example an edit viewer whose view has
// turned vertical. It uses the same test as ViewerClassFor, so a rebuilt viewer is not rebuilt
// again.
bool TppTBEditItem::ViewerNeedsRebuild(TppTBItemViewer* Viewer) {
  const bool isEdit = dynamic_cast<TppTBEditItemViewer*>(Viewer) != nullptr;
  return WantsEditViewer(Viewer->View()) != isEdit;
}

std::unique_ptr<TppTBCustomItemActionLink> TppTBEditItem::CreateActionLink() {
  return std::make_unique<TppTBEditItemActionLink>(this);
}

// ---- TppTBEditItemViewer: geometry and painting -------------------------------------------

namespace {
TEdit* NewEdit(TComponent* owner) { return new TEdit(owner); }

// Copies the font of the view into a scratch DC for measuring.
std::unique_ptr<TDC> MeasureDC(TppTBView* view) {
  // One pixel is enough, since the DC is only used to measure text and nothing is drawn on it.
  auto dc = TDC::CreateMemoryDC(1, 1);
  if (TFont* f = view->GetFont()) dc->SetFont(f);
  return dc;
}
}  // namespace

TppTBEditItemViewer::TppTBEditItemViewer(TppTBView* AView, TppTBCustomItem* AItem, Integer AGroupLevel)
    : TppTBItemViewer(AView, AItem, AGroupLevel) {}

TppTBEditItemViewer::~TppTBEditItemViewer() {
  // Expires the weak references first, so that a session still on the stack sees that the viewer
  // is gone and leaves its members alone.
  life_.reset();
  if (editControl_) {
    // The hook captures this viewer, so it must come off before the control is destroyed.
    wm::UnsubclassWindow(wm::HandleOfControl(editControl_.get()));
    editControl_.reset();
  }
}

TppTBEditItem* TppTBEditItemViewer::EditItem() const { return static_cast<TppTBEditItem*>(item_); }

TppTBEditControlClass TppTBEditItemViewer::EditControlClass() { return &NewEdit; }

Integer TppTBEditItemViewer::CaptionWidth(TCanvas& Canvas) {
  return ppMeasureTextWidth(Canvas, EditItem()->GetEditCaption(), true);
}

// The box in the view's coordinates: the whole bounds, less the caption in a popup. The 10 pixels
// added to the caption width must match CalcSize and Paint, or the control would not lie over the
// painted box.
TRect TppTBEditItemViewer::GetEditRect() {
  TRect r = BoundsRect();
  if (view_->IsPopup() && !EditItem()->GetEditCaption().empty()) {
    auto dc = MeasureDC(view_);
    r.Left += CaptionWidth(*dc) + 10;
  }
  return r;
}

// Height is the text height plus 7 at least; outside toolbar style a quarter of the text height is
// added first. A text height of 16 gives 16 + 4 = 20, raised to 23, while 32 gives 32 + 8 = 40,
// above the minimum of 39.
void TppTBEditItemViewer::CalcSize(TDC& Canvas, Integer& AWidth, Integer& AHeight) {
  const Integer textHeight = ppMeasureTextHeight(Canvas);
  const bool toolbarStyle = UsesToolbarStyle();
  AWidth = EditItem()->GetEditWidth();
  AHeight = textHeight;
  if (!toolbarStyle && !EditItem()->GetEditCaption().empty()) AWidth += CaptionWidth(Canvas) + 10;
  if (!toolbarStyle) AHeight += ppDivAwayFromZero(AHeight, 4);
  if (AHeight < textHeight + 7) AHeight = textHeight + 7;
}

std::string TppTBEditItemViewer::CaptionUpToTab() { return EditItem()->GetEditCaption(); }

bool TppTBEditItemViewer::ShowsCaption() { return !UsesToolbarStyle() && TppTBItemViewer::ShowsCaption(); }

void TppTBEditItemViewer::Paint(TDC& Canvas, const TRect& ClientAreaRect, bool IsSelected, bool,
                                bool UseDisabledShadow) {
  const TRect R = ClientAreaRect;
  const bool enabled = IsEnabledForPaint();
  TRect box = R;
  const std::string& caption = EditItem()->GetEditCaption();
  if (!UsesToolbarStyle() && !caption.empty()) {
    const Integer cw = CaptionWidth(Canvas);
    TRect cell = R;
    // The caption cell has 3 pixels on either side of the text, and 4 more separate it from the
    // box. A caption 40 wide gives a cell of 46 and a box starting at 50.
    cell.Right = R.Left + cw + 6;
    if (IsSelected) Canvas.FillRect(cell);
    TRect textRect = cell;
    textRect.Left += 3;
    DrawCaptionText(Canvas, textRect, caption, UseDisabledShadow, DT_VCENTER | DT_SINGLELINE);
    box.Left = R.Left + cw + 10;
  }
  if (IsSelected && enabled) Canvas.DrawEdge(box, BDR_SUNKENOUTER, BF_RECT);
  // The inset is made whether or not the edge was drawn, so the box and its text don't shift when
  // the selection comes and goes.
  InflateRect(box, -1, -1);
  // Four one-pixel strips form the frame. A disabled item swaps the two colours: window colour for
  // the frame, button face inside.
  Canvas.FillRect(Rect(box.Left, box.Top, box.Right, box.Top + 1), enabled ? clBtnFace : clWindow);
  Canvas.FillRect(Rect(box.Left, box.Bottom - 1, box.Right, box.Bottom), enabled ? clBtnFace : clWindow);
  Canvas.FillRect(Rect(box.Left, box.Top, box.Left + 1, box.Bottom), enabled ? clBtnFace : clWindow);
  Canvas.FillRect(Rect(box.Right - 1, box.Top, box.Right, box.Bottom), enabled ? clBtnFace : clWindow);
  InflateRect(box, -1, -1);
  Canvas.FillRect(box, enabled ? clWindow : clBtnFace);
  InflateRect(box, -1, -1);
  const std::string& text = EditItem()->GetText();
  if (!text.empty()) {
    Canvas.GetBrush()->SetStyle(bsClear);
    Canvas.GetFont()->SetColor(enabled ? clWindowText : clGrayText);
    Canvas.DrawText(text, box, DT_SINGLELINE | DT_NOPREFIX);
  }
}

void TppTBEditItemViewer::GetCursor(const TPoint& Pt, TCursor& ACursor) {
  if (!item_->GetEnabled()) return;
  TRect r = GetEditRect();
  // Pt counts from the viewer's corner and GetEditRect from the view's, so the bounds' origin is
  // taken off. With bounds at 100 and a caption 40 wide, the box's left goes from 150 to 50, and
  // to 52 after the inset.
  OffsetRect(r, -BoundsRect().Left, -BoundsRect().Top);
  InflateRect(r, -2, -2);
  if (PtInRect(r, Pt)) ACursor = crIBeam;
}

bool TppTBEditItemViewer::AccValue(std::string& Value) {
  Value = EditItem()->GetText();
  return true;
}

bool TppTBEditItemViewer::AccSetValue(const std::string& Value) {
  if (!item_->GetEnabled()) return false;
  // Takes the same path as typed text, so the accept handler and the case filter apply here too.
  OfferText(Value);
  return true;
}

// ---- TppTBEditItemViewer: editing -------------------------------------------------------------

void TppTBEditItemViewer::MouseBeginEdit() {
  if (item_->GetEnabled())
    Execute(true);
  else if (IsTopToolbar())
    view_->FinishLoop();
}

void TppTBEditItemViewer::MouseDown(TShiftState, Integer, Integer, bool&) { MouseBeginEdit(); }

void TppTBEditItemViewer::MouseUp(Integer, Integer, bool) { MouseBeginEdit(); }

bool TppTBEditItemViewer::DoExecute() {
  const std::weak_ptr<int> alive = life_;
  // Kept in a local because view_ can't be read once the viewer is freed.
  TppTBView* view = view_;
  view->CloseSubmenus();
  const TWndHandle captureWnd = view->RootView()->CaptureWindow();
  const bool close = RunEditSession(captureWnd);
  // A handler of the session freed the item (and this viewer): the menu
  // loop goes on with what is left.
  if (alive.expired() || !close) return false;
  view->FinishLoop();
  // True only after Enter: Tab and Escape don't close the menu and have returned false above, and
  // a menu key closes it without esAccepted.
  return (editStatus_ & esAccepted) != 0;
}

// NewText is a copy the handler may rewrite. The handler may also free the item, so life_ is
// tested before the item is used again.
void TppTBEditItemViewer::OfferText(std::string NewText) {
  const std::weak_ptr<int> alive = life_;
  TppTBEditItem* item = EditItem();
  if (item->DoAcceptText(NewText) && !alive.expired()) item->SetTextWithReason(NewText, tcrEditControl);
}

// Returning true keeps the message from the control. Tab, Enter and Escape are swallowed as
// key-downs, but the session loop has translated them before dispatching, so their characters
// still arrive here and act.
bool TppTBEditItemViewer::EditWndProc(TMessage& Message) {
  const bool isKeyDown = Message.Msg == WM_KEYDOWN;
  const bool isChar = Message.Msg == WM_CHAR;
  if (!isKeyDown && !isChar) return false;
  const auto code = Message.WParam;
  const bool special = isKeyDown ? (code == VK_TAB || code == VK_RETURN || code == VK_ESCAPE)
                                 : (code == 9 || code == 13 || code == 27);
  if (!special) return false;
  // The key itself never reaches the control (no focus move, no default
  // button); its character decides.
  if (isKeyDown) return true;
  if (code == 9) {
    // The status is set before the text is offered, because the handler may free this viewer.
    // Losing esEditing ends the session loop; without esCloseMenu the menu stays open and the
    // selection moves on.
    editStatus_ = esAccepted;
    OfferText(editControl_->GetText());
  } else if (code == 13) {
    editStatus_ = esAccepted | esCloseMenu;
    OfferText(editControl_->GetText());
  } else {
    // With no bit set, the session ends, neither the accept path nor the close path applies, and
    // the typed text is dropped.
    editStatus_ = 0;
  }
  return true;
}

namespace {
bool IsButtonMessage(Cardinal m) {
  return (m >= WM_LBUTTONDOWN && m <= WM_MBUTTONDBLCLK) || (m >= WM_NCLBUTTONDOWN && m <= WM_NCMBUTTONDBLCLK);
}

// A key of the numeric keypad that types a digit while Alt is held.
bool IsKeypadDigit(const TMsg& msg) {
  // The flag tells keypad keys from the separate arrow and navigation keys, which share the codes
  // listed below.
  if (!(msg.LParam & KEYDATA_KEYPAD)) return false;
  const auto k = static_cast<Word>(msg.WParam);
  if (k >= VK_NUMPAD0 && k <= VK_NUMPAD9) return true;
  // The same keys without NumLock.
  switch (k) {
    case VK_INSERT: case VK_END: case VK_DOWN: case VK_NEXT: case VK_LEFT:
    case 12: case VK_RIGHT: case VK_HOME: case VK_UP: case VK_PRIOR:
      return true;
    default:
      return false;
  }
}
}  // namespace

// Runs one edit from creating the control to restoring focus and capture. Returns true when the
// menu is to close; an empty box, a missing window or a viewer freed on the way gives false.
bool TppTBEditItemViewer::RunEditSession(TWndHandle CaptureWnd) {
  TRect rect = GetEditRect();
  if (IsRectEmpty(rect)) return false;
  const std::weak_ptr<int> alive = life_;
  TppTBView* view = view_;
  TppTBEditItem* item = EditItem();
  TWindow* viewWindow = view->Window();
  if (!viewWindow) return false;
  TWndHandle activeWnd = wm::GetActiveWindow();
  const TWndHandle focusedWnd = wm::GetFocus();
  InflateRect(rect, -3, -3);

  // The window holding the box takes the focus while the session runs.
  const bool acceptedFocus = viewWindow->AcceptsFocus();
  viewWindow->SetAcceptsFocus(true);
  std::string text;
  TWndHandle editWnd = NoWindow;
  {
    const ScopeExit freeControl([&] {
      // Runs on every way out of the block. If the viewer is gone, its destructor has already
      // removed the hook and the control, and members can't be touched.
      if (alive.expired()) return;
      if (editControl_) {
        // Saved before the control is destroyed, since the extended accept below needs the text
        // after the block.
        text = editControl_->GetText();
        wm::UnsubclassWindow(editWnd);
        editControl_.reset();
      }
      viewWindow->SetAcceptsFocus(acceptedFocus);
    });

    editControl_.reset(EditControlClass()(nullptr));
    TEdit* edit = editControl_.get();
    char name[128];
    std::snprintf(name, sizeof name, "%s_edit_control_%p", ClassName().c_str(), static_cast<void*>(edit));
    std::string ident = name;
    // The class name and the printed pointer may hold characters that a component name can't, so
    // each of these becomes an underscore.
    for (char& c : ident)
      if (!IsIdentChar(c)) c = '_';
    edit->SetName(ident);
    edit->SetVisible(false);
    edit->SetBorderStyle(bsNone);
    edit->SetAutoSize(false);
    if (TFont* f = view->GetFont()) edit->SetFont(f);
    edit->SetText(item->GetText());
    edit->SetCharCase(item->GetCharCase());
    edit->SetMaxLength(item->GetMaxLength());
    editWnd = wm::HandleOfControl(edit);
    wm::SubclassWindow(editWnd, [this](TMessage& m) { return EditWndProc(m); });
    wm::EmbedControl(edit, viewWindow->Handle(), rect);
    edit->SetVisible(false);
    edit->SelectAll();
    item->DoBeginEdit(this);
    // The begin handler may have freed the item and with it this viewer.
    if (alive.expired()) return false;
    edit = editControl_.get();
    edit->SetVisible(true);
    wm::SetFocus(editWnd);
    if (wm::GetActiveWindow() != activeWnd) {
      // Taking the focus moved the activation, so the former window is told to go on drawing its
      // title bar as active. If nothing moved, activeWnd is cleared and the matching step after
      // the session is skipped.
      if (activeWnd != NoWindow) wm::Send(activeWnd, WM_NCACTIVATE, 1);
    } else {
      activeWnd = NoWindow;
    }
    editStatus_ = esEditing;

    // The private loop: the edit gets its input; a click elsewhere, or a
    // menu key, ends it and stays queued for the menu loop.
    const ScopeExit dropChars([] {
      ppDiscardMessages(WM_CHAR, WM_DEADCHAR);
      ppDiscardMessages(WM_SYSCHAR, WM_SYSDEADCHAR);
    });
    // The life test must stay first, since the tests after it read the viewer and the item.
    while (!alive.expired() && (editStatus_ & esEditing) && wm::GetFocus() == editWnd && item->GetEnabled()) {
      TMsg msg;
      if (!wm::Peek(msg, NoWindow, 0, 0, wm::PM_NOREMOVE)) {
        wm::Wait();
        continue;
      }
      const Cardinal m = msg.Message;
      if (m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE) {
        // Over the box the capture is released so that the control gets the mouse; outside it the
        // menu's capture window takes it back.
        const TWndHandle under = wm::WindowFromPoint(msg.Pt, true);
        const bool overEdit = under == editWnd || wm::IsChild(editWnd, under);
        if (wm::GetCapture() == CaptureWnd && CaptureWnd != NoWindow && overEdit)
          wm::ReleaseCapture();
        else if (wm::GetCapture() == NoWindow && !overEdit && CaptureWnd != NoWindow)
          wm::SetCapture(CaptureWnd);
        wm::SetCursor(wm::GetCapture() == CaptureWnd && CaptureWnd != NoWindow ? crArrow : crDefault);
      } else if (IsButtonMessage(m)) {
        // The status stays esEditing here, which marks the session as left without a decision and
        // lets the extended accept below run.
        if (msg.Wnd != editWnd) break;
      } else if (m == WM_SYSKEYDOWN) {
        const auto key = static_cast<Word>(msg.WParam);
        // Shift, Alt, VK_KANJI and keypad digits typed with Alt belong to text entry and go on to
        // the control. Another key, such as Alt+F, replaces the status, so the menu closes and the
        // typed text isn't offered.
        if (key != VK_SHIFT && key != VK_MENU && key != VK_KANJI && !IsKeypadDigit(msg)) {
          editStatus_ = esCloseMenu;
          break;
        }
      } else if (m == WM_SYSKEYUP && msg.WParam == VK_MENU) {
        editStatus_ = esCloseMenu;
        break;
      }
      // The message is taken off the queue only now, after the tests that may leave it for the
      // menu loop.
      if (!wm::Peek(msg, NoWindow, 0, 0, wm::PM_REMOVE | wm::PM_NOYIELD)) continue;
      // Mouse messages for the menu's own window are dropped, so it doesn't follow the mouse while
      // the box is edited.
      if (IsMouseMessage(msg.Message) && msg.Wnd == CaptureWnd) continue;
      // Remembered so that the step after the session knows whether Tab came with Shift.
      if (IsKeyMessage(msg.Message)) lastKeyShift_ = msg.Shift;
      wm::Translate(msg);
      wm::Dispatch(msg);
    }
  }
  if (alive.expired()) return false;

  // Left by a focus change or a click elsewhere.
  if (editStatus_ == esEditing && item->GetExtendedAccept() && item->DoAcceptText(text)) {
    if (alive.expired()) return false;
    item->SetTextWithReason(text, tcrEditControl);
    if (alive.expired()) return false;
  }

  viewWindow->Update();
  // Focus and capture are given back only while this thread still has the active window, so they
  // aren't pulled from another program the user has switched to.
  if (wm::ThreadHasActiveWindow()) {
    if (focusedWnd != NoWindow && wm::IsWindow(focusedWnd)) wm::SetFocus(focusedWnd);
    if (wm::GetCapture() == NoWindow && CaptureWnd != NoWindow) wm::SetCapture(CaptureWnd);
  }
  // Sets the title bar to the window's true state, ending the active look forced on it during the
  // session.
  if (activeWnd != NoWindow && wm::IsWindow(activeWnd))
    wm::Send(activeWnd, WM_NCACTIVATE, activeWnd == wm::GetActiveWindow() ? 1 : 0);
  if (view->IsPopup())
    wm::SetWindowPos(viewWindow->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  view->ReportAccFocus();

  const bool close = (editStatus_ & esCloseMenu) != 0;
  // After Tab the selection moves to the next entry, or backwards with Shift, but only while the
  // menu's window still holds the capture.
  if (!close && CaptureWnd != NoWindow && wm::GetCapture() == CaptureWnd && (editStatus_ & esAccepted))
    view->SelectNext(!lastKeyShift_.Contains(ssShift));
  return close;
}
