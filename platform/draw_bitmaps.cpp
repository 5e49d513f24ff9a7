/*
 * Keeps bitmaps as finished, immutable pixel arrays behind handles. The ways to create one check
 * sizes first, build a complete BitmapData and pass it to Store, which puts it in the handle
 * table; a failed build ends as the null handle. Readers go through BitmapDataOf and share the
 * data instead of locking it. Named pictures sit in a separate registry with its own mutex, and
 * loading one puts a second reference to the same pixels in the table, so no pixels are copied.
 */
#include "platform/draw_bitmaps.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "platform/draw_object_table.h"

namespace {

using BitmapRef = std::shared_ptr<const BitmapData>;

// With both sides at most 32767 the product is at most 1,073,676,289, which fits even a signed
// 32-bit integer.
constexpr std::int32_t kMaxSide = 32767;

// Built on first use, so static initialisers in other files can already create bitmaps.
GdiObjectTable<BitmapRef>& Bitmaps() {
  static GdiObjectTable<BitmapRef> table;
  return table;
}

// The mutex guards pictures, whose keys are the lower-case names made by Key.
struct Registry {
  std::mutex mutex;
  std::map<std::string, BitmapRef> pictures;
};
Registry& Resources() {
  static Registry registry;
  return registry;
}

// "DIVERS" and "divers" meet at one key. The cast to unsigned char is needed because tolower is
// undefined for negative values, which bytes above 127 can be.
std::string Key(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

bool SizeOk(std::int32_t width, std::int32_t height) {
  return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide;
}

// Builds the shared contents, or null for bad sizes or a wrong pixel count.
BitmapRef MakeData(std::int32_t width, std::int32_t height, std::span<const std::uint32_t> pixels,
                   ColorRef fill, std::string name) {
  if (!SizeOk(width, height)) return nullptr;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (!pixels.empty() && pixels.size() != count) return nullptr;
  auto data = std::make_shared<BitmapData>();
  data->width = width;
  data->height = height;
  data->name = std::move(name);
  if (pixels.empty()) {
    // The fill is split into channels and rebuilt in pixel order: red 1, green 2, blue 3 gives
    // 0xFF010203.
    const std::uint32_t rgb = 0xFF000000u | (static_cast<std::uint32_t>(RedOf(fill)) << 16) |
                              (static_cast<std::uint32_t>(GreenOf(fill)) << 8) |
                              static_cast<std::uint32_t>(BlueOf(fill));
    data->pixels.assign(count, rgb);
  } else {
    data->pixels.resize(count);
    std::transform(pixels.begin(), pixels.end(), data->pixels.begin(),
                   [](std::uint32_t p) { return p | 0xFF000000u; });
  }
  return data;
}

// Accepts null, so callers can pass the result of MakeData on unchecked.
BitmapHandle Store(BitmapRef data) {
  if (!data) return BitmapHandle{};
  return BitmapHandle(Bitmaps().Add(std::move(data)));
}

// Joins the bytes low first, whatever the machine's byte order or the alignment: 28 00 00 00 in
// hex gives 40. There is no bounds check here; the caller must have made sure that at + 3 lies
// inside b.
std::uint32_t LoadU32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t LoadU16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t PackBgr(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
  return 0xFF000000u | (static_cast<std::uint32_t>(red) << 16) |
         (static_cast<std::uint32_t>(green) << 8) | blue;
}

}  // namespace

int LiveBitmapObjects() { return Bitmaps().Live(); }

BitmapHandle CreateBitmapFromPixels(std::int32_t width, std::int32_t height,
                                    std::span<const std::uint32_t> pixels, ColorRef fill) {
  return Store(MakeData(width, height, pixels, fill, {}));
}

BitmapHandle CreateBitmapFromDib(std::span<const std::uint8_t> info,
                                 std::span<const std::uint8_t> bits) {
  constexpr std::size_t kHeaderSize = 40;
  // Must come before the loads below, which read up to byte 35.
  if (info.size() < kHeaderSize) return BitmapHandle{};
  const std::uint32_t headerSize = LoadU32(info, 0);
  // A stored width above 2147483647 turns negative here and is refused by SizeOk.
  const auto width = static_cast<std::int32_t>(LoadU32(info, 4));
  const auto rawHeight = static_cast<std::int32_t>(LoadU32(info, 8));
  const std::uint16_t planes = LoadU16(info, 12);
  const std::uint16_t bitCount = LoadU16(info, 14);
  const std::uint32_t compression = LoadU32(info, 16);
  const std::uint32_t clrUsed = LoadU32(info, 32);
  // A header longer than 40 bytes is accepted if it fits in info; its extra bytes are skipped,
  // because the colour table is read from headerSize on.
  if (headerSize < kHeaderSize || headerSize > info.size() || planes != 1 || compression != 0)
    return BitmapHandle{};
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
    return BitmapHandle{};
  // INT32_MIN has no positive counterpart, so negating it below would overflow.
  if (rawHeight == INT32_MIN) return BitmapHandle{};
  const bool topDown = rawHeight < 0;
  const std::int32_t height = topDown ? -rawHeight : rawHeight;
  if (!SizeOk(width, height)) return BitmapHandle{};
  // SizeOk alone would let 32767 x 32767 through, about 16 times this limit.
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > DIB_PIXELS_MAX)
    return BitmapHandle{};

