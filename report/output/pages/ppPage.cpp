/*
 * Keeps a page's child list, its clickable and dependent lists and each command's back pointer in
 * step, and decides which generated pages a device receives. Commands enter through AddChild or
 * InsertChild, which check before they change anything and then call Attach; they leave through
 * RemoveChild, which calls Detach. The two side lists hold plain pointers to children and exist
 * only while they have entries, so a null list means there is none. Assign builds fresh commands
 * and joins them one by one, while Loaded rebuilds the lists after streaming. A request is asked
 * page by page, IsRequested before IsLastRequested, because the first may correct the page number
 * that the second compares.
 */
#include "report/output/pages/ppPage.h"

#include <algorithm>
#include <string_view>

#include "platform/core/Conversions.h"
#include "platform/core/TextUtils.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/output/pages/ppDrawCommand.h"
#include "report/output/pages/ppOutlineDrawCommand.h"
#include "report/output/printers/ppPrinterSetup.h"

namespace {

// A colour no page carries, so that every stream holds the page's colour.
constexpr Int64 kColorStreamDefault = 167772155;

// Drops every occurrence and keeps the order of the rest; a command that is not in the list
// changes nothing.
void Erase(std::vector<TppDrawCommand*>& aList, const TppDrawCommand* aCommand) {
  aList.erase(std::remove(aList.begin(), aList.end(), aCommand), aList.end());
}

// Takes a pointer so that a list not yet created, or already freed, simply counts as not holding
// the command.
bool Listed(const std::vector<TppDrawCommand*>* aList, const TppDrawCommand* aCommand) {
  return aList && std::find(aList->begin(), aList->end(), aCommand) != aList->end();
}

// A page's children are its draw commands, and whatever walks them relies on
// that: anything else (a damaged or foreign page stream may nest other
// objects in a page) is refused.
TppDrawCommand* CommandChild(TppRelative* aChild) {
  // The callers return on nullptr beforehand: here a null child would fail the cast and then be
  // dereferenced for the message.
  auto* command = dynamic_cast<TppDrawCommand*>(aChild);
  if (!command)
    throw EFolianError(Format("Cannot add a %s to a page: a page holds draw commands only.", {aChild->ClassName()}));
  return command;
}

}  // namespace

// The report reference and the two command lists are not published, so a stream does not carry
// them; Loaded builds the lists again from the children.
FOLIAN_IMPLEMENT_CLASS(TppPage, TppRelative, [](TClassBuilder<TppPage>& b) {
  b.Property("AbsolutePageNo", &TppPage::GetAbsolutePageNo, &TppPage::SetAbsolutePageNo);
  b.Property("AbsolutePageCount", &TppPage::GetAbsolutePageCount, &TppPage::SetAbsolutePageCount);
  b.Property("Calculation", &TppPage::GetCalculation, &TppPage::SetCalculation);
  b.Property("Color", &TppPage::GetColor, &TppPage::SetColor).Default(kColorStreamDefault);
  b.Property("ControlGroupBreakNo", &TppPage::GetControlGroupBreakNo, &TppPage::SetControlGroupBreakNo);
  b.Property("DocumentName", &TppPage::GetDocumentName, &TppPage::SetDocumentName);
  b.Property("FirstPage", &TppPage::GetFirstPage, &TppPage::SetFirstPage);
  b.Property("Final", &TppPage::GetFinal, &TppPage::SetFinal);
  b.Property("LanguageIndex", &TppPage::GetLanguageIndex, &TppPage::SetLanguageIndex);
  b.Property("LastPage", &TppPage::GetLastPage, &TppPage::SetLastPage);
  b.Property("PageDef", &TppPage::GetPageDef, nullptr);
  b.Property("PageNo", &TppPage::GetPageNo, &TppPage::SetPageNo);
  b.Property("PageCount", &TppPage::GetPageCount, &TppPage::SetPageCount);
  b.Property("PassSetting", &TppPage::GetPassSetting, &TppPage::SetPassSetting);
  b.Property("PrintDateTime", &TppPage::GetPrintDateTime, &TppPage::SetPrintDateTime)
      .Type(DateTimeTypeInfo());
  b.Property("PrinterSetup", &TppPage::GetPrinterSetup, &TppPage::SetPrinterSetup);
})

