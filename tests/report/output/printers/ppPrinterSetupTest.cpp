// Page definition and printer setup: defaults by locale, the write rules,
// the veto and the notices, unit conversions, copying and comparing, and the
// stream form.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/FormatSettings.h"
#include "platform/io/Streams.h"
#include "platform/printing/Spooler.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/ObjectText.h"
#include "platform/testkit/WindowTestKit.h"
#include "report/model/ppRelatv.h"
#include "report/output/printers/ppPrinterList.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "tests/TestSupport.h"
#include "tests/report/model/ModelTestSupport.h"
#include "tests/report/output/printers/OfficeSpooler.h"

namespace {

// A report object that carries a printer setup, as reports and pages do.
class TSetupOwner : public TppRelative {
  FOLIAN_CLASS(TSetupOwner, TppRelative)

 public:
  // The setup is given this object as its owner. That link lets the owner's reading and loading
  // states silence the setup, as TheOwnersReadingSilencesTheSetupAndHoldsLegacyPaperSizes relies
  // on.
  explicit TSetupOwner(TComponent* aOwner)
      : TppRelative(aOwner), setup_(std::make_unique<TppPrinterSetup>(this)) {}
  TppPrinterSetup* GetPrinterSetup() const { return setup_.get(); }
  // Copies the settings into the setup held here instead of taking over the pointer. The caller
  // keeps its object, and a pointer got from GetPrinterSetup stays good for the owner's life.
  void SetPrinterSetup(TppPrinterSetup* aValue) { setup_->Assign(aValue); }

 private:
  std::unique_ptr<TppPrinterSetup> setup_;
};

}  // namespace

// The name given here is the prefix in the stream form, so the texts below say
// "PrinterSetup.Copies" and the like. Renaming it breaks each of those literals.
FOLIAN_IMPLEMENT_CLASS(TSetupOwner, TppRelative, [](TClassBuilder<TSetupOwner>& b) {
  b.Property("PrinterSetup", &TSetupOwner::GetPrinterSetup, &TSetupOwner::SetPrinterSetup);
})

namespace {

// Sets the locale's decimal separator for one test.
class DecimalSeparatorScope {
 public:
  // The whole settings record is copied before the body changes it, since the initialiser list
  // runs first. Scopes can therefore nest and unwind in reverse order.
  explicit DecimalSeparatorScope(const std::string& aSeparator) : saved_(*FormatSettings()) {
    ChangeFormatSettings([&](TFormatSettings& fs) { fs.DecimalSeparator = aSeparator; });
  }
  ~DecimalSeparatorScope() { SetFormatSettings(saved_); }

 private:
  TFormatSettings saved_;
};

// Counts the callbacks of a setup; the veto answers `allow`.
struct Recorder {
  // The handlers capture this recorder by address. It must not be copied or moved, and the setup
  // must not raise a notice once the recorder is gone.
  explicit Recorder(TppPrinterSetup& aSetup) {
    aSetup.SetOnPageDefChange([this](TObject*, TppPageDef* aProposal, bool& aAllow) {
      ++vetoes;
      // Copies the proposal's values, so a test can compare them after the write has returned
      // without holding on to the pointer.
      lastProposal.Assign(aProposal);
      aAllow = allow;
    });
    aSetup.SetOnPageDefChanged([this](TObject*) { ++pageNotices; });
    aSetup.SetOnSetupChanged([this](TObject*) { ++setupNotices; });
  }
  // Read at the time of the callback, so a test may switch it to false after attaching the
  // recorder.
  bool allow = true;
  int vetoes = 0;
  int pageNotices = 0;
  int setupNotices = 0;
  TppPageDef lastProposal;
};

// An A4 setup (the locale decides the default paper).
std::unique_ptr<TppPrinterSetup> NewA4Setup(TppRelative* aOwner = nullptr) {
  // The constructor picks the default paper from the separator, so the scope has to be open before
  // the setup is built. It closes on return, and the setup keeps its A4 size of 210000 x 297000.
  DecimalSeparatorScope comma(",");
  return std::make_unique<TppPrinterSetup>(aOwner);
}

// Changes the unit without converting the stored size to its precision.
void SwitchUnits(TppPrinterSetup& aSetup, TppUnitType aUnits) {
  // An active setup rounds its size when the unit changes: A4 would become 210080 wide in screen
  // pixels. Inactive, the size stays at 210000. The setup is left active whatever it was before.
  aSetup.SetActive(false);
  aSetup.SetUnits(aUnits);
  aSetup.SetActive(true);
}

// The order is width, height, left, right, top, bottom, and the expected vectors in the tests
// follow it. It differs from the order in which the page definition publishes its lengths, where
// the height comes first.
std::vector<Integer> Geometry(const TppPageDef* p) {
  return {p->GetmmWidth(),      p->GetmmHeight(),    p->GetmmMarginLeft(),
          p->GetmmMarginRight(), p->GetmmMarginTop(), p->GetmmMarginBottom()};
}

// Collects the names DefineProperties would write.
class TRecordingFiler : public TFiler {
 public:
  explicit TRecordingFiler(TStream& aStream) : TFiler(aStream) {}
  void DefineProperty(const std::string& aName, const std::function<void(TReader&)>&,
                      const std::function<void(TWriter&)>&, bool aHasData) override {
    // A property may be offered with aHasData false, which means there is nothing to write. Just
    // the names with data are kept, in the order of the calls, and neither callback is run.
    if (aHasData) written.push_back(aName);
  }
  void DefineBinaryProperty(const std::string& aName, const std::function<void(TStream&)>&,
                            const std::function<void(TStream&)>&, bool aHasData) override {
    if (aHasData) written.push_back(aName);
  }
  std::vector<std::string> written;
};

std::string WriteAsText(TComponent* aRoot) {
  TMemoryStream binary, text;
  {
    // The inner block ends the writer's life before the stream is read, so anything it does on
    // destruction has reached the stream by then.
    TWriter writer(binary);
    writer.WriteRootComponent(aRoot);
  }
  // Writing leaves the position at the end of the stream. Without going back to the start the
  // conversion would find nothing to read.
  binary.SetPosition(0);
  ObjectBinaryToText(binary, text);
  // The length is passed along because the memory of the stream is a plain buffer, not a
  // terminated string.
  std::string s(static_cast<const char*>(text.GetMemory()), static_cast<size_t>(text.GetSize()));
  // Carriage returns are dropped so that tests can search for "\n" as the line end.
  std::erase(s, '\r');
  return s;
}

void ReadFromText(const std::string& aText, TComponent* aRoot) {
  // Registered here and not once in a fixture, so that a test reading a stream works alone as well
  // as after others. Tests call this in loops, so repeated registration has to be harmless.
  RegisterClass(TSetupOwner::StaticClass());
  TStringStream in(aText);
  TMemoryStream binary;
  ObjectTextToBinary(in, binary);
  binary.SetPosition(0);
  TReader reader(binary);
  reader.ReadRootComponent(aRoot);
}

using OwnerPtr = TComponentPtr<TSetupOwner>;

using Lines = std::vector<std::string>;

// Takes a copy as plain strings, which lets gtest compare two lists by content and print both when
// they differ.
Lines LinesOf(const TStrings* aList) {
  Lines lines;
  for (Integer i = 0; i < aList->GetCount(); ++i) lines.push_back(aList->Get(i));
  return lines;
}

// The process-wide printer list is built once per process, by whoever asks
// first. So that every test of this program sees the same list, whatever
// runs first and whether the tests run in one process or one each, it is
// built from TOfficeSpooler before any test runs.
class OfficePrinterList : public ::testing::Environment {
 public:
  // The spooler must be in place before the first ppGetPrinterList call, since that call builds
  // the list. Afterwards the spooler can go: the list stays, and the fixture installs a new
  // spooler for each test.
  void SetUp() override {
    SetSpooler(std::make_unique<TOfficeSpooler>());
    // The result is not needed; the call is made to have the list built now.
    ppGetPrinterList();
    SetSpooler(nullptr);
  }
};
::testing::Environment* const officePrinterList = ::testing::AddGlobalTestEnvironment(new OfficePrinterList);

class PrinterSetupTest : public ResolutionTest {
 protected:
  // The base class is set up first and torn down last, so the spooler lives inside the resolution
  // settings of the base.
  void SetUp() override {
    ResolutionTest::SetUp();
    SetSpooler(std::make_unique<TOfficeSpooler>());
  }
  void TearDown() override {
    SetSpooler(nullptr);
    ResolutionTest::TearDown();
  }
  // Checks two things the expected values rest on: the list has a printer "Office", and "Default"
  // resolves to the very entry of "Screen". Entries are compared by address.
  static bool HasOffice() {
    const TStrings* names = ppGetPrinterList()->GetPrinterNames();
    return names->IndexOf("Office") >= 0 && ppGetPrinterList()->GetPrinterInfo("Default") ==
                                                ppGetPrinterList()->GetPrinterInfo("Screen");
  }
  // The name of the list's default printer.
  static std::string DefaultPrinterName() {
    TppPrinterInfo* info = ppGetPrinterList()->GetPrinterInfo("Default");
    // With no default printer the name is empty, so a caller gets a failed comparison and not a
    // null access.
    return info ? info->GetPrinterName() : std::string();
  }
};

// ASSERT_TRUE leaves the calling function when it fails, so this belongs directly in a test body.
// In a helper it would end just the helper.
#define REQUIRE_OFFICE() ASSERT_TRUE(HasOffice()) << "the printer list was built without the Office spooler"

}  // namespace

