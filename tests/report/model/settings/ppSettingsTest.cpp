// The report's settings groups: defaults, setter rules, notices, assignment
// and what they write to a component stream.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtti/Filer.h"
#include "report/model/settings/ppBackgroundPrintSettings.h"
#include "report/model/settings/ppEmailSettings.h"
#include "report/model/scripting/ppEnum.h"
#include "report/model/settings/ppOutlineReportSettings.h"
#include "report/model/settings/ppPDFSettings.h"
#include "report/model/settings/ppPreviewFormSettings.h"
#include "report/model/settings/ppTextSearchSettings.h"
#include "tests/TestSupport.h"

namespace {

// A report object that owns one settings object of every kind, publishes
// them as its owners do, and counts the outline notices it hears.
class TSettingsHolder : public TComponent, public IppOutlineParticipant {
  FOLIAN_CLASS(TSettingsHolder, TComponent)

 public:
  // Only the two outline groups are given the holder, so their changes are the ones that can reach
  // OutlineSettingsChanged. They get the pointer while the holder is still being built and before
  // outlineNotices is set to 0, so the count means something only once construction is done.
  explicit TSettingsHolder(TComponent* aOwner)
      : TComponent(aOwner), outline(this), outlineReport(this) {}
  void OutlineSettingsChanged() override { ++outlineNotices; }

  // The streamed getters are const but must hand out a group that can be changed, hence the
  // const_cast. The pointer leads to a member, so the holder keeps ownership and callers must not
  // free it. The setters copy values out of the object they are given and never keep the pointer.
  TppEmailSettings* GetEmail() const { return const_cast<TppEmailSettings*>(&email); }
  void SetEmail(TppEmailSettings* v) { email.Assign(v); }
  TppPreviewFormSettings* GetPreview() const { return const_cast<TppPreviewFormSettings*>(&preview); }
  // CopyValues stands here where the other groups use Assign, because Assign between two preview
  // groups raises EConvertError, as the test of foreign sources shows.
  void SetPreview(TppPreviewFormSettings* v) { preview.CopyValues(v); }
  TppTextSearchSettings* GetTextSearch() const { return const_cast<TppTextSearchSettings*>(&textSearch); }
  void SetTextSearch(TppTextSearchSettings* v) { textSearch.Assign(v); }
  TppBackgroundPrintSettings* GetBackground() const {
    return const_cast<TppBackgroundPrintSettings*>(&background);
  }
  void SetBackground(TppBackgroundPrintSettings* v) { background.Assign(v); }
  TppPDFSettings* GetPDF() const { return const_cast<TppPDFSettings*>(&pdf); }
  void SetPDF(TppPDFSettings* v) { pdf.Assign(v); }
  TppOutlineSettings* GetOutline() const { return const_cast<TppOutlineSettings*>(&outline); }
  void SetOutline(TppOutlineSettings* v) { outline.Assign(v); }
  TppOutlineReportSettings* GetOutlineReport() const {
    return const_cast<TppOutlineReportSettings*>(&outlineReport);
  }
  void SetOutlineReport(TppOutlineReportSettings* v) { outlineReport.Assign(v); }