TppPage::TppPage(TComponent* aOwner)
    : TppRelative(aOwner), printerSetup_(std::make_unique<TppPrinterSetup>(this)) {}

TppPage::~TppPage() {
  try {
    // Done here rather than left to the base destructor, where the overrides of this class no
    // longer run, and before the lists go, so that RemoveChild and Detach still find them. An
    // exception leaving a destructor would end the program, hence the catch.
    FreeDrawCommands();
  } catch (...) {
  }
  clickableCommands_.reset();
  dependentCommands_.reset();
  printerSetup_.reset();
}

// ---- draw commands ----------------------------------------------------------------------

void TppPage::CheckOutline(const TppDrawCommand* aCommand) const {
  if (!dynamic_cast<const TppOutlineDrawCommand*>(aCommand)) return;
  const TppDrawCommand* held = GetOutlineDrawCommand();
  // The same command offered again is no second one. The callers check before they join the
  // command, so a refusal leaves the children and lists as they were.
  if (held && held != aCommand)
    throw EOutlineError("TppPage.AddDrawCommand: Cannot add more than one draw outline command per page.");
}

// May be called again for a command already filed: the Listed tests prevent double entries, which
// would make the command recalculate twice. A command can be in both lists, in one or in neither.
void TppPage::Attach(TppDrawCommand* aCommand) {
  aCommand->page_ = this;
  if (aCommand->IsDependent() && !Listed(dependentCommands_.get(), aCommand)) {
    // Created on first need, since HasDependentCommands answers from the pointer alone.
    if (!dependentCommands_) dependentCommands_ = std::make_unique<std::vector<TppDrawCommand*>>();
    dependentCommands_->push_back(aCommand);
  }
  if (aCommand->GetClickable() && !Listed(clickableCommands_.get(), aCommand)) {
    if (!clickableCommands_) clickableCommands_ = std::make_unique<std::vector<TppDrawCommand*>>();
    clickableCommands_->push_back(aCommand);
  }
}

void TppPage::Detach(TppDrawCommand* aCommand) {
  // Taken off both lists whatever the command answers now: its Clickable or
  // IsDependent may have changed since it joined, and a list must never keep
  // a command that left.
  if (clickableCommands_) {
    Erase(*clickableCommands_, aCommand);
    // An emptied list is freed to keep the rule that a list which exists has entries.
    if (clickableCommands_->empty()) clickableCommands_.reset();
  }
  if (dependentCommands_) {
    Erase(*dependentCommands_, aCommand);
    if (dependentCommands_->empty()) dependentCommands_.reset();
  }
  // Cleared only while it still names this page, so that a command already pointing to another
  // page keeps that link.
  if (aCommand->page_ == this) aCommand->page_ = nullptr;
}

void TppPage::RebuildLists() {
  // Both lists are dropped first: Attach only adds, so a command that no longer qualifies would
  // otherwise stay. The new lists follow the order of the children.
  clickableCommands_.reset();
  dependentCommands_.reset();
  for (Integer i = 0; i < GetChildCount(); ++i)
    if (auto* command = dynamic_cast<TppDrawCommand*>(GetChild(i))) Attach(command);
}

void TppPage::AddChild(TppRelative* aChild) {
  if (!aChild) return;
  auto* command = CommandChild(aChild);
  // A command that is already a child is left alone, so it is neither listed twice nor checked
  // again.
  if (IndexOfChild(command) >= 0) return;
  CheckOutline(command);
  // Joined first and filed afterwards: if the inherited call raises, no list holds a command that
  // is not a child.
  TppRelative::AddChild(command);
  Attach(command);
}

