// The band base: defaults, print count, the height veto, the object list
// with its save and variable lists, stream form and save order, layout
// conversion and the legacy calc replacement, the script bridge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/ExtCtrls.h"
#include "report/generation/core/ppBand.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppClass.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/core/ppStrtch.h"
#include "report/generation/data/ppVar.h"
#include "report/generation/data/ppVarVariable.h"
#include "report/generation/printables/ppGraphics.h"
#include "report/model/ppUserInterface.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/types/ppUtils.h"
#include "tests/TestSupport.h"
#include "tests/report/generation/GenerationTestSupport.h"

// A band of the base class alone: rank "5", kind bit of a detail band.
class TTestBand : public TppBand {
  FOLIAN_CLASS(TTestBand, TppBand)

 public:
  explicit TTestBand(TComponent* aOwner) : TppBand(aOwner) {}
  std::string GetRank() const override { return rank; }
  Word GetBandFlags() const override { return bfDetail; }
  void Generate() override {}
  std::string GetDescription() const override { return "Test band"; }
  // The digit is right-aligned in eight characters, so ranks padded this way compare as strings in
  // numeric order; unpadded, "10" would sort before "5".
  std::string rank = "       5";
};
FOLIAN_IMPLEMENT_CLASS(TTestBand, TppBand, nullptr)

// A band whose class default is to print while due.
class TWhileDueBand : public TTestBand {
 public:
  // The mode is applied in this constructor body because a virtual call made while the base is
  // being constructed would not reach the GetDefaultPrintMode override below.
  explicit TWhileDueBand(TComponent* aOwner) : TTestBand(aOwner) { ApplyDefaultPrintMode(); }
  TppBandPrintMode GetDefaultPrintMode() const override { return pmWhileDue; }
};

// A form with a published handler that old layouts name by identifier.
class TTestForm : public TComponent {
  FOLIAN_CLASS(TTestForm, TComponent)

 public:
  explicit TTestForm(TComponent* aOwner) : TComponent(aOwner) {}
  // Counting the calls lets a test tell a handler that was found by name and run from one that was
  // never connected.
  void BandPrint(TObject*) { ++calls; }
  int calls = 0;
};
// The builder callback registers the method under the string "BandPrint", which is what lets a
// name read from a layout be turned into a call.
FOLIAN_IMPLEMENT_CLASS(TTestForm, TComponent,
                       [](TClassBuilder<TTestForm>& b) { b.Method("BandPrint", &TTestForm::BandPrint); })

namespace testclasses {
// Stands for the calculated-variable class: it answers as a variable the
// band calculates.
class TppVariable : public TppLabel {
  // The class shares its unqualified name with the real TppVariable, which a later test casts to.
  // The namespace keeps the two apart, so the qualifier matters wherever this one is meant.
  FOLIAN_CLASS(TppVariable, TppLabel)

 public:
  explicit TppVariable(TComponent* aOwner) : TppLabel(aOwner) {}
  // This answer is what puts the component on the band's variable list as well as its object list.
  bool IsBandVariable() const override { return true; }
};
FOLIAN_IMPLEMENT_CLASS(TppVariable, TppLabel, nullptr)
}  // namespace testclasses

// Records the events a band or component sends.
class TEventRecorder : public TppCommunicator {
 public:
  // EventNotify does no filtering of its own, so the tests that compare the whole event list rely
  // on this set to keep other events out.
  explicit TEventRecorder(std::initializer_list<Integer> aIds) : TppCommunicator(nullptr) {
    SetEventSet(TppEventSet(aIds));
  }
  // The event is stored before the callback runs. Events and senders grow together, so the same
  // index in both describes one notification. The callback gets the sender's own parameter list
  // and can answer through it.
  void EventNotify(TppCommunicator* aSender, Integer aEventID, TraParamList* aParams) override {
    events.push_back(aEventID);
    senders.push_back(aSender);
    if (onEvent) onEvent(aEventID, aParams);
  }
  std::vector<Integer> events;
  std::vector<TppCommunicator*> senders;
  // May stay empty: EventNotify tests it first, since calling an empty std::function throws.
  std::function<void(Integer, TraParamList*)> onEvent;
};

// ---- defaults and settings ---------------------------------------------------------------------

