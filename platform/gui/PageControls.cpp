// Page controls and their tab sheets.
#include <QFrame>
#include <QIcon>
#include <QPixmap>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTabBar>
#include <QWheelEvent>
#include <algorithm>

#include "platform/core/Conversions.h"
#include "platform/core/Messages.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/internal/CanvasQt.h"
#include "platform/internal/ControlImpl.h"
#include "platform/internal/QtText.h"

namespace {

// Image `index` of `images` with its transparent parts left out; no icon
// for an index outside the list.
QIcon TabIcon(const TCustomImageList* images, Integer index) {
  // A null list is allowed, so SyncTabs can pass images_ whether or not an image list has been
  // set.
  if (!images || index < 0 || index >= images->GetCount()) return QIcon();
  TBitmap image, mask;
  images->GetBitmap(index, &image);
  images->GetMask(index, &mask);
  // ARGB32 gives every pixel an alpha value, so writing 0 into a pixel below makes it fully
  // transparent rather than black.
  QImage pixels = BitmapImage(image).convertToFormat(QImage::Format_ARGB32);
  // A mask pixel with a gray value above 127 marks a transparent spot: 255 clears the image pixel,
  // 0 keeps it. Where the mask is smaller than the image, the pixels beyond its edge are kept.
  const QImage maskPixels = BitmapImage(mask).convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < pixels.height(); ++y)
    for (int x = 0; x < pixels.width(); ++x)
      if (x < maskPixels.width() && y < maskPixels.height() && qGray(maskPixels.pixel(x, y)) > 127)
        pixels.setPixel(x, y, 0);
  return QIcon(QPixmap::fromImage(pixels));
}


// Places a child that is not a page the way every container does.
void PlaceChildWidget(TControl* child, QWidget* container) {
  QWidget* cw = child->Impl()->Widget();
  if (!cw) return;
  cw->setParent(container);
  // A control with its own ApplyBounds hook sets the geometry itself; the others get their Left,
  // Top, Width and Height unchanged.
  if (child->Impl()->ApplyBounds) child->Impl()->ApplyBounds();
  else cw->setGeometry(child->GetLeft(), child->GetTop(), child->GetWidth(), child->GetHeight());
  // Qt hides a widget when its parent changes, so the visibility has to be set after setParent;
  // set earlier, it would be lost.
  cw->setVisible(child->GetVisible());
}

// Takes the widget out of Qt's parent-child ownership, so that it is not deleted together with the
// container. A widget without a parent counts as a window, which is why it is hidden first.
void UnplaceChildWidget(TControl* child) {
  if (QWidget* cw = child->Impl()->Widget()) {
    cw->hide();
    cw->setParent(nullptr);
  }
}

}  // namespace

// ---- page control widgets ---------------------------------------------------------------

// The tab strip: a press on a tab asks the page control, which decides and
// then makes the strip show its choice; the strip never changes by itself.
class TPageTabBar : public QTabBar {
 public:
  explicit TPageTabBar(QWidget* parent) : QTabBar(parent) {}
  // Set by the page control's constructor and cleared by its destructor. While it is null, a left
  // press is swallowed without effect.
  TPageControl* Owner = nullptr;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) {
      // The strip holds visible tabs alone, so this index is a position among those and not a page
      // index. A press beside the tabs gives -1 and does nothing.
      const int index = tabAt(e->position().toPoint());
      if (index >= 0 && Owner) Owner->UserSelectedTab(index);
      e->accept();
      return;
    }
    QTabBar::mousePressEvent(e);
  }
  // QTabBar would switch tabs on a wheel turn without asking CanChange. Ignoring the event leaves
  // it to the parent widget.
  void wheelEvent(QWheelEvent* e) override { e->ignore(); }
};

// The widget behind a page control: a tab strip and a frame, both children of this widget and
// deleted with it. Their geometry is set by TPageControl::LayoutPages, which a resize triggers
// through Owner.
class TPageControlWidget : public QWidget {
 public:
  TPageControlWidget() {
    frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    bar = new TPageTabBar(this);
    // Without focus the strip gets no chance to use QTabBar's own arrow key handling; the page
    // control changes pages in its KeyDown instead.
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setExpanding(false);
    bar->setUsesScrollButtons(true);
    bar->setElideMode(Qt::ElideNone);
    // Stays hidden until SyncTabs finds at least one visible tab.
    bar->hide();
  }
  TPageControl* Owner = nullptr;
  TPageTabBar* bar;
  QFrame* frame;

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    if (Owner) Owner->LayoutPages();
  }
};

