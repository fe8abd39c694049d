/*
 * Converts shortcuts between a key with its shift state, one packed 16-bit value and display text,
 * and strips accelerator marks from captions. KeyText supplies the key names for both text
 * directions: ShortCutToText prints its result and TextToShortCut searches it, so a name added
 * there works both ways. No state is kept between calls.
 */
#include "platform/gui/Menus.h"

#include "platform/core/TextUtils.h"

namespace {

// Names of the keys that have one beyond letters and digits.
struct KeyName {
  Word Key;
  const char* Name;
};
constexpr KeyName kKeyNames[] = {
    {0x08, "BkSp"}, {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},  {0x20, "Space"}, {0x21, "PgUp"},
    {0x22, "PgDn"}, {0x23, "End"},   {0x24, "Home"},  {0x25, "Left"}, {0x26, "Up"},    {0x27, "Right"},
    {0x28, "Down"}, {0x2D, "Ins"},   {0x2E, "Del"},
};

// Codes of digits and capital letters equal their ASCII characters, hence the cast; an empty
// result means the key has no name.
std::string KeyText(Word key) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, static_cast<char>(key));
  if (key >= 0x70 && key <= 0x87) return "F" + std::to_string(key - 0x70 + 1);  // F1..F24
  for (const KeyName& k : kKeyNames)
    if (k.Key == key) return k.Name;
  return {};
}

}  // namespace

TShortCut ShortCut(Word key, TShiftState shift) {
  // A larger key would spill into the modifier bits; Ctrl with 0x50 packs to 0x4050.
  if (key & 0xFF00) return scNone;
  TShortCut result = key;
  if (shift.Contains(ssShift)) result |= scShift;
  if (shift.Contains(ssCtrl)) result |= scCtrl;
  if (shift.Contains(ssAlt)) result |= scAlt;
  return result;
}

void ShortCutToKey(TShortCut shortCut, Word& key, TShiftState& shift) {
  key = shortCut & 0xFF;
  shift = {};
  if (shortCut & scShift) shift.Include(ssShift);
  if (shortCut & scCtrl) shift.Include(ssCtrl);
  if (shortCut & scAlt) shift.Include(ssAlt);
}

std::string ShortCutToText(TShortCut shortCut) {
  const std::string name = KeyText(shortCut & 0xFF);
  if (name.empty()) return {};
  std::string result;
  if (shortCut & scShift) result += "Shift+";
  if (shortCut & scCtrl) result += "Ctrl+";
  if (shortCut & scAlt) result += "Alt+";
  return result + name;
}

TShortCut TextToShortCut(const std::string& text) {
  std::string rest = text;
  TShortCut modifiers = 0;
  // Passes repeat until none strips a prefix, so modifiers may come in any order: "ctrl+shift+p"
  // loses "ctrl+" first, "shift+" next.
  for (bool found = true; found;) {
    found = false;
    for (const auto& [prefix, flag] : {std::pair<const char*, TShortCut>{"Shift+", scShift},
                                       std::pair<const char*, TShortCut>{"Ctrl+", scCtrl},
                                       std::pair<const char*, TShortCut>{"Alt+", scAlt}}) {
      const std::string p = prefix;
      // The strict size test leaves a bare "Ctrl+" whole, which then matches no key name and
      // yields scNone.
      if (rest.size() > p.size() && SameText(rest.substr(0, p.size()), p)) {
        modifiers |= flag;
        rest = rest.substr(p.size());
        found = true;
      }
    }
  }
  for (Word key = 1; key < 0x100; ++key)
    if (const std::string name = KeyText(key); !name.empty() && SameText(name, rest)) return key | modifiers;
  return scNone;
}

std::string StripHotkey(const std::string& text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    // The increment skips the mark, so the character after it is copied as is, even a second "&";
    // a trailing "&" is dropped.
    if (text[i] == '&' && ++i == text.size()) break;
    result += text[i];
  }
  return result;
}
