#pragma once
// Script bridge wrapper of TppProducer: the print-cycle events, the methods
// Cancel and SendMail, the print options (readable and writable) and the
// run state, dialogs, devices and version (readable only); everything else
// as for every relative.
#include "report/model/scripting/ppCommRTTI.h"
#include "report/output/producer/ppProd.h"

class TraTppProducerRTTI : public TraTableRTTI<TraTppProducerRTTI, TppProducer, TraTppRelativeRTTI> {
  FOLIAN_CLASS(TraTppProducerRTTI, TraTppRelativeRTTI)

 public:
  static const TraMemberTable& Members();
};
