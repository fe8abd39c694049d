/*
 * Implements the header and footer bands that surround each run of a group's records in a report.
 * The base class keeps the two-way link between band and group, plus a generation flag that
 * travels through the page records. On each pass PrepareGeneration decides whether the band
 * prints, is finished for this pass, or must first move to a new page or column. EndPrint then
 * closes the group break, but only once the whole band has been placed. The header records the
 * page and column where a run starts, and later passes compare against them to decide on reprints.
 * Static objects at the end register the classes and their script bridges.
 */
#include "report/generation/core/ppBandsGroup.h"

#include <cstdio>

#include "platform/core/TextUtils.h"
#include "report/generation/core/ppClassGroup.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/model/scripting/ppRTTIMembers.h"
#include "report/model/types/ppUtilsStrings.h"

namespace {

constexpr Integer kHeaderCaptionId = 192;
constexpr Integer kFooterCaptionId = 191;

// Page-state record offsets of the group bands.
constexpr Integer kGenerationAt = 18;
constexpr Integer kAlreadyColumnBreakAt = 19;
constexpr Integer kAlreadyPageBreakAt = 20;

// Right-aligns the number in eight characters, so that comparing the text gives numeric order for
// values from 0 to 99999999: 4 becomes seven spaces and "4", which sorts before 12. The 16-byte
// buffer also holds the longest 32-bit value, at 11 characters.
std::string RankPiece(Integer aValue) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%8d", static_cast<int>(aValue));
  return buffer;
}

}  // namespace

// ---- TppGroupBand ----------------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppGroupBand, TppCustomBand, nullptr)

TppGroupBand::TppGroupBand(TComponent* aOwner) : TppCustomBand(aOwner) {
  SetCacheRecordSize(GroupBandRecordSize);
  SetmmHeight(0);
}

TppGroupBand::~TppGroupBand() {
  if (TppGroup* group = group_) {
    // group_ is cleared before the group is told, so anything that looks at this band during
    // BandUnlinked already finds it without a group.
    group_ = nullptr;
    RemoveNotify(group);
    group->BandUnlinked(this);
  }
  if (GetReport()) GetReport()->RemoveBand(this);
}

void TppGroupBand::SetGroup(TppGroup* aGroup) {
  if (aGroup == group_) return;
  if (TppGroup* old = group_) {
    group_ = nullptr;
    RemoveNotify(old);
    old->BandUnlinked(this);
  }
  group_ = aGroup;
  SetCaption(ppLoadStr(GetCaptionIndex()));
  SetCaption(GetDescription());
  if (!group_) return;
  AddNotify(group_);
  // The link runs last, when group_ is already set. If the group answers by calling SetGroup with
  // itself, the equality test at the top ends the exchange.
  LinkToGroup(group_);
}

void TppGroupBand::UpdateCaption() { SetCaption(GetDescription()); }

// For group 0 this gives the loaded caption followed by "[0]: " and the break text. Without a
// group or a report only the plain caption is returned, so SetGroup can call this after unlinking.
std::string TppGroupBand::GetDescription() const {
  const std::string caption = ppLoadStr(GetCaptionIndex());
  if (!group_ || !GetReport()) return caption;
  return caption + "[" + std::to_string(group_->GetGroupNo()) + "]: " + group_->GetBreakText();
}

void TppGroupBand::ResetGenerationState() {
  TppCustomBand::ResetGenerationState();
  // A footer waits for its group's first break (or the end of the data);
  // the header starts a run at once.
  generation_ = false;
  saveGeneration_ = false;
}

void TppGroupBand::WritePageRecord(TppCacheRecord& aRecord) {
  TppCustomBand::WritePageRecord(aRecord);
  aRecord.SetBoolean(kGenerationAt, generation_);
}

void TppGroupBand::ReadPageRecord(const TppCacheRecord& aRecord) {
  TppCustomBand::ReadPageRecord(aRecord);
  generation_ = aRecord.GetBoolean(kGenerationAt);
}

void TppGroupBand::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  TppCustomBand::Notify(aCommunicator, aOperation);
  // The group is going away by itself here, so the pointer is just dropped, with no BandUnlinked
  // or RemoveNotify call back into it.
  if (aCommunicator && aCommunicator == group_ && aOperation == noRemove) group_ = nullptr;
}

TComponent* TppGroupBand::GetParentComponent() const {
  return group_ ? static_cast<TComponent*>(group_) : TppCustomBand::GetParentComponent();
}

