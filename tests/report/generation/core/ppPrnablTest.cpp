// Printable base and placed component: geometry in report units, setter
// notices, streams, data binding, draw commands, anchors, clamps, z-order,
// the script bridge and the object-creation routines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/io/Streams.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/ObjectText.h"
#include "report/generation/core/ppBand.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppClass.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/model/ppDB.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"

namespace {

using Log = std::vector<std::string>;

// A component that records the notices and hooks the setters run through.
class TLogComponent : public TppComponent {
  FOLIAN_CLASS(TLogComponent, TppComponent)

 public:
  // Setting the draw command class here is what lets PrintToPage produce a TppDrawText for a
  // component that has no drawing code of its own.
  explicit TLogComponent(TComponent* aOwner) : TppComponent(aOwner) {
    SetDrawCommandClass(TppDrawText::StaticClass());
  }
  // Generation is left empty because the drawing tests call PrintToPage directly.
  void GenerateOnPage() override {}
  // Answers from a field so that one class can play both a plain and a data-aware component. The
  // binding tests turn it on before they give a data field.
  bool IsDataAware() const override { return dataAware; }

  // Records the property name without calling the inherited method. The "prop:" prefix keeps these
  // entries apart from the hook names in the same log.
  void NotifyDesignerProperty(const std::string& aPropName) override {
    log.push_back("prop:" + aPropName);
  }
  // Like the other logged hooks, this one writes its entry before it calls the inherited method.
  // Hooks started from inside the inherited call therefore come later in the log, and the log
  // reads in order of entry.
  void DesignChanged() override {
    log.push_back("DesignChanged");
    TppComponent::DesignChanged();
  }
  void LayoutChanged() override {
    log.push_back("LayoutChanged");
    TppComponent::LayoutChanged();
  }
  void RecalcSize() override {
    log.push_back("RecalcSize");
    TppComponent::RecalcSize();
  }
  void DesignRepaint() override {
    log.push_back("DesignRepaint");
    TppComponent::DesignRepaint();
  }
  // Counted rather than logged, so the expected logs below say nothing about it.
  // DesignerNoticesOnlyInTheDesignerState reads the counter instead.
  void NotifyDesignerModified() override { ++modified; }
  void BoundsChanged() override {
    log.push_back("BoundsChanged");
    TppComponent::BoundsChanged();
  }

  // Sets or clears a communicator state flag (tests reach the designer branches).
  void SetFlag(TppStateFlags aFlag, bool aOn) {
    if (aOn) AddState(aFlag);
    else RemoveState(aFlag);
  }

  bool dataAware = false;
  int modified = 0;
  Log log;
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TLogComponent, TppComponent, [](TClassBuilder<TLogComponent>& b) {
  // The four old names go through the unit accessors. Marked NotStored, they are there for reading
  // older layouts, while a written stream carries the geometry as mmLeft, mmTop, mmWidth and
  // mmHeight.
  b.Property("Left", &TppPrintable::GetLeft, &TppPrintable::SetLeft).NotStored();
  b.Property("Top", &TppPrintable::GetTop, &TppPrintable::SetTop).NotStored();
  b.Property("Width", &TppPrintable::GetWidth, &TppPrintable::SetWidth).NotStored();
  b.Property("Height", &TppPrintable::GetHeight, &TppPrintable::SetHeight).NotStored();
})

namespace {

class TTestBand : public TppBand {
  FOLIAN_CLASS(TTestBand, TppBand)

 public:
  explicit TTestBand(TComponent* aOwner) : TppBand(aOwner) {}
  // This and the other overrides give fixed answers, just enough to make the band concrete. The
  // class is none of the standard band kinds, which BandSetsUnitsStateAndParentage and
  // BandTypeFollowsTheBandClass depend on.
  std::string GetRank() const override { return "       1"; }
  Word GetBandFlags() const override { return 0; }
  void Generate() override {}
  std::string GetDescription() const override { return "Test"; }
};

// Counts the resets that reach the engine through band and report.
class TCountingEngine : public TppCustomEngine {
 public:
  explicit TCountingEngine(TComponent* aOwner) : TppCustomEngine(aOwner) {}
  // Counts first and then runs the real reset, so the engine behaves as usual while it is being
  // watched.
  void Reset() override {
    ++resets;
    TppCustomEngine::Reset();
  }
  // Building the fixture may already have raised this, so tests take a copy first and compare
  // against copy + 1 rather than against a fixed number.
  int resets = 0;
};

// A pipeline of named fields that counts the field look-ups.
class TFieldPipeline : public TppDataPipeline {
 public:
  explicit TFieldPipeline(TComponent* aOwner) : TppDataPipeline(aOwner) {}
  bool GetActive() override { return active; }
  // Asking for the field count stands for one search through the fields, so this is where look-ups
  // are counted. GetField does not count, or a single search would add one per field visited.
  Integer GetFieldCount() override {
    ++lookups;
    return static_cast<Integer>(fields.size());
  }
  // at() throws on an index outside the list, so a bad index shows up as a failed test instead of
  // a stray read.
  TppField* GetField(Integer aIndex) override { return fields.at(static_cast<size_t>(aIndex)); }
  TppDataType GetFieldDataType(const std::string&) override { return dtCurrency; }
  // The new field belongs to the pipeline's owner, and the list holds plain pointers. Freeing the
  // pipeline does not free its fields; they go when the owner goes.
  TppField* AddField(const std::string& aName, const std::string& aAlias) {
    auto* f = new TppField(Owner());
    f->SetFieldName(aName);
    f->SetFieldAlias(aAlias);
    fields.push_back(f);
    return f;
  }
  // Turned off by tests that need a binding to be invalid although the named field exists.
  bool active = true;
  int lookups = 0;
  std::vector<TppField*> fields;
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TTestBand, TppBand, nullptr)

namespace {

class PrintableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pins the resolution so that pixel conversions give the same numbers on any machine: 96
    // pixels are then one inch, or 25400 thousandths of a millimetre.
    ppSetScreenResolutionProvider([] { return 96; });
    owner = new TComponent(nullptr);
    report = new TppCustomReport(owner);
    engine = new TCountingEngine(nullptr);
    report->SetEngine(engine);
    band = new TTestBand(owner);
    // Joining the band to the report links component, band, report and engine. Without it a change
    // in a component could not show up in the engine's reset counter.
    band->SetReport(report);
    // 50 mm in thousandths. GeometryClampsInTheBand expects exactly this value when a designer
    // clamps Top, so the two must change together.
    band->SetmmHeight(50000);
  }
  // The provider is shared by the whole program, so it is taken back after the objects are gone
  // and later tests do not inherit 96 dpi.
  void TearDown() override {
    report->Free();
    owner->Free();
    ppSetScreenResolutionProvider(nullptr);
  }
  TLogComponent* Add(const char* aName = nullptr) {
    auto* c = new TLogComponent(owner);
    // Without a name the component stays unnamed, so a test can add several under one owner
    // without a name clash.
    if (aName) c->SetName(aName);
    c->SetBand(band);
    // Joining the band runs hooks of its own. Clearing the log afterwards lets a test compare it
    // with just the steps its own call caused.
    c->log.clear();
    return c;
  }

