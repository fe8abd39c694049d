// Splitters dragged with the mouse, and mouse-wheel turns offered to the
// focused control and its parents.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "platform/internal/ControlImpl.h"

namespace {

// Moves carry the held button, as Qt sends none without it to a widget that
// does not track the mouse.
void SendMouse(QWidget* w, QEvent::Type type, QPoint global, Qt::MouseButton button) {
  const QPointF local = w->mapFromGlobal(QPointF(global));
  QMouseEvent e(type, local, QPointF(global), type == QEvent::MouseMove ? Qt::NoButton : button,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

QPoint CenterOf(TControl* c) {
  return c->Impl()->Widget()->mapToGlobal(QPoint(c->GetWidth() / 2, c->GetHeight() / 2));
}

// Presses the button in the splitter's middle, moves the pointer by (dx, dy)
// in `steps` steps and releases it there. `during` runs before the release.
void Drag(TSplitter* s, Integer dx, Integer dy, int steps = 2, const std::function<void()>& during = nullptr,
          Qt::MouseButton button = Qt::LeftButton) {
  QWidget* w = s->Impl()->Widget();
  const QPoint start = CenterOf(s);
  SendMouse(w, QEvent::MouseButtonPress, start, button);
  for (int i = 1; i <= steps; ++i)
    SendMouse(w, QEvent::MouseMove, start + QPoint(dx * i / steps, dy * i / steps), button);
  if (during) during();
  SendMouse(w, QEvent::MouseButtonRelease, start + QPoint(dx, dy), button);
}

class SplitterDrag : public ::testing::Test {
 protected:
  // side | splitter | the rest, in a form with a 400 x 200 client area.
  void Build(TAlign align) {
    form->SetClientWidth(400);
    form->SetClientHeight(200);
    side = new TPanel(form.get());
    side->SetParent(form.get());
    side->SetWidth(100);
    side->SetHeight(60);
    side->SetAlign(align);
    splitter = new TSplitter(form.get());
    splitter->SetParent(form.get());
    splitter->SetAlign(align);
    splitter->SetMinSize(40);
    splitter->SetOnMoved([this](TObject*) { ++moved; });
    rest = new TPanel(form.get());
    rest->SetParent(form.get());
    rest->SetAlign(alClient);
    form->Show();
    Application()->ProcessMessages();
  }
  Integer SideSize() const {
    return splitter->GetAlign() == alLeft || splitter->GetAlign() == alRight ? side->GetWidth() : side->GetHeight();
  }

  TComponentPtr<TForm> form{new TForm(nullptr)};
  TPanel* side = nullptr;
  TSplitter* splitter = nullptr;
  TPanel* rest = nullptr;
  int moved = 0;
};

TEST_F(SplitterDrag, SitsAfterItsControlWithTheCursorOfItsSide) {
  Build(alLeft);
  EXPECT_EQ(splitter->ResizedControl(), side);
  EXPECT_EQ(splitter->GetLeft(), 100);
  EXPECT_EQ(splitter->GetWidth(), 3);
  EXPECT_EQ(splitter->GetCursor(), crHSplit);
  splitter->SetAlign(alTop);
  EXPECT_EQ(splitter->GetCursor(), crVSplit);
  // A cursor of the user's own stays.
  splitter->SetCursor(crHandPoint);
  splitter->SetAlign(alLeft);
  EXPECT_EQ(splitter->GetCursor(), crHandPoint);
}

TEST_F(SplitterDrag, DragsResizeTheControlWithinItsLimits) {
  struct Case {
    const char* what;
    TAlign align;
    bool autoSnap;
    Integer dx, dy;
    Integer expected;
  } cases[] = {
      {"left, wider", alLeft, true, 50, 0, 150},
      {"left, narrower", alLeft, true, -30, 0, 70},
      {"left, below the minimum without snap", alLeft, false, -90, 0, 40},
      {"left, below the minimum snaps shut", alLeft, true, -90, 0, 0},
      {"left, exactly the minimum snaps shut", alLeft, true, -60, 0, 0},
      // 400 - 40 left for the rest - 103 for the aligned controls + 100.
      {"left, beyond the room", alLeft, false, 1000, 0, 357},
      {"right, dragged left grows", alRight, true, -50, 0, 150},
      {"right, dragged right shrinks", alRight, false, 90, 0, 40},
      {"top, down grows", alTop, true, 0, 30, 90},
      {"bottom, up grows", alBottom, true, 0, -30, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form.reset(new TForm(nullptr));
    moved = 0;
    Build(c.align);
    splitter->SetAutoSnap(c.autoSnap);
    splitter->SetResizeStyle(rsUpdate);
    Drag(splitter, c.dx, c.dy);
    EXPECT_EQ(SideSize(), c.expected);
    EXPECT_GE(moved, 1);
    // The splitter stays next to its control, the rest takes what is left.
    if (c.align == alLeft) {
      EXPECT_EQ(splitter->GetLeft(), side->GetWidth());
      EXPECT_EQ(rest->GetWidth(), 400 - 3 - side->GetWidth());
    }
    if (c.align == alRight) {
      EXPECT_EQ(splitter->GetLeft() + 3, side->GetLeft());
    }
    if (c.align == alBottom) {
      EXPECT_EQ(splitter->GetHeight(), 3);
    }
  }
}

TEST_F(SplitterDrag, OnlyRsUpdateFollowsThePointerAndOnlyTheLeftButtonDrags) {
  Build(alLeft);
  // rsPattern: the size changes once, on release.
  Integer during = -1;
  Drag(splitter, 40, 0, 4, [&] { during = side->GetWidth(); });
  EXPECT_EQ(during, 100);
  EXPECT_EQ(side->GetWidth(), 140);
  EXPECT_EQ(moved, 1);
  // rsUpdate: each step.
  splitter->SetResizeStyle(rsUpdate);
  moved = 0;
  Drag(splitter, 20, 0, 2, [&] { during = side->GetWidth(); });
  EXPECT_EQ(during, 160);
  EXPECT_EQ(moved, 2);
  // The right button resizes nothing.
  moved = 0;
  Drag(splitter, 30, 0, 2, nullptr, Qt::RightButton);
  EXPECT_EQ(side->GetWidth(), 160);
  EXPECT_EQ(moved, 0);
  // A closed control opens again with the next drag.
  Drag(splitter, -200, 0);
  EXPECT_EQ(side->GetWidth(), 0);
  Drag(splitter, 80, 0);
  EXPECT_EQ(side->GetWidth(), 80);
}

TEST_F(SplitterDrag, WithoutAControlBeforeItNothingMoves) {
  form->SetBounds(0, 0, 400, 200);
  splitter = new TSplitter(form.get());
  splitter->SetParent(form.get());
  side = new TPanel(form.get());  // after the splitter: not its control
  side->SetParent(form.get());
  side->SetWidth(100);
  side->SetAlign(alLeft);
  form->Show();
  Application()->ProcessMessages();
  EXPECT_EQ(splitter->ResizedControl(), nullptr);
  Drag(splitter, 50, 0);
  EXPECT_EQ(side->GetWidth(), 100);
}

// ---- the mouse wheel ---------------------------------------------------------------------

class MouseWheel : public ::testing::Test {
 protected:
  void SetUp() override {
    form->SetBounds(0, 0, 300, 200);
    panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 300, 100);
    edit = new TEdit(form.get());
    edit->SetParent(panel);
    edit->SetBounds(10, 10, 100, 22);
    list = new TListBox(form.get());
    list->SetParent(form.get());
    list->SetBounds(0, 100, 300, 60);
    for (int i = 0; i < 100; ++i) list->GetItems()->Add("line " + std::to_string(i));
    form->Show();
    Application()->ProcessMessages();
    edit->SetFocus();
    Application()->ProcessMessages();
  }
  // A wheel turn as the window system delivers it: to the window, over the list.
  void Turn(int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* top = form->Impl()->Widget()->window();
    ASSERT_NE(top->windowHandle(), nullptr);
    const QPointF at(150, 130);
    QWheelEvent e(at, top->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(top->windowHandle(), &e);
  }
  int ListScroll() const {
    return qobject_cast<QListWidget*>(list->Impl()->Widget())->verticalScrollBar()->value();
  }
  TMouseWheelEvent Recorder(const std::string& name, bool handles) {
    return [this, name, handles](TObject*, TShiftState shift, Integer delta, TPoint pos, bool& handled) {
      log.push_back(name + " " + std::to_string(delta) + (shift.Contains(ssCtrl) ? " ctrl" : "") +
                    (handled ? " (already handled)" : ""));
      lastPos = pos;
      if (handles) handled = true;
    };
  }

  TComponentPtr<TForm> form{new TForm(nullptr)};
  TPanel* panel = nullptr;
  TEdit* edit = nullptr;
  TListBox* list = nullptr;
  std::vector<std::string> log;
  TPoint lastPos{};
};

TEST_F(MouseWheel, GoesToTheFocusedControlThenItsParentsUntilHandled) {
  ASSERT_TRUE(edit->Focused() || form->Impl()->Widget()->window()->focusWidget() == edit->Impl()->Widget());
  edit->SetOnMouseWheel(Recorder("edit", false));
  panel->SetOnMouseWheel(Recorder("panel", true));
  form->SetOnMouseWheel(Recorder("form", true));
  list->SetOnMouseWheel(Recorder("list", true));
  Turn(-120, Qt::ControlModifier);
  EXPECT_EQ(log, (std::vector<std::string>{"edit -120 ctrl", "panel -120 ctrl"}));
  // In screen coordinates.
  const QPoint g = form->Impl()->Widget()->window()->mapToGlobal(QPoint(150, 130));
  EXPECT_EQ(lastPos.X, g.x());
  EXPECT_EQ(lastPos.Y, g.y());
  // Handled: the list under the pointer does not scroll too.
  EXPECT_EQ(ListScroll(), 0);
}

TEST_F(MouseWheel, ATurnNobodyHandlesScrollsWhatIsUnderThePointer) {
  edit->SetOnMouseWheel(Recorder("edit", false));
  form->SetOnMouseWheel(Recorder("form", false));
  Turn(-240);
  // Each handler hears the turn once.
  EXPECT_EQ(log, (std::vector<std::string>{"edit -240", "form -240"}));
  EXPECT_GT(ListScroll(), 0);
}

TEST_F(MouseWheel, ATurnSentStraightToAWidgetIsOfferedOnceToo) {
  edit->SetOnMouseWheel(Recorder("edit", false));
  form->SetOnMouseWheel(Recorder("form", false));
  // To the list's viewport, which passes it on to the scroll bar.
  QWidget* viewport = qobject_cast<QListWidget*>(list->Impl()->Widget())->viewport();
  const QPointF at(20, 20);
  QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(viewport, &e);
  EXPECT_EQ(log, (std::vector<std::string>{"edit -120", "form -120"}));
  EXPECT_GT(ListScroll(), 0);
  // Handled, the same turn again scrolls nothing.
  const int scrolled = ListScroll();
  log.clear();
  form->SetOnMouseWheel(Recorder("form", true));
  QWheelEvent again(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  Application()->ProcessMessages();
  QCoreApplication::sendEvent(viewport, &again);
  EXPECT_EQ(log, (std::vector<std::string>{"edit -120", "form -120"}));
  EXPECT_EQ(ListScroll(), scrolled);
}

}  // namespace
