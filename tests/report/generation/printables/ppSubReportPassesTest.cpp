// Master/detail reports through a subreport: every detail row of every
// master prints once, in order, below its master, however the subreport
// prints, in one pass and in two, whatever the masters' row counts.
#include <gtest/gtest.h>

#include "tests/report/generation/printables/MasterDetailTest.h"

namespace {

class SubReportMasterDetail : public MasterDetailTest {};

TEST_P(SubReportMasterDetail, EveryRowPrintsOnceBelowItsMaster) {
  EXPECT_TRUE(EveryRowOnceUnderItsMaster(Print()));
}

INSTANTIATE_TEST_SUITE_P(All, SubReportMasterDetail, ::testing::ValuesIn(MasterDetailSetups()), MasterDetailSetupName);

}  // namespace