// ---- TTabSheet ------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TTabSheet, TWinControl, [](TClassBuilder<TTabSheet>& b) {
  // The page control places its sheets and shows the active one.
  b.Property("Left", &TControl::GetLeft, &TControl::SetLeft).NotStored();
  b.Property("Top", &TControl::GetTop, &TControl::SetTop).NotStored();
  b.Property("Width", &TControl::GetWidth, &TControl::SetWidth).NotStored();
  b.Property("Height", &TControl::GetHeight, &TControl::SetHeight).NotStored();
  b.Property("Visible", &TControl::GetVisible, &TControl::SetVisible).NotStored();
  b.Property("Caption", &TControl::GetCaption, &TControl::SetCaption);
  b.Property("Color", &TControl::GetColor, &TControl::SetColor).Type(ColorTypeInfo()).Default(clBtnFace);
  b.Property("ImageIndex", &TTabSheet::GetImageIndex, &TTabSheet::SetImageIndex).Default(0);
  // TPageControl::GetChildren hands out the sheets in page order and InsertPage appends each one,
  // so sheets inserted in that order get their index back without storing it.
  b.Property("PageIndex", &TTabSheet::GetPageIndex, &TTabSheet::SetPageIndex).NotStored();
  b.Property("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder).NotStored();
  b.Property("TabVisible", &TTabSheet::GetTabVisible, &TTabSheet::SetTabVisible).Default(1);
})

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
  auto* w = new QWidget();
  w->setAutoFillBackground(true);
  Impl()->Attach(w);
  // A new sheet stays hidden until its page control makes it the active page.
  SetVisible(false);
  SetColor(clBtnFace);
}

TTabSheet::~TTabSheet() {
  // Leave the page control while still a sheet, so it can pick another page.
  if (GetParent()) GetParent()->RemoveControl(this);
}

// Asks for the new parent and nothing more; pageControl_ itself is written in
// TPageControl::InsertPage and RemovePage, so the link and the page list change together.
void TTabSheet::SetPageControl(TPageControl* v) {
  if (v == pageControl_) return;
  SetParent(v);
}

Integer TTabSheet::GetPageIndex() const {
  if (!pageControl_) return -1;
  const auto& pages = pageControl_->pages_;
  auto it = std::find(pages.begin(), pages.end(), this);
  return it == pages.end() ? -1 : static_cast<Integer>(it - pages.begin());
}

// An index outside the pages is ignored, not clamped: with 3 pages, 0 to 2 move the sheet and 3
// does nothing. The same holds for orders passed on by TPageControl::SetChildOrder.
void TTabSheet::SetPageIndex(Integer v) {
  if (pageControl_ && v >= 0 && v < pageControl_->PageCount()) pageControl_->MovePage(this, v);
}

// Counts the visible tabs ahead of this sheet, which matches the numbering of the strip. With
// pages A, B and C, where B's tab is hidden, C has page index 2 but tab index 1, and B gives -1.
Integer TTabSheet::GetTabIndex() const {
  if (!pageControl_ || !tabVisible_) return -1;
  Integer index = 0;
  for (TTabSheet* p : pageControl_->pages_) {
    if (p == this) return index;
    if (p->tabVisible_) ++index;
  }
  return -1;
}

void TTabSheet::SetTabVisible(bool v) {
  if (v == tabVisible_) return;
  // The flag must change before the page control is told, because VisibleTabs reads it while the
  // strip is brought up to date.
  tabVisible_ = v;
  if (pageControl_) pageControl_->TabVisibilityChanged(this);
}

// On a page control the arguments are ignored and the sheet fills the display rectangle, which is
// why InsertPage and LayoutPages can pass zeros.
void TTabSheet::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  if (pageControl_) {
    const TRect r = pageControl_->DisplayRect();
    TWinControl::SetBounds(r.Left, r.Top, r.Width(), r.Height());
    return;
  }
  TWinControl::SetBounds(left, top, width, height);
}

void TTabSheet::TextChanged() {
  if (pageControl_) pageControl_->SyncTabs();
}

