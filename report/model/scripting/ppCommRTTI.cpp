/*
 * Gives scripts access to the members of TppCommunicator and TppRelative through static tables,
 * built on the first call of Members(), and registers both wrappers from a namespace-scope object.
 * A table entry pairs a script name with a getter and, where scripts may write, a setter. Two
 * local functions stand in where the model's own accessors do not do the whole job.
 */
#include "report/model/scripting/ppCommRTTI.h"

#include "report/model/ppRelatv.h"

// ---- TraTppCommunicatorRTTI ------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppCommunicatorRTTI, TraTComponentRTTI, nullptr)

const TraMemberTable& TraTppCommunicatorRTTI::Members() {
  using C = TppCommunicator;
  static const TraMemberTable table =
      TraMembersOf<C>().Property("UserName", &C::GetUserName, &C::SetUserName).Listed().Table();
  return table;
}

// ---- TraTppRelativeRTTI ----------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppRelativeRTTI, TraTppCommunicatorRTTI, nullptr)

namespace {
// Leaves the parent and rejoins it, so that a parent filing its children by
// type files this one anew.
void RefileChildType(TppRelative& aRelative, Integer aValue) {
  // The parent is held in a local because the object may no longer report it once RemoveChild has
  // run. An object without a parent just takes the new type.
  TppRelative* parent = aRelative.GetParent();
  if (parent) parent->RemoveChild(&aRelative);
  aRelative.SetChildType(aValue);
  // Rejoining comes after the type change, since the parent would otherwise file the object under
  // the old type.
  if (parent) parent->AddChild(&aRelative);
}

Integer IndexInParent(TppRelative& aRelative) {
  // Without a parent there is no position to report, so a script reads -1.
  return aRelative.GetParent() ? aRelative.GetParent()->IndexOfChild(&aRelative) : Integer{-1};
}
}  // namespace

const TraMemberTable& TraTppRelativeRTTI::Members() {
  using R = TppRelative;
  static const TraMemberTable table = TraMembersOf<R>()
                                          .Property("AllChildCount", &R::GetAllChildCount).Listed()
                                          .Property("ChildCount", &R::GetChildCount).Listed()
                                          .Property("ChildType", &R::GetChildType, RefileChildType).Listed()
                                          .Property("FreeingChildren", &R::GetFreeingChildren).Listed()
                                          .Property("Index", IndexInParent).Listed()
                                          .Property("OrderedChildren", &R::GetOrderedChildren).Listed()
                                          .Property("Parent", &R::GetParent, &R::SetParent).Listed()
                                          .Property("Position", &R::GetPosition, &R::SetPosition).Listed()
                                          .Table();
  return table;
}

namespace {
const TraRegistration<TraTppCommunicatorRTTI, TraTppRelativeRTTI> commRTTIRegistration;
}  // namespace