TEST(TppBand, NewBandDefaults) {
  TGenerationFixture f;
  // Passing false leaves the band outside the report, which is why its width is 0 and its index -1
  // below.
  TTestBand* band = f.AddBand<TTestBand>(false);
  // Lengths are held in thousandths of a millimetre: 13229 / 25400 is about 0.5208 inches, or 50
  // pixels at 96 to the inch.
  EXPECT_EQ(band->GetmmHeight(), 13229);
  EXPECT_TRUE(band->GetVisible());
  EXPECT_EQ(band->GetPrintHeight(), phStatic);
  EXPECT_EQ(band->GetUnits(), utInches);
  EXPECT_EQ(band->GetPrintMode(), pmOnce);
  // The exact quotient is 0.520827, too far from 0.5208 for this float comparison, so the getter
  // must round to four decimals.
  EXPECT_FLOAT_EQ(band->GetHeight(), 0.5208f);
  EXPECT_EQ(band->GetmmWidth(), 0);  // no report
  EXPECT_EQ(band->GetIndex(), -1);
}

TEST(TppBand, PrintCountSwitchesToCountedAndBackToTheClassDefault) {
  TGenerationFixture f;
  struct Case {
    bool whileDue;
    Integer count;
    TppBandPrintMode mode;
  } cases[] = {
      {false, 3, pmCount}, {false, 0, pmOnce}, {true, 3, pmCount}, {true, 0, pmWhileDue},
  };
  for (const Case& c : cases) {
    TTestBand* band = c.whileDue ? f.AddBand<TWhileDueBand>() : f.AddBand<TTestBand>();
    // Every row first goes to counted mode. Without this the zero rows would start in the class
    // default and pass even if a count of 0 changed nothing.
    band->SetPrintCount(3);
    band->SetPrintCount(c.count);
    EXPECT_EQ(band->GetPrintMode(), c.mode) << c.whileDue << " " << c.count;
  }
}

TEST(TppBand, JoiningTheReportTakesUnitsCaptionAndWidth) {
  TGenerationFixture f;  // A4, 10 mm margins: printable width 190000
  // The units are set before the band exists, so the check below shows that joining copies them,
  // not that a later change is passed down.
  f.report->SetUnits(utMillimeters);
  TTestBand* band = f.AddBand<TTestBand>();
  EXPECT_EQ(band->GetUnits(), utMillimeters);
  EXPECT_EQ(band->GetCaption(), "Test band");
  EXPECT_EQ(band->GetmmWidth(), 190000);
  EXPECT_EQ(band->GetPrevRect().Right, 190000);  // objects anchor against the joined width
  EXPECT_EQ(band->GetPrevRect().Bottom, 13229);
  EXPECT_FLOAT_EQ(band->GetHeight(), 13.229f);
  auto* fullWidth = f.AddComponent<TppShape>(band);
  fullWidth->SetParentWidth(true);
  // Two columns halve the printable width: 190000 / 2 = 95000. The band has to lay out its objects
  // again for the full-width shape to follow.
  f.report->SetColumns(2);
  EXPECT_EQ(band->GetmmWidth(), 95000);
  EXPECT_EQ(fullWidth->GetmmWidth(), 95000);  // the layout changed with the columns
  auto* label = f.AddComponent<TppLabel>(band);
  EXPECT_EQ(label->GetUnits(), utMillimeters);
  // One call on the report has to travel two levels, to the band and from there to the label on
  // it.
  f.report->SetUnits(utInches);
  EXPECT_EQ(band->GetUnits(), utInches);
  EXPECT_EQ(label->GetUnits(), utInches);
}

// ---- height -----------------------------------------------------------------------------------------

