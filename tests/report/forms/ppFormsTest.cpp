// Report forms: the dialog registry, activation timing, close and destroy
// hooks, the cancel dialog's modal and non-modal behaviour and the up-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/gui/StdCtrls.h"
#include "platform/testkit/WindowTestKit.h"
#include "report/forms/ppForms.h"
#include "report/forms/ppWindowUserInterface.h"

namespace {

// Concrete forms standing in for the real dialogs.
class TFakePreview : public TppCustomPreviewer {
  FOLIAN_CLASS(TFakePreview, TppCustomPreviewer)

 public:
  explicit TFakePreview(TComponent* aOwner) : TppCustomPreviewer(aOwner) {}
  // The overridden hooks append their names to one list, so a test can compare which hooks ran and
  // in what order.
  void LanguageChanged() override { calls.push_back("LanguageChanged"); }
  void ReportAssigned() override { calls.push_back("ReportAssigned"); }
  // Not virtual: it is reached through the method name registered below, which lets a form's text
  // bind OnCloseQuery to it. Logging before answering means a refused query is recorded too.
  void FormCloseQuery(TObject*, bool& aCanClose) {
    calls.push_back("OnCloseQuery");
    aCanClose = allowClose;
  }
  std::vector<std::string> calls;
  bool allowClose = true;
};

// A second previewer class that differs from the first in nothing but its identity, enough to tell
// which registration is in force.
class TOtherPreview : public TppCustomPreviewer {
  FOLIAN_CLASS(TOtherPreview, TppCustomPreviewer)

 public:
  explicit TOtherPreview(TComponent* aOwner) : TppCustomPreviewer(aOwner) {}
};

class TFakeCancelDialog : public TppCustomCancelDialog {
  FOLIAN_CLASS(TFakeCancelDialog, TppCustomCancelDialog)

 public:
  explicit TFakeCancelDialog(TComponent* aOwner) : TppCustomCancelDialog(aOwner) {}
  // The hook gets no argument and reads the text back, so the recorded values also show that the
  // form stores the new progress before it calls the hook.
  void PrintProgressChanged() override { progress.push_back(GetPrintProgress()); }
  std::vector<std::string> progress;
};

}  // namespace

// Makes FormCloseQuery findable by name when a form is read from text. The other two classes have
// no such handler and pass nullptr.
FOLIAN_IMPLEMENT_CLASS(TFakePreview, TppCustomPreviewer, [](TClassBuilder<TFakePreview>& b) {
  b.Method("FormCloseQuery", &TFakePreview::FormCloseQuery);
})
FOLIAN_IMPLEMENT_CLASS(TOtherPreview, TppCustomPreviewer, nullptr)
FOLIAN_IMPLEMENT_CLASS(TFakeCancelDialog, TppCustomCancelDialog, nullptr)

namespace {

class ppFormsTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiSystem(); }
  // Registrations are not held by the fixture and would leak into the next test, where a lookup
  // expecting nullptr would fail. Unregistering an unknown class does nothing, so the loop needs
  // no check of what a test registered. A test that registers for a further abstract class must
  // add it to this list.
  void TearDown() override {
    for (TClass c : {TppCustomPreviewer::StaticClass(), TppCustomCancelDialog::StaticClass(),
                     TppCustomNoDataDialog::StaticClass()})
      ppUnRegisterForm(c);
    // Lets messages already queued by this test's windows run before the next test starts counting
    // activations or looking at the active form.
    testkit::ProcessEvents(0);
  }
};

// ---- the registry ---------------------------------------------------------------------------