void TppPage::InsertChild(Integer aIndex, TppRelative* aChild) {
  if (!aChild) return;
  auto* command = CommandChild(aChild);
  // A command that is already a child is not moved: it keeps its old place whatever aIndex says.
  if (IndexOfChild(command) >= 0) return;
  CheckOutline(command);
  TppRelative::InsertChild(aIndex, command);
  Attach(command);
}

Integer TppPage::RemoveChild(TppRelative* aChild) {
  const Integer index = TppRelative::RemoveChild(aChild);
  // A negative index means aChild was not a child here, and then its page link and the lists stay
  // untouched.
  if (index >= 0)
    if (auto* command = dynamic_cast<TppDrawCommand*>(aChild)) Detach(command);
  return index;
}

void TppPage::AddDrawCommand(TppDrawCommand* aCommand) {
  if (!aCommand) return;
  // May raise for a second outline command; the owner is changed only after this succeeds, so a
  // refused command stays with its old owner.
  AddChild(aCommand);
  // From now on the page, as the parent, owns the command.
  if (TComponent* owner = aCommand->Owner(); owner && owner != this) owner->RemoveComponent(aCommand);
}

void TppPage::RemoveDrawCommand(TppDrawCommand* aCommand) {
  if (!aCommand) return;
  RemoveChild(aCommand);
  // Once the page is being destroyed, its component list is left to that destruction and not
  // altered from here.
  if (aCommand->Owner() == this && !ComponentState().Contains(csDestroying)) RemoveComponent(aCommand);
}

TppDrawCommand* TppPage::DrawCommands(Integer aIndex) const {
  // The cast gives nullptr for a child of another kind; Assign skips such entries.
  return dynamic_cast<TppDrawCommand*>(GetChild(aIndex));
}

TppDrawCommand* TppPage::GetClickableCommand(Integer aIndex) const {
  if (!clickableCommands_) return nullptr;
  // The bounds matter only when a list exists: with three clickable commands, 0 to 2 are valid and
  // 3 raises, while a page without the list answers nullptr for any index.
  if (aIndex < 0 || aIndex >= GetClickableCommandCount())
    throw EListError(Format(msg::ListIndexError, {aIndex}));
  return (*clickableCommands_)[static_cast<size_t>(aIndex)];
}

Integer TppPage::GetClickableCommandCount() const {
  return clickableCommands_ ? static_cast<Integer>(clickableCommands_->size()) : 0;
}

void TppPage::RecalcDependentCommands(IppDrawTarget* aDevice) {
  if (!dependentCommands_) return;
  // A snapshot, so that a device redrawing may change the page meanwhile;
  // commands that left are skipped.
  const std::vector<TppDrawCommand*> commands = *dependentCommands_;
  for (TppDrawCommand* command : commands) {
    // Looks in the current list, not the copy. Only the pointer is compared, so a command freed in
    // the meantime is not touched, and a list freed in the meantime skips all the remaining
    // commands.
    if (!Listed(dependentCommands_.get(), command)) continue;
    // Runs without a device too, so the commands are recalculated even when nothing can be
    // redrawn.
    const bool redraw = command->Recalculate();
    if (aDevice && redraw) aDevice->RedrawCommand(command);
  }
}

TppDrawCommand* TppPage::GetOutlineDrawCommand() const {
  for (Integer i = 0; i < GetChildCount(); ++i)
    if (auto* outline = dynamic_cast<TppOutlineDrawCommand*>(GetChild(i))) return outline;
  return nullptr;
}

void TppPage::FreeDrawCommands() { FreeChildren(); }

void TppPage::Clear() {
  FreeDrawCommands();
  absolutePageNo_ = 0;
  absolutePageCount_ = 0;
  controlGroupBreakNo_ = 0;
  languageIndex_ = 0;
  pageNo_ = 0;
  pageCount_ = 0;
  calculation_ = false;
  final_ = false;
  lastPage_ = false;
  documentName_.clear();
}

