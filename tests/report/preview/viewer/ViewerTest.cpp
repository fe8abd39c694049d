// The page viewer over a three-page report published page by page:
// navigation, the scroll range at each zoom, and clicks on the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/gui/Forms.h"
#include "platform/io/Streams.h"
#include "platform/rtti/Filer.h"
#include "report/model/ppComm.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/producer/ppProd.h"
#include "report/output/devices/ppPublisher.h"
#include "report/preview/viewer/ppScreenDevice.h"
#include "tests/report/preview/viewer/PreviewTestSupport.h"
#include "tests/report/preview/viewer/SamplePage.h"
#include "report/preview/viewer/ppViewer.h"

namespace {

using samplepage::Microns;

// Each test gets a borderless 1000 x 700 form filled by a viewer whose screen device reads from
// the three-page report's publisher. SetUp requests no page, so a test can first choose a zoom or
// add draw commands and then call RequestPages. The form owns the viewer; the member here is a
// plain pointer that must not be used once the form is gone.
class Viewer : public ::testing::Test, protected TThreePageReport {
 protected:
  void SetUp() override {
    // A fixed 96 dpi keeps the pixel numbers in the tables the same on every machine: 210 mm of A4
    // width is 210 / 25.4 x 96, rounded to 794.
    ppSetScreenResolutionProvider([] { return 96; });
    SetUpThreePageReport();
    // Kept so that tests with a report of their own can install the same page-making handler on
    // that report's publisher.
    reportPages = publisher->GetOnPageRequest();
    form->SetBorderStyle(bsNone);
    form->SetClientWidth(1000);
    form->SetClientHeight(700);
    viewer = new TppViewer(form.get());
    viewer->SetParent(form.get());
    viewer->SetAlign(alClient);
    viewer->SetOnPageChange([this](TObject*) { ++pageChanges; });
    viewer->GetScreenDevice()->SetPublisher(publisher.get());
    form->Show();
    Application()->ProcessMessages();
  }
  void TearDown() override {
    // The viewer goes with its form, while the publisher it reads from and the resolution provider
    // are still there.
    form.reset();
    ppSetScreenResolutionProvider(nullptr);
  }

  // The size of the scrolled surface.
  TSize ScrollRange() const {
    // The paint box is as large as the view, or as the page with its surround where that is
    // larger: 1000 x 700 for a whole page, 1612 x 2270 at 200 %.
    return TSize{viewer->GetPaintBox()->GetWidth(), viewer->GetPaintBox()->GetHeight()};
  }

  // How the report makes pages.
  std::decay_t<decltype(std::declval<TppPublisher>().GetOnPageRequest())> reportPages;
  TComponentPtr<TForm> form{new TForm(nullptr)};
  TppViewer* viewer = nullptr;
  // Tests compare this before and after an action, so it shows whether a change was announced, not
  // how many times.
  Integer pageChanges = 0;
};

// The steps depend on their order. After "start" and two "next" all three pages have been
// published once, so the later moves must be answered without asking the report again.
TEST_F(Viewer, NavigatesAndAsksOnlyForPagesItDoesNotHave) {
  struct Step {
    const char* action;
    Integer argument;
    const char* request;  // "" when the report is not asked
    Integer shown;
    bool pageChange;
  };
  const Step steps[] = {
      {"start", 0, "first", 1, true},
      {"prior", 0, "", 1, false},  // already on page 1
      {"next", 0, "single 2", 2, true},
      {"next", 0, "single 3", 3, true},
      {"next", 0, "", 3, false},  // the last page
      {"goto", 9, "", 3, false},  // beyond the report: ignored
      {"goto", 0, "", 3, false},
      {"prior", 0, "", 2, true},  // from the publisher's cache
      {"first", 0, "", 1, true},
      {"last", 0, "", 3, true},
      {"goto", 2, "", 2, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.action) + " " + std::to_string(step.argument));
    // Emptied for each step, so that what is found afterwards was asked by this step alone.
    requests.clear();
    const Integer changesBefore = pageChanges;
    const std::string action = step.action;
    if (action == "start") viewer->GetScreenDevice()->RequestPages();
    if (action == "first") viewer->FirstPage();
    if (action == "prior") viewer->PriorPage();
    if (action == "next") viewer->NextPage();
    if (action == "last") viewer->LastPage();
    if (action == "goto") viewer->GotoPage(step.argument);
    EXPECT_EQ(requests.empty() ? std::string() : requests.back(), step.request);
    // The check above looks at the last request only; this one catches an extra request before it.
    EXPECT_LE(requests.size(), 1u);
    EXPECT_EQ(viewer->AbsolutePageNo(), step.shown);
    EXPECT_EQ(pageChanges != changesBefore, step.pageChange);
  }
  // The page on display is on screen, with its status text.
  EXPECT_TRUE(viewer->GetScrollBox()->GetVisible());
  EXPECT_TRUE(viewer->GetPaintBox()->GetVisible());
  EXPECT_EQ(viewer->GetStatus(), viewer->CurrentPage()->GetPageNoDesc());
  // The last step went to page 2. The literal pins the wording, which comparing the status with
  // the page's own description cannot do.
  EXPECT_EQ(viewer->GetStatus(), "Page 2 of 3");
}

