/*
 * Keeps the named themes, one shared and counted instance per name, and follows the system's
 * colour and style settings for them. Start-up creates the manager, whose hidden window receives
 * system notices; on a colour, display or style change it refreshes the process-wide variables and
 * style handles first and then tells the listeners. Registration has to follow start-up, which
 * empties the registry. A theme is obtained with ppGetTheme and given back with ppReleaseTheme,
 * and the last release frees it. The base theme's drawing and metric operations raise an error,
 * and the geometry helpers compute rectangles for captions, close buttons and drag handles.
 */
#include "toolbar/themes/ppVexaThemes.h"

#include <algorithm>

#include "platform/core/TextUtils.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SysColors.h"
#include "platform/window/SystemNotices.h"
#include "platform/window/SystemSettings.h"
#include "toolbar/themes/ppVexaUtils.h"

// ---- process-wide state ----------------------------------------------------------------

bool ppLowColor = false;
bool ppWhiteButtonFace = false;
bool ppPlainLook = false;
bool ppFlatMenus = false;
TColor ppMenuColor = clMenu;
TColor ppMenuTextColor = clMenuText;
// Holds clHighlight until ppVexaThemesStartup puts clHotLight here; UpdateVariables does not touch
// it.
TColor ppHotLightColor = clHighlight;

namespace {

// Instance is set exactly while RefCount is above 0: ppGetTheme fills it for the first holder and
// ppReleaseTheme clears it with the last.
struct TThemeEntry {
  std::string Name;
  TppVexaThemeClass ThemeClass;
  TppVexaTheme* Instance = nullptr;
  Integer RefCount = 0;
};

// Kept in registration order and searched linearly. Adding an entry can move the others in memory,
// so a pointer from FindEntry must not be kept across a registration.
std::vector<TThemeEntry> gRegistry;
// Freed by ppVexaThemesShutdown only: freeing its window during the process's
// exit, after the window system may be gone, is not safe.
TppVexaThemeManager* gManager = nullptr;

// A name as the registry keeps it: at most 255 characters (UTF-8 code
// points), cut at a character boundary.
std::string CutName(const std::string& name) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto b = static_cast<unsigned char>(name[i]);
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so only the first byte
    // of a character can trigger the cut. With 255 ASCII letters followed by a two-byte character,
    // the count is 255 at i = 255 and the first 255 bytes are returned.
    if ((b & 0xC0) != 0x80) {
      if (chars == ppMaxThemeNameLength) return name.substr(0, i);
      ++chars;
    }
  }
  return name;
}

// The key is cut like the stored names, so an overlong name still finds its entry, and two names
// that differ only after the 255th character count as the same theme. Case is ignored.
TThemeEntry* FindEntry(const std::string& name) {
  const std::string key = CutName(name);
  for (TThemeEntry& e : gRegistry) {
    if (SameText(e.Name, key)) return &e;
  }
  return nullptr;
}

}  // namespace

// ---- the abstract theme ------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppVexaTheme, TObject, nullptr)

TppVexaTheme::TppVexaTheme(std::string name) : name_(std::move(name)) {}

// Removing a listener that has already left, or removing one when no manager exists, changes
// nothing, so a theme may also be freed after ppVexaThemesShutdown.
TppVexaTheme::~TppVexaTheme() {
  // Concrete themes leave the listeners in their destructors; this makes
  // sure no broadcast reaches a freed theme when one does not.
  ppRemoveThemeNotification(this);
}

// Empty instead of raising, because ppGetTheme sends a notice to each new instance, including one
// whose class does not override this.
void TppVexaTheme::ThemeMessage(TMessage&) {}

namespace {
// Being noreturn, it lets the operations below that have a result type end without a return
// statement.
[[noreturn]] void AbstractCall() { throw EAbstractError(msg::AbstractError); }
}  // namespace

