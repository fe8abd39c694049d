#include "platform/gui/ComCtrls.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QSizeGrip>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <algorithm>

#include "platform/core/Conversions.h"
#include "platform/rtti/Filer.h"
#include "platform/core/FormatSettings.h"
#include "platform/gui/Forms.h"
#include "platform/core/Messages.h"
#include "platform/internal/CanvasQt.h"
#include "platform/internal/ControlImpl.h"

namespace {

// Places a child that is not a page the way every container does.
void PlaceChildWidget(TControl* child, QWidget* container) {
  QWidget* cw = child->Impl()->Widget();
  if (!cw) return;
  cw->setParent(container);
  if (child->Impl()->ApplyBounds) child->Impl()->ApplyBounds();
  else cw->setGeometry(child->GetLeft(), child->GetTop(), child->GetWidth(), child->GetHeight());
  cw->setVisible(child->GetVisible());
}

void UnplaceChildWidget(TControl* child) {
  if (QWidget* cw = child->Impl()->Widget()) {
    cw->hide();
    cw->setParent(nullptr);
  }
}

QString ToQ(const std::string& s) { return QString::fromStdString(s); }

std::string TrimBlanks(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// ---- page control widgets ---------------------------------------------------------------

// The tab strip: a press on a tab asks the page control, which decides and
// then makes the strip show its choice; the strip never changes by itself.
class TPageTabBar : public QTabBar {
 public:
  explicit TPageTabBar(QWidget* parent) : QTabBar(parent) {}
  TPageControl* Owner = nullptr;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) {
      const int index = tabAt(e->position().toPoint());
      if (index >= 0 && Owner) Owner->UserSelectedTab(index);
      e->accept();
      return;
    }
    QTabBar::mousePressEvent(e);
  }
  void wheelEvent(QWheelEvent* e) override { e->ignore(); }
};

class TPageControlWidget : public QWidget {
 public:
  TPageControlWidget() {
    frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    bar = new TPageTabBar(this);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setExpanding(false);
    bar->setUsesScrollButtons(true);
    bar->setElideMode(Qt::ElideNone);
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
  b.Property("PageIndex", &TTabSheet::GetPageIndex, &TTabSheet::SetPageIndex).NotStored();
  b.Property("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder).NotStored();
  b.Property("TabVisible", &TTabSheet::GetTabVisible, &TTabSheet::SetTabVisible).Default(1);
})

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
  auto* w = new QWidget();
  w->setAutoFillBackground(true);
  Impl()->Attach(w);
  SetVisible(false);
  SetColor(clBtnFace);
}

TTabSheet::~TTabSheet() {
  // Leave the page control while still a sheet, so it can pick another page.
  if (GetParent()) GetParent()->RemoveControl(this);
}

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