TEST_F(ppFormsTest, RegistryLooksUpReplacesAndUnregisters) {
  // Unregistering before anything was registered does nothing.
  EXPECT_NO_THROW(ppUnRegisterForm(TppCustomPreviewer::StaticClass()));
  EXPECT_NO_THROW(ppUnRegisterForm(nullptr));
  EXPECT_EQ(ppGetFormClass(TppCustomPreviewer::StaticClass()), nullptr);

  // Registering has two effects, both checked below: the abstract class now maps to the form
  // class, and the form class can be found by its own name through GetClass.
  ppRegisterForm(TppCustomPreviewer::StaticClass(), TFakePreview::StaticClass());
  EXPECT_EQ(ppGetFormClass(TppCustomPreviewer::StaticClass()), TFakePreview::StaticClass());
  EXPECT_EQ(GetClass("TFakePreview"), TFakePreview::StaticClass());
  EXPECT_EQ(ppGetFormClass(TppCustomPrintDialog::StaticClass()), nullptr);

  // A second registration replaces the first, which leaves the class registry.
  ppRegisterForm(TppCustomPreviewer::StaticClass(), TOtherPreview::StaticClass());
  EXPECT_EQ(ppGetFormClass(TppCustomPreviewer::StaticClass()), TOtherPreview::StaticClass());
  EXPECT_EQ(GetClass("TFakePreview"), nullptr);
  EXPECT_EQ(GetClass("TOtherPreview"), TOtherPreview::StaticClass());

  // A form class need not derive from the abstract class it serves.
  ppRegisterForm(TppCustomNoDataDialog::StaticClass(), TFakeCancelDialog::StaticClass());
  EXPECT_EQ(ppGetFormClass(TppCustomNoDataDialog::StaticClass()), TFakeCancelDialog::StaticClass());

  // Removes one mapping and its form class's name. The entry for the no-data dialog must survive,
  // which the last expectation checks.
  ppUnRegisterForm(TppCustomPreviewer::StaticClass());
  EXPECT_EQ(ppGetFormClass(TppCustomPreviewer::StaticClass()), nullptr);
  EXPECT_EQ(GetClass("TOtherPreview"), nullptr);
  EXPECT_EQ(ppGetFormClass(TppCustomNoDataDialog::StaticClass()), TFakeCancelDialog::StaticClass());
}

// A class of another name's spelling: the registry matches names ignoring case.
class TPPCUSTOMPREVIEWER : public TppForm {
  // Needs its own FOLIAN_CLASS so that it has a class object distinct from TppCustomPreviewer's
  // while the two names differ in case alone.
  FOLIAN_CLASS(TPPCUSTOMPREVIEWER, TppForm)

 public:
  explicit TPPCUSTOMPREVIEWER(TComponent* aOwner) : TppForm(aOwner) {}
};
FOLIAN_IMPLEMENT_CLASS(TPPCUSTOMPREVIEWER, TppForm, nullptr)

TEST_F(ppFormsTest, LookUpIgnoresTheCaseOfTheAbstractClassName) {
  // Registered under one spelling, then looked up and removed under the other. The final lookup by
  // the first spelling shows that the removal ignored case as well.
  ppRegisterForm(TppCustomPreviewer::StaticClass(), TFakePreview::StaticClass());
  EXPECT_EQ(ppGetFormClass(TPPCUSTOMPREVIEWER::StaticClass()), TFakePreview::StaticClass());
  ppUnRegisterForm(TPPCUSTOMPREVIEWER::StaticClass());
  EXPECT_EQ(ppGetFormClass(TppCustomPreviewer::StaticClass()), nullptr);
}

// ppGetFormClass answers nullptr for an unregistered class; the OrRaise variant turns that into an
// error naming the abstract class asked for, so the message tells which dialog lacks a form.
TEST_F(ppFormsTest, AMissingFormClassIsAClearError) {
  try {
    ppGetFormClassOrRaise(TppCustomPrintDialog::StaticClass());
    FAIL() << "no error";
  } catch (const EFolianError& e) {
    EXPECT_EQ(e.Message(), "No form class registered for TppCustomPrintDialog");
  }
  ppRegisterForm(TppCustomPreviewer::StaticClass(), TFakePreview::StaticClass());
  EXPECT_EQ(ppGetFormClassOrRaise(TppCustomPreviewer::StaticClass()), TFakePreview::StaticClass());
  // The class it answers constructs a working form.
  TComponentPtr<TppForm> form(
      dynamic_cast<TppForm*>(ppGetFormClassOrRaise(TppCustomPreviewer::StaticClass())->Create(nullptr)));
  ASSERT_NE(form, nullptr);
  // The exact class is compared, since a successful cast to TppForm would also accept a plain base
  // form.
  EXPECT_EQ(form->ClassType(), TFakePreview::StaticClass());
}

// ---- members and hooks -----------------------------------------------------------------------

