#include "records/font_list.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "records/property_table.h"
#include "records/record_io.h"
#include "foundation/replace_file.h"
#include "foundation/text_helpers.h"
#include "platform/draw_fonts.h"
#include "platform/paths.h"

namespace {

constexpr std::uint16_t TAG_COUNT = 1;
constexpr std::uint16_t TAG_FIRST_DESCRIPTION = 2;

// The character set, precisions, quality and family every list font is
// created with.
constexpr int kCharSet = DEFAULT_CHARSET;
constexpr int kOutPrecision = OUT_TT_PRECIS;
constexpr int kClipPrecision = CLIP_DEFAULT_PRECIS;
constexpr int kQuality = PROOF_QUALITY;
constexpr int kPitchAndFamily = 0;

int ClampToInt(long long value) {
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// atoi of the text up to the next comma (a number too large for an int is
// held at its limit); *p moves behind that comma, or to the end.
int ReadNumber(const char** p) {
  const char* s = *p;
  const long long value = std::strtoll(s, nullptr, 10);
  const char* comma = std::strchr(s, ',');
  *p = comma != nullptr ? comma + 1 : s + std::strlen(s);
  return ClampToInt(value);
}

int CountInRange(long value) { return static_cast<int>(std::clamp<long>(value, 0, FONT_LIST_MAX)); }

// The checked path of a font list file below the program folder; false when
// the name is refused.
bool FontFilePath(const char* fileName, std::string* path) {
  return fileName != nullptr && TranslateConfinedPath(fileName, path) == PathCheck::Ok;
}

}  // namespace

bool ParseFontDescription(const char* text, FontSpec* font) {
  *font = FontSpec{};
  if (text == nullptr || text[0] != '\'') return false;
  const char* p = text + 1;
  std::size_t n = 0;
  while (*p != '\0' && *p != '\'') {
    if (*p == '\\') {
      ++p;  // the next character stands for itself
      if (*p == '\0') break;
    }
    if (n < sizeof font->face - 1) font->face[n++] = *p;
    ++p;
  }
  font->face[n] = '\0';
  if (*p == '\'') {
    ++p;
    if (*p != '\0') ++p;  // the separator after the closing quote
  }
  int* numbers[11] = {&font->r,           &font->g,      &font->b,      &font->height,
                      &font->width,       &font->escapement, &font->orientation, &font->weight,
                      &font->italic,      &font->underline,  &font->strikeout};
  for (int* number : numbers) *number = ReadNumber(&p);
  return true;
}

int ZoomFontHeight(int height, int zoom, int adjust) {
  long long h = static_cast<long long>(height) * zoom / 100;
  if (adjust && zoom != 100) {
    // One step toward a smaller font; at 301 % and above the same step once
    // more. The direction is taken from the zoomed height before the first
    // step, so a height of 0 becomes -1 and then -2.
    const int step = h >= 0 ? -1 : 1;
    h += step;
    if (zoom >= 301) h += step;
  }
  return ClampToInt(h);
}

int ClampFontIndex(long index) { return static_cast<int>(std::clamp<long>(index, 0, FONT_LIST_MAX - 1)); }

FONTCLASS::FONTCLASS() = default;

FONTCLASS::~FONTCLASS() {
  DeleteFonts();
  count = 0;
}

void FONTCLASS::BindSlots(FontSlots* slots) { slots_ = slots; }

void FONTCLASS::DeleteFonts() {
  if (slots_ == nullptr) return;
  for (int i = 0; i < FONT_LIST_MAX; ++i) {
    FontSlot& slot = slots_->fonts[i];
    if (slot.font) DeleteFont(slot.font);
    slot.font = FontHandle{};
  }
}

const char* FONTCLASS::Description(int i) const {
  return i >= 0 && i < FONT_LIST_MAX ? descriptions[i] : "";
}

bool FONTCLASS::SetDescription(int i, const char* text) {
  if (i < 0 || i >= FONT_LIST_MAX) return false;
  StrCopyBounded(descriptions[i], text != nullptr ? text : "", FONT_DESC_SIZE);
  return true;
}

namespace {

using P = Prop<FONTCLASS>;

// The count (held within 0..50), then the descriptions 0 .. count - 1 under
// the tags 2 .. count + 1.
constexpr PropertyDesc<FONTCLASS> kProperties[] = {
    P::S4<&FONTCLASS::count>(TAG_COUNT, 0).Range(0, FONT_LIST_MAX).Child("fontsigma"),
    P::Strings<&FONTCLASS::descriptions, &FONTCLASS::count>(TAG_FIRST_DESCRIPTION).Child("font"),
};
static_assert(TagsAreUnique(kProperties));

}  // namespace

int FONTCLASS::Serialize(RecordCodec& codec) {
  if (codec.Reading()) DeleteFonts();
  SerializeProperties<FONTCLASS>(kProperties, *this, codec);
  return 1;
}

int FONTCLASS::XmlExchange(int mode, XmlSink& sink) {
  XmlExchangeProperties<FONTCLASS>(kProperties, *this, mode, sink);
  return 1;
}

int FONTCLASS::LoadFile(const char* fileName) {
  DeleteFonts();
  std::string path;
  std::FILE* file = FontFilePath(fileName, &path) ? std::fopen(path.c_str(), "rb") : nullptr;
  if (file == nullptr) return 1;  // the list stays as it was
  count = 0;
  char line[FONT_DESC_SIZE];
  for (int examined = 0; examined < FONT_LIST_MAX; ++examined) {
    // Lines longer than a description are cut to its 99 characters.
    if (ReadTextLine(line, sizeof line, file) == 0) break;
    TrimRight(line);
    if (line[0] != '\0') StrCopyBounded(descriptions[count++], line, FONT_DESC_SIZE);
  }
  for (int i = count; i < FONT_LIST_MAX; ++i) descriptions[i][0] = '\0';
  std::fclose(file);
  return 1;
}

int FONTCLASS::SaveFile(const char* fileName) {
  std::string path;
  if (!FontFilePath(fileName, &path)) return 1;
  ReplaceFile file;
  if (!file.Open(path)) return 1;
  bool ok = true;
  const int n = CountInRange(count);
  for (int i = 0; i < n && ok; ++i) {
    const std::size_t length = strnlen(descriptions[i], FONT_DESC_SIZE - 1);
    ok = file.Write(descriptions[i], length) && file.Write("\r\n", 2);
  }
  if (ok) file.Commit();
  return 1;
}

int FONTCLASS::BuildFonts(int zoom, int adjust) {
  if (slots_ == nullptr) return 1;
  const int n = CountInRange(count);
  for (int i = 0; i < FONT_LIST_MAX; ++i) {
    FontSlot& slot = slots_->fonts[i];
    if (slot.font) DeleteFont(slot.font);
    slot.font = FontHandle{};
    FontSpec font;
    if (i < n && ParseFontDescription(descriptions[i], &font)) {
      const int height = ZoomFontHeight(font.height, zoom, adjust);
      const int width = ClampToInt(static_cast<long long>(font.width) * zoom / 100);
      slot.colour = Rgb(font.r, font.g, font.b);
      slot.font = CreateFont(height, width, font.escapement, font.orientation, font.weight, font.italic,
                             font.underline, font.strikeout, kCharSet, kOutPrecision, kClipPrecision,
                             kQuality, kPitchAndFamily, font.face);
    }
    // A slot without a font (no description, or one that does not begin
    // with a quote) measures as the drawing layer's stock font, which is
    // what drawing with a null font shows.
    const CharWidthTable widths = CharWidthsOfFont(slot.font);
    for (int c = 0; c < 256; ++c) slots_->charWidths[i][c] = static_cast<std::uint32_t>(std::max(0, widths[c]));
    slots_->fontHeights[i] = MetricsOfFont(slot.font).height;
  }
  return 1;
}
