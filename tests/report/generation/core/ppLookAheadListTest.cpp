// The look-ahead list: finding a key and what it does to the listening of
// the entries before it, values creating entries and reaching waiting draw
// commands, texts with their default, and entries freed by the list or by
// their owner.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Conversions.h"
#include "platform/rtti/Component.h"
#include "report/generation/core/ppLookAheadList.h"
#include "report/model/ppComm.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/types/ppTypes.h"
#include "report/output/pages/ppDrwCmd.h"

namespace {

// The key of a scope and a column as the calculations make it.
std::string Key(Integer aScope, Integer aColumn) { return Format("%8d|%8d", {aScope, aColumn}); }

bool Listens(TppCommunicator* aSender, const TppDrawVariable* aCommand) {
  // A command without a communicator counts as not listening. Otherwise the answer is a comparison
  // of addresses with the sender's listeners, so two commands with the same key are told apart.
  if (!aCommand->GetCommunicator()) return false;
  for (Integer i = 0; i < aSender->GetEventListenerCount(); ++i)
    if (aSender->GetEventListener(i) == aCommand->GetCommunicator()) return true;
  return false;
}

// Records the components it is told are freed.
class TFreeSpy : public TComponent {
 public:
  TFreeSpy() : TComponent(nullptr) {}
  void Notification(TComponent* aComponent, TOperation aOperation) override {
    TComponent::Notification(aComponent, aOperation);
    if (aOperation == opRemove) freed.push_back(aComponent);
  }
  // Addresses in the order the components were freed. They dangle as soon as they are recorded, so
  // compare or count them but do not dereference them.
  std::vector<TComponent*> freed;
};

// A draw command of a page waiting for the final value of aKey.
TComponentPtr<TppDrawVariable> Waiting(TppCommunicator* aSender, const std::string& aKey, Integer aSequenceNo,
                                       const std::string& aText) {
  // The command has no owner, so the pointer returned here keeps it alive and it does not add to
  // the sender's component count. Joining the sender's listeners is what lets a later SetValue
  // reach it.
  TComponentPtr<TppDrawVariable> command(new TppDrawVariable(nullptr));
  command->SetText(aText);
  command->SetLookAhead(true);
  command->SetLookAheadKey(aKey);
  command->SetSequenceNo(aSequenceNo);
  aSender->AddEventNotify(command->GetCommunicator());
  return command;
}

class LookAheadListTest : public ::testing::Test {
 protected:
  // Must stay declared before the list: the list is built with this pointer, and members are
  // destroyed in reverse order, so the list goes first while its owner still exists.
  TComponentPtr<TppCommunicator> owner{new TppCommunicator(nullptr)};
  TppLookAheadList list{owner.get()};