void TTabSheet::SetImageIndex(Integer v) {
  if (imageIndex_ == v) return;
  // A value outside the image list is kept as it is; TabIcon then gives the tab an empty icon.
  imageIndex_ = v;
  if (pageControl_) pageControl_->SyncTabs();
}

// ---- TPageControl ---------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TPageControl, TWinControl, [](TClassBuilder<TPageControl>& b) {
  b.Property("ActivePage", &TPageControl::GetActivePage, &TPageControl::SetActivePage);
  b.Property("Color", &TControl::GetColor, &TControl::SetColor).Type(ColorTypeInfo()).Default(clBtnFace);
  b.Property("HotTrack", &TPageControl::GetHotTrack, &TPageControl::SetHotTrack).Default(0);
  b.Property("MultiLine", &TPageControl::GetMultiLine, &TPageControl::SetMultiLine).Default(0);
  b.Property("Style", &TPageControl::GetStyle, &TPageControl::SetStyle).Default(tsTabs);
  b.Property("TabHeight", &TPageControl::GetTabHeight, &TPageControl::SetTabHeight).Default(0);
  b.Property("TabPosition", &TPageControl::GetTabPosition, &TPageControl::SetTabPosition).Default(tpTop);
  b.Property("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(1);
  b.Property("TabWidth", &TPageControl::GetTabWidth, &TPageControl::SetTabWidth).Default(0);
  b.Property("OnChange", &TPageControl::GetOnChange, &TPageControl::SetOnChange);
  b.Property("OnChanging", &TPageControl::GetOnChanging, &TPageControl::SetOnChanging);
})

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
  widget_ = new TPageControlWidget();
  Impl()->Attach(widget_);
  // Sheets become pages with a tab, while other controls are placed at their own bounds directly
  // on the widget.
  Impl()->InsertChild = [this](TControl* child) {
    if (auto* sheet = dynamic_cast<TTabSheet*>(child)) InsertPage(sheet);
    else PlaceChildWidget(child, widget_);
  };
  // The child is compared by address and not cast to TTabSheet, so the search does not depend on
  // its dynamic type, which changes while a sheet is being destroyed.
  Impl()->RemoveChild = [this](TControl* child) {
    for (TTabSheet* p : pages_)
      if (static_cast<TControl*>(p) == child) {
        // RemovePage erases from pages_ and so invalidates the iterators of this loop; the break
        // right after it is required.
        RemovePage(p);
        break;
      }
    UnplaceChildWidget(child);
  };
  widget_->Owner = this;
  widget_->bar->Owner = this;
  widget_->bar->setFont(widget_->font());
  SetBounds(0, 0, 289, 193);
  SetColor(clBtnFace);
  SetTabStop(true);
  ApplyTabStyle();
}

TPageControl::~TPageControl() {
  // The sheets go first, while the page control can still let them go.
  while (!pages_.empty()) pages_.back()->Free();
  // With Owner cleared, a resize or a tab press that still reaches the widget no longer calls into
  // a page control that is going away.
  if (widget_) {
    widget_->Owner = nullptr;
    widget_->bar->Owner = nullptr;
  }
  // Both hooks capture this and use pages_, so they are dropped before the members are destroyed.
  Impl()->InsertChild = nullptr;
  Impl()->RemoveChild = nullptr;
}

// Throws EListError for an index outside the pages, whereas SetActivePageIndex takes such an index
// to mean no page.
TTabSheet* TPageControl::Pages(Integer index) const {
  if (index < 0 || index >= PageCount()) throw EListError(Format(msg::ListIndexError, {index}));
  return pages_[static_cast<size_t>(index)];
}

// The list is built anew on each call. Once SyncTabs has run, a position in it equals the tab's
// index in the strip.
std::vector<TTabSheet*> TPageControl::VisibleTabs() const {
  std::vector<TTabSheet*> tabs;
  for (TTabSheet* p : pages_)
    if (p->tabVisible_) tabs.push_back(p);
  return tabs;
}

Integer TPageControl::TabCount() const { return static_cast<Integer>(VisibleTabs().size()); }

// Also -1 when the active page's own tab is hidden; SyncTabs then leaves the strip's current tab
// alone.
Integer TPageControl::GetTabIndex() const { return activePage_ ? activePage_->GetTabIndex() : -1; }

Integer TPageControl::GetActivePageIndex() const { return activePage_ ? activePage_->GetPageIndex() : -1; }

