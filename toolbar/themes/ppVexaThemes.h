#pragma once
// The theme layer's core: the abstract theme every themed window draws
// through, the records the controls hand to it, the process-wide registry
// that maps a theme name to a theme class and shares one instance per name,
// and the theme manager that watches the system (colours, display, visual
// styles, application activation) and tells every theme and themed control.
//
// Start-up and shutdown are explicit: ppVexaThemesStartup() fills the
// process-wide state and creates the manager, ppVexaThemesShutdown() frees it
// and empties the registry (instances still held are not freed there).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImgList.h"
#include "platform/rtti/Component.h"
#include "platform/window/DC.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "toolbar/docks/ppTBDockable.h"  // TppTBDragHandleStyle: dhDouble, dhNone, dhSingle
#include "toolbar/themes/ppVexaUxThemes.h"

// ---- view kind flags ---------------------------------------------------------------------
// A kind is tested as (flags & X) == X for its combined value.
inline constexpr Cardinal vkToolbar = 0x1000, vkPlainToolbar = 0x0001, vkMenuBar = 0x0002,
                          vkFloating = 0x0800, vkResizable = 0x0400, vkOpaqueItems = 0x0200,
                          vkPopup = 0x2000, vkPopupMenu = 0x0001, vkListPopup = 0x0002,
                          vkToolBoxPopup = 0x0004, vkChevronPopup = 0x0008, vkDockPanel = 0x4000,
                          vkStatusBar = 0x10000;

// ---- item state --------------------------------------------------------------------------
// ItemFlags.
inline constexpr Cardinal ifToolbarStyle = 0x01, ifSubmenu = 0x04, ifSplit = 0x08,
                          ifDesigning = 0x10, ifAppActive = 0x20;
// Highlight.
inline constexpr Byte hlNone = 0, hlDisabledSelected = 1, hlHot = 2;
// SplitPart.
inline constexpr Byte spPlain = 0, spDropDownButton = 1, spSplitMain = 2, spSplitDropDown = 3;

// Filled by an item viewer before every item paint; the theme only reads it.
struct TppVexaItemState {
  Cardinal ViewFlags = 0;
  Cardinal ItemFlags = 0;
  bool IsEnabled = false;
  bool IsPressed = false;  // held down, or its drop-down open
  Byte Highlight = hlNone;
  bool IsChecked = false;
  bool HasImage = false;
  Integer GlyphWidth = 0;
  Integer GlyphHeight = 0;
  bool Vertical = false;  // on a vertical toolbar
  Byte SplitPart = spPlain;
  bool PopupOpen = false;  // toolbar-style item whose popup shows
  Integer GutterWidth = 0;  // width of a menu item's image column
};

// ---- edit item ---------------------------------------------------------------------------
// ButtonKind.
inline constexpr Integer ebNone = 0, ebDropDown = 1, ebSpin = 2;
// ButtonState.
inline constexpr Cardinal ebsDisabled = 0x1, ebsHot = 0x2, ebsPressed = 0x4, ebsUpperPressed = 0x4,
                          ebsLowerPressed = 0x8;

struct TppVexaEditButtonInfo {
  Integer ButtonKind = ebNone;
  Cardinal ButtonState = 0;
};

struct TppVexaEditBoxState {
  Integer LeftButtonWidth = 0;
  Integer RightButtonWidth = 0;
  Integer Reserved1 = 0;
  Integer Reserved2 = 0;
  TppVexaEditButtonInfo Button;
};

// ---- floating windows, toolbars, panels, popups ---------------------------------------------
// CloseButtonState.
inline constexpr Cardinal cbsPresent = 0x1, cbsHot = 0x2, cbsPressed = 0x4;
// RedrawPart of a floating window.
inline constexpr Cardinal rpBorder = 0x1, rpCaption = 0x2, rpCloseButton = 0x4;

struct TppVexaFloatingInfo {
  TWndHandle WindowHandle = NoWindow;  // the floating window
  TWndHandle ChildHandle = NoWindow;   // the docked window inside
  Cardinal ViewFlags = 0;
  Integer ClientWidth = 0;
  Integer ClientHeight = 0;
  bool ShowCaption = false;
  TPoint BorderSize;
  Cardinal CloseButtonState = 0;
  Cardinal RedrawPart = 0;
  std::string Caption;
  TColor Color = 0;
  bool CaptionActive = false;
};