TEST_F(ppFormsTest, NewFormsAreClearedAndSettersCallTheirHooks) {
  TComponentPtr<TFakePreview> form(new TFakePreview(nullptr));
  EXPECT_EQ(form->GetLanguageIndex(), 0);
  EXPECT_EQ(form->GetReport(), nullptr);
  EXPECT_FALSE(form->GetAfterActivate() || form->GetOnCancel() || form->GetOnClosing() ||
               form->GetOnDestroying());
  EXPECT_TRUE(form->GetParentFont());
  EXPECT_FALSE(form->ActivationPending());

  form->SetLanguageIndex(lgGerman);
  EXPECT_EQ(form->GetLanguageIndex(), lgGerman);
  // The pointer is stored and compared but must not be followed, as it does not point to a
  // producer. The fake's ReportAssigned just logs, which keeps this harmless.
  auto* report = reinterpret_cast<TppProducer*>(form.get());  // any address will do
  form->SetReport(report);
  EXPECT_EQ(form->GetReport(), report);
  // One entry per setter call, in the order of the calls: neither construction nor the getters run
  // a hook.
  EXPECT_EQ(form->calls, (std::vector<std::string>{"LanguageChanged", "ReportAssigned"}));

  int cancels = 0;
  // Must return quietly with no handler set; the count of 1 below therefore comes from the second
  // call alone.
  form->DoCancel();  // without a handler
  form->SetOnCancel([&](TObject* sender) {
    EXPECT_EQ(sender, form.get());
    ++cancels;
  });
  form->DoCancel();
  EXPECT_EQ(cancels, 1);
}

TEST_F(ppFormsTest, AbstractOperationsRaiseUntilOverridden) {
  // These abstract dialog classes can be constructed as they are. An operation without a body is
  // found out when it is called, by EAbstractError, not by the compiler.
  TComponentPtr<TppCustomPrintDialog> print(new TppCustomPrintDialog(nullptr));
  TComponentPtr<TppCustomAutoSearchDialog> search(new TppCustomAutoSearchDialog(nullptr));
  TComponentPtr<TppCustomEmailDialog> email(new TppCustomEmailDialog(nullptr));
  TComponentPtr<TppCustomTemplateDialog> templ(new TppCustomTemplateDialog(nullptr));
  TComponentPtr<TppCustomTemplateErrorDialog> error(new TppCustomTemplateErrorDialog(nullptr));
  std::string text;
  TppBackgroundPrintSettings settings;
  // Pairs an operation's name with a call to it. The lambdas capture by reference and run in the
  // loop below, so the dialogs, text and settings must outlive the table.
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"GetBackgroundPrintSettings", [&] { print->GetBackgroundPrintSettings(); }},
      {"SetBackgroundPrintActive", [&] { print->SetBackgroundPrintActive(true); }},
      {"SetBackgroundPrintSettings", [&] { print->SetBackgroundPrintSettings(&settings); }},
      {"SettingsAssigned", [&] { print->SettingsAssigned(); }},
      {"GetAutoSearchGroups", [&] { search->GetAutoSearchGroups(); }},
      {"SetAutoSearchGroups", [&] { search->SetAutoSearchGroups(nullptr); }},
      {"Init", [&] { search->Init(); }},
      {"SetAutoSearchFields", [&] { search->SetAutoSearchFields(nullptr); }},
      {"EmailSettingsChanged", [&] { email->EmailSettingsChanged(); }},
      {"GetTemplateName", [&] { templ->GetTemplateName(text); }},
      {"GetTemplateNames", [&] { templ->GetTemplateNames(); }},
      {"SetTemplateName", [&] { templ->SetTemplateName("x"); }},
      {"SetTemplateNames", [&] { templ->SetTemplateNames(nullptr); }},
      {"GetErrorMessage", [&] { error->GetErrorMessage(text); }},
      {"SetErrorMessage", [&] { error->SetErrorMessage("x"); }},
  };
  // The name is printed on failure, because the loop would otherwise not show which operation
  // failed to raise.
  for (const auto& [name, call] : cases) EXPECT_THROW(call(), EAbstractError) << name;

  // The operations with a body.
  EXPECT_EQ(print->GetDeviceType() + print->GetTextFileName() + print->GetArchiveFileName(), "");
  EXPECT_FALSE(print->GetAllowPrintToFile() || print->GetPrintToFile() || print->GetPrinterSetupChanged());
  EXPECT_EQ(print->GetDesignState(), 0);
  // Another borrowed address: the dialog has to hand back the same pointer, and nothing here looks
  // at what it points to.
  auto* request = reinterpret_cast<TppPageRequest*>(&text);
  print->SetPageRequest(request);
  EXPECT_EQ(print->GetPageRequest(), request);
  TppEmailSettings mail;
  mail.SetSubject("Quote");
  // Unlike the page request, the settings are copied into an object of the dialog's own: the
  // subject matches while the address differs. The caller may let its settings go afterwards.
  email->SetEmailSettings(&mail);
  EXPECT_EQ(email->GetEmailSettings()->GetSubject(), "Quote");
  EXPECT_NE(email->GetEmailSettings(), &mail);
  TComponentPtr<TppCustomPreviewer> preview(new TppCustomPreviewer(nullptr));
  EXPECT_EQ(preview->GetViewer(), nullptr);
  EXPECT_NO_THROW(preview->Init());
}

