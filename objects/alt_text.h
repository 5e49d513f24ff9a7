#pragma once
// ALTTEXT (kind 5): a framed text that shows one of several alternatives
// ('@'-separated in its data text) and steps to the next one on each click,
// optionally only after the user typed the right password. Alternative texts
// of one value group show the same index. It never takes the keyboard focus.
//
// The index (current) always names an alternative: whenever it changes (a
// click, set data, a group relay, the store, a new list, a record) it is
// taken modulo the number of alternatives, and a negative one reads as 0, so
// no member of a group ever answers an empty text for an index it has not
// painted yet. The group relay carries the index as decimal text.
//
// The password the user types reaches the kernel's password text through the
// view (VCMD_PASSWORD); it is compared exactly and then wiped, never logged.
//
// Type 1 draws every alternative but the first in font1; other types draw all
// in font. Repaint requests carry 3 with OBJF_ERASE, else 1.
#include <cstdint>
#include <span>
#include <string>

#include "kernel/object_properties.h"
#include "objects/object_common.h"
#include "records/record_handles.h"

class Dc;

inline constexpr std::uint16_t TAG_ALTTEXT_DATA = 6;
inline constexpr std::uint16_t TAG_CURRENT = 100;
inline constexpr std::uint16_t TAG_FONT1 = 115;
inline constexpr std::uint16_t TAG_PASSWORD = 150;

inline constexpr std::size_t ALTTEXT_PASSWORD_SIZE = 32;  // 31 characters
inline constexpr std::size_t ALTTEXT_SHOWN_SIZE = 200;    // an alternative shows 199 characters
inline constexpr std::uint32_t ALTTEXT_MOUSE_WORD = 0x7000C;  // cursor 7; left down, left up
inline constexpr Word ALTTEXT_ACTION_INDEX = 5;               // CM_ACTION: -> current

class AltTextObjectC : public TableObjectC<AltTextObjectC> {
 public:
  AltTextObjectC() = default;
  ~AltTextObjectC() override;

  static std::span<const PropertyDesc<AltTextObjectC>> PropertyTable();
  static std::span<const std::uint16_t> XmlOrder();

  Word Receive(Word selfId, Word cmd, Word p1, Word p2, Word p3) override;
  void Init(Word id, const InputRecord& record) override;

  // The number of alternatives of the data text (0 without data).
  int Count() const;
  // Alternative n (cut to 199 characters); "" when there is none.
  std::string Alternative(int n) const;

  TextHandle data = 0;       // property 6
  std::int32_t design = 0;   // property 124
  std::int32_t font = 0;     // property 7, 0..49
  std::int32_t font1 = 0;    // property 115 (default: font), 0..49
  std::int32_t border = 0;
  std::int32_t released = 1;
  std::int32_t current = 0;  // property 100
  std::int32_t group = 0;    // property 101
  char password[ALTTEXT_PASSWORD_SIZE] = {};  // property 150

 private:
  void ExchangeFont1(RecordCodec& codec);
  void ExportFont1(int mode, XmlSink& sink);
  std::string DataText() const;
  void SetCurrent(std::int64_t index);
  void Geometry();
  void Repaint();
  bool PasswordAccepted();
  void Click(Word event);
  void Paint(int mode, Dc& dc);

  Word id_ = -1;
};