void TTabSheet::SetPageIndex(Integer v) {
  if (pageControl_ && v >= 0 && v < pageControl_->PageCount()) pageControl_->MovePage(this, v);
}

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
  tabVisible_ = v;
  if (pageControl_) pageControl_->TabVisibilityChanged(this);
}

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
  Impl()->InsertChild = [this](TControl* child) {
    if (auto* sheet = dynamic_cast<TTabSheet*>(child)) InsertPage(sheet);
    else PlaceChildWidget(child, widget_);
  };
  Impl()->RemoveChild = [this](TControl* child) {
    for (TTabSheet* p : pages_)
      if (static_cast<TControl*>(p) == child) {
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
  if (widget_) {
    widget_->Owner = nullptr;
    widget_->bar->Owner = nullptr;
  }
  Impl()->InsertChild = nullptr;
  Impl()->RemoveChild = nullptr;
}

TTabSheet* TPageControl::Pages(Integer index) const {
  if (index < 0 || index >= PageCount()) throw EListError(Format(msg::ListIndexError, {index}));
  return pages_[static_cast<size_t>(index)];
}

std::vector<TTabSheet*> TPageControl::VisibleTabs() const {
  std::vector<TTabSheet*> tabs;
  for (TTabSheet* p : pages_)
    if (p->tabVisible_) tabs.push_back(p);
  return tabs;
}

Integer TPageControl::TabCount() const { return static_cast<Integer>(VisibleTabs().size()); }

Integer TPageControl::GetTabIndex() const { return activePage_ ? activePage_->GetTabIndex() : -1; }

Integer TPageControl::GetActivePageIndex() const { return activePage_ ? activePage_->GetPageIndex() : -1; }

void TPageControl::SetActivePageIndex(Integer v) {
  SetActivePage(v >= 0 && v < PageCount() ? pages_[static_cast<size_t>(v)] : nullptr);
}

void TPageControl::SetActivePage(TTabSheet* page) {
  if (page && page->pageControl_ != this) return;
  ChangeActivePage(page);
}

void TPageControl::ChangeActivePage(TTabSheet* page) {
  if (page != activePage_) {
    TTabSheet* old = activePage_;
    activePage_ = page;
    if (page) {
      page->SetVisible(true);
      page->BringToFront();
    }
    if (old) old->SetVisible(false);
  }
  SyncTabs();
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const {
  const Integer n = PageCount();
  if (n == 0) return nullptr;
  auto it = std::find(pages_.begin(), pages_.end(), current);
  Integer start = it == pages_.end() ? (goForward ? n - 1 : 0) : static_cast<Integer>(it - pages_.begin());
  // Every other page in turn, then the start page itself.
  Integer i = start;
  for (Integer step = 0; step < n; ++step) {
    i = goForward ? (i + 1) % n : (i + n - 1) % n;
    TTabSheet* p = pages_[static_cast<size_t>(i)];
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
  page->pageControl_ = this;
  page->SetBounds(0, 0, 0, 0);  // takes the display area
  if (!activePage_ && page->tabVisible_) {
    ChangeActivePage(page);
  } else {
    page->SetVisible(page == activePage_);
    SyncTabs();
  }
}

void TPageControl::RemovePage(TTabSheet* page) {
  TTabSheet* next = page == activePage_ ? FindNextPage(page, true, true) : nullptr;
  pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
  page->pageControl_ = nullptr;
  if (page == activePage_) {
    activePage_ = nullptr;
    ChangeActivePage(next);
  } else {
    SyncTabs();
  }
}

void TPageControl::MovePage(TTabSheet* page, Integer index) {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it == pages_.end()) return;
  pages_.erase(it);
  index = std::clamp<Integer>(index, 0, PageCount());
  pages_.insert(pages_.begin() + index, page);
  SyncTabs();
}

void TPageControl::TabVisibilityChanged(TTabSheet* page) {
  // Hiding the active page's tab moves to the tab that takes its place,
  // when there is one left; with no tab left the page stays.
  if (!page->tabVisible_ && page == activePage_ && !ComponentState().Contains(csLoading)) {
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
  SyncTabs();
}

void TPageControl::SyncTabs() {
  if (!widget_) return;
  QTabBar* bar = widget_->bar;
  const std::vector<TTabSheet*> tabs = VisibleTabs();
  auto sheetAt = [bar](int i) { return static_cast<TTabSheet*>(bar->tabData(i).value<void*>()); };
  syncing_ = true;
  for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
    TTabSheet* want = tabs[static_cast<size_t>(i)];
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
    const QString text = ToQ(want->GetCaption());
    if (bar->tabText(i) != text) bar->setTabText(i, text);
  }
  while (bar->count() > static_cast<int>(tabs.size())) bar->removeTab(bar->count() - 1);
  const Integer current = GetTabIndex();
  if (current >= 0) bar->setCurrentIndex(current);
  const bool showBar = !tabs.empty();
  const bool relayout = bar->isVisibleTo(widget_) != showBar;
  bar->setVisible(showBar);
  syncing_ = false;
  if (relayout || showBar) LayoutPages();
}

TRect TPageControl::DisplayRect() const {
  Integer w = GetWidth(), h = GetHeight();
  TRect r = Rect(0, 0, w, h);
  if (widget_ && widget_->bar->count() > 0) {
    const QSize hint = widget_->bar->sizeHint();
    switch (tabPosition_) {
      case tpTop: r.Top += hint.height(); break;
      case tpBottom: r.Bottom -= hint.height(); break;
      case tpLeft: r.Left += hint.width(); break;
      case tpRight: r.Right -= hint.width(); break;
    }
  }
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
  widget_->frame->lower();
  for (TTabSheet* p : pages_) {
    p->SetBounds(0, 0, 0, 0);
    p->AlignControls();
  }
}

void TPageControl::ApplyTabStyle() {
  if (!widget_) return;
  QTabBar* bar = widget_->bar;
  static const QTabBar::Shape shapes[] = {QTabBar::RoundedNorth, QTabBar::RoundedSouth, QTabBar::RoundedWest,
                                          QTabBar::RoundedEast};
  bar->setShape(shapes[tabPosition_]);
  bar->setDrawBase(style_ == tsTabs);
  QString css;
  QString size;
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

void TPageControl::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  TWinControl::SetBounds(left, top, width, height);
  LayoutPages();
}

void TPageControl::FontChanged() {
  TWinControl::FontChanged();
  // The tab strip would otherwise keep the theme's own tab font.
  if (widget_) widget_->bar->setFont(widget_->font());
  LayoutPages();
}

void TPageControl::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // Pages in page order, then anything else placed on the page control.
  for (TTabSheet* p : pages_)
    if (p->Owner() == root) proc(p);
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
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
  LayoutPages();
}

void TPageControl::KeyDown(Word& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  if (key == VK_TAB && shift.Contains(ssCtrl)) {
    SelectNextPage(!shift.Contains(ssShift));
    key = 0;
  } else if (shift.Empty() && (key == VK_RIGHT || key == VK_DOWN)) {
    SelectNextPage(true);
    key = 0;
  } else if (shift.Empty() && (key == VK_LEFT || key == VK_UP)) {
    SelectNextPage(false);
    key = 0;
  }
}

// ---- status bar ------------------------------------------------------------------------------

// One panel: its text, bevel and alignment as a label; owner-drawn panels
// are painted by the status bar's OnDrawPanel.
class TStatusPanelLabel : public QLabel {
 public:
  explicit TStatusPanelLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setLineWidth(1);
    setContentsMargins(2, 0, 2, 0);
  }
  TStatusBar* Bar = nullptr;
  TStatusPanel* Panel = nullptr;
  bool OwnerDraw = false;

 protected:
  void paintEvent(QPaintEvent* e) override {
    if (!OwnerDraw || !Bar || !Panel) {
      QLabel::paintEvent(e);
      return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    // The handler draws in the bar's coordinates.
    painter.translate(-x(), -y());
    const int fw = frameWidth();
    const QRect inner = rect().adjusted(fw, fw, -fw, -fw).translated(pos());
    const TRect r = Rect(inner.left(), inner.top(), inner.right() + 1, inner.bottom() + 1);
    TCanvas* canvas = Bar->GetCanvas();
    SetCanvasTarget(*canvas, MakePainterTarget(&painter));
    canvas->GetFont()->Assign(Bar->GetFont());
    canvas->GetBrush()->SetColor(Bar->GetColor());
    TStatusBar* bar = Bar;
    TStatusPanel* panel = Panel;
    RunHandler([&] { bar->DrawPanel(panel, r); });
    SetCanvasTarget(*canvas, nullptr);
  }
};

class TStatusBarWidget : public QWidget {
 public:
  TStatusBarWidget() {
    setAutoFillBackground(true);
    simple = new QLabel(this);
    simple->setTextFormat(Qt::PlainText);
    simple->setContentsMargins(2, 0, 2, 0);
    simple->hide();
    grip = new QSizeGrip(this);
    grip->hide();
  }
  TStatusBar* Owner = nullptr;
  std::vector<TStatusPanelLabel*> labels;
  QLabel* simple;
  QSizeGrip* grip;

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    if (Owner) Owner->UpdatePanels();
  }
};

FOLIAN_IMPLEMENT_CLASS(TStatusPanel, TCollectionItem, [](TClassBuilder<TStatusPanel>& b) {
  b.Property("Alignment", &TStatusPanel::GetAlignment, &TStatusPanel::SetAlignment).Default(taLeftJustify);
  b.Property("Bevel", &TStatusPanel::GetBevel, &TStatusPanel::SetBevel).Default(pbLowered);
  b.Property("Style", &TStatusPanel::GetStyle, &TStatusPanel::SetStyle).Default(psText);
  b.Property("Text", &TStatusPanel::GetText, &TStatusPanel::SetText);
  b.Property("Width", &TStatusPanel::GetWidth, &TStatusPanel::SetWidth).Default(50);
})