void TppGroupBand::SetParentComponent(TComponent* aValue) {
  // A parent that is not a group goes to the base class and leaves group_ as it was.
  if (auto* group = dynamic_cast<TppGroup*>(aValue)) SetGroup(group);
  else TppCustomBand::SetParentComponent(aValue);
}

// ---- TppGroupHeaderBand ------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppGroupHeaderBand, TppGroupBand, [](TClassBuilder<TppGroupHeaderBand>& b) {
  using T = TppGroupHeaderBand;
  b.Property("BottomOffset", &T::GetBottomOffset, &T::SetBottomOffset).NotStored();
  b.Property("PrintHeight", &T::GetPrintHeight, &T::SetPrintHeight).Default(phStatic);
  b.Property("PrintPosition", &T::GetPrintPosition, &T::SetPrintPosition).NotStored();
  // The stored user name (the default one when none is stored).
  b.Property("UserName", &T::GetUserName, [](T* t, const std::string& v) { t->SetUserName(v); });
})

TppGroupHeaderBand::TppGroupHeaderBand(TComponent* aOwner) : TppGroupBand(aOwner) {
  SetCaptionIndex(kHeaderCaptionId);
  SetCacheRecordSize(HeaderRecordSize);
}

// The first piece places group headers as a whole, the second orders them by group number, so the
// header of group 0 sorts before that of group 1. Without a group the rank is empty.
std::string TppGroupHeaderBand::GetRank() const {
  if (!GetGroup()) return {};
  return RankPiece(4) + RankPiece(GetGroup()->GetGroupNo());
}

Word TppGroupHeaderBand::GetBandFlags() const {
  Word flags = bfGroupHeader;
  TppGroup* group = GetGroup();
  if (!group) return flags;
  // The extra flags mark the header as due with page or column headers too. PrepareGeneration
  // tests the same bits in the print state before it reprints the band.
  if (group->GetReprintOnSubsequentPage()) flags |= bfHeader;
  if (GetReport() && GetReport()->GetColumns() > 1 && group->GetReprintOnSubsequentColumn()) flags |= bfColumnHeader;
  return flags;
}

void TppGroupHeaderBand::LinkToGroup(TppGroup* aGroup) { aGroup->SetHeaderBand(this); }

void TppGroupHeaderBand::ResetGenerationState() {
  TppGroupBand::ResetGenerationState();
  // Must follow the base call, which has just set both flags to false.
  SetGeneration(true);
  SetSaveGeneration(true);
  alreadyColumnBreak_ = true;
  // The first run asks for a new page only when something printed before it.
  TppCustomEngine* engine = GetEngine();
  alreadyPageBreak_ = !(engine && engine->GetContentPrinted());
}