TEST_F(ppFormsTest, OnClosingRunsBeforeTheFormsOwnCloseQuery) {
  // The class is registered by name just for the time the form is read from text, and removed
  // right after so that it does not stay behind in the class registry.
  RegisterClass(TFakePreview::StaticClass());
  // The close query handler comes from the form's resource.
  TComponentPtr<TFakePreview> form(static_cast<TFakePreview*>(testkit::CreateFormFromText(
      TFakePreview::StaticClass(),
      "object FakePreview: TFakePreview\r\n  OnCloseQuery = FormCloseQuery\r\nend\r\n")));
  UnRegisterClass(TFakePreview::StaticClass());
  form->SetOnClosing([&](TObject*) { form->calls.push_back("OnClosing"); });
  // Refuse first, then allow. OnClosing appears in both rounds, so it runs whether or not the form
  // is then permitted to close.
  form->allowClose = false;
  EXPECT_FALSE(form->CloseQuery());
  form->allowClose = true;
  EXPECT_TRUE(form->CloseQuery());
  EXPECT_EQ(form->calls, (std::vector<std::string>{"OnClosing", "OnCloseQuery", "OnClosing", "OnCloseQuery"}));

  // Set in code, the form's handler takes the same place.
  form->calls.clear();
  // Replaces the handler bound from the text: the calls below hold "code" and no "OnCloseQuery",
  // with OnClosing still ahead of it.
  form->SetOnCloseQuery([&](TObject*, bool& c) {
    form->calls.push_back("code");
    c = false;
  });
  form->Show();
  // Close asks the close query first. The handler sets c to false, so the form stays visible, and
  // the single pair of calls shows that it was asked once.
  form->Close();
  EXPECT_TRUE(form->GetVisible());
  EXPECT_EQ(form->calls, (std::vector<std::string>{"OnClosing", "code"}));
}

TEST_F(ppFormsTest, OnDestroyingRunsFirstWhileTheFormIsWhole) {
  // Free and a plain delete have to give the same order of events, so both ways of destroying the
  // form are run.
  for (bool viaFree : {true, false}) {
    std::vector<std::string> calls;
    auto* form = new TppCustomEmailDialog(nullptr);
    form->GetEmailSettings()->SetSubject("still here");
    // The handler casts to the derived class and reads a member of it. That works only while the
    // derived part still exists, so the event must be raised before that part's destruction
    // begins.
    form->SetOnDestroying([&](TObject* sender) {
      auto* f = static_cast<TppCustomEmailDialog*>(sender);
      calls.push_back("OnDestroying:" + f->GetEmailSettings()->GetSubject());
    });
    // The inherited destroy event, set through TCustomForm, has to follow OnDestroying.
    form->TCustomForm::SetOnDestroy([&](TObject*) { calls.push_back("OnDestroy"); });
    if (viaFree) form->Free();
    else delete form;
    EXPECT_EQ(calls, (std::vector<std::string>{"OnDestroying:still here", "OnDestroy"})) << viaFree;
  }
}

// ---- activation ------------------------------------------------------------------------------

// AfterActivate comes from the message loop after the activation, never
// inside it: it is pending when the activation returns. (The spans of
// ProcessEvents in these tests show that no further call comes; each is
// several times the delay the platform's timer waits.)
TEST_F(ppFormsTest, AfterActivateRunsOncePerActivationAfterIt) {
  // Both events write to one list, so their relative order can be checked and not just their
  // counts.
  TComponentPtr<TFakePreview> form(new TFakePreview(nullptr));
  std::vector<std::string> order;
  form->SetOnActivate([&](TObject*) { order.push_back("activate"); });
  form->SetAfterActivate([&](TObject* sender) {
    EXPECT_EQ(sender, form.get());
    // The pending state is cleared before the handler runs, so an activation made from inside the
    // handler could be told apart from the one being served.
    EXPECT_FALSE(form->ActivationPending());  // freed before the call
    order.push_back("after");
  });
  form->Show();
  // Waits for the last entry instead of a fixed time, since the platform delivers the activation
  // through its messages.
  ASSERT_TRUE(testkit::WaitUntil([&] { return !order.empty() && order.back() == "after"; }))
      << "AfterActivate never came; seen: " << order.size() << " events";
  ASSERT_EQ(order, (std::vector<std::string>{"activate", "after"})) << "the platform delivered no activation";
  testkit::ProcessEvents(50);
  EXPECT_EQ(order.size(), 2u);

  // Every further activation calls it again, once it has returned.
  form->Activate();
  // The direct activation has run OnActivate by now, but the last entry is still "activate": the
  // later call is waiting. The list grows from 2 entries to 3 here and to 4 once the loop has run.
  EXPECT_TRUE(form->ActivationPending());
  EXPECT_EQ(order.back(), "activate");
  ASSERT_TRUE(testkit::WaitUntil([&] { return order.size() == 4; })) << "no call after the second activation";
  EXPECT_EQ(order, (std::vector<std::string>{"activate", "after", "activate", "after"}));
}