TStatusPanel::TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}

void TStatusPanel::SetText(const std::string& v) {
  if (v == text_) return;
  text_ = v;
  Changed(false);
}

void TStatusPanel::SetWidth(Integer v) {
  if (v == width_) return;
  width_ = v;
  Changed(true);
}

void TStatusPanel::SetAlignment(TAlignment v) {
  if (v == alignment_) return;
  alignment_ = v;
  Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel v) {
  if (v == bevel_) return;
  bevel_ = v;
  Changed(false);
}

void TStatusPanel::SetStyle(TStatusPanelStyle v) {
  if (v == style_) return;
  style_ = v;
  Changed(false);
}

void TStatusPanel::Assign(const TPersistent* source) {
  if (auto* p = dynamic_cast<const TStatusPanel*>(source)) {
    text_ = p->text_;
    width_ = p->width_;
    alignment_ = p->alignment_;
    bevel_ = p->bevel_;
    style_ = p->style_;
    Changed(true);
    return;
  }
  TCollectionItem::Assign(source);
}

std::string TStatusPanel::GetDisplayName() const {
  return text_.empty() ? TCollectionItem::GetDisplayName() : text_;
}

FOLIAN_IMPLEMENT_CLASS(TStatusPanels, TCollection, nullptr)

TStatusPanels::TStatusPanels(TStatusBar* statusBar) : TCollection(TStatusPanel::StaticClass()), statusBar_(statusBar) {}

TStatusPanel* TStatusPanels::Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }

TStatusPanel* TStatusPanels::Insert(Integer index) { return static_cast<TStatusPanel*>(TCollection::Insert(index)); }

TStatusPanel* TStatusPanels::Items(Integer index) const { return static_cast<TStatusPanel*>(GetItem(index)); }

TPersistent* TStatusPanels::GetOwner() const { return statusBar_; }

void TStatusPanels::Update(TCollectionItem*) {
  if (statusBar_) statusBar_->UpdatePanels();
}

FOLIAN_IMPLEMENT_CLASS(TStatusBar, TWinControl, [](TClassBuilder<TStatusBar>& b) {
  b.Property("Align", &TControl::GetAlign, &TControl::SetAlign).Default(alBottom);
  b.Property("Color", &TControl::GetColor, &TControl::SetColor).Type(ColorTypeInfo()).Default(clBtnFace);
  b.Property("Panels", &TStatusBar::GetPanels, &TStatusBar::SetPanels);
  b.Property("SimplePanel", &TStatusBar::GetSimplePanel, &TStatusBar::SetSimplePanel).Default(0);
  b.Property("SimpleText", &TStatusBar::GetSimpleText, &TStatusBar::SetSimpleText);
  b.Property("SizeGrip", &TStatusBar::GetSizeGrip, &TStatusBar::SetSizeGrip).Default(1);
  // A status bar takes no part in the tab order.
  b.Property("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder).NotStored();
  b.Property("OnDrawPanel", &TStatusBar::GetOnDrawPanel, &TStatusBar::SetOnDrawPanel);
})

TStatusBar::TStatusBar(TComponent* owner)
    : TWinControl(owner), panels_(std::make_unique<TStatusPanels>(this)), canvas_(std::make_unique<TCanvas>()) {
  widget_ = new TStatusBarWidget();
  Impl()->Attach(widget_);
  widget_->Owner = this;
  SetBounds(0, 0, 150, 19);
  SetColor(clBtnFace);
  SetAlign(alBottom);
  UpdatePanels();
}

TStatusBar::~TStatusBar() {
  if (widget_) {
    widget_->Owner = nullptr;
    for (TStatusPanelLabel* l : widget_->labels) l->Bar = nullptr, l->Panel = nullptr;
  }
  // The collection tells nobody while its panels go.
  panels_->BeginUpdate();
  panels_.reset();
}

void TStatusBar::SetSimplePanel(bool v) {
  if (v == simplePanel_) return;
  simplePanel_ = v;
  UpdatePanels();
}

void TStatusBar::SetSimpleText(const std::string& v) {
  if (v == simpleText_) return;
  simpleText_ = v;
  UpdatePanels();
}

void TStatusBar::SetSizeGrip(bool v) {
  if (v == sizeGrip_) return;
  sizeGrip_ = v;
  UpdatePanels();
}

void TStatusBar::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  TWinControl::SetBounds(left, top, width, height);
  UpdatePanels();
}

TRect TStatusBar::PanelRect(Integer index) const {
  if (simplePanel_ || !panels_ || index < 0 || index >= panels_->Count()) return TRect{};
  // Right edges at the running sum of the widths, the last panel reaching
  // the bar's right edge (left of the size grip); 2 pixels between panels.
  Integer edge = 0;
  Integer left = 0;
  for (Integer i = 0; i <= index; ++i) {
    left = i == 0 ? 0 : edge + 2;
    if (i == panels_->Count() - 1) {
      edge = GetWidth();
      if (widget_ && !widget_->grip->isHidden()) edge -= widget_->grip->sizeHint().width();
    } else {
      edge += std::max<Integer>(0, panels_->Items(i)->GetWidth());
    }
  }
  return Rect(left, 2, std::max(left, edge), std::max<Integer>(2, GetHeight()));
}

