#pragma once
// Platform-internal: small helpers shared by the standard controls' source files.
#include "platform/internal/QtText.h"
#include "platform/rtti/Component.h"

inline bool Loading(const TComponent* c) {
  return c->ComponentState().Contains(csLoading) || c->ComponentState().Contains(csReading);
}
