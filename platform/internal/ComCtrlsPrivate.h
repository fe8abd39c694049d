#pragma once
// Platform-internal: helpers shared by the common controls' source files.
#include <QString>
#include <string>

inline QString ToQ(const std::string& s) { return QString::fromStdString(s); }
