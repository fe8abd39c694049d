// A stream read that fails inside a component's own code (Loaded, a
// Notification ...) gives back what it took: the process-wide name space,
// the reader's own bookkeeping and the loading state of the components the
// caller handed in.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/Exceptions.h"
#include "platform/io/Streams.h"
#include "platform/rtti/Component.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/ObjectText.h"
#include "platform/testkit/WindowTestKit.h"
#include "tests/TestSupport.h"
#include "tests/platform/TestComponents.h"

namespace {

class ReaderRecovery : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestComponents();
    baseline_ = LiveTestComponents();
  }
  void TearDown() override {
    TTestThing::failLoaded = false;
    TTestThing::onLoaded = nullptr;
    EXPECT_EQ(LiveTestComponents(), baseline_) << "components leaked";
  }
  int baseline_ = 0;
};

std::string ToBinary(const std::string& text) {
  TStringStream in(text);
  TMemoryStream out;
  ObjectTextToBinary(in, out);
  return std::string(static_cast<const char*>(out.GetMemory()), static_cast<size_t>(out.GetSize()));
}

void Fill(TMemoryStream& s, const std::string& bytes) {
  s.SetSize(0);
  s.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
  s.SetPosition(0);
}

const char* const kFormWithThing =
    "object Form1: TTestForm\n"
    "  object Thing1: TTestThing\n"
    "    Count = 7\n"
    "  end\n"
    "end\n";

// A root whose Notification raises once on the next removal, as a form whose
// handler fails while a failed read frees what it created.
class TRaisingForm : public TTestForm {
 public:
  using TTestForm::TTestForm;
  bool raiseOnRemove = false;
  void Notification(TComponent* component, TOperation operation) override {
    TTestForm::Notification(component, operation);
    if (raiseOnRemove && operation == opRemove) {
      raiseOnRemove = false;
      throw EComponentError("Notification failed");
    }
  }
};

}  // namespace

// Loaded raises, and freeing what the read created then raises too: the
// exception leaves, and the name space and the reader are free again.
TEST_F(ReaderRecovery, ARaisingNotificationInAFailedReadLeavesNameSpaceAndReaderFree) {
  const std::string bin = ToBinary(kFormWithThing);
  TMemoryStream stream;
  Fill(stream, bin);
  TReader reader(stream);
  {
    TComponentPtr<TRaisingForm> root(new TRaisingForm(nullptr));
    root->raiseOnRemove = true;
    TTestThing::failLoaded = true;
    EXPECT_EQ(MessageOf<Exception>([&] { reader.ReadRootComponent(root.get()); }), "Notification failed");
    TTestThing::failLoaded = false;
    // The thing whose freeing was cut short is still listed by the root;
    // take it out and delete it so nothing leaks.
    ASSERT_EQ(root->ComponentCount(), 1);
    TComponent* orphan = root->Components(0);
    root->RemoveComponent(orphan);
    delete orphan;
  }

  // Another thread can take the name space and read.
  auto done = std::make_shared<std::promise<Integer>>();
  std::future<Integer> result = done->get_future();
  std::thread other([done, bin] {
    TMemoryStream s;
    Fill(s, bin);
    TComponentPtr<TTestForm> form(new TTestForm(nullptr));
    ReadComponent(s, form.get());
    done->set_value(form->Thing1 ? form->Thing1->GetCount() : -1);
  });
  if (result.wait_for(std::chrono::milliseconds(testkit::WaitLimitMs())) != std::future_status::ready) {
    other.detach();
    FAIL() << "the name space is still held after the failed read";
  }
  other.join();
  EXPECT_EQ(result.get(), 7);

  // The same reader reads again as a whole read of its own: Loaded runs.
  Fill(stream, bin);
  TComponentPtr<TTestForm> again(new TTestForm(nullptr));
  reader.ReadRootComponent(again.get());
  ASSERT_NE(again->Thing1, nullptr);
  EXPECT_EQ(again->Thing1->loadedCalls, 1);
  EXPECT_FALSE(again->Thing1->ComponentState().Contains(csLoading));
  EXPECT_FALSE(again->ComponentState().Contains(csLoading));
}

// Loaded of a component the read created raises: the read fails and frees it;
// a component the caller handed in whose Loaded had not run yet is no longer
// marked as loading or reading.
TEST_F(ReaderRecovery, ARaisingLoadedTakesHandedInComponentsOutOfLoading) {
  TComponentPtr<TTestForm> root(new TTestForm(nullptr));
  auto* kept = new TTestThing(root.get());
  kept->SetName("Kept");
  const std::string bin = ToBinary(
      "object Form1: TTestForm\n"
      "  object Fresh: TTestThing\n"
      "  end\n"
      "  inherited Kept: TTestThing\n"
      "    Count = 5\n"
      "  end\n"
      "end\n");
  TMemoryStream stream;
  Fill(stream, bin);
  TTestThing::failLoaded = true;
  EXPECT_EQ(MessageOf<Exception>([&] { ReadComponent(stream, root.get()); }), "Loaded failed");
  TTestThing::failLoaded = false;
  ASSERT_EQ(root->ComponentCount(), 1) << "the created thing is freed";
  EXPECT_EQ(root->Components(0), kept);
  EXPECT_EQ(kept->GetCount(), 5);
  EXPECT_FALSE(kept->ComponentState().Contains(csLoading));
  EXPECT_FALSE(kept->ComponentState().Contains(csReading));
  EXPECT_FALSE(root->ComponentState().Contains(csLoading));
}

// A component that frees another one the same read created, before the
// other's Loaded ran: the read finishes without reaching the freed one.
TEST_F(ReaderRecovery, AComponentFreedDuringTheReadIsNotFinishedAfterwards) {
  TComponentPtr<TTestForm> root(new TTestForm(nullptr));
  std::vector<std::string> order;
  TTestThing::loadOrder = &order;
  TTestThing::onLoaded = [&](TTestThing* aThing) {
    if (aThing->GetName() != "First") return;
    if (TComponent* second = root->FindComponent("Second")) second->Free();
  };
  const std::string bin = ToBinary(
      "object Form1: TTestForm\n"
      "  object First: TTestThing\n"
      "  end\n"
      "  object Second: TTestThing\n"
      "  end\n"
      "  object Third: TTestThing\n"
      "  end\n"
      "end\n");
  TMemoryStream stream;
  Fill(stream, bin);
  ReadComponent(stream, root.get());
  TTestThing::loadOrder = nullptr;
  EXPECT_EQ(order, (std::vector<std::string>{"First", "Third"}));
  ASSERT_EQ(root->ComponentCount(), 2);
  EXPECT_FALSE(root->Components(1)->ComponentState().Contains(csLoading));
}
