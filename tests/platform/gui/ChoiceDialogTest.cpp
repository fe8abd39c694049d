// The settings dialog, driven as a user does: each setting a labelled
// drop-down list showing its current choice; OK answers the choices made,
// Cancel leaves them as they were.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Dialogs.h"
#include "tests/platform/gui/ModalWatchdog.h"

namespace {

// What the user saw of one drop-down list.
struct TSeenSetting {
  std::string Label;
  std::vector<std::string> Items;
  // The value -2 is neither a list position nor the -1 Qt reports for no current item, so a field
  // that was never filled in cannot pass for a real reading.
  int Current = -2;
};

TEST(ChoiceDialog, ShowsEachSettingWithItsChoiceAndAnswersWhatWasChosen) {
  EnsureGuiSystem();
  struct Case {
    const char* What;
    QDialogButtonBox::StandardButton Press;
    bool Answer;
    std::vector<Integer> Indexes;  // after the dialog
  };
  // Both cases make the same picks. Only OK writes positions 2 and 1 back; Cancel must leave the
  // starting 0 and -1.
  const Case cases[] = {
      {"OK", QDialogButtonBox::Ok, true, {2, 1}},
      {"Cancel", QDialogButtonBox::Cancel, false, {0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<TChoiceSetting> settings = {{"Paper", {"A4", "Letter", "A5"}, 0},
                                            {"Source", {"Automatic", "Manual"}, -1}};
    std::string title;
    std::vector<TSeenSetting> seen;
    // ChoiceDialog blocks until its window closes, so the user's part is queued beforehand and
    // runs inside the dialog's own event loop. The captured locals outlive that call.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      title = dialog->windowTitle().toStdString();
      auto* form = qobject_cast<QFormLayout*>(dialog->layout());
      for (const char* name : {"Paper", "Source"}) {
        auto* box = dialog->findChild<QComboBox*>(name);
        // A missing list or layout is skipped without dereferencing it; the size check after the
        // dialog then reports it.
        if (!box || !form) continue;
        TSeenSetting s;
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(box))) s.Label = label->text().toStdString();
        for (int i = 0; i < box->count(); ++i) s.Items.push_back(box->itemText(i).toStdString());
        s.Current = box->currentIndex();
        seen.push_back(s);
      }
      // The user picks A5 and Manual, then presses the button.
      if (auto* paper = dialog->findChild<QComboBox*>("Paper")) paper->setCurrentIndex(2);
      if (auto* source = dialog->findChild<QComboBox*>("Source")) source->setCurrentIndex(1);
      if (auto* buttons = dialog->findChild<QDialogButtonBox*>()) buttons->button(c.Press)->click();
    });
    // Never hang on a dialog nobody found.
    guitest::TModalWatchdog neverHang([] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    EXPECT_EQ(ChoiceDialog("Office Properties", settings), c.Answer);
    EXPECT_EQ(title, "Office Properties");
    // This has to be fatal, because the lines below index both entries.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Label, "Paper:");
    EXPECT_EQ(seen[0].Items, (std::vector<std::string>{"A4", "Letter", "A5"}));
    EXPECT_EQ(seen[0].Current, 0);
    EXPECT_EQ(seen[1].Label, "Source:");
    EXPECT_EQ(seen[1].Items, (std::vector<std::string>{"Automatic", "Manual"}));
    EXPECT_EQ(seen[1].Current, -1);
    EXPECT_EQ(settings[0].Index, c.Indexes[0]);
    EXPECT_EQ(settings[1].Index, c.Indexes[1]);
  }
}

TEST(ChoiceDialog, AHookAnswersInsteadOfAWindow) {
  std::string asked;
  // The hook gets the caller's own vector by reference, so the index it sets shows up in
  // `settings`, and its return value becomes the answer of ChoiceDialog.
  TChoiceDialogHook previous = SetChoiceDialogHook([&](const std::string& aTitle, std::vector<TChoiceSetting>& s) {
    asked = aTitle;
    s[0].Index = 1;
    return true;
  });
  std::vector<TChoiceSetting> settings = {{"Paper", {"A4", "Letter"}, 0}};
  EXPECT_TRUE(ChoiceDialog("Hooked", settings));
  // The hook refers to the local `asked`, so the previous one goes back before this test ends.
  SetChoiceDialogHook(previous);
  EXPECT_EQ(asked, "Hooked");
  EXPECT_EQ(settings[0].Index, 1);
}

}  // namespace
