/*
 * Translates one Qt key press in two independent ways: VirtualKeyOf gives the key's Windows code,
 * TypedCharacters the bytes it types. Digits, letters and function keys are computed from their
 * position in a consecutive range, and the remaining keys are looked up in two tables. Neither
 * function keeps any state.
 */
#include "platform/qt/qt_virtual_keys.h"

#include "platform/qt/cp1252_qt.h"
#include "platform/virtual_keys.h"

namespace {

struct KeyRow {
  int qtKey;
  int vk;
};

// The first match wins, so a Qt key belongs in here once, while several Qt keys may share a code:
// Semicolon and the German Udiaeresis both give VK_OEM_1.
constexpr KeyRow kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},      {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},         {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Return, VK_RETURN},       {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},         {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},            {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},         {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},       {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},           {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},               {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},           {Qt::Key_Select, VK_SELECT},
    {Qt::Key_Printer, VK_PRINT},       {Qt::Key_Execute, VK_EXECUTE},
    {Qt::Key_Print, VK_SNAPSHOT},      {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},       {Qt::Key_Help, VK_HELP},
    {Qt::Key_Super_L, VK_LWIN},        {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Super_R, VK_RWIN},        {Qt::Key_Menu, VK_APPS},
    {Qt::Key_NumLock, VK_NUMLOCK},     {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Semicolon, VK_OEM_1},     {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},       {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},     {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},         {Qt::Key_NumberSign, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},     {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},     {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},    {Qt::Key_Less, VK_OEM_102},
    {Qt::Key_Udiaeresis, VK_OEM_1},    {Qt::Key_Odiaeresis, VK_OEM_3},
    {Qt::Key_ssharp, VK_OEM_4},        {Qt::Key_Dead_Circumflex, VK_OEM_5},
    {Qt::Key_AsciiCircum, VK_OEM_5},   {Qt::Key_Dead_Acute, VK_OEM_6},
    {Qt::Key_Adiaeresis, VK_OEM_7},
};

// Keys of the numeric keypad that have keypad codes of their own.
constexpr KeyRow kKeypad[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},     {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL},    {Qt::Key_Comma, VK_DECIMAL}, {Qt::Key_Slash, VK_DIVIDE},
};

}  // namespace

int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers) {
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
    // Windows uses the ASCII digit as the code of the main row: 5 gives '5' there and VK_NUMPAD0 +
    // 5 on the keypad.
    return keypad ? VK_NUMPAD0 + (qtKey - Qt::Key_0) : '0' + (qtKey - Qt::Key_0);
  }
  // The code names the key, not the character, so it is the capital letter with or without Shift.
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + (qtKey - Qt::Key_F1);
  if (keypad) {
    // Must come before the general table, which also holds most of these keys: Plus is VK_ADD on
    // the keypad but VK_OEM_PLUS elsewhere. Keypad keys without a row here, such as Enter, go on
    // to the general table.
    for (const KeyRow& row : kKeypad) {
      if (row.qtKey == qtKey) return row.vk;
    }
  }
  for (const KeyRow& row : kKeys) {
    if (row.qtKey == qtKey) return row.vk;
  }
  return 0;
}

std::string TypedCharacters(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
  // These keys are settled before modifiers and text are looked at, so Ctrl+Backspace still types
  // 8, and any text that comes with Delete is dropped.
  switch (qtKey) {
    case Qt::Key_Backspace: return std::string(1, '\b');
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return std::string(1, '\t');
    case Qt::Key_Return:
    case Qt::Key_Enter: return std::string(1, '\r');
    case Qt::Key_Escape: return std::string(1, '\x1b');
    case Qt::Key_Delete: return std::string();
    default: break;
  }
  if (modifiers.testFlag(Qt::ControlModifier) && qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
    // Ctrl+C gives 2 + 1 = 3, and Ctrl+Shift+C the same, since only Control is tested.
    return std::string(1, static_cast<char>(qtKey - Qt::Key_A + 1));
  }
  return Cp1252FromQString(text);
}