  TComponent* owner = nullptr;
  TppCustomReport* report = nullptr;
  TCountingEngine* engine = nullptr;
  TTestBand* band = nullptr;
};

// ---- geometry in units ----------------------------------------------------------------------

TEST_F(PrintableTest, UnitViewsStoreRoundedThousandths) {
  struct Case {
    TppUnitType units;
    const char* prop;
    Single value;
    Integer mm;
    Single readBack;
  };
  // 79.9996 mm is 79999.6 thousandths and rounds to 80000, so it reads back as 80. 12.3456 mm
  // rounds from 12345.6 to 12346 and reads back as 12.346. Eleven inches are stored as 279401, one
  // more than 11 * 25400 = 279400, and still read back as 11.
  const Case cases[] = {
      {utMillimeters, "Top", 86.0f, 86000, 86.0f},
      {utMillimeters, "Top", 79.9996f, 80000, 80.0f},
      {utMillimeters, "Height", 12.3456f, 12346, 12.346f},
      {utInches, "Width", 11.0f, 279401, 11.0f},
      {utScreenPixels, "Left", 96.0f, 25400, 96.0f},
  };
  for (const Case& c : cases) {
    TLogComponent* comp = Add();
    // Units come first, because the setters interpret their value in the units current at the time
    // of the call.
    comp->SetUnits(c.units);
    // As a std::string the name is compared by its text; comparing the char pointers would compare
    // addresses.
    const std::string p = c.prop;
    if (p == "Top") comp->SetTop(c.value);
    else if (p == "Height") comp->SetHeight(c.value);
    else if (p == "Width") comp->SetWidth(c.value);
    else comp->SetLeft(c.value);
    const Integer mm = p == "Top" ? comp->GetmmTop() : p == "Height" ? comp->GetmmHeight()
                     : p == "Width" ? comp->GetmmWidth() : comp->GetmmLeft();
    const Single back = p == "Top" ? comp->GetTop() : p == "Height" ? comp->GetHeight()
                      : p == "Width" ? comp->GetWidth() : comp->GetLeft();
    // The stored integer must match exactly, while the value read back is compared with
    // floating-point tolerance.
    EXPECT_EQ(mm, c.mm) << c.prop << " " << c.value;
    EXPECT_FLOAT_EQ(back, c.readBack) << c.prop << " " << c.value;
  }
}

TEST_F(PrintableTest, SettingTopResetsTheReportOnlyWhenItChanges) {
  TLogComponent* comp = Add();
  comp->SetUnits(utMillimeters);
  comp->SetTop(86.0f);
  // Comparing whole logs checks the order too, and an extra or missing hook call fails as well.
  EXPECT_EQ(comp->log, (Log{"prop:MoveBounds", "BoundsChanged", "LayoutChanged"}));
  // Taken after the first move, so the later checks see just the repeated and the changed value.
  // 86.0004 mm is 86000.4 thousandths, which rounds to the 86000 already stored, and neither log
  // nor counter moves.
  const int resets = engine->resets;
  comp->log.clear();
  comp->SetTop(86.0004f);  // converts to the same 86000
  EXPECT_TRUE(comp->log.empty());
  EXPECT_EQ(engine->resets, resets);
  comp->SetTop(80.0f);
  EXPECT_EQ(engine->resets, resets + 1);
}

TEST_F(PrintableTest, HidingTwiceResetsOnce) {
  TLogComponent* comp = Add();
  const int resets = engine->resets;
  comp->SetVisible(false);
  comp->SetVisible(false);
  // One pair of entries for two calls: the second finds the value unchanged and stops before the
  // first hook.
  EXPECT_EQ(comp->log, (Log{"DesignChanged", "LayoutChanged"}));
  EXPECT_EQ(engine->resets, resets + 1);
}

// Holds each setter to its exact sequence of designer notice, size calculation, repaint and layout
// change. Moving a step inside a setter, or adding one, breaks the matching row.
TEST_F(PrintableTest, SettersRunTheirStepsInOrder) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table may not capture anything; they work on
    // the component passed in.
    void (*act)(TLogComponent*);
    Log expected;
  };
  // Rows without LayoutChanged, such as Alignment and Caption, are changes that leave the layout
  // alone. TextAlignment repaints twice, once before and once after RecalcSize. An unchanged
  // caption still repaints but sends no property notice. When SetBounds changes both position and
  // size, the notice is MoveBounds, not ResizeBounds.
  const Case cases[] = {
      {"Color", [](TLogComponent* c) { c->SetColor(clRed); },
       {"prop:Color", "DesignRepaint", "DesignChanged", "LayoutChanged"}},
      {"Transparent", [](TLogComponent* c) { c->SetTransparent(true); },
       {"prop:Transparent", "DesignRepaint", "DesignChanged", "LayoutChanged"}},
      {"WordWrap", [](TLogComponent* c) { c->SetWordWrap(true); },
       {"prop:WordWrap", "RecalcSize", "DesignRepaint", "DesignChanged", "LayoutChanged"}},
      {"AutoSize", [](TLogComponent* c) { c->SetAutoSize(true); },
       {"prop:AutoSize", "RecalcSize", "DesignRepaint", "DesignChanged"}},
      {"Alignment", [](TLogComponent* c) { c->SetAlignment(taCenter); },
       {"prop:Alignment", "DesignRepaint", "DesignChanged"}},
      {"TextAlignment", [](TLogComponent* c) { c->SetTextAlignment(taRightJustified); },
       {"prop:TextAlignment", "DesignRepaint", "RecalcSize", "DesignRepaint", "DesignChanged"}},
      {"ForceJustifyLastLine", [](TLogComponent* c) { c->SetForceJustifyLastLine(true); },
       {"prop:ForceJustifyLastLine", "DesignRepaint", "DesignChanged"}},
      {"ReprintOnOverFlow", [](TLogComponent* c) { c->SetReprintOnOverFlow(true); },
       {"DesignChanged", "LayoutChanged"}},
      {"Font (no unchanged test)", [](TLogComponent* c) { c->SetFont(c->GetFont()); },
       {"prop:Font", "DesignChanged"}},
      {"Caption", [](TLogComponent* c) { c->SetCaption("Total"); },
       {"prop:Caption", "DesignRepaint", "DesignChanged"}},
      {"Caption unchanged", [](TLogComponent* c) { c->SetCaption(""); }, {"DesignRepaint"}},
      {"ParentWidth off (no unchanged test)", [](TLogComponent* c) { c->SetParentWidth(false); },
       {"prop:ParentWidth", "DesignChanged"}},
      {"Anchors", [](TLogComponent* c) { c->SetAnchors({atLeft}); },
       {"prop:Anchors", "DesignChanged", "LayoutChanged"}},
      {"Width", [](TLogComponent* c) { c->SetmmWidth(12345); },
       {"prop:ResizeBounds", "BoundsChanged", "LayoutChanged"}},
      {"Bounds", [](TLogComponent* c) { c->SetBounds(c->GetmmLeft(), c->GetmmTop(), 1, 2); },
       {"prop:ResizeBounds", "BoundsChanged", "LayoutChanged"}},
      {"Bounds moved", [](TLogComponent* c) { c->SetBounds(5, c->GetmmTop(), 1, 2); },
       {"prop:MoveBounds", "BoundsChanged", "LayoutChanged"}},
  };
  // A new component per row, so each setter starts from default values and a change is really a
  // change.
  for (const Case& c : cases) {
    TLogComponent* comp = Add();
    c.act(comp);
    EXPECT_EQ(comp->log, c.expected) << c.what;
  }
}