TPoint TppVexaTheme::ImageOffset(TDC&, const TppVexaItemState&, TCustomImageList*) { AbstractCall(); }
TColor TppVexaTheme::ItemColor(const TppVexaItemState&) { AbstractCall(); }
TColor TppVexaTheme::ItemTextColor(const TppVexaItemState&) { AbstractCall(); }
TColor TppVexaTheme::ItemImageBackground(const TppVexaItemState&) { AbstractCall(); }
void TppVexaTheme::MarginsById(Integer, TppVexaInsets&) { AbstractCall(); }
Integer TppVexaTheme::PopupShadowKind() { AbstractCall(); }
void TppVexaTheme::ViewBorderSize(Cardinal, TPoint&) { AbstractCall(); }
TColor TppVexaTheme::ViewColor(Cardinal) { AbstractCall(); }
void TppVexaTheme::ViewMargins(Cardinal, TppVexaInsets&) { AbstractCall(); }
void TppVexaTheme::DrawBackground(TDC&, const TRect&, const TRect&, const TRect&, TColor, bool, Cardinal) {
  AbstractCall();
}
void TppVexaTheme::DrawButton(TDC&, const TRect&, const TppVexaItemState&) { AbstractCall(); }
void TppVexaTheme::DrawCaption(TDC&, const TRect&, const TppVexaItemState&, const std::string&, Cardinal,
                               bool) {
  AbstractCall();
}
void TppVexaTheme::DrawCheckMark(TDC&, const TRect&, const TppVexaItemState&) { AbstractCall(); }
void TppVexaTheme::DrawChevron(TDC&, const TRect&, const TppVexaItemState&) { AbstractCall(); }
void TppVexaTheme::DrawEditFrame(TDC&, const TRect&, const TppVexaItemState&, const TppVexaEditBoxState&) {
  AbstractCall();
}
void TppVexaTheme::DrawEditButton(TDC&, const TRect&, const TppVexaItemState&, const TppVexaEditButtonInfo&) {
  AbstractCall();
}
void TppVexaTheme::DrawDock(TDC&, const TRect&, const TRect&, Integer) { AbstractCall(); }
void TppVexaTheme::DrawDockPanelFrame(TDC&, const TRect&, const TppVexaDockPanelState&) { AbstractCall(); }
void TppVexaTheme::DrawDropDownArrow(TDC&, const TRect&, const TppVexaItemState&) { AbstractCall(); }
void TppVexaTheme::DrawFloatingBorder(TDC&, const TRect&, const TppVexaFloatingInfo&) { AbstractCall(); }
void TppVexaTheme::DrawFrame(TDC&, const TRect&, const TppVexaItemState&) { AbstractCall(); }
void TppVexaTheme::DrawImage(TDC&, const TRect&, const TppVexaItemState&, TCustomImageList*, Integer) {
  AbstractCall();
}
void TppVexaTheme::DrawMDIButton(TDC&, const TRect&, const TppVexaItemState&, Integer) { AbstractCall(); }
void TppVexaTheme::DrawMenuItem(TDC&, const TRect&, const TppVexaItemState&) { AbstractCall(); }
void TppVexaTheme::DrawMenuItemBackground(TDC&, const TRect&, const TppVexaItemState&) { AbstractCall(); }
void TppVexaTheme::DrawPageScrollButton(TDC&, const TRect&, Integer, bool) { AbstractCall(); }
void TppVexaTheme::DrawPopupBorder(TDC&, const TRect&, const TppVexaPopupState&) { AbstractCall(); }
void TppVexaTheme::DrawSeparator(TDC&, const TRect&, const TppVexaItemState&, bool, bool) { AbstractCall(); }
void TppVexaTheme::DrawToolbarBorder(TDC&, const TRect&, const TppVexaToolbarState&) { AbstractCall(); }
void TppVexaTheme::DrawFrameControl(TDC&, const TRect&, Integer, Cardinal, Integer) { AbstractCall(); }
void TppVexaTheme::DrawStatusBar(TDC&, const TRect&, Integer) { AbstractCall(); }
Integer TppVexaTheme::IntegerMetric(Integer) { AbstractCall(); }
bool TppVexaTheme::BooleanMetric(Integer) { AbstractCall(); }

// ---- the registry --------------------------------------------------------------------------

