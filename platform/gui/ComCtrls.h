#pragma once
// Common controls: the page control with its tab sheets, the status bar with
// its panels, the tree view with its nodes and the up-down control.
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/ImgList.h"
#include "platform/gui/Controls.h"

class QTreeWidgetItem;

// ---- page control ----------------------------------------------------------------------

FOLIAN_ENUM(TTabStyle, tsTabs, tsButtons, tsFlatButtons)
FOLIAN_ENUM(TTabPosition, tpTop, tpBottom, tpLeft, tpRight)

class TPageControl;
class TPageControlWidget;

using TTabChangingEvent = TEventOf<void(TObject* Sender, bool& AllowChange)>;

// One page of a page control: a container whose tab (captioned with its
// Caption) sits in the page control's tab strip while TabVisible is True.
// Only the active page is shown; its Visible says so.
class TTabSheet : public TWinControl {
  FOLIAN_CLASS(TTabSheet, TWinControl)

 public:
  explicit TTabSheet(TComponent* owner);
  ~TTabSheet() override;

  TPageControl* GetPageControl() const { return pageControl_; }
  // Moves the sheet to another page control (nullptr: to none); the page
  // control becomes its parent.
  void SetPageControl(TPageControl* v);
  // The position among the page control's pages; an index out of range is
  // ignored.
  Integer GetPageIndex() const;
  void SetPageIndex(Integer v);
  // The position of the sheet's tab in the tab strip, -1 while hidden.
  Integer GetTabIndex() const;
  bool GetTabVisible() const { return tabVisible_; }
  void SetTabVisible(bool v);
  Integer GetImageIndex() const { return imageIndex_; }
  void SetImageIndex(Integer v);

  // A sheet in a page control always fills the page control's display area.
  void SetBounds(Integer left, Integer top, Integer width, Integer height) override;

 protected:
  void TextChanged() override;

 private:
  friend class TPageControl;
  TPageControl* pageControl_ = nullptr;
  bool tabVisible_ = true;
  Integer imageIndex_ = 0;
};

// A set of pages, one shown at a time, chosen by the tabs of a tab strip.
// ActivePage set from code shows that page and runs no handler; a change the
// user makes (a click on a tab, the arrow keys, Ctrl+Tab) asks OnChanging
// first and runs OnChange after it.
class TPageControl : public TWinControl {
  FOLIAN_CLASS(TPageControl, TWinControl)

 public:
  explicit TPageControl(TComponent* owner);
  ~TPageControl() override;

  Integer PageCount() const { return static_cast<Integer>(pages_.size()); }
  // Raises EListError for an index out of bounds.
  TTabSheet* Pages(Integer index) const;
  TTabSheet* GetActivePage() const { return activePage_; }
  // Shows `page` (nullptr: none). A sheet of another page control is ignored.
  void SetActivePage(TTabSheet* page);
  Integer GetActivePageIndex() const;
  // An index out of range makes no page active.
  void SetActivePageIndex(Integer v);
  // The next (or previous) page after the active one, wrapping around; only
  // pages with a visible tab when `checkTabVisible`. nullptr when there is none.
  TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const;
  // Moves to the next page as the user's Ctrl+Tab does: OnChanging, then the
  // change and OnChange.
  void SelectNextPage(bool goForward, bool checkTabVisible = true);
  // The number of tabs in the tab strip (the pages with TabVisible) and the
  // index of the active page's tab (-1 when it has none).
  Integer TabCount() const;
  Integer GetTabIndex() const;

  TTabStyle GetStyle() const { return style_; }
  void SetStyle(TTabStyle v);
  bool GetMultiLine() const { return multiLine_; }
  void SetMultiLine(bool v);
  TTabPosition GetTabPosition() const { return tabPosition_; }
  void SetTabPosition(TTabPosition v);
  Integer GetTabHeight() const { return tabHeight_; }
  void SetTabHeight(Integer v);
  Integer GetTabWidth() const { return tabWidth_; }
  void SetTabWidth(Integer v);
  bool GetHotTrack() const { return hotTrack_; }
  void SetHotTrack(bool v);
  // The pictures of the tabs (not owned): a sheet's tab shows the image at
  // its ImageIndex, none for an index outside the list.
  TCustomImageList* GetImages() const { return images_; }
  void SetImages(TCustomImageList* v);
  // The rectangle of tab `tabIndex` in the tab strip, in the page control's
  // coordinates; empty for an index outside the strip.
  TRect TabRect(Integer tabIndex) const;
  // The area the pages fill, in the page control's coordinates.
  TRect DisplayRect() const;

