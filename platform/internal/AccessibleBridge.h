#pragma once
// Platform-internal: the hook between the window layer's host widgets and
// the accessibility bridge (platform/window/Accessible.h).
namespace wm::internal {

// A host widget of an own window was made: the bridge makes sure Qt asks it
// (not the plain widget factory) for the widget's accessible interface.
void AccessibleHostCreated();

}  // namespace wm::internal