// ---- page definition -------------------------------------------------------------------------

TEST_F(PrinterSetupTest, PageDefPrintableAreaAndScreenSize) {
  TppPageDef p;
  p.SetmmWidth(210000);
  p.SetmmHeight(297000);
  p.SetmmMarginLeft(10000);
  p.SetmmMarginRight(5000);
  p.SetmmMarginTop(20000);
  p.SetmmMarginBottom(7000);
  // The right and bottom edges are positions, not margins: 210000 - 5000 = 205000 and 297000 -
  // 7000 = 290000. The width is then 205000 - 10000 = 195000 and the height 290000 - 20000 =
  // 270000.
  EXPECT_EQ(p.GetmmPrintableRect(), (TRect{10000, 20000, 205000, 290000}));
  EXPECT_EQ(p.GetmmPrintableWidth(), 195000);
  EXPECT_EQ(p.GetmmPrintableHeight(), 270000);
  // 793.699 and 1122.517 screen pixels at 96 dpi.
  EXPECT_EQ(p.GetspWidth(), 794);
  EXPECT_EQ(p.GetspHeight(), 1123);
  screenDpi = 72;  // the axis' own resolution counts
  // 210 mm / 25.4 x 72 = 595.28, which rounds to 595. The same object gave 794 before, so the
  // pixel size is worked out on each read and not kept.
  EXPECT_EQ(p.GetspWidth(), 595);
}

