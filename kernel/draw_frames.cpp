#include "kernel/draw_frames.h"

#include <algorithm>
#include <vector>

#include "kernel/kernel.h"
#include "platform/draw_bitmaps.h"
#include "platform/draw_dc.h"

namespace {

struct FrameStyle {
  int border;  // b
  int rowY;    // top of the style's row in the picture
};

constexpr FrameStyle kStyles[FRAME_STYLES] = {
    {2, 0}, {3, 14}, {2, 30}, {2, 44}, {3, 58}, {4, 74}, {4, 92}, {5, 110},
};

// ---- the program's own picture -------------------------------------------------

constexpr ColorRef kBlack = Rgb(0, 0, 0);
constexpr ColorRef kDark = Rgb(128, 128, 128);
constexpr ColorRef kFace = Rgb(192, 192, 192);
constexpr ColorRef kLight = Rgb(223, 223, 223);
constexpr ColorRef kWhite = Rgb(255, 255, 255);
constexpr ColorRef kFocus = Rgb(0, 0, 160);
constexpr ColorRef kMarked = Rgb(224, 160, 0);
constexpr ColorRef kMandatory = Rgb(255, 0, 0);

// Colours of one ring of a frame: the top and left sides, and the bottom and
// right sides.
struct Ring {
  ColorRef topLeft;
  ColorRef bottomRight;
};

constexpr int kMaxBorder = 5;

// The rings of each style from the outside in; raised styles are lit from
// the top left, sunken ones from the bottom right.
struct StyleLook {
  bool raised;
  Ring rings[kMaxBorder];
};

constexpr StyleLook kLooks[FRAME_STYLES] = {
    {false, {{kDark, kWhite}, {kBlack, kLight}}},                                   // 0 sunken
    {true, {{kLight, kBlack}, {kWhite, kDark}, {kFace, kFace}}},                    // 1 raised
    {false, {{kBlack, kBlack}, {kWhite, kLight}}},                                  // 2 flat
    {true, {{kLight, kBlack}, {kWhite, kDark}}},                                    // 3 raised
    {false, {{kDark, kWhite}, {kBlack, kLight}, {kFace, kFace}}},                   // 4 sunken
    {true, {{kLight, kBlack}, {kWhite, kDark}, {kFace, kFace}, {kFace, kFace}}},    // 5 raised
    {true, {{kDark, kWhite}, {kWhite, kDark}, {kFace, kFace}, {kFace, kFace}}},     // 6 etched
    {false,
     {{kBlack, kBlack}, {kDark, kWhite}, {kBlack, kLight}, {kFace, kFace}, {kFace, kFace}}},  // 7
};

// The ring colours of a style in one variant: 0 pressed (raised styles
// turn sunken) or focused (the others get a focus ring), 1 normal, 2 pressed
// with a black ring, 3 marked (raised: black ring, others: amber), 4
// mandatory and empty (red ring).
Ring VariantRing(int style, int variant, int ring) {
  const StyleLook& look = kLooks[style];
  Ring r = look.rings[ring];
  const bool swap = (variant == 0 && look.raised) || variant == 2;
  if (swap) std::swap(r.topLeft, r.bottomRight);
  if (ring == 0) {
    ColorRef outer = r.topLeft;
    bool recolour = true;
    switch (variant) {
      case 0: recolour = !look.raised; outer = kFocus; break;
      case 2: outer = kBlack; break;
      case 3: outer = look.raised ? kBlack : kMarked; break;
      case 4: outer = kMandatory; break;
      default: recolour = false; break;
    }
    if (recolour) r = {outer, outer};
  }
  return r;
}

// Converts a colour to the bitmap pixel form 0x00RRGGBB.
std::uint32_t PixelOf(ColorRef c) {
  const auto r = static_cast<std::uint32_t>(RedOf(c));
  const auto g = static_cast<std::uint32_t>(GreenOf(c));
  const auto b = static_cast<std::uint32_t>(BlueOf(c));
  return (r << 16) | (g << 8) | b;
}

}  // namespace