TEST(TppBand, HeightChangeCanBeVetoedButTheLayoutStillChanges) {
  TGenerationFixture f;
  TTestBand* band = f.AddBand<TTestBand>();
  TEventRecorder listener({evBeforeBandHeightChange, evAfterBandHeightChange, evBandLayoutChange});
  band->AddEventNotify(&listener);
  Integer oldHeight = -1;
  // The callback vetoes by writing IsValid into the parameter list of the before event; the band
  // reads the answer once the broadcast returns. The height 5000 alone is refused, so the later
  // calls go through.
  listener.onEvent = [&](Integer id, TraParamList* params) {
    if (id == evBeforeBandHeightChange) {
      if (std::get<Integer>(params->FetchParamValue("NewHeight")) == 5000)
        params->StoreParamValue("IsValid", TraValue(false));
    } else if (id == evAfterBandHeightChange) {
      oldHeight = std::get<Integer>(params->FetchParamValue("OldHeight"));
    }
  };

  auto* fullWidth = f.AddComponent<TppShape>(band);
  fullWidth->SetParentWidth(true);
  // The page is 150000 wide; less two margins of 10000 that leaves 130000. The swap itself sends
  // no layout event, as the exact list below shows, so the shape's new width comes from the height
  // call.
  TTestPage narrower;
  narrower.width = 150000;
  f.SetPage(narrower);  // printable width 130000
  // A rectangle no real layout would produce, so the later check on PrevRect proves that the
  // vetoed call rewrote it.
  band->SetPrevRect(TRect{1, 1, 1, 1});
  band->SetmmHeight(5000);  // vetoed
  EXPECT_EQ(band->GetmmHeight(), 13229);
  EXPECT_EQ(fullWidth->GetmmWidth(), 130000);  // re-anchored all the same
  // The after event is missing because the height did not change, while the layout event is still
  // sent.
  EXPECT_EQ(listener.events, (std::vector<Integer>{evBeforeBandHeightChange, evBandLayoutChange}));
  EXPECT_EQ(band->GetPrevRect().Right, 130000);  // PrevRect = (0, 0, width, height)

  listener.events.clear();
  band->SetmmHeight(20000);
  EXPECT_EQ(band->GetmmHeight(), 20000);
  // The after event carries the height from before the change, which also shows that the vetoed
  // 5000 was never stored.
  EXPECT_EQ(oldHeight, 13229);
  EXPECT_EQ(listener.events,
            (std::vector<Integer>{evBeforeBandHeightChange, evAfterBandHeightChange, evBandLayoutChange}));

  // A negative height is not an error in the setter; it is stored as 0.
  band->SetmmHeight(-10);
  EXPECT_EQ(band->GetmmHeight(), 0);
  // Locals are destroyed in reverse order, so the listener goes before the fixture and its band.
  // It is detached while both still exist.
  band->RemoveEventNotify(&listener);
}

TEST(TppBand, HeightInUnits) {
  TGenerationFixture f;
  TTestBand* band = f.AddBand<TTestBand>();
  // Each value is converted from the report's current unit: 96 pixels make one inch, 25400. The
  // last row shows that a fraction is cut off and not rounded, since 777.9 gives 777.
  struct Case {
    TppUnitType units;
    Single value;
    Integer mm;
  } cases[] = {
      {utInches, 1.0f, 25400}, {utMillimeters, 12.5f, 12500}, {utScreenPixels, 96.0f, 25400},
      {utMMThousandths, 777.9f, 777},
  };
  for (const Case& c : cases) {
    // The unit is set on the report, and the joined band follows it, so SetHeight reads the value
    // in that unit.
    f.report->SetUnits(c.units);
    band->SetHeight(c.value);
    EXPECT_EQ(band->GetmmHeight(), c.mm) << c.units;
  }
  // The report is still in thousandths of a millimetre from the last row, so the pixel getters
  // below do not depend on the chosen unit.
  band->SetmmHeight(25400);
  EXPECT_EQ(band->GetspHeight(), 96);
  EXPECT_EQ(band->GetspWidth(), 718);  // 190000: 718.1 pixels
}

// ---- object list -------------------------------------------------------------------------------------