  // The groups are public so that a test can change one directly, without going through the
  // holder's property setters. Being members by value, they live exactly as long as the holder.
  TppEmailSettings email;
  TppPreviewFormSettings preview;
  TppTextSearchSettings textSearch;
  TppBackgroundPrintSettings background;
  TppPDFSettings pdf;
  TppOutlineSettings outline;
  TppOutlineReportSettings outlineReport;
  int outlineNotices = 0;
};

// The names given here become the prefix of each line in the text form, such as
// "EmailSettings.ReportFormat = 'PDF'". The expected list for fresh groups follows the same order,
// and the stored texts of the zoom test use these names, so renaming or moving an entry affects
// both.
FOLIAN_IMPLEMENT_CLASS(TSettingsHolder, TComponent, [](TClassBuilder<TSettingsHolder>& b) {
  using T = TSettingsHolder;
  b.Property("EmailSettings", &T::GetEmail, &T::SetEmail);
  b.Property("PreviewFormSettings", &T::GetPreview, &T::SetPreview);
  b.Property("TextSearchSettings", &T::GetTextSearch, &T::SetTextSearch);
  b.Property("BackgroundPrintSettings", &T::GetBackground, &T::SetBackground);
  b.Property("PDFSettings", &T::GetPDF, &T::SetPDF);
  b.Property("OutlineSettings", &T::GetOutline, &T::SetOutline);
  b.Property("OutlineReportSettings", &T::GetOutlineReport, &T::SetOutlineReport);
})

// The property lines of the holder's text form ("EmailSettings.X = v").
std::vector<std::string> PropertyLines(TSettingsHolder& holder) {
  // The holder is written as a binary component and converted to text, so the lines show what
  // really goes to the stream and not what the getters say. Their order is kept, which lets
  // callers compare whole vectors.
  std::vector<std::string> lines;
  std::istringstream in(BinaryToText(BinaryOf(&holder)));
  std::string line;
  while (std::getline(in, line)) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    line = line.substr(first);
    // rfind with position 0 can match only at the start of the line, so it serves as a prefix
    // test. The object header and its closing "end" are dropped, and a property whose value merely
    // contains "object " stays.
    if (line.rfind("object ", 0) == 0 || line == "end") continue;
    lines.push_back(line);
  }
  return lines;
}

// ---- defaults ----------------------------------------------------------------------------

TEST(ppSettingsTest, NewGroupsHoldTheirDefaults) {
  TppEmailSettings email;
  EXPECT_EQ(email.GetReportFormat(), "PDF");
  EXPECT_TRUE(email.GetPreviewInEmailClient());
  EXPECT_TRUE(email.GetDeleteFileAfterSend());
  EXPECT_FALSE(email.GetEnabled());
  EXPECT_FALSE(email.GetShowEmailDialog());
  EXPECT_FALSE(email.GetShowCancelDialog());
  for (TStrings* list : {email.GetBlindCarbonCopy(), email.GetBody(), email.GetCarbonCopy(),
                         email.GetRecipients(), email.GetAttachments()})
    EXPECT_EQ(list->GetCount(), 0);

  TppPreviewFormSettings preview;
  EXPECT_EQ(preview.GetWindowState(), wsNormal);
  EXPECT_EQ(preview.GetZoomSetting(), zsWholePage);
  EXPECT_EQ(preview.GetZoomPercentage(), 100);

  TppTextSearchSettings search;
  EXPECT_EQ(search.GetDefaultString(), "<FindText>");
  EXPECT_TRUE(search.GetEnabled());
  EXPECT_FALSE(search.GetCaseSensitive() || search.GetShowAll() || search.GetSearchFromCurrentPage() ||
               search.GetVisible() || search.GetWholeWord() || search.GetSearchOnPreview());

  TppBackgroundPrintSettings background;
  EXPECT_FALSE(background.GetEnabled() || background.GetActive());

  TppPDFSettings pdf;
  EXPECT_EQ(pdf.GetCompressionLevel(), TppCompressionLevel::clDefault);
  EXPECT_TRUE(pdf.GetScaleImages());
  EXPECT_TRUE(pdf.GetReuseImages());
  EXPECT_FALSE(pdf.GetOpenPDFFile());

  // A null participant is allowed: the group then works on its own and has nobody to notify.
  TppOutlineReportSettings outline(nullptr);
  EXPECT_TRUE(outline.GetCreateNode() && outline.GetCreatePageNodes() && outline.GetEnabled() &&
              outline.GetVisible());
}

TEST(ppSettingsTest, ClassesAndEnumerationsAreRegistered) {
  for (const char* name : {"TppPreviewFormSettings", "TppTextSearchSettings", "TppBackgroundPrintSettings",
                           "TppPDFSettings", "TppOutlineSettings", "TppOutlineReportSettings"})
    EXPECT_NE(GetClass(name), nullptr) << name;
  // The email group is the one kind that cannot be found by name. It still streams as a property
  // of the holder, as the round trip below shows with its recipients and subject.
  EXPECT_EQ(GetClass("TppEmailSettings"), nullptr);
  // The lower-case spelling checks that the lookup ignores case. The null pointers are there only
  // for their static type, which picks the type information to compare with.
  EXPECT_EQ(ppFindEnumType("tppzoomsettingtype"), TypeInfoOf(static_cast<const TppZoomSettingType*>(nullptr)));
  EXPECT_EQ(ppFindEnumType("TWindowState"), TypeInfoOf(static_cast<const TWindowState*>(nullptr)));
}