  // Colour table.
  std::vector<std::uint32_t> palette;
  if (bitCount <= 8) {
    const std::uint32_t maxColors = 1u << bitCount;
    const std::uint32_t colors = clrUsed == 0 ? maxColors : clrUsed;
    if (colors > maxColors) return BitmapHandle{};
    // The subtraction cannot wrap, since headerSize was checked against info.size() above.
    if (info.size() - headerSize < static_cast<std::size_t>(colors) * 4) return BitmapHandle{};
    // Filled up to 2^bitCount entries with opaque black, so every index the pixel bits can form is
    // valid. With 4 bits and 10 colours, indexes 10 to 15 give black.
    palette.resize(maxColors, 0xFF000000u);
    for (std::uint32_t i = 0; i < colors; ++i) {
      const std::size_t at = headerSize + i * 4;
      palette[i] = PackBgr(info[at], info[at + 1], info[at + 2]);
    }
  }

  // Rounds the row's bits up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) /
  // 32 = 4 units, 16 bytes. Width is at least 1, so stride is never 0 in the division below.
  const std::size_t stride = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
  // Dividing instead of multiplying avoids overflow. The last row needs its padding bytes too.
  if (bits.size() / stride < static_cast<std::size_t>(height)) return BitmapHandle{};

  auto data = std::make_shared<BitmapData>();
  data->width = width;
  data->height = height;
  data->pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::int32_t row = 0; row < height; ++row) {
    // Bottom-up files store the lowest row first: with height 3, row 0 lands at y = 2.
    const std::int32_t y = topDown ? row : height - 1 - row;
    const std::uint8_t* src = bits.data() + static_cast<std::size_t>(row) * stride;
    std::uint32_t* dst = data->pixels.data() + static_cast<std::size_t>(y) * width;
    for (std::int32_t x = 0; x < width; ++x) {
      switch (bitCount) {
        // The leftmost pixel is the highest bit: x = 9 reads byte 1 shifted right by 6.
        case 1: dst[x] = palette[(src[x >> 3] >> (7 - (x & 7))) & 1]; break;
        // Even x takes the high half of the byte, odd x the low half.
        case 4: dst[x] = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF]; break;
        case 8: dst[x] = palette[src[x]]; break;
        case 24: dst[x] = PackBgr(src[3 * x], src[3 * x + 1], src[3 * x + 2]); break;
        // 32 bits: the fourth byte is ignored and the pixel becomes opaque.
        default: dst[x] = PackBgr(src[4 * x], src[4 * x + 1], src[4 * x + 2]); break;
      }
    }
  }
  return Store(std::move(data));
}

std::shared_ptr<const BitmapData> BitmapDataOf(BitmapHandle bitmap) {
  auto data = Bitmaps().Get(bitmap.id);
  return data ? *data : nullptr;
}

BitmapInfo BitmapInfoOf(BitmapHandle bitmap) {
  auto data = BitmapDataOf(bitmap);
  if (!data) return BitmapInfo{};
  return BitmapInfo{data->width, data->height};
}

// On false, out keeps its former contents.
bool BitmapPixels(BitmapHandle bitmap, std::vector<std::uint32_t>& out) {
  auto data = BitmapDataOf(bitmap);
  if (!data) return false;
  out = data->pixels;
  return true;
}

std::optional<ColorRef> BitmapPixel(BitmapHandle bitmap, std::int32_t x, std::int32_t y) {
  auto data = BitmapDataOf(bitmap);
  if (!data || x < 0 || y < 0 || x >= data->width || y >= data->height) return std::nullopt;
  const std::uint32_t p = data->pixels[static_cast<std::size_t>(y) * data->width + x];
  return Rgb((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// Drops only the table's reference; the pixels are freed when the last holder, such as the
// registry or a reader, lets go.
bool DeleteBitmap(BitmapHandle bitmap) { return Bitmaps().Remove(bitmap.id); }

bool RegisterResourcePicture(std::string_view name, std::int32_t width, std::int32_t height,
                             std::span<const std::uint32_t> pixels) {
  // Built before the lock is taken, so copying pixels does not hold up other users of the
  // registry. A failure leaves an earlier picture of this name in place.
  BitmapRef data = MakeData(width, height, pixels, 0, std::string(name));
  if (!data) return false;
  Registry& registry = Resources();
  std::lock_guard lock(registry.mutex);
  // Replacing affects later loads only; bitmaps already loaded keep the old data.
  registry.pictures[Key(name)] = std::move(data);
  return true;
}

void UnregisterResourcePicture(std::string_view name) {
  Registry& registry = Resources();
  std::lock_guard lock(registry.mutex);
  registry.pictures.erase(Key(name));
}

BitmapHandle LoadResourceBitmap(std::string_view name) {
  BitmapRef data;
  {
    Registry& registry = Resources();
    std::lock_guard lock(registry.mutex);
    auto it = registry.pictures.find(Key(name));
    if (it == registry.pictures.end()) return BitmapHandle{};
    // Only the reference is taken under the lock, which is released before Store works on the
    // handle table.
    data = it->second;
  }
  return Store(std::move(data));
}