// Listens from outside while a component is changed in different states. Bounds, repaint and
// modified notices depend on the designer state and on printing, while the parent width and height
// notices are also sent at run time.
TEST_F(PrintableTest, DesignerNoticesOnlyInTheDesignerState) {
  struct Case {
    const char* what;
    bool designer;
    bool printing;
    TppStateFlags extra;
    void (*act)(TLogComponent*);
    Log events;  // ids heard by a listener, in order
    bool modified;
  };
  // Here 113 is heard for a bounds change, 114 for a repaint, 117 for parent width and 118 for
  // parent height. In the resize row the first move gives 113 and 114, and the width change gives
  // the same pair again because the size differs from the remembered one. Flag $80 holds back the
  // modified notice but lets the repaint event through.
  const Case cases[] = {
      {"run time move", false, false, 0, [](TLogComponent* c) { c->SetmmTop(1000); }, {}, false},
      // The first bounds change also remembers the size (and repaints); a
      // later move without a size change does not repaint.
      {"designer moves", true, false, 0,
       [](TLogComponent* c) {
         c->SetmmTop(1000);
         c->SetmmTop(2000);
       },
       {"113", "114", "113"}, true},
      {"designer resizes", true, false, 0,
       [](TLogComponent* c) {
         c->SetmmTop(1000);
         c->SetmmWidth(1000);
       },
       {"113", "114", "113", "114"}, true},
      {"designer move while printing", true, true, 0, [](TLogComponent* c) { c->SetmmTop(1000); }, {}, false},
      {"designer colour", true, false, 0, [](TLogComponent* c) { c->SetColor(clRed); }, {"114"}, true},
      {"flag $80 holds notices back", true, false, pstNoDesignNotice80,
       [](TLogComponent* c) { c->SetColor(clRed); }, {"114"}, false},
      {"parent width", false, false, 0, [](TLogComponent* c) { c->SetParentWidth(false); }, {"117"}, true},
      {"parent height", false, false, 0, [](TLogComponent* c) { c->SetParentHeight(false); }, {"118"}, true},
  };
  for (const Case& c : cases) {
    TLogComponent* comp = Add();
    TComponentPtr<TppCommunicator> listener(new TppCommunicator(nullptr));
    // A listener hears the events named in its set, so an id missing here would be missing from
    // the result without an error.
    listener->SetEventSet({evBoundsChange, evRepaintNeeded, evParentWidthChange, evParentHeightChange});
    Log events;
    listener->SetOnEventNotify(
        [&](TObject*, TppCommunicator*, Integer id, TraParamList*) { events.push_back(std::to_string(id)); });
    comp->AddEventNotify(listener.get());
    comp->SetFlag(pstDesigning, c.designer);
    if (c.extra) comp->SetFlag(c.extra, true);
    report->SetPrinting(c.printing);
    // Cleared immediately before the action, so that notices caused by the preparation are not
    // counted.
    comp->modified = 0;
    c.act(comp);
    // The report is shared by all rows and the component lives until TearDown, so printing and the
    // state flags are put back before the next row.
    report->SetPrinting(false);
    comp->SetFlag(pstDesigning, false);
    if (c.extra) comp->SetFlag(c.extra, false);
    EXPECT_EQ(events, c.events) << c.what;
    EXPECT_EQ(comp->modified > 0, c.modified) << c.what;
  }
}

// The two alignment properties describe one setting: writing either one moves the other to its
// counterpart.
TEST_F(PrintableTest, AlignmentsFollowEachOther) {
  TLogComponent* comp = Add();
  comp->SetAlignment(taRightJustify);
  EXPECT_EQ(comp->GetTextAlignment(), taRightJustified);
  comp->SetTextAlignment(taCentered);
  EXPECT_EQ(comp->GetAlignment(), taCenter);
  // Full justification is refused by a class that does not support it.
  comp->log.clear();
  comp->SetTextAlignment(taFullJustified);
  EXPECT_EQ(comp->GetTextAlignment(), taCentered);
  EXPECT_EQ(comp->GetAlignment(), taCenter);
  // The refusal comes before the first step, so both values stay and no hook runs.
  EXPECT_TRUE(comp->log.empty());
}

// ---- streams ----------------------------------------------------------------------------------

TComponentPtr<TLogComponent> ReadComponent(const std::string& aText) {
  // A static initialiser runs once, on the first call, so the class is registered a single time
  // however many streams are read. The reader can then match the class name in the text.
  static const bool registered = [] {
    RegisterClass(TLogComponent::StaticClass());
    return true;
  }();
  (void)registered;
  // The text is turned into the binary form first, because TReader reads that form.
  TStringStream in(aText);
  TMemoryStream binary;
  ObjectTextToBinary(in, binary);
  // The conversion leaves the position at the end; without the rewind the reader would find
  // nothing to read.
  binary.SetPosition(0);
  // The component has no owner, so the smart pointer holds it alone and also frees it when the
  // reader throws, as the refusal tests expect it to.
  TComponentPtr<TLogComponent> comp(new TLogComponent(nullptr));
  TReader reader(binary);
  reader.ReadRootComponent(comp.get());
  return comp;
}

std::string WriteComponent(TComponent* aComponent) {
  TMemoryStream binary;
  {
    // The writer lives in its own block so that it is destroyed, and whatever it still buffers is
    // written out, before the stream is rewound and converted.
    TWriter writer(binary);
    writer.WriteRootComponent(aComponent);
  }
  binary.SetPosition(0);
  TStringStream text("");
  ObjectBinaryToText(binary, text);
  return text.GetDataString();
}

// Left and Top under their old names are kept as the plain number while reading, because the
// reader cannot yet tell the unit. ConvertVersion settles it afterwards: at 2096 the 100 counts as
// pixels and becomes 26458, from 2097 on it stays 100.
TEST(PrintableStream, OldLayoutGeometryIsConvertedOnceByVersion) {
  // The stream tests run without the fixture, so this one installs the resolution itself and
  // removes it at the end.
  ppSetScreenResolutionProvider([] { return 96; });
  struct Case {
    Integer version;
    Integer mmLeft;
    Integer mmTop;
  };
  // 100 screen pixels are 26458 thousandths at 96 dpi.
  const Case cases[] = {{2096, 26458, 26458}, {2097, 100, 100}, {4000, 100, 100}};
  for (const Case& c : cases) {
    auto comp = ReadComponent("object ppTest1: TLogComponent\n  Left = 100\n  Top = 100\nend\n");
    EXPECT_EQ(comp->GetmmLeft(), 100) << "stored raw while reading";
    comp->ConvertVersion(c.version);
    EXPECT_EQ(comp->GetmmLeft(), c.mmLeft) << c.version;
    EXPECT_EQ(comp->GetmmTop(), c.mmTop) << c.version;
  }
  ppSetScreenResolutionProvider(nullptr);
}

// Both numbers are far outside the Integer range, one on each side, and must raise an exception
// instead of being cut to some other length.
TEST(PrintableStream, StoredLengthOutsideTheIntegerRangeIsRefused) {
  for (const char* value : {"1E20", "-3E10"}) {
    EXPECT_THROW(ReadComponent(std::string("object ppTest1: TLogComponent\n  Left = ") + value + "\nend\n"),
                 Exception)
        << value;
  }
  // Reading cuts where the unit setters round: 7.9 becomes 7 here, while SetTop turned 79999.6
  // into 80000.
  auto comp = ReadComponent("object ppTest1: TLogComponent\n  Width = 7.9\nend\n");
  EXPECT_EQ(comp->GetmmWidth(), 7);  // cut toward zero, stored as read
}

