// The "every control" form read from its text form and shown offscreen: each
// control's class, bounds, font and colour, and the Qt widget behind it
// (found by the component's name under the form's window) placed, sized,
// coloured and lettered to match.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QScrollArea>
#include <QWidget>
#include <QWindow>
#include <string>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "platform/io/Streams.h"
#include "platform/testkit/WindowTestKit.h"
#include "platform/internal/CanvasQt.h"
#include "platform/internal/ControlImpl.h"
#include "tests/TestData.h"

namespace {

constexpr TColor kParent = -1;  // not checked: the control takes what its parent has

// One row of expectations, shared by the tests of bounds, widget places, visibility and colours.
// The place is relative to the parent named in the row, not to the form: CheckBox2 at 12, 24
// inside GroupBox1 at 190, 128 lies at 202, 152 in the form.
struct ControlCase {
  const char* name;
  const char* className;
  const char* parent;
  Integer left, top, width, height;
  // When set, the row's width and height are not compared; the control must only be larger than
  // zero both ways, since measured text varies with the font.
  bool autoSized;  // the width and height follow the text
  // Expected both of the control's own colour property and of the Window role in its widget's
  // palette.
  TColor color;
  // Whether the control can be seen, which is not its Visible property. Label2 has false here
  // because its page, TabSheet2, is not the active one, yet its GetVisible() must still be true.
  bool shownOnScreen;
};

// As the text form lays them out; colours the ones the form gives or the
// class's default.
const std::vector<ControlCase> kControls = {
    {"Label1", "TLabel", "AllControlsForm", 8, 12, 120, 16, false, clMoneyGreen, true},
    {"Edit1", "TEdit", "AllControlsForm", 8, 36, 150, 21, false, clSkyBlue, true},
    {"Button1", "TButton", "AllControlsForm", 168, 34, 90, 25, false, clBtnFace, true},
    {"CheckBox1", "TCheckBox", "AllControlsForm", 8, 68, 120, 17, false, clMoneyGreen, true},
    {"RadioButton1", "TRadioButton", "AllControlsForm", 136, 68, 120, 17, false, clMoneyGreen, true},
    {"RadioGroup1", "TRadioGroup", "AllControlsForm", 8, 96, 170, 90, false, clMoneyGreen, true},
    {"ComboBox1", "TComboBox", "AllControlsForm", 190, 96, 150, 21, false, clWindow, true},
    {"GroupBox1", "TGroupBox", "AllControlsForm", 190, 128, 180, 58, false, clMoneyGreen, true},
    {"CheckBox2", "TCheckBox", "GroupBox1", 12, 24, 150, 17, false, clMoneyGreen, true},
    {"Panel1", "TPanel", "AllControlsForm", 400, 12, 228, 50, false, clCream, true},
    {"ScrollBox1", "TScrollBox", "AllControlsForm", 400, 72, 228, 114, false, clBtnFace, true},
    {"Button2", "TButton", "ScrollBox1", 8, 8, 120, 25, false, clBtnFace, true},
    {"PageControl1", "TPageControl", "AllControlsForm", 8, 196, 300, 150, false, clBtnFace, true},
    {"Memo1", "TMemo", "TabSheet1", 8, 8, 200, 80, false, clWindow, true},
    {"Label2", "TLabel", "TabSheet2", 8, 8, 64, 13, true, clBtnFace, false},
    {"Image1", "TImage", "AllControlsForm", 320, 196, 32, 32, false, kParent, true},
    {"ListBox1", "TListBox", "AllControlsForm", 320, 240, 120, 106, false, clWindow, true},
    {"TreeView1", "TTreeView", "AllControlsForm", 452, 196, 176, 150, false, clWindow, true},
    {"Edit3", "TEdit", "AllControlsForm", 8, 356, 65, 21, false, clWindow, true},
    {"UpDown1", "TUpDown", "AllControlsForm", 73, 356, 16, 21, false, clBtnFace, true},
    {"StatusBar1", "TStatusBar", "AllControlsForm", 0, 401, 640, 19, false, clBtnFace, true},
};

// One row of font expectations. The name is looked up among the form's components, except for the
// form's own name, which stands for the form itself.
struct FontCase {
  const char* name;  // the control
  const char* face;
  // Compared with the family Qt really matched, so these rows depend on the fonts installed and on
  // how the requested face is substituted.
  const char* installedFace;  // what the face resolves to on this system
  // Negative, as a character height in pixels: the widget's font must have the negated value as
  // its pixel size, so -11 goes with 11 pixels.
  Integer height;
  TFontStyles style;
  TColor color;
};

// The form's font, and the controls with their own.
const std::vector<FontCase> kFonts = {
    {"AllControlsForm", "MS Sans Serif", "Carlito", -11, {}, clWindowText},
    {"Label1", "MS Sans Serif", "Carlito", -13, {fsBold}, clRed},
    {"Memo1", "Courier New", "Liberation Mono", -12, {}, clNavy},
    // These take the form's font.
    {"Edit1", "MS Sans Serif", "Carlito", -11, {}, clWindowText},
    {"Button1", "MS Sans Serif", "Carlito", -11, {}, clWindowText},
    {"RadioGroup1", "MS Sans Serif", "Carlito", -11, {}, clWindowText},
    {"CheckBox2", "MS Sans Serif", "Carlito", -11, {}, clWindowText},
    {"Label2", "MS Sans Serif", "Carlito", -11, {}, clWindowText},
    {"StatusBar1", "MS Sans Serif", "Carlito", -11, {}, clWindowText},
};

// The string gets its full length first, because ReadBuffer writes into memory that must already
// be there. The bytes are taken as they are, without any conversion of line ends.
std::string ReadFile(const std::string& path) {
  TFileStream file(path, fmOpenRead);
  std::string text(static_cast<size_t>(file.GetSize()), '\0');
  file.ReadBuffer(text.data(), file.GetSize());
  return text;
}

// googletest builds a new fixture for each test, so a test may change the form without the next
// one seeing it. State outside the form, such as the file dialog hook, is not renewed and has to
// be put back by the test that changes it.
class AllControlsForm : public ::testing::Test {
 protected:
  // The application is initialised before the form is made, since the form brings Qt widgets with
  // it. A failed ASSERT here keeps the test's body from running at all.
  void SetUp() override {
    Application()->Initialize();
    // The form is created as a plain TForm, so there are no fields for its controls; the tests
    // reach them by name through FindComponent.
    form_.reset(testkit::CreateFormFromText(TForm::StaticClass(), ReadFile(std::string(FOLIAN_TEST_DATA) + "/gui/AllControls.dfm")));
    form_->Show();
    ASSERT_TRUE(testkit::WaitUntil([this] {
      // The window handle is null until Qt has created the native window, so it is tested before
      // it is asked whether it is exposed.
      const QWindow* window = Window()->windowHandle();
      return window && window->isExposed();
    })) << "the form did not show";
  }