// The page is on display before the first case, so each change of setting has to recompute the
// page rectangle and resize the scrolled surface by itself.
TEST_F(Viewer, ZoomSettingsResizeTheScrollRange) {
  viewer->GetScreenDevice()->RequestPages();
  struct Case {
    const char* name;
    TppZoomSettingType setting;
    Integer percentage;
    Integer zoom;
    TRect page;  // left, top, width, height
    TSize range;
  };
  // At 200 % the page is 2 x 794 = 1588 wide, and 12 pixels of surround on both sides make 1612.
  // At 100 % it fits the width and is centred, (1000 - 794) / 2 = 103 from the left, while its
  // height of 1123 + 24 = 1147 exceeds the view. For 300 % the zoom stops at 250: 794 x 2.5 =
  // 1985.
  const Case cases[] = {
      {"page width", zsPageWidth, 0, 121, Rect(19, 12, 961, 1359), TSize{1000, 1383}},
      {"100 %", zs100Percent, 0, 100, Rect(103, 12, 794, 1123), TSize{1000, 1147}},
      {"whole page", zsWholePage, 0, 58, Rect(269, 24, 461, 651), TSize{1000, 700}},
      {"200 %", zsPercentage, 200, 200, Rect(12, 12, 1588, 2246), TSize{1612, 2270}},
      {"300 % clamped", zsPercentage, 300, 250, Rect(12, 12, 1985, 2808), TSize{2009, 2832}},
      // 198.5 pixels wide: halves round to even.
      {"10 % clamped", zsPercentage, 10, 25, Rect(401, 209, 198, 281), TSize{1000, 700}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Setting a percentage must select zsPercentage by itself, which the first check below
    // confirms.
    if (c.setting == zsPercentage)
      viewer->SetZoomPercentage(c.percentage);
    else
      viewer->SetZoomSetting(c.setting);
    TppScreenDevice* device = viewer->GetScreenDevice();
    EXPECT_EQ(viewer->GetZoomSetting(), c.setting);
    EXPECT_EQ(viewer->GetCalculatedZoom(), c.zoom);
    EXPECT_EQ(Rect(device->GetOffsetX(), device->GetOffsetY(), device->GetPageWidthPx(), device->GetPageHeightPx()),
              c.page);
    EXPECT_EQ(ScrollRange().cx, c.range.cx);
    EXPECT_EQ(ScrollRange().cy, c.range.cy);
  }
}

TEST_F(Viewer, ClickOnAClickableCommandReachesItsHandler) {
  // A shape over the middle of the page at whole-page zoom, and one that
  // does not take clicks.
  std::vector<Integer> clicked;
  for (Integer tag : {1, 2}) {
    auto* shape = new TppDrawShape(nullptr);
    shape->SetLeft(Microns(tag == 1 ? 300 : 50));
    shape->SetTop(Microns(tag == 1 ? 500 : 50));
    shape->SetWidth(Microns(200));
    shape->SetHeight(Microns(200));
    shape->SetTag(tag);
    shape->SetClickable(tag == 1);
    // Both shapes get the handler, so a click that does not arrive from the second one is due to
    // this flag and not to a missing handler.
    shape->SetOnClick(
        [&clicked](TObject* aSender) { clicked.push_back(static_cast<TppDrawCommand*>(aSender)->GetTag()); },
        nullptr);
    // Commands have to be on the page before it is requested, because the device shows a copy of
    // the page it receives.
    page->AddDrawCommand(shape);
  }
  viewer->GetScreenDevice()->RequestPages();
  std::vector<Integer> mouseDowns;
  auto* listener = new TppCommunicator(nullptr);
  // Frees the listener at the end of the test, before the fixture takes the viewer down.
  TComponentPtr<TppCommunicator> listenerOwner(listener);
  listener->SetEventSet(TppEventSet{evViewerMouseDown});
  listener->SetOnEventNotify([&](TObject*, TppCommunicator*, Integer aEventID, TraParamList*) {
    mouseDowns.push_back(aEventID);
  });
  viewer->GetEventCommunicator()->AddEventNotify(listener);

  // Taken from the page on display, not from the report's page: drawing sets the rectangles on the
  // device's copy.
  TppDrawCommand* target = viewer->CurrentPage()->DrawCommands(0);
  TppDrawCommand* other = viewer->CurrentPage()->DrawCommands(1);
  struct Case {
    TPoint at;
    std::vector<Integer> clicks;
  };
  const TRect t = target->GetDrawRect();
  const TRect o = other->GetDrawRect();
  // The right and bottom edges still count as part of the command, while one pixel left of it is
  // already a miss.
  const Case cases[] = {
      {TPoint{t.Right, t.Bottom}, {1}},
      {TPoint{t.Left - 1, t.Top}, {}},
      {TPoint{(o.Left + o.Right) / 2, (o.Top + o.Bottom) / 2}, {}},  // not clickable
  };
  TPaintBox* box = viewer->GetPaintBox();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.X) + "," + std::to_string(c.at.Y));
    clicked.clear();
    mouseDowns.clear();
    // Click() carries no position, so the mouse-down handler has to be called first with the point
    // that the click is meant for.
    box->GetOnMouseDown()(box, mbLeft, TShiftState{}, c.at.X, c.at.Y);
    box->Click();
    EXPECT_EQ(clicked, c.clicks);
    // The mouse-down notice goes out once whether or not a command was hit.
    EXPECT_EQ(mouseDowns, std::vector<Integer>{evViewerMouseDown});
    // The hand shows over what takes a click.
    box->GetOnMouseMove()(box, TShiftState{}, c.at.X, c.at.Y);
    EXPECT_EQ(box->GetCursor(), c.clicks.empty() ? crDefault : crHandPoint);
  }
  // A handler that changes the page makes the viewer ask for it again.
  target->SetOnClick([](TObject* aSender) { static_cast<TppDrawCommand*>(aSender)->SetRedrawPage(true); }, nullptr);
  // With caching on, the publisher could answer for page 1 itself and the repeated request would
  // not show up.
  publisher->SetCachePages(false);
  requests.clear();
  box->GetOnMouseDown()(box, mbLeft, TShiftState{}, t.Left + 2, t.Top + 2);
  box->Click();
  // The page on display is asked for by its number, not as "first".
  EXPECT_EQ(requests, std::vector<std::string>{"single 1"});
  EXPECT_EQ(viewer->AbsolutePageNo(), 1);
}

