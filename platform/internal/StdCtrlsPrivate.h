#pragma once
// Platform-internal: small helpers shared by the standard controls' source files.
#include <QString>
#include <string>

#include "platform/rtti/Component.h"

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }

inline bool Loading(const TComponent* c) {
  return c->ComponentState().Contains(csLoading) || c->ComponentState().Contains(csReading);
}
