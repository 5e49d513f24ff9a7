/*
 * Measures fonts through one replaceable engine and supplies a built-in one that works from the
 * description alone. A handle is first resolved to a description, then passed to the engine
 * installed at that moment. The installed pointer is atomic, so engines can be swapped while other
 * threads measure, but a replaced engine must outlive calls already using it.
 */
#include "platform/draw_fonts.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

HeadlessFontEngine& Headless() {
  static HeadlessFontEngine engine;
  return engine;
}

std::atomic<FontEngine*>& Installed() {
  static std::atomic<FontEngine*> engine{nullptr};
  return engine;
}

// The em height of the headless metrics, at most kMaxEm: heights come from
// form data, and the widths below multiply the em.
constexpr int kMaxEm = 1 << 20;
// The limit is tested before negating because -INT_MIN does not fit an int. A cell height of 13
// gives 13 - 13 / 6 = 11.
int EmHeight(const FontDesc& font) {
  if (font.height < 0) return font.height < -kMaxEm ? kMaxEm : -font.height;
  if (font.height > 0) return std::clamp(font.height - font.height / 6, 1, kMaxEm);
  return 16;
}

// strchr also matches the terminating NUL, so code 0 is excluded first.
bool IsOneOf(unsigned char c, const char* set) {
  return c != 0 && std::strchr(set, c) != nullptr;
}

FontDesc DescOrSystem(FontHandle font) {
  if (auto desc = FontOf(font)) return *desc;
  return *FontOf(StockSystemFont());
}

}  // namespace

TextMetrics HeadlessFontEngine::Metrics(const FontDesc& font) {
  TextMetrics m;
  const int em = EmHeight(font);
  m.internalLeading = font.height > 0 ? font.height - em : em / 5;
  m.height = em + m.internalLeading;
  m.descent = m.height / 5;
  m.ascent = m.height - m.descent;
  m.externalLeading = 0;
  const CharWidthTable widths = CharWidths(font);
  m.aveCharWidth = widths['x'];
  m.maxCharWidth = *std::max_element(widths.begin(), widths.end());
  m.weight = font.weight == 0 ? FW_NORMAL : font.weight;
  return m;
}

CharWidthTable HeadlessFontEngine::CharWidths(const FontDesc& font) {
  const int em = EmHeight(font);
  // Divides the scaled widths below, so it must not be 0, which em / 2 is for an em of 1.
  const int base = std::max(1, em / 2);
  const int bold = font.weight >= 600 ? 1 : 0;
  CharWidthTable widths{};
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<unsigned char>(code);
    int w;
    // 'I', 'M' and 'W' must be tested before the range of capitals, which would otherwise take
    // them.
    if (c == ' ') {
      w = std::max(1, em / 4);
    } else if (c < 32 || IsOneOf(c, "ijlI.,:;'!|")) {
      w = std::max(1, em * 3 / 10);
    } else if (IsOneOf(c, "mwMW@")) {
      w = std::max(1, em * 9 / 10);
    } else if (c >= 'A' && c <= 'Z') {
      w = std::max(1, em * 2 / 3);
    } else {
      w = base;
    }
    w += bold;
    // The bold pixel is scaled too: em 20, bold, width 5 makes 'x' 11 * 5 / 10 = 5.5, rounded to
    // 6.
    if (font.width != 0) {
      w = std::max(1, static_cast<int>(std::lround(static_cast<double>(w) *
                                                   std::abs(static_cast<double>(font.width)) / base)));
    }
    widths[code] = w;
  }
  return widths;
}

FontEngine& CurrentFontEngine() {
  FontEngine* engine = Installed().load();
  return engine ? *engine : Headless();
}

FontEngine* InstallFontEngine(FontEngine* engine) {
  FontEngine* previous = Installed().exchange(engine);
  // Never null, so the answer can be passed back later to restore the previous engine.
  return previous ? previous : &Headless();
}

TextMetrics MetricsOfFont(FontHandle font) { return CurrentFontEngine().Metrics(DescOrSystem(font)); }

CharWidthTable CharWidthsOfFont(FontHandle font) {
  return CurrentFontEngine().CharWidths(DescOrSystem(font));
}

const char* MapFontFace(const char* face) {
  struct Mapping {
    const char* from;
    const char* to;
  };
  static constexpr Mapping kMappings[] = {
      {"Arial", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},
  };
  if (!face) return "";
  for (const Mapping& m : kMappings) {
    if (strcasecmp(face, m.from) == 0) return m.to;
  }
  return face;
}