// ---- preview form settings ----------------------------------------------------------------

TEST(ppSettingsTest, ZoomPercentageIsClampedAndSwitchesToPercentageWithTwoNotices) {
  struct Case {
    Integer written, stored;
  };
  // The stored value is kept within 25 to 250. The limits themselves pass unchanged, while 24 and
  // -5 become 25, and 251 and 300 become 250.
  for (const Case& c : std::vector<Case>{{10, 25}, {24, 25}, {25, 25}, {100, 100}, {150, 150},
                                         {250, 250}, {251, 250}, {300, 250}, {-5, 25}}) {
    TppPreviewFormSettings s;
    // Starting from page width makes the switch to zsPercentage visible. It is set before the
    // handler is installed, so its own notice is not counted.
    s.SetZoomSetting(zsPageWidth);
    int notices = 0;
    s.SetOnChange([&](TObject* sender) {
      EXPECT_EQ(sender, &s);
      ++notices;
    });
    s.SetZoomPercentage(c.written);
    EXPECT_EQ(s.GetZoomPercentage(), c.stored) << c.written;
    EXPECT_EQ(s.GetZoomSetting(), zsPercentage) << c.written;
    // One call gives two notices, whatever the value. The case 100 shows this best: a new group
    // already holds 100, yet writing 100 again still notifies twice.
    EXPECT_EQ(notices, 2) << c.written;
  }
}

TEST(ppSettingsTest, PreviewSettersNotifyOnceAndCopyValuesNotAtAll) {
  TppPreviewFormSettings s;
  int notices = 0;
  s.SetOnChange([&](TObject*) { ++notices; });
  s.SetWindowState(wsMaximized);
  EXPECT_EQ(notices, 1);
  s.SetZoomSetting(zs100Percent);
  EXPECT_EQ(notices, 2);
  s.SetZoomSetting(zs100Percent);  // unchanged values notify too
  EXPECT_EQ(notices, 3);

  TppPreviewFormSettings source;
  source.SetWindowState(wsMinimized);
  // The percentage has to be set before the zoom setting, because SetZoomPercentage switches the
  // setting to zsPercentage. In the opposite order the source would lose zsPageWidth.
  source.SetZoomPercentage(60);
  source.SetZoomSetting(zsPageWidth);
  notices = 0;
  // The target keeps its handler, yet hears nothing. It also ends with page width beside 60
  // percent, a pair that survives only if the percentage does not pass through its setter after
  // the zoom setting is stored.
  s.CopyValues(&source);
  EXPECT_EQ(notices, 0);
  EXPECT_EQ(s.GetWindowState(), wsMinimized);
  EXPECT_EQ(s.GetZoomSetting(), zsPageWidth);
  EXPECT_EQ(s.GetZoomPercentage(), 60);
}

// ---- setter rules ----------------------------------------------------------------------------

TEST(ppSettingsTest, VisibleAndActiveFollowEnabled) {
  struct Case {
    bool enabled, wanted, expected;
  };
  // The outcome is the wanted value and Enabled together. With Enabled False a request for True is
  // dropped without an error, so the third case ends as False.
  for (const Case& c : std::vector<Case>{{true, true, true}, {true, false, false},
                                         {false, true, false}, {false, false, false}}) {
    TppTextSearchSettings search;
    // Enabled has to be set first, since the next setter looks at it at the moment of the call.
    // The request is not remembered and does not take effect when Enabled is turned on later.
    search.SetEnabled(c.enabled);
    search.SetVisible(c.wanted);
    EXPECT_EQ(search.GetVisible(), c.expected) << c.enabled << c.wanted;

    TppBackgroundPrintSettings background;
    background.SetEnabled(c.enabled);
    background.SetActive(c.wanted);
    EXPECT_EQ(background.GetActive(), c.expected) << c.enabled << c.wanted;

    TppOutlineReportSettings outline(nullptr);
    outline.SetEnabled(c.enabled);
    outline.SetVisible(c.wanted);
    EXPECT_EQ(outline.GetVisible(), c.expected) << c.enabled << c.wanted;
  }
  // Turning the search off leaves it visible; turning the outline off hides
  // it, and turning it on again leaves it hidden.
  TppTextSearchSettings search;
  search.SetVisible(true);
  search.SetEnabled(false);
  EXPECT_TRUE(search.GetVisible());
  // A new outline group is enabled and visible, so the hiding here comes from SetEnabled alone.
  // Whoever turns the outline on again must also set Visible again.
  TppOutlineReportSettings outline(nullptr);
  outline.SetEnabled(false);
  EXPECT_FALSE(outline.GetVisible());
  outline.SetEnabled(true);
  EXPECT_FALSE(outline.GetVisible());
}

