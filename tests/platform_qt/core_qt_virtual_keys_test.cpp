// Qt's keys as virtual-key codes and typed characters.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/qt/qt_virtual_keys.h"
#include "platform/virtual_keys.h"

namespace {

// One row of the table: a Qt key with its modifiers and the code expected for it, where 0 means
// that the key has none.
struct KeyCase {
  const char* what;
  int qtKey;
  Qt::KeyboardModifiers modifiers;
  int vk;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by its text; otherwise it
// would print the bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

class VirtualKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(VirtualKeys, TheQtKeyGivesItsVirtualKeyCode) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(VirtualKeyOf(c.qtKey, c.modifiers), c.vk) << c.what;
}

// The keypad modifier separates keys that Qt gives the same key value: Key_7 is '7' without it and
// VK_NUMPAD0 + 7 with it. Arrows and Enter keep their usual codes with the modifier set, so it
// must not turn every key into a keypad code. For Shift+1, Qt may report the exclamation mark
// instead of the digit, and such a symbol gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, VirtualKeys,
    ::testing::Values(KeyCase{"a letter is its capital", Qt::Key_Q, Qt::NoModifier, 'Q'},
                      KeyCase{"a shifted letter too", Qt::Key_Z, Qt::ShiftModifier, 'Z'},
                      KeyCase{"a digit is its character", Qt::Key_7, Qt::NoModifier, '7'},
                      KeyCase{"a keypad digit has its keypad code", Qt::Key_7, Qt::KeypadModifier, VK_NUMPAD0 + 7},
                      KeyCase{"the keypad plus", Qt::Key_Plus, Qt::KeypadModifier, VK_ADD},
                      KeyCase{"the main plus", Qt::Key_Plus, Qt::NoModifier, VK_OEM_PLUS},
                      KeyCase{"the keypad comma is the decimal key", Qt::Key_Comma, Qt::KeypadModifier, VK_DECIMAL},
                      KeyCase{"the keypad arrows are the arrows", Qt::Key_Left, Qt::KeypadModifier, VK_LEFT},
                      KeyCase{"F1", Qt::Key_F1, Qt::NoModifier, VK_F1},
                      KeyCase{"F24", Qt::Key_F24, Qt::NoModifier, VK_F24},
                      KeyCase{"Shift+Tab is the tab key", Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB},
                      KeyCase{"Enter of the keypad is Return", Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN},
                      KeyCase{"page down", Qt::Key_PageDown, Qt::NoModifier, VK_NEXT},
                      KeyCase{"delete", Qt::Key_Delete, Qt::NoModifier, VK_DELETE},
                      KeyCase{"shift", Qt::Key_Shift, Qt::ShiftModifier, VK_SHIFT},
                      KeyCase{"a German umlaut key", Qt::Key_Adiaeresis, Qt::NoModifier, VK_OEM_7},
                      KeyCase{"shifted punctuation has no code", Qt::Key_Exclam, Qt::ShiftModifier, 0},
                      KeyCase{"an unknown key has no code", Qt::Key_LaunchMail, Qt::NoModifier, 0}));

TEST(TypedCharacters, ControlKeysTypeTheirWindowsCodesWhateverTheTextSays) {
  EXPECT_EQ(TypedCharacters(Qt::Key_Backspace, Qt::NoModifier, ""), "\b");
  EXPECT_EQ(TypedCharacters(Qt::Key_Backtab, Qt::ShiftModifier, ""), "\t");
  // Qt's text for the key is "\n", but the program gets a carriage return, so the key decides here
  // and not the text.
  EXPECT_EQ(TypedCharacters(Qt::Key_Enter, Qt::KeypadModifier, "\n"), "\r");
  EXPECT_EQ(TypedCharacters(Qt::Key_Escape, Qt::NoModifier, ""), "\x1b");
  // Delete types nothing, so the 0x7F that arrives as its text is dropped.
  EXPECT_EQ(TypedCharacters(Qt::Key_Delete, Qt::NoModifier, "\x7f"), "");
  // Control with a letter gives the letter's place in the alphabet: C is the third, hence 3, even
  // with an empty text.
  EXPECT_EQ(TypedCharacters(Qt::Key_C, Qt::ControlModifier, ""), "\x03");
  EXPECT_EQ(TypedCharacters(Qt::Key_Left, Qt::NoModifier, ""), "");
}

TEST(TypedCharacters, TextIsTypedInWindows1252) {
  EXPECT_EQ(TypedCharacters(Qt::Key_A, Qt::ShiftModifier, "A"), "A");
  EXPECT_EQ(TypedCharacters(Qt::Key_Adiaeresis, Qt::NoModifier, QString(QChar(0xE4))), "\xe4");
  // For printable input the text decides, not the key: the E key with a euro sign as its text
  // types 0x80.
  EXPECT_EQ(TypedCharacters(Qt::Key_E, Qt::NoModifier, QString(QChar(0x20AC))), "\x80");
  // U+0142 has no place in Windows-1252 and is typed as "?", even though the key is unknown.
  EXPECT_EQ(TypedCharacters(Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x142))), "?");
}

}  // namespace