struct TppVexaToolbarState {
  TWndHandle WindowHandle = NoWindow;
  Cardinal ViewFlags = 0;
  bool Vertical = false;  // docked at the left or right
  bool AllowDrag = false;
  Byte BorderStyle = 0;
  TPoint BorderSize;
  Integer ClientWidth = 0;
  Integer ClientHeight = 0;
  Integer DragHandleStyle = 0;  // the framework's TppTBDragHandleStyle: dhDouble 0, dhNone 1, dhSingle 2
  Cardinal CloseButtonState = 0;  // only when dragging is allowed and a close button shows
  TColor Color = 0;
};

// The dock panel frame's record: the toolbar record's shape with ShowCaption
// in the place of the drag handle style.
struct TppVexaDockPanelState {
  TWndHandle WindowHandle = NoWindow;
  Cardinal ViewFlags = 0;
  bool Vertical = false;
  bool AllowDrag = false;
  Byte BorderStyle = 0;
  TPoint BorderSize;
  Integer ClientWidth = 0;
  Integer ClientHeight = 0;
  bool ShowCaption = false;
  Cardinal CloseButtonState = 0;
  TColor Color = 0;
};

struct TppVexaPopupState {
  TWndHandle WindowHandle = NoWindow;
  Cardinal ViewFlags = 0;
  TRect ParentRect;  // the opener's rectangle in the popup's coordinates; empty when none
  TPoint BorderSize;
};

// ---- ids and kinds passed to the operations ---------------------------------------------------
// MarginsById.
inline constexpr Integer mbToolbarButton = 1, mbMenuItem = 2, mbStatusPane = 3;
// PopupShadowKind.
inline constexpr Integer psNone = 0, psSystem = 1, psStripsWithOpener = 2, psStripsPopupOnly = 3;
// DrawDock Position (the framework's TppTBDockPosition plus 1).
inline constexpr Integer ddpTop = 1, ddpBottom = 2, ddpLeft = 3, ddpRight = 4;
// DrawMDIButton ButtonKind.
inline constexpr Integer mdiClose = 0, mdiMinimize = 1, mdiRestore = 3;
// DrawPageScrollButton ButtonKind.
inline constexpr Integer psbUp = 1, psbDown = 2, psbLeft = 3, psbRight = 4;
// DrawFrameControl Kind and State.
inline constexpr Integer fcCheckBox = 1, fcRadioButton = 2;
inline constexpr Cardinal fcsChecked = 0x1, fcsMixed = 0x2, fcsDisabled = 0x4, fcsHot = 0x8,
                          fcsPushed = 0x10;
// DrawStatusBar Part.
inline constexpr Integer sbBackground = 0, sbPane = 1, sbLastPane = 2, sbGrip = 3;

// IntegerMetric indexes (-1 answers: the theme defines no value).
inline constexpr Integer imSplitDropDownWidth = 10, imDropDownArrowWidth = 20,
                         imDropDownArrowMargin = 21, imEditImageSpace = 32,
                         imEditCaptionSpaceBefore = 33, imEditCaptionSpaceAfter = 34,
                         imMenuSeparatorSize = 35, imToolbarSeparatorSize = 50,
                         imEditFrameWidth = 60, imEditTextMarginHorz = 61,
                         imEditTextMarginVert = 62, imEditMenuRightSpace = 66;
// BooleanMetric indexes.
inline constexpr Integer bmPopupFlushWithOpener = 1, bmEditFullLineInMenu = 3,
                         bmEditEvenHeight = 4, bmPaintDockBackground = 5,
                         bmFillNonClientWithColor = 6, bmToolbarHidesDockBackground = 7;

// ---- messages ----------------------------------------------------------------------------
// The theme manager's notice to every listener, and the current-theme
// holder's relay of a theme change to every themed control. WParam: one of
// the tn.. values; LParam 0.
inline constexpr Cardinal WM_VEXATHEMENOTICE = 1336;
inline constexpr Cardinal WM_VEXATHEMECHANGE = 1338;
inline constexpr TWParam tnBeforeChange = 1, tnChange = 2, tnAfterChange = 3, tnAppActivated = 4,
                         tnAppDeactivated = 5;

// ---- listeners ---------------------------------------------------------------------------
// An object that hears the theme manager's broadcasts. A message it does not
// handle leaves the record as it is.
class TppVexaThemeListener {
 public:
  virtual ~TppVexaThemeListener() = default;
  virtual void ThemeMessage(TMessage& message) = 0;
};

void ppAddThemeNotification(TppVexaThemeListener* listener);
void ppRemoveThemeNotification(TppVexaThemeListener* listener);