void TPageControl::SetActivePageIndex(Integer v) {
  SetActivePage(v >= 0 && v < PageCount() ? pages_[static_cast<size_t>(v)] : nullptr);
}

// A change made in code raises neither OnChanging nor OnChange; those come from UserSelectedTab
// and SelectNextPage. Null deselects, and a page of another page control is ignored.
void TPageControl::SetActivePage(TTabSheet* page) {
  if (page && page->pageControl_ != this) return;
  ChangeActivePage(page);
}

void TPageControl::ChangeActivePage(TTabSheet* page) {
  if (page != activePage_) {
    TTabSheet* old = activePage_;
    // activePage_ is updated first, so code that runs during the visibility changes already sees
    // the new page. The new page is shown before the old one is hidden, so the display area does
    // not go empty in between.
    activePage_ = page;
    if (page) {
      page->SetVisible(true);
      page->BringToFront();
    }
    if (old) old->SetVisible(false);
  }
  // Runs even when the page stays the same. RemovePage needs this: if no successor is left it
  // passes null while activePage_ is already null, and the strip must still lose the removed tab.
  SyncTabs();
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const {
  const Integer n = PageCount();
  if (n == 0) return nullptr;
  auto it = std::find(pages_.begin(), pages_.end(), current);
  // Without a known current page the start is chosen so that the first step lands on an end of the
  // list. With 3 pages, going forward starts at 2 and reaches (2 + 1) % 3 = 0; going back starts
  // at 0 and reaches (0 + 2) % 3 = 2.
  Integer start = it == pages_.end() ? (goForward ? n - 1 : 0) : static_cast<Integer>(it - pages_.begin());
  // Every other page in turn, then the start page itself.
  Integer i = start;
  for (Integer step = 0; step < n; ++step) {
    // Going back adds n - 1 instead of subtracting 1, because % gives a negative result for a
    // negative operand.
    i = goForward ? (i + 1) % n : (i + n - 1) % n;
    TTabSheet* p = pages_[static_cast<size_t>(i)];
    // Arriving at current again means that no other page qualifies, which is reported as null.
    if (!checkTabVisible || p->tabVisible_) return p == current ? nullptr : p;
  }
  return nullptr;
}

void TPageControl::SelectNextPage(bool goForward, bool checkTabVisible) {
  TTabSheet* page = FindNextPage(activePage_, goForward, checkTabVisible);
  if (!page || page == activePage_ || !CanChange()) return;
  ChangeActivePage(page);
  Change();
}

void TPageControl::UserSelectedTab(Integer tabIndex) {
  const std::vector<TTabSheet*> tabs = VisibleTabs();
  if (tabIndex < 0 || tabIndex >= static_cast<Integer>(tabs.size())) return;
  TTabSheet* target = tabs[static_cast<size_t>(tabIndex)];
  if (target == activePage_) return;
  // Starts as false, so the change goes ahead only if CanChange ran to its end and agreed.
  bool allow = false;
  RunHandler([&] { allow = CanChange(); });
  if (!allow) {
    SyncTabs();
    return;
  }
  ChangeActivePage(target);
  RunHandler([&] { Change(); });
}

bool TPageControl::CanChange() {
  bool allow = true;
  if (onChanging_) onChanging_(this, allow);
  return allow;
}

void TPageControl::Change() {
  if (onChange_) onChange_(this);
}

void TPageControl::InsertPage(TTabSheet* page) {
  if (QWidget* sw = page->Impl()->Widget()) sw->setParent(widget_);
  pages_.push_back(page);
  // Must be set before SetBounds, since a sheet takes the display area only when it knows its page
  // control.
  page->pageControl_ = this;
  page->SetBounds(0, 0, 0, 0);  // takes the display area
  // The first page with a visible tab becomes active by itself, without events. Pages added later
  // stay hidden behind it.
  if (!activePage_ && page->tabVisible_) {
    ChangeActivePage(page);
  } else {
    page->SetVisible(page == activePage_);
    SyncTabs();
  }
}

void TPageControl::RemovePage(TTabSheet* page) {
  // The successor is looked up while the page is still in pages_, as the search starts from its
  // position. Removing B from A, B, C picks C; removing C wraps round to A. Pages with hidden tabs
  // are passed over, and if nothing is found no page is active.
  TTabSheet* next = page == activePage_ ? FindNextPage(page, true, true) : nullptr;
  pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
  page->pageControl_ = nullptr;
  if (page == activePage_) {
    // Cleared beforehand so that ChangeActivePage does not go on to change the visibility of the
    // page that is leaving.
    activePage_ = nullptr;
    ChangeActivePage(next);
  } else {
    SyncTabs();
  }
}

void TPageControl::MovePage(TTabSheet* page, Integer index) {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it == pages_.end()) return;
  // The index refers to the list without the page. Moving A to 2 in A, B, C first leaves B, C and
  // then inserts at the end, giving B, C, A; the clamp below uses this shortened count.
  pages_.erase(it);
  index = std::clamp<Integer>(index, 0, PageCount());
  pages_.insert(pages_.begin() + index, page);
  SyncTabs();
}