TEST(TppBand, ObjectsJoinAndLeaveTheListsWithEvents) {
  TGenerationFixture f;
  TTestBand* band = f.AddBand<TTestBand>();
  TEventRecorder listener({evComponentAdd, evComponentRemove});
  band->AddEventNotify(&listener);

  auto* label = f.AddComponent<TppLabel>(band);
  auto* sysVar = f.AddComponent<TppSystemVariable>(band);
  auto* variable = f.AddComponent<testclasses::TppVariable>(band);
  EXPECT_EQ(band->GetObjectCount(), 3);
  EXPECT_EQ(band->GetObject(0), label);
  EXPECT_FALSE(label->GetUserName().empty());
  // A system variable is no calculated variable; the variable class is.
  EXPECT_EQ(band->IndexOfVariable(sysVar), -1);
  EXPECT_EQ(band->GetVariableCount(), 1);
  EXPECT_EQ(band->IndexOfVariable(variable), 0);

  // Clearing the band takes the component off both lists but does not destroy it, so the test
  // frees it at the end.
  variable->SetBand(nullptr);
  EXPECT_EQ(band->GetVariableCount(), 0);
  EXPECT_EQ(band->GetObjectCount(), 2);
  EXPECT_EQ(listener.events, (std::vector<Integer>{evComponentAdd, evComponentAdd, evComponentAdd, evComponentRemove}));
  // The listener is attached to the band, yet the sender it sees is the component that left.
  EXPECT_EQ(listener.senders.back(), variable);

  // Anything that is no report component is ignored.
  TComponent plain(nullptr);
  band->AddObject(&plain);
  band->RemoveObject(&plain);
  EXPECT_EQ(band->GetObjectCount(), 2);
  // With two objects the valid indexes are 0 and 1, so 2 is the first one out of range.
  EXPECT_THROW(band->GetObject(2), EListError);
  band->RemoveEventNotify(&listener);
  variable->Free();
}

TEST(TppBand, SavedTextsJoinTheSaveList) {
  TGenerationFixture f;
  TTestBand* band = f.AddBand<TTestBand>();
  auto* plain = f.AddComponent<TppLabel>(band);
  // The label starts without a band so that its save flag is already set when it joins; SetBand is
  // then the step that must put it on the save list.
  auto* saved = f.AddComponent<TppLabel>(nullptr);
  saved->SetSave(true);
  saved->SetBand(band);
  EXPECT_EQ(band->GetSaveCount(), 1);
  EXPECT_EQ(band->GetSaveText(0), saved);
  EXPECT_EQ(band->IndexOfSave(plain), -1);
  saved->SetBand(nullptr);
  EXPECT_EQ(band->GetSaveCount(), 0);
  band->RemoveSave(saved);  // absent: nothing happens
  saved->Free();
}

TEST(TppBand, StretchingObjectMakesAStaticBandDynamicOutsideLoadingOnly) {
  for (bool loading : {false, true}) {
    TGenerationFixture f;
    TTestBand* band = f.AddBand<TTestBand>();
    auto* memo = f.AddComponent<TppStretchable>(nullptr);
    // Stretch is set before the band is assigned, so joining alone is what can change the band's
    // print height.
    memo->SetStretch(true);
    // While a layout loads, the print height it stores has to win. Joining in this state therefore
    // leaves the band static.
    if (loading) band->SetLoadingState(true);
    memo->SetBand(band);
    if (loading) band->SetLoadingState(false);
    EXPECT_EQ(band->GetPrintHeight(), loading ? phStatic : phDynamic) << loading;
  }
}

