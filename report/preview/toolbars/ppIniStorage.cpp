/*
 * Stores named settings by section, with one forwarding base over an owned TCustomIniFile and two
 * descendants that differ in the store they create for it. Reads pass straight through, while
 * writes and erasures also set modified_, which Save clears once the store has been flushed. The
 * ini-file descendant saves pending changes when it is destroyed. Static class records carry a
 * name, description, default storage name and factory, and a process-wide list of pointers to them
 * lets callers enumerate the kinds of storage and create one without naming its type.
 */
#include "report/preview/toolbars/ppIniStorage.h"

#include <algorithm>
#include <vector>

#include "platform/core/TextUtils.h"
#include "platform/io/IniFiles.h"
#include "report/model/types/ppUtils.h"

// ---- forwarding storage ----------------------------------------------------------------

TppCustomIniFileStorage::TppCustomIniFileStorage(std::unique_ptr<TCustomIniFile> aIniFile)
    : iniFile_(std::move(aIniFile)) {}

TppCustomIniFileStorage::~TppCustomIniFileStorage() = default;

// The flag is set only after the forwarded call returns, so a call that throws leaves modified_ as
// it was. The write methods keep the same order, and none of them compares old and new values:
// rewriting an equal value still counts as a change.
void TppCustomIniFileStorage::EraseSection(const std::string& aSection) {
  iniFile_->EraseSection(aSection);
  modified_ = true;
}

bool TppCustomIniFileStorage::ReadBool(const std::string& aSection, const std::string& aName, bool aDefault) {
  return iniFile_->ReadBool(aSection, aName, aDefault);
}

TDateTime TppCustomIniFileStorage::ReadDate(const std::string& aSection, const std::string& aName,
                                            TDateTime aDefault) {
  return iniFile_->ReadDate(aSection, aName, aDefault);
}

TDateTime TppCustomIniFileStorage::ReadDateTime(const std::string& aSection, const std::string& aName,
                                                TDateTime aDefault) {
  return iniFile_->ReadDateTime(aSection, aName, aDefault);
}

double TppCustomIniFileStorage::ReadFloat(const std::string& aSection, const std::string& aName, double aDefault) {
  return iniFile_->ReadFloat(aSection, aName, aDefault);
}

Integer TppCustomIniFileStorage::ReadInteger(const std::string& aSection, const std::string& aName,
                                             Integer aDefault) {
  return iniFile_->ReadInteger(aSection, aName, aDefault);
}

std::string TppCustomIniFileStorage::ReadString(const std::string& aSection, const std::string& aName,
                                                const std::string& aDefault) {
  return iniFile_->ReadString(aSection, aName, aDefault);
}

TDateTime TppCustomIniFileStorage::ReadTime(const std::string& aSection, const std::string& aName,
                                            TDateTime aDefault) {
  return iniFile_->ReadTime(aSection, aName, aDefault);
}

void TppCustomIniFileStorage::WriteBool(const std::string& aSection, const std::string& aName, bool aValue) {
  iniFile_->WriteBool(aSection, aName, aValue);
  modified_ = true;
}

void TppCustomIniFileStorage::WriteDate(const std::string& aSection, const std::string& aName, TDateTime aValue) {
  iniFile_->WriteDate(aSection, aName, aValue);
  modified_ = true;
}

void TppCustomIniFileStorage::WriteDateTime(const std::string& aSection, const std::string& aName,
                                            TDateTime aValue) {
  iniFile_->WriteDateTime(aSection, aName, aValue);
  modified_ = true;
}

void TppCustomIniFileStorage::WriteFloat(const std::string& aSection, const std::string& aName, double aValue) {
  iniFile_->WriteFloat(aSection, aName, aValue);
  modified_ = true;
}

void TppCustomIniFileStorage::WriteInteger(const std::string& aSection, const std::string& aName, Integer aValue) {
  iniFile_->WriteInteger(aSection, aName, aValue);
  modified_ = true;
}

void TppCustomIniFileStorage::WriteString(const std::string& aSection, const std::string& aName,
                                          const std::string& aValue) {
  iniFile_->WriteString(aSection, aName, aValue);
  modified_ = true;
}

void TppCustomIniFileStorage::WriteTime(const std::string& aSection, const std::string& aName, TDateTime aValue) {
  iniFile_->WriteTime(aSection, aName, aValue);
  modified_ = true;
}

void TppCustomIniFileStorage::Save() {
  // The flush comes first: if UpdateFile throws, modified_ stays true and a later Save, or the
  // destructor of TppIniFile, tries again.
  iniFile_->UpdateFile();
  modified_ = false;
}

// ---- ini file --------------------------------------------------------------------------

