// Status bars and their panels.
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QSizeGrip>
#include <algorithm>

#include "platform/core/Conversions.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/internal/CanvasQt.h"
#include "platform/internal/ControlImpl.h"
#include "platform/internal/QtText.h"

// ---- status bar ------------------------------------------------------------------------------

// One panel: its text, bevel and alignment as a label; owner-drawn panels
// are painted by the status bar's OnDrawPanel.
class TStatusPanelLabel : public QLabel {
 public:
  explicit TStatusPanelLabel(QWidget* parent) : QLabel(parent) {
    // By default QLabel guesses the format, and a text such as "<b>" would be taken as markup.
    setTextFormat(Qt::PlainText);
    setLineWidth(1);
    setContentsMargins(2, 0, 2, 0);
  }
  // Bar and Panel are filled in by TStatusBar::UpdatePanels and cleared when the status bar is
  // destroyed. While either is null the label paints as an ordinary QLabel.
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
    // QLabel's own painting is skipped for owner-drawn panels, so the bevel has to be drawn here.
    drawFrame(&painter);
    // The handler draws in the bar's coordinates.
    painter.translate(-x(), -y());
    const int fw = frameWidth();
    const QRect inner = rect().adjusted(fw, fw, -fw, -fw).translated(pos());
    const TRect r = Rect(inner.left(), inner.top(), inner.right() + 1, inner.bottom() + 1);
    TCanvas* canvas = Bar->GetCanvas();
    // The canvas belongs to the status bar and is lent this painter just for the call. The target
    // is taken back afterwards because the painter ends with this method.
    SetCanvasTarget(*canvas, MakePainterTarget(&painter));
    // Font and brush color are set again for each panel, so changes to them by one handler do not
    // carry over to the next panel.
    canvas->GetFont()->Assign(Bar->GetFont());
    canvas->GetBrush()->SetColor(Bar->GetColor());
    TStatusBar* bar = Bar;
    TStatusPanel* panel = Panel;
    RunHandler([&] { bar->DrawPanel(panel, r); });
    SetCanvasTarget(*canvas, nullptr);
  }
};

// The widget behind a status bar. labels holds one label per panel in panel order, kept in step by
// TStatusBar::UpdatePanels, and simple takes their place while the bar shows its simple text.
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

// A new width shifts the panels to the right of this one, so the change is reported with true,
// while the setters for text, alignment, bevel and style pass false.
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
  // The fields are copied directly and reported once, instead of one notification from each
  // setter. A source that is not a status panel is left to the base class.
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

// The cast holds because the constructor names TStatusPanel as the item class of the collection.
TStatusPanel* TStatusPanels::Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }

TStatusPanel* TStatusPanels::Insert(Integer index) { return static_cast<TStatusPanel*>(TCollection::Insert(index)); }

TStatusPanel* TStatusPanels::Items(Integer index) const { return static_cast<TStatusPanel*>(GetItem(index)); }

TPersistent* TStatusPanels::GetOwner() const { return statusBar_; }

// The item is not looked at: whether one panel or all of them changed, the whole bar is refreshed.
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
    // A label that is painted after this falls back to QLabel and does not reach the panels, which
    // are about to be deleted.
    for (TStatusPanelLabel* l : widget_->labels) l->Bar = nullptr, l->Panel = nullptr;
  }
  // The collection tells nobody while its panels go.
  panels_->BeginUpdate();
  // reset() makes panels_ null before it deletes the collection, so UpdatePanels and PanelRect
  // return early from here on.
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
  // While the simple text is shown no panel has a place, so the answer is an empty rectangle, as
  // for an index out of range.
  if (simplePanel_ || !panels_ || index < 0 || index >= panels_->Count()) return TRect{};
  // Right edges at the running sum of the widths, the last panel reaching
  // the bar's right edge (left of the size grip); 2 pixels between panels.
  Integer edge = 0;
  Integer left = 0;
  // With widths 50 and 80 and a third panel, in a bar 300 wide with a grip of 16, the panels span
  // 0 to 50, 52 to 130 and 132 to 284. The last panel's own width is not used.
  for (Integer i = 0; i <= index; ++i) {
    left = i == 0 ? 0 : edge + 2;
    if (i == panels_->Count() - 1) {
      edge = GetWidth();
      // isHidden reports an explicit hide, so the result is right even before the form is shown;
      // isVisible would still be false then.
      if (widget_ && !widget_->grip->isHidden()) edge -= widget_->grip->sizeHint().width();
    } else {
      edge += std::max<Integer>(0, panels_->Items(i)->GetWidth());
    }
  }
  // If the earlier panels already pass the bar's edge, the last one gets no width: after a panel
  // of 400 in a bar of 300, left is 402 and edge 300, so both sides become 402.
  return Rect(left, 2, std::max(left, edge), std::max<Integer>(2, GetHeight()));
}

// The one place that carries the bar's state over to its widgets. The setters, SetBounds, the
// collection's Update and the widget's resize all end here, and calling it again without a change
// is allowed.
void TStatusBar::UpdatePanels() {
  if (!widget_ || !panels_) return;
  auto& labels = widget_->labels;
  const Integer n = panels_->Count();
  while (static_cast<Integer>(labels.size()) < n) labels.push_back(new TStatusPanelLabel(widget_));
  // Labels are matched to panels by position, so it does not matter which panel was deleted: the
  // surplus label at the end goes and the others are filled anew below.
  while (static_cast<Integer>(labels.size()) > n) {
    delete labels.back();
    labels.pop_back();
  }
  // The size grip shows where the form can be resized.
  bool grip = sizeGrip_;
  // On a parent that is not a form, the SizeGrip setting alone decides.
  if (auto* form = dynamic_cast<TCustomForm*>(GetParent()))
    grip = grip && (form->GetBorderStyle() == bsSizeable || form->GetBorderStyle() == bsSizeToolWin);
  // Must come before the panels are placed, since PanelRect looks at the grip's visibility to find
  // the last panel's right edge.
  widget_->grip->setVisible(grip);
  if (grip) {
    const QSize g = widget_->grip->sizeHint();
    widget_->grip->setGeometry(GetWidth() - g.width(), GetHeight() - g.height(), g.width(), g.height());
    // Labels created later would otherwise lie above the grip and cover it.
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
    label->setText(ToQt(panel->GetText()));
    label->setAccessibleName(ToQt(panel->GetText()));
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
    // Requests a repaint even if text and bevel are unchanged, because Qt cannot know whether an
    // owner-drawn panel would look different now.
    label->update();
  }
  widget_->simple->setText(ToQt(simpleText_));
  widget_->simple->setAccessibleName(ToQt(simpleText_));
  widget_->simple->setGeometry(0, 2, std::max<Integer>(0, GetWidth() - (grip ? widget_->grip->sizeHint().width() : 0)),
                               std::max<Integer>(0, GetHeight() - 2));
  widget_->simple->setVisible(simplePanel_);
}

void TStatusBar::DrawPanel(TStatusPanel* panel, const TRect& rect) {
  // Without a handler an owner-drawn panel shows just its bevel.
  if (onDrawPanel_) onDrawPanel_(this, panel, rect);
}
