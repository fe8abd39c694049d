#include "report/model/scripting/ppCommRTTI.h"

#include "platform/core/TextUtils.h"
#include "report/model/ppRelatv.h"

// ---- TraTppCommunicatorRTTI ------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppCommunicatorRTTI, TraTComponentRTTI, nullptr)

void TraTppCommunicatorRTTI::ListMemberNames(TClass aClass, TStrings* aNames) const {
  TraTComponentRTTI::ListMemberNames(aClass, aNames);
  ppAddPropertyName(aNames, "UserName");
}

TClass TraTppCommunicatorRTTI::DescribedClass() const { return TppCommunicator::StaticClass(); }

bool TraTppCommunicatorRTTI::DescribeMember(TClass aClass, const std::string& aName,
                                            TraMemberDescriptor& aDesc) const {
  if (SameText(aName, "UserName")) {
    DescribeProperty("UserName", rkString, false, aDesc);
    return true;
  }
  return TraTComponentRTTI::DescribeMember(aClass, aName, aDesc);
}

bool TraTppCommunicatorRTTI::ReadPropertyValue(TObject* aObject, const std::string& aName,
                                               TraValue& aValue) const {
  auto* c = dynamic_cast<TppCommunicator*>(aObject);
  if (c && SameText(aName, "UserName")) {
    aValue = c->GetUserName();
    return true;
  }
  return TraTComponentRTTI::ReadPropertyValue(aObject, aName, aValue);
}

bool TraTppCommunicatorRTTI::WritePropertyValue(TObject* aObject, const std::string& aName,
                                                const TraValue& aValue) const {
  auto* c = dynamic_cast<TppCommunicator*>(aObject);
  if (c && SameText(aName, "UserName")) {
    TraCheckValue(rkString, aValue);
    c->SetUserName(std::get<std::string>(aValue));
    return true;
  }
  return TraTComponentRTTI::WritePropertyValue(aObject, aName, aValue);
}

// ---- TraTppRelativeRTTI ----------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppRelativeRTTI, TraTppCommunicatorRTTI, nullptr)

namespace {
const TraPropertyRow kRelativeProps[] = {
    {"AllChildCount", rkInteger, true}, {"ChildCount", rkInteger, true},
    {"ChildType", rkInteger, false},    {"FreeingChildren", rkBoolean, true},
    {"Index", rkInteger, true},         {"OrderedChildren", rkBoolean, true},
    {"Parent", rkObject, false},        {"Position", rkInteger, false},
};
}  // namespace

void TraTppRelativeRTTI::ListMemberNames(TClass aClass, TStrings* aNames) const {
  TraTppCommunicatorRTTI::ListMemberNames(aClass, aNames);
  TraAddPropertyNames(kRelativeProps, aNames);
}

TClass TraTppRelativeRTTI::DescribedClass() const { return TppRelative::StaticClass(); }

bool TraTppRelativeRTTI::DescribeMember(TClass aClass, const std::string& aName,
                                        TraMemberDescriptor& aDesc) const {
  if (const TraPropertyRow* p = TraFindPropertyRow(kRelativeProps, aName)) {
    if (p->kind == rkObject) DescribeClassProperty(p->name, TppRelative::StaticClass(), p->readOnly, aDesc);
    else DescribeProperty(p->name, p->kind, p->readOnly, aDesc);
    return true;
  }
  return TraTppCommunicatorRTTI::DescribeMember(aClass, aName, aDesc);
}

bool TraTppRelativeRTTI::ReadPropertyValue(TObject* aObject, const std::string& aName, TraValue& aValue) const {
  auto* r = dynamic_cast<TppRelative*>(aObject);
  if (!r) return TraTppCommunicatorRTTI::ReadPropertyValue(aObject, aName, aValue);
  if (SameText(aName, "AllChildCount")) aValue = r->GetAllChildCount();
  else if (SameText(aName, "ChildCount")) aValue = r->GetChildCount();
  else if (SameText(aName, "ChildType")) aValue = r->GetChildType();
  else if (SameText(aName, "FreeingChildren")) aValue = r->GetFreeingChildren();
  else if (SameText(aName, "Index")) aValue = r->GetParent() ? r->GetParent()->IndexOfChild(r) : Integer{-1};
  else if (SameText(aName, "OrderedChildren")) aValue = r->GetOrderedChildren();
  else if (SameText(aName, "Parent")) aValue = static_cast<TObject*>(r->GetParent());
  else if (SameText(aName, "Position")) aValue = r->GetPosition();
  else return TraTppCommunicatorRTTI::ReadPropertyValue(aObject, aName, aValue);
  return true;
}

bool TraTppRelativeRTTI::WritePropertyValue(TObject* aObject, const std::string& aName,
                                            const TraValue& aValue) const {
  auto* r = dynamic_cast<TppRelative*>(aObject);
  if (!r) return TraTppCommunicatorRTTI::WritePropertyValue(aObject, aName, aValue);
  if (SameText(aName, "ChildType")) {
    TraCheckValue(rkInteger, aValue);
    // Leave the parent and rejoin it, so that a parent filing its children
    // by type files this one anew.
    TppRelative* parent = r->GetParent();
    if (parent) parent->RemoveChild(r);
    r->SetChildType(std::get<Integer>(aValue));
    if (parent) parent->AddChild(r);
    return true;
  }
  if (SameText(aName, "Parent")) {
    TraCheckValue(rkObject, aValue);
    TObject* o = std::get<TObject*>(aValue);
    auto* parent = dynamic_cast<TppRelative*>(o);
    if (o && !parent) ppRTTIDetail::RaiseWrongValue(rkObject);
    r->SetParent(parent);
    return true;
  }
  if (SameText(aName, "Position")) {
    TraCheckValue(rkInteger, aValue);
    r->SetPosition(std::get<Integer>(aValue));
    return true;
  }
  if (const TraPropertyRow* p = TraFindPropertyRow(kRelativeProps, aName); p && p->readOnly) return false;
  return TraTppCommunicatorRTTI::WritePropertyValue(aObject, aName, aValue);
}

namespace {
struct TraCommRTTIRegistration {
  TraCommRTTIRegistration() {
    ppRegisterRTTIClass(ppRTTIInstance<TraTppCommunicatorRTTI>());
    ppRegisterRTTIClass(ppRTTIInstance<TraTppRelativeRTTI>());
  }
  ~TraCommRTTIRegistration() {
    ppUnregisterRTTIClass(ppRTTIInstance<TraTppRelativeRTTI>());
    ppUnregisterRTTIClass(ppRTTIInstance<TraTppCommunicatorRTTI>());
  }
} commRTTIRegistration;
}  // namespace
