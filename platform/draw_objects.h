#pragma once
// Drawing objects: pens, brushes and fonts, owned by the drawing layer and
// handed out as small value handles.
//
// A handle is a 32-bit id of a typed, generation-checked table: 0 is the null
// handle, and a deleted or never-issued id is refused (its lookup answers
// nothing), never dereferenced. Each kind has its own handle type, so a pen
// cannot be passed where a brush is expected. Stock objects exist for the
// whole process; deleting one does nothing. The tables are thread-safe.
//
// Bitmaps are in platform/draw_bitmaps.h; font metrics in platform/draw_fonts.h.
#include <cstdint>
#include <optional>

#include "platform/draw_types.h"

template <int Kind>
struct GdiHandle {
  std::uint32_t id = 0;
  constexpr GdiHandle() = default;
  constexpr explicit GdiHandle(std::uint32_t raw) : id(raw) {}
  constexpr explicit operator bool() const { return id != 0; }
  friend constexpr bool operator==(GdiHandle, GdiHandle) = default;
};
using PenHandle = GdiHandle<1>;
using BrushHandle = GdiHandle<2>;
using FontHandle = GdiHandle<3>;
using BitmapHandle = GdiHandle<4>;

// ---- pens -------------------------------------------------------------------
enum class PenStyle : int {
  Solid = 0,
  Dash = 1,
  Dot = 2,
  DashDot = 3,
  DashDotDot = 4,
  Null = 5,         // draws nothing
  InsideFrame = 6,  // solid; closed figures keep the whole pen inside their box
};

struct PenDesc {
  PenStyle style = PenStyle::Solid;
  int width = 1;  // pixels; 0 counts as 1
  ColorRef color = 0;
  friend bool operator==(const PenDesc&, const PenDesc&) = default;
};

// A new pen; width below 1 is taken as 1.
PenHandle CreatePen(PenStyle style, int width, ColorRef color);
// The description, or nothing for a null, deleted or unknown handle.
std::optional<PenDesc> PenOf(PenHandle pen);
// Frees the pen; answers false for a null, unknown or stock handle.
bool DeletePen(PenHandle pen);

// ---- brushes ----------------------------------------------------------------
enum class BrushStyle : int { Solid = 0, Null = 1 /* hollow: fills nothing */ };

struct BrushDesc {
  BrushStyle style = BrushStyle::Solid;
  ColorRef color = 0;
  friend bool operator==(const BrushDesc&, const BrushDesc&) = default;
};

BrushHandle CreateSolidBrush(ColorRef color);
std::optional<BrushDesc> BrushOf(BrushHandle brush);
bool DeleteBrush(BrushHandle brush);

// ---- fonts ------------------------------------------------------------------
inline constexpr int FONT_FACE_MAX = 32;  // characters of a face name, terminator included

// Weights on the 0..1000 scale; 0 means the normal weight.
inline constexpr int FW_DONTCARE = 0, FW_NORMAL = 400, FW_BOLD = 700;
// Character set, precision and quality values the program passes; they are
// accepted and kept, and do not change the result (fonts are Unicode, text
// is converted from Windows-1252).
inline constexpr int ANSI_CHARSET = 0, DEFAULT_CHARSET = 1;
inline constexpr int OUT_DEFAULT_PRECIS = 0, OUT_TT_PRECIS = 4;
inline constexpr int CLIP_DEFAULT_PRECIS = 0;
inline constexpr int DEFAULT_QUALITY = 0, DRAFT_QUALITY = 1, PROOF_QUALITY = 2;
inline constexpr int VARIABLE_PITCH = 2, FF_SWISS = 0x20;

struct FontDesc {
  // Height in pixels: negative = the em height (character height without the
  // internal leading), positive = the cell height, 0 = a default size.
  int height = 0;
  int width = 0;         // average character width in pixels; 0 = natural
  int escapement = 0;    // text direction, tenths of degrees counter-clockwise
  int orientation = 0;   // kept; glyphs follow the escapement
  int weight = FW_NORMAL;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  int charSet = DEFAULT_CHARSET;
  int outPrecision = OUT_DEFAULT_PRECIS;
  int clipPrecision = CLIP_DEFAULT_PRECIS;
  int quality = DEFAULT_QUALITY;
  int pitchAndFamily = 0;
  char face[FONT_FACE_MAX] = {};  // Windows-1252, terminated; cut to fit
  friend bool operator==(const FontDesc&, const FontDesc&) = default;
};

// Builds a description with the face copied (cut to FONT_FACE_MAX - 1).
FontDesc MakeFontDesc(int height, int width, int escapement, int orientation, int weight,
                      bool italic, bool underline, bool strikeout, int charSet, int outPrecision,
                      int clipPrecision, int quality, int pitchAndFamily, const char* face);

FontHandle CreateFontFromDesc(const FontDesc& desc);
// The argument order of the program's font creation calls.
FontHandle CreateFont(int height, int width, int escapement, int orientation, int weight,
                      int italic, int underline, int strikeout, int charSet, int outPrecision,
                      int clipPrecision, int quality, int pitchAndFamily, const char* face);
std::optional<FontDesc> FontOf(FontHandle font);
bool DeleteFont(FontHandle font);

// ---- stock objects ----------------------------------------------------------
// Always valid; what a fresh device context has selected is BlackPen,
// WhiteBrush and SystemFont.
PenHandle StockBlackPen();
PenHandle StockWhitePen();
PenHandle StockNullPen();
BrushHandle StockWhiteBrush();
BrushHandle StockBlackBrush();
BrushHandle StockNullBrush();  // hollow
FontHandle StockSystemFont();  // "Arial", em height 13, bold

// Live (created and not deleted) objects of each kind, stock objects not
// counted: for tests that check that what was made is freed.
struct GdiCounts {
  int pens = 0;
  int brushes = 0;
  int fonts = 0;
  int bitmaps = 0;
};
GdiCounts LiveGdiObjects();
