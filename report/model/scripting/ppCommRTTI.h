#pragma once
// Script bridge wrappers of the communicator and the relative, the bases of
// every report class's wrapper.
#include "report/model/scripting/ppRTTI.h"

// Wrapper of TppCommunicator: property "UserName" (string).
class TraTppCommunicatorRTTI : public TraTComponentRTTI {
  FOLIAN_CLASS(TraTppCommunicatorRTTI, TraTComponentRTTI)

 public:
  void ListMemberNames(TClass aClass, TStrings* aNames) const override;
  TClass DescribedClass() const override;
  bool DescribeMember(TClass aClass, const std::string& aName, TraMemberDescriptor& aDesc) const override;
  bool ReadPropertyValue(TObject* aObject, const std::string& aName, TraValue& aValue) const override;
  bool WritePropertyValue(TObject* aObject, const std::string& aName, const TraValue& aValue) const override;
};

// Wrapper of TppRelative: the tree's counts and flags (read-only), "Index"
// (read-only), "ChildType", "Parent" and "Position". Writing "ChildType"
// refiles the object under its parent, so that a parent that files its
// children by type sees the change.
class TraTppRelativeRTTI : public TraTppCommunicatorRTTI {
  FOLIAN_CLASS(TraTppRelativeRTTI, TraTppCommunicatorRTTI)

 public:
  void ListMemberNames(TClass aClass, TStrings* aNames) const override;
  TClass DescribedClass() const override;
  bool DescribeMember(TClass aClass, const std::string& aName, TraMemberDescriptor& aDesc) const override;
  bool ReadPropertyValue(TObject* aObject, const std::string& aName, TraValue& aValue) const override;
  bool WritePropertyValue(TObject* aObject, const std::string& aName, const TraValue& aValue) const override;
};
