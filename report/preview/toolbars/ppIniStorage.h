#pragma once
// The storage of the few settings that outlive a run (the toolbar theme,
// toolbar positions on request), with interchangeable back ends: an ini file
// in the user's configuration folder (the default) or a key of the keyed
// store. A caller asks ppCreateIniStorage for a storage object, reads and
// writes typed values by section and name, saves, and frees it.
//
// Saving never happens in a way that can end the program: Save raises with
// the reason when the file cannot be written, and the destructor, which
// saves unsaved changes as a convenience, swallows any failure. Use Save
// where the outcome matters.
#include <memory>
#include <string>

#include "platform/core/Types.h"

class TCustomIniFile;
class TppIniStorage;

// A storage class: its name, its two class functions and its constructor.
struct TppIniStorageClassInfo {
  const char* ClassName;
  std::string (*StorageDescription)();
  std::string (*DefaultStorageName)();
  std::unique_ptr<TppIniStorage> (*Create)(const std::string& aStorageName);
};
using TppIniStorageClass = const TppIniStorageClassInfo*;

class TppIniStorage {
 public:
  TppIniStorage() = default;
  TppIniStorage(const TppIniStorage&) = delete;
  TppIniStorage& operator=(const TppIniStorage&) = delete;
  virtual ~TppIniStorage() = default;

  virtual void EraseSection(const std::string& aSection) = 0;
  virtual bool ReadBool(const std::string& aSection, const std::string& aName, bool aDefault) = 0;
  virtual TDateTime ReadDate(const std::string& aSection, const std::string& aName, TDateTime aDefault) = 0;
  virtual TDateTime ReadDateTime(const std::string& aSection, const std::string& aName, TDateTime aDefault) = 0;
  virtual double ReadFloat(const std::string& aSection, const std::string& aName, double aDefault) = 0;
  virtual Integer ReadInteger(const std::string& aSection, const std::string& aName, Integer aDefault) = 0;
  virtual std::string ReadString(const std::string& aSection, const std::string& aName,
                                 const std::string& aDefault) = 0;
  virtual TDateTime ReadTime(const std::string& aSection, const std::string& aName, TDateTime aDefault) = 0;
  virtual void WriteBool(const std::string& aSection, const std::string& aName, bool aValue) = 0;
  virtual void WriteDate(const std::string& aSection, const std::string& aName, TDateTime aValue) = 0;
  virtual void WriteDateTime(const std::string& aSection, const std::string& aName, TDateTime aValue) = 0;
  virtual void WriteFloat(const std::string& aSection, const std::string& aName, double aValue) = 0;
  virtual void WriteInteger(const std::string& aSection, const std::string& aName, Integer aValue) = 0;
  virtual void WriteString(const std::string& aSection, const std::string& aName, const std::string& aValue) = 0;
  virtual void WriteTime(const std::string& aSection, const std::string& aName, TDateTime aValue) = 0;
  // Writes what was changed to the back end; raises with the reason when it
  // cannot (the stored settings are then left as they were).
  virtual void Save() = 0;
};

// A storage over an ini-file-like object of the platform, to which every
// read and write is passed on unchanged.
class TppCustomIniFileStorage : public TppIniStorage {
 public:
  ~TppCustomIniFileStorage() override;

  void EraseSection(const std::string& aSection) override;
  bool ReadBool(const std::string& aSection, const std::string& aName, bool aDefault) override;
  TDateTime ReadDate(const std::string& aSection, const std::string& aName, TDateTime aDefault) override;
  TDateTime ReadDateTime(const std::string& aSection, const std::string& aName, TDateTime aDefault) override;
  double ReadFloat(const std::string& aSection, const std::string& aName, double aDefault) override;
  Integer ReadInteger(const std::string& aSection, const std::string& aName, Integer aDefault) override;
  std::string ReadString(const std::string& aSection, const std::string& aName,
                         const std::string& aDefault) override;
  TDateTime ReadTime(const std::string& aSection, const std::string& aName, TDateTime aDefault) override;
  void WriteBool(const std::string& aSection, const std::string& aName, bool aValue) override;
  void WriteDate(const std::string& aSection, const std::string& aName, TDateTime aValue) override;
  void WriteDateTime(const std::string& aSection, const std::string& aName, TDateTime aValue) override;
  void WriteFloat(const std::string& aSection, const std::string& aName, double aValue) override;
  void WriteInteger(const std::string& aSection, const std::string& aName, Integer aValue) override;
  void WriteString(const std::string& aSection, const std::string& aName, const std::string& aValue) override;
  void WriteTime(const std::string& aSection, const std::string& aName, TDateTime aValue) override;
  void Save() override;

  TCustomIniFile& GetIniFile() const { return *iniFile_; }
  // True while changes wait for Save.
  bool GetModified() const { return modified_; }

 protected:
  explicit TppCustomIniFileStorage(std::unique_ptr<TCustomIniFile> aIniFile);

 private:
  std::unique_ptr<TCustomIniFile> iniFile_;
  bool modified_ = false;
};

// The ini file: "($WINSYS)" in the name, in any case, stands for the
// user's configuration folder. The file is read whole at creation (a
// missing or unreadable file gives the defaults) and written by Save.
class TppIniFile : public TppCustomIniFileStorage {
 public:
  explicit TppIniFile(const std::string& aStorageName);
  // Saves unsaved changes; a failure is swallowed (call Save to learn of it).
  ~TppIniFile() override;

  static TppIniStorageClass StaticClass();
  static std::string StorageDescription() { return "IniFile"; }
  static std::string DefaultStorageName() { return "($WINSYS)\\Folian.ini"; }
  // The ini object on the file the name stands for.
  static std::unique_ptr<TCustomIniFile> CreateIniFile(const std::string& aStorageName);
  // The file name the storage name stands for: "($WINSYS)" expanded, the
  // Windows separator "\" written "/".
  static std::string ExpandStorageName(const std::string& aStorageName);
};

// A key of the keyed store (sections are subkeys, values are written as they
// are made). The store is the file "Folian.registry.ini" in the user's
// configuration folder.
class TppRegistry : public TppCustomIniFileStorage {
 public:
  explicit TppRegistry(const std::string& aStorageName);

  static TppIniStorageClass StaticClass();
  static std::string StorageDescription() { return "Registry"; }
  static std::string DefaultStorageName() { return "Folian"; }
  static std::unique_ptr<TCustomIniFile> CreateIniFile(const std::string& aStorageName);
  static std::string StoreFileName();
};

// The list of storage classes: TppIniFile and TppRegistry from the start.
class TppIniStoragePlugIns {
 public:
  // Appends a class (a class registered twice is listed twice).
  static void Register(TppIniStorageClass aClass);
  // Removes the first entry of the class.
  static void UnRegister(TppIniStorageClass aClass);
  static int Count();
  static TppIniStorageClass Items(int aIndex);
};

// A new storage object of the class in use (TppIniFile) on the storage name
// in use ("($WINSYS)\Folian.ini"). Raises only when the configuration folder
// is not known at all.
std::unique_ptr<TppIniStorage> ppCreateIniStorage();
