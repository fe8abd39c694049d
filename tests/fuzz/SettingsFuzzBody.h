#pragma once
// The body of the settings file fuzz target, shared by the libFuzzer program
// in this folder and by the replay test under ctest.
//
// Untrusted bytes are a settings file, read three ways: as an ini file, as
// the settings storage's file and as the keyed store's file. Whatever the
// bytes, the file reads without an error, and:
// - every "name=value" line of a section, as the reader writes the file
//   back, is a value that reads as it stands there (the first of equal names);
// - the text written back reads as the same text again, and saving it
//   unchanged writes that text byte for byte;
// - each value read is either refused by the writer or, written into another
//   file, reads back the same from it;
// - the storage reads what the ini file reads and keeps every other value
//   when it saves one; the keyed store sees its subkeys' values, and erasing
//   one removes it and those below it and nothing else.
// The body answers an empty string when all went well, or else a
// description of the fault it saw.
//
// `folder` is a folder of the caller's that is also the configuration folder
// in force ($XDG_CONFIG_HOME, ending in "/"); the body writes its files there.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/TextUtils.h"
#include "platform/io/IniFiles.h"
#include "report/preview/toolbars/ppIniStorage.h"

namespace fuzz {

struct TIniValue {
  std::string section, name, value;
};

// The values of a text as the reader writes it back (sections headed
// "[name]", values "name=value" with nothing around either): the first of
// each name in its section, in file order.
inline std::vector<TIniValue> WrittenValues(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<TIniValue> values;
  std::map<std::pair<std::string, std::string>, bool> seen;
  bool headed = false;
  std::string section;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty()) continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      headed = true;
      section = std::string(line.substr(1, line.size() - 2));
      continue;
    }
    const size_t eq = line.find('=');
    if (!headed || line.front() == ';' || eq == std::string_view::npos || eq == 0) continue;
    TIniValue v{section, std::string(line.substr(0, eq)), std::string(line.substr(eq + 1))};
    if (seen.emplace(std::make_pair(LowerCase(v.section), LowerCase(v.name)), true).second)
      values.push_back(std::move(v));
  }
  return values;
}

inline std::string Shown(const TIniValue& v) { return "[" + v.section + "] " + v.name + "=" + v.value; }

inline void PutFile(const std::string& name, std::string_view bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string GetFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads every value through the typed reads, which must take any text.
inline void ReadTyped(TCustomIniFile& ini, const TIniValue& v) {
  ini.ReadInteger(v.section, v.name, 0);
  ini.ReadBool(v.section, v.name, false);
  ini.ReadFloat(v.section, v.name, 0);
  ini.ReadDate(v.section, v.name, 0);
  ini.ReadDateTime(v.section, v.name, 0);
  ini.ReadTime(v.section, v.name, 0);
}

inline std::string CheckIniFile(std::string_view bytes, const std::string& folder, std::vector<TIniValue>& values) {
  const std::string file = folder + "fuzz.ini";
  PutFile(file, bytes);
  TMemIniFile ini(file);
  if (!ini.GetLoadError().empty()) return "a small plain file does not read: " + ini.GetLoadError();
  const std::string text = ini.GetText();
  values = WrittenValues(text);
  for (const auto& v : values) {
    if (ini.ReadString(v.section, v.name, v.value + "?") != v.value) return "the line of " + Shown(v) + " reads otherwise";
    ReadTyped(ini, v);
  }
  ini.UpdateFile();
  if (GetFile(file) != text) return "the file saved unchanged is not the text read";
  TMemIniFile again(file);
  if (again.GetText() != text) return "the text written back reads as another text";
  if (again.SectionNames() != ini.SectionNames()) return "the text written back reads other sections";

  // Each value into a file of its own making.
  const std::string copyFile = folder + "copy.ini";
  std::remove(copyFile.c_str());
  TMemIniFile copy(copyFile);
  std::vector<TIniValue> written;
  for (const auto& v : values) {
    const std::string before = copy.GetText();
    try {
      copy.WriteString(v.section, v.name, v.value);
      written.push_back(v);
    } catch (const EIniFileException&) {
      if (copy.GetText() != before) return "a refused write of " + Shown(v) + " changed the file";
    }
  }
  copy.UpdateFile();
  TMemIniFile copied(copyFile);
  for (const auto& v : written)
    if (copied.ReadString(v.section, v.name, v.value + "?") != v.value) return "the value written of " + Shown(v) + " reads otherwise";
  if (copied.GetText() != copy.GetText()) return "a file of values written reads as another text";
  return {};
}

inline std::string CheckStorage(std::string_view bytes, const std::string& folder, const std::vector<TIniValue>& values) {
  const std::string file = folder + "Folian.ini";
  PutFile(file, bytes);
  {
    auto storage = ppCreateIniStorage();
    for (const auto& v : values)
      if (storage->ReadString(v.section, v.name, v.value + "?") != v.value) return "the storage reads " + Shown(v) + " otherwise";
    // The theme saved as the storage's users do, with a name from the file.
    const std::string theme = values.empty() ? std::string("Whidbey") : values.front().value;
    try {
      storage->WriteString("ThemeInfo", "ThemeName", theme);
    } catch (const EIniFileException&) {
      storage->WriteString("ThemeInfo", "ThemeName", "Whidbey");
    }
    storage->Save();
  }
  auto storage = ppCreateIniStorage();
  for (const auto& v : values)
    if (!SameText(v.section, "ThemeInfo") || !SameText(v.name, "ThemeName"))
      if (storage->ReadString(v.section, v.name, v.value + "?") != v.value) return "saving the theme lost " + Shown(v);
  return {};
}

inline std::string CheckKeyedStore(std::string_view bytes, const std::string& folder, const std::vector<TIniValue>& values) {
  const std::string file = folder + "Folian.registry.ini";
  PutFile(file, bytes);
  const std::string key = "Folian\\";
  std::vector<TIniValue> ours, others;
  for (const auto& v : values) {
    if (v.section.size() > key.size() && StartsText(key, v.section))
      ours.push_back(TIniValue{v.section.substr(key.size()), v.name, v.value});
    else
      others.push_back(v);
  }
  TppRegistry store(TppRegistry::DefaultStorageName());
  for (const auto& v : ours)
    if (store.ReadString(v.section, v.name, v.value + "?") != v.value) return "the keyed store reads " + Shown(v) + " otherwise";
  if (ours.empty()) return {};
  // Erasing the first subkey takes it and those below it, and only those.
  const std::string erased = ours.front().section;
  store.EraseSection(erased);
  auto below = [&](const std::string& section) {
    return SameText(section, erased) ||
           (section.size() > erased.size() && section[erased.size()] == '\\' && StartsText(erased, section));
  };
  TMemIniFile after(file);
  for (const auto& v : ours) {
    const std::string read = store.ReadString(v.section, v.name, v.value + "?");
    if (below(v.section) ? read != v.value + "?" : read != v.value) return "erasing a subkey got " + Shown(v) + " wrong";
  }
  for (const auto& v : others)
    if (after.ReadString(v.section, v.name, v.value + "?") != v.value) return "erasing a subkey lost " + Shown(v);
  return {};
}

inline std::string FuzzSettingsFile(const uint8_t* data, size_t size, const std::string& folder) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<TIniValue> values;
  try {
    std::string fault = CheckIniFile(bytes, folder, values);
    if (fault.empty()) fault = CheckStorage(bytes, folder, values);
    if (fault.empty()) fault = CheckKeyedStore(bytes, folder, values);
    return fault;
  } catch (const Exception& e) {
    return "reading or saving a plain settings file raised: " + e.Message();
  }
}

}  // namespace fuzz