// Works in two stages: first whether the header prints at all, then whether it has to move on
// before printing. Marking the generation complete ends the band's part in this pass, while
// marking it out of space defers it.
void TppGroupHeaderBand::PrepareGeneration() {
  TppCustomEngine* engine = GetEngine();
  TppGroup* group = GetGroup();
  if (!engine || !group) {
    SetGenerationComplete(true);
    return;
  }
  const bool atBreak = AtBreak();
  if (atBreak) group->SaveKeepTogetherState();

  const Word due = engine->GetPrintState();
  const Integer page = engine->GetAbsolutePageNo();
  const Integer column = engine->GetCurrentColumn();
  bool print;
  // Example for both reprint cases: a run that started on page 3, column 0 is reprinted as a
  // column header on page 3, column 1, and on page 4 in any column, but not on page 3, column 0. A
  // band at a break skips both cases, because it starts a new run.
  if (!atBreak && (due & bfHeader) && group->GetReprintOnSubsequentPage() && page >= group->GetFirstPageNo()) {
    print = true;  // reprinted at the top of a later page of the run
  } else if (!atBreak && (due & bfColumnHeader) && group->GetReprintOnSubsequentColumn() &&
             (page > group->GetFirstPageNo() ||
              (page == group->GetFirstPageNo() && column > group->GetFirstColumn()))) {
    print = true;  // reprinted at the top of a later column of the run
  } else if (engine->GetEngineState() & (esTitleGenerating | esSummaryGenerating)) {
    print = false;
  } else {
    print = atBreak || GetOverFlow();
  }
  if (!print) {
    SetGenerationComplete(true);
    return;
  }

  // The space left where the band would start (as its placement sees it).
  const Integer pageBottom = ppClampPosition(Int64{engine->GetPageBottom()} - GetmmBottomOffset());
  Integer start = engine->GetPrintPosRect().Top;
  // A fixed print position counts only when it lies below the current one. With a page bottom of
  // 280000 and a start of 250000 the space is 30000, which is short of a threshold of 40000 and
  // causes a break.
  if (GetmmPrintPosition() > start) start = GetmmPrintPosition();
  const Int64 space = Int64{pageBottom} - start;

  const bool columns = GetReport() && GetReport()->GetColumns() > 1;
  // The flags remember that this run has already had its break. Without them the header would ask
  // again after arriving on the new page, and never print. In a single-column report only the page
  // flag counts; with several columns either flag is enough. The new column request is tested
  // before the new page request, and explicit requests before the thresholds.
  if (!alreadyPageBreak_ && (!columns || !alreadyColumnBreak_)) {
    if (columns && atBreak && group->GetNewColumn()) {
      alreadyColumnBreak_ = true;
      SetOutOfSpace(true);
    } else if (atBreak && group->GetNewPage()) {
      alreadyPageBreak_ = true;
      SetOutOfSpace(true);
    } else if (columns && space < group->GetmmNewColumnThreshold()) {
      alreadyColumnBreak_ = true;
      SetOutOfSpace(true);
    } else if (space < group->GetmmNewPageThreshold()) {
      alreadyPageBreak_ = true;
      SetOutOfSpace(true);
    }
  }

  // The start of the run is recorded only when the header stays here. If it is out of space, this
  // is the page being left; if it is overflowing, the run started earlier, and moving the start
  // would upset the reprint tests above.
  if (!GetOutOfSpace() && !GetOverFlow() && (atBreak || (due & bfTitle))) {
    group->SetFirstPageNo(page);
    group->SetFirstColumn(column);
    engine->AfterTraversal();
  }
}

void TppGroupHeaderBand::StartPrint() {
  if (TppGroup* group = GetGroup()) group->CheckBeforeGroupBreak();
  TppGroupBand::StartPrint();
}

void TppGroupHeaderBand::StartGenerate() {
  // A band that continues after an overflow or a partial generation has already had its
  // DoBeforeHeader call, so the call is skipped.
  if (!GetOverFlow() && !GetPartialGeneration())
    if (TppGroup* group = GetGroup()) group->DoBeforeHeader();
  TppGroupBand::StartGenerate();
}

void TppGroupHeaderBand::EndPrint() {
  TppGroupBand::EndPrint();
  // A reprint outside a break, or a band not yet fully placed, leaves the state alone. In
  // particular the already-broken flags survive the move to the next page and are cleared for the
  // next run only here.
  if (!AtBreak() || GetOverFlow() || GetOutOfSpace()) return;
  SetGeneration(false);
  if (TppGroup* group = GetGroup()) group->SetBreaking(false);
  alreadyPageBreak_ = false;
  alreadyColumnBreak_ = false;
}

void TppGroupHeaderBand::WritePageRecord(TppCacheRecord& aRecord) {
  TppGroupBand::WritePageRecord(aRecord);
  aRecord.SetBoolean(kAlreadyColumnBreakAt, alreadyColumnBreak_);
  aRecord.SetBoolean(kAlreadyPageBreakAt, alreadyPageBreak_);
}

void TppGroupHeaderBand::ReadPageRecord(const TppCacheRecord& aRecord) {
  TppGroupBand::ReadPageRecord(aRecord);
  alreadyColumnBreak_ = aRecord.GetBoolean(kAlreadyColumnBreakAt);
  alreadyPageBreak_ = aRecord.GetBoolean(kAlreadyPageBreakAt);
}

// ---- TppGroupFooterBand ------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppGroupFooterBand, TppGroupBand, [](TClassBuilder<TppGroupFooterBand>& b) {
  using T = TppGroupFooterBand;
  b.Property("BottomOffset", &T::GetBottomOffset, &T::SetBottomOffset).NotStored();
  b.Property("PrintHeight", &T::GetPrintHeight, &T::SetPrintHeight).Default(phStatic);
  b.Property("PrintPosition", &T::GetPrintPosition, &T::SetPrintPosition).NotStored();
  // The stored user name (the default one when none is stored).
  b.Property("UserName", &T::GetUserName, [](T* t, const std::string& v) { t->SetUserName(v); });
})

TppGroupFooterBand::TppGroupFooterBand(TComponent* aOwner) : TppGroupBand(aOwner) {
  SetCaptionIndex(kFooterCaptionId);
}