// ---- the abstract theme ---------------------------------------------------------------------
// Every operation below is abstract in the sense of the object model: a
// concrete theme overrides those it supports, and calling one it does not
// override raises EAbstractError. Canvases are image canvases (memory DCs
// with the background already in them), rectangles exclusive at right and
// bottom, colours 0x00BBGGRR or system colours.
class TppVexaTheme : public TObject, public TppVexaThemeListener {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }

  explicit TppVexaTheme(std::string name);
  ~TppVexaTheme() override;
  TppVexaTheme(const TppVexaTheme&) = delete;
  TppVexaTheme& operator=(const TppVexaTheme&) = delete;

  const std::string& Name() const { return name_; }

  // The base hears no message.
  void ThemeMessage(TMessage& message) override;

  virtual TPoint ImageOffset(TDC& canvas, const TppVexaItemState& item, TCustomImageList* imageList);
  virtual TColor ItemColor(const TppVexaItemState& item);
  virtual TColor ItemTextColor(const TppVexaItemState& item);
  virtual TColor ItemImageBackground(const TppVexaItemState& item);
  virtual void MarginsById(Integer id, TppVexaInsets& margins);
  virtual Integer PopupShadowKind();
  virtual void ViewBorderSize(Cardinal viewFlags, TPoint& size);
  virtual TColor ViewColor(Cardinal viewFlags);
  virtual void ViewMargins(Cardinal viewFlags, TppVexaInsets& margins);
  virtual void DrawBackground(TDC& canvas, const TRect& dockArea, const TRect& area1, const TRect& area2,
                              TColor color, bool transparent, Cardinal viewFlags);
  virtual void DrawButton(TDC& canvas, const TRect& r, const TppVexaItemState& item);
  virtual void DrawCaption(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                           const std::string& caption, Cardinal format, bool rotated);
  virtual void DrawCheckMark(TDC& canvas, const TRect& r, const TppVexaItemState& item);
  virtual void DrawChevron(TDC& canvas, const TRect& r, const TppVexaItemState& item);
  virtual void DrawEditFrame(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                             const TppVexaEditBoxState& edit);
  virtual void DrawEditButton(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                              const TppVexaEditButtonInfo& button);
  virtual void DrawDock(TDC& canvas, const TRect& clientRect, const TRect& dockRect, Integer position);
  virtual void DrawDockPanelFrame(TDC& canvas, const TRect& r, const TppVexaDockPanelState& panel);
  virtual void DrawDropDownArrow(TDC& canvas, const TRect& r, const TppVexaItemState& item);
  virtual void DrawFloatingBorder(TDC& canvas, const TRect& r, const TppVexaFloatingInfo& info);
  virtual void DrawFrame(TDC& canvas, const TRect& r, const TppVexaItemState& item);
  virtual void DrawImage(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                         TCustomImageList* imageList, Integer imageIndex);
  virtual void DrawMDIButton(TDC& canvas, const TRect& r, const TppVexaItemState& item, Integer buttonKind);
  virtual void DrawMenuItem(TDC& canvas, const TRect& r, const TppVexaItemState& item);
  virtual void DrawMenuItemBackground(TDC& canvas, const TRect& r, const TppVexaItemState& item);
  virtual void DrawPageScrollButton(TDC& canvas, const TRect& r, Integer buttonKind, bool pushed);
  virtual void DrawPopupBorder(TDC& canvas, const TRect& r, const TppVexaPopupState& popup);
  virtual void DrawSeparator(TDC& canvas, const TRect& r, const TppVexaItemState& item, bool horizontal,
                             bool endsInset);
  virtual void DrawToolbarBorder(TDC& canvas, const TRect& r, const TppVexaToolbarState& toolbar);
  virtual void DrawFrameControl(TDC& canvas, const TRect& r, Integer kind, Cardinal state,
                                Integer reserved);
  virtual void DrawStatusBar(TDC& canvas, const TRect& r, Integer part);
  virtual Integer IntegerMetric(Integer index);
  virtual bool BooleanMetric(Integer index);

 private:
  std::string name_;
};

// ---- the registry --------------------------------------------------------------------------
// A theme class: makes an instance with the registered name (the class's
// virtual constructor). An empty one is a missing class.
using TppVexaThemeClass = std::function<TppVexaTheme*(const std::string& name)>;

template <class T>
TppVexaThemeClass ppVexaThemeClassOf() {
  return [](const std::string& name) -> TppVexaTheme* { return new T(name); };
}

// Names are cut to this length.
inline constexpr std::size_t ppMaxThemeNameLength = 255;