  const TNotifyEvent& GetOnChange() const { return onChange_; }
  void SetOnChange(const TNotifyEvent& e) { onChange_ = e; }
  const TTabChangingEvent& GetOnChanging() const { return onChanging_; }
  void SetOnChanging(const TTabChangingEvent& e) { onChanging_ = e; }

  void SetBounds(Integer left, Integer top, Integer width, Integer height) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  void SetChildOrder(TComponent* child, Integer order) override;
  void Loaded() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void Notification(TComponent* component, TOperation operation) override;

  // Platform-internal: the tab strip asks for the page of a tab; lays out
  // the strip and the pages.
  void UserSelectedTab(Integer tabIndex);
  void LayoutPages();

 protected:
  virtual bool CanChange();
  virtual void Change();
  void FontChanged() override;

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  void MovePage(TTabSheet* page, Integer index);
  void ChangeActivePage(TTabSheet* page);
  void TabVisibilityChanged(TTabSheet* page);
  // Makes the tab strip hold exactly the visible tabs, in page order, with
  // the active page's tab current.
  void SyncTabs();
  void ApplyTabStyle();
  std::vector<TTabSheet*> VisibleTabs() const;

  TPageControlWidget* widget_ = nullptr;
  std::vector<TTabSheet*> pages_;
  TTabSheet* activePage_ = nullptr;
  TTabStyle style_ = tsTabs;
  bool multiLine_ = false;
  TTabPosition tabPosition_ = tpTop;
  Integer tabHeight_ = 0;
  Integer tabWidth_ = 0;
  bool hotTrack_ = false;
  bool syncing_ = false;
  TCustomImageList* images_ = nullptr;
  TNotifyEvent onChange_;
  TTabChangingEvent onChanging_;
};

// ---- status bar ------------------------------------------------------------------------

FOLIAN_ENUM(TStatusPanelStyle, psText, psOwnerDraw)
FOLIAN_ENUM(TStatusPanelBevel, pbNone, pbLowered, pbRaised)

class TStatusBar;
class TStatusBarWidget;

class TStatusPanel : public TCollectionItem {
  FOLIAN_CLASS(TStatusPanel, TCollectionItem)

 public:
  explicit TStatusPanel(TCollection* collection);

  std::string GetText() const { return text_; }
  void SetText(const std::string& v);
  Integer GetWidth() const { return width_; }
  void SetWidth(Integer v);
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TStatusPanelBevel GetBevel() const { return bevel_; }
  void SetBevel(TStatusPanelBevel v);
  TStatusPanelStyle GetStyle() const { return style_; }
  void SetStyle(TStatusPanelStyle v);

  void Assign(const TPersistent* source) override;
  std::string GetDisplayName() const override;

 private:
  std::string text_;
  Integer width_ = 50;
  TAlignment alignment_ = taLeftJustify;
  TStatusPanelBevel bevel_ = pbLowered;
  TStatusPanelStyle style_ = psText;
};

class TStatusPanels : public TCollection {
  FOLIAN_CLASS(TStatusPanels, TCollection)

 public:
  explicit TStatusPanels(TStatusBar* statusBar);
  TStatusPanel* Add();
  TStatusPanel* Insert(Integer index);
  // Raises EListError for an index out of bounds.
  TStatusPanel* Items(Integer index) const;
  TStatusPanel* operator[](Integer index) const { return Items(index); }
  TPersistent* GetOwner() const override;

 protected:
  void Update(TCollectionItem* item) override;

 private:
  TStatusBar* statusBar_;
};

using TDrawPanelEvent = TEventOf<void(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect)>;

// A bar at the bottom of a form: its panels side by side (each Width pixels
// wide, the last one reaching the right edge), or with SimplePanel one text
// across the whole bar. Owner-drawn panels are painted by OnDrawPanel on the
// bar's Canvas, in the bar's coordinates.
class TStatusBar : public TWinControl {
  FOLIAN_CLASS(TStatusBar, TWinControl)

 public:
  explicit TStatusBar(TComponent* owner);
  ~TStatusBar() override;

  TStatusPanels* GetPanels() const { return panels_.get(); }
  void SetPanels(TStatusPanels* v) { panels_->Assign(v); }
  bool GetSimplePanel() const { return simplePanel_; }
  void SetSimplePanel(bool v);
  std::string GetSimpleText() const { return simpleText_; }
  void SetSimpleText(const std::string& v);
  bool GetSizeGrip() const { return sizeGrip_; }
  void SetSizeGrip(bool v);
  // Valid while OnDrawPanel runs.
  TCanvas* GetCanvas() const { return canvas_.get(); }
  // Where a panel lies in the bar (empty when it is not shown).
  TRect PanelRect(Integer index) const;