TEST_F(PrinterSetupTest, PageDefIsEqualAndAssign) {
  TppPageDef a, b;
  // Six different values, so that two lengths swapped in Assign would show in the Geometry check
  // below.
  a.SetmmWidth(1);
  a.SetmmHeight(2);
  a.SetmmMarginLeft(3);
  a.SetmmMarginRight(4);
  a.SetmmMarginTop(5);
  a.SetmmMarginBottom(6);
  EXPECT_FALSE(b.IsEqual(&a));
  b.Assign(&a);
  EXPECT_TRUE(b.IsEqual(&a));
  EXPECT_EQ(Geometry(&b), (std::vector<Integer>{1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(b.IsEqual(nullptr));
  // Each value counts.
  void (TppPageDef::*setters[])(Integer) = {&TppPageDef::SetmmWidth, &TppPageDef::SetmmHeight,
                                           &TppPageDef::SetmmMarginLeft, &TppPageDef::SetmmMarginRight,
                                           &TppPageDef::SetmmMarginTop, &TppPageDef::SetmmMarginBottom};
  for (auto set : setters) {
    TppPageDef c;
    // Starting again from a full copy makes the one changed length the sole difference. The value
    // 99 is none of the six in use, so the change is real for each setter.
    c.Assign(&a);
    (c.*set)(99);
    EXPECT_FALSE(c.IsEqual(&a));
  }
  TppPrinterSetup setup;
  // A setup is a different class from a page definition. Assign has to raise before it touches a
  // length, which the next line checks.
  EXPECT_THROW(b.Assign(&setup), EConvertError);
  EXPECT_EQ(Geometry(&b), (std::vector<Integer>{1, 2, 3, 4, 5, 6}));
}

TEST_F(PrinterSetupTest, PageDefPublishesItsLengthsInOrder) {
  std::vector<std::string> names;
  // This order is the order of the published list, so moving a property in the class registration
  // changes it and fails here.
  for (const TPropInfo* p : TppPageDef::StaticClass()->Properties()) names.push_back(p->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"mmHeight", "mmWidth", "mmMarginLeft", "mmMarginRight",
                                             "mmMarginTop", "mmMarginBottom"}));
}

// ---- construction ----------------------------------------------------------------------------

TEST_F(PrinterSetupTest, DefaultPaperFollowsTheLocaleDecimalSeparator) {
  // Sizes are in thousandths of a millimetre and compared exactly. A point gives 215900 = 8.5 x
  // 25400 for the width and 279401 for the height, one more than 11 x 25400 = 279400.
  struct Case {
    const char* separator;
    Integer width, height;
  } cases[] = {{".", 215900, 279401}, {",", 210000, 297000}};
  for (const Case& c : cases) {
    DecimalSeparatorScope scope(c.separator);
    // Built inside the scope, because the separator counts at construction. The four margins of
    // 6350 are a quarter inch in both locales.
    TppPrinterSetup s;
    EXPECT_EQ(Geometry(s.GetPageDef()),
              (std::vector<Integer>{c.width, c.height, 6350, 6350, 6350, 6350}))
        << c.separator;
  }
}

TEST_F(PrinterSetupTest, ConstructorDefaults) {
  TppPrinterSetup s;
  EXPECT_TRUE(s.GetActive());
  EXPECT_TRUE(s.GetCollation());
  EXPECT_EQ(s.GetCopies(), 1);
  EXPECT_EQ(s.GetDocumentName(), "");
  EXPECT_EQ(s.GetDuplex(), dpNone);
  EXPECT_EQ(s.GetUnits(), utInches);
  EXPECT_FALSE(s.GetDelegateCopies());
  EXPECT_EQ(s.GetOrientation(), poPortrait);
  EXPECT_EQ(s.GetPrinterName(), "Default");
  EXPECT_EQ(s.GetBinName(), "Default");
  ASSERT_NE(s.GetPrinterInfo(), nullptr);
  // The name stays "Default", while the entry behind it is already resolved in the constructor and
  // is the list's own object.
  EXPECT_EQ(s.GetPrinterInfo(), ppGetPrinterList()->GetPrinterInfo("Default"));
  // The margin is held as 6350 and read in the default unit, inches: 6350 / 25400 = 0.25.
  EXPECT_FLOAT_EQ(s.GetMarginLeft(), 0.25f);
}

TEST_F(PrinterSetupTest, PublishesItsPropertiesInStreamOrderWithTheirDefaults) {
  // NoDefault marks a property without a declared default. The margins and paper sizes are
  // published but not stored; DefineProperties writes them as the mm values instead, so storing
  // them here as well would put each length into the stream twice.
  struct Expected {
    const char* name;
    Int64 def;
    bool stored;
  } expected[] = {{"BinName", NoDefault, true},     {"Collation", 1, true},
                  {"Copies", 1, true},              {"DocumentName", NoDefault, true},
                  {"Duplex", 0, true},              {"MarginBottom", NoDefault, false},
                  {"MarginLeft", NoDefault, false}, {"MarginRight", NoDefault, false},
                  {"MarginTop", NoDefault, false},  {"Orientation", 0, true},
                  {"PaperHeight", NoDefault, false}, {"PaperName", NoDefault, true},
                  {"PaperWidth", NoDefault, false}, {"PrinterName", NoDefault, true}};
  // IsStored is a question to an instance, so a fresh setup answers it.
  TppPrinterSetup s;
  const auto props = TppPrinterSetup::StaticClass()->Properties();
  // An assertion and not an expectation, because the loop below indexes the expected table by the
  // number of published properties.
  ASSERT_EQ(props.size(), std::size(expected));
  for (size_t i = 0; i < props.size(); ++i) {
    EXPECT_EQ(props[i]->Name, expected[i].name);
    EXPECT_EQ(props[i]->Default, expected[i].def) << expected[i].name;
    EXPECT_EQ(props[i]->IsStored(&s), expected[i].stored) << expected[i].name;
  }
}

// ---- settings --------------------------------------------------------------------------------

TEST_F(PrinterSetupTest, SettingWritesFollowTheirRules) {
  // Both the result and the expectation are strings, so one table can hold numbers, booleans and
  // names. A boolean passes through std::to_string and reads "1" or "0".
  struct Case {
    const char* what;
    std::function<void(TppPrinterSetup&)> write;
    std::function<std::string(const TppPrinterSetup&)> read;
    std::string expected;
    int notices;
  };
  auto copies = [](const TppPrinterSetup& s) { return std::to_string(s.GetCopies()); };
  auto bin = [](const TppPrinterSetup& s) { return s.GetBinName(); };
  auto printer = [](const TppPrinterSetup& s) { return s.GetPrinterName(); };
  const std::string defaultPrinter = DefaultPrinterName();
  // Each row starts from a fresh setup. Writing a value already held gives no notice, but a
  // printer write does even if the name reads the same: "Current" turns into "Default", which it
  // was, and still counts 1. "Current" for the bin counts 0, and DelegateCopies changes without a
  // notice.
  const Case cases[] = {
      {"copies 0", [](TppPrinterSetup& s) { s.SetCopies(0); }, copies, "1", 0},
      {"copies -3", [](TppPrinterSetup& s) { s.SetCopies(-3); }, copies, "1", 0},
      {"copies unchanged", [](TppPrinterSetup& s) { s.SetCopies(1); }, copies, "1", 0},
      {"copies 3", [](TppPrinterSetup& s) { s.SetCopies(3); }, copies, "3", 1},
      {"bin Current", [](TppPrinterSetup& s) { s.SetBinName("Current"); }, bin, "Default", 0},
      {"bin Tray 2", [](TppPrinterSetup& s) { s.SetBinName("Tray 2"); }, bin, "Tray 2", 1},
      {"collation off", [](TppPrinterSetup& s) { s.SetCollation(false); },
       [](const TppPrinterSetup& s) { return std::to_string(s.GetCollation()); }, "0", 1},
      {"collation unchanged", [](TppPrinterSetup& s) { s.SetCollation(true); },
       [](const TppPrinterSetup& s) { return std::to_string(s.GetCollation()); }, "1", 0},
      {"duplex", [](TppPrinterSetup& s) { s.SetDuplex(dpVertical); },
       [](const TppPrinterSetup& s) { return std::to_string(s.GetDuplex()); }, "1", 1},
      {"duplex unchanged", [](TppPrinterSetup& s) { s.SetDuplex(dpNone); },
       [](const TppPrinterSetup& s) { return std::to_string(s.GetDuplex()); }, "0", 0},
      {"document", [](TppPrinterSetup& s) { s.SetDocumentName("Quote 7"); },
       [](const TppPrinterSetup& s) { return s.GetDocumentName(); }, "Quote 7", 1},
      {"document unchanged", [](TppPrinterSetup& s) { s.SetDocumentName(""); },
       [](const TppPrinterSetup& s) { return s.GetDocumentName(); }, "", 0},
      {"delegate copies", [](TppPrinterSetup& s) { s.SetDelegateCopies(true); },
       [](const TppPrinterSetup& s) { return std::to_string(s.GetDelegateCopies()); }, "1", 0},
      {"printer Current", [](TppPrinterSetup& s) { s.SetPrinterName("Current"); }, printer,
       "Default", 1},
      {"printer named", [](TppPrinterSetup& s) { s.SetPrinterName("sCREEN"); }, printer, "Screen",
       1},
      {"printer unknown", [](TppPrinterSetup& s) { s.SetPrinterName("No such printer"); }, printer,
       defaultPrinter, 1},
  };
  for (const Case& c : cases) {
    TppPrinterSetup s;
    Recorder r(s);
    c.write(s);
    EXPECT_EQ(c.read(s), c.expected) << c.what;
    EXPECT_EQ(r.setupNotices, c.notices) << c.what;
    // Counters cannot be negative, so a sum of 0 means that both are 0: these settings neither ask
    // the veto nor report a page change.
    EXPECT_EQ(r.pageNotices + r.vetoes, 0) << c.what;
    // Inactive: stored alike, but nobody hears of it.
    TppPrinterSetup quiet;
    // Switched off before the recorder is attached and the write repeated. The stored result must
    // match the active setup's, so being inactive suppresses the notices but not the rules.
    quiet.SetActive(false);
    Recorder q(quiet);
    c.write(quiet);
    EXPECT_EQ(c.read(quiet), c.expected) << c.what;
    EXPECT_EQ(q.setupNotices + q.pageNotices + q.vetoes, 0) << c.what;
  }
}

TEST_F(PrinterSetupTest, GeometryWritesFollowTheirRules) {
  struct Case {
    const char* what;
    TppUnitType units;
    std::function<void(TppPrinterSetup&)> write;
    std::vector<Integer> geometry;  // width, height, left, right, top, bottom
    int notices;
  };
  // A negative length is ignored, while 0 is accepted as a margin. Landscape swaps width and
  // height and leaves the margins where they are. In printer pixels 300 down at 300 dpi is one
  // inch, 25400, but 300 across at 600 dpi is half an inch, 12700.
  const Case cases[] = {
      {"left 1 in", utInches, [](TppPrinterSetup& s) { s.SetMarginLeft(1); },
       {210000, 297000, 25400, 6350, 6350, 6350}, 1},
      {"right 12.5 mm", utMillimeters, [](TppPrinterSetup& s) { s.SetMarginRight(12.5f); },
       {210000, 297000, 6350, 12500, 6350, 6350}, 1},
      {"top 0", utMillimeters, [](TppPrinterSetup& s) { s.SetMarginTop(0); },
       {210000, 297000, 6350, 6350, 0, 6350}, 1},
      {"bottom negative", utMillimeters, [](TppPrinterSetup& s) { s.SetMarginBottom(-1); },
       {210000, 297000, 6350, 6350, 6350, 6350}, 0},
      {"width 100 mm", utMillimeters, [](TppPrinterSetup& s) { s.SetPaperWidth(100); },
       {100000, 297000, 6350, 6350, 6350, 6350}, 1},
      {"height 8 in", utInches, [](TppPrinterSetup& s) { s.SetPaperHeight(8); },
       {210000, 203200, 6350, 6350, 6350, 6350}, 1},
      {"height negative", utInches, [](TppPrinterSetup& s) { s.SetPaperHeight(-8); },
       {210000, 297000, 6350, 6350, 6350, 6350}, 0},
      {"landscape", utInches, [](TppPrinterSetup& s) { s.SetOrientation(poLandscape); },
       {297000, 210000, 6350, 6350, 6350, 6350}, 1},
      {"portrait unchanged", utInches, [](TppPrinterSetup& s) { s.SetOrientation(poPortrait); },
       {210000, 297000, 6350, 6350, 6350, 6350}, 0},
      {"landscape twice", utInches,
       [](TppPrinterSetup& s) {
         s.SetOrientation(poLandscape);
         // The second write finds the orientation already set. Swapping again would put the page
         // back upright, and a second notice would break the expected count of 1.
         s.SetOrientation(poLandscape);
       },
       {297000, 210000, 6350, 6350, 6350, 6350}, 1},
      // Vertical margins convert on the vertical axis of the printer.
      {"top in printer pixels", utPrinterPixels, [](TppPrinterSetup& s) { s.SetMarginTop(300); },
       {210000, 297000, 6350, 6350, 25400, 6350}, 1},
      {"left in printer pixels", utPrinterPixels, [](TppPrinterSetup& s) { s.SetMarginLeft(300); },
       {210000, 297000, 12700, 6350, 6350, 6350}, 1},
  };
  // Declared outside the loop so that it outlives each setup whose handler returns its address.
  TFakePrinter printer;
  for (const Case& c : cases) {
    auto s = NewA4Setup();
    s->SetOnGetPrinter([&printer](TObject*) -> TObject* { return &printer; });
    // Switching while inactive keeps the size at exactly 210000 x 297000, so the lengths a row
    // does not write can be compared without rounding.
    SwitchUnits(*s, c.units);
    Recorder r(*s);
    c.write(*s);
    EXPECT_EQ(Geometry(s->GetPageDef()), c.geometry) << c.what;
    EXPECT_EQ(r.pageNotices, c.notices) << c.what;
    // As many questions as notices: an ignored or unchanged value is sorted out before the veto is
    // asked.
    EXPECT_EQ(r.vetoes, c.notices) << c.what;
    EXPECT_EQ(r.setupNotices, 0) << c.what;
    if (c.notices) {
      // The veto sees the complete new page, not just the changed length, and what it saw is what
      // gets stored.
      EXPECT_TRUE(r.lastProposal.IsEqual(s->GetPageDef())) << c.what;
    }
  }
}

TEST_F(PrinterSetupTest, ARefusedProposalChangesNothing) {
  const std::function<void(TppPrinterSetup&)> writes[] = {
      [](TppPrinterSetup& s) { s.SetMarginLeft(1); },
      [](TppPrinterSetup& s) { s.SetMarginRight(1); },
      [](TppPrinterSetup& s) { s.SetMarginTop(1); },
      [](TppPrinterSetup& s) { s.SetMarginBottom(1); },
      [](TppPrinterSetup& s) { s.SetPaperWidth(5); },
      [](TppPrinterSetup& s) { s.SetPaperHeight(5); },
      [](TppPrinterSetup& s) { s.SetOrientation(poLandscape); },
      [](TppPrinterSetup& s) { s.SetPaperName("Letter"); },
      // An envelope would turn the page sideways.
      [](TppPrinterSetup& s) { s.SetPaperName("Envelope DL 110 x 220 mm"); },
  };
  // Taken from a fresh setup instead of a literal, so the test does not depend on which name the
  // default printer gives the size.
  const std::string untouched = NewA4Setup()->GetPaperName();
  for (size_t i = 0; i < std::size(writes); ++i) {
    auto s = NewA4Setup();
    Recorder r(*s);
    r.allow = false;
    writes[i](*s);
    // One question per write, also for the envelope, which changes the name and the orientation
    // together. Asking twice would allow one half to be accepted and the other refused.
    EXPECT_EQ(r.vetoes, 1) << i;
    EXPECT_EQ(r.pageNotices + r.setupNotices, 0) << i;
    EXPECT_EQ(Geometry(s->GetPageDef()),
              (std::vector<Integer>{210000, 297000, 6350, 6350, 6350, 6350}))
        << i;
    EXPECT_EQ(s->GetOrientation(), poPortrait) << i;
    EXPECT_EQ(s->GetPaperName(), untouched) << i;
  }
  // A veto that raises refuses as well: the envelope leaves the page upright.
  auto s = NewA4Setup();
  // The exception leaves through SetPaperName itself. Orientation and name must therefore be
  // unchanged, or put back, at the moment the handler runs into it.
  s->SetOnPageDefChange([](TObject*, TppPageDef*, bool&) { throw EAbort("refused"); });
  EXPECT_THROW(s->SetPaperName("Envelope DL 110 x 220 mm"), EAbort);
  EXPECT_EQ(s->GetOrientation(), poPortrait);
  EXPECT_EQ(s->GetPaperName(), untouched);
}

TEST_F(PrinterSetupTest, ValuesNoLengthCanHoldRaiseAndChangeNothing) {
  const std::function<void(TppPrinterSetup&)> writes[] = {
      [](TppPrinterSetup& s) { s.SetMarginLeft(1e30f); },
      [](TppPrinterSetup& s) { s.SetPaperHeight(std::numeric_limits<Single>::quiet_NaN()); },
      [](TppPrinterSetup& s) { s.SetPaperWidth(std::numeric_limits<Single>::infinity()); },
      // The widest page in single-precision millimetres rounds past the
      // largest length.
      [](TppPrinterSetup& s) { s.SetUnits(utMillimeters); },
  };
  for (size_t i = 0; i < std::size(writes); ++i) {
    auto s = NewA4Setup();
    // Written straight into the page definition, past the checks of the setup, as this is the
    // largest value an Integer holds. Singles of this size are 0.25 apart, so 2147483.647 mm
    // becomes 2147483.75, which is 2147483750 and too large.
    s->GetPageDef()->SetmmWidth(2147483647);
    Recorder r(*s);
    // The write has to raise before the veto is asked and before anything is stored. For the last
    // row this includes the unit, which must still be inches.
    EXPECT_THROW(writes[i](*s), EInvalidOp) << i;
    EXPECT_EQ(Geometry(s->GetPageDef()),
              (std::vector<Integer>{2147483647, 297000, 6350, 6350, 6350, 6350}))
        << i;
    EXPECT_EQ(s->GetUnits(), utInches) << i;
    EXPECT_EQ(r.vetoes + r.pageNotices, 0) << i;
  }
}

TEST_F(PrinterSetupTest, PaperNameIsOnlyStoredWhenCustomOrInactive) {
  auto s = NewA4Setup();
  Recorder r(*s);
  // "Custom" names no size, so an active setup has nothing to propose and neither the veto nor the
  // notice runs.
  s->SetPaperName("Custom");
  EXPECT_EQ(r.vetoes + r.pageNotices, 0);
  s->SetActive(false);
  s->SetPaperName("Envelope #10 4 18 x 9 1/2");
  EXPECT_EQ(s->GetPaperName(), "Envelope #10 4 18 x 9 1/2");
  // The same kind of name turns the page when the setup is active. Inactive, the name alone is
  // stored and the page stays upright.
  EXPECT_EQ(s->GetOrientation(), poPortrait);
  EXPECT_EQ(r.vetoes + r.pageNotices, 0);
  // Active: proposed, stored, announced; an envelope turns the page
  // sideways without swapping its size.
  s->SetActive(true);
  s->SetPaperName("Envelope DL 110 x 220 mm");
  EXPECT_EQ(s->GetPaperName(), "Envelope DL 110 x 220 mm");
  EXPECT_EQ(s->GetOrientation(), poLandscape);
  // Here the width stays as it was, unlike Envelope #10 on the Screen in
  // AnEnvelopeTurnsThePageSideways, which brings its own size of 241300 x 104700.
  EXPECT_EQ(s->GetPageDef()->GetmmWidth(), 210000);
  EXPECT_EQ(r.vetoes, 1);
  EXPECT_EQ(r.pageNotices, 1);
}

TEST_F(PrinterSetupTest, ReadAccessorsConvertOnTheirAxis) {
  auto s = NewA4Setup();
  TFakePrinter printer;  // 600 dpi across, 300 down
  s->SetOnGetPrinter([&printer](TObject*) -> TObject* { return &printer; });
  // Switched while inactive, so that the readings below come from exactly 210000 x 297000 and
  // margins of 6350.
  SwitchUnits(*s, utPrinterPixels);
  // 197.3 mm printable width: 4660.62 pixels across; 284.3 mm down: 3357.87.
  EXPECT_EQ(s->GetPrintableWidth(), 4661);
  EXPECT_EQ(s->GetPrintableHeight(), 3358);
  EXPECT_EQ(s->GetPaperWidth(), 4961);  // 4960.62
  // A quarter inch gives 75 pixels at 300 dpi down and 150 at 600 dpi across. Mixing up the two
  // axes would exchange these values.
  EXPECT_EQ(s->GetMarginTop(), 75);
  EXPECT_EQ(s->GetMarginLeft(), 150);
  // Without a printer the screen measures.
  s->SetOnGetPrinter(nullptr);
  // 197.3 mm / 25.4 x 96 = 745.7, rounded to 746.
  EXPECT_EQ(s->GetPrintableWidth(), 746);
  // Other units use no printer.
  int asked = 0;
  // The handler counts how often it is asked, so the 0 below covers the unit switch as well as
  // both readings.
  s->SetOnGetPrinter([&](TObject*) -> TObject* { ++asked; return &printer; });
  SwitchUnits(*s, utMillimeters);
  EXPECT_EQ(s->GetPrintableWidth(), 197.3f);
  EXPECT_EQ(s->GetMarginBottom(), 6.35f);
  EXPECT_EQ(asked, 0);
}

TEST_F(PrinterSetupTest, AUnitChangeGivesTheSizeTheNewUnitsPrecision) {
  auto s = NewA4Setup();
  Recorder r(*s);
  s->SetUnits(utScreenPixels);
  // 794 x 1123 screen pixels back in microns.
  EXPECT_EQ(s->GetPageDef()->GetmmWidth(), 210080);
  EXPECT_EQ(s->GetPageDef()->GetmmHeight(), 297128);
  EXPECT_EQ(s->GetPageDef()->GetmmMarginLeft(), 6350);
  EXPECT_EQ(r.pageNotices, 1);
  // A unit change is announced like a page change but does not ask the veto, so a handler cannot
  // refuse it.
  EXPECT_EQ(r.vetoes, 0);
  s->SetUnits(utScreenPixels);
  // Still 1: setting the unit already in use does not round or announce anything.
  EXPECT_EQ(r.pageNotices, 1);
  // Inactive: only the unit changes.
  auto quiet = NewA4Setup();
  quiet->SetActive(false);
  quiet->SetUnits(utScreenPixels);
  EXPECT_EQ(quiet->GetPageDef()->GetmmWidth(), 210000);
  EXPECT_EQ(quiet->GetUnits(), utScreenPixels);
}

TEST_F(PrinterSetupTest, TheOwnersReadingSilencesTheSetupAndHoldsLegacyPaperSizes) {
  OwnerPtr owner(new TSetupOwner(nullptr));
  TppPrinterSetup* s = owner->GetPrinterSetup();
  Recorder r(*s);
  // Read and not written as a number, because the locale decides it: 297000 for A4 or 279401 for
  // Letter.
  const Integer portraitHeight = s->GetPageDef()->GetmmHeight();
  owner->SetReadingState(true);
  // Nobody called SetActive here; the state of the owner alone makes the setup report inactive.
  EXPECT_FALSE(s->GetActive());
  s->SetMarginLeft(1);
  s->SetOrientation(poLandscape);
  s->SetPaperName("Letter");
  s->SetPaperWidth(8);
  s->SetPaperHeight(5);
  s->SetCopies(2);
  EXPECT_EQ(r.vetoes + r.pageNotices + r.setupNotices, 0);
  EXPECT_EQ(s->GetPageDef()->GetmmMarginLeft(), 25400);
  EXPECT_EQ(s->GetCopies(), 2);
  // The paper size stays raw until the conversion takes it.
  EXPECT_EQ(s->GetPageDef()->GetmmWidth(), portraitHeight);
  owner->SetReadingState(false);
  EXPECT_TRUE(s->GetActive());
  // A held size has no unit of its own and takes the one in force at the conversion. With
  // millimetres set first, 8 and 5 become 8000 and 5000; in inches they would be 203200 and
  // 127000.
  s->SetUnits(utMillimeters);
  s->ConvertLegacyPaperSize();
  EXPECT_EQ(s->GetPageDef()->GetmmWidth(), 8000);
  EXPECT_EQ(s->GetPageDef()->GetmmHeight(), 5000);
  // Nothing held: nothing changes.
  s->ConvertLegacyPaperSize();
  EXPECT_EQ(s->GetPageDef()->GetmmWidth(), 8000);
  EXPECT_EQ(s->GetPageDef()->GetmmHeight(), 5000);
  // Only the width held: the height stays.
  owner->SetReadingState(true);
  // Width and height are held separately, so one written without the other converts alone.
  s->SetPaperWidth(9);
  owner->SetReadingState(false);
  s->ConvertLegacyPaperSize();
  EXPECT_EQ(s->GetPageDef()->GetmmWidth(), 9000);
  EXPECT_EQ(s->GetPageDef()->GetmmHeight(), 5000);

  OwnerPtr loading(new TSetupOwner(nullptr));
  loading->SetLoadingState(true);
  EXPECT_FALSE(loading->GetPrinterSetup()->GetActive());
  loading->SetLoadingState(false);
  // The setup's own switch is separate from the owner's states: with loading over it still turns
  // the setup off.
  loading->GetPrinterSetup()->SetActive(false);
  EXPECT_FALSE(loading->GetPrinterSetup()->GetActive());
}

TEST_F(PrinterSetupTest, NoticesMayReadTheSetupAgain) {
  auto s = NewA4Setup();
  Single seen = 0;
  // The handler reads the setup that raised the notice. The new width must be stored by then, and
  // the setup must not hold a lock that a reading would wait for.
  s->SetOnPageDefChanged([&](TObject* aSender) {
    seen = static_cast<TppPrinterSetup*>(aSender)->GetPaperWidth();
  });
  // This change raises a notice too. The later write of 150 overwrites what was seen here.
  s->SetUnits(utMillimeters);
  s->SetPaperWidth(150);
  EXPECT_EQ(seen, 150);
}

// ---- copying and comparing ---------------------------------------------------------------------

TEST_F(PrinterSetupTest, AssignCopiesEverySettingWithoutNotice) {
  auto a = NewA4Setup();
  // Each setting is moved away from its default, so one that Assign skipped would leave the copy
  // unequal.
  a->SetCollation(false);
  a->SetCopies(4);
  a->SetDelegateCopies(true);
  a->SetDocumentName("Doc");
  a->SetPrinterName("Screen");
  a->SetDuplex(dpHorizontal);
  a->SetOrientation(poLandscape);
  a->SetMarginTop(1);
  a->SetPaperName("A4");
  a->SetBinName("Tray 2");
  // The unit comes last, so the top margin of 1 above is one inch, 25400, and not one millimetre.
  a->SetUnits(utMillimeters);

  TppPrinterSetup b;
  Recorder r(b);
  EXPECT_FALSE(b.IsEqual(a.get()));
  b.Assign(a.get());
  EXPECT_EQ(r.vetoes + r.pageNotices + r.setupNotices, 0);
  EXPECT_TRUE(b.IsEqual(a.get()));
  // Compared from both sides, since a comparison that left out a setting in one direction would
  // pass the other.
  EXPECT_TRUE(a->IsEqual(&b));
  EXPECT_TRUE(b.IsSamePaper(a.get()));
  EXPECT_EQ(b.GetPaperName(), "A4");
  EXPECT_EQ(b.GetUnits(), utMillimeters);
  EXPECT_EQ(b.GetPrinterName(), "Screen");
  // The copy points to the same entry of the printer list; printer information is shared and not
  // duplicated.
  EXPECT_EQ(b.GetPrinterInfo(), ppGetPrinterList()->GetPrinterInfo("Screen"));
  EXPECT_TRUE(b.GetPageDef()->IsEqual(a->GetPageDef()));

  TppPrinterSetup c;
  c.AssignWithPaperSize(a.get());
  EXPECT_TRUE(c.IsEqual(a.get()));

  TppPageDef notASetup;
  // A page definition is no setup. Assign has to raise before it copies anything, so the earlier
  // copy still compares equal.
  EXPECT_THROW(b.Assign(&notASetup), EConvertError);
  EXPECT_TRUE(b.IsEqual(a.get()));
}

TEST_F(PrinterSetupTest, IsEqualAndIsSamePaperCompareTheirOwnSettings) {
  // The first changed row needs a printer with an entry other than the default one's, and "Office"
  // is that printer.
  REQUIRE_OFFICE();
  struct Case {
    const char* what;
    std::function<void(TppPrinterSetup&)> change;
    bool equal, samePaper;
  };
  // The two comparisons overlap only in part. Bin, collation, copies, document, duplex and margins
  // count for IsEqual alone, the paper name for IsSamePaper alone, printer and orientation for
  // both. The unit counts for neither, and utMMThousandths does not disturb the stored size.
  const Case cases[] = {
      {"nothing", [](TppPrinterSetup&) {}, true, true},
      {"printer", [](TppPrinterSetup& s) { s.SetPrinterName("Office"); }, false, false},
      // "Default" is the Screen: the same printer by another name; choosing
      // it names the custom paper by its size, though.
      {"default printer named", [](TppPrinterSetup& s) { s.SetPrinterName("Screen"); }, true, false},
      {"bin", [](TppPrinterSetup& s) { s.SetBinName("Tray"); }, false, true},
      {"collation", [](TppPrinterSetup& s) { s.SetCollation(false); }, false, true},
      {"copies", [](TppPrinterSetup& s) { s.SetCopies(2); }, false, true},
      {"delegate", [](TppPrinterSetup& s) { s.SetDelegateCopies(true); }, false, true},
      {"document", [](TppPrinterSetup& s) { s.SetDocumentName("x"); }, false, true},
      {"duplex", [](TppPrinterSetup& s) { s.SetDuplex(dpVertical); }, false, true},
      {"orientation", [](TppPrinterSetup& s) { s.SetOrientation(poLandscape); }, false, false},
      {"margin", [](TppPrinterSetup& s) { s.SetMarginTop(1); }, false, true},
      {"paper name", [](TppPrinterSetup& s) { s.SetPaperName("A5"); }, true, false},
      {"units", [](TppPrinterSetup& s) { s.SetUnits(utMMThousandths); }, true, true},
  };
  for (const Case& c : cases) {
    TppPrinterSetup a, b;
    c.change(b);
    EXPECT_EQ(a.IsEqual(&b), c.equal) << c.what;
    EXPECT_EQ(a.IsSamePaper(&b), c.samePaper) << c.what;
    EXPECT_EQ(b.IsEqual(&a), c.equal) << c.what;
  }
  TppPrinterSetup a;
  EXPECT_FALSE(a.IsEqual(nullptr));
  EXPECT_FALSE(a.IsSamePaper(nullptr));
}

TEST_F(PrinterSetupTest, ComparingFromTwoThreadsAtOnceDoesNotDeadlock) {
  TppPrinterSetup a, b;
  // A starting gate: both threads wait until the count is 2, so that their loops really overlap
  // and do not run one after the other.
  std::atomic<int> ready{0};
  std::atomic<int> done{0};
  auto compare = [&](TppPrinterSetup* x, TppPrinterSetup* y) {
    ++ready;
    while (ready < 2) std::this_thread::yield();
    // The two threads are given the setups in opposite order, so a comparison that held one lock
    // while waiting for the other could block both. Many rounds make such a meeting likely. Assign
    // is included because it works on two setups as well.
    for (int i = 0; i < 20000; ++i) {
      x->IsEqual(y);
      x->IsSamePaper(y);
      x->Assign(y);
    }
    ++done;
  };
  std::thread t1(compare, &a, &b), t2(compare, &b, &a);
  // Two setups that lock each other would hang here for good.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testkit::WaitLimitMs());
  while (done < 2 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Blocked threads cannot be joined, and destroying a joinable std::thread ends the process
  // through std::terminate. The test therefore reports and leaves by itself.
  if (done < 2) {
    ADD_FAILURE() << "the setups locked each other";
    // _Exit neither flushes streams nor runs destructors, so the failure message has to be pushed
    // out first.
    std::fflush(stdout);
    std::_Exit(1);
  }
  t1.join();
  t2.join();
}

// ---- stream form -------------------------------------------------------------------------------

TEST_F(PrinterSetupTest, StreamRoundTrip) {
  // The point makes Letter the default paper. Turned to landscape its height is 215900, the value
  // expected in the text below.
  DecimalSeparatorScope point(".");
  OwnerPtr owner(new TSetupOwner(nullptr));
  owner->SetName("Report");
  TppPrinterSetup* s = owner->GetPrinterSetup();
  s->SetUnits(utMillimeters);
  s->SetOrientation(poLandscape);
  s->SetMarginLeft(12.5f);
  s->SetPaperWidth(300);
  // Differs from the declared default of 1, and so has to appear in the text. Collation is left at
  // its default to show the opposite.
  s->SetCopies(2);
  s->SetDocumentName("Quote");
  // The printer knows no paper of this name, so the code written is 256, the one for custom paper.
  // The published PaperName carries the name itself.
  s->SetPaperName("Big");
  const std::string text = WriteAsText(owner.get());
  EXPECT_NE(text.find("PrinterSetup.Copies = 2\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("PrinterSetup.Collation"), std::string::npos) << text;
  EXPECT_EQ(text.find("PrinterSetup.MarginLeft"), std::string::npos) << text;
  const char* const order[] = {"PrinterSetup.mmMarginBottom = 6350", "PrinterSetup.mmMarginLeft = 12500",
                               "PrinterSetup.mmMarginRight = 6350", "PrinterSetup.mmMarginTop = 6350",
                               "PrinterSetup.mmPaperHeight = 215900", "PrinterSetup.mmPaperWidth = 300000",
                               "PrinterSetup.PaperSize = 256"};
  size_t at = 0;
  for (const char* line : order) {
    const size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << text;
    // The next search starts at the line just found, so the loop checks the order of the lines and
    // not merely that they are there.
    at = found;
  }

  OwnerPtr copy(new TSetupOwner(nullptr));
  // Attached before the reading, so that a notice raised while the stream is loaded would be
  // counted too.
  Recorder r(*copy->GetPrinterSetup());
  ReadFromText(text, copy.get());
  TppPrinterSetup* t = copy->GetPrinterSetup();
  // The unit is not a published property and does not travel with the stream. The copy is still in
  // inches at this point, and this change causes the single page notice counted below.
  t->SetUnits(utMillimeters);
  EXPECT_TRUE(t->IsEqual(s));
  EXPECT_TRUE(t->IsSamePaper(s));
  // The streamed code 256 names the custom paper, which no paper's size fits.
  EXPECT_EQ(t->GetPaperName(), "Custom");
  EXPECT_EQ(Geometry(t->GetPageDef()),
            (std::vector<Integer>{300000, 215900, 12500, 6350, 6350, 6350}));
  EXPECT_EQ(r.vetoes + r.setupNotices, 0);
  EXPECT_EQ(r.pageNotices, 1);  // the unit change after loading
}

TEST_F(PrinterSetupTest, AnAncestorSetupLimitsWhatIsWritten) {
  struct Case {
    const char* what;
    std::function<void(TppPrinterSetup&)> change;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {"equal", [](TppPrinterSetup&) {}, {}},
      {"margins", [](TppPrinterSetup& s) { s.SetMarginLeft(1); s.SetMarginBottom(1); },
       {"mmMarginBottom", "mmMarginLeft"}},
      {"landscape", [](TppPrinterSetup& s) { s.SetOrientation(poLandscape); },
       {"mmPaperHeight", "mmPaperWidth"}},
  };
  for (const Case& c : cases) {
    // Both start with equal defaults, so the change made to s is the whole difference between
    // them.
    TppPrinterSetup ancestor, s;
    c.change(s);
    TMemoryStream stream;
    TRecordingFiler filer(stream);
    // With an ancestor, just the lengths that differ from it have data. Landscape swaps both paper
    // sizes but keeps the paper, so PaperSize is not among the names.
    filer.Ancestor = &ancestor;
    s.DefineProperties(filer);
    EXPECT_EQ(filer.written, c.written) << c.what;
  }
  TppPrinterSetup s;
  TMemoryStream stream;
  TRecordingFiler filer(stream);
  // Without an ancestor all seven values are written, even though this setup still has its
  // defaults.
  s.DefineProperties(filer);
  EXPECT_EQ(filer.written,
            (std::vector<std::string>{"mmMarginBottom", "mmMarginLeft", "mmMarginRight", "mmMarginTop",
                                      "mmPaperHeight", "mmPaperWidth", "PaperSize"}));
}

TEST_F(PrinterSetupTest, StreamedLengthsMayBeFloatsAndAreTruncated) {
  const std::string text =
      "object Report: TSetupOwner\n"
      "  PrinterSetup.mmMarginLeft = 7000.9\n"
      "  PrinterSetup.mmPaperHeight = 100000\n"
      "  PrinterSetup.mmPaperWidth = 210000.99\n"
      "  PrinterSetup.PaperSize = 9\n"
      "end\n";
  OwnerPtr owner(new TSetupOwner(nullptr));
  ReadFromText(text, owner.get());
  const TppPageDef* p = owner->GetPrinterSetup()->GetPageDef();
  // Cut off, not rounded: 7000.9 gives 7000 where rounding would give 7001. The page keeps the
  // streamed 210000 x 100000 although code 9 stands for A4, since a code gives the paper its name
  // and not its size.
  EXPECT_EQ(p->GetmmMarginLeft(), 7000);
  EXPECT_EQ(p->GetmmWidth(), 210000);
  EXPECT_EQ(p->GetmmHeight(), 100000);
}

TEST_F(PrinterSetupTest, LegacyPaperSizesReadFromAStreamWaitForTheConversion) {
  // Fixes the default width at 215900, so the check after reading can tell that the streamed width
  // has not been applied yet.
  DecimalSeparatorScope point(".");
  const std::string text =
      "object Report: TSetupOwner\n"
      "  PrinterSetup.PaperHeight = 11.69\n"
      "  PrinterSetup.PaperWidth = 8.27\n"
      "end\n";
  OwnerPtr owner(new TSetupOwner(nullptr));
  ReadFromText(text, owner.get());
  TppPrinterSetup* s = owner->GetPrinterSetup();
  EXPECT_EQ(s->GetPageDef()->GetmmWidth(), 215900);
  s->ConvertLegacyPaperSize();
  // The held 8.27 is taken in the setup's unit, inches by default: 8.27 x 25400 = 210058.
  EXPECT_EQ(s->GetPageDef()->GetmmWidth(), 210058);
  EXPECT_EQ(s->GetPageDef()->GetmmHeight(), 296927);
}

TEST_F(PrinterSetupTest, DamagedStreamValuesRaiseReadErrors) {
  // A string, a boolean and two numbers beyond the 32-bit range. Each has to surface as
  // EReadError, the error a reader's caller expects, and not as a failed conversion of another
  // kind.
  const char* const values[] = {"'wide'", "1e12", "-3e10", "True"};
  for (const char* value : values) {
    const std::string text = std::string("object Report: TSetupOwner\n  PrinterSetup.mmPaperWidth = ") +
                             value + "\nend\n";
    OwnerPtr owner(new TSetupOwner(nullptr));
    EXPECT_THROW(ReadFromText(text, owner.get()), EReadError) << value;
  }
  // A paper code is 16 bits: wider values would wrap into another paper.
  const char* const codes[] = {"65545", "-1", "'A4'"};
  for (const char* code : codes) {
    const std::string text =
        std::string("object Report: TSetupOwner\n  PrinterSetup.PaperSize = ") + code + "\nend\n";
    OwnerPtr owner(new TSetupOwner(nullptr));
    EXPECT_THROW(ReadFromText(text, owner.get()), EReadError) << code;
  }
}

// ---- printers and papers -------------------------------------------------------------------------

namespace {

// These are the names in the Screen printer's paper list, matched as written. Changing the
// spelling, even where it looks odd, makes the paper an unlisted one.
const char* const kA4 = "A4 210 x 297 mm";
const char* const kLegal = "Legal 8 1/2 x 14 in";
const char* const kEnvelope10 = "Envelope #10 4 18 x 9 1/2";

// An A4 setup on the "Screen" printer in the given unit.
std::unique_ptr<TppPrinterSetup> NewScreenSetup(TppUnitType aUnits = utMillimeters) {
  auto s = NewA4Setup();
  // Printer before unit: the setup is active, so the unit change gives the size the precision of
  // the new unit with the Screen's papers already in use.
  s->SetPrinterName("Screen");
  s->SetUnits(aUnits);
  return s;
}

// Stores a paper name and size without any re-derivation.
void StorePaper(TppPrinterSetup& aSetup, const std::string& aName, Single aWidthMM, Single aHeightMM) {
  // Inactive, the setup takes size and name as given and looks nothing up, so a name can be stored
  // with a size that does not belong to it. This differs from an owner's reading state, where the
  // paper size is held back until it is converted.
  aSetup.SetActive(false);
  aSetup.SetUnits(utMillimeters);
  aSetup.SetPaperWidth(aWidthMM);
  aSetup.SetPaperHeight(aHeightMM);
  aSetup.SetPaperName(aName);
  aSetup.SetActive(true);
}

}  // namespace

TEST_F(PrinterSetupTest, PrinterNamesResolveAgainstThePrinterList) {
  TppPrinterList* list = ppGetPrinterList();
  struct Case {
    const char* written;
    std::string name;
    std::string description;
  } const cases[] = {
      {"Screen", "Screen", "Screen"},
      {"screen", "Screen", "Screen"},
      {"Default", "Default", DefaultPrinterName()},
      {"Current", "Default", DefaultPrinterName()},
      // An unknown printer is the default printer's entry, under its name.
      {"No such printer", DefaultPrinterName(), DefaultPrinterName()},
  };
  for (const Case& c : cases) {
    TppPrinterSetup s;
    // Starts from a named printer, so that "Default" and "Current" have something to replace.
    s.SetPrinterName("Screen");
    s.SetPrinterName(c.written);
    EXPECT_EQ(s.GetPrinterName(), c.name) << c.written;
    EXPECT_EQ(s.GetPrinterDescription(), c.description) << c.written;
    // "Default" stays the stored name while the description shows the actual printer behind it. An
    // unknown name is not kept at all: the setup takes the name of the default printer.
    EXPECT_EQ(s.GetPrinterInfo(), list->GetPrinterInfo(c.name)) << c.written;
  }
  TppPrinterSetup s;
  EXPECT_EQ(LinesOf(s.GetPrinterNames()), LinesOf(list->GetPrinterNames()));
}

TEST_F(PrinterSetupTest, PaperAndBinNamesAreThePrintersOwn) {
  auto s = NewScreenSetup();
  const TppPrinterCapabilities* screen = ppGetPrinterList()->GetPrinterInfo("Screen")->GetCapabilities();
  // The same object, not an equal copy. The list belongs to the printer's capabilities, and a
  // caller must not change or free it.
  EXPECT_EQ(s->GetPaperNames(), screen->GetPaperNames());
  EXPECT_EQ(s->GetPaperNames()->Get(0), "Custom");
  EXPECT_EQ(LinesOf(s->GetBinNames()), (Lines{"Default"}));
  EXPECT_EQ(s->GetBin(), -1);
}

TEST_F(PrinterSetupTest, BinIsTheCodeOfTheBinName) {
  REQUIRE_OFFICE();
  // -1 stands for no particular bin. "Tray 7" gives it as well, since Office has no such bin,
  // although the setup accepts the name.
  const struct {
    const char* binName;
    Integer bin;
  } cases[] = {{"Default", -1}, {"Manual", 4}, {"Tray 1", 256}, {"Tray 7", -1}};
  for (const auto& c : cases) {
    TppPrinterSetup s;
    s.SetPrinterName("Office");
    s.SetBinName(c.binName);
    EXPECT_EQ(s.GetBin(), c.bin) << c.binName;
  }
  TppPrinterSetup s;
  s.SetPrinterName("Office");
  EXPECT_EQ(LinesOf(s.GetBinNames()), (Lines{"Default", "Tray 1", "Manual"}));
  EXPECT_EQ(LinesOf(s.GetPaperNames()), (Lines{"A4", "US Letter", "Custom"}));
}

TEST_F(PrinterSetupTest, AnEnvelopeTurnsThePageSideways) {
  // Envelope #10 is 1047 x 2413 tenths (4 1/8 x 9 1/2 in at 96 dpi); a
  // millimetre unit holds it in whole millimetres.
  const struct {
    // Tenths of a millimetre become thousandths times 100, and the page lies sideways, so the long
    // side is the width: 2413 gives 241300. In whole millimetres 241.3 and 104.7 become 241 and
    // 105.
    TppUnitType units;
    Integer width, height;
  } cases[] = {{utMMThousandths, 241300, 104700}, {utMillimeters, 241000, 105000}};
  for (const auto& c : cases) {
    auto s = NewScreenSetup(c.units);
    Recorder r(*s);
    s->SetPaperName(kEnvelope10);
    EXPECT_EQ(s->GetOrientation(), poLandscape) << c.units;
    EXPECT_EQ(s->GetPageDef()->GetmmWidth(), c.width) << c.units;
    EXPECT_EQ(s->GetPageDef()->GetmmHeight(), c.height) << c.units;
    EXPECT_EQ(s->GetPaperName(), kEnvelope10) << c.units;
    EXPECT_EQ(r.vetoes, 1) << c.units;
    // The proposal already has the turned size, so a handler judges the page as it will be.
    EXPECT_EQ(r.lastProposal.GetmmWidth(), c.width) << c.units;
    EXPECT_EQ(r.pageNotices, 1) << c.units;
    // The code follows the name, so the rounding to whole millimetres does not lose the paper.
    EXPECT_EQ(s->GetPaperSize(), 20) << c.units;
  }
  // A listed paper takes its size; an unlisted one keeps the size.
  auto s = NewScreenSetup(utMMThousandths);
  s->SetPaperName(kLegal);
  // 8 1/2 x 14 inches is 215900 x 355600. The margins are not touched by a change of paper.
  EXPECT_EQ(Geometry(s->GetPageDef()), (std::vector<Integer>{215900, 355600, 6350, 6350, 6350, 6350}));
  s->SetPaperName("Poster");
  EXPECT_EQ(s->GetPaperName(), "Poster");
  EXPECT_EQ(s->GetPageDef()->GetmmHeight(), 355600);
}

TEST_F(PrinterSetupTest, PaperSizesWithinAMillimetreNameTheirPaper) {
  // Up to and including 1 mm off on each side still fits: 209.0 x 296.0 is A4, but 208.9 is 1.1
  // off and is not. The orientation matters: 297 x 210 is A4 in landscape and "Custom" in
  // portrait.
  const struct {
    Single width, height;
    TPrinterOrientation orientation;
    const char* expected;
  } cases[] = {
      {210.4f, 297.9f, poPortrait, kA4},    {211.2f, 297.9f, poPortrait, "Custom"},
      {209.0f, 296.0f, poPortrait, kA4},    {208.9f, 297.0f, poPortrait, "Custom"},
      {210.0f, 298.1f, poPortrait, "Custom"}, {297.0f, 210.0f, poLandscape, kA4},
      {297.0f, 210.0f, poPortrait, "Custom"}, {215.9f, 355.6f, poPortrait, kLegal},
  };
  for (const auto& c : cases) {
    auto s = NewScreenSetup(utMillimeters);
    // Set before the sizes, because turning the page swaps width and height and would exchange the
    // values just written.
    s->SetOrientation(c.orientation);
    s->SetPaperWidth(c.width);
    s->SetPaperHeight(c.height);
    EXPECT_EQ(s->GetPaperName(), c.expected) << c.width << " x " << c.height;
  }
}

TEST_F(PrinterSetupTest, PaperSizeCodeTakesTheFirstPaperBySize) {
  // On the Screen, "Custom" comes first: it is recognised by its size.
  const struct {
    const char* printer;
    const char* stored;
    Single width, height;
    Integer code;
  } cases[] = {
      {"Screen", kA4, 210, 297, 9},
      {"Screen", "Custom", 210, 297, 9},
      {"Screen", "Custom", 100, 100, 256},
      {"Screen", "Poster", 210, 297, 9},
      {"Screen", "Poster", 100, 100, 256},
      {"Screen", kLegal, 210, 297, 5},  // a listed name wins over the size
      // On a printer, the first paper is re-derived by size as well.
      {"Office", "A4", 210, 297, 9},
      {"Office", "A4", 215.9f, 279.4f, 1},
      {"Office", "A4", 100, 100, 256},
      {"Office", "US Letter", 210, 297, 1},
      {"Office", "Custom", 210, 297, 256},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(std::string(c.printer) != "Office" || HasOffice());
    TppPrinterSetup s;
    s.SetPrinterName(c.printer);
    // Stored after the printer is chosen, since choosing a printer while active names the paper
    // anew.
    StorePaper(s, c.stored, c.width, c.height);
    EXPECT_EQ(s.GetPaperSize(), c.code) << c.printer << " " << c.stored << " " << c.width;
  }
}

TEST_F(PrinterSetupTest, AStreamedPaperCodeNamesThePaperOnTheFirstRead) {
  const struct {
    Integer code;
    const char* expected;
  } cases[] = {{5, kLegal}, {20, kEnvelope10}, {3, kA4} /* not on the Screen: by size */, {256, kA4}};
  for (const auto& c : cases) {
    const std::string text =
        "object Report: TSetupOwner\n"
        "  PrinterSetup.PaperName = 'Custom'\n"
        "  PrinterSetup.PrinterName = 'Screen'\n"
        "  PrinterSetup.mmPaperHeight = 297000\n"
        "  PrinterSetup.mmPaperWidth = 210000\n"
        "  PrinterSetup.PaperSize = " +
        std::to_string(c.code) + "\nend\n";
    OwnerPtr owner(new TSetupOwner(nullptr));
    ReadFromText(text, owner.get());
    TppPrinterSetup* s = owner->GetPrinterSetup();
    EXPECT_EQ(s->GetPrinterName(), "Screen");
    TppPrinterSetup carried, dropped;
    // Both copies must be taken before the first GetPaperName, which resolves the streamed code
    // and uses it up. AssignWithPaperSize carries the pending code along; Assign leaves it behind,
    // so that copy finds its paper by size and gets A4 in all four rows.
    carried.AssignWithPaperSize(s);
    dropped.Assign(s);
    EXPECT_EQ(s->GetPaperName(), c.expected) << c.code;
    // The code names only; the size stays as streamed.
    EXPECT_EQ(s->GetPageDef()->GetmmWidth(), 210000) << c.code;
    EXPECT_EQ(carried.GetPaperName(), c.expected) << c.code;
    EXPECT_EQ(dropped.GetPaperName(), kA4) << c.code;
    // Once resolved, the code is gone.
    s->SetActive(false);
    // With the code spent, "Custom" is recognised by its size of 210 x 297 again. A code still
    // pending would bring back Legal in the first row.
    s->SetPaperName("Custom");
    s->SetActive(true);
    EXPECT_EQ(s->GetPaperName(), kA4) << c.code;
  }
}

TEST_F(PrinterSetupTest, AnotherPrinterKeepsThePaperByCodeElseBySize) {
  REQUIRE_OFFICE();
  const struct {
    const char* from;
    const char* paper;
    const char* to;
    const char* expected;
  } cases[] = {
      {"Screen", kA4, "Office", "A4"},
      {"Office", "US Letter", "Screen", "Letter 8 1/2 x 11 in"},
      {"Screen", kLegal, "Office", "Custom"},  // no Legal there, nor its size
      {"Office", "A4", "Default", kA4},
  };
  for (const auto& c : cases) {
    auto s = NewA4Setup();
    s->SetUnits(utMillimeters);
    s->SetPrinterName(c.from);
    s->SetPaperName(c.paper);
    // Attached after the first printer and paper are set, so the single notice counted is that of
    // the change under test.
    Recorder r(*s);
    s->SetPrinterName(c.to);
    EXPECT_EQ(s->GetPaperName(), c.expected) << c.paper << " to " << c.to;
    EXPECT_EQ(r.setupNotices, 1) << c.paper;
    // The paper gets a new name but the page keeps its size, so this is a change of the setup and
    // the page veto is not asked.
    EXPECT_EQ(r.pageNotices + r.vetoes, 0) << c.paper;
  }
  // Inactive, only the printer changes.
  auto s = NewScreenSetup();
  s->SetPaperName(kLegal);
  s->SetActive(false);
  s->SetPrinterName("Office");
  s->SetActive(true);
  EXPECT_EQ(s->GetPrinterInfo(), ppGetPrinterList()->GetPrinterInfo("Office"));
  // The name stays although Office does not list it. Switching the setup on again does not look it
  // up afresh.
  EXPECT_EQ(s->GetPaperName(), kLegal);
}

TEST_F(PrinterSetupTest, AUnitChangeTakesANamedPapersSizeFromTheList) {
  // In inches, A4 is held to whole screen pixels: 8.2708 in wide at 96 dpi.
  auto s = NewScreenSetup(utInches);
  s->SetPaperName(kA4);
  // 210 mm is 793.7 pixels, held as 794, and 794 / 96 x 25400 = 210079.17.
  EXPECT_EQ(s->GetPageDef()->GetmmWidth(), 210079);
  Recorder r(*s);
  s->SetUnits(utMMThousandths);
  // The size comes from the paper list again. Converting the stored 210079 would have carried the
  // rounding of the inch unit along.
  EXPECT_EQ(s->GetPageDef()->GetmmWidth(), 210000);
  EXPECT_EQ(s->GetPageDef()->GetmmHeight(), 297000);
  EXPECT_EQ(r.pageNotices, 1);
  // Landscape, the list's size is turned.
  s->SetOrientation(poLandscape);
  s->SetUnits(utMillimeters);
  EXPECT_EQ(s->GetPageDef()->GetmmWidth(), 297000);
  EXPECT_EQ(s->GetPageDef()->GetmmHeight(), 210000);
}

// ---- script bridge -----------------------------------------------------------------------------

TEST_F(PrinterSetupTest, BridgeDescribesReadsAndWritesTheSetup) {
  const TraRTTI* bridge = TraRTTIClassRegistry::FindRTTIClass(TppPrinterSetup::StaticClass());
  // The registry must hand out the one shared bridge object, so addresses are compared.
  ASSERT_EQ(bridge, ppRTTIInstance<TraTppPrinterSetupRTTI>());

  TStringList names;
  bridge->ListMemberNames(TppPrinterSetup::StaticClass(), &names);
  for (const char* name : {"Active", "Bin", "BinNames", "PaperNames", "PrinterDescription", "PrinterNames",
                           "PrinterInfo", "PageDef", "PrintableHeight", "PrintableWidth", "Units", "BinName",
                           "Collation", "Copies", "DelegateCopies", "DocumentName", "Duplex", "MarginBottom",
                           "MarginLeft", "MarginRight", "MarginTop", "Orientation", "PaperHeight", "PaperName",
                           "PaperWidth", "PrinterName"})
    EXPECT_GE(names.IndexOf(name), 0) << name;

  const struct {
    const char* name;
    TraRTTIKind kind;
    bool readOnly;
    TClass classType;
    const char* typeName;
  } members[] = {
      {"Active", rkBoolean, true, nullptr, ""},
      {"bin", rkInteger, true, nullptr, ""},
      {"BinNames", rkObject, true, TStrings::StaticClass(), ""},
      {"PrinterNames", rkObject, true, TStrings::StaticClass(), ""},
      {"PageDef", rkObject, true, TppPageDef::StaticClass(), ""},
      {"PrintableWidth", rkSingle, true, nullptr, ""},
      {"PrinterDescription", rkString, true, nullptr, ""},
      {"Units", rkEnum, false, nullptr, "TppUnitType"},
      {"DelegateCopies", rkBoolean, false, nullptr, ""},
      {"Orientation", rkEnum, false, nullptr, "TPrinterOrientation"},
      {"PaperName", rkString, false, nullptr, ""},
  };
  for (const auto& m : members) {
    TraMemberDescriptor d;
    ASSERT_TRUE(bridge->DescribeMember(TppPrinterSetup::StaticClass(), m.name, d)) << m.name;
    EXPECT_EQ(d.DataType, m.kind) << m.name;
    EXPECT_EQ(d.ReadOnly, m.readOnly) << m.name;
    // A class is expected for object members alone, so the other rows leave it unchecked. The type
    // name is compared in all rows and is empty except for enumerations.
    if (m.classType) {
      EXPECT_EQ(d.ClassType, m.classType) << m.name;
    }
    EXPECT_EQ(d.TypeName, m.typeName) << m.name;
  }

  auto s = NewScreenSetup(utMillimeters);
  TraValue v;
  ASSERT_TRUE(bridge->ReadPropertyValue(s.get(), "PageDef", v));
  // The bridge passes out the setup's own objects by address, so a script that changes the page
  // definition changes this very setup. std::get would throw if the value held another type.
  EXPECT_EQ(std::get<TObject*>(v), s->GetPageDef());
  ASSERT_TRUE(bridge->ReadPropertyValue(s.get(), "PaperNames", v));
  EXPECT_EQ(std::get<TObject*>(v), s->GetPaperNames());
  ASSERT_TRUE(bridge->ReadPropertyValue(s.get(), "PrinterInfo", v));
  EXPECT_EQ(std::get<TObject*>(v), s->GetPrinterInfo());
  ASSERT_TRUE(bridge->ReadPropertyValue(s.get(), "PrinterDescription", v));
  EXPECT_EQ(std::get<std::string>(v), "Screen");
  ASSERT_TRUE(bridge->ReadPropertyValue(s.get(), "Bin", v));
  EXPECT_EQ(std::get<Integer>(v), -1);
  ASSERT_TRUE(bridge->ReadPropertyValue(s.get(), "PrintableWidth", v));
  // 210 - 2 x 6.35 = 197.3 mm. The tolerant comparison allows for the last bits of single
  // precision.
  EXPECT_FLOAT_EQ(std::get<Single>(v), 210 - 2 * 6.35f);

  // Writes go through the setup's own rules and notices.
  Recorder r(*s);
  // Enumerations travel as integers, so the range has to be checked on the way in: 9 is no unit
  // and raises below, as does a string.
  EXPECT_TRUE(bridge->WritePropertyValue(s.get(), "Units", TraValue(Integer(utMMThousandths))));
  EXPECT_EQ(s->GetUnits(), utMMThousandths);
  EXPECT_EQ(r.pageNotices, 1);
  EXPECT_THROW(bridge->WritePropertyValue(s.get(), "Units", TraValue(Integer(9))), ERTTIError);
  EXPECT_THROW(bridge->WritePropertyValue(s.get(), "Units", TraValue(std::string("x"))), ERTTIError);
  EXPECT_EQ(s->GetUnits(), utMMThousandths);
  EXPECT_TRUE(bridge->WritePropertyValue(s.get(), "DelegateCopies", TraValue(true)));
  EXPECT_TRUE(s->GetDelegateCopies());
  // True says that the member was found and written through the setter, not that the value was
  // taken: 0 copies leaves the 1 in place.
  EXPECT_TRUE(bridge->WritePropertyValue(s.get(), "Copies", TraValue(Integer(0))));
  EXPECT_EQ(s->GetCopies(), 1);
  EXPECT_TRUE(bridge->WritePropertyValue(s.get(), "PaperName", TraValue(std::string(kLegal))));
  EXPECT_EQ(s->GetPageDef()->GetmmHeight(), 355600);
  EXPECT_EQ(r.setupNotices, 0);
  // One notice from the unit and one from the paper. DelegateCopies and the rejected copy count
  // gave none.
  EXPECT_EQ(r.pageNotices, 2);
  // A write to a read-only member answers false and does not raise, unlike a bad value for a
  // writable one.
  for (const char* readOnly : {"Active", "Bin", "PaperNames", "PageDef", "PrinterInfo", "PrintableHeight"})
    EXPECT_FALSE(bridge->WritePropertyValue(s.get(), readOnly, TraValue(Integer(1)))) << readOnly;
}
