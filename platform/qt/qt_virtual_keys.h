#pragma once
// Qt's keys as the kernel's keyboard handler takes them: the Windows
// virtual-key code of CM_KEYDOWN (platform/virtual_keys.h) and the character
// codes of CM_CHAR (Windows-1252 bytes).
#include <QString>
#include <Qt>
#include <string>

// The virtual-key code of a Qt key, 0 for a key that has none. Keypad keys
// (Qt::KeypadModifier) give the keypad codes. Shifted punctuation that Qt
// reports as its own key ('!' for Shift+1, for example) depends on the
// keyboard layout and gives 0; it still types its character.
int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);

// The characters a key press types, as the window system of the forms
// delivers them: Backspace 8, Tab (also Shift+Tab) 9, Return and Enter 13,
// Escape 27, Ctrl with a letter its control code 1 .. 26, Delete nothing,
// every other key its text in Windows-1252 ('?' for a character that has no
// byte there).
std::string TypedCharacters(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);
