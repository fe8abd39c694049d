#pragma once
// Script bridge wrappers of the communicator and the relative, the bases of
// every report class's wrapper.
#include "report/model/scripting/ppRTTIMembers.h"

// The described classes belong to the model, which includes this room: a
// unit that makes one of these wrappers includes their headers.
class TppCommunicator;
class TppRelative;

// Wrapper of TppCommunicator: property "UserName" (string).
class TraTppCommunicatorRTTI
    : public TraTableRTTI<TraTppCommunicatorRTTI, TppCommunicator, TraTComponentRTTI> {
  FOLIAN_CLASS(TraTppCommunicatorRTTI, TraTComponentRTTI)

 public:
  static const TraMemberTable& Members();
};

// Wrapper of TppRelative: the tree's counts and flags (read-only), "Index"
// (read-only), "ChildType", "Parent" and "Position". Writing "ChildType"
// refiles the object under its parent, so that a parent that files its
// children by type sees the change.
class TraTppRelativeRTTI : public TraTableRTTI<TraTppRelativeRTTI, TppRelative, TraTppCommunicatorRTTI> {
  FOLIAN_CLASS(TraTppRelativeRTTI, TraTppCommunicatorRTTI)

 public:
  static const TraMemberTable& Members();
};