void ppRegisterTheme(const std::string& name, TppVexaThemeClass themeClass) {
  if (name.empty() || !themeClass) throw Exception("Cannot register theme");
  // The cut name is what gets compared, stored and later handed to the theme class, so the
  // instance and its entry agree on it.
  const std::string cut = CutName(name);
  if (FindEntry(cut)) throw Exception("Theme " + cut + " is already registered");
  gRegistry.push_back(TThemeEntry{cut, std::move(themeClass), nullptr, 0});
}

bool ppIsThemeRegistered(const std::string& name) { return FindEntry(name) != nullptr; }

TppVexaTheme* ppGetTheme(const std::string& name) {
  TThemeEntry* e = FindEntry(name);
  if (!e) throw Exception("Unknown theme " + name);
  if (e->RefCount == 0) {
    // A copy, not a reference: if the class registers another theme while it runs, the vector may
    // move its entries and e would dangle.
    const std::string registered = e->Name;
    // The class may touch the registry while it makes the instance; the
    // entry is looked up again afterwards.
    std::unique_ptr<TppVexaTheme> instance(e->ThemeClass(registered));
    if (!instance) throw Exception("Unknown theme " + name);
    TMessage m;
    m.Msg = WM_VEXATHEMENOTICE;
    m.WParam = wm::ThreadHasActiveWindow() ? 1 : 0;
    // The notice goes straight to the new instance, not through Broadcast, so it arrives even if
    // the theme never joined the listeners.
    instance->ThemeMessage(m);
    e = FindEntry(registered);
    // If the entry vanished meanwhile, the unique_ptr still owns the instance and frees it as the
    // exception leaves.
    if (!e) throw Exception("Unknown theme " + name);
    e->Instance = instance.release();
  }
  // Counted last: an exception on the way leaves the count at 0, and the next call tries to make
  // the instance again.
  ++e->RefCount;
  return e->Instance;
}

void ppReleaseTheme(TppVexaTheme*& theme) {
  // Only entries that hold an instance can match: releasing nothing must
  // not find a theme that was never made.
  auto it = std::find_if(gRegistry.begin(), gRegistry.end(), [&](const TThemeEntry& e) {
    return e.Instance != nullptr && e.Instance == theme;
  });
  if (it == gRegistry.end()) throw Exception("Cannot release theme");
  if (it->RefCount < 1) throw Exception("Cannot release theme " + it->Name);
  if (--it->RefCount == 0) {
    TppVexaTheme* instance = it->Instance;
    // The entry is cleared before the delete, so a destructor that looks into the registry finds
    // no half-destroyed theme. The iterator is not used after the delete, which may run code that
    // changes the registry.
    it->Instance = nullptr;
    delete instance;
    // The caller's pointer is cleared only with the last holder. Going from 2 to 1 leaves it set,
    // although that caller's share is gone and it must not use the pointer any more.
    theme = nullptr;
  }
}

std::vector<std::string> ppRegisteredThemeNames() {
  std::vector<std::string> names;
  for (const TThemeEntry& e : gRegistry) names.push_back(e.Name);
  return names;
}

Integer ppThemeRefCount(const std::string& name) {
  const TThemeEntry* e = FindEntry(name);
  return e ? e->RefCount : -1;
}

// ---- listeners -------------------------------------------------------------------------------

void ppAddThemeNotification(TppVexaThemeListener* listener) {
  // Without a manager the request is dropped, not queued: a listener that joins before start-up
  // has to join again later.
  if (gManager) gManager->AddListener(listener);
}

void ppRemoveThemeNotification(TppVexaThemeListener* listener) {
  if (gManager) gManager->RemoveListener(listener);
}

// ---- shared geometry --------------------------------------------------------------------------

void ppFloatingCaptionRect(const TppVexaFloatingInfo& info, bool addBorder, bool leaveCloseButton,
                           TRect& r) {
  // The height is one less than the small caption's. With a client width of 200, a caption metric
  // of 20 and a border of 3 by 3, the caption is 0,0,200,19; leaving room for the button makes its
  // right edge 181, and the border offset then gives 3,3,184,22.
  r = Rect(0, 0, info.ClientWidth, GetSystemMetrics(SM_CYSMCAPTION) - 1);
  if (leaveCloseButton) r.Right -= r.Height();
  if (addBorder) OffsetRect(r, info.BorderSize.X, info.BorderSize.Y);
}