  // Answers null both for a missing component and for one that is no control, such as a timer. The
  // failure is recorded with EXPECT because ASSERT cannot be used in a function that returns a
  // value; the loops over kControls then go on with the next row.
  TControl* Control(const char* name) const {
    auto* c = dynamic_cast<TControl*>(form_->FindComponent(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  QWidget* Window() const { return form_->Impl()->Widget(); }

  // Where a control's client area starts, in the form's client coordinates:
  // each parent's Left/Top, plus the frame a scroll box keeps round its
  // scrolled surface.
  QPoint ClientOrigin(const TWinControl* c) const {
    // The recursion ends at the form, so the control passed in must be the form or lie somewhere
    // below it.
    if (c == form_.get()) return {0, 0};
    QPoint p = ClientOrigin(c->GetParent()) + QPoint(c->GetLeft(), c->GetTop());
    // A scroll box's children sit on the inner surface, not on the scroll area's own widget, so
    // the surface's offset is added. With a frame of 1 pixel, ScrollBox1 at 400, 72 has its client
    // origin at 401, 73, and Button2 at 8, 8 is expected at 409, 81.
    if (auto* area = qobject_cast<QScrollArea*>(c->Impl()->Widget()))
      p += area->widget()->mapTo(area, QPoint(0, 0));
    return p;
  }

  TComponentPtr<TCustomForm> form_;
};

// The same facts are checked twice, on the form's properties and on its Qt window, so that a
// property which is stored but never passed on shows up.
TEST_F(AllControlsForm, FormWindowHasItsPlaceSizeAndColour) {
  EXPECT_EQ(form_->ClassName(), "TForm");
  EXPECT_EQ(form_->GetText(), "All controls");
  EXPECT_EQ(form_->GetBorderStyle(), bsSingle);
  EXPECT_EQ(form_->GetColor(), clMoneyGreen);
  EXPECT_EQ(form_->GetLeft(), 100);
  EXPECT_EQ(form_->GetTop(), 80);
  EXPECT_EQ(form_->GetClientWidth(), 640);
  EXPECT_EQ(form_->GetClientHeight(), 420);
  QWidget* w = Window();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isWindow());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->objectName(), "AllControlsForm");
  EXPECT_EQ(w->windowTitle(), "All controls");
  EXPECT_EQ(w->pos(), QPoint(100, 80));
  // Qt's size() leaves out the window frame, so it is the client size that must match.
  EXPECT_EQ(w->size(), QSize(640, 420));
  EXPECT_EQ(w->palette().color(QPalette::Window), QColor(192, 220, 192));
}

// Compares the controls' own properties with the table and then covers the components that have no
// row. The total at the end is the 21 rows plus 5: Timer1, the two tab sheets and the two file
// dialogs. A component added to the form therefore needs a row here, or a check of its own and a
// larger number.
TEST_F(AllControlsForm, EveryControlHasItsClassParentAndBounds) {
  for (const ControlCase& k : kControls) {
    SCOPED_TRACE(k.name);
    TControl* c = Control(k.name);
    // Control() has already recorded the failure, so the remaining rows are still checked.
    if (!c) continue;
    EXPECT_EQ(c->ClassName(), k.className);
    // Fatal, because the next line goes through the parent.
    ASSERT_NE(c->GetParent(), nullptr);
    EXPECT_EQ(c->GetParent()->GetName(), k.parent);
    EXPECT_EQ(c->Owner(), form_.get());
    EXPECT_EQ(c->GetLeft(), k.left);
    EXPECT_EQ(c->GetTop(), k.top);
    if (k.autoSized) {
      EXPECT_GT(c->GetWidth(), 0);
      EXPECT_GT(c->GetHeight(), 0);
    } else {
      EXPECT_EQ(c->GetWidth(), k.width);
      EXPECT_EQ(c->GetHeight(), k.height);
    }
  }
  // The timer is a component without a window; the tab sheets fill the page
  // control below its tabs.
  auto* timer = dynamic_cast<TTimer*>(form_->FindComponent("Timer1"));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->GetInterval(), 500u);
  EXPECT_TRUE(timer->GetEnabled());
  for (const char* name : {"TabSheet1", "TabSheet2"}) {
    SCOPED_TRACE(name);
    auto* sheet = dynamic_cast<TTabSheet*>(form_->FindComponent(name));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetParent()->GetName(), "PageControl1");
    EXPECT_EQ(sheet->GetLeft(), 0);
    // The height of the tab row depends on font and style, so only a range is required. The sheet
    // must still end at the page control's bottom edge: with a top of 24 its height has to be 126,
    // which makes 150.
    EXPECT_GE(sheet->GetTop(), 15);  // below a row of tabs
    EXPECT_LE(sheet->GetTop(), 40);
    EXPECT_EQ(sheet->GetWidth(), 300);
    EXPECT_EQ(sheet->GetTop() + sheet->GetHeight(), 150);
  }
  // Every component of the form was checked above or in the file dialogs'
  // test.
  EXPECT_EQ(form_->ComponentCount(), static_cast<Integer>(kControls.size()) + 5);
}

