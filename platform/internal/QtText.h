#pragma once
// Platform-internal: the program's UTF-8 text to Qt's strings and back, for
// the platform's sources that hand text to Qt.
#include <QString>
#include <string>
#include <string_view>

inline QString ToQt(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string FromQt(const QString& s) { return s.toStdString(); }