// Raises Exception "Cannot register theme" for an empty name or class and
// "Theme <name> is already registered" for a name registered before (case
// ignored); else appends the name with no instance.
void ppRegisterTheme(const std::string& name, TppVexaThemeClass themeClass);
bool ppIsThemeRegistered(const std::string& name);
// The shared instance of a name, made on first use (it hears
// WM_VEXATHEMENOTICE with WParam 1 when the application is active, 0 when
// not, right after it is made); counts one holder more. Raises
// "Unknown theme <name>".
TppVexaTheme* ppGetTheme(const std::string& name);
// Counts one holder less; at 0 frees the instance and sets `theme` to
// nullptr. Raises "Cannot release theme" when no registered instance is
// `theme` (nullptr included) and "Cannot release theme <name>" when its count
// is below 1.
void ppReleaseTheme(TppVexaTheme*& theme);
// The registered names in registration order.
std::vector<std::string> ppRegisteredThemeNames();
// The holder count of a registered name (0 when no instance; -1 unknown).
Integer ppThemeRefCount(const std::string& name);

// ---- shared geometry ----------------------------------------------------------------------
void ppFloatingCaptionRect(const TppVexaFloatingInfo& info, bool addBorder, bool leaveCloseButton,
                           TRect& r);
void ppFloatingCloseButtonRect(const TppVexaFloatingInfo& info, bool addBorder, TRect& r);
Integer ppDragHandleSize(const TppVexaToolbarState& toolbar);
void ppToolbarCloseButtonRect(const TppVexaToolbarState& toolbar, TRect& r);

// ---- process-wide theme state ----------------------------------------------------------------
// Kept by the theme manager and read by every theme (ppVisualStylesInUse is
// declared with the visual-styles service).
extern bool ppLowColor;         // the screen has fewer than 12 bits per pixel
extern bool ppWhiteButtonFace;  // the button face is pure white
extern bool ppPlainLook;        // either of the two
extern bool ppFlatMenus;        // the system's flat-menu setting
extern TColor ppMenuColor;      // clMenu
extern TColor ppMenuTextColor;  // clMenuText
extern TColor ppHotLightColor;  // the system hot-light colour, or clHighlight

// The style classes the manager keeps open.
enum TppVexaStyleClass {
  vscButton, vscScrollBar, vscRebar, vscToolbar, vscWindow, vscComboBox, vscExplorerBar, vscStatus,
  vscSpin
};
inline constexpr int ppVexaStyleClassCount = 9;
// The open handle of a style class (0 when not open).
TppThemeData ppStyleHandle(TppVexaStyleClass styleClass);

// ---- the theme manager ---------------------------------------------------------------------

class TppVexaThemeManager {
 public:
  // Sets UseVisualStyles, makes the hidden window and runs UpdateVariables.
  TppVexaThemeManager();
  // Closes the style handles, frees the library and the window.
  ~TppVexaThemeManager();
  TppVexaThemeManager(const TppVexaThemeManager&) = delete;
  TppVexaThemeManager& operator=(const TppVexaThemeManager&) = delete;

  bool UseVisualStyles = true;

  void AddListener(TppVexaThemeListener* listener);
  void RemoveListener(TppVexaThemeListener* listener);
  const std::vector<TppVexaThemeListener*>& Listeners() const { return listeners_; }
  // Hands the message to every listener in list order; the record's result
  // (0 with no listener).
  TLResult Broadcast(Cardinal msg, TWParam wParam, TLParam lParam);
  // WM_VEXATHEMENOTICE with WParam 1, 2 and 3 when there are listeners.
  void BroadcastThemeChange();
  void UpdateVariables();
  void CloseThemeHandles();
  void OpenThemeHandles();
  TppThemeData Handle(TppVexaStyleClass styleClass) const { return handles_[styleClass]; }

  // The hidden window that hears the system's notices.
  TWndHandle WindowHandle();

 private:
  void WndProc(TMessage& message, bool& handled);
  std::vector<TppVexaThemeListener*> listeners_;
  std::unique_ptr<TMessageWindow> window_;
  TppThemeData handles_[ppVexaStyleClassCount] = {};
};

// The manager (nullptr outside start-up .. shutdown).
TppVexaThemeManager* ppThemeManager();

// Fills the process-wide state, empties the registry and creates the
// manager; a second call does nothing.
void ppVexaThemesStartup();
// Frees the manager and empties the registry; instances still held are not
// freed. A call without start-up does nothing.
void ppVexaThemesShutdown();