TEST_F(ppFormsTest, ARepeatedActivationKeepsOnePendingCall) {
  TComponentPtr<TFakePreview> form(new TFakePreview(nullptr));
  int calls = 0;
  form->SetAfterActivate([&](TObject*) { ++calls; });
  // Two activations before any message is processed must share one pending call. If they queued
  // one each, the count below would reach 2.
  form->Activate();
  form->Activate();
  EXPECT_TRUE(form->ActivationPending());
  EXPECT_EQ(calls, 0);
  bool replaced = false;
  // Swapped while the call is waiting. Both handlers raise the same counter, so a count of 1
  // together with replaced being true shows that the old handler did not run as well.
  form->SetAfterActivate([&](TObject*) {
    ++calls;
    replaced = true;
  });
  ASSERT_TRUE(testkit::WaitUntil([&] { return calls > 0; })) << "the pending call never came";
  testkit::ProcessEvents(40);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(replaced) << "the pending call runs the handler set last";

  // A pending call dies with its form.
  auto* doomed = new TFakePreview(nullptr);
  // Uses the same counter, so a call arriving after the form is gone would raise it from 1 to 2.
  doomed->SetAfterActivate([&](TObject*) { ++calls; });
  doomed->Activate();
  doomed->Free();
  testkit::ProcessEvents(40);
  EXPECT_EQ(calls, 1);
}

TEST_F(ppFormsTest, WithoutAfterActivateNoTimerIsMade) {
  TComponentPtr<TFakePreview> form(new TFakePreview(nullptr));
  int activations = 0;
  // Counting activations guards the check on the pending call: without a real activation, nothing
  // pending would prove nothing.
  form->SetOnActivate([&](TObject*) { ++activations; });
  form->Show();
  testkit::WaitUntil([&] { return activations > 0; });
  EXPECT_EQ(activations, 1);
  EXPECT_FALSE(form->ActivationPending());
  // Cleared again while the timer waits: the tick calls nothing.
  int calls = 0;
  form->SetAfterActivate([&](TObject*) { ++calls; });
  form->Activate();
  // The handler is looked up when the timer ticks, not when the form is activated, so an empty one
  // has to be tolerated then. The pending state is cleared all the same.
  form->SetAfterActivate(nullptr);
  testkit::ProcessEvents(40);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(form->ActivationPending());
}

// ---- the cancel dialog -----------------------------------------------------------------------

TEST_F(ppFormsTest, ModalCancelDialogStartsPrintingOnceInsideItsLoop) {
  TComponentPtr<TFakeCancelDialog> dialog(new TFakeCancelDialog(nullptr));
  EXPECT_FALSE(dialog->GetModal() || dialog->GetAllowCancel());
  // The start timer rests until the dialog is shown for printing. Its short interval lets the
  // modal loop begin before the job does.
  EXPECT_FALSE(dialog->GetStartTimer()->GetEnabled());
  EXPECT_EQ(dialog->GetStartTimer()->GetInterval(), 10u);
  int starts = 0;
  dialog->SetOnStartPrinting([&](TObject*) {
    ++starts;
    // The job runs inside the modal loop with the timer already off. A timer left on could tick
    // again while the job processes messages and start a second one.
    EXPECT_TRUE(dialog->IsModal());
    EXPECT_FALSE(dialog->GetStartTimer()->GetEnabled());
    dialog->SetPrintProgress("Page 1");
    dialog->SetPrintProgress("Page 2");
    // The job's end closes the dialog.
    dialog->SetModalResult(mrOk);
  });
  // Returns the result that the handler set. Without that result the modal loop would have no
  // reason to end here.
  EXPECT_EQ(dialog->ShowModalAndPrint(), mrOk);
  EXPECT_TRUE(dialog->GetModal());
  testkit::ProcessEvents(40);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(dialog->progress, (std::vector<std::string>{"Page 1", "Page 2"}));
}