void TStatusBar::UpdatePanels() {
  if (!widget_ || !panels_) return;
  auto& labels = widget_->labels;
  const Integer n = panels_->Count();
  while (static_cast<Integer>(labels.size()) < n) labels.push_back(new TStatusPanelLabel(widget_));
  while (static_cast<Integer>(labels.size()) > n) {
    delete labels.back();
    labels.pop_back();
  }
  // The size grip shows where the form can be resized.
  bool grip = sizeGrip_;
  if (auto* form = dynamic_cast<TCustomForm*>(GetParent()))
    grip = grip && (form->GetBorderStyle() == bsSizeable || form->GetBorderStyle() == bsSizeToolWin);
  widget_->grip->setVisible(grip);
  if (grip) {
    const QSize g = widget_->grip->sizeHint();
    widget_->grip->setGeometry(GetWidth() - g.width(), GetHeight() - g.height(), g.width(), g.height());
    widget_->grip->raise();
  }
  for (Integer i = 0; i < n; ++i) {
    TStatusPanelLabel* label = labels[static_cast<size_t>(i)];
    // An item still being made is not a panel yet.
    auto* panel = dynamic_cast<TStatusPanel*>(panels_->GetItem(i));
    if (!panel || simplePanel_) {
      label->hide();
      continue;
    }
    label->Bar = this;
    label->Panel = panel;
    label->OwnerDraw = panel->GetStyle() == psOwnerDraw;
    label->setText(ToQ(panel->GetText()));
    label->setAccessibleName(ToQ(panel->GetText()));
    const Qt::Alignment h = panel->GetAlignment() == taRightJustify ? Qt::AlignRight
                            : panel->GetAlignment() == taCenter     ? Qt::AlignHCenter
                                                                    : Qt::AlignLeft;
    label->setAlignment(h | Qt::AlignVCenter);
    switch (panel->GetBevel()) {
      case pbNone: label->setFrameStyle(QFrame::NoFrame); break;
      case pbLowered: label->setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
      case pbRaised: label->setFrameStyle(QFrame::Panel | QFrame::Raised); break;
    }
    const TRect r = PanelRect(i);
    label->setGeometry(r.Left, r.Top, r.Width(), r.Height());
    label->show();
    label->update();
  }
  widget_->simple->setText(ToQ(simpleText_));
  widget_->simple->setAccessibleName(ToQ(simpleText_));
  widget_->simple->setGeometry(0, 2, std::max<Integer>(0, GetWidth() - (grip ? widget_->grip->sizeHint().width() : 0)),
                               std::max<Integer>(0, GetHeight() - 2));
  widget_->simple->setVisible(simplePanel_);
}

void TStatusBar::DrawPanel(TStatusPanel* panel, const TRect& rect) {
  if (onDrawPanel_) onDrawPanel_(this, panel, rect);
}

// ---- tree view -----------------------------------------------------------------------------

namespace {
constexpr int kNodeRole = Qt::UserRole + 1;
enum { kMouseDown, kMouseMove, kMouseUp, kMouseDblClick };
}  // namespace

// The tree widget; mouse input arrives at its viewport and goes to the tree
// view after the widget has handled it (selection first, as on Windows).
class TTreeWidgetQt : public QTreeWidget {
 public:
  TTreeView* Owner = nullptr;