// ---- captions ----------------------------------------------------------------------------

std::string TppPage::GetPageNoDesc() const {
  return ppLoadStr(kStrPage) + " " + IntToStr(absolutePageNo_) + " " + ppLoadStr(kStrOf) + " " +
         IntToStr(absolutePageCount_);
}

std::string TppPage::GetPageCaption() const { return ppLoadStr(kStrPage) + " " + IntToStr(absolutePageNo_); }

// ---- copying and streaming ------------------------------------------------------------------

void TppPage::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppPage*>(aSource);
  if (!source) {
    TppRelative::Assign(aSource);  // the assignment error
    return;
  }
  // Without this, a page assigned to itself would free its commands below before copying them.
  if (source == this) return;
  absolutePageNo_ = source->absolutePageNo_;
  absolutePageCount_ = source->absolutePageCount_;
  calculation_ = source->calculation_;
  color_ = source->color_;
  controlGroupBreakNo_ = source->controlGroupBreakNo_;
  documentName_ = source->documentName_;
  final_ = source->final_;
  firstPage_ = source->firstPage_;
  languageIndex_ = source->languageIndex_;
  lastPage_ = source->lastPage_;
  passSetting_ = source->passSetting_;
  pageCount_ = source->pageCount_;
  pageNo_ = source->pageNo_;
  printDateTime_ = source->printDateTime_;
  report_ = source->report_;
  // Copied into the page's own setup object, so pointers obtained from GetPrinterSetup remain
  // valid.
  printerSetup_->Assign(source->printerSetup_.get());

  FreeDrawCommands();
  for (Integer i = 0; i < source->DrawCommandCount(); ++i) {
    const TppDrawCommand* from = source->DrawCommands(i);
    if (!from) continue;
    // Each copy is made through its class's virtual constructor, so that
    // every kind keeps its class.
    TComponentPtr<TComponent> made(dynamic_cast<TComponent*>(from->ClassType()->Create(nullptr)));
    // Until release, the holder frees the new object if the cast, Assign or SetPage fails. Copies
    // joined before such a failure stay on the page.
    auto* copy = dynamic_cast<TppDrawCommand*>(made.get());
    if (!copy) throw EConvertError(Format(msg::AssignError, {from->ClassName(), ClassName()}));
    // Assigned before it joins the page, because Attach files the command by the Clickable and
    // IsDependent answers it gives at that moment.
    copy->Assign(from);
    copy->SetPage(this);
    // The page owns the copy from here on, so the holder must let go or it would be freed twice.
    made.release();
  }
}

void TppPage::Loaded() {
  // Attach also sets each command's page link again, so the links and lists are complete before
  // the inherited Loaded runs.
  RebuildLists();
  TppRelative::Loaded();
}

TppPageDef* TppPage::GetPageDef() const { return printerSetup_->GetPageDef(); }

void TppPage::SetPrinterSetup(TppPrinterSetup* aValue) {
  if (aValue && aValue != printerSetup_.get()) printerSetup_->Assign(aValue);
}

// ---- TppPageRequest ----------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppPageRequest, TPersistent, [](TClassBuilder<TppPageRequest>& b) {
  b.Property("PageList", &TppPageRequest::GetPageList, &TppPageRequest::SetPageList);
  b.Property("PageRequested", &TppPageRequest::GetPageRequested, &TppPageRequest::SetPageRequested);
  b.Property("PageSetting", &TppPageRequest::GetPageSetting, &TppPageRequest::SetPageSetting);
  b.Property("PageRange", &TppPageRequest::GetPageRange, &TppPageRequest::SetPageRange);
})

TppPageRequest::TppPageRequest() : pageList_(std::make_unique<TStringList>()) {}

TppPageRequest::~TppPageRequest() = default;

