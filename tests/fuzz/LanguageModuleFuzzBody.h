#pragma once
// The body of the language module fuzz target, shared by the libFuzzer
// program in this folder and by the replay test under ctest.
//
// Untrusted bytes are parsed as a language module. Damage may only raise
// EFolianError. A module that parses holds one string for every string
// line of the text, each valid UTF-8 without control characters (other
// than tab and line break), of at most 1023 characters; written back in the
// module format it parses to the same strings. The body answers an empty
// string when all went well, or else a description of the fault it saw.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/Exceptions.h"
#include "platform/core/TextCodec.h"
#include "report/model/types/ppUtilsStrings.h"

namespace fuzz {

// The numbers of the lines "digits=..." after the first line: the strings a
// module that parses must hold.
inline std::set<Integer> StringLineNumbers(std::string_view text) {
  std::set<Integer> ids;
  size_t pos = text.find('\n');
  while (pos != std::string_view::npos) {
    ++pos;
    size_t digits = 0;
    Integer id = 0;
    while (pos + digits < text.size() && digits < 6 && text[pos + digits] >= '0' && text[pos + digits] <= '9')
      id = id * 10 + (text[pos + digits++] - '0');
    if (digits > 0 && digits <= 5 && pos + digits < text.size() && text[pos + digits] == '=') ids.insert(id);
    pos = text.find('\n', pos);
  }
  return ids;
}

// What is wrong with a string of a parsed module, or an empty text.
inline std::string StringFault(const std::string& s) {
  if (SanitizeUtf8(s) != s) return "is not valid UTF-8";
  Integer chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) return "holds a control character";
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0)
      return "holds a C1 control character";
    if ((c & 0xC0) != 0x80) ++chars;
  }
  if (chars > ppMaxModuleStringLength) return "is longer than " + std::to_string(ppMaxModuleStringLength) + " characters";
  return {};
}

inline std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out;
}

inline std::string FuzzLanguageModule(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<TppLanguageModule> module;
  try {
    module = TppLanguageModule::Parse(text);
  } catch (const EFolianError&) {
    return {};
  } catch (const Exception& e) {
    return "damage raised an error other than EFolianError: " + e.Message();
  }
  const std::set<Integer> ids = StringLineNumbers(text);
  if (module->GetCount() != static_cast<Integer>(ids.size()))
    return "a module of " + std::to_string(ids.size()) + " string lines holds " + std::to_string(module->GetCount()) +
           " strings";
  std::string written = "FolianLanguageModule 1\n";
  for (Integer id : ids) {
    const std::string s = module->GetString(id);
    const std::string fault = StringFault(s);
    if (!fault.empty()) return "string " + std::to_string(id) + " " + fault;
    written += std::to_string(id) + "=" + Escaped(s) + "\n";
  }
  std::unique_ptr<TppLanguageModule> again;
  try {
    again = TppLanguageModule::Parse(written);
  } catch (const Exception& e) {
    return "a module written back does not parse: " + e.Message();
  }
  if (again->GetCount() != module->GetCount()) return "a module written back holds another number of strings";
  for (Integer id : ids)
    if (again->GetString(id) != module->GetString(id))
      return "string " + std::to_string(id) + " changes when its module is written back";
  return {};
}

}  // namespace fuzz
