// One quote from the first step to the closing step and the restart,
// driven with clicks and typed characters only, with a picture of each step
// saved beside the test program (wizard-screens/stepN.png), or in the folder
// FOLIAN_SCREENS_DIR names (the run under a real X server uses it).
#include <cstdlib>
#include <filesystem>

#include "tests/app/WizardTesting.h"

namespace {

using wiz::Wizard;

std::string ScreenshotPath(int step) {
  const char* chosen = std::getenv("FOLIAN_SCREENS_DIR");
  const std::filesystem::path dir =
      chosen && *chosen ? std::filesystem::path(chosen)
                        : std::filesystem::path(Application()->ExeName()).parent_path() / "wizard-screens";
  std::filesystem::create_directories(dir);
  return (dir / ("step" + std::to_string(step) + ".png")).string();
}

void Screenshot(TForm1& f, int step) {
  const std::string path = ScreenshotPath(step);
  ASSERT_TRUE(testkit::SaveScreenshot(&f, path)) << path;
  QImage image(QString::fromStdString(path));
  EXPECT_EQ(image.width(), 668);
  EXPECT_EQ(image.height(), 643);
}

TEST_F(Wizard, OneQuoteFromStartToRestart) {
  struct Value { TEdit* e; const char* text; };
  auto expect = [](std::initializer_list<Value> values) {
    for (const Value& v : values) EXPECT_EQ(v.e->GetText(), v.text) << v.e->GetName();
  };

  // Step 1: "2 x 2 x 4", STANDARD, Orah; installation stays accepted.
  ChooseSize(0);
  ClickItem(F().RadioGroup1, 0);
  ClickItem(F().RadioGroup2, 0);
  expect({{F().Edit1, "48"}, {F().Edit3, "475"}, {F().Edit2, "22800"}, {F().Edit37, "400"}});
  Screenshot(F(), 1);
  Click(F().Button1);

  // Step 2: doors 1 and 3.
  Click(F().CheckBox1);
  Click(F().CheckBox3);
  expect({{F().Edit9, "9000"}, {F().Edit11, "4700"}, {F().Edit14, "13700"}});
  Screenshot(F(), 2);
  Click(F().Button1);

  // Step 3: a wrong key first (the field becomes "0"), then 3 pieces of
  // row 1 ("03") and 2 of row 36.
  Type(F().kol1, "x3");
  Retype(F().kol36, "2");
  Click(F().Button4);
  expect({{F().kol1, "03"}, {F().kol36, "2"}, {F().cena, "2258"}});
  Screenshot(F(), 3);
  Click(F().Button1);

  // Step 4: a glazed pipe of 30 cm and one grate.
  ClickItem(F().RadioGroup3, 0);
  ClickItem(F().RadioGroup4, 0);
  Retype(F().kol52, "1");
  Click(F().Button6);
  expect({{F().cenaDC, "1100"}, {F().cena_2, "700"}});
  Screenshot(F(), 4);
  Click(F().Button1);

  // The closing step.
  expect({{F().dimenzija, "2 x 2 x 4"}, {F().kaljevi, "22800"}, {F().vrata, "13700"}, {F().samot, "2258"},
          {F().dimne_cevi, "1100"}, {F().materijal, "700"}, {F().montaza, "19200"},
          {F().Edit100, "34371.186440678"}, {F().Edit89, "6186.81355932204"}, {F().Edit94, "59758"}});
  EXPECT_TRUE(F().Label58->GetVisible());
  EXPECT_FALSE(F().Label62->GetVisible());
  EXPECT_EQ(F().Button1->GetCaption(), "Pocetak");
  Screenshot(F(), 5);

  // The restart: step 1 as at start.
  Click(F().Button1);
  EXPECT_EQ(F().PageControl1->GetActivePage(), F().TabSheet1);
  EXPECT_EQ(F().dimenzije_peci->GetText(), "Izaberite dimenziju kaljeve peci");
  expect({{F().Edit1, "0"}, {F().Edit2, "0"}, {F().Edit3, "0"}, {F().Edit9, "0"}, {F().Edit11, "0"},
          {F().Edit14, "0"}, {F().kol1, "0"}, {F().kol36, "0"}, {F().kol52, "0"}, {F().cenaDC, "0"}});
  // With the installation accepted all along, its amount stays until the
  // closing step computes it again.
  EXPECT_EQ(F().montaza->GetText(), "19200");
  EXPECT_FALSE(F().Button1->GetEnabled());
  EXPECT_FALSE(F().Button3->GetEnabled());
  EXPECT_EQ(TabBar()->count(), 1);
  EXPECT_EQ(TabBar()->tabText(0).toStdString(), "KORAK 1");
}

}  // namespace