 protected:
  void Forward(int kind, QMouseEvent* e) {
    if (!Owner) return;
    const TMouseButton b = e->button() == Qt::RightButton ? mbRight : e->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
    const QPoint p = e->position().toPoint();
    Owner->ViewportMouse(kind, b, ShiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y());
  }
  void mousePressEvent(QMouseEvent* e) override {
    QTreeWidget::mousePressEvent(e);
    e->accept();
    Forward(kMouseDown, e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    QTreeWidget::mouseMoveEvent(e);
    e->accept();
    Forward(kMouseMove, e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QTreeWidget::mouseReleaseEvent(e);
    e->accept();
    Forward(kMouseUp, e);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QTreeWidget::mouseDoubleClickEvent(e);
    e->accept();
    Forward(kMouseDblClick, e);
  }
};

namespace {
QTreeWidget* TreeWidgetOf(const TTreeView* tv) {
  return tv ? static_cast<QTreeWidget*>(tv->Impl()->Widget()) : nullptr;
}
}  // namespace

FOLIAN_IMPLEMENT_CLASS(TTreeNode, TPersistent, nullptr)

TTreeNode::TTreeNode(TTreeNodes* owner, QTreeWidgetItem* item) : owner_(owner), item_(item) {}

TTreeNode::~TTreeNode() {
  // Deleting a node that is still in its tree takes it out with its children.
  if (!item_) return;
  QTreeWidgetItem* item = item_;
  item_ = nullptr;
  owner_->DeleteItem(item);
}

TPersistent* TTreeNode::GetOwner() const { return owner_; }

TTreeView* TTreeNode::TreeView() const { return owner_->owner_; }

std::string TTreeNode::GetText() const { return item_->text(0).toStdString(); }

void TTreeNode::SetText(const std::string& v) { item_->setText(0, ToQ(v)); }

Integer TTreeNode::GetLevel() const {
  Integer level = 0;
  for (QTreeWidgetItem* p = item_->parent(); p; p = p->parent()) ++level;
  return level;
}

TTreeNode* TTreeNode::GetParent() const { return TTreeNodes::NodeOf(item_->parent()); }

Integer TTreeNode::Count() const { return item_->childCount(); }

TTreeNode* TTreeNode::Item(Integer index) const {
  if (index < 0 || index >= Count()) throw ETreeViewError(Format(msg::ListIndexError, {index}));
  return TTreeNodes::NodeOf(item_->child(index));
}

Integer TTreeNode::GetIndex() const {
  if (QTreeWidgetItem* p = item_->parent()) return p->indexOfChild(item_);
  QTreeWidget* tree = TreeWidgetOf(TreeView());
  return tree ? tree->indexOfTopLevelItem(item_) : -1;
}

Integer TTreeNode::AbsoluteIndex() const {
  Integer index = 0;
  for (TTreeNode* n = GetPrev(); n; n = n->GetPrev()) ++index;
  return index;
}

bool TTreeNode::GetExpanded() const { return item_->isExpanded(); }

void TTreeNode::SetExpanded(bool v) { item_->setExpanded(v); }

void TTreeNode::Expand(bool recurse) {
  item_->setExpanded(true);
  if (recurse)
    for (Integer i = 0; i < Count(); ++i) Item(i)->Expand(true);
}

void TTreeNode::Collapse(bool recurse) {
  item_->setExpanded(false);
  if (recurse)
    for (Integer i = 0; i < Count(); ++i) Item(i)->Collapse(true);
}

bool TTreeNode::GetSelected() const {
  return item_->isSelected();
}

void TTreeNode::SetSelected(bool v) {
  QTreeWidget* tree = TreeWidgetOf(TreeView());
  if (!tree) return;
  if (v) tree->setCurrentItem(item_);
  else item_->setSelected(false);
}

bool TTreeNode::GetHasChildren() const { return hasChildren_ || item_->childCount() > 0; }

void TTreeNode::SetHasChildren(bool v) {
  hasChildren_ = v;
  item_->setChildIndicatorPolicy(v ? QTreeWidgetItem::ShowIndicator
                                   : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

TTreeNode* TTreeNode::GetFirstChild() const { return Count() > 0 ? TTreeNodes::NodeOf(item_->child(0)) : nullptr; }

TTreeNode* TTreeNode::GetLastChild() const {
  return Count() > 0 ? TTreeNodes::NodeOf(item_->child(Count() - 1)) : nullptr;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const Integer i = GetIndex();
  if (QTreeWidgetItem* p = item_->parent()) return TTreeNodes::NodeOf(p->child(i + 1));
  QTreeWidget* tree = TreeWidgetOf(TreeView());
  return tree ? TTreeNodes::NodeOf(tree->topLevelItem(i + 1)) : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  const Integer i = GetIndex();
  if (i <= 0) return nullptr;
  if (QTreeWidgetItem* p = item_->parent()) return TTreeNodes::NodeOf(p->child(i - 1));
  QTreeWidget* tree = TreeWidgetOf(TreeView());
  return tree ? TTreeNodes::NodeOf(tree->topLevelItem(i - 1)) : nullptr;
}

TTreeNode* TTreeNode::GetNext() const {
  if (TTreeNode* child = GetFirstChild()) return child;
  for (const TTreeNode* n = this; n; n = n->GetParent())
    if (TTreeNode* sibling = n->GetNextSibling()) return sibling;
  return nullptr;
}

TTreeNode* TTreeNode::GetPrev() const {
  TTreeNode* n = GetPrevSibling();
  if (!n) return GetParent();
  while (TTreeNode* last = n->GetLastChild()) n = last;
  return n;
}

void TTreeNode::MakeVisible() {
  for (QTreeWidgetItem* p = item_->parent(); p; p = p->parent()) p->setExpanded(true);
  if (QTreeWidget* tree = TreeWidgetOf(TreeView())) tree->scrollToItem(item_);
}

bool TTreeNode::IsVisible() const {
  for (QTreeWidgetItem* p = item_->parent(); p; p = p->parent())
    if (!p->isExpanded()) return false;
  return true;
}

void TTreeNode::Delete() { delete this; }

void TTreeNode::DeleteChildren() {
  while (Count() > 0) Item(Count() - 1)->Delete();
}

// ---- TTreeNodes -------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TTreeNodes, TPersistent, nullptr)

TTreeNodes::TTreeNodes(TTreeView* owner) : owner_(owner) {}

TTreeNodes::~TTreeNodes() = default;

TPersistent* TTreeNodes::GetOwner() const { return owner_; }

TTreeNode* TTreeNodes::NodeOf(const QTreeWidgetItem* item) {
  return item ? static_cast<TTreeNode*>(item->data(0, kNodeRole).value<void*>()) : nullptr;
}

TTreeNode* TTreeNodes::Item(Integer index) const {
  if (index < 0 || index >= count_) throw ETreeViewError(Format(msg::ListIndexError, {index}));
  TTreeNode* n = GetFirstNode();
  for (Integer i = 0; i < index && n; ++i) n = n->GetNext();
  if (!n) throw ETreeViewError(Format(msg::ListIndexError, {index}));
  return n;
}

TTreeNode* TTreeNodes::GetFirstNode() const {
  QTreeWidget* tree = TreeWidgetOf(owner_);
  return tree ? NodeOf(tree->topLevelItem(0)) : nullptr;
}

void TTreeNodes::CheckOwnNode(const TTreeNode* node) const {
  if (node && node->owner_ != this) throw ETreeViewError(msg::TreeNodeOfOtherTree);
}

TTreeNode* TTreeNodes::NewNode(TTreeNode* parent, Integer index, const std::string& s, void* data) {
  QTreeWidget* tree = TreeWidgetOf(owner_);
  auto* item = new QTreeWidgetItem();
  item->setText(0, ToQ(s));
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  auto* node = new TTreeNode(this, item);
  node->data_ = data;
  item->setData(0, kNodeRole, QVariant::fromValue(static_cast<void*>(node)));
  if (parent) {
    parent->item_->insertChild(std::clamp<Integer>(index, 0, parent->item_->childCount()), item);
  } else {
    tree->insertTopLevelItem(std::clamp<Integer>(index, 0, tree->topLevelItemCount()), item);
  }
  ++count_;
  return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const std::string& s) { return AddObject(sibling, s, nullptr); }

TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const std::string& s, void* data) {
  CheckOwnNode(sibling);
  return NewNode(sibling ? sibling->GetParent() : nullptr, INT32_MAX, s, data);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& s) { return AddChildObject(parent, s, nullptr); }

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const std::string& s, void* data) {
  CheckOwnNode(parent);
  return NewNode(parent, INT32_MAX, s, data);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const std::string& s) { return InsertObject(sibling, s, nullptr); }

TTreeNode* TTreeNodes::InsertObject(TTreeNode* sibling, const std::string& s, void* data) {
  CheckOwnNode(sibling);
  if (!sibling) return NewNode(nullptr, INT32_MAX, s, data);
  return NewNode(sibling->GetParent(), sibling->GetIndex(), s, data);
}

void TTreeNodes::Delete(TTreeNode* node) {
  if (!node) return;
  CheckOwnNode(node);
  node->Delete();
}

void TTreeNodes::ForgetNodes(QTreeWidgetItem* item) {
  for (int i = 0; i < item->childCount(); ++i) ForgetNodes(item->child(i));
  if (TTreeNode* node = NodeOf(item)) {
    item->setData(0, kNodeRole, QVariant());
    if (owner_->lastSelected_ == node) {
      owner_->lastSelected_ = nullptr;
      owner_->selectionLost_ = true;
    }
    --count_;
    // The node being deleted has let go of its item already.
    if (node->item_) {
      node->item_ = nullptr;
      delete node;
    }
  }
}

void TTreeNodes::DeleteItem(QTreeWidgetItem* item) {
  const bool wasQuiet = owner_->quiet_;
  owner_->quiet_ = true;
  ForgetNodes(item);
  delete item;
  owner_->quiet_ = wasQuiet;
  if (!wasQuiet) owner_->SelectionChanged();
}

void TTreeNodes::Clear() {
  QTreeWidget* tree = TreeWidgetOf(owner_);
  if (!tree) return;
  const bool wasQuiet = owner_->quiet_;
  owner_->quiet_ = true;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) ForgetNodes(tree->topLevelItem(i));
  tree->clear();
  owner_->quiet_ = wasQuiet;
  if (!wasQuiet) owner_->SelectionChanged();
}

void TTreeNodes::BeginUpdate() {
  if (updateCount_++ == 0)
    if (QTreeWidget* tree = TreeWidgetOf(owner_)) tree->setUpdatesEnabled(false);
}

void TTreeNodes::EndUpdate() {
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0)
    if (QTreeWidget* tree = TreeWidgetOf(owner_)) tree->setUpdatesEnabled(true);
}

