// Script bridges of the band kinds (registered with the band classes in ppBands.cpp).
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppClass.h"
#include "report/generation/core/ppStrtch.h"
#include "report/model/ppDB.h"
#include "report/model/scripting/ppRTTIMembers.h"

// ---- script bridges ----------------------------------------------------------------------------------

// The band state, read-only; Count and OverFlow join the member list.
FOLIAN_IMPLEMENT_CLASS(TraTppCustomBandRTTI, TraTppBandRTTI, nullptr)

const TraMemberTable& TraTppCustomBandRTTI::Members() {
  using B = TppCustomBand;
  // The table is a function-local static: it is built at the first call, so it does not depend on
  // the order in which the program's static objects are constructed, and later calls share the
  // same table. A property given one accessor can be read but not written. Listed() belongs to the
  // property directly before it, so the two must move together when entries are reordered.
  static const TraMemberTable table = TraMembersOf<B>()
                                          .Property("AllObjectsPrinted", &B::GetAllObjectsPrinted)
                                          .Property("Generating", &B::GetGenerating)
                                          .Property("GenerationComplete", &B::GetGenerationComplete)
                                          .Property("OutOfSpace", &B::GetOutOfSpace)
                                          .Property("PartialGeneration", &B::GetPartialGeneration)
                                          .Property("PrintingSection", &B::GetPrintingSection)
                                          .Property("PrintPositionBreak", &B::GetPrintPositionBreak)
                                          .Property("Count", &B::GetCount).Listed()
                                          .Property("OverFlow", &B::GetOverFlow).Listed()
                                          .Property("CurrentPosition", &B::GetCurrentPosition)
                                          .Property("CumulativeCurrentPosition", &B::GetCumulativeCurrentPosition)
                                          .Property("PageBottom", &B::GetPageBottom)
                                          .Property("PartialAdjustment", &B::GetPartialAdjustment)
                                          .Property("SpaceUsed", &B::GetSpaceUsed)
                                          .Property("StartingPosition", &B::GetStartingPosition)
                                          .Property("CurrentObject", &B::GetCurrentObject)
                                          .Property("MaxStretchable", &B::GetMaxStretchable)
                                          .Table();
  return table;
}

// Page bands: PrintHeight read-only.
FOLIAN_IMPLEMENT_CLASS(TraTppPageBandRTTI, TraTppCustomBandRTTI, nullptr)

const TraMemberTable& TraTppPageBandRTTI::Members() {
  // Just the member added at this level is entered here. The band state comes from
  // TraTppCustomBandRTTI, named above as the parent bridge, and needs no second entry.
  static const TraMemberTable table =
      TraMembersOf<TppPageBand>().Property("PrintHeight", &TppPageBand::GetPrintHeight).Table();
  return table;
}

// Report bands: NewPage.
FOLIAN_IMPLEMENT_CLASS(TraTppReportBandRTTI, TraTppCustomBandRTTI, nullptr)

const TraMemberTable& TraTppReportBandRTTI::Members() {
  // The second accessor is what makes NewPage writable. A script's assignment goes through
  // SetNewPage, so it has the same effects as an assignment made in C++ code.
  static const TraMemberTable table = TraMembersOf<TppReportBand>()
                                          .Property("NewPage", &TppReportBand::GetNewPage, &TppReportBand::SetNewPage)
                                          .Table();
  return table;
}

// Footer band: PrintHeight as for every page band.
FOLIAN_IMPLEMENT_CLASS(TraTppFooterBandRTTI, TraTppPageBandRTTI, nullptr)

const TraMemberTable& TraTppFooterBandRTTI::Members() {
  // The footer adds no member of its own, so the table stays empty and PrintHeight is reached
  // through the parent bridge TraTppPageBandRTTI. With another parent class, scripts would lose
  // the property.
  static const TraMemberTable table = TraMembersOf<TppFooterBand>().Table();
  return table;
}

// Detail band.
FOLIAN_IMPLEMENT_CLASS(TraTppDetailBandRTTI, TraTppCustomBandRTTI, nullptr)

const TraMemberTable& TraTppDetailBandRTTI::Members() {
  using B = TppDetailBand;
  // BandsPerRecordCount has a getter alone, so a script can read the running count but not disturb
  // it, while the three settings around it are written through their setters.
  static const TraMemberTable table = TraMembersOf<B>()
                                          .Property("BandsPerRecord", &B::GetBandsPerRecord, &B::SetBandsPerRecord)
                                          .Property("BandsPerRecordCount", &B::GetBandsPerRecordCount).Listed()
                                          .Property("DataPipeline", &B::GetDataPipeline, &B::SetDataPipeline)
                                          .Property("PrintCount", &B::GetPrintCount, &B::SetPrintCount)
                                          .Table();
  return table;
}

// Column footer: PrintHeight read-only.
FOLIAN_IMPLEMENT_CLASS(TraTppColumnFooterBandRTTI, TraTppCustomBandRTTI, nullptr)

const TraMemberTable& TraTppColumnFooterBandRTTI::Members() {
  // PrintHeight needs its own entry because this bridge descends from TraTppCustomBandRTTI, not
  // from the page band bridge that already offers a property of that name.
  static const TraMemberTable table =
      TraMembersOf<TppColumnFooterBand>().Property("PrintHeight", &TppColumnFooterBand::GetPrintHeight).Table();
  return table;
}