TEST(TppBand, ObjectOrder) {
  TGenerationFixture f;
  TTestBand* band = f.AddBand<TTestBand>();
  auto* a = f.AddComponent<TppShape>(band);
  auto* b = f.AddComponent<TppShape>(band);
  auto* c = f.AddComponent<TppShape>(band);
  a->SetName("A");
  b->SetName("B");
  c->SetName("C");
  auto order = [&] {
    std::string s;
    for (Integer i = 0; i < band->GetObjectCount(); ++i) s += band->GetObject(i)->GetName();
    return s;
  };
  // The front is the end of the list, so ABC becomes BCA. Sending C to the back moves it to index
  // 0 and gives CBA.
  band->BringObjectToFront(a);
  EXPECT_EQ(order(), "BCA");
  band->SendObjectToBack(c);
  EXPECT_EQ(order(), "CBA");
  band->MoveObject(0, 99);  // beyond the end: the last place
  EXPECT_EQ(order(), "BAC");
  Integer index = -1;
  // The position comes back through the reference argument: in BAC the name "A" sits at index 1.
  EXPECT_TRUE(band->FindObjectByName("A", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(band->FindObjectByName("a", index));  // exact case
}

TEST(TppBand, FreeingTheBandFreesItsObjects) {
  TGenerationFixture f;
  TTestBand* band = f.AddBand<TTestBand>();
  f.AddComponent<TppShape>(band);
  f.AddComponent<TppLabel>(band);
  // The band and its two objects are all components of the same owner, so freeing the band must
  // lower the count by three. The band also has to leave the report's list.
  const Integer before = f.owner->ComponentCount();
  band->Free();
  EXPECT_EQ(f.owner->ComponentCount(), before - 3);
  EXPECT_EQ(f.report->GetBandCount(), 0);
}

// ---- stream form -------------------------------------------------------------------------------------

TEST(TppBand, StreamCarriesTheLengthsAndReadsLegacyValues) {
  TGenerationFixture f;
  TTestBand* band = f.AddBand<TTestBand>();
  band->SetmmHeight(20000);
  band->SetmmBottomOffset(1000);
  const std::string text = BinaryToText(BinaryOf(band));
  EXPECT_NE(text.find("mmBottomOffset = 1000"), std::string::npos) << text;
  EXPECT_NE(text.find("mmHeight = 20000"), std::string::npos);
  // The print position is written even though it is 0.
  EXPECT_NE(text.find("mmPrintPosition = 0"), std::string::npos);
  // The two leading spaces matter: a search for plain "Height" would also match inside "mmHeight".
  EXPECT_EQ(text.find("  Height"), std::string::npos);

  TTestBand* read = f.AddBand<TTestBand>(false);
  // OnSaveLineEnd, Left and Top must be accepted without an error even though nothing here reads
  // them back. OnPrint is kept as a name only; ConvertVersion connects it to a method later.
  ReadBinary(TextToBinary("object ppBand9: TTestBand\n"
                          "  OnPrint = BandPrint\n  OnSaveLineEnd = X\n  Left = 3\n  Top = 4\n"
                          "  mmHeight = 7000\n  Visible = False\nend\n"),
             read);
  EXPECT_EQ(read->GetmmHeight(), 7000);
  EXPECT_FALSE(read->GetVisible());
  EXPECT_EQ(read->GetLegacyOnPrintName(), "BandPrint");
}

TEST(TppBand, StreamRefusesNegativeLengths) {
  // A stored layout never holds a negative length: the setters store 0.
  TGenerationFixture f;
  TTestBand* band = f.AddBand<TTestBand>();
  band->SetmmBottomOffset(-1000);
  band->SetmmPrintPosition(-1);
  EXPECT_EQ(band->GetmmBottomOffset(), 0);
  EXPECT_EQ(band->GetmmPrintPosition(), 0);
  // Reading is stricter than the setters above: a negative length raises EReadError and is not
  // turned into 0. The value 3000000000 does not fit a 32-bit integer, is capped at 2147483647,
  // and is refused too.
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"mmHeight = -5000", "Invalid property value -5000 for mmHeight"},
      {"mmBottomOffset = -1", "Invalid property value -1 for mmBottomOffset"},
      {"mmPrintPosition = -2147483648", "Invalid property value -2147483648 for mmPrintPosition"},
      {"Height = -3", "Invalid property value -3 for Height"},
      {"Height = 3000000000", "Invalid property value 2147483647 for Height"},
  };
  for (const Case& c : cases) {
    // Each case reads into its own band, outside the report, because a refused read stops partway
    // through.
    TTestBand* read = f.AddBand<TTestBand>(false);
    const std::string text = std::string("object ppBand9: TTestBand\n  ") + c.line + "\nend\n";
    try {
      ReadBinary(TextToBinary(text), read);
      ADD_FAILURE() << c.line << " was accepted";
    } catch (const EReadError& e) {
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
    }
    // Even after the failed read the band must not be left with a negative height.
    EXPECT_GE(read->GetmmHeight(), 0) << c.line;
    read->Free();
  }
}