TEST(ppSettingsTest, OutlineChangesNotifyTheParticipantOnce) {
  struct Case {
    const char* what;
    std::function<void(TppOutlineReportSettings&)> change;
  };
  // Each entry is a change that can be replayed on any holder's group. Turning Enabled off also
  // hides the outline, but still counts as one notice. Assign notifies as well, even though the
  // new source holds the same defaults as the target.
  const std::vector<Case> cases = {
      {"CreateNode", [](TppOutlineReportSettings& s) { s.SetCreateNode(false); }},
      {"CreatePageNodes", [](TppOutlineReportSettings& s) { s.SetCreatePageNodes(false); }},
      {"Enabled", [](TppOutlineReportSettings& s) { s.SetEnabled(false); }},
      {"Visible", [](TppOutlineReportSettings& s) { s.SetVisible(false); }},
      {"Assign", [](TppOutlineReportSettings& s) {
         // The source has no participant, so the notice counted can come only from the target.
         TppOutlineReportSettings other(nullptr);
         s.Assign(&other);
       }},
  };
  for (const Case& c : cases) {
    // A new holder for each case starts the count at 0 and keeps one change from affecting the
    // next, for instance Enabled False blocking a later Visible.
    TSettingsHolder holder(nullptr);
    c.change(holder.outlineReport);
    EXPECT_EQ(holder.outlineNotices, 1) << c.what;
    // The same change while the participant is read or loaded stays silent.
    for (auto setState : {&TComponent::SetLoadingState, &TComponent::SetReadingState}) {
      holder.outlineNotices = 0;
      (holder.*setState)(true);
      // Loading and reading are tried one at a time, with the flag raised just for this call, so
      // either state alone must be enough to silence the notice.
      c.change(holder.outlineReport);
      (holder.*setState)(false);
      EXPECT_EQ(holder.outlineNotices, 0) << c.what;
    }
  }
  // A participant that is no outline participant hears nothing, and none at all is fine.
  TComponent plain(nullptr);
  // The component is declared before the settings that point to it and therefore outlives them. It
  // does not implement IppOutlineParticipant, so the change must find nobody to call and still go
  // through.
  TppOutlineSettings s(&plain);
  s.SetCreateNode(false);
  TppOutlineSettings orphan(nullptr);
  orphan.SetCreateNode(false);
  EXPECT_FALSE(orphan.GetCreateNode());
}

TEST(ppSettingsTest, OutlineReportAssignStoresDirectlyThenAssignsTheBase) {
  TSettingsHolder holder(nullptr);
  TppOutlineReportSettings source(nullptr);
  source.SetCreateNode(false);
  source.SetCreatePageNodes(false);
  // The target's Enabled False would refuse Visible through the setter.
  holder.outlineReport.SetEnabled(false);
  // Turning Enabled off has just raised a notice, so the count starts afresh for the assignment.
  holder.outlineNotices = 0;
  holder.outlineReport.Assign(&source);
  EXPECT_TRUE(holder.outlineReport.GetEnabled());
  EXPECT_TRUE(holder.outlineReport.GetVisible());
  EXPECT_FALSE(holder.outlineReport.GetCreatePageNodes());
  EXPECT_FALSE(holder.outlineReport.GetCreateNode());
  // Several values changed but there is one notice. Going through the setters would have given one
  // for each, as the previous test shows.
  EXPECT_EQ(holder.outlineNotices, 1);

  // From plain outline settings only CreateNode comes over.
  TppOutlineSettings plain(nullptr);
  holder.outlineReport.Assign(&plain);
  EXPECT_TRUE(holder.outlineReport.GetCreateNode());
  EXPECT_FALSE(holder.outlineReport.GetCreatePageNodes());
  // The count was not reset after the first assignment, so 2 means one more notice for the second.
  EXPECT_EQ(holder.outlineNotices, 2);
}