int FrameBorderWidth(int style) {
  return style >= 0 && style < FRAME_STYLES ? kStyles[style].border : 0;
}

int FrameRowY(int style) { return style >= 0 && style < FRAME_STYLES ? kStyles[style].rowY : -1; }

ColorRef FramesPicturePixel(int x, int y) {
  for (int style = 0; style < FRAME_STYLES; ++style) {
    const int b = kStyles[style].border;
    const int cell = 2 * b + FRAME_PIECE;
    const int cy = y - kStyles[style].rowY;
    if (cy < 0 || cy >= cell) continue;
    const int variant = x / cell;
    if (x < 0 || variant >= FRAME_VARIANTS) return kFace;
    const int cx = x - variant * cell;
    const int ring = std::min({cx, cy, cell - 1 - cx, cell - 1 - cy});
    if (ring >= b) return kFace;  // the cell's inside is never copied
    const int far = cell - 1 - ring;  // the ring's bottom row and right column
    const bool topLeft = (cy == ring && cx < far) || (cx == ring && cy < far);
    const Ring colours = VariantRing(style, variant, ring);
    return topLeft ? colours.topLeft : colours.bottomRight;
  }
  return kFace;
}

bool RegisterFramesPicture() {
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(FRAMES_PICTURE_WIDTH) * FRAMES_PICTURE_HEIGHT);
  for (int y = 0; y < FRAMES_PICTURE_HEIGHT; ++y) {
    for (int x = 0; x < FRAMES_PICTURE_WIDTH; ++x) {
      pixels.push_back(PixelOf(FramesPicturePixel(x, y)));
    }
  }
  return RegisterResourcePicture(FRAMES_PICTURE_NAME, FRAMES_PICTURE_WIDTH, FRAMES_PICTURE_HEIGHT,
                                 pixels);
}

// ---- drawing ---------------------------------------------------------------------

int DrawFrameStyleFrom(BitmapHandle frames, Dc* dc, const Rect32* rect, int style, int variant) {
  const int b = FrameBorderWidth(style);
  if (variant == -1 || b == 0) return b;
  if (dc == nullptr || rect == nullptr || variant < 0) return 0;
  const int cell = 2 * b + FRAME_PIECE;
  const int sx = variant * cell;
  const int sy = kStyles[style].rowY;
  const BitmapInfo picture = BitmapInfoOf(frames);
  if (sx + cell > picture.width || sy + cell > picture.height) return 0;  // also: no picture

  const int left = rect->left, top = rect->top, right = rect->right, bottom = rect->bottom;
  const int far = b + FRAME_PIECE;  // offset of the far corner and edge pieces in the cell
  auto piece = [&](int x, int y, int w, int h, int fromX, int fromY) {
    dc->BitBlt(x, y, w, h, frames, fromX, fromY, RasterOp::SrcCopy);
  };

  piece(left, top, b, b, sx, sy);
  piece(right - b, top, b, b, sx + far, sy);
  piece(left, bottom - b, b, b, sx, sy + far);
  piece(right - b, bottom - b, b, b, sx + far, sy + far);

  const int innerWidth = right - left - 2 * b;
  for (int x = 0; x < innerWidth; x += FRAME_PIECE) {
    const int w = std::min(FRAME_PIECE, innerWidth - x);
    piece(left + b + x, top, w, b, sx + b, sy);
    piece(left + b + x, bottom - b, w, b, sx + b, sy + far);
  }
  const int innerHeight = bottom - top - 2 * b;
  for (int y = 0; y < innerHeight; y += FRAME_PIECE) {
    const int h = std::min(FRAME_PIECE, innerHeight - y);
    piece(left, top + b + y, b, h, sx, sy + b);
    piece(right - b, top + b + y, b, h, sx + far, sy + b);
  }
  return b;
}

int DrawFrameStyle(Dc* dc, const Rect32* rect, int style, int variant) {
  const BitmapHandle frames = g_kernel != nullptr ? g_kernel->framesBitmap : BitmapHandle{};
  return DrawFrameStyleFrom(frames, dc, rect, style, variant);
}
