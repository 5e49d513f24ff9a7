#pragma once
// Font measuring: text metrics and the widths of the 256 Windows-1252 codes
// of a font, answered by one process-wide font engine.
//
// The application installs the Qt engine (platform/qt/qt_font_engine.h),
// which measures the real faces; until then, and in headless tests, the
// built-in headless engine answers deterministic metrics derived only from
// the description (see HeadlessFontEngine), so results never depend on the
// fonts of the machine.
//
// Face names: the program's forms name Windows faces. MapFontFace turns
//   "Arial"           -> "Liberation Sans"
//   "Times New Roman" -> "Liberation Serif"
//   "Courier New"     -> "Liberation Mono"
// (case-insensitive), the metric-compatible faces of fonts-liberation, so
// texts measure and wrap as the forms were laid out. Other names pass
// through unchanged and the font system picks its nearest face.
//
// Sizes: heights and widths come from form data (font lists, the zoom), so
// every engine first limits them (LimitFontSize): a font is at most
// FONT_HEIGHT_MAX pixels high and FONT_WIDTH_MAX wide, which is a third of an
// A4 page's width at the highest zoom and far beyond any real text, and keeps
// every size the engines compute well inside the range of their arithmetic.
#include <array>
#include <cstdint>

#include "platform/draw_objects.h"

struct TextMetrics {
  std::int32_t height = 0;            // cell height: ascent + descent
  std::int32_t ascent = 0;            // cell top to baseline
  std::int32_t descent = 0;           // baseline to cell bottom
  std::int32_t internalLeading = 0;   // cell height less the em height
  std::int32_t externalLeading = 0;
  std::int32_t aveCharWidth = 0;
  std::int32_t maxCharWidth = 0;
  std::int32_t weight = 0;
  friend bool operator==(const TextMetrics&, const TextMetrics&) = default;
};

// Advance widths in pixels of the codes 0..255 (Windows-1252), for text
// running along the font's escapement.
using CharWidthTable = std::array<std::int32_t, 256>;

// The largest height (em or cell) and average width, in pixels, a font takes;
// larger values, of either sign, are measured and drawn at the limit.
inline constexpr int FONT_HEIGHT_MAX = 10000;
inline constexpr int FONT_WIDTH_MAX = 10000;

// The description with its height and width limited to those ranges (the
// sign kept, INT_MIN included); every other field unchanged. Each engine
// measures the limited description.
FontDesc LimitFontSize(const FontDesc& font);

class FontEngine {
 public:
  virtual ~FontEngine() = default;
  virtual TextMetrics Metrics(const FontDesc& font) = 0;
  virtual CharWidthTable CharWidths(const FontDesc& font) = 0;
};

// Deterministic metrics for headless runs. With e the em height (-height for
// a negative height; for a positive cell height c, e = c - c / 6; 16 for 0):
//   internal leading = e / 5 (for a positive height: c - e), cell = e + leading,
//   ascent = cell - cell / 5, descent = cell / 5, external leading 0;
//   widths: base b = max(1, e / 2) for lower-case letters, digits and others;
//   upper-case letters max(1, e * 2 / 3); "ijlI.,:;'!|" and the codes 0..31
//   max(1, e * 3 / 10); "mwMW@" max(1, e * 9 / 10); blank max(1, e / 4);
//   a weight of 600 or more adds 1 to every width; a non-zero width w scales
//   every width by w / b (rounded, at least 1); aveCharWidth = the width of
//   'x', maxCharWidth = the largest width.
class HeadlessFontEngine final : public FontEngine {
 public:
  TextMetrics Metrics(const FontDesc& font) override;
  CharWidthTable CharWidths(const FontDesc& font) override;
};

// The current engine; the headless one until another is installed.
FontEngine& CurrentFontEngine();
// Installs engine (not owned; it must outlive its use) or, with nullptr, the
// headless engine again. Answers the previous one.
FontEngine* InstallFontEngine(FontEngine* engine);

// Measures a font handle with the current engine; a null or deleted handle
// is measured as the stock system font.
TextMetrics MetricsOfFont(FontHandle font);
CharWidthTable CharWidthsOfFont(FontHandle font);

// The face to ask the font system for (see the mapping above); the answer is
// face itself when no mapping applies. Never null.
const char* MapFontFace(const char* face);
