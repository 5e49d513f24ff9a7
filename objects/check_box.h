#pragma once
// CHECKBOX (kind 3): a square or circular box that a click, the space bar or
// a command switches on and off. Boxes of one value group mirror one state,
// or, when exclusive, behave as a radio group (an exclusive box that is
// switched on relays "0", so every other box of the group goes off). A box
// posts up to two command strings when it is switched (only through the
// pointer gate), keeps its state in the named-value store on request and
// raises "SysOnClicked <name>" after a click.
//
// Types: 0 square, 1 circular, 2 square on the screen and only the cross on
// paper; other values draw no box.
//
// The state is any 32-bit number (normally 0 or 1). The text handed to the
// group and to the store is the state in decimal, formatted at each use, so
// it never lags behind the state and never overflows.
#include <cstdint>
#include <span>

#include "kernel/kernel_types.h"
#include "kernel/object_properties.h"
#include "objects/object_common.h"

class Dc;

inline constexpr std::uint16_t TAG_ONOFF = 106;
inline constexpr std::uint16_t TAG_EXCLUSIVE = 147;
inline constexpr std::uint16_t TAG_CMDS1 = 200;
inline constexpr std::uint16_t TAG_CMDS2 = 201;

inline constexpr std::size_t CHECKBOX_VARIMP_SIZE = 52;   // 51 characters
inline constexpr std::size_t CHECKBOX_COMMAND_SIZE = 50;  // 49 characters
inline constexpr std::uint32_t CHECKBOX_MOUSE_WORD = 0x30004;  // cursor 3; left down
// A stored value taken on CM_GLOBVARREPLACE: at most this many characters.
inline constexpr int CHECKBOX_IMPORT_MAX = 99;
// CM_ACTION codes.
inline constexpr Word CHECKBOX_ACTION_STATE = 0;       // -> the state
inline constexpr Word CHECKBOX_ACTION_SET = 1;         // p2 the new state
inline constexpr Word CHECKBOX_ACTION_SECOND_OFF = 2;  // p2: second command when switched off

// The decimal text of a state (any 32-bit number).
struct StateText {
  char text[12] = {};
};
StateText FormatState(std::int32_t state);

class CheckBoxObjectC : public TableObjectC<CheckBoxObjectC> {
 public:
  CheckBoxObjectC() = default;

  static std::span<const PropertyDesc<CheckBoxObjectC>> PropertyTable();
  static std::span<const std::uint16_t> XmlOrder();

  Word Receive(Word selfId, Word cmd, Word p1, Word p2, Word p3) override;
  void Init(Word id, const InputRecord& record) override;

  char varimp[CHECKBOX_VARIMP_SIZE] = {};  // property 130
  std::int32_t helpid = 0;                 // property 138
  std::int32_t design = 0;                 // property 124
  std::int32_t state = 0;                  // property 106
  std::int32_t focused = 0;
  std::int32_t group = 0;                  // property 101
  std::int32_t exclusive = 0;              // property 147
  std::int32_t secondOnOff = 0;            // 0: second command on switching on; else off
  char cmds1[CHECKBOX_COMMAND_SIZE] = {};  // property 200
  char cmds2[CHECKBOX_COMMAND_SIZE] = {};  // property 201
  CommandRec command1;
  CommandRec command2;

 private:
  bool On() const { return state != 0; }
  bool CanFocus() const;
  void Repaint();
  void ParseCommands();
  void RelayGroup();
  void StoreState();
  void SetData(Word handle, Word textPointer);
  void Click(Word event);
  void TakeFocus();
  void DropFocusLook();
  void Char(Word code, Word modifiers);
  void Key(Word key);
  void GlobVarReplace();
  void Paint(int mode, Dc& dc);

  Word id_ = -1;
};