namespace {

std::unique_ptr<TppIniStorage> NewIniFile(const std::string& aName) { return std::make_unique<TppIniFile>(aName); }
std::unique_ptr<TppIniStorage> NewRegistry(const std::string& aName) { return std::make_unique<TppRegistry>(aName); }

// The address of this record is the identity of the class: StaticClass hands it out and UnRegister
// compares by it, so there must be just one record per class.
const TppIniStorageClassInfo kIniFileClass{"TppIniFile", &TppIniFile::StorageDescription,
                                           &TppIniFile::DefaultStorageName, &NewIniFile};
const TppIniStorageClassInfo kRegistryClass{"TppRegistry", &TppRegistry::StorageDescription,
                                            &TppRegistry::DefaultStorageName, &NewRegistry};

}  // namespace

// CreateIniFile runs before the base is constructed, so it must work from its argument alone and
// not touch members.
TppIniFile::TppIniFile(const std::string& aStorageName) : TppCustomIniFileStorage(CreateIniFile(aStorageName)) {}

TppIniFile::~TppIniFile() {
  if (!GetModified()) return;
  try {
    Save();
  } catch (...) {
    // The settings stay as they were on disk; a destructor never raises.
  }
}

TppIniStorageClass TppIniFile::StaticClass() { return &kIniFileClass; }

// Replaces each ($WINSYS), in any letter case, with the system folder. With the folder "/sys/",
// "($winsys)\a.ini" matches at 0, pos moves to 9 and then past the backslash to 10, giving
// "/sys/a.ini". Inserted folder text is not searched again, and pos grows with every hit, so the
// loop ends.
std::string TppIniFile::ExpandStorageName(const std::string& aStorageName) {
  static const std::string token = "($WINSYS)";
  std::string result;
  size_t pos = 0;
  for (;;) {
    size_t hit = std::string::npos;
    // The bound keeps a full token's length available at i; a name shorter than the token skips
    // the loop and is copied unchanged apart from its slashes.
    for (size_t i = pos; i + token.size() <= aStorageName.size(); ++i)
      if (SameText(std::string_view(aStorageName).substr(i, token.size()), token)) {
        hit = i;
        break;
      }
    if (hit == std::string::npos) break;
    result += aStorageName.substr(pos, hit - pos);
    std::string folder = ppGetSystemDir();
    pos = hit + token.size();
    // The folder ends in "/"; the separator written after the token is not doubled.
    if (!folder.empty() && folder.back() == '/' && pos < aStorageName.size() &&
        (aStorageName[pos] == '\\' || aStorageName[pos] == '/'))
      ++pos;
    result += folder;
  }
  result += aStorageName.substr(pos);
  // Runs last, so backslashes in the inserted folder are turned as well.
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

std::unique_ptr<TCustomIniFile> TppIniFile::CreateIniFile(const std::string& aStorageName) {
  return std::make_unique<TMemIniFile>(ExpandStorageName(aStorageName));
}

// ---- keyed store -----------------------------------------------------------------------

TppRegistry::TppRegistry(const std::string& aStorageName) : TppCustomIniFileStorage(CreateIniFile(aStorageName)) {}

TppIniStorageClass TppRegistry::StaticClass() { return &kRegistryClass; }

// No separator is added here, so the path relies on ppGetSystemDir ending in one.
std::string TppRegistry::StoreFileName() { return ppGetSystemDir() + "Folian.registry.ini"; }

// The name is passed on without token expansion, and the backing file is the same whatever the
// name.
std::unique_ptr<TCustomIniFile> TppRegistry::CreateIniFile(const std::string& aStorageName) {
  return std::make_unique<TRegistryIniFile>(aStorageName, StoreFileName());
}

// ---- storage classes -------------------------------------------------------------------

namespace {

// Built on first call, so a class can be registered from another unit's static initialisation. The
// built-in classes take indexes 0 and 1.
std::vector<TppIniStorageClass>& PlugIns() {
  static std::vector<TppIniStorageClass> list{TppIniFile::StaticClass(), TppRegistry::StaticClass()};
  return list;
}

}  // namespace

// Duplicates are kept: a class registered twice is listed twice, and each UnRegister removes one
// entry.
void TppIniStoragePlugIns::Register(TppIniStorageClass aClass) { PlugIns().push_back(aClass); }

void TppIniStoragePlugIns::UnRegister(TppIniStorageClass aClass) {
  auto& list = PlugIns();
  auto it = std::find(list.begin(), list.end(), aClass);
  // An unlisted class is ignored. Erasing moves later entries down by one, so indexes held by a
  // caller go stale.
  if (it != list.end()) list.erase(it);
}

int TppIniStoragePlugIns::Count() { return static_cast<int>(PlugIns().size()); }

// A negative index becomes a huge size_t, so at() throws std::out_of_range for it just as for one
// past the end.
TppIniStorageClass TppIniStoragePlugIns::Items(int aIndex) { return PlugIns().at(static_cast<size_t>(aIndex)); }

// The choice is fixed to TppIniFile; registering or unregistering classes does not affect it.
std::unique_ptr<TppIniStorage> ppCreateIniStorage() {
  const TppIniStorageClass storageClass = TppIniFile::StaticClass();
  return storageClass->Create(TppIniFile::DefaultStorageName());
}