  const TDrawPanelEvent& GetOnDrawPanel() const { return onDrawPanel_; }
  void SetOnDrawPanel(const TDrawPanelEvent& e) { onDrawPanel_ = e; }

  void SetBounds(Integer left, Integer top, Integer width, Integer height) override;

  // Platform-internal: brings the panels' widgets up to date; paints an
  // owner-drawn panel.
  void UpdatePanels();
  void DrawPanel(TStatusPanel* panel, const TRect& rect);

 private:
  TStatusBarWidget* widget_ = nullptr;
  std::unique_ptr<TStatusPanels> panels_;
  std::unique_ptr<TCanvas> canvas_;
  bool simplePanel_ = false;
  std::string simpleText_;
  bool sizeGrip_ = true;
  TDrawPanelEvent onDrawPanel_;
};

// ---- tree view -------------------------------------------------------------------------

FOLIAN_DECLARE_EXCEPTION(ETreeViewError, Exception)

class TTreeNodes;
class TTreeView;

// One node of a tree view. Nodes are made and freed by the tree's Items.
class TTreeNode : public TPersistent {
  FOLIAN_CLASS(TTreeNode, TPersistent)

 public:
  ~TTreeNode() override;
  TTreeNode(const TTreeNode&) = delete;
  TTreeNode& operator=(const TTreeNode&) = delete;

  TTreeNodes* Owner() const { return owner_; }
  TPersistent* GetOwner() const override;
  TTreeView* TreeView() const;
  std::string GetText() const;
  void SetText(const std::string& v);
  void* GetData() const { return data_; }
  void SetData(void* v) { data_ = v; }
  // 0 for top-level nodes.
  Integer GetLevel() const;
  TTreeNode* GetParent() const;
  Integer Count() const;
  // The index-th child; raises ETreeViewError for an index out of bounds.
  TTreeNode* Item(Integer index) const;
  // The position among the siblings.
  Integer GetIndex() const;
  // The position in the whole tree, counting every node before it from the
  // first top-level node, collapsed or not.
  Integer AbsoluteIndex() const;
  bool GetExpanded() const;
  void SetExpanded(bool v);
  void Expand(bool recurse);
  void Collapse(bool recurse);
  bool GetSelected() const;
  void SetSelected(bool v);
  // True when the node has children or was told it has.
  bool GetHasChildren() const;
  void SetHasChildren(bool v);
  // The next node in tree order (first child, else next sibling, else the
  // next sibling of the nearest ancestor that has one).
  TTreeNode* GetNext() const;
  TTreeNode* GetPrev() const;
  TTreeNode* GetFirstChild() const;
  TTreeNode* GetLastChild() const;
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // Expands the parents and scrolls the node into view.
  void MakeVisible();
  // True when every parent is expanded.
  bool IsVisible() const;
  // The node's row in the tree's client coordinates, or with textOnly just
  // its label (the htOnItem area); empty while a parent is collapsed.
  TRect DisplayRect(bool textOnly) const;
  // Frees the node with its children (as deleting it does).
  void Delete();
  void DeleteChildren();

 private:
  friend class TTreeNodes;
  friend class TTreeView;
  TTreeNode(TTreeNodes* owner, QTreeWidgetItem* item);
  TTreeNodes* owner_;
  QTreeWidgetItem* item_;
  void* data_ = nullptr;
  bool hasChildren_ = false;
};

// The nodes of a tree view.
class TTreeNodes : public TPersistent {
  FOLIAN_CLASS(TTreeNodes, TPersistent)

 public:
  explicit TTreeNodes(TTreeView* owner);
  ~TTreeNodes() override;
  TTreeNodes(const TTreeNodes&) = delete;
  TTreeNodes& operator=(const TTreeNodes&) = delete;

  TTreeView* Owner() const { return owner_; }
  TPersistent* GetOwner() const override;
  // All nodes of the tree.
  Integer Count() const { return count_; }
  // The node at an absolute index; raises ETreeViewError when out of bounds.
  TTreeNode* Item(Integer index) const;
  TTreeNode* operator[](Integer index) const { return Item(index); }
  TTreeNode* GetFirstNode() const;