void TTreeNodes::Assign(const TPersistent* source) {
  auto* other = dynamic_cast<const TTreeNodes*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  if (other == this) return;
  BeginUpdate();
  try {
    Clear();
    std::function<void(const TTreeNode*, TTreeNode*)> copy = [&](const TTreeNode* from, TTreeNode* parent) {
      TTreeNode* to = AddChildObject(parent, from->GetText(), from->GetData());
      to->SetHasChildren(from->hasChildren_);
      for (Integer i = 0; i < from->Count(); ++i) copy(from->Item(i), to);
    };
    for (TTreeNode* n = other->GetFirstNode(); n; n = n->GetNextSibling()) copy(n, nullptr);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TTreeNodes::DefineProperties(TFiler& filer) {
  filer.DefineBinaryProperty("Data", [](TStream&) {}, nullptr, false);
}

// ---- TTreeView -------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TTreeView, TWinControl, [](TClassBuilder<TTreeView>& b) {
  b.Property("BorderStyle", &TTreeView::GetBorderStyle, &TTreeView::SetBorderStyle).Default(bsSingle);
  b.Property("Color", &TControl::GetColor, &TControl::SetColor).Type(ColorTypeInfo()).Default(clWindow);
  b.Property("HideSelection", &TTreeView::GetHideSelection, &TTreeView::SetHideSelection).Default(1);
  b.Property("HotTrack", &TTreeView::GetHotTrack, &TTreeView::SetHotTrack).Default(0);
  b.Property("Indent", &TTreeView::GetIndent, &TTreeView::SetIndent).Default(19);
  b.Property("Items", &TTreeView::GetItems, &TTreeView::SetItems);
  b.Property("ReadOnly", &TTreeView::GetReadOnly, &TTreeView::SetReadOnly).Default(0);
  b.Property("ShowButtons", &TTreeView::GetShowButtons, &TTreeView::SetShowButtons).Default(1);
  b.Property("ShowLines", &TTreeView::GetShowLines, &TTreeView::SetShowLines).Default(1);
  b.Property("ShowRoot", &TTreeView::GetShowRoot, &TTreeView::SetShowRoot).Default(1);
  b.Property("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(1);
  b.Property("OnChange", &TTreeView::GetOnChange, &TTreeView::SetOnChange);
})

TTreeView::TTreeView(TComponent* owner) : TWinControl(owner), items_(std::make_unique<TTreeNodes>(this)) {
  auto* tree = new TTreeWidgetQt();
  tree->setColumnCount(1);
  tree->setHeaderHidden(true);
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  tree->setUniformRowHeights(true);
  tree->Owner = this;
  Impl()->Attach(tree);
  QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, [this] { SelectionChanged(); });
  QObject::connect(tree, &QTreeWidget::itemSelectionChanged, tree, [this] { SelectionChanged(); });
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  ApplyLook();
}

TTreeView::~TTreeView() {
  quiet_ = true;
  if (auto* tree = static_cast<TTreeWidgetQt*>(TreeWidgetOf(this))) {
    tree->Owner = nullptr;
    QObject::disconnect(tree, nullptr, tree, nullptr);
  }
  items_->Clear();
}

TTreeNode* TTreeView::GetSelected() const {
  QTreeWidget* tree = TreeWidgetOf(this);
  if (!tree) return nullptr;
  // The selected item; the current item alone (as the focus may leave it)
  // is no selection.
  const QList<QTreeWidgetItem*> selected = tree->selectedItems();
  return selected.isEmpty() ? nullptr : TTreeNodes::NodeOf(selected.first());
}

void TTreeView::SetSelected(TTreeNode* v) {
  items_->CheckOwnNode(v);
  QTreeWidget* tree = TreeWidgetOf(this);
  if (!tree) return;
  if (v) tree->setCurrentItem(v->item_);
  else tree->setCurrentItem(nullptr);
}

TTreeNode* TTreeView::GetTopItem() const {
  QTreeWidget* tree = TreeWidgetOf(this);
  return tree ? TTreeNodes::NodeOf(tree->itemAt(1, 1)) : nullptr;
}

void TTreeView::SetTopItem(TTreeNode* v) {
  items_->CheckOwnNode(v);
  QTreeWidget* tree = TreeWidgetOf(this);
  if (tree && v) tree->scrollToItem(v->item_, QAbstractItemView::PositionAtTop);
}

TTreeNode* TTreeView::GetNodeAt(Integer x, Integer y) const {
  QTreeWidget* tree = TreeWidgetOf(this);
  return tree ? TTreeNodes::NodeOf(tree->itemAt(x, y)) : nullptr;
}

void TTreeView::FullExpand() {
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextSibling()) n->Expand(true);
}

void TTreeView::FullCollapse() {
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextSibling()) n->Collapse(true);
}

void TTreeView::SelectionChanged() {
  if (quiet_) return;
  TTreeNode* node = GetSelected();
  if (node == lastSelected_ && !selectionLost_) return;
  lastSelected_ = node;
  selectionLost_ = false;
  RunHandler([&] { Change(node); });
}