TEST(TppBand, SaveOrderIsAppliedAfterReading) {
  TGenerationFixture f;
  TTestBand* band = f.AddBand<TTestBand>(false);
  // Five objects; three saved texts with SaveOrder 2, 0 and 7, in that order.
  ReadBinary(TextToBinary("object ppBand1: TTestBand\n"
                          "  object ppShape1: TppShape\n  end\n"
                          "  object ppLabel1: TppLabel\n    Save = True\n    SaveOrder = 2\n  end\n"
                          "  object ppLabel2: TppLabel\n    Save = True\n    SaveOrder = 0\n  end\n"
                          "  object ppLabel3: TppLabel\n    Save = True\n    SaveOrder = 7\n  end\n"
                          "  object ppLabel4: TppLabel\n    Save = True\n    SaveOrder = 1\n  end\n"
                          "end\n"),
             band);
  // The shape counts as an object but is not on the save list. The four labels are streamed with
  // orders 2, 0, 7 and 1 and end up sorted by ascending order. The gap between 2 and 7 does no
  // harm.
  ASSERT_EQ(band->GetObjectCount(), 5);
  std::string order;
  for (Integer i = 0; i < band->GetSaveCount(); ++i) order += band->GetSaveText(i)->GetName() + " ";
  EXPECT_EQ(order, "ppLabel2 ppLabel4 ppLabel1 ppLabel3 ");
}

// ---- layout conversion -------------------------------------------------------------------------------

TEST(TppBand, ConvertVersionKeepsTheSpaceBelowTheLowestObject) {
  // The conversion stores the space under the lowest object: 20000 - (6000 + 10000) = 4000. A
  // newer version or a static band leaves the offset at 0. In the last row the shape ends at
  // 25000, so the difference of -5000 becomes 0.
  struct Case {
    Integer version;
    TppPrintHeightType printHeight;
    Integer bottomOffset;
    // The default lets the first three rows leave the top out.
    Integer shapeTop = 6000;
  } cases[] = {{2500, phDynamic, 4000},
               {3000, phDynamic, 0},
               {2500, phStatic, 0},
               {2500, phDynamic, 0, 15000}};  // reaching below the band: no space, never negative
  for (const Case& c : cases) {
    TGenerationFixture f;
    TTestBand* band = f.AddBand<TTestBand>();
    band->SetmmHeight(20000);
    band->SetPrintHeight(c.printHeight);
    auto* shape = f.AddComponent<TppShape>(band);
    shape->SetBounds(0, c.shapeTop, 1000, 10000);  // bottom at 16000 (25000)
    // This shape is added last and ends at 3000. Using the last object instead of the lowest would
    // give 17000, so the 4000 expected above rules that out.
    auto* small = f.AddComponent<TppShape>(band);
    small->SetBounds(0, 0, 1000, 3000);
    band->ConvertVersion(c.version);
    EXPECT_EQ(band->GetmmBottomOffset(), c.bottomOffset) << c.version;
  }
}

TEST(TppBand, ConvertVersionTurnsOldScreenPixelHeights) {
  // The two versions sit on either side of the limit. Below 2097 the stored number counts pixels,
  // so 96 turns into 25400; from 2097 on it is already a length and stays 96.
  for (Integer version : {2096, 2097}) {
    TGenerationFixture f;
    TTestBand* band = f.AddBand<TTestBand>();
    ReadBinary(TextToBinary("object ppBand1: TTestBand\n  mmHeight = 96\nend\n"), band);
    band->ConvertVersion(version);
    EXPECT_EQ(band->GetmmHeight(), version < 2097 ? 25400 : 96) << version;
  }
}

