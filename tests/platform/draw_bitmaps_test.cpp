/*
 * Builds small device-independent bitmaps byte by byte and checks which pixels come out, or that
 * creation is refused. DibInfo writes the header and colour table, the test supplies the stored
 * rows, and CreateBitmapFromDib turns both into a handle that BitmapPixel reads with y counted
 * from the top. The later tests cover bitmaps made from plain pixel values and pictures registered
 * by name. Bitmaps are deleted at the end of their scope, and a registered picture has to be
 * unregistered separately because the registry outlives the test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/draw_bitmaps.h"

namespace {

// Writes v low byte first, the byte order of the header fields: 40000 (0x9C40) becomes 40 9C 00 00
// in hex. The vector is not grown, so at + 4 must lie within it.
void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A 40-byte info header followed by the colour table.
std::vector<std::uint8_t> DibInfo(std::int32_t width, std::int32_t height, int bitCount,
                                  std::uint32_t clrUsed,
                                  const std::vector<std::uint32_t>& colors = {}) {
  std::vector<std::uint8_t> info(40 + colors.size() * 4);
  PutU32(info, 0, 40);
  PutU32(info, 4, static_cast<std::uint32_t>(width));
  // A negative height goes in as its two's complement, so -2 is stored as 0xFFFFFFFE and reads
  // back as -2. The sign is what marks a top-down picture.
  PutU32(info, 8, static_cast<std::uint32_t>(height));
  info[12] = 1;
  // The field is two bytes wide, but only the low one is written. That is enough for the depths
  // used here, and the high byte stays 0 from the vector's construction.
  info[14] = static_cast<std::uint8_t>(bitCount);
  PutU32(info, 32, clrUsed);
  for (std::size_t i = 0; i < colors.size(); ++i) PutU32(info, 40 + i * 4, colors[i]);  // 0x00RRGGBB = B G R 0
  return info;
}

// Deletes its bitmap at the end of the scope, also when a failed ASSERT leaves the test early. Do
// not copy it: both copies would delete the same handle.
struct BitmapDeleter {
  BitmapHandle handle;
  ~BitmapDeleter() { DeleteBitmap(handle); }
};

}  // namespace

TEST(DrawBitmaps, A24BitBottomUpDibHasPaddedRowsAndItsLastRowOnTop) {
  // 3 x 2 pixels: rows of 9 bytes padded to 12, 24 bytes in all. The first
  // stored row is the bottom one.
  const auto info = DibInfo(3, 2, 24, 0);
  std::vector<std::uint8_t> bits = {
      0, 0, 255, 0, 255, 0, 255, 0, 0, 0xEE, 0xEE, 0xEE,   // bottom: red green blue
      255, 255, 255, 0, 0, 0, 10, 20, 30, 0xEE, 0xEE, 0xEE  // top: white black (30,20,10)
  };
  BitmapDeleter bmp{CreateBitmapFromDib(info, bits)};
  ASSERT_TRUE(bmp.handle);
  EXPECT_EQ(BitmapInfoOf(bmp.handle).width, 3);
  EXPECT_EQ(BitmapInfoOf(bmp.handle).height, 2);
  EXPECT_EQ(*BitmapPixel(bmp.handle, 0, 0), Rgb(255, 255, 255));
  EXPECT_EQ(*BitmapPixel(bmp.handle, 1, 0), Rgb(0, 0, 0));
  // Stored pixels are blue, green, red, so the bytes 10, 20, 30 read as Rgb(30, 20, 10).
  EXPECT_EQ(*BitmapPixel(bmp.handle, 2, 0), Rgb(30, 20, 10));
  EXPECT_EQ(*BitmapPixel(bmp.handle, 0, 1), Rgb(255, 0, 0));
  EXPECT_EQ(*BitmapPixel(bmp.handle, 1, 1), Rgb(0, 255, 0));
  EXPECT_EQ(*BitmapPixel(bmp.handle, 2, 1), Rgb(0, 0, 255));
  // Columns run from 0 to 2; x = 3 is one past the row and gives no pixel instead of a padding
  // byte.
  EXPECT_FALSE(BitmapPixel(bmp.handle, 3, 0));
}

TEST(DrawBitmaps, PalettedDibsReadTheirColourTable) {
  struct Case {
    int bitCount;
    std::uint32_t clrUsed;
    std::vector<std::uint8_t> row;  // one padded row of a 9 x 1 picture
  };
  const std::vector<std::uint32_t> colors = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  // Pixels 0,1,2,3,0,1,2,3,1 at 4 and 8 bits; 0,1,0,1,... at 1 bit.
  const Case cases[] = {
      {8, 4, {0, 1, 2, 3, 0, 1, 2, 3, 1, 0, 0, 0}},
      {4, 4, {0x01, 0x23, 0x01, 0x23, 0x10, 0, 0, 0}},
      {1, 2, {0x55, 0x00, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bitCount);
    // The table is cut to the number of colours the header announces, so the 1-bit case carries
    // only black and red.
    std::vector<std::uint32_t> table(colors.begin(), colors.begin() + c.clrUsed);
    const auto info = DibInfo(9, 1, c.bitCount, c.clrUsed, table);
    BitmapDeleter bmp{CreateBitmapFromDib(info, c.row)};
    ASSERT_TRUE(bmp.handle);
    for (int x = 0; x < 9; ++x) {
      // The leftmost pixel sits in the highest bits: byte 0x23 at 4 bits is pixels 2 and 3, and
      // 0x55 at 1 bit is 0,1,0,1,0,1,0,1. At 4 and 8 bits the ninth pixel breaks the cycle with
      // index 1 where 8 % 4 would give 0, so a reader that stops after eight pixels or wraps round
      // is noticed.
      const int index = c.bitCount == 1 ? (x % 2) : (x == 8 ? 1 : x % 4);
      const std::uint32_t rgb = colors[static_cast<std::size_t>(index)];
      EXPECT_EQ(*BitmapPixel(bmp.handle, x, 0),
                Rgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF))
          << "x=" << x;
    }
  }
}

TEST(DrawBitmaps, ATopDownDibKeepsItsFirstRowOnTop) {
  const auto info = DibInfo(1, -2, 24, 0);
  // One 24-bit pixel takes 3 bytes and is padded to 4, so two rows make 8 bytes.
  std::vector<std::uint8_t> bits = {0, 0, 255, 0, 255, 0, 0, 0};  // red, then blue
  BitmapDeleter bmp{CreateBitmapFromDib(info, bits)};
  ASSERT_TRUE(bmp.handle);
  EXPECT_EQ(*BitmapPixel(bmp.handle, 0, 0), Rgb(255, 0, 0));
  EXPECT_EQ(*BitmapPixel(bmp.handle, 0, 1), Rgb(0, 0, 255));
}

TEST(DrawBitmaps, InconsistentDibsAreRefused) {
  const std::vector<std::uint8_t> enough(64, 0);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> info;
    std::vector<std::uint8_t> bits;
  };
  // The header is taken by value, so each case alters its own copy and the shared good header
  // stays intact for the next one.
  auto withField = [](std::vector<std::uint8_t> info, std::size_t at, std::uint32_t v) {
    PutU32(info, at, v);
    return info;
  };
  // The base is valid and needs 2 rows of 12 bytes, 24 in all. That makes 23 bytes exactly one too
  // few, and a header with a single altered field is refused for the sake of that field wherever
  // 64 bytes still cover the picture.
  const auto good = DibInfo(3, 2, 24, 0);
  const Case cases[] = {
      {"short header", std::vector<std::uint8_t>(good.begin(), good.begin() + 39), enough},
      {"header size not 40", withField(good, 0, 12), enough},
      {"bits one byte short", good, std::vector<std::uint8_t>(23, 0)},
      {"zero width", withField(good, 4, 0), enough},
      {"compressed", withField(good, 16, 1), enough},
      {"16 bits per pixel", [&] { auto i = good; i[14] = 16; return i; }(), enough},
      {"colour table missing", DibInfo(2, 2, 8, 4), enough},
      {"more colours than the bit count allows", DibInfo(2, 2, 1, 3, {0, 0, 0}), enough},
      {"height of INT32_MIN", withField(good, 8, 0x80000000u), enough},
      {"wider than the layer keeps", withField(good, 4, 40000), enough},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(CreateBitmapFromDib(c.info, c.bits)) << c.what;
  }
}

// A header asking for more than DIB_PIXELS_MAX pixels is refused although
// its bits are all there (one bit per pixel takes a 32nd of what the layer
// would have to allocate); a picture below the limit is taken.
TEST(DrawBitmaps, ADibOfMoreThanTheMostPixelsIsRefused) {
  constexpr std::int32_t side = 8192;
  // Ties the side to the limit: if DIB_PIXELS_MAX changes, this stops compiling instead of letting
  // the sizes below miss the boundary.
  static_assert(std::uint64_t{side} * side == DIB_PIXELS_MAX);
  // Rows are rounded up to 32 bits: (8193 + 31) / 32 * 4 = 1028 bytes, times 8193 rows. This one
  // buffer covers all three pictures, so missing bits cannot be the reason for a refusal.
  const std::vector<std::uint8_t> bits(static_cast<std::size_t>((side + 1 + 31) / 32 * 4) * (side + 1), 0);
  const std::vector<std::uint32_t> palette{0x000000, 0xFFFFFF};
  EXPECT_FALSE(CreateBitmapFromDib(DibInfo(side + 1, side, 1, 2, palette), bits));
  // The limit counts rows by magnitude, so a top-down picture with one row too many is refused
  // just like one with a column too many.
  EXPECT_FALSE(CreateBitmapFromDib(DibInfo(side, -(side + 1), 1, 2, palette), bits));
  BitmapDeleter below{CreateBitmapFromDib(DibInfo(side - 1, 64, 1, 2, palette), bits)};
  EXPECT_TRUE(below.handle);
}

TEST(DrawBitmaps, PixelBitmapsCheckTheirSizeAndCount) {
  EXPECT_FALSE(CreateBitmapFromPixels(0, 5, {}));
  const std::vector<std::uint32_t> three(3, 0);
  EXPECT_FALSE(CreateBitmapFromPixels(2, 2, three));
  // With no pixels given, the bitmap is filled with the colour in the last argument. A non-empty
  // list must match the size, which is why 3 values for 2 x 2 were refused above.
  BitmapDeleter filled{CreateBitmapFromPixels(2, 2, {}, Rgb(1, 2, 3))};
  EXPECT_EQ(*BitmapPixel(filled.handle, 1, 1), Rgb(1, 2, 3));
}

TEST(DrawBitmaps, AMissingResourcePictureGivesTheNullHandle) {
  EXPECT_FALSE(LoadResourceBitmap("no-such-picture"));
  EXPECT_EQ(BitmapInfoOf(BitmapHandle{}).width, 0);
}

TEST(DrawBitmaps, ResourcePicturesAreFoundByNameInAnyCase) {
  const std::vector<std::uint32_t> pixels = {0x112233, 0x445566};
  ASSERT_TRUE(RegisterResourcePicture("TestSheet", 2, 1, pixels));
  BitmapDeleter bmp{LoadResourceBitmap("testsheet")};
  ASSERT_TRUE(bmp.handle);
  EXPECT_EQ(*BitmapPixel(bmp.handle, 1, 0), Rgb(0x44, 0x55, 0x66));
  // The lookup ignores case, but the bitmap keeps the spelling used at registration.
  EXPECT_EQ(BitmapDataOf(bmp.handle)->name, "TestSheet");
  UnregisterResourcePicture("TESTSHEET");
  EXPECT_FALSE(LoadResourceBitmap("TestSheet"));
  EXPECT_TRUE(BitmapPixel(bmp.handle, 0, 0)) << "a loaded bitmap outlives its registration";
}
