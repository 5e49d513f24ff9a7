#pragma once
// The font engine over Qt's fonts: QFont for a description, its metrics and
// the widths of the 256 Windows-1252 codes from QFontMetrics (integer
// advances; QtDc draws each glyph at the sum of the widths before it, so
// drawn text matches measured text). Installed by the application at start
// (InstallQtFontEngine). Faces go through MapFontFace (Arial -> Liberation
// Sans, ...). The average character width is the classic frequency-weighted
// average of the lower-case letters and the blank, which is what Windows
// faces state (Arial at em 12: 5), not the substitute face's own figure.
// Control codes measure as the average width and draw nothing. Results are
// cached per description; thread-safe.
#include <QFont>
#include <QRawFont>
#include <map>
#include <mutex>

#include "platform/draw_fonts.h"

class QtFontEngine final : public FontEngine {
 public:
  TextMetrics Metrics(const FontDesc& font) override;
  CharWidthTable CharWidths(const FontDesc& font) override;

  // The QFont a description stands for: the mapped face, the pixel size that
  // gives the asked em height (negative height) or cell height (positive),
  // weight, italic, underline, strikeout, the stretch that gives a non-zero
  // average width, no kerning, full hinting.
  QFont FontFor(const FontDesc& font);
  // The same font as a raw font (for drawing glyphs at exact positions).
  QRawFont RawFontFor(const FontDesc& font);

 private:
  struct Entry {
    QFont font;
    QRawFont raw;
    TextMetrics metrics;
    CharWidthTable widths{};
  };
  const Entry& EntryFor(const FontDesc& font);
  std::mutex mutex_;
  std::map<std::string, Entry> cache_;
};

// The engine installed by InstallQtFontEngine (created on first call).
QtFontEngine& TheQtFontEngine();
// Makes the Qt engine the current font engine (needs a QGuiApplication).
void InstallQtFontEngine();