TEST(TppBand, OldCalcsBecomeSystemVariablesOnceTheTimerRuns) {
  TGenerationFixture f;
  TTestBand* band = f.AddBand<TTestBand>();
  auto* calc = f.AddComponent<TppCalc>(band);
  calc->SetName("ppCalc1");
  calc->SetCalcType(ctPageNo);
  calc->SetAutoSize(false);
  calc->SetBounds(1000, 2000, 30000, 4000);
  calc->SetWordWrap(true);
  calc->SetUserName("PageNumber");
  auto* custom = f.AddComponent<TppCalc>(band);
  custom->SetName("ppCalc2");
  custom->SetCalcType(ctCustom);
  custom->SetCustomType(dtCurrency);
  int oldOnCalc = 0;
  custom->SetOnCalc([&](TObject*) { ++oldOnCalc; });
  custom->SetBounds(5000, 2000, 20000, 4000);
  // ConvertVersion does not replace the calcs itself; it starts a timer for that. The test calls
  // ReplaceCalcs directly instead of waiting out the 1000 millisecond interval, and that call also
  // removes the timer.
  band->ConvertVersion(3998);
  ASSERT_NE(band->GetCalcTimer(), nullptr);
  EXPECT_EQ(band->GetCalcTimer()->GetInterval(), 1000u);
  band->ReplaceCalcs();
  EXPECT_EQ(band->GetCalcTimer(), nullptr);

  // Each replacement takes the list position of its calc, so the drawing order is kept. From here
  // on the test reaches the components through the band and no longer uses the calc pointers.
  ASSERT_EQ(band->GetObjectCount(), 2);
  // The custom calc is a variable of its custom type that calls the calc's
  // handler as its old-style one.
  auto* calculated = dynamic_cast<TppVariable*>(band->GetObject(1));
  ASSERT_NE(calculated, nullptr);
  EXPECT_EQ(calculated->GetName(), "ppCalc2");
  EXPECT_EQ(calculated->GetDataType(), dtCurrency);
  EXPECT_EQ(calculated->GetmmLeft(), 5000);
  ASSERT_TRUE(calculated->GetOldOnCalc());
  calculated->GetOldOnCalc()(calculated);
  EXPECT_EQ(oldOnCalc, 1);
  auto* variable = dynamic_cast<TppSystemVariable*>(band->GetObject(0));
  ASSERT_NE(variable, nullptr);
  EXPECT_EQ(variable->GetName(), "ppCalc1");
  EXPECT_EQ(variable->GetUserName(), "PageNumber");
  EXPECT_EQ(variable->GetVarType(), vtPageNo);
  EXPECT_EQ(variable->GetmmLeft(), 1000);
  EXPECT_EQ(variable->GetmmTop(), 2000);
  EXPECT_EQ(variable->GetmmWidth(), 30000);
  EXPECT_TRUE(variable->GetWordWrap());
  // The owner finds the replacement under the old name, so a lookup by component name still works
  // after the conversion.
  EXPECT_EQ(f.owner->FindComponent("ppCalc1"), variable);
}

TEST(TppBand, VeryOldLayoutsNameTheBeforePrintHandler) {
  for (Integer version : {1269, 1270}) {
    TGenerationFixture f;
    auto* form = new TTestForm(nullptr);
    // The handler is a method of the form, so the form must own the report when the conversion
    // looks the name up.
    f.report->ChangeOwner(form);
    TTestBand* band = f.AddBand<TTestBand>();
    ReadBinary(TextToBinary("object ppBand1: TTestBand\n  OnPrint = BandPrint\nend\n"), band);
    // Below version 1270 the kept OnPrint name becomes the before-print handler; at 1270 it is
    // ignored and the count stays 0.
    band->ConvertVersion(version);
    band->DoBeforePrint();
    EXPECT_EQ(form->calls, version < 1270 ? 1 : 0) << version;
    // The report goes back to its first owner before the form is freed, because freeing a
    // component also frees what it owns.
    f.report->ChangeOwner(f.owner);
    form->Free();
  }
}

TEST(TppBand, NewerLayoutsStartNoCalcTimer) {
  TGenerationFixture f;
  TTestBand* band = f.AddBand<TTestBand>();
  // One above the 3998 used in the replacement test, which fixes the limit between layouts that
  // need the timer and those that do not.
  band->ConvertVersion(3999);
  EXPECT_EQ(band->GetCalcTimer(), nullptr);
}

// ---- events and bridge --------------------------------------------------------------------------------

TEST(TppBand, EventsRunTheHandlerThenBroadcast) {
  TGenerationFixture f;
  TTestBand* band = f.AddBand<TTestBand>();
  std::vector<std::string> log;
  TEventRecorder listener({evBandAfterPrint, evBandBeforePrint, evBandAfterGenerate, evBandBeforeGenerate});
  listener.onEvent = [&](Integer id, TraParamList*) { log.push_back("event " + std::to_string(id)); };
  band->AddEventNotify(&listener);
  // Only the before-print handler is assigned, so the other three calls also show that an event
  // without a handler is still broadcast. In the log the handler comes ahead of event 24.
  band->SetBeforePrint([&](TObject*) { log.push_back("handler"); });
  band->DoBeforePrint();
  band->DoAfterPrint();
  band->DoBeforeGenerate();
  band->DoAfterGenerate();
  EXPECT_EQ(log, (std::vector<std::string>{"handler", "event 24", "event 23", "event 26", "event 25"}));
  band->RemoveEventNotify(&listener);
}

