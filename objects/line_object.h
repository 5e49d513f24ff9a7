#pragma once
// LINE (kind 1): a line of the kernel's black pens (widths 1 to 10) in one of
// four directions, drawn between the view rect's corners with the right and
// bottom edges excluded. It takes no input and no focus.
//
// Types: 0 falling from the top left, 1 rising from the bottom left,
// 2 vertical at the left edge, 3 horizontal at the top edge; others draw
// nothing. A page rect at most 10 units wide draws as a vertical line, one at
// most 10 units high as a horizontal line; CM_SETPOS makes a vertical line
// (type 2) 10 units wide and a horizontal one (type 3) 10 units high.
#include <cstdint>
#include <span>

#include "kernel/object_properties.h"
#include "objects/object_common.h"

inline constexpr std::int32_t LINE_WIDTH_MIN = 1;
inline constexpr std::int32_t LINE_WIDTH_MAX = 10;  // the kernel's black pens
inline constexpr std::int32_t LINE_THIN = 10;       // page units: at most this is drawn as a line along the edge
// Directions.
inline constexpr std::int32_t LINE_FALLING = 0;
inline constexpr std::int32_t LINE_RISING = 1;
inline constexpr std::int32_t LINE_VERTICAL = 2;
inline constexpr std::int32_t LINE_HORIZONTAL = 3;

class LineObjectC : public TableObjectC<LineObjectC> {
 public:
  static std::span<const PropertyDesc<LineObjectC>> PropertyTable();
  static std::span<const std::uint16_t> XmlOrder();

  Word Receive(Word selfId, Word cmd, Word p1, Word p2, Word p3) override;
  void Init(Word id, const InputRecord& record) override;

  std::int32_t linew = LINE_WIDTH_MIN;  // property 103, 1..10

 private:
  void Paint(int mode, Dc& dc);
  void SetPos(const Rect32& rect);

  Word id_ = -1;
};
