// CALCULATOR: the evaluator as a table (left to right, sub-lists, a leading
// minus, division by 0, German numbers in and out, scanning errors), the
// record and export, the icon cells, computing into a target with further
// calculators, its messages, cycles held to one computation per drain,
// automatic runs that report an error once, and the trigger and type
// commands.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kernel/timer_handler.h"
#include "objects/calculator.h"
#include "objects/check_box.h"
#include "objects/field.h"
#include "tests/objects/button_kinds_fixture.h"

namespace {

class TableHost : public FormulaHost {
 public:
  FormulaOperand Resolve(const char* name) override {
    const auto it = values.find(name);
    if (it == values.end()) return {};
    return {true, it->second};
  }
  void Report(const std::string& message) override { messages.push_back(message); }
  std::map<std::string, double> values = {{"A", 1000.5}, {"B", 2}, {"NULL", 0}, {"#X_1", 7}};
  std::vector<std::string> messages;
};

TEST(CalculatorFormula, EvaluatesLeftToRightWithSubLists) {
  struct Row {
    const char* formula;
    int mode;
    double value;
    bool failed;
    const char* message;
  } rows[] = {
      {"2+3*4", 0, 20, false, nullptr},
      {"A+B*2", 0, 2005, false, nullptr},
      {"-5+2", 0, -3, false, nullptr},
      {"(A+B)/0", 0, 1002.5, false, nullptr},
      {"A/NULL", 0, 1000.5, false, nullptr},
      {"2*(3+1)", 0, 8, false, nullptr},
      {"2+3(4)", 0, 9, false, nullptr},
      {"((1+2)*(3+4))-1", 0, 20, false, nullptr},
      {"A)+B", 0, 1000.5, false, nullptr},
      {"10/4", 0, 2.5, false, nullptr},
      {"1.5+1", 0, 2.5, false, nullptr},
      {"1,5+1", 0, 2, false, nullptr},  // a number in the formula ends at its comma
      {"#X_1*2", 0, 14, false, nullptr},
      {"2+(3", 0, 5, false, nullptr},
      {"A + B", 0, 1000.5, true, "RECHNER: Error in Formula"},
      {"a+b", 0, 0, true, "RECHNER: Error in Formula"},
      {"", 0, 0, true, "RECHNER: Error in Formula"},
      {"Q+1", 0, 1, true, "RECHNER: Feldname Q nicht gefunden"},
      {"Q+1", 2, 1, true, "RECHNER: Feldname Q nicht gefunden"},
      {"Q+1", 3, 1, false, nullptr},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE+1", 0, 0, true, "RECHNER: Error in Formula"},  // 31 characters
  };
  for (const Row& row : rows) {
    TableHost host;
    bool failed = false;
    const std::unique_ptr<FormulaNode> root = ParseFormula(row.formula, row.mode, host, &failed);
    EXPECT_DOUBLE_EQ(EvaluateFormula(root.get()), row.value) << row.formula;
    EXPECT_EQ(failed, row.failed) << row.formula;
    if (row.message != nullptr) {
      ASSERT_EQ(host.messages.size(), 1u) << row.formula;
      EXPECT_EQ(host.messages[0], row.message);
    } else {
      EXPECT_TRUE(host.messages.empty()) << row.formula;
    }
  }
  // A name of exactly 30 characters is a token.
  TableHost host;
  host.values["ABCDEFGHIJKLMNOPQRSTUVWXYZABCD"] = 4;
  bool failed = true;
  EXPECT_DOUBLE_EQ(EvaluateFormula(ParseFormula("ABCDEFGHIJKLMNOPQRSTUVWXYZABCD+1", 0, host, &failed).get()), 5);
  EXPECT_FALSE(failed);
}

TEST(CalculatorFormula, GermanNumbersInAndOut) {
  EXPECT_DOUBLE_EQ(ReadGermanNumber("1.000,5"), 1000.5);
  EXPECT_DOUBLE_EQ(ReadGermanNumber("-12,25 EUR"), -12.25);
  EXPECT_DOUBLE_EQ(ReadGermanNumber("kein"), 0);
  struct Row {
    const char* format;
    double value;
    const char* printed;  // nullptr: refused as too long
  } rows[] = {
      {"8.2", 2005, " 2005,00"}, {"", 1.5, "1,500000"},    {"x", 1.5, "1,500000"},
      {"1.2.3", 1.5, "1,500000"}, {".3", -0.5, "-0,500"},   {"31.2", 1, "                           1,00"},
      {"32.2", 1, nullptr},      {"8.2", 0.125, "    0,13"},
  };
  for (const Row& row : rows) {
    std::string out;
    EXPECT_EQ(PrintCalculatorResult(row.format, row.value, &out), row.printed != nullptr) << row.format;
    if (row.printed != nullptr) EXPECT_EQ(out, row.printed) << row.format;
  }
  std::string out;
  EXPECT_FALSE(PrintCalculatorResult("", 1e300, &out));
}

class Calculator : public ButtonKinds {
 protected:
  static RecordBytes Calc(const std::string& text, std::int32_t type = 0, std::int32_t autotrigger = 0,
                          const std::string& name = "R", std::uint32_t flags = OBJF_PRINT) {
    RecordBytes r(CALCULATOR);
    r.Rect(10, 20, 24, 34).U4(4, static_cast<std::uint32_t>(type)).U4(2, 0).S1(3, name).U4(5, flags);
    r.Text(6, &text).S4(154, autotrigger);
    return r;
  }
  Word Field(const std::string& name, const std::string& text = "") {
    RecordBytes r(FIELD);
    r.U4(4, 0).U4(2, 0).S1(3, name).U4(5, OBJF_ENABLED).Rect(100, 100, 400, 120).S1(102, text);
    return Make(r);
  }
  std::string Text(Word field) { return Get<FieldObjectC>(field).text; }
  CalculatorObjectC& C(Word id) { return Get<CalculatorObjectC>(id); }
  Word Timers() { return SendCommand(0, H_TMO(), CM_GETCOUNT, 1, 0, 0); }
  void Trigger(Word id) { SendCommand(0, id, CM_ACTION, CALCULATOR_ACTION_COMPUTE, 0, 0); }
};

TEST_F(Calculator, RecordBytesRoundTripAndExport) {
  const RecordBytes r = Calc("SUMME@8.2@A+B", 2, 0);
  const Word id = Make(r, -1);
  ASSERT_GE(id, 0);
  EXPECT_EQ(Encode(id), r.Bytes());
  EXPECT_EQ(Export(id), (std::vector<std::string>{"pane=0", "name=R", "rect=10,20,24,34", "type=2", "flags=1",
                                                  "text=SUMME@8.2@A+B"}));
  EXPECT_EQ(C(id).mouseWord, 0u);  // invisible types take no clicks
  // The page rect is always 14 x 14.
  RecordBytes big(CALCULATOR);
  big.Rect(10, 20, 300, 400).U4(4, 0);
  const Word b = Make(big);
  EXPECT_EQ(C(b).pageRect.right, 24);
  EXPECT_EQ(C(b).pageRect.bottom, 34);
  EXPECT_EQ(C(b).mouseWord, 0x7000Cu);
  Rect32 moved{50, 60, 500, 500};
  SendCommand(0, b, CM_SETPOS, 0, reinterpret_cast<Word>(&moved), 0);
  EXPECT_EQ(C(b).viewRect.right, 64);
  EXPECT_EQ(C(b).viewRect.bottom, 74);
}

TEST_F(Calculator, TheIconIsCutFromTheDiversCells) {
  const Word icon = Make(Calc("T@@1", 0));
  auto blit = [](const std::vector<std::string>& calls) {
    const std::vector<std::string> b = CallsWith(calls, "BitBlt");
    return b.size() == 1 ? b[0] : std::string();
  };
  std::string line = blit(Paint(icon, PAINT_SCREEN));
  EXPECT_EQ(line.rfind("BitBlt 10 20 14 14 ", 0), 0u) << line;
  EXPECT_NE(line.find(" 56 20 srccopy"), std::string::npos) << line;
  Mouse(icon, MEV_LBUTTONDOWN);
  EXPECT_NE(blit(Paint(icon, PAINT_PRINTER)).find(" 70 20 srccopy"), std::string::npos);
  const Word hidden = Make(Calc("T@@1", 1));
  EXPECT_TRUE(Paint(hidden, PAINT_SCREEN).empty());
  EXPECT_TRUE(Paint(hidden, PAINT_PRINTER).empty());
  EXPECT_NE(blit(Paint(hidden, PAINT_DESIGN)).find(" 42 62 srccopy"), std::string::npos);
  const Word noPrint = Make(Calc("T@@1", 0, 0, "N", 0));
  EXPECT_TRUE(Paint(noPrint, PAINT_PRINTER).empty());
}

TEST_F(Calculator, AClickWritesTheResultAndTriggersFurtherCalculators) {
  const Word a = Field("A", "1.000,5");
  const Word b = Field("B", "2");
  const Word sum = Field("SUMME");
  const Word box = Make(RecordBytes(CHECKBOX).Rect(0, 0, 10, 10).S1(3, "HAKEN").S4(106, 1));
  const Word further = Make(Calc("SUMME@@1", 1, 0, "WEITER"));
  const Word calc = Make(Calc("SUMME@8.2@A+B*2@WEITER@FEHLT"));
  (void)a;
  (void)b;
  (void)box;
  TakeQueue();
  Mouse(calc, MEV_LBUTTONDOWN);
  EXPECT_EQ(C(calc).pressed, 1);
  Mouse(calc, MEV_LBUTTONUP);
  EXPECT_EQ(Text(sum), " 2005,00");
  EXPECT_EQ(PanicTexts(), std::vector<std::string>{"RECHNER: Zusatzrechner nicht gefunden"});
  EXPECT_EQ(Count(TakeQueue(), further, CM_ACTION), 1);

  // A check box that is on counts 1.
  SetText(calc, "SUMME@@HAKEN+B");
  EXPECT_EQ(Data(calc), "SUMME@@HAKEN+B");
  Mouse(calc, MEV_LBUTTONUP);
  EXPECT_EQ(Text(sum), "3,000000");
}

TEST_F(Calculator, AfterAFormulaErrorNothingIsWrittenOrTriggered) {
  const Word sum = Field("SUMME", "alt");
  const Word further = Make(Calc("SUMME@@1", 1, 0, "WEITER"));
  for (const char* text : {"SUMME@@1 + 1@WEITER", "SUMME@@FEHLT+1@WEITER"}) {
    const Word calc = Make(Calc(text));
    TakeQueue();
    Mouse(calc, MEV_LBUTTONUP);
    EXPECT_EQ(Text(sum), "alt") << text;
    EXPECT_EQ(Count(TakeQueue(), further, CM_ACTION), 0) << text;
  }
  EXPECT_EQ(PanicTexts(), (std::vector<std::string>{"RECHNER: Error in Formula", "RECHNER: Feldname FEHLT nicht gefunden"}));
  // Mode 3 counts the unknown name as 0 and goes on.
  const Word quiet = Make(Calc("SUMME@1.0@FEHLT+1@WEITER", 3));
  TakeQueue();
  Mouse(quiet, MEV_LBUTTONUP);
  EXPECT_EQ(Text(sum), "1");
  EXPECT_EQ(Count(TakeQueue(), further, CM_ACTION), 1);
  // An unknown target writes nothing; the further calculators still run.
  const Word lost = Make(Calc("NIRGENDS@@1@WEITER"));
  Mouse(lost, MEV_LBUTTONUP);
  EXPECT_EQ(PanicTexts().back(), "RECHNER: Zielfeldname nicht gefunden");
  EXPECT_EQ(Count(TakeQueue(), further, CM_ACTION), 1);
}

// One computation per drain: a calculator naming itself, or two naming each
// other, compute once per tick and the tick ends.
TEST_F(Calculator, CyclesComputeOncePerDrain) {
  const Word t = Field("T", "0");
  const Word self = Make(Calc("T@1.0@T+1@R", 1, 0, "R"));
  Trigger(self);
  kernel().Tick();
  EXPECT_EQ(Text(t), "1");
  // The second trigger waited one tick on a timer and is queued for the next.
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_GETCOUNT, 1, 0, 0), 1);
  kernel().Tick();
  kernel().Tick();
  EXPECT_EQ(Text(t), "3");

  const Word u = Field("U", "0");
  SetText(self, "T@1.0@T+1@S");
  const Word other = Make(Calc("U@1.0@T@R", 1, 0, "S"));
  kernel().Tick();  // the waiting trigger of R
  EXPECT_EQ(Text(t), "4");
  EXPECT_EQ(Text(u), "4");
  kernel().Tick();
  EXPECT_EQ(Text(t), "5");
  EXPECT_EQ(Text(u), "5");
  SendCommand(H_CMO(), self, CM_DESTRUCT, 0, 0, 0);
  SendCommand(H_CMO(), other, CM_DESTRUCT, 0, 0, 0);
  EXPECT_EQ(Timers(), 0);
}