TEST(TppBand, ScriptBridge) {
  TGenerationFixture f;
  TTestBand* band = f.AddBand<TTestBand>();
  auto* label = f.AddComponent<TppLabel>(band);
  const TraRTTI* rtti = TraRTTIClassRegistry::FindRTTIClass(band->ClassType());
  ASSERT_NE(rtti, nullptr);
  TraValue value;
  ASSERT_TRUE(rtti->ReadPropertyValue(band, "mmHeight", value));
  EXPECT_EQ(std::get<Integer>(value), 13229);
  ASSERT_TRUE(rtti->ReadPropertyValue(band, "Index", value));
  EXPECT_EQ(std::get<Integer>(value), 0);
  ASSERT_TRUE(rtti->WritePropertyValue(band, "Visible", TraValue(false)));
  EXPECT_FALSE(band->GetVisible());
  // Slot 0 takes the index and slot 1 receives the result. Both are bound by address, so the
  // variables must live until InvokeMethod returns.
  auto params = rtti->CreateParamList("Objects");
  Integer index = 0;
  TObject* result = nullptr;
  params->BindParam(0, &index);
  params->BindParam(1, &result);
  ASSERT_TRUE(rtti->InvokeMethod(band, "Objects", params.get()));
  EXPECT_EQ(result, label);
  TraMemberDescriptor desc;
  ASSERT_TRUE(rtti->DescribeMember(band->ClassType(), "BeforePrint", desc));
  EXPECT_EQ(desc.EventId, evBandBeforePrint);
}

// CaptionIndex and DrawPage describe as read-only yet take writes; the
// measures describe as writable but no wrapper writes them.
TEST(TppBand, ScriptBridgeWritesApartFromWhatItDescribes) {
  TGenerationFixture f;
  TTestBand* band = f.AddBand<TTestBand>();
  const TraRTTI* rtti = TraRTTIClassRegistry::FindRTTIClass(band->ClassType());
  // The current values are kept so that the end of the test can show that the refused writes
  // changed nothing.
  const Integer mmHeight = band->GetmmHeight();
  const TppUnitType units = band->GetUnits();
  struct Case {
    const char* name;
    TraValue value;
    bool describedReadOnly;
    bool written;
  };
  // The values to be refused differ from the current ones, such as the height plus one or the
  // other unit. A write that slipped through would show up in the closing checks.
  const Case cases[] = {
      {"CaptionIndex", TraValue(Integer{42}), true, true},
      {"DrawPage", TraValue(true), true, true},
      {"mmHeight", TraValue(Integer{mmHeight + 1}), false, false},
      {"spWidth", TraValue(Integer{5}), false, false},
      {"Units", TraValue(Integer{units == utInches ? utMillimeters : utInches}), false, false},
      {"Rank", TraValue(std::string("x")), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraMemberDescriptor desc;
    ASSERT_TRUE(rtti->DescribeMember(band->ClassType(), c.name, desc));
    EXPECT_EQ(desc.ReadOnly, c.describedReadOnly);
    EXPECT_EQ(rtti->WritePropertyValue(band, c.name, c.value), c.written);
  }
  EXPECT_EQ(band->GetCaptionIndex(), 42);
  EXPECT_TRUE(band->GetDrawPage());
  EXPECT_EQ(band->GetmmHeight(), mmHeight);
  EXPECT_EQ(band->GetUnits(), units);

  // The band's own names close the member and event lists, in this order.
  TStringList members, events;
  rtti->ListMemberNames(band->ClassType(), &members);
  rtti->ListEventNames(band->ClassType(), &events);
  // An assertion that stops the test is needed here: with fewer than five names the loop below
  // would start at a negative index.
  ASSERT_GE(members.GetCount(), 5);
  std::vector<std::string> tail;
  for (Integer i = members.GetCount() - 5; i < members.GetCount(); ++i) tail.push_back(members.Get(i));
  EXPECT_EQ(tail, (std::vector<std::string>{"Objects", "ObjectCount", "Report", "Variables", "VariableCount"}));
  // For events only presence is checked, not their place in the list.
  for (const char* name : {"AfterPrint", "BeforePrint", "AfterGenerate", "BeforeGenerate"})
    EXPECT_GE(events.IndexOf(name), 0) << name;
}