void ppFloatingCloseButtonRect(const TppVexaFloatingInfo& info, bool addBorder, TRect& r) {
  ppFloatingCaptionRect(info, addBorder, false, r);
  // A square at the caption's right end, taken from the full caption width. In the example above,
  // without the border, it spans 181 to 200 and so begins exactly where the shortened caption
  // ends.
  r.Left = r.Right - r.Height();
}

Integer ppDragHandleSize(const TppVexaToolbarState& toolbar) {
  if (!toolbar.AllowDrag) return 0;
  // A close button decides the size whatever the handle style is, so even dhNone gives 14 here.
  // Without one, dhNone falls to the default and gives 0.
  if (toolbar.CloseButtonState & cbsPresent) return 14;
  switch (toolbar.DragHandleStyle) {
    case dhDouble: return 9;
    case dhSingle: return 6;
    default: return 0;
  }
}

void ppToolbarCloseButtonRect(const TppVexaToolbarState& toolbar, TRect& r) {
  // With dragging allowed and a close button present the side is 14 - 1 = 13; callers should ask
  // only in that case.
  const Integer side = ppDragHandleSize(toolbar) - 1;
  if (toolbar.Vertical) {
    // Right-aligned on a vertical toolbar: a client width of 30 and a border of 2 give left = 30 +
    // 2 - 13 = 19, so the button ends at 32, the client area's right edge.
    const Integer left = toolbar.ClientWidth + toolbar.BorderSize.X - side;
    r = Bounds(left, toolbar.BorderSize.Y, side, side);
  } else {
    r = Bounds(toolbar.BorderSize.X, toolbar.BorderSize.Y, side, side);
  }
}

// ---- the theme manager -------------------------------------------------------------------------

namespace {
// The order must match TppVexaStyleClass, since the same index selects the name here and the
// handle in handles_.
const char* const kStyleClassNames[ppVexaStyleClassCount] = {
    "BUTTON", "SCROLLBAR", "REBAR", "TOOLBAR", "WINDOW", "COMBOBOX", "EXPLORERBAR", "STATUS", "SPIN"};
}  // namespace

// Ask again for each use instead of keeping the result: UpdateVariables closes and reopens the
// handles. While the manager is being constructed gManager is still null, so this gives 0.
TppThemeData ppStyleHandle(TppVexaStyleClass styleClass) {
  return gManager ? gManager->Handle(styleClass) : 0;
}

TppVexaThemeManager::TppVexaThemeManager() {
  UseVisualStyles = true;
  window_ = std::make_unique<TMessageWindow>(nullptr);
  window_->OnMessage = [this](TMessage& message, bool& handled) { WndProc(message, handled); };
  wm::AddSystemNoticeWindow(window_->Handle());
  // Runs last because OpenThemeHandles needs the window's handle. No listener can exist yet, so
  // nothing is broadcast.
  UpdateVariables();
}

TppVexaThemeManager::~TppVexaThemeManager() {
  CloseThemeHandles();
  if (window_) {
    if (window_->HandleAllocated()) wm::RemoveSystemNoticeWindow(window_->Handle());
    window_->Free();
    // Free has already disposed of the window, so the unique_ptr must let go of it or it would
    // delete it a second time.
    window_.release();
  }
}

TWndHandle TppVexaThemeManager::WindowHandle() { return window_->Handle(); }

void TppVexaThemeManager::AddListener(TppVexaThemeListener* listener) {
  // Duplicates are not filtered: a listener added twice hears each message twice, and
  // RemoveListener takes out one entry per call.
  if (listener) listeners_.push_back(listener);
}

void TppVexaThemeManager::RemoveListener(TppVexaThemeListener* listener) {
  auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it != listeners_.end()) listeners_.erase(it);
}

TLResult TppVexaThemeManager::Broadcast(Cardinal msg, TWParam wParam, TLParam lParam) {
  // One record serves the whole pass, so a listener sees the Result left by those before it, and
  // the last value written is returned.
  TMessage m;
  m.Msg = msg;
  m.WParam = wParam;
  m.LParam = lParam;
  // A listener may add or remove listeners (a theme switch frees one theme
  // and makes another): the pass goes over the list as it was, skipping
  // those removed meanwhile.
  const std::vector<TppVexaThemeListener*> snapshot = listeners_;
  for (TppVexaThemeListener* l : snapshot) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) continue;
    l->ThemeMessage(m);
  }
  return m.Result;
}

