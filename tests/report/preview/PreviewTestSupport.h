#pragma once
// What the preview tests' three-page fake report does with a page request:
// it logs the request ("first", "last", "single N", "other") and answers the
// page it publishes (the last one for a number beyond the report).
#include <algorithm>
#include <string>
#include <vector>

#include "report/output/pages/ppPage.h"

inline Integer ThreePageReportAnswer(TppPageRequest* aRequest, std::vector<std::string>& aLog) {
  Integer pageNo = 1;
  switch (aRequest->GetPageSetting()) {
    case psFirstPage: aLog.push_back("first"); break;
    case psLastPage: aLog.push_back("last"); pageNo = 3; break;
    case psSinglePage:
      aLog.push_back("single " + std::to_string(aRequest->GetPageRequested()));
      pageNo = std::min<Integer>(3, aRequest->GetPageRequested());
      break;
    default: aLog.push_back("other"); break;
  }
  return pageNo;
}