// ---- assignment -------------------------------------------------------------------------------

TEST(ppSettingsTest, ForeignSourcesRaiseTheAssignmentError) {
  TppEmailSettings email;
  TppPreviewFormSettings preview, otherPreview;
  TppTextSearchSettings search;
  TppBackgroundPrintSettings background;
  TppPDFSettings pdf;
  TppOutlineSettings outline(nullptr);
  TppOutlineReportSettings outlineReport(nullptr);
  struct Case {
    const char* what;
    // Targets are held by their common base, so the loop calls Assign through TPersistent and
    // reaches each group's own rule. A null source is refused with the same error as a source of
    // another kind.
    TPersistent* target;
    const TPersistent* source;
  };
  const std::vector<Case> cases = {
      {"email <- pdf", &email, &pdf},
      {"email <- nil", &email, nullptr},
      {"preview <- preview", &preview, &otherPreview},
      {"search <- email", &search, &email},
      {"background <- pdf", &background, &pdf},
      {"pdf <- email", &pdf, &email},
      {"outline <- background", &outline, &background},
      {"outline report <- email", &outlineReport, &email},
  };
  for (const Case& c : cases) EXPECT_THROW(c.target->Assign(c.source), EConvertError) << c.what;
  EXPECT_EQ(email.GetReportFormat(), "PDF");
}

TEST(ppSettingsTest, EmailAssignCopiesEverythingAndClearDiffersFromNew) {
  TppEmailSettings source;
  // The flags and the format are set to the opposite of a new group's values, and the lists and
  // texts are filled, so a member that Assign skipped would show up as a default in the copy.
  source.SetReportFormat("TextFile");
  source.GetBody()->Add("Dear customer,");
  source.GetRecipients()->Add("a@example.com");
  source.GetCarbonCopy()->Add("b@example.com");
  source.GetBlindCarbonCopy()->Add("c@example.com");
  source.GetAttachments()->Add("/tmp/terms.pdf");
  source.SetDeleteFileAfterSend(false);
  source.SetPreviewInEmailClient(false);
  source.SetEnabled(true);
  source.SetShowEmailDialog(true);
  source.SetShowCancelDialog(true);
  source.SetFileName("quote");
  source.SetFromAddress("shop@example.com");
  source.SetFromName("Shop");
  source.SetHostAddress("smtp.example.com");
  source.SetPassword("secret");
  source.SetReplyTo("reply@example.com");
  source.SetSubject("Quote");
  source.SetUserName("shop");

  TppEmailSettings copy;
  copy.Assign(&source);
  EXPECT_EQ(copy.GetReportFormat(), "TextFile");
  EXPECT_EQ(copy.GetBody()->GetText(), source.GetBody()->GetText());
  EXPECT_EQ(copy.GetRecipients()->Get(0), "a@example.com");
  EXPECT_EQ(copy.GetCarbonCopy()->Get(0), "b@example.com");
  EXPECT_EQ(copy.GetBlindCarbonCopy()->Get(0), "c@example.com");
  EXPECT_EQ(copy.GetAttachments()->Get(0), "/tmp/terms.pdf");
  EXPECT_FALSE(copy.GetDeleteFileAfterSend());
  EXPECT_FALSE(copy.GetPreviewInEmailClient());
  EXPECT_TRUE(copy.GetEnabled() && copy.GetShowEmailDialog() && copy.GetShowCancelDialog());
  // Joining the texts in a fixed order checks eight members at once. A missing or swapped one
  // changes the result, and "Shop" and "shop" differ in case to tell the sender's name from the
  // user name.
  EXPECT_EQ(copy.GetFileName() + copy.GetFromAddress() + copy.GetFromName() + copy.GetHostAddress() +
                copy.GetPassword() + copy.GetReplyTo() + copy.GetSubject() + copy.GetUserName(),
            "quoteshop@example.comShopsmtp.example.comsecretreply@example.comQuoteshop");
  // The lists are copies, not shared.
  source.GetBody()->Clear();
  EXPECT_EQ(copy.GetBody()->GetCount(), 1);

  copy.Clear();
  EXPECT_EQ(copy.GetReportFormat(), "PDF");
  // This is where Clear and a new group part: a new group has the preview in the email client
  // turned on, and Clear leaves it off. Deleting the file after sending is on in both.
  EXPECT_FALSE(copy.GetPreviewInEmailClient());
  EXPECT_TRUE(copy.GetDeleteFileAfterSend());
  EXPECT_FALSE(copy.GetEnabled() || copy.GetShowEmailDialog() || copy.GetShowCancelDialog());
  for (TStrings* list : {copy.GetBlindCarbonCopy(), copy.GetBody(), copy.GetCarbonCopy(),
                         copy.GetRecipients(), copy.GetAttachments()})
    EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(copy.GetFileName() + copy.GetFromAddress() + copy.GetFromName() + copy.GetHostAddress() +
                copy.GetPassword() + copy.GetReplyTo() + copy.GetSubject() + copy.GetUserName(),
            "");

  // The list setters copy the lines.
  TStringList lines;
  lines.Add("x@example.com");
  copy.SetRecipients(&lines);
  lines.Clear();
  EXPECT_EQ(copy.GetRecipients()->GetCount(), 1);
}

