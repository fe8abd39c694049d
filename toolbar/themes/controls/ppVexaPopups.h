#pragma once
// Themed popups: the submenu and separator items, the popup window with its
// non-client border and drop shadow drawn through the current theme, the
// chevron item with its viewer and popup, the root item that opens a popup
// below a rectangle and the popup menu built on it. Every window answers the
// view-kind query (ppVexaViewFlagsMsg) so that items know how to look.
#include <memory>

#include "platform/gui/Menus.h"
#include "toolbar/themes/controls/ppVexaItems.h"
#include "toolbar/themes/ppVexaShadows.h"
#include "toolbar/themes/ppVexaThemes.h"
#include "toolbar/toolbars/ppTBToolbarView.h"
#include "toolbar/views/ppTBItemViewer.h"
#include "toolbar/views/ppTBPopup.h"

// ---- items --------------------------------------------------------------------------------

// A themed item that opens a submenu; DropdownCombo makes it a split button.
class TppVexaSubmenuItem : public TppVexaCustomItem {
  FOLIAN_CLASS(TppVexaSubmenuItem, TppVexaCustomItem)

 public:
  explicit TppVexaSubmenuItem(TComponent* AOwner);
  bool GetDropdownCombo() const;
  void SetDropdownCombo(bool Value);
};

// A separator whose size comes from the theme unless Size is set (-1: the
// theme's size; values below -1 are stored as -1).
class TppVexaSeparatorItem : public TppTBSeparatorItem {
  FOLIAN_CLASS(TppVexaSeparatorItem, TppTBSeparatorItem)

 public:
  explicit TppVexaSeparatorItem(TComponent* AOwner) : TppTBSeparatorItem(AOwner) {}
  TppTBItemViewerClass ViewerClassFor(TppTBView* AView) override;
  Integer GetSize() const { return size_; }
  void SetSize(Integer Value);

 private:
  Integer size_ = -1;
};

class TppVexaSeparatorItemViewer : public TppTBSeparatorItemViewer {
  FOLIAN_CLASS(TppVexaSeparatorItemViewer, TppTBSeparatorItemViewer)

 public:
  using TppTBSeparatorItemViewer::TppTBSeparatorItemViewer;
  void CalcSize(TDC& Canvas, Integer& AWidth, Integer& AHeight) override;
  void Paint(TDC& Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
             bool UseDisabledShadow) override;
  bool UsesToolbarSize() override;
  bool UsesToolbarStyle() override;
};

// ---- popup windows ------------------------------------------------------------------------

class TppVexaPopupView : public TppTBPopupView {
  FOLIAN_CLASS(TppVexaPopupView, TppTBPopupView)

 public:
  using TppTBPopupView::TppTBPopupView;
};

// Hears the theme manager: after a system change it repaints with the
// rebuilt colours.
class TppVexaPopupWindow : public TppTBPopupWindow, public TppVexaThemeListener {
  FOLIAN_CLASS(TppVexaPopupWindow, TppTBPopupWindow)

 public:
  TppVexaPopupWindow(TComponent* AOwner, TppTBView* ParentView, TppTBCustomItem* ParentItem,
                     bool Customizing);
  ~TppVexaPopupWindow() override;

  // The screen rectangle the popup was opened below (empty: none).
  TRect FocusRect;
  // The drawn shadow while shown (nullptr otherwise).
  TShadows* DropShadow() const { return dropShadow_.get(); }

  virtual void ShowDropShadow();
  virtual void HideDropShadow();
  // False only for a list popup.
  virtual bool ShadowAllowed();

  // The view-kind answer: popup menu, tool-box popup (edit items and
  // tool-box submenus) or chevron popup.
  virtual Cardinal ViewKind() const;
  // The theme's border for the view kind.
  TPoint FrameSize() const override;
  TppTBPopupViewClass ViewClassFor() const override;
  void WndProc(TMessage& Message) override;
  void ThemeMessage(TMessage& Message) override;
  // The rectangle of the opener in this window's coordinates (empty: none).
  TRect OpenerRectInWindow();

 protected:
  void PaintFrame(TDC& DC) override;

 private:
  void EraseBackground(TDC& DC);
  std::unique_ptr<TShadows> dropShadow_;
};

class TppVexaChevronPopupWindow : public TppVexaPopupWindow {
  FOLIAN_CLASS(TppVexaChevronPopupWindow, TppVexaPopupWindow)

 public:
  using TppVexaPopupWindow::TppVexaPopupWindow;
};

// ---- chevron --------------------------------------------------------------------------------

class TppVexaChevronItem : public TppTBChevronItem {
  FOLIAN_CLASS(TppVexaChevronItem, TppTBChevronItem)

 public:
  explicit TppVexaChevronItem(TComponent* AOwner) : TppTBChevronItem(AOwner) {}
  TppTBItemViewerClass ViewerClassFor(TppTBView* AView) override;
  TppTBPopupWindowClass PopupWindowClassFor() override;
  void PositionPopup(TppTBView* ParentView, TppTBPopupWindow* PopupWindow,
                     TppTBPopupPlacement& Placement) override;
};

class TppVexaChevronItemViewer : public TppTBItemViewer {
  FOLIAN_CLASS(TppVexaChevronItemViewer, TppTBItemViewer)

 public:
  using TppTBItemViewer::TppTBItemViewer;
  void Paint(TDC& Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
             bool UseDisabledShadow) override;
};

// ---- root item and popup menu ----------------------------------------------------------------

class TppVexaRootItem : public TppTBRootItem {
  FOLIAN_CLASS(TppVexaRootItem, TppTBRootItem)

 public:
  explicit TppVexaRootItem(TComponent* AOwner) : TppTBRootItem(AOwner) {}
  // The screen rectangle a popup is being opened below (set only during
  // CreatePopupBelow).
  TRect PopupRect;
  // Creates the popup below FocusRect (or above it when it does not fit).
  virtual TppTBPopupWindow* CreatePopupBelow(bool SelectFirstItem, const TRect& FocusRect,
                                             TPopupAlignment Alignment);
  void PositionPopup(TppTBView* ParentView, TppTBPopupWindow* PopupWindow,
                     TppTBPopupPlacement& Placement) override;
  TppTBPopupWindowClass PopupWindowClassFor() override;
};

class TppVexaPopupMenu : public TppTBPopupMenu {
  FOLIAN_CLASS(TppVexaPopupMenu, TppTBPopupMenu)

 public:
  explicit TppVexaPopupMenu(TComponent* AOwner);
  TppVexaRootItem* VexaItems() const;
  // Records (Rect.Left, Rect.Bottom) as the popup point and runs the menu
  // below Rect (screen coordinates).
  void PopupBelow(const TRect& Rect);
};

// Runs a menu loop over the root's children in a popup below Rect; the
// chosen item's click runs after the popup is gone.
void ppRunPopupBelow(TppVexaRootItem* Root, const TRect& Rect, bool TrackRightButton,
                     TPopupAlignment Alignment);
// Opens the menu below Rect (screen coordinates).
void ppPopupMenuAtRect(TppVexaPopupMenu* PopupMenu, const TRect& Rect);