TEST_F(Viewer, ScrollPositionsGoBackToTheOriginOnlyOnAZoomChange) {
  viewer->SetZoomSetting(zs100Percent);
  viewer->GetScreenDevice()->RequestPages();
  TControlScrollBar* vertical = viewer->GetScrollBox()->GetVertScrollBar();
  TControlScrollBar* horizontal = viewer->GetScrollBox()->GetHorzScrollBar();
  // 1147 pixels of page and margins in a box 700 high, 1000 wide.
  EXPECT_TRUE(vertical->GetVisible());
  EXPECT_FALSE(horizontal->GetVisible());
  // The furthest scroll position. With a client height of 700 it is 1147 - 700 = 447: "down" stops
  // there instead of at 700, a second "down" stays, the next page keeps 447, and "up" is clamped
  // to 0.
  const Integer bottom = 1147 - viewer->GetScrollBox()->GetClientHeight();
  struct Step {
    const char* action;
    Integer vertical;
  };
  const Step steps[] = {
      {"up", 0},  // clamped at the top
      {"down", std::min<Integer>(700, bottom)},
      {"down", bottom},  // clamped at the end
      {"next page", bottom},
      {"up", bottom - 700 > 0 ? bottom - 700 : 0},
      {"page width", 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.action);
    const std::string action = step.action;
    if (action == "up") viewer->Scroll(skPageUp);
    if (action == "down") viewer->Scroll(skPageDown);
    if (action == "next page") viewer->NextPage();
    if (action == "page width") viewer->SetZoomSetting(zsPageWidth);
    EXPECT_EQ(vertical->GetPosition(), step.vertical);
  }
  // At 200 % the page is wider than the box too.
  viewer->SetZoomPercentage(200);
  EXPECT_TRUE(horizontal->GetVisible());
  viewer->Scroll(skPageRight);
  // A page step of 1000 is limited by the end of the surface. With a client width of 1000 that is
  // 1612 - 1000 = 612; the width is read from the box rather than assumed.
  EXPECT_EQ(horizontal->GetPosition(), std::min<Integer>(1000, 1612 - viewer->GetScrollBox()->GetClientWidth()));
  viewer->Scroll(skPageLeft);
  EXPECT_EQ(horizontal->GetPosition(), 0);
}