// A layout never holds a negative length: a stream holding one is refused
// with an error that names the property.
TEST(PrintableStream, NegativeStoredSizeIsRefused) {
  // Covers both the thousandths names and the old ones. The sign is judged after the cut: -2.5
  // becomes -2 and is refused, whereas -0.5 becomes 0 and is accepted further down.
  for (const char* prop : {"mmWidth = -1000", "mmHeight = -5", "mmHeight = -2.5", "Width = -7.9", "Height = -2"}) {
    // The property name is the text up to the first blank, so "mmWidth = -1000" gives "mmWidth".
    const std::string name = std::string(prop).substr(0, std::string(prop).find(' '));
    try {
      ReadComponent(std::string("object ppTest1: TLogComponent\n  ") + prop + "\nend\n");
      // Reached when no exception came. It records the failure without leaving the loop, so the
      // remaining properties are still tried.
      ADD_FAILURE() << prop << " was accepted";
    } catch (const EReadError& e) {
      // "for " directly before the name makes the match strict: an error about mmWidth would not
      // pass for one about Width.
      EXPECT_NE(e.Message().find("for " + name), std::string::npos) << e.Message();
    }
  }
  // Zero and a negative fraction cut to zero are sizes; positions may be
  // negative (a right-aligned auto-sized text can grow past the left edge).
  auto comp = ReadComponent("object ppTest1: TLogComponent\n  mmWidth = 0\n  Height = -0.5\n  mmLeft = -1\n"
                            "  Top = -7\nend\n");
  EXPECT_EQ(comp->GetmmWidth(), 0);
  EXPECT_EQ(comp->GetmmHeight(), 0);
  EXPECT_EQ(comp->GetmmLeft(), -1);
  EXPECT_EQ(comp->GetmmTop(), -7);
}

TEST(PrintableStream, LegacyPropertiesAreRead) {
  struct Case {
    const char* body;
    TAlignment alignment;
    TppTextAlignment textAlignment;
    TppAnchors anchors;
  };
  // An unknown alignment name falls back to left without an error. ShiftWithParent = True swaps
  // the top anchor for the bottom one. The last row holds old properties that must be read past
  // without disturbing the rest of the component.
  const Case cases[] = {
      {"  Alignment = taCenter\n", taCenter, taCentered, {atLeft, atTop}},
      {"  Alignment = taRightJustify\n", taRightJustify, taRightJustified, {atLeft, atTop}},
      {"  Alignment = taSomethingElse\n", taLeftJustify, taLeftJustified, {atLeft, atTop}},
      {"  ShiftWithParent = True\n", taLeftJustify, taLeftJustified, {atLeft, atBottom}},
      {"  ShiftWithParent = False\n", taLeftJustify, taLeftJustified, {atLeft, atTop}},
      {"  DataSource = Table1\n  ParentDataSource = True\n  Region = ppRegion1\n", taLeftJustify,
       taLeftJustified, {atLeft, atTop}},
  };
  for (const Case& c : cases) {
    auto comp = ReadComponent(std::string("object ppTest1: TLogComponent\n") + c.body + "end\n");
    EXPECT_EQ(comp->GetAlignment(), c.alignment) << c.body;
    EXPECT_EQ(comp->GetTextAlignment(), c.textAlignment) << c.body;
    EXPECT_TRUE(comp->GetAnchors() == c.anchors) << c.body;
  }
}

TEST(PrintableStream, ThousandthsRoundTripAndLegacyFieldConverts) {
  TComponentPtr<TLogComponent> comp(new TLogComponent(nullptr));
  comp->SetName("ppTest1");
  comp->SetBounds(1000, 2000, 3000, 4000);
  const std::string text = WriteComponent(comp.get());
  // The written text is checked before it is read back, so a fault in writing is not hidden by a
  // matching one in reading. BandType is written even though the component never joined a band,
  // while GroupNo and DataPipelineName are left out.
  EXPECT_NE(text.find("mmHeight = 4000"), std::string::npos) << text;
  EXPECT_NE(text.find("mmLeft = 1000"), std::string::npos) << text;
  EXPECT_NE(text.find("BandType = 4"), std::string::npos) << text;
  EXPECT_EQ(text.find("GroupNo"), std::string::npos) << text;
  EXPECT_EQ(text.find("DataPipelineName"), std::string::npos) << text;
  auto back = ReadComponent(text + "\n");
  EXPECT_EQ(back->GetmmLeft(), 1000);
  EXPECT_EQ(back->GetmmTop(), 2000);
  EXPECT_EQ(back->GetmmWidth(), 3000);
  EXPECT_EQ(back->GetmmHeight(), 4000);

  auto legacy = ReadComponent("object ppTest1: TLogComponent\n  ReportField = 'Amount'\n  mmTop = 12.9\nend\n");
  EXPECT_EQ(legacy->GetmmTop(), 12);  // a float is truncated
  // The component has to be data-aware before the conversion runs; ConvertVersion then hands the
  // name read as ReportField on to DataField.
  legacy->dataAware = true;
  legacy->ConvertVersion(1269);
  EXPECT_EQ(legacy->GetDataField(), "Amount");
}

// ---- data binding ---------------------------------------------------------------------------------

TEST_F(PrintableTest, FreeingThePipelineClearsTheReference) {
  TLogComponent* comp = Add();
  auto* pipeline = new TFieldPipeline(owner);
  comp->SetDataPipeline(pipeline);
  EXPECT_EQ(comp->GetDataPipeline(), pipeline);
  // Copied after the pipeline was attached, so the one extra reset comes from losing it.
  const int resets = engine->resets;
  pipeline->Free();
  EXPECT_EQ(comp->GetDataPipeline(), nullptr);
  EXPECT_EQ(engine->resets, resets + 1);
}

// While printing, a field that was not found is remembered, so repeated validity checks do not
// search the pipeline again. Prepare forgets the miss, and so does giving a new field name.
TEST_F(PrintableTest, MissingFieldIsLookedUpOncePerRunWhilePrinting) {
  TLogComponent* comp = Add();
  comp->dataAware = true;
  auto* pipeline = new TFieldPipeline(owner);
  pipeline->AddField("Amount", "Sum");
  comp->SetDataPipeline(pipeline);
  // The pipeline knows Amount with the alias Sum, so Price cannot be found.
  comp->SetDataField("Price");
  report->SetPrinting(true);
  // Setting the pipeline and field may have searched already, so counting starts here, after
  // printing is switched on.
  pipeline->lookups = 0;
  EXPECT_FALSE(comp->IsDataValid());
  EXPECT_FALSE(comp->IsDataValid());
  // Two checks, one search: the second answer came from the remembered miss.
  EXPECT_EQ(pipeline->lookups, 1);
  comp->Prepare();  // a new run re-arms the check
  EXPECT_FALSE(comp->IsDataValid());
  EXPECT_EQ(pipeline->lookups, 2);

  comp->SetDataField("AMOUNT");  // found ignoring case
  EXPECT_TRUE(comp->IsDataValid());
  // The field is still there, but an inactive pipeline alone makes the binding invalid.
  pipeline->active = false;
  EXPECT_FALSE(comp->IsDataValid());
  report->SetPrinting(false);
}

TEST_F(PrintableTest, DataFieldShowsTheFieldAliasAsCaption) {
  // The component needs a name here, because it becomes the caption once the data field is
  // emptied.
  TLogComponent* comp = Add("ppDBText1");
  comp->dataAware = true;
  auto* pipeline = new TFieldPipeline(owner);
  pipeline->AddField("Amount", "Sum");
  pipeline->active = false;  // not valid now: the caption names the field
  comp->SetDataPipeline(pipeline);
  comp->SetDataField("Amount");
  EXPECT_EQ(comp->GetCaption(), "Sum");
  comp->SetDataField("");
  EXPECT_EQ(comp->GetCaption(), "ppDBText1");
}