TEST(ppSettingsTest, PdfBackgroundAndSearchAssignCopyTheirValues) {
  TppPDFSettings pdf;
  pdf.SetAuthor("A");
  pdf.SetCompressionLevel(TppCompressionLevel::clMax);
  pdf.SetKeywords("K");
  pdf.SetOpenPDFFile(true);
  pdf.SetScaleImages(false);
  pdf.SetSubject("S");
  pdf.SetTitle("T");
  pdf.SetReuseImages(false);
  TppPDFSettings pdfCopy;
  pdfCopy.Assign(&pdf);
  EXPECT_EQ(pdfCopy.GetAuthor() + pdfCopy.GetKeywords() + pdfCopy.GetSubject() + pdfCopy.GetTitle(), "AKST");
  EXPECT_EQ(pdfCopy.GetCompressionLevel(), TppCompressionLevel::clMax);
  EXPECT_TRUE(pdfCopy.GetOpenPDFFile());
  EXPECT_FALSE(pdfCopy.GetScaleImages());
  EXPECT_FALSE(pdfCopy.GetReuseImages());

  TppBackgroundPrintSettings background;
  // Enabled comes first, otherwise SetActive would refuse True and the copy would have nothing to
  // show.
  background.SetEnabled(true);
  background.SetActive(true);
  TppBackgroundPrintSettings backgroundCopy;
  backgroundCopy.Assign(&background);
  EXPECT_TRUE(backgroundCopy.GetEnabled() && backgroundCopy.GetActive());

  TppTextSearchSettings search;
  search.SetCaseSensitive(true);
  search.SetDefaultString("Find me");
  search.SetShowAll(true);
  search.SetSearchFromCurrentPage(true);
  search.SetVisible(true);
  search.SetWholeWord(true);
  search.SetSearchOnPreview(true);
  // The search is turned off only after Visible was set, since SetVisible would refuse True while
  // it is off. The copy must then hold Visible True beside Enabled False.
  search.SetEnabled(false);
  TppTextSearchSettings searchCopy;
  // Each search group has its own walkie-talkie. Assign copies values only, so the pointer must be
  // the same before and after it.
  TppCommunicator* ownWalkieTalkie = searchCopy.GetWalkieTalkie();
  searchCopy.Assign(&search);
  EXPECT_EQ(searchCopy.GetDefaultString(), "Find me");
  EXPECT_TRUE(searchCopy.GetCaseSensitive() && searchCopy.GetShowAll() &&
              searchCopy.GetSearchFromCurrentPage() && searchCopy.GetVisible() &&
              searchCopy.GetWholeWord() && searchCopy.GetSearchOnPreview());
  EXPECT_FALSE(searchCopy.GetEnabled());
  EXPECT_EQ(searchCopy.GetWalkieTalkie(), ownWalkieTalkie);

  searchCopy.LanguageChanged();
  EXPECT_EQ(searchCopy.GetDefaultString(), "<FindText>");
}

