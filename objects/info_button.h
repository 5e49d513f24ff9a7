#pragma once
// INFO (kind 6): a 14 x 14 icon cut from the kernel's "DIVERS" sheet that
// shows its text in the info box (platform/info_box.h) when it is clicked.
// It takes no focus and is never printed.
//
// Types: 0 and 1 show the text on a click, each with its own icon; 2 shows
// the icon of type 0 and no text; above 2 is taken as 1. Forms of the old
// format numbered the types from 1: a record that the file reader marks as
// one of the old format is lowered by one as it is read, and only then (a
// copy, a subset or a saved record is read as it stands).
#include <cstdint>
#include <span>
#include <string>

#include "kernel/object_properties.h"
#include "objects/object_common.h"
#include "records/record_handles.h"

inline constexpr std::int32_t INFO_SIZE = 14;         // page units, and the icon's pixels
inline constexpr std::uint32_t INFO_MOUSE_WORD = 0x7000C;  // cursor 7; left down, left up
inline constexpr std::int32_t INFO_TYPE_MAX = 2;
inline constexpr std::int32_t INFO_SILENT = 2;        // shows the icon, no text

class InfoObjectC : public TableObjectC<InfoObjectC> {
 public:
  InfoObjectC() = default;
  ~InfoObjectC() override;

  static std::span<const PropertyDesc<InfoObjectC>> PropertyTable();
  static std::span<const std::uint16_t> XmlOrder();

  Word Receive(Word selfId, Word cmd, Word p1, Word p2, Word p3) override;
  void Init(Word id, const InputRecord& record) override;

  // The text of data ("" without one).
  std::string Text() const;

  TextHandle data = 0;     // property 6, the message
  std::int32_t pressed = 0;

 private:
  void LowerOldType(RecordCodec& codec);
  void MakeIconSize();
  void Paint(int mode, Dc& dc);
  void Mouse(Word event);

  Word id_ = -1;
};
