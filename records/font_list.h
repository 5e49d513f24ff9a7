#pragma once
// The form's font list (record id 2001): up to 50 font descriptions in a
// compact text form, indexed by the font numbers of the form objects, and
// the fonts built from it for a zoom.
//
// The kernel owns the font table (FontSlots: the 51 font slots with their
// colours, character widths and text heights) and binds it once with
// BindSlots; the list fills slots 0 to 49 and never touches slot 50. No
// kernel header is included: the table is a plain struct defined here.
//
// Description: 'face',r,g,b,height,width,escapement,orientation,weight,
// italic,underline,strikeout. In the face a backslash takes the next
// character literally; each number is read like atoi up to the next comma, a
// missing one reads as 0.
#include <cstddef>
#include <cstdint>

#include "records/form_record.h"
#include "platform/draw_objects.h"

inline constexpr int FONT_LIST_MAX = 50;        // descriptions in a list
inline constexpr int FONT_SLOT_COUNT = 51;      // slots of the kernel's table
inline constexpr std::size_t FONT_DESC_SIZE = 100;  // 99 characters and a terminator
inline constexpr const char* FONT_LIST_FILE = "Quoll.fo";

// A font number read from form data clamped into 0 .. FONT_LIST_MAX - 1
// (below 0 gives 0, above gives the last), so it always indexes the table.
int ClampFontIndex(long index);

// The kernel's font table. Font numbers read from form data index it only
// through the *At accessors, which clamp them with ClampFontIndex.
struct FontSlot {
  FontHandle font;       // null when none is built
  ColorRef colour = 0;   // r | g << 8 | b << 16
};
struct FontSlots {
  FontSlot fonts[FONT_SLOT_COUNT];
  std::uint32_t charWidths[FONT_SLOT_COUNT][256] = {};  // at the current zoom
  std::int32_t fontHeights[FONT_SLOT_COUNT] = {};       // text height (cell height)

  const FontSlot& FontAt(long number) const { return fonts[ClampFontIndex(number)]; }
  const std::uint32_t* WidthsAt(long number) const { return charWidths[ClampFontIndex(number)]; }
  std::int32_t HeightAt(long number) const { return fontHeights[ClampFontIndex(number)]; }
};

// A description taken apart. ParseFontDescription never reads past the text's
// terminator: a face without its closing quote ends at the text's end.
struct FontSpec {
  char face[FONT_FACE_MAX] = {};  // cut to fit the drawing layer's face names
  int r = 0, g = 0, b = 0;
  int height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
  int italic = 0, underline = 0, strikeout = 0;
};
// False (the FontSpec zeroed, empty face) when the text does not begin with a quote.
bool ParseFontDescription(const char* text, FontSpec* font);

// The height BuildFonts asks for: height * zoom / 100 (truncating); with
// adjust and zoom other than 100 one step toward smaller fonts (positive
// heights - 1, negative + 1, 0 counts as positive); with adjust and zoom of
// 301 or more the same step (same direction) once more, so 0 gives -1, -2.
int ZoomFontHeight(int height, int zoom, int adjust);

class FONTCLASS : public FormRecordC {
 public:
  // count 0, all descriptions empty, no table bound.
  FONTCLASS();
  // Deletes the fonts built into the bound table.
  ~FONTCLASS() override;
  FONTCLASS(const FONTCLASS&) = delete;
  FONTCLASS& operator=(const FONTCLASS&) = delete;

  // The kernel's font table the list builds into (not owned; it must outlive
  // the list or be unbound with nullptr first).
  void BindSlots(FontSlots* slots);
  FontSlots* Slots() const { return slots_; }

  // SER_READ first deletes the built fonts; then tag 1 (PROP_S4 count,
  // absent 0, kept within 0..50) and tags 2..count+1 (PROP_S1 descriptions,
  // absent empty, cut to 99 characters). Answers 1.
  int Serialize(RecordCodec& codec) override;

  // Mode 0: child "fontsigma" with the count and one child "font" per
  // description. Answers 1.
  int XmlExchange(int mode, XmlSink& sink);

  // Deletes the built fonts, reads ".\" + fileName ("rb"): a file that cannot
  // be opened (or a name that is not a plain relative name below the program
  // folder) leaves the list as it was; else count := 0 and at most 50 lines
  // are examined, each cut of trailing blanks and, when not empty, the next
  // description (a longer line is cut to 99 characters). Answers 1.
  int LoadFile(const char* fileName);
  // Writes each description and CR LF to ".\" + fileName, through a
  // temporary file that replaces the old one only when every write worked.
  // Answers 1; a file that cannot be written (or a refused name) writes
  // nothing.
  int SaveFile(const char* fileName);

  // For each description: deletes the slot's old font, builds the font for
  // zoom (ZoomFontHeight; width * zoom / 100), stores its colour, its
  // character widths and its text height from the drawing layer. Slots 0..49
  // without a usable description (numbers at or above count, or a text that
  // does not begin with a quote) get no font and the widths and height of
  // the drawing layer's stock font, which is what a null font draws with.
  // Slot 50 is never touched. Without a bound table nothing happens. 1.
  int BuildFonts(int zoom, int adjust);

  // Deletes every font this list built into the table and clears the handles.
  void DeleteFonts();

  // Description i (0..49), "" out of range.
  const char* Description(int i) const;
  // Sets description i (cut to 99 characters); false out of range.
  bool SetDescription(int i, const char* text);

  std::int32_t count = 0;
  char descriptions[FONT_LIST_MAX][FONT_DESC_SIZE] = {};

 private:
  FontSlots* slots_ = nullptr;
};