TEST_F(AllControlsForm, FileDialogsAreReadWithTheirSettingsAndAnswerThroughTheHook) {
  auto* open = dynamic_cast<TOpenDialog*>(form_->FindComponent("OpenDialog1"));
  auto* save = dynamic_cast<TSaveDialog*>(form_->FindComponent("SaveDialog1"));
  ASSERT_NE(open, nullptr);
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(open->ClassName(), "TOpenDialog");
  EXPECT_EQ(save->ClassName(), "TSaveDialog");
  EXPECT_EQ(open->Owner(), form_.get());
  EXPECT_EQ(open->GetFilter(), "Report templates|*.rtm|All files|*.*");
  EXPECT_EQ(open->GetTitle(), "Open a template");
  EXPECT_TRUE(open->GetOptions().Contains(ofFileMustExist));
  EXPECT_EQ(save->GetDefaultExt(), "pdf");
  EXPECT_EQ(save->GetFilterIndex(), 1);
  EXPECT_TRUE(save->GetOptions().Contains(ofOverwritePrompt));

  std::vector<bool> asked;
  std::string answer = "/tmp/quote.pdf";
  // One hook serves both dialog classes and learns from isSave which kind is asking. It captures
  // local variables by reference, so it must not stay installed after this test; the ASSERTs that
  // could leave early all stand before it is set.
  auto old = TOpenDialog::SetHook([&](TOpenDialog&, bool isSave) {
    asked.push_back(isSave);
    return answer;
  });
  EXPECT_TRUE(save->Execute());
  EXPECT_EQ(save->GetFileName(), "/tmp/quote.pdf");
  // The hook's empty answer counts as Cancel: Execute returns false and the name chosen before
  // stays.
  answer.clear();  // Cancel keeps the file name
  EXPECT_FALSE(save->Execute());
  EXPECT_EQ(save->GetFileName(), "/tmp/quote.pdf");
  EXPECT_FALSE(open->Execute());
  // Two save dialogs and then one open dialog, in the order they were executed.
  EXPECT_EQ(asked, (std::vector<bool>{true, true, false}));
  TOpenDialog::SetHook(std::move(old));
}

