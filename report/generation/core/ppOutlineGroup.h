#pragma once
// What the outline asks of a group: the group node creator, in the report
// room above, builds its nodes from these answers and the events of the
// bands named here. Groups implement it.
#include <string>

#include "platform/rtti/TypeInfo.h"

class TppBand;

class IppOutlineGroup {
 public:
  virtual ~IppOutlineGroup() = default;
  virtual TppBand* GetOutlineHeaderBand() = 0;
  virtual TppBand* GetOutlineFooterBand() = 0;
  // The report's detail band.
  virtual TppBand* GetOutlineDetailBand() = 0;
  // The footer band continues on the next page (overflow).
  virtual bool GetFooterOverFlow() = 0;
  virtual std::string GetBreakValue() = 0;
  virtual bool GetKeepTogether() = 0;
  virtual bool GetKeptTogether() = 0;
};

// The class of the node creator a group's outline nodes come from; the
// report room, which holds the node creators, supplies it.
TClass ppOutlineGroupNodeCreatorClass();