TEST_F(PrintableTest, PipelineFollowsTheBandUntilSetOtherwise) {
  auto* master = new TFieldPipeline(owner);
  // Set on the report, not on the band: the component gets it through the band, which has no
  // pipeline of its own in this test.
  report->SetDataPipeline(master);
  TLogComponent* comp = Add();
  comp->SetParentDataPipeline(true);
  EXPECT_EQ(comp->GetDataPipeline(), master);
  auto* other = new TFieldPipeline(owner);
  // Setting a pipeline directly also turns ParentDataPipeline off. Turning that back on replaces
  // the component's own choice with the inherited pipeline.
  comp->SetDataPipeline(other);
  EXPECT_FALSE(comp->GetParentDataPipeline());
  comp->SetParentDataPipeline(true);
  EXPECT_EQ(comp->GetDataPipeline(), master);
}

// ---- draw commands --------------------------------------------------------------------------------

TEST_F(PrintableTest, DrawCommandIsCreatedInOrder) {
  TLogComponent* comp = Add();
  comp->SetTag(7);
  TComponentPtr<TppPage> page(new TppPage(nullptr));
  Log events;
  comp->SetOnDrawCommandCreate([&](TObject*, TObject* cmd) {
    auto* c = dynamic_cast<TppDrawCommand*>(cmd);
    events.push_back(std::string("OnDrawCommandCreate page=") + (c->GetPage() ? "set" : "nil"));
  });
  TComponentPtr<TppCommunicator> listener(new TppCommunicator(nullptr));
  listener->SetEventSet({evDrawCommandCreate});
  listener->SetOnEventNotify([&](TObject*, TppCommunicator*, Integer id, TraParamList* params) {
    // Inside a lambda ASSERT_NE leaves just the lambda, so a failure here also shows as a missing
    // entry in events.
    ASSERT_NE(params, nullptr);
    auto* c = dynamic_cast<TppDrawCommand*>(std::get<TObject*>(params->FetchParamValue("aDrawCommand")));
    ASSERT_NE(c, nullptr);
    events.push_back("event " + std::to_string(id) + " page=" + (c->GetPage() == page.get() ? "set" : "nil"));
  });
  comp->AddEventNotify(listener.get());
  // PrintToPage makes no command while DrawComponent is off, so this must come before it.
  comp->SetDrawComponent(true);
  comp->PrintToPage(page.get());
  EXPECT_EQ(events, (Log{"OnDrawCommandCreate page=nil", "event 84 page=set"}));
  ASSERT_EQ(page->DrawCommandCount(), 1);
  TppDrawCommand* cmd = page->DrawCommands(0);
  EXPECT_EQ(cmd->GetTag(), 7);
  EXPECT_EQ(cmd->GetBand(), band);
  EXPECT_FALSE(cmd->GetClickable());
  // The link back to the component is set even though the command is not clickable.
  EXPECT_EQ(cmd->GetClickComponent(), comp);
  // Only clickable commands are clicked: the others carry no handler.
  EXPECT_FALSE(cmd->GetOnClick());
}

TEST_F(PrintableTest, CommandIsClickableWithHandlerOrListener) {
  struct Case {
    bool handler;
    bool listener;
    // OnDrawCommandCreate makes the command clickable; the click handler is
    // given after the command was made.
    bool madeClickable;
    bool clickable;
  };
  // The rows are nothing attached, a handler, a listener, and a command made clickable by the
  // creation handler. Any one of the last three is enough to make the command clickable.
  const Case cases[] = {
      {false, false, false, false}, {true, false, false, true}, {false, true, false, true}, {false, false, true, true}};
  for (const Case& c : cases) {
    TLogComponent* comp = Add();
    TComponentPtr<TppPage> page(new TppPage(nullptr));
    int clicks = 0;
    if (c.handler) comp->SetOnDrawCommandClick([&](TObject*, TObject*) { ++clicks; });
    if (c.madeClickable)
      comp->SetOnDrawCommandCreate([](TObject*, TObject* cmd) { dynamic_cast<TppDrawCommand*>(cmd)->SetClickable(true); });
    TComponentPtr<TppCommunicator> listener(new TppCommunicator(nullptr));
    listener->SetEventSet({evDrawCommandClick});
    listener->SetOnEventNotify([&](TObject*, TppCommunicator*, Integer, TraParamList*) { ++clicks; });
    if (c.listener) comp->AddEventNotify(listener.get());
    comp->SetDrawComponent(true);
    comp->PrintToPage(page.get());
    // Attached after printing on purpose: the click has to find the handler through the component
    // at click time, not through something copied when the command was made.
    if (c.madeClickable) comp->SetOnDrawCommandClick([&](TObject*, TObject*) { ++clicks; });
    ASSERT_EQ(page->DrawCommandCount(), 1);
    EXPECT_EQ(page->DrawCommands(0)->GetClickable(), c.clickable);
    // Click is called on the plain command of the first row as well, where it must do nothing. In
    // the other rows exactly one receiver is attached, so the count must be 1.
    page->DrawCommands(0)->Click();
    EXPECT_EQ(clicks, c.clickable ? 1 : 0);
  }
}

TEST_F(PrintableTest, ClickAfterTheComponentIsFreedDoesNothing) {
  // Pages (and the publisher's copies of them) may outlive the component
  // that made their commands.
  TLogComponent* comp = Add();
  TComponentPtr<TppPage> page(new TppPage(nullptr));
  TComponentPtr<TppCommunicator> listener(new TppCommunicator(nullptr));
  int clicks = 0;
  listener->SetEventSet({evDrawCommandClick});
  listener->SetOnEventNotify([&](TObject*, TppCommunicator*, Integer, TraParamList*) { ++clicks; });
  comp->AddEventNotify(listener.get());
  comp->SetDrawComponent(true);
  comp->PrintToPage(page.get());
  ASSERT_EQ(page->DrawCommandCount(), 1);
  // Assign carries the click link over, so a click on the copy reaches the same component and its
  // listener.
  TComponentPtr<TppDrawText> copy(new TppDrawText(nullptr));
  copy->Assign(page->DrawCommands(0));
  copy->Click();
  EXPECT_EQ(clicks, 1);
  // After this both the original and the copy refer to a component that is gone. Their clicks must
  // do nothing, and the count stays at the 1 from before.
  comp->Free();
  page->DrawCommands(0)->Click();
  copy->Click();
  EXPECT_EQ(clicks, 1);
}

TEST_F(PrintableTest, NothingIsDrawnWhenHiddenOrNotDue) {
  // Goes through the conditions in turn: first DrawComponent off while visible, then DrawComponent
  // on while hidden. Neither puts a command on the page.
  TLogComponent* comp = Add();
  TComponentPtr<TppPage> page(new TppPage(nullptr));
  comp->PrintToPage(page.get());  // DrawComponent still False
  comp->SetDrawComponent(true);
  comp->SetVisible(false);
  comp->PrintToPage(page.get());
  EXPECT_EQ(page->DrawCommandCount(), 0);
  comp->EnableDrawing();  // invisible: stays as it is
  comp->SetVisible(true);
  // With generation marked complete, the end of the band's printing turns DrawComponent off, so a
  // finished component is not drawn again until EnableDrawing turns it back on.
  comp->SetGenerationComplete(true);
  comp->BandPrintEnding();
  EXPECT_FALSE(comp->GetDrawComponent());
  comp->EnableDrawing();
  EXPECT_TRUE(comp->GetDrawComponent());
}