TEST_F(Viewer, NoDataNoticeOfItsReportRedrawsThePage) {
  TComponentPtr<TppProducer> report(new TppProducer(nullptr));
  TComponentPtr<TppProducer> stranger(new TppProducer(nullptr));
  report->GetPublisher()->SetOnPageRequest(reportPages);
  // The handler is borrowed from the fixture, so source has to be switched to this report's
  // publisher along with it.
  source = report->GetPublisher();
  viewer->SetReport(stranger.get());
  // The device is subscribed to the stranger explicitly before the viewer moves on to its real
  // report, so that there is a foreign notice to disregard.
  stranger->AddEventNotify(viewer->GetScreenDevice());
  viewer->SetReport(report.get());
  viewer->GetScreenDevice()->RequestPages();
  TppScreenDevice* device = viewer->GetScreenDevice();
  // Reads the bare paper in the middle of the page. The mask leaves the 24 colour bits, as the
  // expected values are masked too.
  const auto centre = [device] {
    return device->GetCanvas()->GetPixels(device->GetOffsetX() + device->GetPageWidthPx() / 2,
                                          device->GetOffsetY() + device->GetPageHeightPx() / 2) & 0xFFFFFF;
  };
  ASSERT_EQ(centre(), clWhite & 0xFFFFFF);
  // Setting the colour does not repaint by itself, so the centre stays white until a redraw
  // happens and its colour tells whether one did.
  viewer->SetPageColor(clYellow);
  // Another report's notice changes nothing; the viewer's own redraws.
  stranger->SendEventNotify(stranger.get(), evNoData, nullptr);
  EXPECT_EQ(centre(), clWhite & 0xFFFFFF);
  report->SendEventNotify(report.get(), evNoData, nullptr);
  EXPECT_EQ(centre(), clYellow & 0xFFFFFF);
  // A freed report is forgotten.
  report.reset();
  EXPECT_EQ(viewer->GetReport(), nullptr);
}

TEST_F(Viewer, HoverShowsTheHandAndOtherwiseTheViewersCursor) {
  auto* shape = new TppDrawShape(nullptr);
  shape->SetLeft(Microns(300));
  shape->SetTop(Microns(500));
  shape->SetWidth(Microns(200));
  shape->SetHeight(Microns(200));
  shape->SetClickable(true);
  page->AddDrawCommand(shape);
  viewer->GetScreenDevice()->RequestPages();
  viewer->SetCursor(crCross);
  TPaintBox* box = viewer->GetPaintBox();
  EXPECT_EQ(box->GetCursor(), crCross);
  const TRect r = viewer->CurrentPage()->DrawCommands(0)->GetDrawRect();
  // The point 2, 2 lies in the surround, outside the page. The last move ends on the command, so
  // the cursor set next arrives while the hand is showing.
  const struct {
    TPoint at;
    TCursor cursor;
  } moves[] = {{TPoint{r.Left + 1, r.Top + 1}, crHandPoint}, {TPoint{2, 2}, crCross}, {TPoint{r.Right, r.Bottom}, crHandPoint}};
  for (const auto& move : moves) {
    box->GetOnMouseMove()(box, TShiftState{}, move.at.X, move.at.Y);
    EXPECT_EQ(box->GetCursor(), move.cursor);
  }
  // A cursor set from outside while over the command is the new plain one.
  viewer->SetCursor(crIBeam);
  // Leaving the command must bring back the newly set cursor, not the crCross that was in force
  // when the hand appeared.
  box->GetOnMouseMove()(box, TShiftState{}, 2, 2);
  EXPECT_EQ(box->GetCursor(), crIBeam);
}

}  // namespace

