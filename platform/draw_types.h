#pragma once
// Plain value types of the drawing layer: colours, points, rectangles and the
// modes a device context keeps. No Qt here; the Qt backend converts.
//
// Coordinates are int32 logical units of the device context. A rectangle is
// left, top, right, bottom; drawing calls that take one exclude the right and
// bottom edge, as the program's drawing code expects.
#include <cstdint>

// A colour as 0x00BBGGRR: red in the low byte.
using ColorRef = std::uint32_t;

constexpr ColorRef Rgb(int r, int g, int b) {
  return static_cast<ColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(ColorRef c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(ColorRef c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(ColorRef c) { return static_cast<int>((c >> 16) & 0xFF); }

struct DrawPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const DrawPoint&, const DrawPoint&) = default;
};

struct DrawSize {
  std::int32_t cx = 0;
  std::int32_t cy = 0;
  friend bool operator==(const DrawSize&, const DrawSize&) = default;
};

struct DrawRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  std::int32_t Width() const { return right - left; }
  std::int32_t Height() const { return bottom - top; }
  // No area: right <= left or bottom <= top.
  bool IsEmpty() const { return right <= left || bottom <= top; }
  friend bool operator==(const DrawRect&, const DrawRect&) = default;
};

// The intersection; an empty rectangle {0,0,0,0} when they do not overlap.
DrawRect IntersectRects(const DrawRect& a, const DrawRect& b);

// Background mode for text and dotted lines.
enum class BkMode : int { Transparent = 1, Opaque = 2 };

// Mix mode of pens and brushes (how a drawn pixel combines with the one
// below). Values are those the program's code uses for them.
enum class Rop2 : int {
  Black = 1,        // 0
  NotMergePen = 2,  // ~(D | P)
  MaskNotPen = 3,   // D & ~P
  NotCopyPen = 4,   // ~P
  MaskPenNot = 5,   // P & ~D
  Not = 6,          // ~D (inverts whatever is below)
  XorPen = 7,       // D ^ P
  NotMaskPen = 8,   // ~(D & P)
  MaskPen = 9,      // D & P
  NotXorPen = 10,   // ~(D ^ P); with a black pen this inverts
  Nop = 11,         // D
  MergeNotPen = 12, // D | ~P
  CopyPen = 13,     // P (the default)
  MergePenNot = 14, // P | ~D
  MergePen = 15,    // D | P
  White = 16,       // 1
};

// Raster operations of bitmap copies (source S, destination D, brush P).
// Values are the classic three-operand codes so that stored or passed codes
// keep their meaning.
enum class RasterOp : std::uint32_t {
  SrcCopy = 0x00CC0020,     // S
  SrcPaint = 0x00EE0086,    // S | D
  SrcAnd = 0x008800C6,      // S & D
  SrcInvert = 0x00660046,   // S ^ D
  SrcErase = 0x00440328,    // S & ~D
  NotSrcCopy = 0x00330008,  // ~S
  NotSrcErase = 0x001100A6, // ~(S | D)
  MergePaint = 0x00BB0226,  // ~S | D
  DstInvert = 0x00550009,   // ~D
  PatCopy = 0x00F00021,     // P (the selected brush)
  PatInvert = 0x005A0049,   // P ^ D
  Blackness = 0x00000042,   // 0
  Whiteness = 0x00FF0062,   // 1
};

// How a stretched copy picks pixels. Every mode but Halftone takes the
// nearest source pixel.
enum class StretchMode : int { BlackOnWhite = 1, WhiteOnBlack = 2, ColorOnColor = 3, Halftone = 4 };

// Flags of Dc::DrawText (the same bit values as the program's code uses).
inline constexpr unsigned DT_TOP = 0x0000;
inline constexpr unsigned DT_LEFT = 0x0000;
inline constexpr unsigned DT_CENTER = 0x0001;
inline constexpr unsigned DT_RIGHT = 0x0002;
inline constexpr unsigned DT_VCENTER = 0x0004;    // only with DT_SINGLELINE
inline constexpr unsigned DT_BOTTOM = 0x0008;     // only with DT_SINGLELINE
inline constexpr unsigned DT_WORDBREAK = 0x0010;
inline constexpr unsigned DT_SINGLELINE = 0x0020;
inline constexpr unsigned DT_EXPANDTABS = 0x0040;
inline constexpr unsigned DT_NOCLIP = 0x0100;
inline constexpr unsigned DT_CALCRECT = 0x0400;
inline constexpr unsigned DT_NOPREFIX = 0x0800;