TEST_F(ppFormsTest, NonModalCancelDialogGivesTheFocusBack) {
  TComponentPtr<TForm> main(new TForm(nullptr));
  main->Show();
  // The dialog remembers whichever form is active when it is shown, so main must really be active
  // first.
  testkit::WaitUntil([&] { return Screen()->ActiveForm() == main.get(); });
  ASSERT_EQ(Screen()->ActiveForm(), main.get());

  struct Case {
    bool modal;
    bool focusBack;
  };
  for (const Case& c : {Case{false, true}, Case{true, false}}) {
    TComponentPtr<TFakeCancelDialog> dialog(new TFakeCancelDialog(nullptr));
    dialog->SetModal(c.modal);
    dialog->Show();
    // A modal dialog remembers no form; a non-modal one remembers main.
    EXPECT_EQ(dialog->GetPreviousActiveForm(), c.modal ? nullptr : main.get()) << c.modal;
    main->SetEnabled(false);  // as the caller does while it prints
    testkit::WaitUntil([&] { return Screen()->ActiveForm() == dialog.get(); });
    ASSERT_EQ(Screen()->ActiveForm(), dialog.get());
    // Hiding is what triggers the restoring. In the non-modal case main is enabled again and
    // becomes active; in the modal case it stays disabled, as the dialog has no form to restore.
    dialog->SetVisible(false);
    EXPECT_EQ(main->GetEnabled(), c.focusBack) << c.modal;
    if (c.focusBack) {
      testkit::WaitUntil([&] { return Screen()->ActiveForm() == main.get(); });
      EXPECT_EQ(Screen()->ActiveForm(), main.get());
    }
    // Puts main back to enabled and active for the next case, because the modal case leaves it
    // disabled.
    main->SetEnabled(true);
    main->Show();
    testkit::WaitUntil([&] { return Screen()->ActiveForm() == main.get(); });
  }
}

TEST_F(ppFormsTest, CancelDialogRestoresInItsDestructorAndForgetsFreedForms) {
  TComponentPtr<TForm> main(new TForm(nullptr));
  main->Show();
  testkit::WaitUntil([&] { return Screen()->ActiveForm() == main.get(); });
  // A raw pointer, since the test itself decides when the dialog is destroyed.
  auto* dialog = new TFakeCancelDialog(nullptr);
  dialog->Show();
  ASSERT_EQ(dialog->GetPreviousActiveForm(), main.get());
  main->SetEnabled(false);
  // Freed while still showing, with no hiding beforehand, so enabling main again has to happen
  // during destruction.
  dialog->Free();
  EXPECT_TRUE(main->GetEnabled());

  // The remembered form goes first: the dialog forgets it.
  auto* other = new TForm(nullptr);
  other->Show();
  testkit::WaitUntil([&] { return Screen()->ActiveForm() == other; });
  TComponentPtr<TFakeCancelDialog> second(new TFakeCancelDialog(nullptr));
  second->Show();
  ASSERT_EQ(second->GetPreviousActiveForm(), other);
  other->Free();
  // Freeing the remembered form clears the pointer; otherwise hiding the dialog below would reach
  // for a destroyed form.
  EXPECT_EQ(second->GetPreviousActiveForm(), nullptr);
  second->SetVisible(false);
}

// ---- the up-down -----------------------------------------------------------------------------

TEST_F(ppFormsTest, UpDownSitsInsideTheEditsRightEdge) {
  TComponentPtr<TForm> form(new TForm(nullptr));
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(40, 30, 80, 21);
  // The constructor takes nothing but the edit and derives the rest: the edit's owner and parent
  // become its own. The form therefore frees both controls.
  auto* upDown = new TppUpDown(edit);
  EXPECT_EQ(upDown->Owner(), form.get());
  EXPECT_EQ(upDown->GetParent(), form.get());
  EXPECT_EQ(upDown->GetEdit(), edit);
  EXPECT_EQ(upDown->GetMin(), -100);
  EXPECT_EQ(upDown->GetMax(), 100);
  const Integer w = upDown->GetWidth();
  // Two pixels stay free at the right, top and bottom. The edit's right edge is 40 + 80 = 120, so
  // a width of 17 gives a left of 101; the top is 30 + 2 = 32 and the height 21 - 4 = 17.
  EXPECT_EQ(upDown->GetLeft(), 40 + 80 - w - 2);
  EXPECT_EQ(upDown->GetTop(), 32);
  EXPECT_EQ(upDown->GetHeight(), 17);
  EXPECT_EQ(edit->GetWidth(), 80);  // the edit keeps its size
}

