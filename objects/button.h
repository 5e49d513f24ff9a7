#pragma once
// BUTTON (kind 8): a push button with a label. Clicked, it posts its command
// string (type 0, through the pointer gate) or opens its document (type 1),
// then raises "SysOnClicked <name>" (a button without a name raises none).
// Other types only press, release and raise the event. Commands switch it
// between normal, pressed and inactive, enable or disable it, and change the
// shown label (the record keeps the label data as it was read).
//
// The document is form data: it opens only through the desktop opener
// (platform/desktop.h), as a document, never as a program; an executable, a
// script, a desktop entry, a drive letter or a path that leaves the program
// folder tree is refused with a message.
//
// A button without OBJF_ENABLED ignores clicks and Enter and takes no focus.
#include <cstdint>
#include <span>

#include "kernel/kernel_types.h"
#include "kernel/object_properties.h"
#include "objects/object_common.h"
#include "records/record_handles.h"

class Dc;

inline constexpr std::uint16_t TAG_BUTTON_LABEL = 6;
inline constexpr std::uint16_t TAG_BUTTON_FONT1 = 115;
inline constexpr std::uint16_t TAG_BUTTON_CMDS1 = 200;
inline constexpr std::uint16_t TAG_BUTTON_DOCUMENT = 155;

inline constexpr std::size_t BUTTON_COMMAND_SIZE = 50;   // 49 characters
inline constexpr std::size_t BUTTON_LABEL_SIZE = 150;    // 149 characters
inline constexpr std::size_t BUTTON_DOCUMENT_SIZE = 256; // 255 characters
inline constexpr std::uint32_t BUTTON_MOUSE_WORD = 0x7004C;  // cursor 7; left down, left up, leave
inline constexpr const char* BUTTON_DEFAULT_LABEL = "Knopf";

// The button's states.
inline constexpr std::int32_t BUTTON_NORMAL = 0;
inline constexpr std::int32_t BUTTON_PRESSED = 1;
inline constexpr std::int32_t BUTTON_INACTIVE = 2;
// CM_ACTION codes.
inline constexpr Word BUTTON_ACTION_INACTIVE = 0;
inline constexpr Word BUTTON_ACTION_NORMAL = 1;
inline constexpr Word BUTTON_ACTION_PRESSED = 2;

class ButtonObjectC : public TableObjectC<ButtonObjectC> {
 public:
  ButtonObjectC() = default;
  ~ButtonObjectC() override;

  static std::span<const PropertyDesc<ButtonObjectC>> PropertyTable();
  static std::span<const std::uint16_t> XmlOrder();

  Word Receive(Word selfId, Word cmd, Word p1, Word p2, Word p3) override;
  void Init(Word id, const InputRecord& record) override;

  std::int32_t design = 0;  // property 124
  std::int32_t state = BUTTON_NORMAL;
  std::int32_t focused = 0;
  char cmds1[BUTTON_COMMAND_SIZE] = {};         // property 200
  char label[BUTTON_LABEL_SIZE] = {};           // the shown label
  char document[BUTTON_DOCUMENT_SIZE] = {};     // property 155
  CommandRec command;
  std::int32_t font = 0;    // property 7, 0..49
  std::int32_t font1 = 0;   // property 115 (kept, not drawn)
  TextHandle labelData = 0; // property 6

 private:
  bool Enabled() const { return (flags & OBJF_ENABLED) != 0; }
  bool CanFocus() const;
  void Repaint(Word mode = REPAINT_PAINT);
  void ParseCommand();
  void PostOwnCommand();
  void SetLabel(Word handle, Word textPointer);
  void Click(Word event);
  void TakeFocus();
  void Char(Word code, Word modifiers);
  void Paint(int mode, Dc& dc);

  Word id_ = -1;
};