void TPageControl::TabVisibilityChanged(TTabSheet* page) {
  // Hiding the active page's tab moves to the tab that takes its place,
  // when there is one left; with no tab left the page stays.
  if (!page->tabVisible_ && page == activePage_ && !ComponentState().Contains(csLoading)) {
    // Counts the visible tabs ahead of the hidden one, which has already dropped out of
    // VisibleTabs. Hiding B in A, B, C gives position 1 in A, C, so C becomes active. Hiding C
    // gives position 2, which is limited to 1, so B does.
    Integer position = 0;
    for (TTabSheet* p : pages_) {
      if (p == page) break;
      if (p->tabVisible_) ++position;
    }
    const std::vector<TTabSheet*> tabs = VisibleTabs();
    if (!tabs.empty()) {
      ChangeActivePage(tabs[static_cast<size_t>(std::min<Integer>(position, static_cast<Integer>(tabs.size()) - 1))]);
      return;
    }
  }
  // Reached when a tab appears, when an inactive page's tab is hidden, when the last tab goes, and
  // during loading. The active page stays as it is and just the strip is refreshed.
  SyncTabs();
}

// Brings the strip in line with the pages by moving, inserting and trimming tabs instead of
// rebuilding it. Other methods change pages_ or the sheets first and then call this.
void TPageControl::SyncTabs() {
  if (!widget_) return;
  QTabBar* bar = widget_->bar;
  const std::vector<TTabSheet*> tabs = VisibleTabs();
  // Each tab carries the address of its sheet. It is compared but not followed, so a tab whose
  // sheet is already gone can still be examined.
  auto sheetAt = [bar](int i) { return static_cast<TTabSheet*>(bar->tabData(i).value<void*>()); };
  syncing_ = true;
  if (images_) bar->setIconSize(QSize(images_->GetWidth(), images_->GetHeight()));
  for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
    TTabSheet* want = tabs[static_cast<size_t>(i)];
    // Tabs 0 to i - 1 already match, so the wanted one can only be further right. With A, B, C in
    // the strip and A, C wanted, C is found at 2 and moved to 1, giving A, C, B; the trimming loop
    // then drops B.
    if (i >= bar->count() || sheetAt(i) != want) {
      int found = -1;
      for (int j = i + 1; j < bar->count(); ++j)
        if (sheetAt(j) == want) found = j;
      if (found >= 0) {
        bar->moveTab(found, i);
      } else {
        bar->insertTab(i, QString());
        bar->setTabData(i, QVariant::fromValue(static_cast<void*>(want)));
      }
    }
    const QString text = ToQt(want->GetCaption());
    if (bar->tabText(i) != text) bar->setTabText(i, text);
    bar->setTabIcon(i, TabIcon(images_, want->GetImageIndex()));
  }
  while (bar->count() > static_cast<int>(tabs.size())) bar->removeTab(bar->count() - 1);
  const Integer current = GetTabIndex();
  if (current >= 0) bar->setCurrentIndex(current);
  const bool showBar = !tabs.empty();
  // isVisibleTo tells whether the strip would show once the widget itself is shown, so the
  // comparison also works while the form is hidden.
  const bool relayout = bar->isVisibleTo(widget_) != showBar;
  bar->setVisible(showBar);
  syncing_ = false;
  // While there are tabs the layout is always redone, because new texts or icons can change the
  // strip's size and with it the page area.
  if (relayout || showBar) LayoutPages();
}

