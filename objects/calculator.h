#pragma once
// CALCULATOR (kind 7): a small icon (or an invisible object) that computes a
// formula over the values of named objects and writes the result, printed
// with German decimals, into a target object, then triggers further
// calculators. It computes when it is clicked, on CM_ACTION 1 (a script,
// another calculator, its own timer) and every second while its automatic
// trigger is on.
//
// The calculator text ('@'-separated fields): 0 the target's name; 1 width
// and precision of the result ("8.2": digits and at most one '.'; anything
// else counts as empty); 2 the formula; 3 and later further calculators.
//
// Type is the mode: 0 a visible, clickable icon; 1 to 3 invisible outside
// design mode. Mode 2 counts a named object only when its flags have one of
// 0x4, 0x20, 0x40; mode 3 counts an unknown name as 0 without a message.
//
// Formulas are evaluated strictly from left to right (no precedence) with
// parentheses as sub-lists; a leading '-' subtracts from 0; a division by 0
// leaves the value as it was. Operands are read as German numbers (points
// between thousands, a decimal comma); numbers in the formula itself take
// '.' as the decimal point.
//
// Safety of a form's calculators:
// - a calculator computes at most once per drain of the post queue (the
//   kernel's drainRound), so a cycle of calculators (one naming itself, or A
//   to B to A) cannot hold the tick: a later trigger in the same drain waits
//   for the next tick (a one-shot timer of one tick). The automatic runs
//   (CM_ACTION 1, which posts the calculator a left up of its own) are the
//   ones the queue delivers; a click computes at once;
// - an automatic run (CM_ACTION 1) shows a given message once, until the
//   calculator text changes or a run succeeds, instead of a box every second;
// - after "RECHNER: Error in Formula" or an unknown operand name nothing is
//   written into the target and no further calculator is triggered;
// - a formula longer than 199 characters or a token longer than 30 is an
//   error in the formula; a printed result longer than 31 characters is
//   refused with "RECHNER: Ergebnis zu lang".
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/object_properties.h"
#include "objects/object_common.h"
#include "records/record_handles.h"

class Dc;

inline constexpr std::uint16_t TAG_CALCULATOR_DATA = 6;
inline constexpr std::uint16_t TAG_AUTOTRIGGER = 154;

inline constexpr std::size_t CALCULATOR_FORMULA_MAX = 199;
inline constexpr std::size_t CALCULATOR_FORMAT_MAX = 99;
inline constexpr std::size_t CALCULATOR_RESULT_MAX = 31;
inline constexpr std::size_t FORMULA_TOKEN_MAX = 30;
inline constexpr std::int32_t CALCULATOR_SIZE = 14;  // the page rect is 14 x 14 page units
inline constexpr std::uint32_t CALCULATOR_MOUSE_WORD = 0x7000C;  // cursor 7; left down, left up
inline constexpr std::int32_t CALCULATOR_TRIGGER_TICKS = 20;     // the automatic trigger: every second
inline constexpr Word CALCULATOR_ACTION_COMPUTE = 1;

// The calculator's messages (Panic kind 0).
inline constexpr const char* MSG_CALC_FORMULA = "RECHNER: Error in Formula";
inline constexpr const char* MSG_CALC_NAME = "RECHNER: Feldname %s nicht gefunden";
inline constexpr const char* MSG_CALC_TARGET = "RECHNER: Zielfeldname nicht gefunden";
inline constexpr const char* MSG_CALC_FURTHER = "RECHNER: Zusatzrechner nicht gefunden";
inline constexpr const char* MSG_CALC_RESULT = "RECHNER: Ergebnis zu lang";

// ---- the formula ------------------------------------------------------------------

enum FormulaKind : std::uint8_t {
  FORMULA_NONE = 0,  // a node where the scan found no token
  FORMULA_NUMBER = 1,
  FORMULA_NAME = 2,
  FORMULA_OPEN = 3,
  FORMULA_CLOSE = 4,
  FORMULA_PLUS = 5,
  FORMULA_MINUS = 6,
  FORMULA_TIMES = 7,
  FORMULA_DIVIDE = 8,
};

// One token of a parsed formula; it owns the rest of its list and, for '(',
// its parenthesised sub-list (which ends with its ')').
struct FormulaNode {
  std::uint8_t kind = FORMULA_NONE;
  char text[FORMULA_TOKEN_MAX + 1] = {};
  double value = 0;
  std::unique_ptr<FormulaNode> next;
  std::unique_ptr<FormulaNode> sub;
  int error = 0;  // 1 after a scanning error or an unknown name
  int mode = 0;   // the calculator's type
};

// What an operand name stands for.
struct FormulaOperand {
  bool found = false;
  double value = 0;
};

// Where the parse looks names up and reports its messages.
class FormulaHost {
 public:
  virtual ~FormulaHost() = default;
  virtual FormulaOperand Resolve(const char* name) = 0;
  virtual void Report(const std::string& message) = 0;
};

// The length of the token of kind (1 to 8) at the start of text, 0 when none.
// 1 number: a digit, then digits, '.' and ','; 2 name: 'A'-'Z', '#' or '_',
// then 'A'-'Z', '0'-'9' and '_'; 3 to 8 the characters ( ) + - * /.
std::size_t MatchFormulaToken(const char* text, int kind);

// Parses formula. Unknown names: mode 3 gives 0, other modes report
// MSG_CALC_NAME; a character that starts no token (or a token longer than
// FORMULA_TOKEN_MAX) reports MSG_CALC_FORMULA and ends the parse. *failed :=
// whether any node has its error set.
std::unique_ptr<FormulaNode> ParseFormula(const char* formula, int mode, FormulaHost& host, bool* failed);

// Evaluates from left to right (see the top of the file).
double EvaluateFormula(const FormulaNode* root);

// An operand's text as a number: every '.' dropped, ',' as the decimal point.
double ReadGermanNumber(const char* text);

// The result printed with "%" + width.precision + "lf", '.' turned into ','.
// A format field with another character than digits and one '.' (or longer
// than CALCULATOR_FORMAT_MAX) counts as empty. False when the result is
// longer than CALCULATOR_RESULT_MAX characters.
bool PrintCalculatorResult(std::string_view formatField, double value, std::string* out);

// ---- the object ---------------------------------------------------------------------

class CalculatorObjectC : public TableObjectC<CalculatorObjectC> {
 public:
  CalculatorObjectC() = default;
  ~CalculatorObjectC() override;

  static std::span<const PropertyDesc<CalculatorObjectC>> PropertyTable();
  static std::span<const std::uint16_t> XmlOrder();

  Word Receive(Word selfId, Word cmd, Word p1, Word p2, Word p3) override;
  void Init(Word id, const InputRecord& record) override;

  TextHandle data = 0;           // property 6
  std::int32_t pressed = 0;
  std::int32_t autotrigger = 0;  // property 154

 private:
  friend class CalculatorBusHost;

  std::string DataText() const;
  void MakeSquare();
  void UpdateMouseWord();
  void SetAutoTrigger(bool on);
  void KillOwnTimers();
  void Defer();
  void Mouse(Word event, bool automatic);
  void Compute(bool automatic);
  void Report(const std::string& message);
  void TextChanged();
  void Paint(int mode, Dc& dc);

  Word id_ = -1;
  bool automatic_ = false;       // the run in progress came from CM_ACTION 1
  bool computed_ = false;        // computedRound_ holds a round
  std::uint32_t computedRound_ = 0;
  bool deferred_ = false;        // a one-tick timer will trigger it again
  bool reportedThisRun_ = false;
  std::set<std::string> reported_;  // messages shown since the text changed or a run succeeded
};