// ---- placed component: anchors and clamps -----------------------------------------------------------

TEST_F(PrintableTest, InvalidAnchorSetsAreIgnored) {
  TLogComponent* comp = Add();
  comp->SetAnchors({atLeft, atRight});
  comp->SetAnchors({atTop, atBottom});
  EXPECT_TRUE(comp->GetAnchors() == (TppAnchors{atLeft, atTop}));
  EXPECT_TRUE(comp->log.empty());
}

// The right margin shrinks by 5000, which moves the band's right edge, and the band grows by 2000.
// With right and bottom anchors, 10000, 20000 becomes 15000, 22000. Left and top anchors keep the
// place, and an empty set acts the same way.
TEST_F(PrintableTest, AnchoredComponentsFollowTheBandEdges) {
  struct Case {
    TppAnchors anchors;
    Integer dx;
    Integer dy;
  };
  const Case cases[] = {{{atRight, atBottom}, 5000, 2000}, {{atLeft, atTop}, 0, 0}, {{}, 0, 0}};
  for (const Case& c : cases) {
    TLogComponent* comp = Add();
    comp->SetBounds(10000, 20000, 5000, 4000);
    comp->SetAnchors(c.anchors);
    // Must come before the page and band change: the shift is the difference between the
    // remembered bounds and the new ones.
    band->PageLayoutChanged();  // the band remembers its current bounds
    TppPageDef* def = report->GetPrinterSetup()->GetPageDef();
    def->SetmmMarginRight(def->GetmmMarginRight() - 5000);
    band->SetmmHeight(band->GetmmHeight() + 2000);  // re-anchors every object
    EXPECT_EQ(comp->GetmmLeft(), 10000 + c.dx);
    EXPECT_EQ(comp->GetmmTop(), 20000 + c.dy);
    // Anchors move a component and do not stretch it.
    EXPECT_EQ(comp->GetmmWidth(), 5000);
    // Page definition and band are shared by the rows, so both edges are put back for the next
    // one.
    def->SetmmMarginRight(def->GetmmMarginRight() + 5000);
    band->SetmmHeight(band->GetmmHeight() - 2000);
    comp->Free();
  }
}

// While ParentWidth is on, the band dictates left edge and width. Later writes to either, in units
// or in thousandths, leave 0 and the band's width in place.
TEST_F(PrintableTest, ParentWidthSpansTheBand) {
  TLogComponent* comp = Add();
  comp->SetBounds(3000, 1000, 2000, 1000);
  comp->SetParentWidth(true);
  EXPECT_EQ(comp->GetmmLeft(), 0);
  EXPECT_EQ(comp->GetmmWidth(), band->GetmmWidth());
  comp->SetUnits(utMillimeters);
  comp->SetLeft(5.0f);
  comp->SetWidth(1.0f);
  comp->SetmmLeft(100);
  EXPECT_EQ(comp->GetmmLeft(), 0);
  EXPECT_EQ(comp->GetmmWidth(), band->GetmmWidth());
}

TEST_F(PrintableTest, GeometryClampsInTheBand) {
  const Integer bandWidth = band->GetmmWidth();
  // The clamp on Left is expected to give the band's width; if that were 0, the row could not be
  // told from one clamped to the left edge.
  ASSERT_GT(bandWidth, 0);
  struct Case {
    const char* what;
    bool designer;
    void (*act)(TLogComponent*);
    Integer left;
    Integer top;
  };
  // Top is limited to the band's 50000 in a designer but may pass it at run time, while Left is
  // limited to the band's width at run time too. SetBounds takes its numbers unchecked at run
  // time, even the negative one, and clamps them in a designer.
  const Case cases[] = {
      {"Top beyond the band at run time", false, [](TLogComponent* c) { c->SetmmTop(80000); }, 0, 80000},
      {"Top beyond the band in a designer", true, [](TLogComponent* c) { c->SetmmTop(80000); }, 0, 50000},
      {"negative Top", false, [](TLogComponent* c) { c->SetmmTop(-5); }, 0, 0},
      {"Left beyond the band at run time", false, [](TLogComponent* c) { c->SetmmLeft(900000); }, bandWidth, 0},
      {"negative Left", false, [](TLogComponent* c) { c->SetmmLeft(-1); }, 0, 0},
      {"SetBounds at run time", false, [](TLogComponent* c) { c->SetBounds(-3, 90000, 1, 1); }, -3, 90000},
      {"SetBounds in a designer", true, [](TLogComponent* c) { c->SetBounds(-3, 90000, 1, 1); }, 0, 50000},
  };
  for (const Case& c : cases) {
    TLogComponent* comp = Add();
    // Set before the action, since the clamps look at the state during the call.
    comp->SetFlag(pstDesigning, c.designer);
    c.act(comp);
    comp->SetFlag(pstDesigning, false);
    EXPECT_EQ(comp->GetmmLeft(), c.left) << c.what;
    EXPECT_EQ(comp->GetmmTop(), c.top) << c.what;
  }
  TLogComponent* comp = Add();
  // Negative sizes are raised to 0 by the setters, unlike in a stream, where they are refused with
  // an error.
  comp->SetmmWidth(-4);
  comp->SetmmHeight(-4);
  EXPECT_EQ(comp->GetmmWidth(), 0);
  EXPECT_EQ(comp->GetmmHeight(), 0);
}

// ShiftWithParent swaps the vertical anchor between bottom and top and leaves the horizontal one
// as it is.
TEST_F(PrintableTest, ShiftWithParentIsTheBottomAnchor) {
  TLogComponent* comp = Add();
  comp->SetShiftWithParent(true);
  EXPECT_TRUE(comp->GetAnchors() == (TppAnchors{atLeft, atBottom}));
  EXPECT_TRUE(comp->GetShiftWithParent());
  comp->SetShiftWithParent(false);
  EXPECT_TRUE(comp->GetAnchors() == (TppAnchors{atLeft, atTop}));
}

// ---- parentage, z-order, reset group ------------------------------------------------------------

TEST_F(PrintableTest, BandSetsUnitsStateAndParentage) {
  // Set on the band before the component joins, so the component has something to take over.
  band->SetUnits(utMillimeters);
  auto* comp = new TLogComponent(owner);
  comp->SetBand(band);
  EXPECT_EQ(comp->GetUnits(), utMillimeters);
  EXPECT_EQ(comp->GetBand(), band);
  EXPECT_EQ(comp->GetParent(), band);
  EXPECT_EQ(comp->GetParentComponent(), band);
  EXPECT_EQ(comp->GetReport(), report);
  EXPECT_EQ(comp->GetIndex(), band->IndexOfObject(comp));
  EXPECT_EQ(comp->GetBandType(), btDetail);  // an unknown band class leaves the kind
  EXPECT_EQ(comp->GetGroupNo(), -1);
  // Leaving the band also cuts the way to the report. Without one the component answers that a new
  // page is being generated and that nothing is printing, and its index is -1.
  comp->SetBand(nullptr);
  EXPECT_EQ(band->IndexOfObject(comp), -1);
  EXPECT_EQ(comp->GetReport(), nullptr);
  EXPECT_EQ(comp->GetIndex(), -1);
  EXPECT_TRUE(comp->GeneratingNewPage());
  EXPECT_FALSE(comp->IsPrinting());
  comp->Free();
}

