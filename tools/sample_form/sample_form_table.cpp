// The sample form as a table: one row per object, page by page, in the
// order of their ids. Coordinates are page units (0.2 mm; at zoom 100 one
// unit is one pixel), the page is A4 (1050 x 1485).
//
// Columns of page 1: labels from x 60, inputs from x 250; one row of input
// every 35 units. A label's top lies 2 units below its field's top, where
// the field draws its text (the field's frame is 2 units wide).
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/form_object.h"
#include "tools/sample_form/sample_form.h"

namespace sample_form {
namespace {

// ---- record tags of the kinds' own properties -------------------------------
constexpr std::uint16_t kData = 6;        // text blob: TEXT, ALTTEXT, CALCULATOR, BUTTON, INFO, COMBOFIELD list
constexpr std::uint16_t kFont = 7;
constexpr std::uint16_t kCurrent = 100;   // ALTTEXT: shown alternative
constexpr std::uint16_t kGroup = 101;
constexpr std::uint16_t kValue = 102;     // FIELD, COMBOFIELD: the text
constexpr std::uint16_t kLineWidth = 103;
constexpr std::uint16_t kMaxLen = 104;
constexpr std::uint16_t kFormat = 105;
constexpr std::uint16_t kOnOff = 106;     // CHECKBOX
constexpr std::uint16_t kFont1 = 115;
constexpr std::uint16_t kDesign = 124;
constexpr std::uint16_t kRed = 139, kGreen = 140, kBlue = 141;  // RECTANGLE
constexpr std::uint16_t kInstval = 143;   // character class
constexpr std::uint16_t kPostval = 144;   // check on leaving
constexpr std::uint16_t kMustfill = 145;
constexpr std::uint16_t kExclusive = 147; // CHECKBOX
constexpr std::uint16_t kPassword = 150;  // ALTTEXT
constexpr std::uint16_t kDocument = 155;  // BUTTON
constexpr std::uint16_t kCommand = 200;   // CHECKBOX, BUTTON: cmds1

// ---- values ---------------------------------------------------------------------
// Font numbers of the form's font list (Fonts() below, same order).
enum Font : std::int32_t { kNormal = 0, kTitleFont, kBold, kHint, kHeading, kSerif, kButtonFont, kHintUpward };

constexpr const char* kFontList[] = {
    "'Arial',0,0,0,-16,0,0,0,400,0,0,0",             // kNormal: labels and inputs
    "'Arial',0,0,128,-30,0,0,0,700,0,0,0",           // kTitleFont: navy, bold
    "'Arial',0,0,0,-16,0,0,0,700,0,0,0",             // kBold
    "'Arial',96,96,96,-13,0,0,0,400,1,0,0",          // kHint: small grey italics
    "'Arial',0,0,128,-19,0,0,0,700,0,0,0",           // kHeading: navy section headings
    "'Times New Roman',0,0,0,-18,0,0,0,400,0,0,0",   // kSerif: running text of page 2
    "'Arial',0,0,0,-15,0,0,0,700,0,0,0",             // kButtonFont
    "'Arial',96,96,96,-13,0,900,900,400,1,0,0",      // kHintUpward: kHint turned to run upwards
};

// TEXT renderers (the type). The vertical ones fit the text along the
// rectangle's height; the font's escapement turns the letters.
enum Renderer : std::uint32_t { kLeft = 0, kCentred = 1, kRight = 2, kUpward = 3, kDownward = 5, kJustified = 7 };
// LINE directions (the type).
enum Direction : std::uint32_t { kFalling = 0, kRising = 1, kVertical = 2, kHorizontal = 3 };
// RECTANGLE shapes (the type).
enum Shape : std::uint32_t { kOutline = 0, kGrey = 1, kFilled = 2, kQuarter = 3, kTriangle = 4, kEllipse = 5 };
// Check on leaving (FIELD): the date rules and the script's decision.
constexpr std::int32_t kUntilToday = 5, kByScript = 6;
// Character classes (FIELD).
constexpr std::int32_t kDigits = 3, kDecimal = 4;

constexpr std::uint32_t kShown = OBJF_ENABLED | OBJF_PRINT;
constexpr std::uint32_t kNoBackground = kShown | OBJF_ERASE;  // texts lying on shapes

// The German amount: thousands points, a decimal comma, two places.
constexpr const char* kAmountFormat = "#F%.2f TTZ";

// Command strings: the graphics handler (alias -2) turns the page.
constexpr const char* kNextPage = "-2@118";      // CM_NEXTPAGE
constexpr const char* kPreviousPage = "-2@119";  // CM_PREVPAGE

struct Colour {
  std::int32_t red, green, blue;
};

// ---- row builders -----------------------------------------------------------------
Property Num(std::uint16_t tag, std::int32_t value) { return {tag, Property::Type::Number, value, {}}; }
Property Str(std::uint16_t tag, std::string text) { return {tag, Property::Type::String, 0, std::move(text)}; }
Property Blob(std::uint16_t tag, std::string text) { return {tag, Property::Type::Text, 0, std::move(text)}; }

ObjectRow Row(int kind, int page, RecordRect rect, std::string name, std::uint32_t type, std::uint32_t flags,
              std::vector<Property> properties) {
  return {kind, page, rect, std::move(name), type, flags, std::move(properties)};
}

ObjectRow Text(int page, RecordRect rect, std::string text, Font font = kNormal, Renderer renderer = kLeft,
               std::uint32_t flags = kShown) {
  return Row(TEXT, page, rect, "", renderer, flags, {Blob(kData, std::move(text)), Num(kFont, font)});
}
// A line of the send receipt, empty until the form was sent.
ObjectRow ReceiptText(int page, std::int32_t y, std::string name) {
  return Row(TEXT, page, {60, y, 990, y + 22}, std::move(name), kLeft, kShown, {Blob(kData, ""), Num(kFont, kNormal)});
}
ObjectRow Heading(int page, std::int32_t y, std::string text) {
  return Text(page, {60, y, 990, y + 24}, std::move(text), kHeading);
}
// A label in front of the input whose top is at y.
ObjectRow Label(int page, std::int32_t y, std::string text, Font font = kNormal) {
  return Text(page, {60, y + 2, 245, y + 22}, std::move(text), font);
}
ObjectRow Line(int page, RecordRect rect, Direction direction, std::int32_t width = 1) {
  return Row(LINE, page, rect, "", direction, kShown, {Num(kLineWidth, width)});
}
ObjectRow Shape(int page, RecordRect rect, Shape shape, std::int32_t lineWidth, Colour colour = {0, 0, 0}) {
  return Row(RECTANGLE, page, rect, "", shape, kShown,
             {Num(kLineWidth, lineWidth), Num(kRed, colour.red), Num(kGreen, colour.green), Num(kBlue, colour.blue)});
}
ObjectRow Info(int page, std::int32_t x, std::int32_t y, std::string message) {
  return Row(INFO, page, {x, y, x + 14, y + 14}, "", 0, kShown, {Blob(kData, std::move(message))});
}

struct FieldSpec {
  std::string text;
  std::string format;
  std::int32_t maxlen = 199;
  std::int32_t instval = 0;
  std::int32_t postval = 0;
  std::int32_t mustfill = 0;
  std::uint32_t type = 0;  // 2: right-aligned
  std::uint32_t flags = kShown;
};
std::vector<Property> FieldProperties(const FieldSpec& desc) {
  return {Str(kValue, desc.text),       Num(kLineWidth, 1),           Num(kFont, kNormal),
          Num(kMaxLen, desc.maxlen),    Str(kFormat, desc.format),    Num(kDesign, 0),
          Num(kInstval, desc.instval),  Num(kPostval, desc.postval),  Num(kMustfill, desc.mustfill)};
}
// An input of one line, top at y, from x to right.
ObjectRow Field(int page, std::int32_t x, std::int32_t y, std::int32_t right, std::string name, FieldSpec desc = {}) {
  return Row(FIELD, page, {x, y, right, y + 22}, std::move(name), desc.type, desc.flags, FieldProperties(desc));
}
// Entries "shown text$value", separated by '@'.
ObjectRow Combo(int page, std::int32_t x, std::int32_t y, std::int32_t right, std::string name, std::string list,
                FieldSpec desc = {}) {
  std::vector<Property> properties = FieldProperties(desc);
  properties.push_back(Blob(kData, std::move(list)));
  return Row(COMBOFIELD, page, {x, y, right, y + 22}, std::move(name), desc.type, desc.flags, std::move(properties));
}
// A square box of 16 x 16 at (x, y + 2), in group (0: none); exclusive boxes
// of one group are a radio group.
ObjectRow CheckBox(int page, std::int32_t x, std::int32_t y, std::string name, std::int32_t group, bool exclusive,
                   bool on = false) {
  return Row(CHECKBOX, page, {x, y + 2, x + 16, y + 18}, std::move(name), 0, kShown,
             {Num(kDesign, 0), Num(kOnOff, on ? 1 : 0), Num(kGroup, group), Num(kExclusive, exclusive ? 1 : 0)});
}
// The text of a check box at (x, y): right of the box.
ObjectRow BoxLabel(int page, std::int32_t x, std::int32_t y, std::int32_t right, std::string text) {
  return Text(page, {x + 24, y + 1, right, y + 21}, std::move(text));
}
// Alternatives separated by '@'; a click shows the next one.
ObjectRow AltText(int page, RecordRect rect, std::string name, std::string alternatives, std::string password = "") {
  return Row(ALTTEXT, page, rect, std::move(name), 0, kShown,
             {Blob(kData, std::move(alternatives)), Num(kFont, kNormal), Num(kFont1, kNormal),
              Str(kPassword, std::move(password)), Num(kDesign, 0), Num(kCurrent, 0)});
}
// "target@width.precision@formula", a 14 x 14 icon at (x, y).
ObjectRow Calculator(int page, std::int32_t x, std::int32_t y, std::string name, std::string text) {
  return Row(CALCULATOR, page, {x, y, x + 14, y + 14}, std::move(name), 0, kShown, {Blob(kData, std::move(text))});
}
ObjectRow Button(int page, RecordRect rect, std::string name, std::string label, std::string command) {
  return Row(BUTTON, page, rect, std::move(name), 0, kShown,
             {Num(kFont, kButtonFont), Num(kFont1, kButtonFont), Str(kCommand, std::move(command)), Num(kDesign, 1),
              Blob(kData, std::move(label))});
}
// An invisible holder of a text (DATAOBJECT, HIDDENDATA).
ObjectRow Holder(int kind, int page, RecordRect rect, std::string name, std::string text) {
  return Row(kind, page, rect, std::move(name), 0, kShown, {Blob(kData, std::move(text))});
}
// A button of type 1: opens a document of the program folder.
ObjectRow DocumentButton(int page, RecordRect rect, std::string name, std::string label, std::string document) {
  ObjectRow row = Button(page, rect, std::move(name), std::move(label), "");
  row.type = 1;
  row.properties.push_back(Str(kDocument, std::move(document)));
  return row;
}

// ---- the form's script ------------------------------------------------------------
// The postcode has five digits (the field takes digits only): the script
// refuses to let the field be left with fewer, and refuses to save the form
// while it holds fewer, each time saying why. (Every "if" of the script
// language has its "else".)
constexpr const char* kScript =
    "runtime ObjectGetData(char *o, char *d, long size);\r\n"
    "runtime strcmp(char *a, char *b, long *r);\r\n"
    "runtime strlen(char *t, long *n);\r\n"
    "runtime MessageBox(char *t, char *c, long style, long *answer);\r\n"
    "\r\n"
    "void SysOnKillFocus(char *name, long *ok) {\r\n"
    "  long r = 1; long n = 0; long a = 0; char plz[8];\r\n"
    "  strcmp(name, \"PLZ\", &r);\r\n"
    "  if (r == 0) {\r\n"
    "    ObjectGetData(\"PLZ\", plz, 8);\r\n"
    "    strlen(plz, &n);\r\n"
    "    if (n > 0 && n < 5) {\r\n"
    "      MessageBox(\"Die Postleitzahl muss aus fünf Ziffern bestehen.\", \"Antrag auf Musterleistung\", 48, &a);\r\n"
    "      ok = 0;\r\n"
    "    } else ok = 1;\r\n"
    "  } else ok = 1;\r\n"
    "}\r\n"
    "\r\n"
    "void SysOnFormSave(long *ok) {\r\n"
    "  long n = 0; long a = 0; char plz[8];\r\n"
    "  ObjectGetData(\"PLZ\", plz, 8);\r\n"
    "  strlen(plz, &n);\r\n"
    "  if (n > 0 && n < 5) {\r\n"
    "    MessageBox(\"Das Formular wird nicht gespeichert: Die Postleitzahl muss aus fünf Ziffern bestehen.\",\r\n"
    "               \"Antrag auf Musterleistung\", 16, &a);\r\n"
    "    ok = 0;\r\n"
    "  } else ok = 1;\r\n"
    "}\r\n";

// ---- page 1: the application ------------------------------------------------------
void AddPage1(std::vector<ObjectRow>& rows) {
  constexpr int p = 0;
  const std::vector<ObjectRow> page = {
      Text(p, {60, 40, 990, 80}, kTitle, kTitleFont, kCentred),
      Text(p, {60, 84, 990, 104}, "Bitte füllen Sie das Formular vollständig aus. Felder mit farbigem Rahmen "
                                  "sind Pflichtfelder.", kHint, kCentred),
      Line(p, {60, 112, 990, 114}, kHorizontal, 2),

      Heading(p, 130, "1. Angaben zur Person"),
      Label(p, 165, "Anrede:"),
      AltText(p, {250, 165, 370, 189}, "ANREDE", "Herr@Frau@Divers"),
      Text(p, {380, 168, 700, 186}, "(zum Ändern anklicken)", kHint),
      Label(p, 200, "Name:"),
      Field(p, 250, 200, 700, "NAME", {.maxlen = 40, .mustfill = 1}),
      Label(p, 235, "Vorname:"),
      Field(p, 250, 235, 700, "VORNAME", {.maxlen = 40}),
      Label(p, 270, "PLZ, Ort:"),
      Field(p, 250, 270, 320, "PLZ", {.maxlen = 5, .instval = kDigits, .postval = kByScript}),
      Field(p, 330, 270, 700, "ORT", {.maxlen = 40}),
      Label(p, 305, "Geburtsdatum:"),
      Field(p, 250, 305, 370, "GEBURTSDATUM", {.maxlen = 10, .postval = kUntilToday}),
      Info(p, 378, 309, "Bitte geben Sie Ihr Geburtsdatum in der Form TT.MM.JJJJ ein, zum Beispiel 24.12.1980.\n"
                        "Ein Datum nach dem heutigen Tag wird nicht angenommen."),
      Text(p, {400, 308, 700, 326}, "(TT.MM.JJJJ)", kHint),
      Label(p, 340, "Zahlungsart:"),
      Combo(p, 250, 340, 500, "ZAHLUNGSART",
            "Überweisung$Überweisung@Lastschrift$Lastschrift@Barzahlung$Barzahlung@Verrechnungsscheck$Scheck",
            {.text = "Überweisung", .maxlen = 30}),

      Heading(p, 385, "2. Familienstand"),
      Label(p, 418, "Familienstand:"),
      CheckBox(p, 250, 420, "LEDIG", 1, true, true),
      BoxLabel(p, 250, 420, 360, "ledig"),
      CheckBox(p, 370, 420, "VERHEIRATET", 1, true),
      BoxLabel(p, 370, 420, 510, "verheiratet"),
      CheckBox(p, 520, 420, "VERWITWET", 1, true),
      BoxLabel(p, 520, 420, 660, "verwitwet"),
      CheckBox(p, 670, 420, "GESCHIEDEN", 1, true),
      BoxLabel(p, 670, 420, 810, "geschieden"),

      Heading(p, 465, "3. Beträge"),
      Shape(p, {50, 495, 720, 610}, kOutline, 1),
      Label(p, 505, "Betrag 1 (EUR):"),
      Field(p, 250, 505, 450, "BETRAG1", {.format = kAmountFormat, .maxlen = 15, .instval = kDecimal, .type = 2}),
      Label(p, 540, "Betrag 2 (EUR):"),
      Field(p, 250, 540, 450, "BETRAG2", {.format = kAmountFormat, .maxlen = 15, .instval = kDecimal, .type = 2}),
      Line(p, {250, 569, 450, 571}, kHorizontal, 2),
      Label(p, 575, "Summe (EUR):", kBold),
      Field(p, 250, 575, 450, "SUMME",
            {.format = kAmountFormat, .maxlen = 15, .instval = kDecimal, .type = 2, .flags = kShown | OBJF_NOFOCUS}),
      Calculator(p, 460, 579, "RECHNER", "SUMME@12.2@BETRAG1+BETRAG2"),
      Text(p, {482, 578, 715, 596}, "Rechner anklicken: Summe bilden", kHint),

      Heading(p, 635, "4. Erklärung und Bearbeitung"),
      CheckBox(p, 60, 670, "VERSICHERUNG", 0, false),
      BoxLabel(p, 60, 670, 990, "Ich versichere, dass meine Angaben vollständig und richtig sind."),
      Label(p, 705, "Bearbeitungsstand:"),
      AltText(p, {250, 705, 420, 729}, "STAND", "offen@in Bearbeitung@genehmigt@abgelehnt", "muster"),
      Text(p, {430, 708, 990, 726}, "(nur für die Sachbearbeitung, Kennwort: muster)", kHint),

      Button(p, {60, 770, 270, 800}, "WEITER", "Weiter zu Seite 2", kNextPage),
      DocumentButton(p, {290, 770, 500, 800}, "HINWEISE", "Hinweise öffnen", kDocumentFile),

      Line(p, {60, 1400, 990, 1401}, kHorizontal, 1),
      Text(p, {60, 1410, 990, 1430}, "Musterformular des Quoll-Formularprogramms – Seite 1 von 2", kHint, kCentred),

      // Not shown outside the layout editor: the script and the form's number.
      Holder(DATAOBJECT, p, {50, 10, 150, 40}, "SYS_SCRIPT", kScript),
      Holder(HIDDENDATA, p, {850, 10, 990, 40}, "FORMULARNUMMER", "MA-01/2024"),
  };
  rows.insert(rows.end(), page.begin(), page.end());
}

// ---- page 2: notes, shapes and the signature ---------------------------------------
void AddPage2(std::vector<ObjectRow>& rows) {
  constexpr int p = 1;
  const std::vector<ObjectRow> page = {
      Text(p, {60, 40, 990, 80}, kTitle, kTitleFont, kCentred),
      Text(p, {60, 84, 990, 108}, "Seite 2: Hinweise und Unterschrift", kHeading, kCentred),
      Line(p, {60, 116, 990, 118}, kHorizontal, 2),
      Text(p, {16, 300, 36, 1100}, "Musterformular – bitte nicht knicken", kHintUpward, kUpward),

      Heading(p, 140, "Hinweise zum Datenschutz"),
      Text(p, {60, 172, 990, 240},
           "Die in diesem Antrag erhobenen Angaben werden ausschließlich zur Bearbeitung Ihres Antrags auf "
           "Musterleistung verwendet. Eine Weitergabe an Dritte findet nicht statt. Sie können der Speicherung "
           "Ihrer Daten jederzeit widersprechen; die Bearbeitung Ihres Antrags ist dann jedoch nicht möglich. "
           "Weitere Hinweise finden Sie in der Datei „hinweise.txt“ im Programmordner.",
           kSerif, kJustified),
      Text(p, {60, 252, 480, 300}, "Linksbündig: Anträge werden in der Reihenfolge ihres Eingangs bearbeitet.", kSerif,
           kLeft),
      Text(p, {570, 252, 990, 300}, "Rechtsbündig: Rückfragen beantwortet Ihre Sachbearbeitung gern.", kSerif,
           kRight),

      Heading(p, 330, "Formen und Linien"),
      Shape(p, {60, 370, 200, 470}, kOutline, 3),
      Shape(p, {220, 370, 360, 470}, kGrey, 220),
      Shape(p, {380, 370, 520, 470}, kFilled, 0, {200, 220, 255}),
      Shape(p, {540, 370, 640, 470}, kQuarter, 0, {60, 160, 60}),
      Shape(p, {660, 370, 760, 470}, kTriangle, 1, {230, 140, 30}),
      Shape(p, {780, 370, 990, 470}, kEllipse, 0, {250, 230, 120}),
      Text(p, {60, 478, 200, 496}, "Rahmen", kHint, kCentred),
      Text(p, {220, 478, 360, 496}, "Grauton", kHint, kCentred),
      Text(p, {380, 478, 520, 496}, "Farbfläche", kHint, kCentred),
      Text(p, {540, 478, 640, 496}, "Viertelkreis", kHint, kCentred),
      Text(p, {660, 478, 760, 496}, "Dreieck", kHint, kCentred),
      Text(p, {780, 478, 990, 496}, "Ellipse", kHint, kCentred),
      Line(p, {60, 520, 300, 610}, kFalling, 1),
      Line(p, {320, 520, 560, 610}, kRising, 2),
      Line(p, {600, 520, 612, 610}, kVertical, 3),
      Line(p, {640, 520, 990, 532}, kHorizontal, 4),

      Heading(p, 640, "Unterschrift"),
      Label(p, 680, "Ort, Datum:"),
      Field(p, 250, 680, 600, "ORTDATUM", {.maxlen = 60}),
      Line(p, {60, 790, 500, 791}, kHorizontal, 1),
      Text(p, {60, 796, 500, 814}, "Unterschrift der Antragstellerin / des Antragstellers", kHint),
      Shape(p, {560, 730, 990, 870}, kGrey, 235),
      Text(p, {572, 738, 980, 760}, "Vermerke der Behörde", kBold, kLeft, kNoBackground),
      Info(p, 966, 740, "Dieses Feld füllt die Behörde aus."),
      Text(p, {572, 768, 980, 860}, "Eingangsstempel", kHint, kCentred, kNoBackground),

      Button(p, {60, 910, 270, 940}, "ZURUECK", "Zurück zu Seite 1", kPreviousPage),

      Line(p, {60, 1400, 990, 1401}, kHorizontal, 1),
      Text(p, {60, 1410, 990, 1430}, "Musterformular des Quoll-Formularprogramms – Seite 2 von 2", kHint, kCentred),

      // The receipt of a send: the send dialog fills the three texts.
      Heading(p, 980, "Elektronische Übertragung"),
      Text(p, {60, 1012, 990, 1032},
           "Mit „Direkt übertragen“ im Menü Datei senden Sie den Antrag an die Annahmestelle; die Quittung "
           "erscheint hier.", kHint),
      ReceiptText(p, 1044, "__TPA1"),
      ReceiptText(p, 1068, "__TPA2"),
      ReceiptText(p, 1092, "__TPA3"),
  };
  rows.insert(rows.end(), page.begin(), page.end());
}

}  // namespace

const std::vector<ObjectRow>& Rows() {
  static const std::vector<ObjectRow> rows = [] {
    std::vector<ObjectRow> all;
    AddPage1(all);
    AddPage2(all);
    return all;
  }();
  return rows;
}

std::span<const char* const> Fonts() { return kFontList; }

const char* DocumentText() {
  return reinterpret_cast<const char*>(
      u8"Hinweise zum Antrag auf Musterleistung\n"
      u8"======================================\n"
      u8"\n"
      u8"Dieses Musterformular zeigt, was das Formularprogramm Quoll kann:\n"
      u8"\n"
      u8"- Eingabefelder mit Prüfungen: das Geburtsdatum muss ein gültiges Datum\n"
      u8"  bis heute sein, der Name ist ein Pflichtfeld, die Postleitzahl prüft das\n"
      u8"  Skript des Formulars (fünf Ziffern), Beträge werden im deutschen\n"
      u8"  Zahlenformat geschrieben (1.234,50).\n"
      u8"- Ein Auswahlfeld (Zahlungsart), Ankreuzfelder (Familienstand, nur eines\n"
      u8"  zugleich) und Wechseltexte (Anrede; der Bearbeitungsstand verlangt das\n"
      u8"  Kennwort \"muster\").\n"
      u8"- Ein Rechner, der Betrag 1 und Betrag 2 zur Summe addiert.\n"
      u8"- Knöpfe zum Blättern und zum Öffnen dieser Datei.\n"
      u8"- Auf Seite 2: Texte in mehreren Ausrichtungen, Linien und Formen.\n"
      u8"\n"
      u8"Das Formular wird beim Bauen des Programms neu geschrieben.\n");
}

}  // namespace sample_form
