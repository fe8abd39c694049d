#pragma once
// A small fixture for generation tests: an owner component (the "form"), a
// report on an A4 page with 10 mm margins (or the page given), the screen
// resolution pinned to 96 dpi, helpers that add bands and components, and an
// engine whose page bottom, print position, due band kinds and first-
// generation answer the test sets.
//
//   TGenerationFixture f;                          // A4, margins 10 mm
//   auto* band = f.AddBand<TppDetailBand>();       // joins the report
//   auto* label = f.AddComponent<TppLabel>(band);  // placed in the band
//   f.engine->pageBottom = 100000;                 // fixed page bottom
//   f.engine->SetPrintPosition(10000, 20000, 200000, 20000);
//   f.engine->IncludePrintState(bfDetail);         // detail due
//
// Everything made here is owned by `owner` and freed with it; the report is
// freed first so that bands and components leave it in order.
//
// Also the stand-ins the generation tests share: a plain band printed once a
// call, a band engine that runs the common band generation on a detail
// band, and a stretching component of a given amount of content.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/core/Conversions.h"
#include "platform/rtti/Component.h"
#include "report/generation/core/ppBand.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/generation/core/ppStrtch.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"

// An engine that answers what the test sets: the page bottom (unset: the
// engine's own computation from the page and the footer bands) and whether
// the page is generated for the first time.
class TTestEngine : public TppCustomEngine {
 public:
  explicit TTestEngine(TComponent* aOwner) : TppCustomEngine(aOwner) {}

  Integer GetPageBottom() override { return pageBottom ? *pageBottom : TppCustomEngine::GetPageBottom(); }
  bool IsFirstGeneration() override { return firstGeneration; }

  std::optional<Integer> pageBottom;
  bool firstGeneration = true;
};

// The page of a fixture report, in thousandths of a millimetre.
struct TTestPage {
  Integer width = 210000;
  Integer height = 297000;
  Integer marginLeft = 10000;
  Integer marginRight = 10000;
  Integer marginTop = 10000;
  Integer marginBottom = 10000;
};

class TGenerationFixture {
 public:
  explicit TGenerationFixture(const TTestPage& aPage = {}) {
    ppSetScreenResolutionProvider([] { return 96; });
    owner = new TComponent(nullptr);
    owner->SetName("Form1");
    report = new TppCustomReport(owner);
    report->SetName("ppReport1");
    SetPage(aPage);
    engine = new TTestEngine(nullptr);
    report->SetEngine(engine);
  }
  ~TGenerationFixture() {
    // The report first, so that its bands leave it while it still exists.
    if (report) report->Free();
    owner->Free();
    ppSetScreenResolutionProvider(nullptr);
  }
  TGenerationFixture(const TGenerationFixture&) = delete;
  TGenerationFixture& operator=(const TGenerationFixture&) = delete;

  // Sets the report's page (also copied into the engine's page).
  void SetPage(const TTestPage& aPage) {
    TppPageDef* def = report->GetPrinterSetup()->GetPageDef();
    def->SetmmWidth(aPage.width);
    def->SetmmHeight(aPage.height);
    def->SetmmMarginLeft(aPage.marginLeft);
    def->SetmmMarginRight(aPage.marginRight);
    def->SetmmMarginTop(aPage.marginTop);
    def->SetmmMarginBottom(aPage.marginBottom);
    if (engine) engine->SetReport(report);
  }

  // A new band of class B owned by the form and joined to the report
  // (nullptr: left outside any report).
  template <class B>
  B* AddBand(bool aJoinReport = true) {
    B* band = new B(owner);
    if (aJoinReport) band->SetReport(report);
    return band;
  }

  // A new component of class C owned by the form and placed in aBand
  // (nullptr: in no band).
  template <class C>
  C* AddComponent(TppBand* aBand) {
    C* component = new C(owner);
    if (aBand) component->SetBand(aBand);
    return component;
  }

  // Starts a run: every band reset and putting its draw commands on the
  // page; resets of the engine held back as while generating.
  void StartRun() {
    for (Integer i = 0; i < report->GetBandCount(); ++i) {
      report->GetBand(i)->ResetGenerationState();
      report->GetBand(i)->SetDrawPage(true);
    }
    engine->SetGenerating(true);
  }
  // A new page aPageNo: no draw commands, the print position at aTop, every
  // band told that the page starts.
  void NewPage(Integer aPageNo, Integer aTop = 10000) {
    engine->GetPage()->FreeDrawCommands();
    engine->SetAbsolutePageNo(aPageNo);
    engine->SetPrintPosition(10000, aTop, 200000, aTop);
    engine->SetMaxBottom(aTop);
    for (Integer i = 0; i < report->GetBandCount(); ++i) report->GetBand(i)->NotifyPageStart();
  }

  TComponent* owner = nullptr;
  TppCustomReport* report = nullptr;
  TTestEngine* engine = nullptr;
};

// A plain band with the generation of every band kind, printed once per call.
class TPlainTestBand : public TppCustomBand {
 public:
  explicit TPlainTestBand(TComponent* aOwner) : TppCustomBand(aOwner) {
    SetPrintCount(1);
    SetDrawPage(true);
  }
  std::string GetRank() const override { return Format("%8d", {500}); }
  Word GetBandFlags() const override { return bfDetail; }
  std::string GetDescription() const override { return "Test"; }
};

// A band engine for a detail band that runs the common band generation on
// the band's own state, one pass a call (the state lives here, as in a real
// band engine; the engine's data traversal decides more in a real run).
class TCommonBandEngine : public IppBandEngine {
 public:
  explicit TCommonBandEngine(TppDetailBand* aBand) : band_(aBand) {}
  TppBandGenerationState& State() override { return state_; }
  Integer GetBandsPerRecordCount() const override { return 0; }
  void SetBandsPerRecordCount(Integer) override {}
  void SetCallbacks(const Callbacks&) override {}
  void Initialize() override { band_->TppCustomBand::ResetGenerationState(); }
  void Generate() override { band_->TppCustomBand::Generate(); }
  void PageEnded() override {}

 protected:
  TppDetailBand* Band() const { return band_; }

 private:
  TppDetailBand* band_;
  TppBandGenerationState state_;
};

// A stretching component with `remaining` thousandths of content: it fills
// the page down to PageBottom and continues at the band's top on the next
// page. Its draw command carries its tag and the top it printed at.
class TStretchingPiece : public TppStretchable {
 public:
  explicit TStretchingPiece(TComponent* aOwner) : TppStretchable(aOwner) {
    SetDrawCommandClass(TppDrawText::StaticClass());
    SetStretch(true);
  }

  void GenerateOnPage() override {
    auto* band = dynamic_cast<TppCustomBand*>(GetBand());
    const Integer top = continuing ? band->GetPrintRect().Top : band->GetPrintRect().Top + GetmmTop();
    // A top already below the page bottom leaves no room, never less.
    const Integer used = std::max(0, std::min(band->GetPageBottom() - top, remaining));
    remaining -= used;
    continuing = remaining > 0;
    SetGenerationComplete(!continuing);
    SetOverFlow(continuing);
    SetSpaceUsed(used);
    SetPrintRect(TRect{0, top, 0, top + used});
  }

  void PropertiesToDrawCommand(TppDrawCommand* aCommand) override {
    TppComponent::PropertiesToDrawCommand(aCommand);
    aCommand->SetTop(GetPrintRect().Top);
    aCommand->SetTag(GetTag());
  }

  Integer remaining = 0;
  bool continuing = false;
};
