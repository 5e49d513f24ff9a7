#pragma once
// RECTANGLE (kind 2): an outline, a grey or coloured rectangle, a quarter
// circle, a triangle or an ellipse, drawn with pens and brushes made for each
// paint. It takes no input and no focus; CM_ENABLE and CM_DISABLE switch
// OBJF_ENABLED, and a disabled filled shape takes the form's background pen
// and brush.
//
// linew by type: 0 the outline's width (1..5), 1 the grey level (its low
// byte), 3 and 4 the orientation (0..3); a value outside the range a type
// uses becomes that range's first value at the next paint.
//
// The colour is stored as three numbers (139 red, 140 green, 141 blue) and
// always written so. Records of forms of the old format hold it as the text
// "r,g,b" under 109 instead: a record without any of 139 to 141 takes its
// colour from that text when it has one.
#include <cstdint>
#include <span>

#include "kernel/object_properties.h"
#include "objects/object_common.h"

inline constexpr std::uint16_t TAG_RGB = 109;    // "r,g,b" of the old format (read only)
inline constexpr std::uint16_t TAG_RED = 139;
inline constexpr std::uint16_t TAG_GREEN = 140;
inline constexpr std::uint16_t TAG_BLUE = 141;
inline constexpr std::size_t RECTANGLE_RGB_SIZE = 32;  // 31 characters
// Types.
inline constexpr std::int32_t RECT_OUTLINE = 0;
inline constexpr std::int32_t RECT_GREY = 1;
inline constexpr std::int32_t RECT_COLOURED = 2;
inline constexpr std::int32_t RECT_QUARTER = 3;
inline constexpr std::int32_t RECT_TRIANGLE = 4;
inline constexpr std::int32_t RECT_ELLIPSE = 5;
inline constexpr std::int32_t RECT_OUTLINE_MAX = 5;      // outline widths 1..5
inline constexpr std::int32_t RECT_ORIENTATION_MAX = 3;  // quarters and triangles 0..3

class RectangleObjectC : public TableObjectC<RectangleObjectC> {
 public:
  static std::span<const PropertyDesc<RectangleObjectC>> PropertyTable();
  static std::span<const std::uint16_t> XmlOrder();

  Word Receive(Word selfId, Word cmd, Word p1, Word p2, Word p3) override;
  void Init(Word id, const InputRecord& record) override;

  std::int32_t linew = 0;  // property 103
  std::int32_t red = 0;    // property 139 (low byte used)
  std::int32_t green = 0;  // property 140
  std::int32_t blue = 0;   // property 141
  char rgb[RECTANGLE_RGB_SIZE] = {};  // property 109, as an old record held it

 private:
  void ReadOldColour(RecordCodec& codec);
  void Paint(int mode, Dc& dc);
  void SetPos(const Rect32& rect);

  Word id_ = -1;
};
