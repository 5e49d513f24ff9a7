// TEXT: its record and export, clamped fonts, the height of a text without
// one in page units, the eight renderers with the vertical width, the three
// paint modes, fitting the height, showing and hiding, the store link; and
// rectangles at the extremes of 32 bits for every static kind.
#include "objects/text_object.h"

#include <climits>

#include "kernel/exports.h"
#include "objects/info_button.h"
#include "objects/line_object.h"
#include "objects/rectangle_object.h"
#include "tests/objects/text_shapes_fixture.h"

namespace {

constexpr std::uint32_t kShown = OBJF_ENABLED | OBJF_PRINT;

class TextTest : public TextShapesTest {
 protected:
  static RecordBytes Body(std::uint32_t type, const std::string& text, std::uint32_t flags = kShown,
                          std::int32_t font = 0, Rect32 r = {100, 200, 300, 260}, const std::string& name = "Titel",
                          const std::string& varimp = "") {
    return RecordBytes().Common(r.left, r.top, r.right, r.bottom, type, name, flags).Blob(6, text).S4(7, font).S1(130, varimp);
  }
  Word MakeText(std::uint32_t type, const std::string& text, std::uint32_t flags = kShown, std::int32_t font = 0,
                Rect32 r = {100, 200, 300, 260}) {
    return Make(TEXT, Body(type, text, flags, font, r));
  }
  TextObjectC& Text(Word id) { return As<TextObjectC>(id); }
  Rect32 PageRect(Word id) {
    Rect32 r{};
    SendCommand(0, id, CM_GETPOS, 0, reinterpret_cast<Word>(&r), 0);
    return r;
  }
  Rect32 ViewRect(Word id) {
    Rect32 r{};
    SendCommand(0, id, CM_GETRECT, 0, reinterpret_cast<Word>(&r), 0);
    return r;
  }
  // The drawing calls of a paint without the selections around them.
  std::vector<std::string> Drawn(Word id, int mode) {
    std::vector<std::string> out;
    for (const std::string& line : Painted(id, mode)) {
      if (line.rfind("TextOut", 0) == 0 || line.rfind("Rectangle", 0) == 0 || line.rfind("LineTo", 0) == 0) {
        out.push_back(line);
      }
    }
    return out;
  }
};

TEST_F(TextTest, RecordRoundTripsByteForByte) {
  const RecordBytes body = Body(1, "Hallo Welt", kShown, 1, {100, 200, 300, 260}, "Titel", "@Ort@");
  const Word id = Make(TEXT, body);
  EXPECT_EQ(Written(id), body.Record(TEXT));
  EXPECT_EQ(Exported(id), (std::vector<std::string>{"pane=0", "name=Titel", "rect=100,200,300,260", "type=1",
                                                    "flags=65", "text=Hallo Welt", "font=1", "varimp=@Ort@"}));
  EXPECT_EQ(SendCommand(0, id, CM_GETKIND, 0, 0, 0), TEXT);
  EXPECT_EQ(Object(id).mouseWord, 0u);
  EXPECT_EQ(RepaintMode(id), 17);
  EXPECT_EQ(Text(id).shown, 1);
}

TEST_F(TextTest, WhatIsReadIsHeldWithinItsField) {
  const std::string longVarimp(400, 'v');
  const Word id = Make(TEXT, Body(9, "x", 0, 77, {0, 0, 50, 50}, "", longVarimp));
  EXPECT_EQ(Text(id).font, 49);
  EXPECT_EQ(Text(id).type, 0);  // above 7: left aligned
  EXPECT_EQ(std::string(Text(id).varimp), std::string(255, 'v'));
  EXPECT_EQ(Text(id).shown, 0);
  const Word negative = Make(TEXT, Body(0xFFFFFFFF, "x", 0, -4));
  EXPECT_EQ(Text(negative).font, 0);
  EXPECT_EQ(Text(negative).type, 0);
}

// A text without height gets the font's height in page units: the font table
// holds it zoomed, so at 200 % half of it.
TEST_F(TextTest, ZeroHeightAddsTheFontHeightInPageUnits) {
  g_shared.zoom = 200.0f;
  kernel().fontList.BuildFonts(200, 0);
  const std::int32_t zoomed = kernel().fontSlots.fontHeights[0];
  ASSERT_GT(zoomed, 0);
  const Word id = MakeText(0, "Zeile", kShown, 0, {100, 300, 400, 300});
  EXPECT_EQ(PageRect(id).bottom, 300 + zoomed * 100 / 200);
  EXPECT_EQ(ViewRect(id).bottom - ViewRect(id).top, zoomed);
}

TEST_F(TextTest, WrappedRenderersInTheViewRect) {
  // "Hallo Welt" is 94 pixels wide in font 0.
  struct Row {
    std::uint32_t type;
    std::string line;
  } rows[] = {
      {0, "TextOut 100 200 \"Hallo Welt\""},
      {1, "TextOut 153 200 \"Hallo Welt\""},
      {2, "TextOut 206 200 \"Hallo Welt\""},
      {9, "TextOut 100 200 \"Hallo Welt\""},  // read as 0
  };
  for (const Row& row : rows) {
    const Word id = MakeText(row.type, "Hallo Welt", kShown | OBJF_ERASE);
    EXPECT_EQ(Drawn(id, PAINT_SCREEN), std::vector<std::string>{row.line}) << row.type;
  }
  // A narrow rect wraps at the blank.
  const Word narrow = MakeText(0, "Hallo Welt", kShown | OBJF_ERASE, 0, {100, 200, 160, 260});
  EXPECT_EQ(Drawn(narrow, PAINT_SCREEN),
            (std::vector<std::string>{"TextOut 100 200 \"Hallo\"", "TextOut 100 224 \"Welt\""}));
  // Justified: the words of a full line spread over its width.
  const Word justified = MakeText(TEXT_JUSTIFIED, "ab cd ef gh ij kl", kShown | OBJF_ERASE, 0, {0, 0, 100, 100});
  const std::vector<std::string> words = Drawn(justified, PAINT_SCREEN);
  ASSERT_GE(words.size(), 2u);
  EXPECT_EQ(words[0], "TextOut 0 0 \"ab \"");
}

// The vertical renderers run along the font's escapement, with the view
// width forced to the font height + 4; 4 and 6 draw as 3 and 5.
TEST_F(TextTest, VerticalTextsAreOneFontHeightWide) {
  for (const std::uint32_t type : {3u, 4u}) {
    const Word id = MakeText(type, "Hoch", kShown | OBJF_ERASE, 1, {100, 200, 400, 400});
    EXPECT_EQ(ViewRect(id).right, 100 + kFontHeight + 4) << type;
    const std::vector<std::string> calls = Painted(id, PAINT_SCREEN);
    EXPECT_EQ(calls[1], "SelectFont font('Arial',-20,400,esc=900)");
    EXPECT_EQ(Drawn(id, PAINT_SCREEN), std::vector<std::string>{"TextOut 102 398 \"Hoch\""}) << type;
  }
  for (const std::uint32_t type : {5u, 6u}) {
    const Word id = MakeText(type, "Runter", kShown | OBJF_ERASE, 1, {100, 200, 400, 400});
    EXPECT_EQ(ViewRect(id).right, 100 + kFontHeight + 4);
    EXPECT_EQ(Drawn(id, PAINT_SCREEN), std::vector<std::string>{"TextOut 126 202 \"Runter\""}) << type;
  }
  // Cut to the length (view height - 4): "Hoch" is 13 + 3 x 10 = 43 wide.
  const Word shortOne = MakeText(3, "Hoch", kShown | OBJF_ERASE, 1, {100, 200, 400, 240});
  EXPECT_EQ(Drawn(shortOne, PAINT_SCREEN), std::vector<std::string>{"TextOut 102 238 \"Hoc\""});
  // The width follows the zoom and a new position.
  const Word id = MakeText(5, "Runter", kShown, 1, {100, 200, 400, 400});
  Rect32 next{10, 20, 500, 90};
  SendCommand(0, id, CM_SETPOS, 0, reinterpret_cast<Word>(&next), 0);
  EXPECT_EQ(ViewRect(id).right, 10 + kFontHeight + 4);
  EXPECT_EQ(PageRect(id).right, 500);  // the page rect keeps its width
}

TEST_F(TextTest, PaintModes) {
  const Word id = MakeText(0, "Hallo", kShown);
  const std::vector<std::string> screen = {
      "SetBkMode transparent",
      "SelectFont font('Arial',-20,400)",
      "SetTextColor rgb(0,0,255)",
      "SelectBrush brush(solid,192,192,192)",
      "SelectPen pen(solid,1,192,192,192)",
      "Rectangle 100 200 300 260",
      "SaveDc",  // the wrapped text is clipped to the view rect
      "IntersectClipRect 100 200 300 260",
      "TextOut 100 200 \"Hallo\"",
      "RestoreDc -1",
      "SelectPen pen(solid,1,0,0,0)",
      "SelectBrush brush(solid,255,255,255)",
      "SetTextColor rgb(0,0,0)",
      "SelectFont font('Arial',-13,700)",
      "SetBkMode opaque",
  };
  EXPECT_EQ(Painted(id, PAINT_SCREEN), screen);
  // Design mode adds the green outline inside the right and bottom edges.
  std::vector<std::string> design = screen;
  for (const char* line : {"SelectPen pen(solid,1,0,255,0)", "MoveTo 100 200", "LineTo 299 200", "LineTo 299 259",
                           "LineTo 100 259", "LineTo 100 200", "SelectPen pen(solid,1,0,0,0)"}) {
    design.push_back(line);
  }
  EXPECT_EQ(Painted(id, PAINT_DESIGN), design);
  // The printer gets no background.
  EXPECT_EQ(Drawn(id, PAINT_PRINTER), std::vector<std::string>{"TextOut 100 200 \"Hallo\""});
  // No background of its own with OBJF_ERASE.
  EXPECT_EQ(Drawn(MakeText(0, "Hallo", kShown | OBJF_ERASE), PAINT_SCREEN),
            std::vector<std::string>{"TextOut 100 200 \"Hallo\""});
}

TEST_F(TextTest, WhereATextIsDrawn) {
  struct Row {
    std::uint32_t flags;
    bool printer, screen, design;
  } rows[] = {
      {OBJF_ENABLED | OBJF_PRINT, true, true, true},
      {OBJF_ENABLED, false, true, true},
      {OBJF_ENABLED | OBJF_PRINT | OBJF_NOSCREEN, true, false, true},  // only on paper (and in design)
      {OBJF_PRINT, false, false, true},                                 // hidden: design mode only
  };
  for (const Row& row : rows) {
    const Word id = MakeText(0, "x", row.flags);
    EXPECT_EQ(!Painted(id, PAINT_PRINTER).empty(), row.printer) << row.flags;
    EXPECT_EQ(!Painted(id, PAINT_SCREEN).empty(), row.screen) << row.flags;
    EXPECT_EQ(!Painted(id, PAINT_DESIGN).empty(), row.design) << row.flags;
  }
}

TEST_F(TextTest, ActionsShowHideAndRepaint) {
  const Word id = MakeText(0, "x", kShown | OBJF_ERASE);
  EXPECT_EQ(RepaintMode(id), 3);
  struct Row {
    Word action;
    std::int32_t shown;
    int repaint;
  } rows[] = {{0, 0, 3}, {1, 1, 3}, {2, 0, 3}, {2, 1, 3}, {3, 1, 1}, {5, 1, 1}, {-1, 1, 1}};
  for (const Row& row : rows) {
    EXPECT_EQ(SendCommand(0, id, CM_ACTION, row.action, 0, 0), RC_DONE) << row.action;
    EXPECT_EQ(Text(id).shown, row.shown) << row.action;
    EXPECT_EQ(RepaintMode(id), row.repaint) << row.action;
  }
  // The repaint word stays as Init made it.
  SendCommand(0, id, CM_SETFLAGS, kShown, 0, 0);
  SendCommand(0, id, CM_ACTION, 1, 0, 0);
  EXPECT_EQ(RepaintMode(id), 3);
}

// Fitting wraps as types 0 to 2 do, whatever the type, makes the object
// taller, keeps its width and answers the new page height.
TEST_F(TextTest, FitMakesTheTextAsTallAsItsLines) {
  for (const std::uint32_t type : {0u, 7u}) {
    const Word id = MakeText(type, "eins zwei drei vier", kShown, 0, {100, 200, 160, 210});
    view().Clear();
    EXPECT_EQ(SendCommand(0, id, CM_ACTION, TEXT_ACTION_FIT, 0, 0), 4 * kFontHeight) << type;
    EXPECT_EQ(PageRect(id).bottom, 200 + 4 * kFontHeight);
    EXPECT_EQ(PageRect(id).right, 160);
    EXPECT_FALSE(view().CallsOf(ViewCall::Kind::InvalidateRect).empty());  // moved through CM_SETPOS
  }
  g_shared.zoom = 200.0f;
  kernel().fontList.BuildFonts(200, 0);
  const Word zoomed = MakeText(0, "eins zwei", kShown, 0, {100, 200, 150, 210});
  const std::int32_t line = kernel().fontSlots.fontHeights[0];
  EXPECT_EQ(SendCommand(0, zoomed, CM_ACTION, TEXT_ACTION_FIT, 0, 0), 2 * line * 100 / 200);
}

TEST_F(TextTest, DataCommands) {
  const Word id = MakeText(0, "alt");
  const auto copy = static_cast<GlobalHandle>(SendCommand(0, id, CM_GETDATA, 0, 0, 0));
  char text[32];
  GlobToStr(text, copy, 1, sizeof text);
  EXPECT_STREQ(text, "alt");
  SendCommand(0, id, CM_SETDATA, StrToGlob("Griff"), 0, 0);
  EXPECT_EQ(Text(id).Text(), "Griff");
  SendCommand(0, id, CM_SETDATA, 0, reinterpret_cast<Word>("Zeiger"), 0);
  EXPECT_EQ(Text(id).Text(), "Zeiger");
  EXPECT_EQ(SendCommand(0, id, CM_CANFOCUS, 0, 0, 0), 0);
  EXPECT_EQ(SendCommand(0, id, 93, 0, 0, 0), RC_DONE);
  EXPECT_EQ(SendCommand(0, id, 2, 0, 0, 0), RC_DONE);
  const Word empty = Make(TEXT, RecordBytes().Common(0, 0, 10, 10, 0, "", 0));
  EXPECT_EQ(SendCommand(0, empty, CM_GETDATA, 0, 0, 0), 0);
}

class TextStoreTest : public TextTest {
 protected:
  void Store(const char* name, const char* value) {
    SendCommand(0, H_RMO(), CM_SETVAR, reinterpret_cast<Word>(name), reinterpret_cast<Word>(value), 0);
  }
  std::string Stored(const char* name) {
    const Word handle = SendCommand(0, H_RMO(), CM_GETVAR, reinterpret_cast<Word>(name), 0, 0);
    if (handle == 0 || handle == RC_UNKNOWN) return "<none>";
    char text[256];
    GlobToStr(text, static_cast<GlobalHandle>(handle), 0, sizeof text);
    return text;
  }
};

TEST_F(TextStoreTest, SetDataAndStoreVarsKeepTheTextInTheStore) {
  const Word id = Make(TEXT, Body(0, "Anfang", kShown | OBJF_STOREVAR, 0, {0, 0, 100, 30}, "Gruss"));
  EXPECT_EQ(Stored("Gruss"), "<none>");
  SendCommand(0, id, CM_STOREVARS, 0, 0, 0);
  EXPECT_EQ(Stored("Gruss"), "Anfang");
  SendCommand(0, id, CM_SETDATA, 0, reinterpret_cast<Word>("Moin"), 0);
  EXPECT_EQ(Stored("Gruss"), "Moin");
  // Not while a value group change is relayed.
  kernel().relaying = 1;
  SendCommand(0, id, CM_SETDATA, 0, reinterpret_cast<Word>("Servus"), 0);
  kernel().relaying = 0;
  EXPECT_EQ(Stored("Gruss"), "Moin");
  // Without the flag nothing is stored.
  const Word plain = Make(TEXT, Body(0, "x", kShown, 0, {0, 0, 100, 30}, "Ohne"));
  SendCommand(0, plain, CM_STOREVARS, 0, 0, 0);
  SendCommand(0, plain, CM_SETDATA, 0, reinterpret_cast<Word>("y"), 0);
  EXPECT_EQ(Stored("Ohne"), "<none>");
}

TEST_F(TextStoreTest, GlobVarReplaceTakesTheNamedValueThenTheExpandedVarimp) {
  Store("Ort", "Hamburg");
  Store("Stadt", "Bremen");
  // Both: the expanded varimp is what stays.
  const Word both = Make(TEXT, Body(0, "alt", kShown | OBJF_VARIMPORT, 0, {0, 0, 100, 30}, "Ort", "in @Stadt@"));
  SendCommand(0, both, CM_GLOBVARREPLACE, 0, 0, 0);
  EXPECT_EQ(Text(both).Text(), "in Bremen");
  // The name alone: a copy of the store's value (the store keeps its own).
  const Word named = Make(TEXT, Body(0, "alt", kShown | OBJF_VARIMPORT, 0, {0, 0, 100, 30}, "Ort"));
  SendCommand(0, named, CM_GLOBVARREPLACE, 0, 0, 0);
  EXPECT_EQ(Text(named).Text(), "Hamburg");
  EXPECT_EQ(Stored("Ort"), "Hamburg");
  // An unknown name leaves the text.
  const Word unknown = Make(TEXT, Body(0, "alt", kShown | OBJF_VARIMPORT, 0, {0, 0, 100, 30}, "Nirgends"));
  SendCommand(0, unknown, CM_GLOBVARREPLACE, 0, 0, 0);
  EXPECT_EQ(Text(unknown).Text(), "alt");
  // Without OBJF_VARIMPORT nothing happens.
  const Word off = Make(TEXT, Body(0, "alt", kShown, 0, {0, 0, 100, 30}, "Ort", "@Stadt@"));
  SendCommand(0, off, CM_GLOBVARREPLACE, 0, 0, 0);
  EXPECT_EQ(Text(off).Text(), "alt");
  // An expansion is cut at the work text's 199 characters.
  const std::string longValue(300, 'z');
  Store("Lang", longValue.c_str());
  const Word cut = Make(TEXT, Body(0, "", kShown | OBJF_VARIMPORT, 0, {0, 0, 100, 30}, "", "@Lang@"));
  SendCommand(0, cut, CM_GLOBVARREPLACE, 0, 0, 0);
  EXPECT_EQ(Text(cut).Text(), std::string(199, 'z'));
}

// Rectangles come from form data: the extremes of 32 bits make every kind
// compute within 32 bits (the sanitizer build checks the arithmetic). The
// design outline of TEXT is the shared handler's and is left out here.
TEST_F(TextTest, ExtremeRectanglesStayWithin32Bits) {
  const std::int32_t hi = INT32_MAX, lo = INT32_MIN;
  const Rect32 rects[] = {{hi - 5, hi - 5, hi, hi}, {lo, lo, lo + 3, lo + 3}, {lo, lo, hi, hi}, {hi, hi, hi, hi}};
  for (const Rect32& r : rects) {
    const Word texts[] = {MakeText(3, "Hoch", kShown, 1, r), MakeText(0, "eins zwei", kShown, 0, r)};
    for (const Word id : texts) {
      Painted(id, PAINT_PRINTER);
      Painted(id, PAINT_SCREEN);
      Rect32 next = r;
      SendCommand(0, id, CM_SETPOS, 0, reinterpret_cast<Word>(&next), 0);
    }
    SendCommand(0, texts[1], CM_ACTION, TEXT_ACTION_FIT, 0, 0);
    const Word shapes[] = {
        Make(LINE, RecordBytes().Common(r.left, r.top, r.right, r.bottom, LINE_FALLING, "", OBJF_PRINT).S4(103, 2)),
        Make(RECTANGLE, RecordBytes().Common(r.left, r.top, r.right, r.bottom, RECT_QUARTER, "", OBJF_ENABLED).S4(103, 1)),
        Make(RECTANGLE, RecordBytes().Common(r.left, r.top, r.right, r.bottom, RECT_OUTLINE, "", OBJF_ENABLED).S4(103, 5)),
        Make(INFO, RecordBytes().Common(r.left, r.top, r.right, r.bottom, 0, "", 0)),
    };
    for (const Word id : shapes) {
      ASSERT_GE(id, 0);
      for (const int mode : {PAINT_PRINTER, PAINT_SCREEN, PAINT_DESIGN}) Painted(id, mode);
      Rect32 next = r;
      SendCommand(0, id, CM_SETPOS, 0, reinterpret_cast<Word>(&next), 0);
      SendCommand(0, id, CM_ZOOM, 0, 0, 0);
    }
  }
}

}  // namespace
