#pragma once
// Localized strings. Every text the report engine shows a user is a numbered
// string: number n stands for string 43000 + n. The process-wide resource
// manager looks a string up first in the language modules of the current
// language and otherwise in the program's own (English) string table, which
// is compiled into the program as a table in ppUtilsStrings.cpp. Texts may
// carry named placeholders ("<page>", "<documentname>" ...) that become
// format arguments.
//
// Language modules
// ----------------
// A module is a data file named by the registered module name, a point and
// the language's extension (ppGetLanguageExtension): the German texts of the
// module "foPrint" are in "foPrint.deu". A name without a folder is looked
// for in the executable's folder, then in the current folder; a name with a
// folder is taken as it is.
//
// File format (UTF-8 text, lines end with LF or CR LF, a leading byte-order
// mark is skipped):
//
//   FolianLanguageModule 1
//   # Comment lines start with "#"; empty lines are skipped.
//   43018=Seite
//   43010=Seite <page> von <pagecount> für Bericht <documentname>
//
// - The first line is exactly "FolianLanguageModule 1".
// - Every other line that is not empty or a comment is a string: its number
//   (the full string number, 1 to 5 decimal digits, 0..65535, no sign or
//   blanks), "=", and the text up to the end of the line. In the text "\n"
//   stands for a line break, "\t" for a tab and "\\" for a backslash; no other
//   backslash sequence is allowed.
// - A number appears at most once. A text longer than 1023 characters is cut
//   to 1023 characters (whole characters, never inside one). An empty text
//   counts as missing, so the next module or the program's table answers.
// - Text must be valid UTF-8 without control characters other than tab.
// - A file larger than 4 MiB, not a regular file, or damaged in any of the
//   ways above is not loaded: the module counts as absent, exactly as one
//   whose file does not exist.
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtti/Component.h"
#include "platform/core/Conversions.h"
#include "platform/core/Types.h"
#include "report/model/types/ppTypes.h"
#include "report/model/types/ppUtilsStringIds.h"

// The first number of the engine's strings: ppLoadStr(n) reads 43000 + n.
inline constexpr Integer ppStringBase = 43000;

// The longest text a module string keeps, in characters.
inline constexpr Integer ppMaxModuleStringLength = 1023;

// The file extension of a language's modules ("deu" for lgGerman); empty for
// a value outside the enumeration.
std::string ppGetLanguageExtension(TppLanguageType aLanguage);

// The translated texts of one language module file.
class TppLanguageModule {
 public:
  // Largest module file read, in bytes.
  static constexpr Int64 MaxFileSize = 4 * 1024 * 1024;

  // Parses module text; a damaged text raises EFolianError naming the line
  // and what is wrong with it.
  static std::unique_ptr<TppLanguageModule> Parse(std::string_view aText);
  // Reads and parses a module file; a missing, unreadable, oversized or
  // damaged file raises EFolianError.
  static std::unique_ptr<TppLanguageModule> LoadFromFile(const std::string& aFileName);

  // The text of string aIdent; empty when the module lacks it.
  std::string GetString(Integer aIdent) const;
  Integer GetCount() const { return static_cast<Integer>(strings_.size()); }

 private:
  std::map<Integer, std::string> strings_;
};

// The path of a module file (name with extension) along the module search
// path, or an empty text when there is none.
std::string ppFindLanguageModule(const std::string& aFileName);

// The process-wide resource manager. All operations are safe to call from
// several threads.
class TppResourceManager : public TObject {
 public:
  TppResourceManager() = default;
  ~TppResourceManager() override = default;

  // Registers a module name with the process-wide manager and loads its
  // module for the current language at once; a name already registered (in
  // any letter case) is not registered again.
  static void RegisterModule(const std::string& aName);
  // Unloads and removes a registered module name, while the manager exists.
  static void UnregisterModule(const std::string& aName);

  // Switches to a language and loads every registered module for it. Answers
  // False when the language is not lgDefault and none of its modules loads;
  // the previous language then stays in effect, with its modules loaded again.
  bool SetLanguage(TppLanguageType aLanguage);
  TppLanguageType GetLanguage() const;

  // String aIdent: the first non-empty text of the loaded modules in
  // registration order, else the program's own table, else an empty text.
  std::string LoadString(Integer aIdent) const;

  Integer GetModuleCount() const;
  Integer GetLoadedCount() const;

 private:
  struct TModuleEntry {
    std::string Name;
    std::unique_ptr<TppLanguageModule> Module;  // none when its file did not load
  };

  void Register(const std::string& aName);
  void Unregister(const std::string& aName);
  void LoadModules();
  void UnloadModules();
  bool LoadEntry(TModuleEntry& aEntry);
  Integer IndexOfModule(const std::string& aName) const;

  mutable std::mutex lock_;
  TppLanguageType language_ = lgDefault;
  std::vector<TModuleEntry> modules_;
  Integer loadedCount_ = 0;
  bool loaded_ = false;
};

// The process-wide manager, created on first use; nullptr once the program
// is shutting down (it is not created again then).
TppResourceManager* ppGetResourceManager();

// The text of engine string n (43000 + n). Without a manager (at shutdown)
// the program's own table answers.
std::string ppLoadStr(Integer n);
// ppLoadStr(n), or aFallback (the program's English text) when the
// language has no text for n, so that a message never comes out empty.
std::string ppLoadStrOr(Integer n, std::string_view aFallback);

// Replaces every placeholder tag ("<page>", "<pagecount>", "<documentname>",
// "<printername>", "<columnno>", "<filename>", "<minbarwidth>",
// "<maxbarwidth>", "<character>", "<identifier>", "<name>", "<count>",
// "<message>", "<length>", "<no>"; case-sensitive) by "%s", so format
// arguments fill the placeholders in the order they stand in the text.
std::string ppTagsToFormat(const std::string& aText);

// ppLoadStr(n) with its tags turned into "%s" and formatted with aArgs.
std::string ppLoadStrFormat(Integer n, std::initializer_list<TVarRec> aArgs);