std::string TppGroupFooterBand::GetRank() const {
  if (!GetGroup()) return {};
  // Subtracting reverses the order, so inner groups close first: group 1 gives 99999997 and sorts
  // before group 0 with 99999998. Both still fill exactly eight characters.
  return RankPiece(6) + RankPiece(99999998 - GetGroup()->GetGroupNo());
}

Word TppGroupFooterBand::GetBandFlags() const { return bfGroupFooter; }

void TppGroupFooterBand::LinkToGroup(TppGroup* aGroup) { aGroup->SetFooterBand(this); }

// Returning without marking the generation complete lets the footer print. That happens at a
// break, during an overflow, and when the summary is due.
void TppGroupFooterBand::PrepareGeneration() {
  TppCustomEngine* engine = GetEngine();
  if (!engine || !GetGroup()) {
    SetGenerationComplete(true);
    return;
  }
  // At the end of the report every open run closes.
  if (!AtBreak() && (engine->GetPrintState() & bfSummary)) return;
  if (!AtBreak() && !GetOverFlow()) SetGenerationComplete(true);
}

void TppGroupFooterBand::StartGenerate() {
  if (!GetOverFlow() && !GetPartialGeneration())
    if (TppGroup* group = GetGroup()) group->DoBeforeFooter();
  TppGroupBand::StartGenerate();
}

void TppGroupFooterBand::EndPrint() {
  TppGroupBand::EndPrint();
  // The break stays open while part of the footer is still to be placed, so EndBreak is reached
  // only after the last part.
  if (!AtBreak() || GetOverFlow() || GetOutOfSpace()) return;
  SetGeneration(false);
  if (TppGroup* group = GetGroup()) group->EndBreak();
}

void TppGroupFooterBand::FinishGeneration() {
  TppCustomEngine* engine = GetEngine();
  TppGroup* group = GetGroup();
  // Only the footer of group 0 asks for the record step, and it ranks after the footers of the
  // higher-numbered groups. While it is out of space the step is not requested, so the current
  // record stays in place for the rest of the footer.
  if (!engine || !group || group->GetGroupNo() != 0) return;
  // The record step held back for the footers is made at the next traversal.
  if (!GetOutOfSpace() && !engine->GetDataEnded() && (engine->GetPrintState() & bfGroupFooter))
    engine->SetAdvanceAfterColumn(true);
}

// ---- script bridges -------------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppGroupBandRTTI, TraTppCustomBandRTTI, nullptr)
FOLIAN_IMPLEMENT_CLASS(TraTppGroupHeaderBandRTTI, TraTppGroupBandRTTI, nullptr)

const TraMemberTable& TraTppGroupBandRTTI::Members() {
  using B = TppGroupBand;
  // The table is built on the first call and shared afterwards. Entries given only a getter here
  // have no setter for scripts to use; Group has both.
  static const TraMemberTable table = TraMembersOf<B>()
                                          .Property("Description", &B::GetDescription)
                                          .Property("Generation", &B::GetGeneration)
                                          .Property("SaveGeneration", &B::GetSaveGeneration)
                                          .Property("Group", &B::GetGroup, &B::SetGroup).Listed()
                                          .Table();
  return table;
}

const TraMemberTable& TraTppGroupHeaderBandRTTI::Members() {
  static const TraMemberTable table =
      TraMembersOf<TppGroupHeaderBand>()
          .Property("AlreadyPageBreak", &TppGroupHeaderBand::GetAlreadyPageBreak).Listed()
          .Table();
  return table;
}

// ---- unit registration -------------------------------------------------------------------------------------

namespace {
// The group band classes stream by name (a group streams them as its
// children) and answer their script bridges.
struct TppBandsGroupRegistration {
  // Runs during static initialization, so the classes are known by name before main starts. The
  // destructor removes them in reverse order.
  TppBandsGroupRegistration() {
    RegisterClasses({TppGroupHeaderBand::StaticClass(), TppGroupFooterBand::StaticClass()});
  }
  ~TppBandsGroupRegistration() {
    UnRegisterClass(TppGroupFooterBand::StaticClass());
    UnRegisterClass(TppGroupHeaderBand::StaticClass());
  }
} bandsGroupRegistration;
const TraRegistration<TraTppGroupBandRTTI, TraTppGroupHeaderBandRTTI> bandsGroupRTTIRegistration;
}  // namespace