TEST_F(AllControlsForm, EveryWidgetIsFoundByNameUnderTheFormWindowAtTheControlsPlace) {
  QWidget* window = Window();
  // The tab sheets have no row in kControls because their top and height depend on the tab row, so
  // they are added here by hand.
  std::vector<std::pair<const char*, const char*>> all;
  for (const ControlCase& k : kControls) all.emplace_back(k.name, k.parent);
  all.emplace_back("TabSheet1", "PageControl1");
  all.emplace_back("TabSheet2", "PageControl1");
  for (const auto& [name, parentName] : all) {
    SCOPED_TRACE(name);
    TControl* c = Control(name);
    if (!c) continue;
    // findChild searches the whole tree below the window by object name, so nested controls are
    // found as well.
    QWidget* byName = window->findChild<QWidget*>(name);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName, c->Impl()->Widget());
    EXPECT_TRUE(window->isAncestorOf(byName));
    EXPECT_EQ(byName->window(), window);
    // The way back from widget to control must lead to the same object.
    EXPECT_EQ(ControlOfWidget(byName), c);
    EXPECT_EQ(byName->size(), QSize(c->GetWidth(), c->GetHeight()));
    const QPoint expected = ClientOrigin(c->GetParent()) + QPoint(c->GetLeft(), c->GetTop());
    // mapTo adds up the offsets through the parent widgets and needs nothing to be visible, so
    // Label2 on the hidden page is checked too.
    EXPECT_EQ(byName->mapTo(window, QPoint(0, 0)), expected);
    // Its parent control's widget holds it.
    EXPECT_TRUE(c->GetParent()->Impl()->Widget()->isAncestorOf(byName));
  }
  // A scroll box keeps only a thin frame round its surface.
  auto* area = qobject_cast<QScrollArea*>(Control("ScrollBox1")->Impl()->Widget());
  ASSERT_NE(area, nullptr);
  const QPoint inset = area->widget()->mapTo(area, QPoint(0, 0));
  EXPECT_GE(inset.x(), 0);
  EXPECT_LE(inset.x(), 3);
  // The frame's thickness is left open between 0 and 3 pixels, but it must be the same at the left
  // and at the top.
  EXPECT_EQ(inset.x(), inset.y());
  // Its surface grows to hold the children at their own bounds (they are read
  // with default bounds first).
  EXPECT_GE(area->widget()->width(), 8 + 120);
  EXPECT_GE(area->widget()->height(), 8 + 25);
}