  // A node after the last sibling of `sibling` (nullptr: a top-level node).
  TTreeNode* Add(TTreeNode* sibling, const std::string& s);
  TTreeNode* AddObject(TTreeNode* sibling, const std::string& s, void* data);
  // A node after the last child of `parent` (nullptr: a top-level node).
  TTreeNode* AddChild(TTreeNode* parent, const std::string& s);
  TTreeNode* AddChildObject(TTreeNode* parent, const std::string& s, void* data);
  // A node just before `sibling` (nullptr: after the last top-level node).
  TTreeNode* Insert(TTreeNode* sibling, const std::string& s);
  TTreeNode* InsertObject(TTreeNode* sibling, const std::string& s, void* data);
  void Delete(TTreeNode* node);
  void Clear();
  // Holds back repainting while many nodes change.
  void BeginUpdate();
  void EndUpdate();

  void Assign(const TPersistent* source) override;
  // Nodes are not streamed; node data written by other programs
  // ("Items.Data") is read and dropped.
  void DefineProperties(TFiler& filer) override;

  // Platform-internal: the node of a tree widget item.
  static TTreeNode* NodeOf(const QTreeWidgetItem* item);

 private:
  friend class TTreeNode;
  friend class TTreeView;
  TTreeNode* NewNode(TTreeNode* parent, Integer index, const std::string& s, void* data);
  // Frees the node objects of `item` and its descendants.
  void ForgetNodes(QTreeWidgetItem* item);
  // Takes an item with its children out of the tree, freeing their nodes.
  void DeleteItem(QTreeWidgetItem* item);
  void CheckOwnNode(const TTreeNode* node) const;

  TTreeView* owner_;
  Integer count_ = 0;
  Integer updateCount_ = 0;
};

using TTVChangedEvent = TEventOf<void(TObject* Sender, TTreeNode* Node)>;
// Where a point of a tree's client area lies (GetHitTestInfoAt).
FOLIAN_ENUM(THitTest, htAbove, htBelow, htNowhere, htOnItem, htOnButton, htOnIcon, htOnIndent, htOnLabel,
            htOnRight, htOnStateIcon, htToLeft, htToRight)
using THitTests = TSet<THitTest>;

// A tree of text nodes. Selected is the one selected node; OnChange runs
// whenever it changes, by the user or by code.
class TTreeView : public TWinControl {
  FOLIAN_CLASS(TTreeView, TWinControl)

 public:
  explicit TTreeView(TComponent* owner);
  ~TTreeView() override;

  TTreeNodes* GetItems() const { return items_.get(); }
  void SetItems(TTreeNodes* v) { items_->Assign(v); }
  TTreeNode* GetSelected() const;
  void SetSelected(TTreeNode* v);
  // The node shown in the top row; setting it scrolls the tree.
  TTreeNode* GetTopItem() const;
  void SetTopItem(TTreeNode* v);
  // The node at a point of the client area, or nullptr.
  TTreeNode* GetNodeAt(Integer x, Integer y) const;
  // Where a point lies: on a node's label (htOnItem, htOnLabel), its
  // expand button (htOnButton), the indent before it (htOnIndent) or the
  // empty row after the label (htOnRight); htNowhere below the last node;
  // htAbove/htBelow/htToLeft/htToRight outside the client area.
  THitTests GetHitTestInfoAt(Integer x, Integer y) const;
  void FullExpand();
  void FullCollapse();

  TBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  bool GetReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v);
  bool GetShowRoot() const { return showRoot_; }
  void SetShowRoot(bool v);
  bool GetShowLines() const { return showLines_; }
  void SetShowLines(bool v);
  bool GetShowButtons() const { return showButtons_; }
  void SetShowButtons(bool v);
  bool GetHideSelection() const { return hideSelection_; }
  void SetHideSelection(bool v);
  bool GetHotTrack() const { return hotTrack_; }
  void SetHotTrack(bool v);
  Integer GetIndent() const { return indent_; }
  void SetIndent(Integer v);

  const TTVChangedEvent& GetOnChange() const { return onChange_; }
  void SetOnChange(const TTVChangedEvent& e) { onChange_ = e; }

  // Platform-internal: the current item changed; mouse input from the
  // tree's viewport; whether the tree handles a press at all.
  void SelectionChanged();
  void ViewportMouse(int kind, TMouseButton button, TShiftState shift, Integer x, Integer y);
  bool ViewportPressAccepted(TMouseButton button, TShiftState shift) { return AcceptMousePress(button, shift); }

 protected:
  virtual void Change(TTreeNode* node);
  // A mouse press (ssDouble in shift for a double click) the tree handles;
  // False drops it before the tree selects, expands or reports anything.
  // All presses by default.
  virtual bool AcceptMousePress(TMouseButton, TShiftState) { return true; }
  void ColorChanged() override;

 private:
  friend class TTreeNodes;
  void ApplyLook();

  std::unique_ptr<TTreeNodes> items_;
  TTreeNode* lastSelected_ = nullptr;
  bool quiet_ = false;  // no OnChange while nodes are being freed
  bool selectionLost_ = false;  // the selected node was freed
  bool viewportPressed_ = false;
  TBorderStyle borderStyle_ = bsSingle;
  bool readOnly_ = false;
  bool showRoot_ = true;
  bool showLines_ = true;
  bool showButtons_ = true;
  bool hideSelection_ = true;
  bool hotTrack_ = false;
  Integer indent_ = 19;
  TTVChangedEvent onChange_;
};