TEST_F(Calculator, AnAutomaticRunReportsAnErrorOnceUntilTheTextChanges) {
  const Word sum = Field("SUMME");
  const Word calc = Make(Calc("SUMME@@FEHLT+1", 0, 1));
  EXPECT_EQ(Timers(), 1);
  for (int i = 0; i < 3 * CALCULATOR_TRIGGER_TICKS + 1; ++i) kernel().Tick();
  EXPECT_EQ(PanicTexts().size(), 1u);
  // A click is the user asking: it shows the message.
  Mouse(calc, MEV_LBUTTONUP);
  EXPECT_EQ(PanicTexts().size(), 2u);
  // A new text: the next automatic run reports again, once.
  SetText(calc, "SUMME@@FEHLT+2");
  for (int i = 0; i < 2 * CALCULATOR_TRIGGER_TICKS + 1; ++i) kernel().Tick();
  EXPECT_EQ(PanicTexts().size(), 3u);
  // Mended, it computes; broken again later, it reports again.
  Field("FEHLT", "1");
  for (int i = 0; i < CALCULATOR_TRIGGER_TICKS + 1; ++i) kernel().Tick();
  EXPECT_EQ(Text(sum), "3,000000");
  SetText(calc, "SUMME@@FEHLT+NEU");
  EXPECT_EQ(PanicTexts().size(), 3u);
  for (int i = 0; i < 2 * CALCULATOR_TRIGGER_TICKS + 1; ++i) kernel().Tick();
  EXPECT_EQ(PanicTexts().size(), 4u);
  // Without the kernel's automatic calculation CM_ACTION does nothing.
  kernel().autoCalculate = 0;
  TakeQueue();
  Trigger(calc);
  EXPECT_TRUE(TakeQueue().empty());
}