void TTreeView::Change(TTreeNode* node) {
  if (onChange_) onChange_(this, node);
}

void TTreeView::ViewportMouse(int kind, TMouseButton button, TShiftState shift, Integer x, Integer y) {
  switch (kind) {
    case kMouseDown:
      viewportPressed_ = button == mbLeft;
      RunHandler([&] { MouseDown(button, shift, x, y); });
      break;
    case kMouseMove:
      RunHandler([&] { MouseMove(shift, x, y); });
      break;
    case kMouseUp: {
      const bool click = viewportPressed_ && button == mbLeft && x >= 0 && y >= 0 &&
                         x < GetClientWidth() && y < GetClientHeight();
      viewportPressed_ = false;
      RunHandler([&] { MouseUp(button, shift, x, y); });
      if (click) RunHandler([&] { Click(); });
      break;
    }
    case kMouseDblClick:
      RunHandler([&] { DblClick(); });
      break;
    default:
      break;
  }
}

void TTreeView::ApplyLook() {
  QTreeWidget* tree = TreeWidgetOf(this);
  if (!tree) return;
  tree->setFrameShape(borderStyle_ == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
  tree->setRootIsDecorated(showRoot_);
  tree->setIndentation(std::max<Integer>(0, indent_));
  tree->setEditTriggers(readOnly_ ? QAbstractItemView::NoEditTriggers
                                  : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  tree->setStyleSheet(showButtons_ ? QString() : QString("QTreeView::branch { image: none; border-image: none; }"));
  tree->setMouseTracking(hotTrack_);
  tree->setAttribute(Qt::WA_Hover, hotTrack_);
  // Without the focus, a hidden selection looks like any other row.
  QPalette pal = tree->palette();
  const QPalette active = tree->style()->standardPalette();
  if (hideSelection_) {
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Base));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::Text));
  } else {
    pal.setColor(QPalette::Inactive, QPalette::Highlight, active.color(QPalette::Inactive, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 active.color(QPalette::Inactive, QPalette::HighlightedText));
  }
  tree->setPalette(pal);
}

void TTreeView::SetBorderStyle(TBorderStyle v) {
  borderStyle_ = v;
  ApplyLook();
}

void TTreeView::SetReadOnly(bool v) {
  readOnly_ = v;
  ApplyLook();
}

void TTreeView::SetShowRoot(bool v) {
  showRoot_ = v;
  ApplyLook();
}

void TTreeView::SetShowLines(bool v) { showLines_ = v; }

void TTreeView::SetShowButtons(bool v) {
  showButtons_ = v;
  ApplyLook();
}

void TTreeView::SetHideSelection(bool v) {
  hideSelection_ = v;
  ApplyLook();
}

void TTreeView::SetHotTrack(bool v) {
  hotTrack_ = v;
  ApplyLook();
}

void TTreeView::SetIndent(Integer v) {
  indent_ = v;
  ApplyLook();
}

void TTreeView::ColorChanged() {
  TWinControl::ColorChanged();
  ApplyLook();
}

// ---- TUpDown -----------------------------------------------------------------------------------

// Steps the up-down from the associated control's arrow keys.
class TUpDownKeys : public QObject {
 public:
  explicit TUpDownKeys(TUpDown* owner) : owner_(owner) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !owner_->arrowKeys_) return false;
    auto* e = static_cast<QKeyEvent*>(event);
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    if (e->key() == Qt::Key_Up) owner_->ArrowClicked(btNext);
    else if (e->key() == Qt::Key_Down) owner_->ArrowClicked(btPrev);
    else return false;
    return true;
  }

 private:
  TUpDown* owner_;
};

class TUpDownWidget : public QWidget {
 public:
  TUpDownWidget() {
    next = new QToolButton(this);
    prev = new QToolButton(this);
    for (QToolButton* b : {next, prev}) {
      b->setAutoRepeat(true);
      b->setFocusPolicy(Qt::NoFocus);
    }
    next->setAccessibleName("Up");
    prev->setAccessibleName("Down");
  }
  QToolButton* next;
  QToolButton* prev;
  bool horizontal = false;

  void Layout() {
    const int w = width(), h = height();
    if (horizontal) {
      prev->setArrowType(Qt::LeftArrow);
      next->setArrowType(Qt::RightArrow);
      prev->setGeometry(0, 0, w / 2, h);
      next->setGeometry(w / 2, 0, w - w / 2, h);
    } else {
      next->setArrowType(Qt::UpArrow);
      prev->setArrowType(Qt::DownArrow);
      next->setGeometry(0, 0, w, h / 2);
      prev->setGeometry(0, h / 2, w, h - h / 2);
    }
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    Layout();
  }
};

FOLIAN_IMPLEMENT_CLASS(TUpDown, TWinControl, [](TClassBuilder<TUpDown>& b) {
  b.Property("AlignButton", &TUpDown::GetAlignButton, &TUpDown::SetAlignButton).Default(udRight);
  b.Property("Associate", &TUpDown::GetAssociate, &TUpDown::SetAssociate);
  b.Property("ArrowKeys", &TUpDown::GetArrowKeys, &TUpDown::SetArrowKeys).Default(1);
  b.Property("Color", &TControl::GetColor, &TControl::SetColor).Type(ColorTypeInfo()).Default(clBtnFace);
  b.Property("Min", &TUpDown::GetMin, &TUpDown::SetMin).Default(0);
  b.Property("Max", &TUpDown::GetMax, &TUpDown::SetMax).Default(100);
  b.Property("Increment", &TUpDown::GetIncrement, &TUpDown::SetIncrement).Default(1);
  b.Property("Orientation", &TUpDown::GetOrientation, &TUpDown::SetOrientation).Default(udVertical);
  b.Property("Position", &TUpDown::GetPosition, &TUpDown::SetPosition).Default(0);
  b.Property("Thousands", &TUpDown::GetThousands, &TUpDown::SetThousands).Default(1);
  b.Property("Wrap", &TUpDown::GetWrap, &TUpDown::SetWrap).Default(0);
  b.Property("OnChanging", &TUpDown::GetOnChanging, &TUpDown::SetOnChanging);
  b.Property("OnClick", &TUpDown::GetOnClick, &TUpDown::SetOnClick);
})