// Tells three things apart: the Visible property, which is true for all rows, Showing(), which
// also depends on the parents, and the visibility of the Qt widget, which must agree with
// Showing().
TEST_F(AllControlsForm, OnlyTheActivePageAndTheControlsOutsideThePagesAreShown) {
  for (const ControlCase& k : kControls) {
    SCOPED_TRACE(k.name);
    if (TControl* c = Control(k.name)) {
      EXPECT_TRUE(c->GetVisible());
      EXPECT_EQ(c->Showing(), k.shownOnScreen);
      EXPECT_EQ(c->Impl()->Widget()->isVisible(), k.shownOnScreen);
    }
  }
  EXPECT_TRUE(Control("TabSheet1")->Impl()->Widget()->isVisible());
  EXPECT_FALSE(Control("TabSheet2")->Impl()->Widget()->isVisible());
}

TEST_F(AllControlsForm, ColoursReachTheWidgets) {
  for (const ControlCase& k : kControls) {
    if (k.color == kParent) continue;
    SCOPED_TRACE(k.name);
    TControl* c = Control(k.name);
    if (!c) continue;
    EXPECT_EQ(c->GetColor(), k.color);
    const QPalette pal = c->Impl()->Widget()->palette();
    EXPECT_EQ(pal.color(QPalette::Window), ToQColor(k.color));
    // Check boxes and radio buttons draw their box in the window colour
    // whatever colour surrounds it.
    const std::string cls = k.className;
    const bool boxed = cls == "TCheckBox" || cls == "TRadioButton";
    // CheckBox1, for example, has money green as its Window colour but clWindow as its Base, while
    // Edit1 has sky blue for both.
    EXPECT_EQ(pal.color(QPalette::Base), ToQColor(boxed ? clWindow : k.color));
  }
  // The group's own row expects money green as its Base; the three buttons inside it are separate
  // widgets and follow the rule for radio buttons.
  auto* group = static_cast<TRadioGroup*>(Control("RadioGroup1"));
  for (Integer i = 0; i < 3; ++i)
    EXPECT_EQ(group->ButtonWidget(i)->palette().color(QPalette::Base), ToQColor(clWindow)) << i;
  // The colours the form names, as RGB.
  EXPECT_EQ(ColorToRGB(clMoneyGreen), 0xC0DCC0);
  // Red and blue differ here, so swapped channels would be noticed; money green, with C0 for both,
  // could not show that.
  EXPECT_EQ(ToQColor(clSkyBlue), QColor(166, 202, 240));
  EXPECT_EQ(ToQColor(clCream), QColor(255, 251, 240));
}

TEST_F(AllControlsForm, FontsReachTheWidgets) {
  for (const FontCase& k : kFonts) {
    SCOPED_TRACE(k.name);
    // FindComponent searches the components the form owns, and the form is not among them, so its
    // own row takes the form directly.
    auto* c = dynamic_cast<TControl*>(std::string(k.name) == "AllControlsForm" ? form_.get()
                                                                                 : form_->FindComponent(k.name));
    ASSERT_NE(c, nullptr);
    const TFont* f = c->GetFont();
    EXPECT_EQ(f->GetName(), k.face);
    EXPECT_EQ(f->GetHeight(), k.height);
    EXPECT_EQ(f->GetStyle(), k.style);
    EXPECT_EQ(f->GetColor(), k.color);
    const QWidget* w = c->Impl()->Widget();
    // QFontInfo describes the font Qt actually uses, whereas the QFont only repeats what was
    // requested.
    const QFontInfo info(w->font());
    EXPECT_EQ(info.family(), k.installedFace);
    EXPECT_EQ(info.pixelSize(), -k.height);
    EXPECT_EQ(info.bold(), k.style.Contains(fsBold));
    EXPECT_EQ(info.italic(), k.style.Contains(fsItalic));
    EXPECT_EQ(w->palette().color(QPalette::WindowText), ToQColor(k.color));
  }
}

