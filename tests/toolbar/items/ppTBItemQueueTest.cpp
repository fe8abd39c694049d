// Deferred clicks: queued clicks run from the thread's hidden click window
// after the current message, and never for an item freed meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "toolbar/items/ppTBItem.h"
#include "tests/toolbar/ToolbarTestSupport.h"

namespace {

using tbtest::RunWaitingMessages;

// Each item made here appends its name to clicks when it is clicked, so the vector shows which
// clicks ran and in what order.
class QueuedClickTest : public tbtest::TOwnedItemsTest {
 protected:
  std::vector<std::string> clicks;
  TppTBCustomItem* NewItem(const std::string& name) {
    auto* it = new TppTBCustomItem(owner.get());
    it->SetOnClick([this, name](TObject*) { clicks.push_back(name); });
    return it;
  }
};

TEST_F(QueuedClickTest, ClickRunsAfterTheCurrentMessage) {
  TppTBCustomItem* a = NewItem("a");
  // Queuing only creates the window and takes a slot; the handler runs once messages are pumped,
  // and the slot is then given back.
  ppQueueClick(a, 0);
  EXPECT_TRUE(clicks.empty());
  EXPECT_TRUE(ppTBClickWindowExists());
  RunWaitingMessages();
  EXPECT_EQ(clicks, (std::vector<std::string>{"a"}));
  EXPECT_EQ(ppTBPendingClickSlots(), 0);
}

TEST_F(QueuedClickTest, MenuResultQueuesTheClick) {
  TppTBCustomItem* a = NewItem("a");
  TppTBDoneActionData done;
  done.DoneAction = lrClick;
  done.ClickItem = a;
  done.ClickFromPopup = true;
  ppExecuteMenuResult(done);
  EXPECT_TRUE(clicks.empty());
  RunWaitingMessages();
  EXPECT_EQ(clicks, (std::vector<std::string>{"a"}));
  // The same record, with its ClickItem still set, queues nothing when the action is lrCancel, so
  // the count stays at 1.
  done.DoneAction = lrCancel;
  ppExecuteMenuResult(done);
  RunWaitingMessages();
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(QueuedClickTest, SystemMenuResultAsksTheWindowForItsKeyMenu) {
  TComponentPtr<TMessageWindow> wnd(new TMessageWindow(nullptr));
  std::vector<std::pair<TWParam, TLParam>> got;
  wnd->OnMessage = [&](TMessage& m, bool& handled) {
    // Other messages stay unhandled and go on to the window's normal processing.
    if (m.Msg != WM_SYSCOMMAND) return;
    got.emplace_back(m.WParam, m.LParam);
    handled = true;
  };
  TppTBDoneActionData done;
  done.DoneAction = lrSystemMenu;
  done.Wnd = wnd->Handle();
  done.Key = ' ';
  ppExecuteMenuResult(done);
  // Checked without pumping messages: the command has reached the window by the time
  // ppExecuteMenuResult returns.
  EXPECT_EQ(got, (std::vector<std::pair<TWParam, TLParam>>{{SC_KEYMENU, ' '}}));
}

// A freed item's click is dropped; its slot is not reused while its message
// is still on the way, so the next click is not run twice or early.
TEST_F(QueuedClickTest, ClickOfAFreedItemIsDropped) {
  TppTBCustomItem* a = NewItem("a");
  TppTBCustomItem* b = NewItem("b");
  TppTBCustomItem* c = NewItem("c");
  ppQueueClick(a, 0);
  ppQueueClick(b, 0);
  a->Free();
  ppQueueClick(c, 0);
  // The freed item's slot still counts, next to those of b and c. Had c been given that slot, the
  // message meant for a would have run c ahead of b.
  EXPECT_EQ(ppTBPendingClickSlots(), 3);
  RunWaitingMessages();
  EXPECT_EQ(clicks, (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(ppTBPendingClickSlots(), 0);
}

TEST_F(QueuedClickTest, ClickHandlerMayFreeTheItem) {
  auto* a = new TppTBCustomItem(owner.get());
  TppTBCustomItem* b = NewItem("b");
  a->SetOnClick([&](TObject* sender) {
    clicks.push_back("a");
    static_cast<TppTBCustomItem*>(sender)->Free();
  });
  ppQueueClick(a, 0);
  // Two clicks wait for the same item. The first frees it, so the second has to be dropped, while
  // the click of b behind them still runs.
  ppQueueClick(a, 0);
  ppQueueClick(b, 0);
  RunWaitingMessages();
  EXPECT_EQ(clicks, (std::vector<std::string>{"a", "b"}));
}

// The last live item freed by its own click: the click window stays usable
// until its procedure has returned, and later clicks still run.
TEST_F(QueuedClickTest, LastItemFreedByItsOwnClick) {
  // Frees the fixture's owner and drains the queue, so that lone is the only item alive when its
  // handler deletes it.
  owner.reset();
  RunWaitingMessages();
  auto* lone = new TppTBCustomItem(nullptr);
  lone->SetOnClick([&](TObject* sender) {
    clicks.push_back("lone");
    delete static_cast<TppTBCustomItem*>(sender);
  });
  ppQueueClick(lone, 0);
  RunWaitingMessages();
  EXPECT_EQ(clicks, (std::vector<std::string>{"lone"}));
  // NewItem needs an owner again after the reset above.
  owner.reset(new TComponent(nullptr));
  ppQueueClick(NewItem("next"), 0);
  RunWaitingMessages();
  EXPECT_EQ(clicks, (std::vector<std::string>{"lone", "next"}));
}

// An exception in one queued click is reported to the application and does not keep the next click
// from running.
TEST_F(QueuedClickTest, ExceptionsGoToTheApplication) {
  TppTBCustomItem* a = NewItem("a");
  a->SetOnClick([](TObject*) { throw Exception("broken handler"); });
  TppTBCustomItem* b = NewItem("b");
  std::vector<std::string> reported;
  // Restored before the checks, since the replacement refers to the local vector.
  auto saved = Application()->OnException;
  Application()->OnException = [&](TObject*, const Exception& e) { reported.push_back(e.what()); };
  ppQueueClick(a, 0);
  ppQueueClick(b, 0);
  RunWaitingMessages();
  Application()->OnException = saved;
  EXPECT_EQ(reported, (std::vector<std::string>{"broken handler"}));
  EXPECT_EQ(clicks, (std::vector<std::string>{"b"}));
}

TEST_F(QueuedClickTest, WindowGoesWithTheLastItem) {
  {
    TComponentPtr<TComponent> mine(new TComponent(nullptr));
    // The click is still pending when mine goes out of scope and frees the item.
    ppQueueClick(new TppTBCustomItem(mine.get()), 0);
    EXPECT_TRUE(ppTBClickWindowExists());
    owner.reset();  // the fixture's items (none) go too
  }
  EXPECT_FALSE(ppTBClickWindowExists());
  // Pumps once more after the window has gone, with a click that was never delivered.
  RunWaitingMessages();
}

}  // namespace
