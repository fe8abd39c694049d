// Virtual keys of the window layer and Qt's key codes.
#include <Qt>

#include "platform/internal/WindowHost.h"

namespace wm::internal {

// Translates key codes between Qt and the window layer, one function for each direction, with no
// shared state. Contiguous runs (letters, digits, function keys) are mapped by offset and the rest
// by a switch; 0 means no counterpart. The two are not exact inverses, because several keys fold
// into one code: Key_Backtab becomes VK_TAB, which comes back as Key_Tab. The keypad flag is
// rewritten on every call, so a caller need not initialise it.
Word VirtualKeyOfQtKey(int k, bool& keypad) {
  keypad = false;
  // The offset from Key_A carries over: Key_C is 2 past it and gives 'A' + 2, which is 'C'.
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<Word>('A' + (k - Qt::Key_A));
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<Word>('0' + (k - Qt::Key_0));
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<Word>(VK_F1 + (k - Qt::Key_F1));
  switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: return VK_RETURN;
    // Both Enter keys share VK_RETURN, so the flag is the only thing that tells this one from
    // Key_Return.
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
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Kanji: return VK_KANJI;
    case Qt::Key_Minus: return 189;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Period: return 190;
    // Two keys share 187, and the way back picks Key_Equal; Key_Plus comes back only from VK_ADD.
    case Qt::Key_Plus: case Qt::Key_Equal: return 187;
    case Qt::Key_Asterisk: keypad = true; return VK_MULTIPLY;
    case Qt::Key_Slash: return 191;
    default: return 0;
  }
}

// Takes no keypad flag, so VK_RETURN always yields Key_Return, even when it came from Key_Enter.
int QtKeyOfVirtualKey(Word vk) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
  // Keypad digits merge with the ordinary ones: VK_NUMPAD7 gives Key_7, just as '7' does.
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return Qt::Key_0 + (vk - VK_NUMPAD0);
  // The upper bound is exclusive: the last code accepted is VK_F1 + 23, which gives Key_F24.
  if (vk >= VK_F1 && vk < VK_F1 + 24) return Qt::Key_F1 + (vk - VK_F1);
  switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_SHIFT: case VK_LSHIFT: return Qt::Key_Shift;
    case VK_CONTROL: case VK_LCONTROL: return Qt::Key_Control;
    case VK_MENU: case VK_LMENU: return Qt::Key_Alt;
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
    case VK_APPS: return Qt::Key_Menu;
    case VK_KANJI: return Qt::Key_Kanji;
    case VK_MULTIPLY: return Qt::Key_Asterisk;
    case VK_ADD: return Qt::Key_Plus;
    case VK_SUBTRACT: return Qt::Key_Minus;
    case VK_DIVIDE: return Qt::Key_Slash;
    case VK_DECIMAL: return Qt::Key_Period;
    case 189: return Qt::Key_Minus;
    case 188: return Qt::Key_Comma;
    case 190: return Qt::Key_Period;
    case 187: return Qt::Key_Equal;
    case 191: return Qt::Key_Slash;
    default: return 0;
  }
}

}  // namespace wm::internal