// Each phase is a complete pass before the next begins. A listener that joins during one phase is
// not reached in it but hears the following ones.
void TppVexaThemeManager::BroadcastThemeChange() {
  if (listeners_.empty()) return;
  Broadcast(WM_VEXATHEMENOTICE, tnBeforeChange, 0);
  Broadcast(WM_VEXATHEMENOTICE, tnChange, 0);
  Broadcast(WM_VEXATHEMENOTICE, tnAfterChange, 0);
}

void TppVexaThemeManager::UpdateVariables() {
  ppResetScratch();
  // A 256-colour screen (8 bits) counts as low colour, a 16-bit one does not.
  ppLowColor = wm::ScreenColorBits() < 12;
  ppWhiteButtonFace = GetSysColor(clBtnFace & 0xFF) == 0xFFFFFF;
  ppPlainLook = ppLowColor || ppWhiteButtonFace;
  // Closing comes first, because handles_ would otherwise be overwritten with the old handles
  // still open.
  CloseThemeHandles();
  OpenThemeHandles();
  const TSystemSettings& s = SystemSettings();
  ppFlatMenus = s.FlatMenusAvailable && s.FlatMenus;
  ppMenuColor = clMenu;
  ppMenuTextColor = clMenuText;
}

void TppVexaThemeManager::OpenThemeHandles() {
  // Reset before the early return, so that switching UseVisualStyles off and updating again also
  // turns the flag off.
  ppVisualStylesInUse = false;
  if (!UseVisualStyles) return;
  try {
    ppLoadVisualStyles();
    ppVisualStylesInUse = ppVisualStylesActive();
    const TWndHandle wnd = WindowHandle();
    for (int i = 0; i < ppVexaStyleClassCount; ++i)
      handles_[i] = ppVisualStyles().OpenThemeData(wnd, kStyleClassNames[i]);
  } catch (...) {
    // A failure part-way closes the handles opened so far and goes no further, so the manager's
    // constructor and the message handling carry on without style handles.
    CloseThemeHandles();
  }
}

void TppVexaThemeManager::CloseThemeHandles() {
  // Handles are opened whenever the library loads, also while no style is
  // active: every open one is closed before the library goes, so none
  // outlives it.
  for (TppThemeData& h : handles_) {
    if (h == 0) continue;
    // Each close has its own guard, so one failure does not keep the remaining handles open.
    // Setting the handle to 0 afterwards lets this method run again without closing it twice.
    try {
      ppVisualStyles().CloseThemeData(h);
    } catch (...) {
    }
    h = 0;
  }
  ppFreeVisualStyles();
}

void TppVexaThemeManager::WndProc(TMessage& message, bool& handled) {
  switch (message.Msg) {
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
    case WM_THEMECHANGED:
      // Variables and handles are renewed and the textures dropped before the broadcast, so
      // listeners already find the new values during tnBeforeChange, not the old ones.
      UpdateVariables();
      ppClearTextures();
      BroadcastThemeChange();
      break;
    case WM_ACTIVATEAPP:
      Broadcast(WM_VEXATHEMENOTICE, message.WParam ? tnAppActivated : tnAppDeactivated, 0);
      break;
    default:
      break;
  }
  handled = false;  // every message then goes to the default handling
}

TppVexaThemeManager* ppThemeManager() { return gManager; }

void ppVexaThemesStartup() {
  // Returning here also protects the registry: a repeated call must not drop registered themes or
  // the instances they hold.
  if (gManager) return;
  ppHotLightColor = clHotLight;
  gRegistry.clear();
  gManager = new TppVexaThemeManager();
}

void ppVexaThemesShutdown() {
  delete gManager;
  // Themes still held outlive this; with the pointer null, their destructors' call to leave the
  // listeners does nothing.
  gManager = nullptr;
  gRegistry.clear();
}