TUpDown::TUpDown(TComponent* owner) : TWinControl(owner), keys_(std::make_unique<TUpDownKeys>(this)) {
  auto* w = new TUpDownWidget();
  Impl()->Attach(w);
  Impl()->NativeClicks = true;
  QObject::connect(w->next, &QToolButton::clicked, w, [this] { RunHandler([this] { ArrowClicked(btNext); }); });
  QObject::connect(w->prev, &QToolButton::clicked, w, [this] { RunHandler([this] { ArrowClicked(btPrev); }); });
  SetBounds(0, 0, 17, 25);
  SetColor(clBtnFace);
  w->Layout();
}

TUpDown::~TUpDown() {
  if (QWidget* w = Impl()->Widget()) {
    auto* ud = static_cast<TUpDownWidget*>(w);
    QObject::disconnect(ud->next, nullptr, ud, nullptr);
    QObject::disconnect(ud->prev, nullptr, ud, nullptr);
  }
  if (associate_) associate_->RemoveFreeNotification(this);
}

void TUpDown::SetAssociate(TWinControl* v) {
  if (v == associate_) return;
  if (v == this) throw EInvalidOperation(Format(msg::UDAssociated, {v->GetName(), GetName()}));
  if (v && GetParent()) {
    for (Integer i = 0; i < GetParent()->ControlCount(); ++i) {
      auto* other = dynamic_cast<TUpDown*>(GetParent()->Controls(i));
      if (other && other != this && other->associate_ == v)
        throw EInvalidOperation(Format(msg::UDAssociated, {v->GetName(), other->GetName()}));
    }
  }
  if (associate_) {
    if (QWidget* aw = associate_->Impl()->Widget()) aw->removeEventFilter(keys_.get());
    associate_->RemoveFreeNotification(this);
  }
  associate_ = v;
  if (!v) return;
  v->FreeNotification(this);
  if (QWidget* aw = v->Impl()->Widget()) aw->installEventFilter(keys_.get());
  // A stream holds the places and the text as they were left.
  if (ComponentState().Contains(csLoading)) return;
  PlaceAtAssociate();
  UpdateAssociateText();
}

void TUpDown::PlaceAtAssociate() {
  TWinControl* a = associate_;
  const Integer w = GetWidth();
  // The associate gives up the up-down's width on the side it sits.
  if (alignButton_ == udRight) {
    a->SetWidth(a->GetWidth() - w);
    SetBounds(a->GetLeft() + a->GetWidth(), a->GetTop(), w, a->GetHeight());
  } else {
    SetBounds(a->GetLeft(), a->GetTop(), w, a->GetHeight());
    a->SetBounds(a->GetLeft() + w, a->GetTop(), a->GetWidth() - w, a->GetHeight());
  }
}

void TUpDown::SetAlignButton(TUDAlignButton v) { alignButton_ = v; }

std::string TUpDown::PositionText(Integer v) const {
  std::string digits = IntToStr(v < 0 ? -static_cast<Int64>(v) : static_cast<Int64>(v));
  if (thousands_) {
    const std::string sep = FormatSettings().ThousandSeparator;
    for (Integer i = static_cast<Integer>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), sep);
  }
  return v < 0 ? "-" + digits : digits;
}

void TUpDown::UpdateAssociateText() {
  if (associate_) associate_->SetText(PositionText(position_));
}

Integer TUpDown::GetPosition() const {
  if (!associate_ || ComponentState().Contains(csLoading)) return position_;
  // The number shown in the associate, when it is one within the range.
  std::string text = associate_->GetText();
  const std::string sep = FormatSettings().ThousandSeparator;
  if (!sep.empty())
    for (size_t at; (at = text.find(sep)) != std::string::npos;) text.erase(at, sep.size());
  Integer v;
  if (!TryStrToInt(TrimBlanks(text), v)) return position_;
  if (v < std::min(min_, max_) || v > std::max(min_, max_)) return position_;
  return v;
}

void TUpDown::SetPosition(Integer v) {
  if (!ComponentState().Contains(csLoading)) v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
  position_ = v;
  if (!ComponentState().Contains(csLoading)) UpdateAssociateText();
}

void TUpDown::SetOrientation(TUDOrientation v) {
  orientation_ = v;
  if (auto* w = static_cast<TUpDownWidget*>(Impl()->Widget())) {
    w->horizontal = v == udHorizontal;
    w->Layout();
  }
}

void TUpDown::SetThousands(bool v) {
  if (v == thousands_) return;
  thousands_ = v;
  if (!ComponentState().Contains(csLoading)) UpdateAssociateText();
}

bool TUpDown::CanChange() {
  bool allow = true;
  if (onChanging_) onChanging_(this, allow);
  return allow;
}

void TUpDown::Click(TUDBtnType button) {
  if (onClick_) onClick_(this, button);
}

void TUpDown::ArrowClicked(TUDBtnType button) {
  const Integer lo = std::min(min_, max_), hi = std::max(min_, max_);
  const Integer pos = GetPosition();
  position_ = pos;
  // The up (right) arrow moves towards Max, also when Max is below Min.
  Int64 step = static_cast<Int64>(increment_) * (min_ <= max_ ? 1 : -1) * (button == btNext ? 1 : -1);
  Int64 next = static_cast<Int64>(pos) + step;
  if (next > hi) next = wrap_ ? lo : hi;
  if (next < lo) next = wrap_ ? hi : lo;
  if (next != pos && CanChange()) {
    position_ = static_cast<Integer>(next);
    UpdateAssociateText();
  }
  Click(button);
}

void TUpDown::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation == opRemove && component == associate_) associate_ = nullptr;
}

void TUpDown::Loaded() {
  TWinControl::Loaded();
  position_ = std::clamp(position_, std::min(min_, max_), std::max(min_, max_));
}

// ---- registration ------------------------------------------------------------------------------

void RegisterComCtrlsClasses() {
  RegisterClasses({TPageControl::StaticClass(), TTabSheet::StaticClass(), TStatusBar::StaticClass(),
                   TTreeView::StaticClass(), TUpDown::StaticClass()});
}

namespace {
const bool registered = (RegisterComCtrlsClasses(), true);
}  // namespace