TEST_F(ppFormsTest, UpDownArrowsAreThreeLinesEach) {
  TComponentPtr<TForm> form(new TForm(nullptr));
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(0, 0, 60, 24);  // up-down 17 x 20: m = 7
  auto* upDown = new TppUpDown(edit);
  ASSERT_EQ(upDown->GetWidth(), 17);
  ASSERT_EQ(upDown->GetHeight(), 20);
  TBitmap bitmap;
  bitmap.SetSize(17, 20);
  TCanvas& canvas = *bitmap.GetCanvas();
  // A known white background, so any pixel that DrawArrows leaves alone reads as '.' below.
  // Drawing into a bitmap needs no visible window.
  canvas.GetBrush()->SetColor(clWhite);
  canvas.FillRect(TRect{0, 0, 17, 20});
  upDown->DrawArrows(canvas);
  std::vector<std::string> rows;
  for (Integer y = 0; y < 20; ++y) {
    std::string row;
    for (Integer x = 0; x < 17; ++x) row += canvas.GetPixels(x, y) == clBlack ? '#' : '.';
    rows.push_back(row);
  }
  std::vector<std::string> expected(20, std::string(17, '.'));
  // The upper arrow has its tip at column 7 and widens by one pixel on either side per row: 1, 3,
  // then 5 pixels. The lower arrow mirrors it, row y going to row 19 - y, so rows 2, 3 and 4 match
  // rows 17, 16 and 15.
  expected[2] = ".......#.........";
  expected[3] = "......###........";
  expected[4] = ".....#####.......";
  expected[17] = ".......#.........";
  expected[16] = "......###........";
  expected[15] = ".....#####.......";
  EXPECT_EQ(rows, expected);
}

// Records where the control's painting left its canvas's pen.
class TProbeUpDown : public TppUpDown {
 public:
  using TppUpDown::TppUpDown;
  int paints = 0;
  TPoint penAfterPaint{-1, -1};
  TColor penColor = clNone;

 protected:
  void PaintOver() override {
    // Pen position and colour are set to values the arrows do not end with, so what is read after
    // the inherited painting must come from that painting.
    GetCanvas()->SetPenPos(TPoint{0, 0});
    GetCanvas()->GetPen()->SetColor(clRed);
    TppUpDown::PaintOver();
    ++paints;
    penAfterPaint = GetCanvas()->GetPenPos();
    penColor = GetCanvas()->GetPen()->GetColor();
  }
};

TEST_F(ppFormsTest, UpDownPaintsItsArrowsOverThePlatformsPainting) {
  TComponentPtr<TForm> form(new TForm(nullptr));
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  // The same edit size as in the bitmap test, so the up-down is again 17 x 20 and the expected
  // coordinates can be worked out from it.
  edit->SetBounds(0, 0, 60, 24);
  auto* upDown = new TProbeUpDown(edit);
  form->Show();
  upDown->Repaint();
  testkit::WaitUntil([&] { return upDown->paints > 0; });
  ASSERT_GT(upDown->paints, 0) << "the platform did not paint the control";
  // The last arrow line ends at (m + 3, Height - 5), drawn in black.
  EXPECT_EQ(upDown->penAfterPaint.X, 17 / 2 - 1 + 3);
  // With m = 17 / 2 - 1 = 7 the pen ends at (10, 15). Row 15 of the bitmap test is black in
  // columns 5 to 9: a line stops short of its end point, so the pen rests one column past the last
  // black pixel.
  EXPECT_EQ(upDown->penAfterPaint.Y, 20 - 5);
  EXPECT_EQ(upDown->penColor, clBlack);
}

}  // namespace

// ---- the engine's user interface on screen ----