TRect TPageControl::TabRect(Integer tabIndex) const {
  if (!widget_ || tabIndex < 0 || tabIndex >= widget_->bar->count()) return TRect{};
  const QRect r = widget_->bar->tabRect(tabIndex);
  const QPoint origin = widget_->bar->mapTo(widget_, QPoint(0, 0));
  // QRect's right() and bottom() are the last pixels inside, while Right and Bottom lie one
  // beyond, hence the + 1. A tab at x 10 that is 50 wide has right() 59 and gives Right 60.
  return Rect(origin.x() + r.left(), origin.y() + r.top(), origin.x() + r.right() + 1, origin.y() + r.bottom() + 1);
}

TRect TPageControl::DisplayRect() const {
  Integer w = GetWidth(), h = GetHeight();
  TRect r = Rect(0, 0, w, h);
  if (widget_ && widget_->bar->count() > 0) {
    // LayoutPages sizes the strip by the same hint, so strip and pages meet without overlapping.
    const QSize hint = widget_->bar->sizeHint();
    switch (tabPosition_) {
      case tpTop: r.Top += hint.height(); break;
      case tpBottom: r.Bottom -= hint.height(); break;
      case tpLeft: r.Left += hint.width(); break;
      case tpRight: r.Right -= hint.width(); break;
    }
  }
  // For a 289 by 193 control with a strip 24 high on top, r is 0, 24, 289, 193 here and 4, 28,
  // 285, 189 after the inset.
  if (style_ == tsTabs) {
    InflateRect(r, -4, -4);
  } else {
    // Buttons keep a small gap from the pages.
    switch (tabPosition_) {
      case tpTop: r.Top += 3; break;
      case tpBottom: r.Bottom -= 3; break;
      case tpLeft: r.Left += 3; break;
      case tpRight: r.Right -= 3; break;
    }
  }
  // A control smaller than its strip and margins yields an empty rectangle instead of one with a
  // negative size.
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

void TPageControl::LayoutPages() {
  if (!widget_) return;
  const Integer w = GetWidth(), h = GetHeight();
  QTabBar* bar = widget_->bar;
  QRect frameRect(0, 0, w, h);
  if (bar->count() > 0) {
    const QSize hint = bar->sizeHint();
    switch (tabPosition_) {
      case tpTop:
        bar->setGeometry(0, 0, w, hint.height());
        frameRect.setTop(hint.height());
        break;
      case tpBottom:
        bar->setGeometry(0, h - hint.height(), w, hint.height());
        // setBottom takes the last row inside the frame. With h 193 and a strip 24 high, the strip
        // starts at 169 and the frame ends at 168.
        frameRect.setBottom(h - hint.height() - 1);
        break;
      case tpLeft:
        bar->setGeometry(0, 0, hint.width(), h);
        frameRect.setLeft(hint.width());
        break;
      case tpRight:
        bar->setGeometry(w - hint.width(), 0, hint.width(), h);
        frameRect.setRight(w - hint.width() - 1);
        break;
    }
  }
  widget_->frame->setGeometry(frameRect);
  widget_->frame->setVisible(style_ == tsTabs);
  // Keeps the frame behind the sheets and the strip, which share its parent widget.
  widget_->frame->lower();
  for (TTabSheet* p : pages_) {
    p->SetBounds(0, 0, 0, 0);
    p->AlignControls();
  }
}

void TPageControl::ApplyTabStyle() {
  if (!widget_) return;
  QTabBar* bar = widget_->bar;
  // The table is indexed by tabPosition_, so its order has to match tpTop, tpBottom, tpLeft and
  // tpRight in the enumeration.
  static const QTabBar::Shape shapes[] = {QTabBar::RoundedNorth, QTabBar::RoundedSouth, QTabBar::RoundedWest,
                                          QTabBar::RoundedEast};
  bar->setShape(shapes[tabPosition_]);
  bar->setDrawBase(style_ == tsTabs);
  QString css;
  QString size;
  // A height or width of 0 adds no rule and leaves that size to Qt.
  if (tabHeight_ > 0) size += QString("height: %1px; ").arg(tabHeight_);
  if (tabWidth_ > 0) size += QString("width: %1px; ").arg(tabWidth_);
  switch (style_) {
    case tsTabs:
      if (!size.isEmpty()) css = "QTabBar::tab { " + size + "}";
      break;
    case tsButtons:
      // Raised push buttons; the current one pushed in.
      css = "QTabBar::tab { background: palette(button); border: 2px outset palette(button); "
            "padding: 2px 8px; margin: 1px 2px; " + size + "} "
            "QTabBar::tab:selected { border-style: inset; background: palette(midlight); }";
      break;
    case tsFlatButtons:
      // Flat buttons: no tab frame, a thin border, the current one pressed.
      css = "QTabBar::tab { background: transparent; border: 1px solid palette(mid); "
            "padding: 3px 8px; margin: 1px 2px; " + size + "} "
            "QTabBar::tab:selected { background: palette(midlight); "
            "border-color: palette(shadow) palette(light) palette(light) palette(shadow); }";
      break;
  }
  if (hotTrack_) css += " QTabBar::tab:hover { color: palette(highlight); }";
  bar->setStyleSheet(css);
  bar->setAttribute(Qt::WA_Hover, hotTrack_);
  // Shape and style sheet both affect the strip's size hint, so the layout comes last.
  LayoutPages();
}

void TPageControl::SetStyle(TTabStyle v) {
  style_ = v;
  ApplyTabStyle();
}

void TPageControl::SetMultiLine(bool v) { multiLine_ = v; }

void TPageControl::SetTabPosition(TTabPosition v) {
  tabPosition_ = v;
  ApplyTabStyle();
}

void TPageControl::SetTabHeight(Integer v) {
  tabHeight_ = std::max<Integer>(0, v);
  ApplyTabStyle();
}

void TPageControl::SetTabWidth(Integer v) {
  tabWidth_ = std::max<Integer>(0, v);
  ApplyTabStyle();
}

void TPageControl::SetHotTrack(bool v) {
  hotTrack_ = v;
  ApplyTabStyle();
}

void TPageControl::SetImages(TCustomImageList* v) {
  if (images_ == v) return;
  // The old list is unsubscribed before the pointer changes. The subscription to the new one lets
  // Notification drop images_ when that list is destroyed.
  if (images_) images_->RemoveFreeNotification(this);
  images_ = v;
  if (images_) images_->FreeNotification(this);
  SyncTabs();
}

void TPageControl::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation == opRemove && component == images_) {
    images_ = nullptr;
    SyncTabs();
  }
}

