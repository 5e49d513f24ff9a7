#pragma once
// Bitmaps: pictures in memory, owned by the drawing layer, drawn with
// Dc::BitBlt and Dc::StretchBlt. Pixels are kept top-down, 32 bits each as
// 0xFFRRGGBB (the high byte is always 0xFF).
//
// Resource pictures: the program's built-in pictures ("DIVERS", "frames")
// are looked up by name in a registry that the program's own code fills at
// start (RegisterResourcePicture). A name that is not registered gives the
// null handle, and drawing the null handle draws nothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw_objects.h"

struct BitmapInfo {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// A bitmap of width x height (each 1..32767) with the given pixels
// (width * height values, 0x00RRGGBB, top row first; the high byte is
// ignored), or filled with fill when pixels is empty. Bad sizes or a pixel
// count that does not match give the null handle.
BitmapHandle CreateBitmapFromPixels(std::int32_t width, std::int32_t height,
                                    std::span<const std::uint32_t> pixels, ColorRef fill = 0);

// The most pixels a device-independent bitmap may ask for: 8192 x 8192 (256 MB
// as the layer keeps them), more than a full A4 page scanned at 600 dpi. A
// header asking for more is refused before anything is allocated, so a small
// picture file cannot make the program reserve gigabytes.
inline constexpr std::uint64_t DIB_PIXELS_MAX = std::uint64_t{8192} * 8192;

// A bitmap from a device-independent bitmap: info = the 40-byte info header
// (little-endian: size 40, width, height (> 0 bottom-up, < 0 top-down),
// planes 1, bit count 1/4/8/24, compression 0, ...) followed by the colour
// table (clrUsed entries, or 2^bitCount when clrUsed is 0, of 4 bytes B G R 0),
// bits = the rows, each padded to a multiple of 4 bytes. Every length is
// checked against the spans; anything inconsistent or unsupported, and more
// than DIB_PIXELS_MAX pixels, gives the null handle.
BitmapHandle CreateBitmapFromDib(std::span<const std::uint8_t> info,
                                 std::span<const std::uint8_t> bits);

// A bitmap's contents as the layer keeps them. Immutable once made.
struct BitmapData {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;  // width * height, top-down, 0xFFRRGGBB
  std::string name;                   // resource name, or empty
};

// The contents, shared (valid after the handle is deleted); null for a null
// or deleted handle. For backends.
std::shared_ptr<const BitmapData> BitmapDataOf(BitmapHandle bitmap);

// Size of the bitmap; {0, 0} for a null or deleted handle.
BitmapInfo BitmapInfoOf(BitmapHandle bitmap);

// Copies the pixels (top-down, 0xFFRRGGBB) into out; false for a null or
// deleted handle. For backends and tests.
bool BitmapPixels(BitmapHandle bitmap, std::vector<std::uint32_t>& out);

// The pixel at (x, y) as a colour, or nothing outside the bitmap / bad handle.
std::optional<ColorRef> BitmapPixel(BitmapHandle bitmap, std::int32_t x, std::int32_t y);

bool DeleteBitmap(BitmapHandle bitmap);

// ---- resource pictures --------------------------------------------------------
// Registers (or replaces) the picture name (case-insensitive) with the given
// pixels as for CreateBitmapFromPixels. False for bad sizes.
bool RegisterResourcePicture(std::string_view name, std::int32_t width, std::int32_t height,
                             std::span<const std::uint32_t> pixels);
// Removes a registered picture; bitmaps loaded from it stay valid.
void UnregisterResourcePicture(std::string_view name);
// A new bitmap with a copy of the registered picture (the caller deletes it),
// or the null handle when no picture of that name is registered.
BitmapHandle LoadResourceBitmap(std::string_view name);