// ---- the walkie-talkie -----------------------------------------------------------------------

TEST(ppSettingsTest, WalkieTalkieTellsItsPartnersWhenTheSettingsGo) {
  // The view is declared outside the inner block so that it outlives the settings and is still
  // there to hear the removal.
  TppCommunicator view(nullptr);
  std::vector<TppCommunicator*> removed;
  view.SetOnNotify([&](TObject*, TppCommunicator* c, TppNotifyOperation op) {
    if (op == noRemove) removed.push_back(c);
  });
  TppCommunicator* walkieTalkie = nullptr;
  {
    TppTextSearchSettings search;
    walkieTalkie = search.GetWalkieTalkie();
    ASSERT_NE(walkieTalkie, nullptr);
    // The walkie-talkie has no owning component, so no owner will free it and the settings'
    // destructor has to.
    EXPECT_EQ(walkieTalkie->Owner(), nullptr);
    view.AddNotify(walkieTalkie);
  }  // the destructor frees it without an error
  ASSERT_EQ(removed.size(), 1u);
  // Both pointers refer to a freed object by now. They may be compared as addresses but must not
  // be dereferenced.
  EXPECT_EQ(removed[0], walkieTalkie);
  EXPECT_EQ(view.GetNotifyLinkCount(), 0);
}

TEST(ppSettingsTest, FreeingTheWalkieTalkieFromOutsideIsRefused) {
  TppTextSearchSettings search;
  TppCommunicator* walkieTalkie = search.GetWalkieTalkie();
  // Its removal notice raises the error with the settings' text.
  try {
    // The handler is called by hand while the walkie-talkie is still alive, which shows the
    // refusal without really freeing anything.
    search.WalkieTalkieNotifyEvent(walkieTalkie, walkieTalkie, noRemove);
    FAIL() << "no error";
  } catch (const ESearchError& e) {
    EXPECT_EQ(e.Message(),
              "TppTextSearchSettings.WalkieTalkieNotifyEvent: Don't free the embedded walkie talkie!");
  }
  // Other notices and other communicators pass.
  TppCommunicator other(nullptr);
  EXPECT_NO_THROW(search.WalkieTalkieNotifyEvent(&other, &other, noRemove));
  // The notice made the settings let go of it, so it is ours to free.
  EXPECT_EQ(search.GetWalkieTalkie(), nullptr);
  // The settings dropped their pointer before raising the error and will not free the object, so
  // it would leak without this call.
  walkieTalkie->Free();

  // Freed by foreign code after all: the settings forget it and never free
  // it a second time (the sanitizer build sees a double free otherwise).
  TppTextSearchSettings victim;
  victim.GetWalkieTalkie()->Free();
  EXPECT_EQ(victim.GetWalkieTalkie(), nullptr);
}

// ---- streams ----------------------------------------------------------------------------------

TEST(ppSettingsTest, FreshGroupsWriteExactlyTheirAlwaysWrittenProperties) {
  TSettingsHolder holder(nullptr);
  holder.SetName("Holder");
  // Most defaults are left out of the stream, even those that are True, such as
  // PreviewInEmailClient or ScaleImages. The lines here are written although they hold the
  // default. The comparison is exact, so an added, missing or moved line fails.
  const std::vector<std::string> expected = {
      "EmailSettings.ReportFormat = 'PDF'",
      "TextSearchSettings.DefaultString = '<FindText>'",
      "TextSearchSettings.Enabled = True",
      "OutlineSettings.CreateNode = True",
      "OutlineReportSettings.CreateNode = True",
      "OutlineReportSettings.CreatePageNodes = True",
      "OutlineReportSettings.Enabled = True",
      "OutlineReportSettings.Visible = True",
  };
  EXPECT_EQ(PropertyLines(holder), expected);
}