TEST_F(Calculator, TriggerAndTypeCommands) {
  const Word calc = Make(Calc("T@@1", 0, 0));
  EXPECT_EQ(Timers(), 0);
  SendCommand(0, calc, CM_SETAUTOTRIGGER, 2, 0, 0);  // any non-zero value starts it
  EXPECT_EQ(Timers(), 1);
  SendCommand(0, calc, CM_SETAUTOTRIGGER, 1, 0, 0);  // already on: no second timer
  EXPECT_EQ(Timers(), 1);
  SendCommand(0, calc, CM_SETAUTOTRIGGER, 0, 0, 0);
  EXPECT_EQ(Timers(), 0);
  const Word stored = Make(Calc("T@@1", 0, 5));
  EXPECT_EQ(Timers(), 1);
  SendCommand(H_CMO(), stored, CM_DESTRUCT, 0, 0, 0);
  EXPECT_EQ(Timers(), 0);

  SendCommand(0, calc, CM_SETTYPE, 1, 0, 0);
  EXPECT_EQ(C(calc).mouseWord, 0u);
  SendCommand(0, calc, CM_SETTYPE, 0, 0, 0);
  EXPECT_EQ(C(calc).mouseWord, 0x7000Cu);

  // Set data: a handle or a text replaces the calculator text; neither clears it.
  SendCommand(0, calc, CM_SETDATA, static_cast<Word>(StrToGlob("X@@2")), 0, 0);
  EXPECT_EQ(Data(calc), "X@@2");
  SendCommand(0, calc, CM_SETDATA, 0, 0, 0);
  EXPECT_EQ(SendCommand(0, calc, CM_GETDATA, 0, 0, 0), 0);
  EXPECT_EQ(SendCommand(0, calc, CM_CANFOCUS, 0, 0, 0), 0);
  EXPECT_EQ(SendCommand(0, calc, CM_GETKIND, 0, 0, 0), CALCULATOR);
}

}  // namespace