  // Entries for Key(1, 0), Key(2, 0), Key(3, 0) with the texts "10", "20",
  // "30". Each new key stops the entries before it; they join again here so
  // that what a later look-up stops shows.
  void AddThree() {
    for (Integer scope = 1; scope <= 3; ++scope) list.SetValue(Key(scope, 0), scope, IntToStr(scope * 10));
    // The third entry is still listening at this point and joins a second time; the tests that
    // expect it silent after Unlisten rely on that call undoing both.
    for (Integer i = 0; i < list.Count(); ++i) owner->AddEventNotify(list.GetEntry(i)->GetCommunicator());
  }
  std::vector<bool> Listening() {
    std::vector<bool> result;
    // GetEntry reads by index and leaves the listening as it is, unlike FindEntry and GetText, so
    // taking this snapshot does not disturb what is being tested.
    for (Integer i = 0; i < list.Count(); ++i) result.push_back(Listens(owner.get(), list.GetEntry(i)));
    return result;
  }
};

TEST_F(LookAheadListTest, NewKeysMakeListeningEntriesOwnedByTheComputingText) {
  list.SetValue(Key(1, 0), 4, "40");
  list.SetValue(Key(0, 2), 7, "7");
  ASSERT_EQ(list.Count(), 2);
  const TppDrawVariable* first = list.GetEntry(0);
  EXPECT_EQ(first->GetLookAheadKey(), "       1|       0");
  EXPECT_EQ(first->GetSequenceNo(), 4);
  EXPECT_EQ(first->GetText(), "40");
  EXPECT_TRUE(first->GetLookAhead());
  EXPECT_EQ(first->Owner(), owner.get());
  // Scope 0 would sort before scope 1, yet its key sits at index 1: entries keep the order in
  // which they were added, and "before" in these tests means that order.
  EXPECT_EQ(list.GetEntry(1)->GetLookAheadKey(), "       0|       2");
  // The new key's look-up found nothing, so the earlier entry stopped.
  EXPECT_EQ(Listening(), (std::vector<bool>{false, true}));
  EXPECT_THROW(list.GetEntry(2), EListError);
}

TEST_F(LookAheadListTest, FindingAKeyStopsTheEntriesBeforeItListening) {
  struct Case {
    const char* name;
    std::string key;
    Integer found;  // index, -1 for none
    std::vector<bool> listening;
  };
  // The search passes entries from the front and stops the ones it passes. Key(2, 0) matches at
  // index 1, so index 0 alone falls silent; a key without a match passes all three. "2|0" fails
  // because the stored key is padded to eight places on both sides of the bar.
  const std::vector<Case> cases = {
      {"the first", Key(1, 0), 0, {true, true, true}},
      {"the middle", Key(2, 0), 1, {false, true, true}},
      {"the last", Key(3, 0), 2, {false, false, true}},
      {"an unknown key", Key(4, 0), -1, {false, false, false}},
      {"another column", Key(2, 1), -1, {false, false, false}},
      {"unpadded", "2|0", -1, {false, false, false}},
      {"empty", "", -1, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stopped entries do not start again by themselves, so every case needs new ones.
    list.Clear();
    AddThree();
    const TppDrawVariable* entry = list.FindEntry(c.key);
    // The index -1 stands for no match and must not reach GetEntry, which raises an error for an
    // index outside the list.
    EXPECT_EQ(entry, c.found < 0 ? nullptr : list.GetEntry(c.found));
    EXPECT_EQ(Listening(), c.listening);
    EXPECT_EQ(list.Count(), 3);
  }
}

TEST_F(LookAheadListTest, EntriesOnceStoppedStayStoppedWhateverIsLookedUpLater) {
  struct Case {
    const char* name;
    std::vector<std::string> finds;
    std::vector<bool> listening;
  };
  // Going back does not undo a stop: finding Key(3, 0) silences indexes 0 and 1, and finding
  // Key(1, 0) afterwards passes nothing and restarts nothing, which leaves {false, false, true}.
  const std::vector<Case> cases = {
      {"back to an earlier key", {Key(3, 0), Key(1, 0)}, {false, false, true}},
      {"forward step by step", {Key(2, 0), Key(3, 0)}, {false, false, true}},
      {"an unknown key, then the first", {Key(8, 0), Key(1, 0)}, {false, false, false}},
      {"the first twice", {Key(1, 0), Key(1, 0)}, {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.Clear();
    AddThree();
    for (const std::string& key : c.finds) list.FindEntry(key);
    EXPECT_EQ(Listening(), c.listening);
    // A new key after that listens, and finding it stops all before it.
    list.SetValue(Key(4, 0), 4, "40");
    // The new entry lands at index 3 behind the three old ones.
    EXPECT_TRUE(Listens(owner.get(), list.GetEntry(3)));
    EXPECT_NE(list.FindEntry(Key(4, 0)), nullptr);
    EXPECT_EQ(Listening(), (std::vector<bool>{false, false, false, true}));
  }
}

TEST_F(LookAheadListTest, KeysCompareExactly) {
  list.SetValue("Total", 1, "1");
  EXPECT_EQ(list.FindEntry("TOTAL"), nullptr);
  EXPECT_EQ(list.FindEntry("Total "), nullptr);
  EXPECT_EQ(list.GetText("total", "none"), "none");
}

TEST_F(LookAheadListTest, AWaitingDrawCommandTakesTheValuesOfItsKey) {
  list.SetValue(Key(1, 0), 1, "5");
  // The look-up matches at index 0 and so stops nothing. Entry and command now both hold "5" with
  // count 1, and both listen.
  TComponentPtr<TppDrawVariable> command = Waiting(owner.get(), Key(1, 0), 1, list.GetText(Key(1, 0), "?"));
  EXPECT_EQ(command->GetText(), "5");

  struct Step {
    const char* name;
    Integer scope;
    Integer count;
    const char* text;
    const char* commandText;
    const char* entryText;
    bool waiting;
  };
  // The steps build on each other, so their order matters. Count 3 beats 1 and brings "12"; 3
  // again and 2 are refused; 5 brings "30". Key 2 with count 6 creates its entry without sending
  // an event, so the command still waits, but the look-up silences entry 0. Count 7 for key 2 is
  // sent, and this foreign key ends the command's wait. Count 8 for key 1 then finds neither of
  // them listening.
  const std::vector<Step> steps = {
      {"a higher count", 1, 3, "12", "12", "12", true},
      {"the same count", 1, 3, "99", "12", "12", true},
      {"a lower count", 1, 2, "98", "12", "12", true},
      {"the next higher count", 1, 5, "30", "30", "30", true},
      {"a new key makes an entry only", 2, 6, "7", "30", "30", true},
      {"a value of the new key ends the wait", 2, 7, "9", "30", "30", false},
      {"after that nothing reaches it", 1, 8, "77", "30", "30", false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    list.SetValue(Key(s.scope, 0), s.count, s.text);
    EXPECT_EQ(command->GetText(), s.commandText);
    EXPECT_EQ(list.GetEntry(0)->GetText(), s.entryText);
    EXPECT_EQ(command->Recalculate(), s.waiting);
  }
  EXPECT_EQ(list.GetText(Key(2, 0), "?"), "9");
  EXPECT_EQ(list.GetEntry(1)->GetSequenceNo(), 7);
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(LookAheadListTest, AKnownKeyGoesOutFromTheOwnerWithItsThreeParameters) {
  struct Heard {
    TppCommunicator* sender;
    Integer eventID;
    std::string key;
    Integer count;
    std::string text;
  };
  std::vector<Heard> heard;
  // Declared after the vector its handler fills, so the spy is destroyed first.
  TComponentPtr<TppCommunicator> spy(new TppCommunicator(nullptr));
  spy->SetEventSet({evLookAheadValue});
  spy->SetOnEventNotify([&](TObject*, TppCommunicator* aSender, Integer aEventID, TraParamList* aParams) {
    // A failed ASSERT leaves just the handler, not the test; the size check after the second value
    // then stops the test.
    ASSERT_NE(aParams, nullptr);
    EXPECT_EQ(aParams->GetCount(), 3);
    // std::get throws if the parameter holds another type, so these lines check the types as well
    // as the values.
    heard.push_back({aSender, aEventID, std::get<std::string>(aParams->FetchParamValue("aLookAheadKey")),
                     std::get<Integer>(aParams->FetchParamValue("aTraversalCount")),
                     std::get<std::string>(aParams->FetchParamValue("aText"))});
  });
  owner->AddEventNotify(spy.get());

  list.SetValue("K", 1, "first");
  // The first value of a key goes straight into the new entry, and no event is sent for it.
  EXPECT_TRUE(heard.empty());
  list.SetValue("K", 2, "second");
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].sender, owner.get());
  EXPECT_EQ(heard[0].eventID, evLookAheadValue);
  EXPECT_EQ(heard[0].key, "K");
  EXPECT_EQ(heard[0].count, 2);
  EXPECT_EQ(heard[0].text, "second");
}

TEST_F(LookAheadListTest, GetTextAnswersTheDefaultForAnUnknownKeyAndStopsTheEarlierEntries) {
  AddThree();
  EXPECT_EQ(list.GetText(Key(2, 0), "0"), "20");
  EXPECT_EQ(Listening(), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(list.GetText(Key(9, 0), "0"), "0");
  // An empty default comes back as it is, and the failed look-ups add no entry.
  EXPECT_EQ(list.GetText(Key(9, 0), ""), "");
  EXPECT_EQ(Listening(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(list.Count(), 3);
}

TEST_F(LookAheadListTest, UnlistenStopsEveryEntryAndKeepsTheTexts) {
  AddThree();
  list.Unlisten();
  EXPECT_EQ(Listening(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(list.GetText(Key(3, 0), "?"), "30");
  // A value for a known key no longer reaches its entry.
  list.SetValue(Key(3, 0), 9, "90");
  // Count 9 is higher than the stored 3 and would have replaced the text had the entry still been
  // listening.
  EXPECT_EQ(list.GetText(Key(3, 0), "?"), "30");
}

TEST_F(LookAheadListTest, ClearFreesEveryEntry) {
  // Taken before the entries exist, so the later comparison shows that Clear removed exactly the
  // listeners they had added.
  const Integer ownListeners = owner->GetEventListenerCount();
  AddThree();
  TFreeSpy spy;
  std::vector<TComponent*> entries;
  for (Integer i = 0; i < list.Count(); ++i) {
    entries.push_back(list.GetEntry(i));
    entries.back()->FreeNotification(&spy);
  }
  EXPECT_EQ(owner->ComponentCount(), 3);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(spy.freed, (std::vector<TComponent*>{entries[0], entries[1], entries[2]}));
  EXPECT_EQ(owner->ComponentCount(), 0);
  EXPECT_EQ(owner->GetEventListenerCount(), ownListeners);
  // The list is usable again.
  list.SetValue(Key(1, 0), 1, "1");
  EXPECT_EQ(list.GetText(Key(1, 0), "?"), "1");
}

TEST(ppLookAheadList, FreeingTheListFreesItsEntries) {
  TComponentPtr<TppCommunicator> owner(new TppCommunicator(nullptr));
  TFreeSpy spy;
  {
    // The inner block ends the list's life while owner and spy still exist to be examined.
    TppLookAheadList list(owner.get());
    list.SetValue("A", 1, "1");
    list.SetValue("B", 2, "2");
    for (Integer i = 0; i < list.Count(); ++i) list.GetEntry(i)->FreeNotification(&spy);
  }
  EXPECT_EQ(spy.freed.size(), 2u);
  EXPECT_EQ(owner->ComponentCount(), 0);
  EXPECT_EQ(owner->GetEventListenerCount(), 0);
}

// A computing text keeps its list as a member: freeing it frees its
// components (the entries) before its destructor frees the list.
class TComputingText : public TppCommunicator {
 public:
  explicit TComputingText(TComponent* aOwner) : TppCommunicator(aOwner) {}
  // An entry freed by the owner has to leave this list at once, or the list's destructor would
  // free it a second time.
  TppLookAheadList list{this};
};

TEST(ppLookAheadList, EntriesFreedWithTheirOwnerLeaveTheList) {
  TFreeSpy spy;
  auto* text = new TComputingText(nullptr);
  text->list.SetValue("A", 1, "1");
  text->list.SetValue("B", 2, "2");
  TComponent* first = text->list.GetEntry(0);
  first->FreeNotification(&spy);
  // One entry freed on its own, then the rest with the owner.
  first->Free();
  EXPECT_EQ(text->list.Count(), 1);
  // The remaining entry moves up to index 0, which is why the spy is attached to "B" through that
  // index.
  EXPECT_EQ(text->list.GetEntry(0)->GetLookAheadKey(), "B");
  text->list.GetEntry(0)->FreeNotification(&spy);
  text->Free();
  EXPECT_EQ(spy.freed.size(), 2u);
}

}  // namespace