TEST(ppSettingsTest, ChangedValuesRoundTripWithoutOutlineNotices) {
  RegisterClass(TSettingsHolder::StaticClass());
  TSettingsHolder holder(nullptr);
  holder.SetName("Holder");
  holder.email.GetRecipients()->Add("a@example.com");
  holder.email.SetPreviewInEmailClient(false);
  holder.email.SetSubject("Quote");
  holder.preview.SetWindowState(wsMaximized);
  // The percentage is deliberately left at 100, which is not written. A stored percentage would
  // turn the setting into zsPercentage on loading, and page width would not come back.
  holder.preview.SetZoomSetting(zsPageWidth);
  holder.textSearch.SetEnabled(false);
  holder.textSearch.SetWholeWord(true);
  holder.background.SetEnabled(true);
  holder.background.SetActive(true);
  holder.pdf.SetCompressionLevel(TppCompressionLevel::clNone);
  holder.pdf.SetScaleImages(false);
  holder.pdf.SetTitle("Ponuda");
  holder.outline.SetCreateNode(false);
  holder.outlineReport.SetCreatePageNodes(false);
  holder.outlineReport.SetVisible(false);
  const std::vector<std::string> written = PropertyLines(holder);

  TSettingsHolder back(nullptr);
  // The values go into a holder that already exists. The outline changes arrive while it is being
  // read, which is why its count must still be 0.
  ReadBinary(BinaryOf(&holder), &back);
  EXPECT_EQ(back.outlineNotices, 0);
  EXPECT_EQ(back.email.GetRecipients()->Get(0), "a@example.com");
  EXPECT_FALSE(back.email.GetPreviewInEmailClient());
  EXPECT_EQ(back.email.GetSubject(), "Quote");
  EXPECT_EQ(back.preview.GetWindowState(), wsMaximized);
  EXPECT_EQ(back.preview.GetZoomSetting(), zsPageWidth);
  EXPECT_FALSE(back.textSearch.GetEnabled());
  EXPECT_TRUE(back.textSearch.GetWholeWord());
  EXPECT_TRUE(back.background.GetActive());
  EXPECT_EQ(back.pdf.GetCompressionLevel(), TppCompressionLevel::clNone);
  EXPECT_FALSE(back.pdf.GetScaleImages());
  EXPECT_EQ(back.pdf.GetTitle(), "Ponuda");
  EXPECT_FALSE(back.outline.GetCreateNode());
  EXPECT_FALSE(back.outlineReport.GetCreatePageNodes());
  EXPECT_FALSE(back.outlineReport.GetVisible());
  // Comparing the written lines also covers values that have no check of their own above, such as
  // the background group's Enabled.
  EXPECT_EQ(PropertyLines(back), written);
  UnRegisterClass(TSettingsHolder::StaticClass());
}

TEST(ppSettingsTest, AStoredZoomPercentageAlwaysLoadsAsPercentage) {
  struct Case {
    const char* stored;
    TppZoomSettingType setting;
    Integer percentage;
  };
  // In the second case the percentage follows zsPageWidth and overrides it. In the third, 5 is
  // raised to 25 as in the setter. Only the last case, which stores no percentage, keeps page
  // width and the default of 100.
  for (const Case& c : std::vector<Case>{
           {"PreviewFormSettings.ZoomPercentage = 150", zsPercentage, 150},
           {"PreviewFormSettings.ZoomSetting = zsPageWidth\r\n  PreviewFormSettings.ZoomPercentage = 150",
            zsPercentage, 150},
           {"PreviewFormSettings.ZoomPercentage = 5", zsPercentage, 25},
           {"PreviewFormSettings.ZoomSetting = zsPageWidth", zsPageWidth, 100}}) {
    TSettingsHolder holder(nullptr);
    // The stored lines are wrapped into a complete text object. A case with two properties brings
    // its own line break and indentation, so both lines sit at the same level.
    const std::string text = std::string("object Holder: TSettingsHolder\r\n  ") + c.stored + "\r\nend\r\n";
    ReadBinary(TextToBinary(text), &holder);
    EXPECT_EQ(holder.preview.GetZoomSetting(), c.setting) << c.stored;
    EXPECT_EQ(holder.preview.GetZoomPercentage(), c.percentage) << c.stored;
  }
}

}  // namespace
