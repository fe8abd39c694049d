#pragma once
// Script bridge wrapper of TppProducer: the print-cycle events, the methods
// Cancel and SendMail, the print options (readable and writable) and the
// run state, dialogs, devices and version (readable only); everything else
// as for every relative.
#include "report/model/scripting/ppCommRTTI.h"

class TraTppProducerRTTI : public TraTppRelativeRTTI {
  FOLIAN_CLASS(TraTppProducerRTTI, TraTppRelativeRTTI)

 public:
  void ListMemberNames(TClass aClass, TStrings* aNames) const override;
  void ListEventNames(TClass aClass, TStrings* aNames) const override;
  TClass DescribedClass() const override;
  bool DescribeMember(TClass aClass, const std::string& aName, TraMemberDescriptor& aDesc) const override;
  // "Cancel" cancels the producer. "SendMail" is described but not served
  // here: mailing a report is not part of the print cycle yet.
  bool InvokeMethod(TObject* aObject, const std::string& aName, TraParamList* aParams) const override;
  // "OnSaveText": "Text" (String, var).
  std::unique_ptr<TraParamList> CreateParamList(const std::string& aName) const override;
  bool ReadPropertyValue(TObject* aObject, const std::string& aName, TraValue& aValue) const override;
  bool WritePropertyValue(TObject* aObject, const std::string& aName, const TraValue& aValue) const override;
};