// ---- up-down ---------------------------------------------------------------------------

FOLIAN_ENUM(TUDAlignButton, udLeft, udRight)
FOLIAN_ENUM(TUDOrientation, udHorizontal, udVertical)
FOLIAN_ENUM(TUDBtnType, btNext, btPrev)

using TUDClickEvent = TEventOf<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = TEventOf<void(TObject* Sender, bool& AllowChange)>;

class TUpDownKeys;

// Two arrow buttons that step Position between Min and Max by Increment.
// Associated with a control (an edit), it sits at the control's edge, shows
// Position as the control's text and takes the number typed there as its
// position; with ArrowKeys the control's Up and Down keys step it too.
class TUpDown : public TWinControl {
  FOLIAN_CLASS(TUpDown, TWinControl)

 public:
  explicit TUpDown(TComponent* owner);
  ~TUpDown() override;

  TWinControl* GetAssociate() const { return associate_; }
  // Raises EInvalidOperation "<control> is already associated with <up-down>"
  // when another up-down of the same parent serves the control.
  void SetAssociate(TWinControl* v);
  TUDAlignButton GetAlignButton() const { return alignButton_; }
  void SetAlignButton(TUDAlignButton v);
  Integer GetMin() const { return min_; }
  void SetMin(Integer v) { min_ = v; }
  Integer GetMax() const { return max_; }
  void SetMax(Integer v) { max_ = v; }
  // With an associate, the number its text shows when that is a valid
  // position.
  Integer GetPosition() const;
  // Kept within Min..Max and shown in the associate.
  void SetPosition(Integer v);
  Integer GetIncrement() const { return increment_; }
  void SetIncrement(Integer v) { increment_ = v; }
  TUDOrientation GetOrientation() const { return orientation_; }
  void SetOrientation(TUDOrientation v);
  bool GetWrap() const { return wrap_; }
  void SetWrap(bool v) { wrap_ = v; }
  bool GetArrowKeys() const { return arrowKeys_; }
  void SetArrowKeys(bool v) { arrowKeys_ = v; }
  bool GetThousands() const { return thousands_; }
  void SetThousands(bool v);

  const TUDClickEvent& GetOnClick() const { return onClick_; }
  void SetOnClick(const TUDClickEvent& e) { onClick_ = e; }
  const TUDChangingEvent& GetOnChanging() const { return onChanging_; }
  void SetOnChanging(const TUDChangingEvent& e) { onChanging_ = e; }

  // A click on an arrow: OnChanging (when the position would change), the
  // new position, then Click (OnClick), which runs at the limits too.
  void ArrowClicked(TUDBtnType button);

  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;

 protected:
  virtual bool CanChange();
  virtual void Click(TUDBtnType button);
  using TControl::Click;
  // Draws over the painted arrows on GetCanvas(); nothing by default.
  virtual void PaintOver() {}
  // The control's canvas, valid while PaintOver runs.
  TCanvas* GetCanvas() const { return canvas_.get(); }

 private:
  friend class TUpDownKeys;
  std::string PositionText(Integer v) const;
  void PlaceAtAssociate();
  void UpdateAssociateText();
  void Layout();

  TWinControl* associate_ = nullptr;
  std::unique_ptr<TUpDownKeys> keys_;
  std::unique_ptr<TCanvas> canvas_;
  TUDAlignButton alignButton_ = udRight;
  Integer min_ = 0;
  Integer max_ = 100;
  Integer position_ = 0;
  Integer increment_ = 1;
  TUDOrientation orientation_ = udVertical;
  bool wrap_ = false;
  bool arrowKeys_ = true;
  bool thousands_ = true;
  TUDClickEvent onClick_;
  TUDChangingEvent onChanging_;
};

// Makes the common controls known to component streams.
void RegisterComCtrlsClasses();
