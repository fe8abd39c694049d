/*
 * Drives forms built from a text resource through reading, clicks, modal runs and destruction, and
 * checks message boxes and tab order as well. The classes named in the text have to be registered
 * before a form is read from it. Handler names in the text are matched to the methods registered
 * for the test form, so a click on a child control ends in a counter or an exception the tests can
 * observe. Message boxes are caught by a recorder that must exist before the code that shows them
 * runs.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/core/Conversions.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Forms.h"
#include "platform/internal/ControlImpl.h"
#include "platform/testkit/WindowTestKit.h"

namespace {

// A form whose published handlers the tests wire from a text resource.
class TGuiTestForm : public TForm {
  FOLIAN_CLASS(TGuiTestForm, TForm)

 public:
  explicit TGuiTestForm(TComponent* owner) : TForm(owner) {}
  // Counts before throwing, so a click whose handler fails is still counted.
  void PanelClick(TObject*) {
    ++clicks;
    if (!toThrow.empty()) throw EConvertError(toThrow);
  }
  void AbortClick(TObject*) { throw EAbort(); }
  void FormCreate(TObject*) { created = true; }
  // The answer goes back through the reference: false refuses the close and keeps a modal loop
  // running.
  void FormCloseQuery(TObject*, bool& canClose) { canClose = allowClose; }

  int clicks = 0;
  bool created = false;
  bool allowClose = true;
  std::string toThrow;
};

}  // namespace

// The strings are the names the resource text gives for OnClick, OnCreate and OnCloseQuery. A
// method has to be listed here to be found by name, and renaming one means changing the text too.
FOLIAN_IMPLEMENT_CLASS(TGuiTestForm, TForm, [](TClassBuilder<TGuiTestForm>& b) {
  b.Method("PanelClick", &TGuiTestForm::PanelClick);
  b.Method("AbortClick", &TGuiTestForm::AbortClick);
  b.Method("FormCreate", &TGuiTestForm::FormCreate);
  b.Method("FormCloseQuery", &TGuiTestForm::FormCloseQuery);
})

namespace {

// Area spans x from 10 to 110 and Quiet from 120 to 220, so a click on one cannot land on the
// other.
const char* kForm =
    "object GuiTestForm: TGuiTestForm\r\n"
    "  Left = 40\r\n"
    "  Top = 30\r\n"
    "  BorderStyle = bsSingle\r\n"
    "  Caption = 'Test form'\r\n"
    "  ClientHeight = 200\r\n"
    "  ClientWidth = 300\r\n"
    "  OnCloseQuery = FormCloseQuery\r\n"
    "  OnCreate = FormCreate\r\n"
    "  object Area: TCustomControl\r\n"
    "    Left = 10\r\n"
    "    Top = 20\r\n"
    "    Width = 100\r\n"
    "    Height = 50\r\n"
    "    OnClick = PanelClick\r\n"
    "  end\r\n"
    "  object Quiet: TCustomControl\r\n"
    "    Left = 120\r\n"
    "    Top = 20\r\n"
    "    Width = 100\r\n"
    "    Height = 50\r\n"
    "    OnClick = AbortClick\r\n"
    "  end\r\n"
    "end\r\n";

class Forms : public ::testing::Test {
 protected:
  void SetUp() override {
    Application()->Initialize();
    // The error box uses this title as its caption, which the exception test compares word for
    // word.
    Application()->SetTitle("Izracunajte ukupnu cenu kaljeve peci");
    RegisterClasses({TGuiTestForm::StaticClass(), TCustomControl::StaticClass()});
    // The cast holds because the class passed in is TGuiTestForm itself. The smart pointer takes
    // over the new form.
    form_.reset(static_cast<TGuiTestForm*>(testkit::CreateFormFromText(TGuiTestForm::StaticClass(), kForm)));
  }
  TComponentPtr<TGuiTestForm> form_;
};

TEST(FormsFreed, AWidgetOfAnotherRoomInTheFormGoesWithTheWindowOnly) {
  Application()->Initialize();
  TComponentPtr<TForm> form(new TForm(nullptr));
  // A child widget that is no control of the form (as the window layer
  // places its windows): freeing the form must leave it to the window.
  QPointer<QWidget> stranger = new QWidget(form->Impl()->Widget());
  form->Show();
  form.reset();
  // A QPointer turns null when its object is deleted, so this shows that the widget went with the
  // window and did not leak.
  EXPECT_TRUE(stranger.isNull());
}

TEST_F(Forms, ReadFromTextWithGeometryAndHandlers) {
  EXPECT_TRUE(form_->created) << "OnCreate after reading";
  EXPECT_EQ(form_->GetCaption(), "Test form");
  EXPECT_EQ(form_->GetClientWidth(), 300);
  EXPECT_EQ(form_->GetClientHeight(), 200);
  // The text gives the client size; the outer width adds the frame to it.
  EXPECT_EQ(form_->GetWidth(), 300 + form_->FrameWidth());
  auto* area = dynamic_cast<TControl*>(form_->FindComponent("Area"));
  ASSERT_TRUE(area);
  EXPECT_EQ(area->GetParent(), form_.get());
  // Bounds takes a width and a height, not a second corner, so the right edge is at 110 and the
  // bottom at 70.
  EXPECT_TRUE(area->BoundsRect() == Bounds(10, 20, 100, 50));
  form_->Show();
  testkit::ProcessEvents();
  testkit::Click(area);
  EXPECT_EQ(form_->clicks, 1);
}

TEST_F(Forms, AnExceptionInAHandlerShowsTheErrorBoxAndTheLoopGoesOn) {
  form_->Show();
  auto* area = dynamic_cast<TControl*>(form_->FindComponent("Area"));
  testkit::MessageBoxRecorder boxes;
  struct Case { std::string message, shown; };
  // A full stop is added after a message that ends in a letter, while one ending in a full stop, a
  // bracket or an exclamation mark is shown unchanged.
  const Case cases[] = {
      {"'abc' is not a valid floating point value", "'abc' is not a valid floating point value."},
      {"Floating point overflow", "Floating point overflow."},
      {"Already ends.", "Already ends."},
      {"Ends with a bracket)", "Ends with a bracket)"},
      {"Exclaims!", "Exclaims!"},
  };
  for (const auto& c : cases) {
    boxes.Clear();
    form_->toThrow = c.message;
    testkit::Click(area);
    // Stops the test here on a wrong count, since the lines below read the first element.
    ASSERT_EQ(boxes.Shown().size(), 1u) << c.message;
    EXPECT_EQ(boxes.Shown()[0].Text, c.shown);
    EXPECT_EQ(boxes.Shown()[0].Caption, "Izracunajte ukupnu cenu kaljeve peci");
    EXPECT_EQ(boxes.Shown()[0].Icon, miError);
    EXPECT_EQ(boxes.Shown()[0].Buttons, std::vector<TModalResult>{mrOk});
  }
  // The form still works after the errors; EAbort shows nothing.
  form_->toThrow.clear();
  boxes.Clear();
  testkit::Click(area);
  testkit::Click(dynamic_cast<TControl*>(form_->FindComponent("Quiet")));
  EXPECT_TRUE(boxes.Shown().empty());
  // Five throwing clicks and one plain click make 6. The click on Quiet runs AbortClick, which
  // does not count.
  EXPECT_EQ(form_->clicks, (int)std::size(cases) + 1);
}

TEST_F(Forms, ShowModalEndsWithTheModalResultAndAsksCloseQuery) {
  int tries = 0;
  // The form is closed from a timer while ShowModal runs its loop; the first
  // try is refused by OnCloseQuery.
  QTimer timer;
  // Tick 1 sets mrCancel with closing refused, so the loop goes on. Tick 2 allows the close and
  // sets mrOk, then stops the timer. Getting mrOk from ShowModal shows that the refused mrCancel
  // did not end the loop.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++tries;
    // Set before the modal result, so that the answer is ready whenever the close query comes.
    form_->allowClose = tries > 1;
    form_->SetModalResult(tries > 1 ? mrOk : mrCancel);
    if (tries > 1) timer.stop();
  });
  timer.start(10);
  EXPECT_EQ(form_->ShowModal(), mrOk);
  EXPECT_GE(tries, 2);
  EXPECT_FALSE(form_->GetVisible());
  form_->Show();
  // A form that is already visible cannot be shown modally; the call raises instead of starting a
  // loop.
  EXPECT_THROW(form_->ShowModal(), EInvalidOperation);
}

TEST_F(Forms, AHandlerMayFreeItsFormAndADisabledControlTakesNoClick) {
  form_->Show();
  auto* area = dynamic_cast<TControl*>(form_->FindComponent("Area"));
  area->SetEnabled(false);
  testkit::Click(area);
  EXPECT_EQ(form_->clicks, 0) << "a disabled control runs no OnClick";
  area->SetEnabled(true);
  // The handler will free the form, so the smart pointer must give it up first; otherwise the form
  // would be deleted a second time at the end of the test.
  TGuiTestForm* raw = form_.release();
  // Replaces the PanelClick handler that was wired from the text.
  area->SetOnClick([raw](TObject*) { raw->Free(); });
  testkit::Click(area);  // the form and the clicked control go inside the handler
  // Asks the screen's form count, because raw must not be touched once the form is freed.
  EXPECT_TRUE(testkit::WaitUntil([] { return Screen()->FormCount() == 0; }));
}

TEST_F(Forms, RunWithoutAMainFormReturnsAtOnce) {
  ASSERT_EQ(Application()->GetMainForm(), nullptr);  // forms read from text are not main forms
  Application()->Run();
  // Run came back for want of a main form, not because the application was told to terminate.
  EXPECT_FALSE(Application()->Terminated());
}

TEST(Dialogs, MessageDlgCaptionsAndButtons) {
  // The recorder answers each box with mrNo in place of a user.
  testkit::MessageBoxRecorder boxes([](const TMessageBoxRequest&) { return mrNo; });
  EXPECT_EQ(MessageDlg("Sure?", mtConfirmation, {mbYes, mbNo}), mrNo);
  // The scripted answer comes back as IDNO although this box offers only Retry and Cancel, so the
  // answer is not checked against the buttons.
  EXPECT_EQ(MessageBox("Retry?", "Cap", MB_RETRYCANCEL | MB_ICONWARNING), IDNO);
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_EQ(boxes.Shown()[0].Caption, "Confirm");
  EXPECT_EQ(boxes.Shown()[0].Buttons, (std::vector<TModalResult>{mrYes, mrNo}));
  EXPECT_EQ(boxes.Shown()[1].Icon, miWarning);
  EXPECT_EQ(boxes.Shown()[1].Buttons, (std::vector<TModalResult>{mrRetry, mrCancel}));
  // Compared with the earlier count because beeps from before this point may already be included.
  const Integer before = MessageBeepCount();
  MessageBeep();
  EXPECT_EQ(MessageBeepCount(), before + 1);
}

}  // namespace

namespace {

// A is read first but asks for place 2, when no other control exists yet, so the orders can only
// be settled once all the children are there. D gives no order and comes last, at 3.
TEST(FormsTabOrder, TabOrdersReadOutOfSequenceAreSortedAfterReading) {
  Application()->Initialize();
  // This test runs without the fixture, so it registers the classes itself.
  RegisterClasses({TGuiTestForm::StaticClass(), TCustomControl::StaticClass()});
  const char* text =
      "object F: TGuiTestForm\r\n"
      "  object A: TCustomControl\r\n    TabOrder = 2\r\n  end\r\n"
      "  object B: TCustomControl\r\n    TabOrder = 0\r\n  end\r\n"
      "  object C: TCustomControl\r\n    TabOrder = 1\r\n  end\r\n"
      "  object D: TCustomControl\r\n  end\r\n"
      "end\r\n";
  TComponentPtr<TCustomForm> form(testkit::CreateFormFromText(TGuiTestForm::StaticClass(), text));
  struct Case { const char* name; Integer order; };
  for (const Case& c : {Case{"B", 0}, Case{"C", 1}, Case{"A", 2}, Case{"D", 3}})
    EXPECT_EQ(dynamic_cast<TWinControl*>(form->FindComponent(c.name))->GetTabOrder(), c.order) << c.name;
}

}  // namespace