void TppPageRequest::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppPageRequest*>(aSource);
  if (!source || source == this) return;
  pageList_->Assign(source->pageList_.get());
  pageRequested_ = source->pageRequested_;
  pageSetting_ = source->pageSetting_;
  pageRange_ = source->pageRange_;
}

void TppPageRequest::Reset() {
  pageList_->Clear();
  pageRange_ = prAll;
  pageRequested_ = 1;
  pageSetting_ = psAll;
}

void TppPageRequest::SetPageList(TStringList* aValue) {
  if (aValue && aValue != pageList_.get()) pageList_->Assign(aValue);
}

// Combines two tests: the page setting picks pages, then the page range keeps the odd or even
// ones. It is not const because a single-page request may have its number corrected.
bool TppPageRequest::IsRequested(const TppPage* aPage) {
  if (!aPage) return false;
  bool requested = false;
  switch (pageSetting_) {
    case psAll:
      requested = true;
      break;
    case psPageList:
      // Compared as text, so an entry must be the plain decimal number: "7" finds page 7, while
      // "07" or "5-8" finds nothing.
      requested = pageList_->IndexOf(IntToStr(aPage->GetAbsolutePageNo())) >= 0;
      break;
    case psSinglePage:
      // A page beyond the run's end stands for its last page; a page below 1
      // for its first.
      if (aPage->GetLastPage() && aPage->GetAbsolutePageCount() < pageRequested_)
        pageRequested_ = aPage->GetAbsolutePageCount();
      else if (pageRequested_ < 1 && aPage->GetAbsolutePageNo() == 1)
        pageRequested_ = 1;
      // Compares with the number as corrected above. A request for page 20 of a 12-page run
      // becomes 12 when page 12 arrives as the last page, and that page is accepted; a request for
      // page 0 becomes 1 when page 1 arrives.
      requested = aPage->GetAbsolutePageNo() == pageRequested_;
      break;
    case psFirstPage:
      requested = aPage->GetFirstPage();
      break;
    case psLastPage:
      requested = aPage->GetLastPage();
      break;
    case psPageRange:
      requested = false;
      break;
  }
  // Parity goes by the absolute page number, not by the position among the chosen pages: a list of
  // 3, 4 and 7 with prOddPages gives pages 3 and 7.
  const bool odd = aPage->GetAbsolutePageNo() % 2 != 0;
  if (pageRange_ == prOddPages) return requested && odd;
  if (pageRange_ == prEvenPages) return requested && !odd;
  return requested;
}

// The odd or even filter plays no part here: with psAll and prOddPages, page 12 of 12 completes
// the request although IsRequested refuses it. Callers should therefore ask this for refused pages
// too.
bool TppPageRequest::IsLastRequested(const TppPage* aPage) const {
  if (!aPage) return false;
  switch (pageSetting_) {
    case psAll:
    case psLastPage:
      return aPage->GetLastPage();
    case psPageList: {
      const Integer count = pageList_->GetCount();
      // Only the last line of the list decides, so its order matters here, unlike in IsRequested.
      // The count test keeps an empty list from being read at index -1.
      return count > 0 && pageList_->Get(count - 1) == IntToStr(aPage->GetAbsolutePageNo());
    }
    case psSinglePage:
      // Relies on IsRequested having seen the page first: a request for page 20 of 12 matches page
      // 12 only after the number was lowered.
      return aPage->GetAbsolutePageNo() == pageRequested_;
    case psFirstPage:
      return aPage->GetFirstPage();
    case psPageRange:
      return false;
  }
  return false;
}