namespace {

TEST_F(Viewer, ZoomAndColoursSurviveTheComponentStream) {
  struct Case {
    const char* name;
    TppZoomSettingType setting;
    Integer percentage;  // set first
  };
  // A percentage set before another setting must not turn that setting back
  // into zsPercentage when read.
  const Case cases[] = {{"page width", zsPageWidth, 100},
                        {"150 %", zsPercentage, 150},
                        {"whole page after 150 %", zsWholePage, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TComponentPtr<TppViewer> written(new TppViewer(nullptr));
    written->SetName("Viewer1");
    // The percentage comes first because setting it selects zsPercentage; the setting that follows
    // replaces this but leaves the percentage in place. In the third case both zsWholePage and 150
    // must come back.
    written->SetZoomPercentage(c.percentage);
    if (c.setting != zsPercentage) written->SetZoomSetting(c.setting);
    written->SetPageColor(clYellow);
    TMemoryStream stream;
    WriteComponent(stream, written.get());
    // Writing leaves the position at the end, so reading has to start from the beginning again.
    stream.SetPosition(0);
    TComponentPtr<TppViewer> read(new TppViewer(nullptr));
    ReadComponent(stream, read.get());
    EXPECT_EQ(read->GetZoomSetting(), c.setting);
    EXPECT_EQ(read->GetZoomPercentage(), c.percentage);
    EXPECT_EQ(read->GetPageColor(), clYellow);
    // The colour was not set on the written viewer, so this is the default after a round trip.
    EXPECT_EQ(read->GetColor(), clBtnShadow);
  }
}

// A report whose print job is only recorded: what the report looked like
// while it ran, a paper change made in its print dialog, or a failure.
class TFakePrintingReport : public TppProducer {
 public:
  using TppProducer::TppProducer;
  // Records the report's settings on entry, as the viewer has arranged them for the job. A failure
  // leaves before the job-ended notice is sent, so the viewer has to restore the report without
  // relying on that notice.
  void PrintNoConversion() override {
    seenDeviceType = GetDeviceType();
    seenAutoSearch = GetShowAutoSearchDialog();
    seenCurrentPage = GetCurrentPage();
    if (changePaper) GetPrinterSetup()->SetPaperHeight(GetPrinterSetup()->GetPaperHeight() + 1000);
    if (fail) throw Exception("no printer");
    SendEventNotify(this, evPreviewJobEnded, nullptr);
  }
  bool changePaper = false;
  bool fail = false;
  std::string seenDeviceType;
  // Starts as true, the opposite of what the test expects, so a job that never ran cannot pass the
  // check.
  bool seenAutoSearch = true;
  Integer seenCurrentPage = 0;
};

TEST_F(Viewer, PrintingFromThePreviewPutsTheReportBack) {
  struct Case {
    const char* name;
    bool changePaper, fail;
    std::vector<std::string> requestsAfter;
  };
  const Case cases[] = {
      {"unchanged", false, false, {}},
      {"paper changed", true, false, {"single 2"}},
      {"job failed", false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TComponentPtr<TFakePrintingReport> report(new TFakePrintingReport(nullptr));
    report->GetPublisher()->SetOnPageRequest(reportPages);
    source = report->GetPublisher();
    // Without a cache, any page the viewer wants again reaches the handler and appears in
    // requests.
    report->GetPublisher()->SetCachePages(false);
    // The job must see this switched off, and the report must have it back afterwards.
    report->SetShowAutoSearchDialog(true);
    report->SetDeviceType("Screen");
    report->changePaper = c.changePaper;
    report->fail = c.fail;
    viewer->SetReport(report.get());
    viewer->Reset();
    viewer->GetScreenDevice()->RequestPages();
    // A page other than the first shows that the job is told the page on display. The requests
    // made to get here are cleared before printing.
    viewer->GotoPage(2);
    ASSERT_EQ(viewer->AbsolutePageNo(), 2);
    requests.clear();
    // The failure has to reach the caller, and the checks below that the report was put back apply
    // to this case as well.
    if (c.fail)
      EXPECT_THROW(viewer->Print(), Exception);
    else
      viewer->Print();
    EXPECT_EQ(report->seenDeviceType, "Printer");
    EXPECT_FALSE(report->seenAutoSearch);
    EXPECT_EQ(report->seenCurrentPage, 2);
    EXPECT_EQ(report->GetDeviceType(), "Screen");
    EXPECT_TRUE(report->GetShowAutoSearchDialog());
    EXPECT_EQ(viewer->GetScreenDevice()->GetPublisher(), report->GetPublisher());
    // Only a changed paper makes the displayed page out of date, so only then is page 2 asked for
    // again.
    EXPECT_EQ(requests, c.requestsAfter);
    // The viewer outlives the report of this round, so it lets go before the report is freed.
    viewer->SetReport(nullptr);
  }
}

}  // namespace
