/*
 * Answers a scripting wrapper's list, describe, read, write and call requests from its table of
 * rows. The by-name requests go through Find, then use the row's kind and its stored callables.
 * For parameter lists, calls, reads and writes, aFound tells the wrapper whether the row settled
 * the request. When it is false the wrapper asks its base class, so a plain False result with
 * aFound set is a final refusal.
 */
#include "report/model/scripting/ppRTTIMembers.h"

#include <algorithm>

#include "platform/core/Conversions.h"
#include "platform/core/TextUtils.h"

namespace ppRTTIDetail {
// The typed null pointer only selects the TypeInfoOf overload for the enumeration; it is not
// dereferenced here.
void RaiseKindMismatch(const std::string& aName, TraRTTIKind aKind) {
  throw ERTTIError(Format("Member %s cannot be of kind %s",
                          {aName, GetEnumName(TypeInfoOf(static_cast<const TraRTTIKind*>(nullptr)), aKind)}));
}
}  // namespace ppRTTIDetail

namespace {
// The row callables static_cast the object to the table's class without checking it, so this test
// must come before each of them. A null object does not apply.
bool Applies(const TraMember& aRow, TObject* aObject) {
  return aObject && aObject->InheritsFrom(aRow.ObjectClass);
}
}  // namespace

const TraMember* TraMemberTable::Find(const std::string& aName) const {
  // The first match in row order wins, so an earlier row shadows a later one of the same name. The
  // result points into rows_.
  for (const TraMember& row : rows_)
    if (SameText(row.Name, aName) || (row.Default && aName.empty())) return &row;
  return nullptr;
}

void TraMemberTable::ListMemberNames(TStrings* aNames) const {
  // The wrapper has its base fill aNames first, so hiding removes inherited names. Hiding before
  // adding lets a row reuse a hidden name and still be listed.
  for (const std::string& name : hiddenMembers_) ppRemoveMemberName(aNames, name);
  for (const TraMember& row : rows_)
    if (row.Listed && row.Kind != TraMember::mkEvent) ppAddPropertyName(aNames, row.Name);
  for (const std::string& name : listedOnly_) ppAddPropertyName(aNames, name);
}

void TraMemberTable::ListEventNames(TStrings* aNames) const {
  for (const std::string& name : hiddenEvents_) ppRemoveMemberName(aNames, name);
  for (const TraMember& row : rows_)
    if (row.Listed && row.Kind == TraMember::mkEvent) ppAddMethodName(aNames, row.Name);
  for (const std::string& name : listedOnlyEvents_) ppAddMethodName(aNames, name);
}

bool TraMemberTable::DescribeMember(const TraRTTI& aWrapper, const std::string& aName,
                                    TraMemberDescriptor& aDesc) const {
  const TraMember* row = Find(aName);
  if (!row) return false;
  switch (row->Kind) {
    case TraMember::mkProperty:
      if (row->DataType == rkObject)
        TraRTTI::DescribeClassProperty(row->Name, row->ClassOf ? row->ClassOf() : row->ClassType, row->ReadOnly,
                                       aDesc);
      else if (row->DataType == rkEnum) TraRTTI::DescribeEnumProperty(row->Name, row->TypeName, row->ReadOnly, aDesc);
      else {
        // DescribeProperty takes neither class nor type name, so both are filled in after the
        // call.
        TraRTTI::DescribeProperty(row->Name, row->DataType, row->ReadOnly, aDesc);
        aDesc.ClassType = row->ClassType;
        aDesc.TypeName = row->TypeName;
      }
      break;
    case TraMember::mkMethod: aWrapper.DescribeMethod(row->Name, static_cast<bool>(row->Params), aDesc); break;
    case TraMember::mkArrayProperty: aWrapper.DescribeArrayProperty(row->Name, aDesc); break;
    case TraMember::mkEvent:
      aWrapper.DescribeEvent(row->Name, row->EventId, static_cast<bool>(row->Params), aDesc);
      break;
  }
  return true;
}

std::unique_ptr<TraParamList> TraMemberTable::CreateParamList(const std::string& aName, bool& aFound) const {
  const TraMember* row = Find(aName);
  // A method without parameters still counts as found: the caller gets nullptr and does not ask
  // the parent wrapper, whose member of that name might declare some.
  aFound = row && row->Kind != TraMember::mkProperty;
  if (!aFound || !row->Params) return nullptr;
  auto list = std::make_unique<TraParamList>();
  row->Params(*list);
  return list;
}

bool TraMemberTable::InvokeMethod(TObject* aObject, const std::string& aName, TraParamList* aParams,
                                  bool& aFound) const {
  const TraMember* row = Find(aName);
  // A method row built with a null call has no Invoke, so it reports not found and the parent
  // wrapper makes the call.
  aFound = row && row->Invoke && Applies(*row, aObject);
  if (!aFound) return false;
  // A member with parameters needs them bound by the caller.
  if (row->Params && !aParams) return false;
  if (aParams) {
    row->Invoke(aObject, *aParams);
  } else {
    // Invoke takes the list by reference, so an empty one stands in for the null pointer.
    TraParamList none;
    row->Invoke(aObject, none);
  }
  return true;
}

bool TraMemberTable::ReadPropertyValue(TObject* aObject, const std::string& aName, TraValue& aValue,
                                       bool& aFound) const {
  const TraMember* row = Find(aName);
  aFound = row && row->Read && Applies(*row, aObject);
  if (!aFound) return false;
  aValue = row->Read(aObject);
  return true;
}

bool TraMemberTable::WritePropertyValue(TObject* aObject, const std::string& aName, const TraValue& aValue,
                                        bool& aFound) const {
  const TraMember* row = Find(aName);
  aFound = row && row->Kind == TraMember::mkProperty && Applies(*row, aObject);
  // With neither writer nor write permission, the refusal keeps aFound true and the parent wrapper
  // is not tried. A row described as read-only that has kept its setter passes this test.
  if (!aFound || (!row->Write && row->ReadOnly)) return false;
  // The check comes before the hand-over below, so inherited writes are checked against this row's
  // kind too.
  TraCheckValue(row->DataType, aValue);
  if (!row->Write) {
    aFound = false;  // the parent wrapper writes it
    return false;
  }
  row->Write(aObject, aValue);
  return true;
}