namespace {

TEST_F(ppFormsTest, TheEngineGetsItsDialogsFromTheRegistryOnScreen) {
  // Linking the forms installs the window-backed user interface.
  ASSERT_EQ(&ppUserInterface(), &ppWindowUserInterface());
  // The last argument says whether a missing form is an error: false answers nullptr, true raises
  // the registry's message, as the next call shows.
  EXPECT_EQ(ppCreateDialog<IppPreviewer>(ppPreviewerClass, TppDialogOwner::None, false), nullptr);
  try {
    ppCreateDialog<IppCancelDialog>(ppCancelDialogClass, TppDialogOwner::None, true);
    FAIL() << "no error";
  } catch (const EFolianError& e) {
    EXPECT_EQ(e.Message(), "No form class registered for TppCustomCancelDialog");
  }
  ppRegisterForm(TppCustomPreviewer::StaticClass(), TFakePreview::StaticClass());
  ppRegisterForm(TppCustomCancelDialog::StaticClass(), TFakeCancelDialog::StaticClass());
  IppPreviewer* preview = ppCreateDialog<IppPreviewer>(ppPreviewerClass, TppDialogOwner::Application, false);
  ASSERT_NE(preview, nullptr);
  // The application owns the form, yet the test frees it here at the end. The interface pointer
  // belongs to the same object and must not be used after that.
  TComponentPtr<TComponent> form(preview->FormComponent());
  EXPECT_NE(dynamic_cast<TFakePreview*>(form.get()), nullptr);
  EXPECT_EQ(form->Owner(), Application());
  // The engine holds the form through its interface: what it sets there is the form's.
  preview->SetLanguageIndex(3);
  EXPECT_EQ(dynamic_cast<TFakePreview*>(form.get())->GetLanguageIndex(), 3);
  // A form of the wrong kind for what the engine asked is freed again.
  ppRegisterForm(TppCustomNoDataDialog::StaticClass(), TFakePreview::StaticClass());
  // Even with the last argument true this answers nullptr: a form class is registered, so the
  // lookup succeeds, and it is the form's type that does not fit.
  EXPECT_EQ(ppCreateDialog<IppNoDataDialog>(ppNoDataDialogClass, TppDialogOwner::None, true), nullptr);
  // And the abstract classes are known by name to what describes the engine.
  EXPECT_EQ(ppDialogClass("tppcustomprintdialog"), TppCustomPrintDialog::StaticClass());
}

TEST_F(ppFormsTest, TheScreensFormsBusyCursorAndLaterCalls) {
  TppUserInterface& ui = ppWindowUserInterface();
  TComponentPtr<TForm> form(new TForm(nullptr));
  std::vector<TComponent*> forms = ui.ScreenForms();
  // The form has not been shown, so the list covers hidden forms as well.
  EXPECT_NE(std::find(forms.begin(), forms.end(), form.get()), forms.end());

  const TCursor before = Screen()->GetCursor();
  // Busy calls nest. After two calls with true, the first false leaves the hourglass and the
  // second brings back the cursor saved above, so every true needs its matching false.
  ui.SetBusy(true);
  ui.SetBusy(true);
  EXPECT_EQ(Screen()->GetCursor(), crHourGlass);
  ui.SetBusy(false);
  EXPECT_EQ(Screen()->GetCursor(), crHourGlass) << "busy until the outer task ends";
  ui.SetBusy(false);
  EXPECT_EQ(Screen()->GetCursor(), before);

  Integer calls = 0;
  // The returned handle owns the call, so it has to be kept for as long as the call is wanted.
  std::unique_ptr<TppDelayedCall> later = ui.CallLater(20, [&] { ++calls; });
  EXPECT_EQ(later->GetInterval(), 20u);
  testkit::WaitUntil([&] { return calls > 0; });
  testkit::ProcessEvents(60);
  EXPECT_EQ(calls, 1) << "called once";
  // Freed before its time, a call never comes.
  std::unique_ptr<TppDelayedCall> cancelled = ui.CallLater(20, [&] { ++calls; });
  // Destroying the handle withdraws the call. The wait that follows is three times the 20 of the
  // interval, long enough for a stray call to show.
  cancelled.reset();
  testkit::ProcessEvents(60);
  EXPECT_EQ(calls, 1);
  // A call may free its own handle (a band's conversion stops its timer so).
  std::unique_ptr<TppDelayedCall> selfFreeing = ui.CallLater(5, [&] {
    // Counted before the handle is released. The call comes from the message loop, after the
    // assignment to selfFreeing, so the reset does find the handle there.
    ++calls;
    selfFreeing.reset();
  });
  testkit::WaitUntil([&] { return selfFreeing == nullptr; });
  EXPECT_EQ(calls, 2);
}

}  // namespace