void TPageControl::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  TWinControl::SetBounds(left, top, width, height);
  // Qt delays the resize event of a hidden widget until it is shown, so the pages are laid out
  // here at once.
  LayoutPages();
}

void TPageControl::FontChanged() {
  TWinControl::FontChanged();
  // The tab strip would otherwise keep the theme's own tab font.
  if (widget_) widget_->bar->setFont(widget_->font());
  // A different font changes the strip's size hint, and so the space left for the pages.
  LayoutPages();
}

void TPageControl::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // Pages in page order, then anything else placed on the page control.
  for (TTabSheet* p : pages_)
    if (p->Owner() == root) proc(p);
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    // The pages were handed out above; skipping them here keeps a sheet from appearing twice.
    if (std::find(pages_.begin(), pages_.end(), c) != pages_.end()) continue;
    if (c->Owner() == root) proc(c);
  }
}

void TPageControl::SetChildOrder(TComponent* child, Integer order) {
  TWinControl::SetChildOrder(child, order);
  if (auto* sheet = dynamic_cast<TTabSheet*>(child)) sheet->SetPageIndex(order);
}

void TPageControl::Loaded() {
  TWinControl::Loaded();
  SyncTabs();
  // SyncTabs skips the layout when there are no tabs and the strip was already hidden, so it is
  // done here in any case.
  LayoutPages();
}

void TPageControl::KeyDown(Word& key, TShiftState shift) {
  // The base class gets the key first and can change it through the reference; a key it sets to 0
  // matches none of the tests below.
  TWinControl::KeyDown(key, shift);
  if (key == VK_TAB && shift.Contains(ssCtrl)) {
    SelectNextPage(!shift.Contains(ssShift));
    key = 0;
  } else if (shift.Empty() && (key == VK_RIGHT || key == VK_DOWN)) {
    // Arrow keys count only without Shift, Ctrl or other modifiers; the key is then zeroed to mark
    // it as used.
    SelectNextPage(true);
    key = 0;
  } else if (shift.Empty() && (key == VK_LEFT || key == VK_UP)) {
    SelectNextPage(false);
    key = 0;
  }
}