TEST_F(PrintableTest, BandTypeFollowsTheBandClass) {
  struct Case {
    const char* what;
    TppBand* (*make)(TComponent*);
    TppBandType type;
  };
  // The return type is spelled out because a lambda returning TppHeaderBand* would not convert to
  // a function pointer returning TppBand*.
  const Case cases[] = {
      {"header", [](TComponent* o) -> TppBand* { return new TppHeaderBand(o); }, btHeader},
      {"title", [](TComponent* o) -> TppBand* { return new TppTitleBand(o); }, btTitle},
      {"column header", [](TComponent* o) -> TppBand* { return new TppColumnHeaderBand(o); }, btColumnHeader},
      {"detail", [](TComponent* o) -> TppBand* { return new TppDetailBand(o); }, btDetail},
      {"column footer", [](TComponent* o) -> TppBand* { return new TppColumnFooterBand(o); }, btColumnFooter},
      {"summary", [](TComponent* o) -> TppBand* { return new TppSummaryBand(o); }, btSummary},
      {"footer", [](TComponent* o) -> TppBand* { return new TppFooterBand(o); }, btFooter},
      {"page style", [](TComponent* o) -> TppBand* { return new TppPageStyle(o); }, btPageStyle},
  };
  for (const Case& c : cases) {
    TppBand* kind = c.make(owner);
    kind->SetReport(report);
    auto* comp = new TLogComponent(owner);
    comp->SetBand(kind);
    EXPECT_EQ(comp->GetBandType(), c.type) << c.what;
    EXPECT_EQ(comp->GetGroupNo(), -1) << c.what;
    // A component moved to a band of unknown kind keeps the last kind.
    comp->SetBand(band);
    EXPECT_EQ(comp->GetBandType(), c.type) << c.what;
    comp->Free();
    // By now the component has moved to the other band and been freed, so this band is empty when
    // it goes.
    kind->Free();
  }
}

TEST_F(PrintableTest, FreeingAComponentLeavesItsBand) {
  TLogComponent* a = Add();
  TLogComponent* b = Add();
  // Siblings follow in the order they were added, and the last one has none after it.
  EXPECT_EQ(a->GetNextSibling(), b);
  EXPECT_EQ(b->GetNextSibling(), nullptr);
  // Freeing takes the component out of the band's list, so the one behind it moves up to index 0.
  a->Free();
  EXPECT_EQ(band->GetObjectCount(), 1);
  EXPECT_EQ(band->GetObject(0), b);
}

// Index 0 is the back and the last index the front. From a, b, c, bringing a to the front gives b,
// c, a; sending c to the back then gives c, b, a.
TEST_F(PrintableTest, ZOrderMovesWithinTheBand) {
  TLogComponent* a = Add();
  TLogComponent* b = Add();
  TLogComponent* c = Add();
  const int resets = engine->resets;
  a->BringToFront();
  EXPECT_EQ(band->GetObject(2), a);
  EXPECT_EQ(band->GetObject(0), b);
  EXPECT_EQ(a->log, (Log{"prop:BringToFront", "DesignChanged"}));
  // A new drawing order changes the printed result, so the move must reach the engine, and just
  // once.
  EXPECT_EQ(engine->resets, resets + 1);
  c->SendToBack();
  EXPECT_EQ(band->GetObject(0), c);
  EXPECT_EQ(band->GetObject(1), b);
  EXPECT_EQ(band->GetObject(2), a);
}

// Choosing a reset group sets two things: the component adds the group break to the events it
// hears, and it registers as a listener with the group. Clearing the group must undo both, and
// freeing it must drop the pointer.
TEST_F(PrintableTest, FreeingTheResetGroupForgetsIt) {
  TLogComponent* comp = Add();
  auto* first = new TppCommunicator(owner);
  comp->SetResetGroup(first);
  EXPECT_TRUE(comp->GetEventSet().Contains(evAfterGroupBreak));
  EXPECT_EQ(first->GetEventListenerCount(), 1);
  comp->SetResetGroup(nullptr);
  EXPECT_FALSE(comp->GetEventSet().Contains(evAfterGroupBreak));
  EXPECT_EQ(first->GetEventListenerCount(), 0);

  auto* group = new TppCommunicator(owner);
  comp->SetResetGroup(group);
  EXPECT_EQ(comp->GetResetGroup(), group);
  group->Free();
  EXPECT_EQ(comp->GetResetGroup(), nullptr);
}

// Right and bottom anchors are measured against the band's edges, so joining a band that has not
// laid out anything yet must not count as those edges moving.
TEST_F(PrintableTest, AnchoredComponentKeepsItsPlaceWhenJoiningANewBand) {
  auto* fresh = new TTestBand(owner);
  fresh->SetReport(report);
  struct Case {
    TppAnchors anchors;
  };
  const Case cases[] = {{{atLeft, atBottom}}, {{atRight, atTop}}};
  for (const Case& c : cases) {
    auto* comp = new TLogComponent(owner);
    comp->SetBounds(1000, 2000, 3000, 4000);
    // Bounds and anchors are set before the join, so a shift made while joining would show in the
    // position.
    comp->SetAnchors(c.anchors);
    comp->SetBand(fresh);
    EXPECT_EQ(comp->GetmmLeft(), 1000);
    EXPECT_EQ(comp->GetmmTop(), 2000);
  }
}

// SetRegion checks the kind of object it gets: an ordinary component is turned down before any
// hook runs, and the region stays empty.
TEST_F(PrintableTest, OnlyRegionsAreAcceptedAsRegion) {
  TLogComponent* comp = Add();
  TLogComponent* notARegion = Add();
  comp->SetRegion(notARegion);
  EXPECT_EQ(comp->GetRegion(), nullptr);
  EXPECT_TRUE(comp->log.empty());
}

// ---- generation state --------------------------------------------------------------------------------

TEST_F(PrintableTest, GenerationHooksResetTheirState) {
  TLogComponent* comp = Add();
  comp->SetGenerationComplete(true);
  comp->SetSpaceUsed(500);
  comp->SetOutOfSpace(true);
  comp->SetOverFlow(true);
  comp->BandPrintStarting();
  EXPECT_FALSE(comp->GetGenerationComplete());
  EXPECT_EQ(comp->GetSpaceUsed(), 0);
  EXPECT_FALSE(comp->GetOutOfSpace());
  EXPECT_TRUE(comp->GetOverFlow());
  comp->ResetGenerationState();
  EXPECT_FALSE(comp->GetOverFlow());
  EXPECT_FALSE(comp->GetResetOnCompute());  // no Clear without ClearOnReset
  comp->Clear();
  EXPECT_TRUE(comp->GetResetOnCompute());

  int prints = 0;
  // The handler adds 1 and the listener adds 10, so a total of 11 shows that each ran once.
  comp->SetOnPrint([&](TObject*) { ++prints; });
  TComponentPtr<TppCommunicator> listener(new TppCommunicator(nullptr));
  listener->SetEventSet({evPrint});
  listener->SetOnEventNotify([&](TObject*, TppCommunicator*, Integer, TraParamList*) { prints += 10; });
  comp->AddEventNotify(listener.get());
  comp->DoOnPrint();
  EXPECT_EQ(prints, 11);
}

// ---- script bridge --------------------------------------------------------------------------------------