void TppPageRequest::Merge(const TppPageRequest* aOther) {
  if (!aOther) return;
  const TppPageSettingType other = aOther->pageSetting_;
  // Anything but a single or first page widens the request to all pages; two page lists are not
  // joined, even when they are equal.
  if (other != psSinglePage && other != psFirstPage) {
    pageSetting_ = psAll;
  } else if ((pageSetting_ == psSinglePage && pageRequested_ != aOther->pageRequested_) ||
             (pageSetting_ == psFirstPage && aOther->pageRequested_ != 1)) {
    // Two different single pages become a list: page 3 merged with page 5 gives "3" and "5". A
    // first-page request contributes its own PageRequested, normally 1, so merged with page 4 it
    // gives "1" and "4".
    pageSetting_ = psPageList;
    pageList_->Add(IntToStr(pageRequested_));
    pageList_->Add(IntToStr(aOther->pageRequested_));
  } else if (pageSetting_ == psPageList && pageList_->IndexOf(IntToStr(aOther->pageRequested_)) < 0) {
    // A request that is already a list grows only by a number it lacks: "3" and "5" merged with
    // page 5 stays the same, merged with page 8 it gains "8".
    pageList_->Add(IntToStr(aOther->pageRequested_));
  }
}

// ---- TppDeviceSubstitutions ---------------------------------------------------------------------

std::string TppDeviceSubstitutions::SubstituteFontName(const std::string& aName) {
  // No replacement name appears among the names to replace, so substituting a name a second time
  // changes nothing.
  static const struct {
    const char* from;
    const char* to;
  } kSubstitutions[] = {
      {"Courier", "Courier New"}, {"MS Serif", "Courier New"}, {"Fixedsys", "Arial"},
      {"Modern", "Arial"},        {"MS Sans Serif", "Arial"},  {"Small Fonts", "Arial"},
      {"System", "Arial"},        {"Terminal", "Arial"},
  };
  for (const auto& s : kSubstitutions)
    if (aName == s.from) return s.to;
  return aName;
}

// ---- TraTppPageRTTI ---------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppPageRTTI, TraTComponentRTTI, nullptr)

const TraMemberTable& TraTppPageRTTI::Members() {
  // Built on the first call and kept for the rest of the program. An array property gives its
  // parameter declaration first and its reader second; a method gives the call first and the
  // declaration second.
  static const TraMemberTable table =
      TraMembersOf<TppPage>()
          .Property("DrawCommandCount", &TppPage::DrawCommandCount).Listed()
          .ArrayProperty("DrawCommands",
                         [](TraParamList& a) {
                           a.DeclareParam("Index", rkInteger);
                           a.DeclareParam("Result", rkObject, TppDrawCommand::StaticClass());
                         },
                         [](TppPage& p, TraParamList& a) {
                           // The names used here must match those declared above, since values are
                           // fetched and stored by name. A bad index raises as DrawCommands does.
                           TppDrawCommand* command = p.DrawCommands(TraParamValue<Integer>(a, "Index"));
                           a.StoreParamValue("Result", TraValue(static_cast<TObject*>(command)));
                         })
          .Listed()
          .Method("RemoveDrawCommand",
                  [](TppPage& p, TraParamList& a) {
                    // A null argument does no harm, as RemoveDrawCommand returns at once for
                    // nullptr.
                    p.RemoveDrawCommand(TraParamObject<TppDrawCommand>(a, "aDrawCommand"));
                  },
                  [](TraParamList& a) { a.DeclareParam("aDrawCommand", rkObject, TppDrawCommand::StaticClass()); })
          .Listed()
          .Table();
  return table;
}

// ---- registration ---------------------------------------------------------------------------------

namespace {
// Makes pages and plain draw commands nameable in component streams (page
// archives) and their bridges known for the life of the program.
struct TppPageRegistration {
  TppPageRegistration() { RegisterClasses({TppPage::StaticClass(), TppDrawCommand::StaticClass()}); }
  ~TppPageRegistration() {
    // Undone in the reverse order of registering.
    UnRegisterClass(TppDrawCommand::StaticClass());
    UnRegisterClass(TppPage::StaticClass());
  }
} pageRegistration;
// Defined after pageRegistration, so it is constructed later and destroyed earlier: the classes
// are registered for as long as their bridges are.
const TraRegistration<TraTppPageRTTI, TraTppDrawCommandRTTI> pageRTTIRegistration;
}  // namespace
