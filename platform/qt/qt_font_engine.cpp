#include "platform/qt/qt_font_engine.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/cp1252.h"
#include "platform/qt/cp1252_qt.h"

namespace {

constexpr int kDefaultEmHeight = 16;

// The cache key: every field of the description that changes the result.
std::string KeyOf(const FontDesc& d) {
  std::string key = d.face;
  for (int v : {d.height, d.width, d.weight, d.italic ? 1 : 0, d.underline ? 1 : 0,
                d.strikeout ? 1 : 0}) {
    key += '|';
    key += std::to_string(v);
  }
  return key;
}

// Codes Windows-1252 leaves to control characters: no glyph, the average width.
bool IsControl(int code) {
  const char32_t u = Cp1252ToUnicode(static_cast<unsigned char>(code));
  return u < 0x20 || (u >= 0x7F && u < 0xA0);
}

QFont BaseFont(const FontDesc& d) {
  std::string face(d.face, strnlen(d.face, FONT_FACE_MAX));
  QFont font(QStringFromCp1252(MapFontFace(face.c_str())));
  font.setStyleStrategy(QFont::PreferOutline);
  font.setHintingPreference(QFont::PreferFullHinting);
  font.setKerning(false);
  const int weight = d.weight <= 0 ? FW_NORMAL : std::min(d.weight, 1000);
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setItalic(d.italic);
  font.setUnderline(d.underline);
  font.setStrikeOut(d.strikeout);
  return font;
}

// The average character width as Windows fonts state it: the lower-case
// letters and the blank weighted by their frequency in English text (the
// classic definition of a font's average width). The font's own stated
// average would differ between Arial and its metric-compatible substitute.
int AverageCharWidth(const QFont& font) {
  static constexpr int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3,  6,  35, 20, 56,
                                       56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2,  166};
  const QFontMetricsF fm(font);
  double sum = 0;
  for (int i = 0; i < 26; ++i) sum += kWeights[i] * fm.horizontalAdvance(QChar('a' + i));
  sum += kWeights[26] * fm.horizontalAdvance(QChar(' '));
  return std::max(1, static_cast<int>(std::lround(sum / 1000.0)));
}

// The pixel size whose cell (ascent + descent) is the largest not above
// cell; 1 when even that is larger. The size stays within 1..FONT_HEIGHT_MAX,
// where the cell grows with the size. A guess scaled from a reference size
// and its neighbours usually settle it; a bisection of what is left does the
// rest, so the search ends after a bounded number of measurements whatever
// the face's metrics do (beyond some size a face's metrics stop growing, and
// a search that stepped until the cell passed its goal might never end).
int PixelSizeForCell(QFont font, int cell) {
  auto cellAt = [&font](int px) {
    font.setPixelSize(px);
    QFontMetrics fm(font);
    return fm.ascent() + fm.descent();
  };
  int fits = 1;                        // the largest size known to fit
  int tooLarge = FONT_HEIGHT_MAX + 1;  // the smallest size known not to
  auto measure = [&](int px) {
    if (px <= fits || px >= tooLarge) return;
    if (cellAt(px) <= cell) {
      fits = px;
    } else {
      tooLarge = px;
    }
  };
  constexpr int kReference = 100;
  const long long guess = static_cast<long long>(cell) * kReference / std::max(1, cellAt(kReference));
  const int first = static_cast<int>(std::clamp<long long>(guess, 1, FONT_HEIGHT_MAX));
  measure(first);
  measure(fits == first ? first + 1 : first - 1);
  while (tooLarge - fits > 1) measure(fits + (tooLarge - fits) / 2);
  return fits;
}

}  // namespace

QFont QtFontEngine::FontFor(const FontDesc& d) { return EntryFor(d).font; }

QRawFont QtFontEngine::RawFontFor(const FontDesc& d) { return EntryFor(d).raw; }

TextMetrics QtFontEngine::Metrics(const FontDesc& d) { return EntryFor(d).metrics; }

CharWidthTable QtFontEngine::CharWidths(const FontDesc& d) { return EntryFor(d).widths; }

const QtFontEngine::Entry& QtFontEngine::EntryFor(const FontDesc& asked) {
  const FontDesc d = LimitFontSize(asked);
  std::lock_guard lock(mutex_);
  const std::string key = KeyOf(d);
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;

  Entry entry;
  QFont font = BaseFont(d);
  int em;
  if (d.height < 0) {
    em = -d.height;
  } else if (d.height > 0) {
    em = PixelSizeForCell(font, d.height);
  } else {
    em = kDefaultEmHeight;
  }
  font.setPixelSize(std::max(1, em));
  if (d.width != 0) {
    const int natural = AverageCharWidth(font);
    font.setStretch(std::clamp(std::abs(d.width) * 100 / natural, 1, 4000));
  }
  QFontMetrics fm(font);
  entry.metrics.ascent = fm.ascent();
  entry.metrics.descent = fm.descent();
  entry.metrics.height = fm.ascent() + fm.descent();
  entry.metrics.internalLeading = std::max(0, entry.metrics.height - font.pixelSize());
  entry.metrics.externalLeading = std::max(0, fm.leading());
  entry.metrics.aveCharWidth = AverageCharWidth(font);
  entry.metrics.weight = d.weight <= 0 ? FW_NORMAL : d.weight;
  std::int32_t widest = 0;
  for (int code = 0; code < 256; ++code) {
    int w = IsControl(code) ? entry.metrics.aveCharWidth
                            : fm.horizontalAdvance(QChar(static_cast<char16_t>(
                                  Cp1252ToUnicode(static_cast<unsigned char>(code)))));
    entry.widths[static_cast<std::size_t>(code)] = w;
    widest = std::max(widest, w);
  }
  entry.metrics.maxCharWidth = std::max(widest, fm.maxWidth());
  entry.font = font;
  entry.raw = QRawFont::fromFont(font);
  return cache_.emplace(key, std::move(entry)).first->second;
}

QtFontEngine& TheQtFontEngine() {
  static QtFontEngine engine;
  return engine;
}

void InstallQtFontEngine() { InstallFontEngine(&TheQtFontEngine()); }