TEST_F(PrintableTest, BridgeWrappersAreRegistered) {
  EXPECT_EQ(TraRTTIClassRegistry::FindRTTIClass(TppPrintable::StaticClass()),
            ppRTTIInstance<TraTppPrintableRTTI>());
  // TLogComponent has no wrapper of its own, so the lookup goes up the class chain and returns the
  // one for TppComponent.
  EXPECT_EQ(TraRTTIClassRegistry::FindRTTIClass(TLogComponent::StaticClass()),
            ppRTTIInstance<TraTppComponentRTTI>());
}

// These script properties act like radio buttons: writing one selects its anchor set even when the
// value written is False, and it then reads True.
TEST_F(PrintableTest, BridgeAnchorsSetTheirSetWhateverIsWritten) {
  const TraRTTI* rtti = TraRTTIClassRegistry::FindRTTIClass(TLogComponent::StaticClass());
  TLogComponent* comp = Add();
  struct Case {
    const char* name;
    bool written;
    TppAnchors expected;
  };
  const Case cases[] = {
      {"AnchorNone", false, {}},
      {"AnchorRightBottom", false, {atRight, atBottom}},
      {"AnchorLeftTop", true, {atLeft, atTop}},
      {"AnchorRightTop", true, {atRight, atTop}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(rtti->WritePropertyValue(comp, c.name, TraValue(c.written))) << c.name;
    EXPECT_TRUE(comp->GetAnchors() == c.expected) << c.name;
    TraValue v;
    ASSERT_TRUE(rtti->ReadPropertyValue(comp, c.name, v));
    EXPECT_TRUE(std::get<bool>(v)) << c.name;
    // Each name stands for one exact set. AnchorLeft is False even for left and top, because
    // another anchor is present too.
    ASSERT_TRUE(rtti->ReadPropertyValue(comp, "AnchorLeft", v));
    EXPECT_FALSE(std::get<bool>(v)) << c.name;
  }
}

TEST_F(PrintableTest, BridgeReadsAndWritesThroughTheSetters) {
  const TraRTTI* rtti = TraRTTIClassRegistry::FindRTTIClass(TLogComponent::StaticClass());
  TLogComponent* comp = Add();
  comp->SetUnits(utMillimeters);
  // The script writes in the component's units, so 12.5 mm arrives as 12500 thousandths, the same
  // as through SetTop.
  ASSERT_TRUE(rtti->WritePropertyValue(comp, "Top", TraValue(Single(12.5f))));
  EXPECT_EQ(comp->GetmmTop(), 12500);
  ASSERT_TRUE(rtti->WritePropertyValue(comp, "Units", TraValue(Integer(utMMThousandths))));
  EXPECT_EQ(comp->GetUnits(), utMMThousandths);
  ASSERT_TRUE(rtti->WritePropertyValue(comp, "ShiftWithParent", TraValue(true)));
  EXPECT_TRUE(comp->GetAnchors() == (TppAnchors{atLeft, atBottom}));
  // Writing a read-only property is reported by the return value, not by an exception, and the
  // stored length stays.
  EXPECT_FALSE(rtti->WritePropertyValue(comp, "mmTop", TraValue(Integer(1))));  // read-only
  EXPECT_EQ(comp->GetmmTop(), 12500);
  TraValue v;
  ASSERT_TRUE(rtti->ReadPropertyValue(comp, "spTop", v));
  EXPECT_EQ(std::get<Integer>(v), 47);  // 12.5 mm at 96 dpi, truncated
  ASSERT_TRUE(rtti->ReadPropertyValue(comp, "Band", v));
  EXPECT_EQ(std::get<TObject*>(v), band);
  // A second component is needed so that the first is not already in front; otherwise BringToFront
  // would have nothing to show.
  TLogComponent* other = Add();
  ASSERT_TRUE(rtti->InvokeMethod(comp, "BringToFront", nullptr));
  EXPECT_EQ(band->GetObject(band->GetObjectCount() - 1), comp);
  (void)other;

  // The description of an event property gives its event id and parameter list, here with
  // aDrawCommand as the first parameter at index 0.
  TraMemberDescriptor desc;
  ASSERT_TRUE(rtti->DescribeMember(TLogComponent::StaticClass(), "OnDrawCommandClick", desc));
  EXPECT_EQ(desc.EventId, evDrawCommandClick);
  ASSERT_NE(desc.Params, nullptr);
  EXPECT_EQ(desc.Params->IndexOfParam("aDrawCommand"), 0);
}

// ---- creating and naming ----------------------------------------------------------------------------------

TEST_F(PrintableTest, CreatedComponentsGetNamesFromTheReport) {
  TComponent* made = ppCreateComponent(report, TLogComponent::StaticClass());
  ASSERT_NE(made, nullptr);
  // The new component belongs to the report's owner, not to the report itself, so it stands beside
  // the report in the owner's list.
  EXPECT_EQ(made->Owner(), owner);
  EXPECT_FALSE(made->GetName().empty());
  EXPECT_FALSE(dynamic_cast<TppCommunicator*>(made)->GetUserName().empty());
  // Neither a null owner nor one that is no report yields a component; the result is nullptr in
  // both cases.
  EXPECT_EQ(ppCreateComponent(nullptr, TLogComponent::StaticClass()), nullptr);
  TComponentPtr<TComponent> plain(new TComponent(nullptr));
  EXPECT_EQ(ppCreateComponent(plain.get(), TLogComponent::StaticClass()), nullptr);
}

// A class that is no component, counting its live objects.
class TCountedPersistent : public TPersistent {
  FOLIAN_CLASS(TCountedPersistent, TPersistent)

 public:
  // Constructor and destructor keep the balance, so the counter is above 0 exactly while an
  // instance is left over.
  TCountedPersistent() { ++alive; }
  ~TCountedPersistent() override { --alive; }
  static inline int alive = 0;
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TCountedPersistent, TPersistent, nullptr)

namespace {

TEST_F(PrintableTest, CreatingAnObjectThatIsNoComponentLeavesNothingBehind) {
  EXPECT_EQ(ppCreateComponent(report, TCountedPersistent::StaticClass()), nullptr);
  // The class cannot be returned as a component, so an instance made on the way has to be
  // destroyed before nullptr comes back.
  EXPECT_EQ(TCountedPersistent::alive, 0);
}

// The number counts when the user name is the base followed by digits alone and the value is above
// 0. Label12 gives 12; Label0, a bare Label, Label1x and a different base give no number.
TEST_F(PrintableTest, UserNameNumbers) {
  struct Case {
    const char* userName;
    const char* base;
    bool found;
    Integer number;
  };
  const Case cases[] = {
      {"Label12", "Label", true, 12}, {"Label0", "Label", false, 0}, {"Label", "Label", false, 0},
      {"Label1x", "Label", false, 0}, {"Shape3", "Label", false, 0}
  };
  for (const Case& c : cases) {
    TLogComponent* comp = Add();
    comp->SetUserName(c.userName);
    // Makes sure the name was taken over unchanged, so a failure below points at the number
    // parsing and not at SetUserName.
    ASSERT_EQ(comp->GetUserName(), c.userName);
    Integer n = -1;
    EXPECT_EQ(ppUserNameNumber(c.base, comp, n), c.found) << c.userName;
    // The number is compared just for names that have one; what n holds after a failed search is
    // left open.
    if (c.found) {
      EXPECT_EQ(n, c.number) << c.userName;
    }
    comp->Free();
  }
  // A plain TComponent has no user name to look at, so the search must answer false rather than
  // fail.
  TComponentPtr<TComponent> plain(new TComponent(nullptr));
  Integer n = 0;
  EXPECT_FALSE(ppUserNameNumber("Label", plain.get(), n));
}

}  // namespace
