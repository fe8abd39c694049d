#pragma once
// Platform-internal: the one mapping between Qt's key codes and the virtual
// keys the controls and the window layer speak (both directions).
#include <Qt>

#include "platform/gui/Controls.h"

namespace keymap {

// Virtual keys the controls do not name (the window layer names them too).
inline constexpr Word kApps = 0x5D, kKanji = 0x19, kNumpad0 = 0x60, kNumpad9 = 0x69, kMultiply = 0x6A,
                      kAdd = 0x6B, kSubtract = 0x6D, kDecimal = 0x6E, kDivide = 0x6F, kLShift = 0xA0,
                      kLControl = 0xA2, kLMenu = 0xA4, kOemPlus = 187, kOemComma = 188, kOemMinus = 189,
                      kOemPeriod = 190, kOemSlash = 191;

// The virtual key of a Qt key (0 when it has none); keypad tells whether the
// key lies on the numeric keypad as far as the key code alone says.
inline Word QtKeyToVirtualKey(int k, bool& keypad) {
  keypad = false;
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<Word>('A' + (k - Qt::Key_A));
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<Word>('0' + (k - Qt::Key_0));
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<Word>(VK_F1 + (k - Qt::Key_F1));
  switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: return VK_RETURN;
    case Qt::Key_Enter: keypad = true; return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Menu: return kApps;
    case Qt::Key_Kanji: return kKanji;
    case Qt::Key_Minus: return kOemMinus;
    case Qt::Key_Comma: return kOemComma;
    case Qt::Key_Period: return kOemPeriod;
    case Qt::Key_Plus: case Qt::Key_Equal: return kOemPlus;
    case Qt::Key_Asterisk: keypad = true; return kMultiply;
    case Qt::Key_Slash: return kOemSlash;
    default: return 0;
  }
}

inline Word QtKeyToVirtualKey(int k) {
  bool keypad = false;
  return QtKeyToVirtualKey(k, keypad);
}

// The Qt key of a virtual key (0 when it has none).
inline int VirtualKeyToQtKey(Word vk) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
  if (vk >= kNumpad0 && vk <= kNumpad9) return Qt::Key_0 + (vk - kNumpad0);
  if (vk >= VK_F1 && vk < VK_F1 + 24) return Qt::Key_F1 + (vk - VK_F1);
  switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_SHIFT: case kLShift: return Qt::Key_Shift;
    case VK_CONTROL: case kLControl: return Qt::Key_Control;
    case VK_MENU: case kLMenu: return Qt::Key_Alt;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case kApps: return Qt::Key_Menu;
    case kKanji: return Qt::Key_Kanji;
    case kMultiply: return Qt::Key_Asterisk;
    case kAdd: return Qt::Key_Plus;
    case kSubtract: return Qt::Key_Minus;
    case kDivide: return Qt::Key_Slash;
    case kDecimal: return Qt::Key_Period;
    case kOemMinus: return Qt::Key_Minus;
    case kOemComma: return Qt::Key_Comma;
    case kOemPeriod: return Qt::Key_Period;
    case kOemPlus: return Qt::Key_Equal;
    case kOemSlash: return Qt::Key_Slash;
    default: return 0;
  }
}

}  // namespace keymap
