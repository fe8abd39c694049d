// The yardstick for the settings file benchmark (bench/IniFileBench.cpp):
// Qt's own settings class doing the same work on the same file. Qt only, no
// project header; the benchmark declares these functions itself.
#include <QSettings>
#include <QString>

#include <string>

namespace qtpeer {

// Reads the value aKey of the group aGroup from the ini file aPath (Qt reads
// the file at the first access).
std::string SettingsRead(const std::string& aPath, const std::string& aGroup, const std::string& aKey) {
  QSettings settings(QString::fromStdString(aPath), QSettings::IniFormat);
  return settings.value(QString::fromStdString(aGroup + "/" + aKey)).toString().toStdString();
}

// Removes the group aGroup with everything below it from the ini file aPath
// and writes the file.
void SettingsRemoveGroup(const std::string& aPath, const std::string& aGroup) {
  QSettings settings(QString::fromStdString(aPath), QSettings::IniFormat);
  // Qt parses the file's sections when it first needs them; removing a
  // group finds only the keys of sections parsed already.
  settings.childGroups();
  settings.remove(QString::fromStdString(aGroup));
  settings.sync();
}

}  // namespace qtpeer
