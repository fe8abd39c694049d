#pragma once
// Settings files: typed values by section and name over a text file of
// "[Section]" headers and "Name=Value" lines.
//
// TCustomIniFile types the values over two string operations: integers in
// decimal (a hexadecimal "$FF" or "0x1F" is read too), booleans as "1" and
// "0", floats, dates and times in the process-wide format settings. A value
// that is missing, empty or does not parse reads as the caller's default.
//
// TMemIniFile reads the whole file when it is made and writes it only on
// UpdateFile, atomically. TRegistryIniFile keeps the values of one key of a
// keyed store (sections are subkeys) in an ini-style file and writes each
// change at once.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"

// A section, name or value that the file could not hold.
FOLIAN_DECLARE_EXCEPTION(EIniFileException, Exception)

class TCustomIniFile {
 public:
  explicit TCustomIniFile(std::string aFileName) : fileName_(std::move(aFileName)) {}
  TCustomIniFile(const TCustomIniFile&) = delete;
  TCustomIniFile& operator=(const TCustomIniFile&) = delete;
  virtual ~TCustomIniFile() = default;

  const std::string& GetFileName() const { return fileName_; }

  virtual std::string ReadString(const std::string& aSection, const std::string& aIdent,
                                 const std::string& aDefault) = 0;
  // Raises EIniFileException for a section, name or value the file cannot
  // hold as it is (an empty name, "=" in a name, a line break anywhere, a
  // blank or tab at either end of any of them); nothing is changed then.
  // Whatever is taken reads back exactly as it was written.
  virtual void WriteString(const std::string& aSection, const std::string& aIdent,
                           const std::string& aValue) = 0;

  virtual Integer ReadInteger(const std::string& aSection, const std::string& aIdent, Integer aDefault);
  virtual void WriteInteger(const std::string& aSection, const std::string& aIdent, Integer aValue);
  // Any integer but 0 is true; text that is not an integer gives the default.
  virtual bool ReadBool(const std::string& aSection, const std::string& aIdent, bool aDefault);
  virtual void WriteBool(const std::string& aSection, const std::string& aIdent, bool aValue);
  virtual double ReadFloat(const std::string& aSection, const std::string& aIdent, double aDefault);
  virtual void WriteFloat(const std::string& aSection, const std::string& aIdent, double aValue);
  virtual TDateTime ReadDate(const std::string& aSection, const std::string& aIdent, TDateTime aDefault);
  virtual void WriteDate(const std::string& aSection, const std::string& aIdent, TDateTime aValue);
  virtual TDateTime ReadDateTime(const std::string& aSection, const std::string& aIdent, TDateTime aDefault);
  virtual void WriteDateTime(const std::string& aSection, const std::string& aIdent, TDateTime aValue);
  virtual TDateTime ReadTime(const std::string& aSection, const std::string& aIdent, TDateTime aDefault);
  virtual void WriteTime(const std::string& aSection, const std::string& aIdent, TDateTime aValue);

  virtual bool SectionExists(const std::string& aSection) = 0;
  virtual bool ValueExists(const std::string& aSection, const std::string& aIdent) = 0;
  virtual void EraseSection(const std::string& aSection) = 0;
  // Writes pending changes to the file; raises when it cannot.
  virtual void UpdateFile() = 0;

 private:
  std::string fileName_;
};

// The whole file in memory. Sections and names compare without case (ASCII);
// the first of two equal names wins. Lines the file cannot be read as (a
// comment, a line without "=", text before the first section) are kept and
// written back where they stood, so a damaged file loses nothing. A missing
// file reads as an empty one. A folder, a pipe, a device or a file over
// 1 MiB cannot be read: it is never a settings file.
class TMemIniFile : public TCustomIniFile {
 public:
  // Never raises: a file that exists but cannot be read leaves the object
  // empty and remembers why (GetLoadError), and UpdateFile then refuses.
  explicit TMemIniFile(const std::string& aFileName);
  ~TMemIniFile() override;

  std::string ReadString(const std::string& aSection, const std::string& aIdent,
                         const std::string& aDefault) override;
  void WriteString(const std::string& aSection, const std::string& aIdent,
                   const std::string& aValue) override;
  bool SectionExists(const std::string& aSection) override;
  bool ValueExists(const std::string& aSection, const std::string& aIdent) override;
  void EraseSection(const std::string& aSection) override;
  // Reads the file afresh, applies the changes made through this object since
  // it was read (or last written) to it, so that changes saved meanwhile
  // through another object are kept, and writes the whole text to a new file
  // in the same folder (made when missing), renamed over the old one: the
  // old file stays whole until the new one is complete. Temporary files of
  // this file that an interrupted save left behind (".Name.XXXX.tmp", not
  // held by a save in progress) are removed first. The object then
  // holds what was written. Raises EFOpenError when the file could not be
  // read at creation or cannot be read now (it is never replaced then),
  // EFCreateError with the system's reason when the file is read-only, the
  // text is over 1 MiB or the new file cannot be written; no temporary file
  // is left behind.
  void UpdateFile() override;

  // The reason the existing file could not be read, or empty.
  const std::string& GetLoadError() const { return loadError_; }
  // The text as this object holds it (what UpdateFile writes when no other
  // object changed the file meanwhile).
  std::string GetText() const;
  // The names of the sections, in file order.
  std::vector<std::string> SectionNames() const;

 private:
  struct TData;
  std::unique_ptr<TData> data_;
  std::string loadError_;
};

// One key of a keyed store, kept in the ini-style file aStoreFile: a
// section of the key is the file's section aKey + "\" + section. Every write
// reads the file afresh, changes it and writes it back as TMemIniFile does,
// so writes made through other objects are kept; reads see the file as it is
// now. A store file that cannot be read gives defaults and refuses writes.
class TRegistryIniFile : public TCustomIniFile {
 public:
  TRegistryIniFile(const std::string& aKey, const std::string& aStoreFile);

  const std::string& GetStoreFile() const { return storeFile_; }

  std::string ReadString(const std::string& aSection, const std::string& aIdent,
                         const std::string& aDefault) override;
  void WriteString(const std::string& aSection, const std::string& aIdent,
                   const std::string& aValue) override;
  bool SectionExists(const std::string& aSection) override;
  bool ValueExists(const std::string& aSection, const std::string& aIdent) override;
  // Removes the subkey and every subkey below it.
  void EraseSection(const std::string& aSection) override;
  // Nothing is pending: every change is written when it is made.
  void UpdateFile() override {}

 private:
  std::string Path(const std::string& aSection) const;
  std::string storeFile_;
};