// The static_casts rely on the classes that the kControls rows name for these controls.
TEST_F(AllControlsForm, ContentsComeFromTheForm) {
  EXPECT_EQ(Control("Label1")->GetText(), "Bold red label");
  EXPECT_EQ(Control("Edit1")->GetText(), "Sky blue edit");
  EXPECT_EQ(Control("Button1")->GetText(), "Press me");
  EXPECT_TRUE(static_cast<TCheckBox*>(Control("CheckBox1"))->GetChecked());
  EXPECT_FALSE(static_cast<TCheckBox*>(Control("CheckBox2"))->GetChecked());
  EXPECT_TRUE(static_cast<TRadioButton*>(Control("RadioButton1"))->GetChecked());

  auto* group = static_cast<TRadioGroup*>(Control("RadioGroup1"));
  // Fatal, since the lines below fetch items and buttons by index up to 2.
  ASSERT_EQ(group->GetItems()->GetCount(), 3);
  EXPECT_EQ(group->GetItems()->Get(2), "Third");
  EXPECT_EQ(group->GetItemIndex(), 0);
  for (Integer i = 0; i < 3; ++i) {
    QWidget* b = group->ButtonWidget(i);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(Window()->isAncestorOf(b));
    // Each button lies inside the group box, below its caption.
    const QRect r(b->mapTo(group->Impl()->Widget(), QPoint(0, 0)), b->size());
    // The rectangle is RadioGroup1's size from kControls, moved to the group's own coordinates;
    // the two must be changed together.
    EXPECT_TRUE(QRect(0, 0, 170, 90).contains(r)) << i;
    EXPECT_GE(r.top(), 10) << i;
  }

  auto* combo = static_cast<TComboBox*>(Control("ComboBox1"));
  EXPECT_EQ(combo->GetItems()->GetCount(), 3);
  EXPECT_EQ(combo->GetText(), "Banana");
  EXPECT_EQ(combo->GetItemIndex(), 1);

  auto* memo = static_cast<TMemo*>(Control("Memo1"));
  ASSERT_EQ(memo->GetLines()->GetCount(), 2);
  EXPECT_EQ(memo->GetLines()->Get(1), "Second line");
  EXPECT_EQ(static_cast<TListBox*>(Control("ListBox1"))->GetItems()->GetCount(), 3);

  auto* pages = static_cast<TPageControl*>(Control("PageControl1"));
  EXPECT_EQ(pages->GetStyle(), tsFlatButtons);
  EXPECT_EQ(pages->PageCount(), 2);
  EXPECT_EQ(pages->GetActivePage()->GetName(), "TabSheet1");
  EXPECT_EQ(pages->Pages(1)->GetText(), "Second page");

  auto* image = static_cast<TImage*>(Control("Image1"));
  ASSERT_NE(image->GetPicture()->GetGraphic(), nullptr);
  EXPECT_EQ(image->GetPicture()->GetGraphic()->ClassName(), "TBitmap");
  // The picture keeps its own 16 by 16 pixels although the control is 32 by 32; Stretch affects
  // the drawing, not the picture's size.
  EXPECT_EQ(image->GetPicture()->GetWidth(), 16);
  EXPECT_EQ(image->GetPicture()->GetHeight(), 16);
  EXPECT_TRUE(image->GetStretch());

  auto* upDown = static_cast<TUpDown*>(Control("UpDown1"));
  // The associate is another control of the same form, so the link must lead to the very object
  // that is found by name. The edit's text then has to agree with the position, 5.
  EXPECT_EQ(upDown->GetAssociate(), Control("Edit3"));
  EXPECT_EQ(upDown->GetPosition(), 5);
  EXPECT_EQ(Control("Edit3")->GetText(), "5");

  auto* status = static_cast<TStatusBar*>(Control("StatusBar1"));
  // Aligned to the bottom, the bar's row follows from the form's client area: a top of 401 and a
  // height of 19 make 420, at the full width of 640.
  EXPECT_EQ(status->GetAlign(), alBottom);
  ASSERT_EQ(status->GetPanels()->Count(), 2);
  EXPECT_EQ(status->GetPanels()->Items(0)->GetText(), "Ready");
  EXPECT_EQ(status->GetPanels()->Items(1)->GetWidth(), 150);
}

}  // namespace
