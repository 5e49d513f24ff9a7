/*
 * Splits a calculator text into fields, evaluates its formula over the values of other form
 * objects and sends the printed result to a target object. Compute drives the work: ParseFormula
 * builds a token list and fetches operand values through CalculatorBusHost, EvaluateFormula folds
 * the list into one number, and PrintCalculatorResult turns that into text. A trigger arrives in
 * Receive as CM_ACTION, is posted back as a left up and reaches Compute through Mouse, the way a
 * click does. The drain round, the deferred flag and the set of reported messages carry over from
 * one run to the next and limit automatic runs.
 */
#include "objects/calculator.h"

#include <cstdio>
#include <cstring>

#include "foundation/error_report.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_divers.h"
#include "kernel/draw_helpers.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "kernel/text_helpers.h"
#include "kernel/timer_handler.h"
#include "objects/number_print.h"
#include "platform/global_memory.h"
#include "platform/view_window.h"

namespace {

// Flags of which mode 2 counts an operand.
constexpr std::uint32_t kCountedFlags = 0x4 | 0x20 | 0x40;
// An operand's text is read with at most this many characters.
constexpr int kOperandTextSize = 200;

// Plain ASCII ranges, independent of the locale: small letters and umlauts never belong to a name
// token.
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Yields at least one field even for an empty text, so Compute may read fields[0] unchecked. Empty
// fields are kept: "A@@B" gives "A", "" and "B", and the positions of later fields do not shift.
std::vector<std::string> SplitAt(const std::string& text) {
  std::vector<std::string> fields(1);
  for (const char c : text) {
    if (c == '@') fields.emplace_back();
    else fields.back() += c;
  }
  return fields;
}

// The field is pasted into a printf format, so nothing but digits and one point may pass. "8.2",
// "8" and the empty field are accepted; "8.2.1" and "-8" are not.
bool IsFormatField(std::string_view field) {
  if (field.size() > CALCULATOR_FORMAT_MAX) return false;
  int points = 0;
  for (const char c : field) {
    if (c == '.') ++points;
    else if (!IsDigit(c)) return false;
  }
  return points <= 1;
}

// Parses one list from pos: up to and including its ')' or to the end.
// *stop is set when a scanning error ends the whole parse.
std::unique_ptr<FormulaNode> ParseList(const char*& pos, int mode, FormulaHost& host, bool* failed, bool* stop) {
  // tail points at the empty slot for the next node: first head, then the next member of the node
  // added last.
  std::unique_ptr<FormulaNode> head;
  std::unique_ptr<FormulaNode>* tail = &head;
  for (;;) {
    auto node = std::make_unique<FormulaNode>();
    node->mode = mode;
    // The raw pointer stays valid after the move, because only ownership passes to the list, not
    // the node itself.
    FormulaNode* n = node.get();
    *tail = std::move(node);
    tail = &n->next;

    int kind = FORMULA_NONE;
    std::size_t length = 0;
    // The kinds begin with different characters, so at most one can match and the order of the
    // tries does not matter.
    for (int k = FORMULA_NUMBER; k <= FORMULA_DIVIDE && length == 0; ++k) {
      length = MatchFormulaToken(pos, k);
      if (length != 0) kind = k;
    }
    // An empty formula ends up here too, since the terminator starts no token. The failed node
    // stays in the list with kind FORMULA_NONE, which Evaluate skips.
    if (length == 0 || length > FORMULA_TOKEN_MAX) {
      host.Report(MSG_CALC_FORMULA);
      n->error = 1;
      *failed = true;
      *stop = true;
      return head;
    }
    n->kind = static_cast<std::uint8_t>(kind);
    // The length test above leaves at most 30 characters, so the token and its terminator fit into
    // text.
    std::memcpy(n->text, pos, length);
    n->text[length] = '\0';
    pos += length;

    if (kind == FORMULA_NAME) {
      const FormulaOperand operand = host.Resolve(n->text);
      if (operand.found) {
        n->value = operand.value;
      } else if (mode != 3) {
        char message[128];
        std::snprintf(message, sizeof message, MSG_CALC_NAME, n->text);
        host.Report(message);
        // Unlike a scanning error this does not set *stop: the parse goes on, so one run can
        // report several unknown names.
        n->error = 1;
        *failed = true;
      }
    } else if (kind == FORMULA_NUMBER) {
      n->value = ReadCNumber(n->text);
    }
    // The end is tested here, before the loop turns; otherwise the next scan would meet the
    // terminator and report a correct formula as an error.
    if (kind == FORMULA_CLOSE || *pos == '\0') return head;
    if (kind == FORMULA_OPEN) {
      // pos is shared by reference, so on return it stands behind the sub-list's ')' and this list
      // continues there. In "(1+2)*3" the outer list holds '(', '*' and 3, and the inner one 1,
      // '+', 2 and ')'.
      n->sub = ParseList(pos, mode, host, failed, stop);
      if (*stop || *pos == '\0') return head;
    }
  }
}

// FORMULA_NONE falls to the default: with no operator yet, the first operand replaces the
// accumulator.
double Apply(double acc, int op, double value) {
  switch (op) {
    case FORMULA_PLUS: return acc + value;
    case FORMULA_MINUS: return acc - value;
    case FORMULA_TIMES: return acc * value;
    case FORMULA_DIVIDE: return value == 0 ? acc : acc / value;
    default: return value;
  }
}

// Folds the list into acc, with op as the operator waiting for its operand. "2+3*4" runs 0, 2, 5,
// 20. For "10-(2+3)" the sub-list starts afresh from 0 without an operator, gives 5, and the outer
// list then computes 10-5 = 5.
double Evaluate(const FormulaNode* node, double acc, int op) {
  for (; node != nullptr; node = node->next.get()) {
    switch (node->kind) {
      case FORMULA_NUMBER:
      case FORMULA_NAME: acc = Apply(acc, op, node->value); break;
      case FORMULA_OPEN: acc = Apply(acc, op, Evaluate(node->sub.get(), 0, FORMULA_NONE)); break;
      case FORMULA_PLUS:
      case FORMULA_MINUS:
      case FORMULA_TIMES:
      case FORMULA_DIVIDE: op = node->kind; break;
      default: break;  // ')' and a failed scan pass the operator on
    }
  }
  return acc;
}

// Answers to CM_GETDATA that are result words, not handles.
bool IsHandleAnswer(Word h) {
  // Keeps Resolve from reading a result word as a text handle; zero, negative words and values
  // beyond 32 bits are refused as well.
  return h > 0 && h <= 0xFFFFFFFF && h != RC_DONE && h != RC_UNKNOWN && h != RC_IGNORED;
}

}  // namespace

// ---- the formula ------------------------------------------------------------------

std::size_t MatchFormulaToken(const char* text, int kind) {
  // The length is not limited here; ParseList compares it with FORMULA_TOKEN_MAX. The scans need
  // no bound of their own, because the terminator belongs to no character class.
  if (text == nullptr || *text == '\0') return 0;
  const char c = *text;
  std::size_t n = 0;
  switch (kind) {
    case FORMULA_NUMBER:
      if (!IsDigit(c)) return 0;
      n = 1;
      while (IsDigit(text[n]) || text[n] == '.' || text[n] == ',') ++n;
      return n;
    case FORMULA_NAME:
      // '#' is accepted only as the first character: "#A1" is one token, while "A#1" splits into
      // "A" and "#1".
      if (!IsUpper(c) && c != '#' && c != '_') return 0;
      n = 1;
      while (IsUpper(text[n]) || IsDigit(text[n]) || text[n] == '_') ++n;
      return n;
    case FORMULA_OPEN: return c == '(' ? 1 : 0;
    case FORMULA_CLOSE: return c == ')' ? 1 : 0;
    case FORMULA_PLUS: return c == '+' ? 1 : 0;
    case FORMULA_MINUS: return c == '-' ? 1 : 0;
    case FORMULA_TIMES: return c == '*' ? 1 : 0;
    case FORMULA_DIVIDE: return c == '/' ? 1 : 0;
    default: return 0;
  }
}

// A null formula is parsed as an empty one and therefore reports MSG_CALC_FORMULA. failed may be
// null when the caller does not need the outcome.
std::unique_ptr<FormulaNode> ParseFormula(const char* formula, int mode, FormulaHost& host, bool* failed) {
  bool anyError = false, stop = false;
  const char* pos = formula != nullptr ? formula : "";
  std::unique_ptr<FormulaNode> root = ParseList(pos, mode, host, &anyError, &stop);
  if (failed != nullptr) *failed = anyError;
  return root;
}

// Starting from 0 without an operator is what makes a leading '-' work: "-5" computes 0-5. A null
// root gives 0.
double EvaluateFormula(const FormulaNode* root) { return Evaluate(root, 0, FORMULA_NONE); }

double ReadGermanNumber(const char* text) {
  if (text == nullptr) return 0;
  // The conversion works in place, so it gets a copy and the caller's text stays as it is.
  // "1.234,5" is read as 1234.5.
  std::string copy(text);
  DecimalCommaToPoint(copy.data());
  return ReadCNumber(copy.c_str());
}

// With "8.2" the format becomes "%8.2lf", and 1234.5 is printed as " 1234,50", padded to eight
// characters. The width counts towards the length limit, so a field of "40" is refused for every
// value.
bool PrintCalculatorResult(std::string_view formatField, double value, std::string* out) {
  std::string format = "%";
  if (IsFormatField(formatField)) format.append(formatField);
  format += "lf";
  std::string printed;
  // When the number cannot be printed with the requested format, the plain one is tried.
  if (!PrintNumber(printed, format, value, NUMBER_F)) PrintNumber(printed, "%lf", value, NUMBER_F);
  for (char& c : printed)
    if (c == '.') c = ',';
  // Cleared before the length test, so a refused result leaves an empty string and not the earlier
  // content.
  out->clear();
  if (printed.size() > CALCULATOR_RESULT_MAX) return false;
  *out = printed;
  return true;
}

// ---- the calculator's view of the form --------------------------------------------

class CalculatorBusHost : public FormulaHost {
 public:
  // Keeps only a reference; Compute creates the host on its stack for a single run, so the
  // calculator outlives it.
  explicit CalculatorBusHost(CalculatorObjectC& calc) : calc_(calc) {}

  // Asks the name object for the operand's id, then the operand itself for its text. Only a
  // missing kernel or an unknown name leaves found false; an object that answers without a text
  // handle is found and counts as 0.
  FormulaOperand Resolve(const char* name) override {
    FormulaOperand operand;
    if (g_kernel == nullptr) return operand;
    const Word id = SendCommand(calc_.id_, H_NMO(), CM_FINDNAME, 0, reinterpret_cast<Word>(name), 0);
    if (id < 0) return operand;
    operand.found = true;
    const Word handle = SendCommand(calc_.id_, id, CM_GETDATA, 0, 0, 0);
    if (!IsHandleAnswer(handle)) return operand;
    char text[kOperandTextSize] = {};
    GlobToStr(text, static_cast<GlobalHandle>(handle), 1, kOperandTextSize);
    operand.value = ReadGermanNumber(text);
    // found stays true here, so an uncounted operand enters as 0 without a message. Flags 0x21
    // share 0x20 with the mask and count; flags 0x11 share nothing and give 0.
    if (calc_.type == 2) {
      const Word objectFlags = SendCommand(calc_.id_, id, CM_GETFLAGS, 0, 0, 0);
      if ((static_cast<std::uint32_t>(objectFlags) & kCountedFlags) == 0) operand.value = 0;
    }
    return operand;
  }

  void Report(const std::string& message) override { calc_.Report(message); }

 private:
  CalculatorObjectC& calc_;
};

// ---- the object ---------------------------------------------------------------------

std::span<const PropertyDesc<CalculatorObjectC>> CalculatorObjectC::PropertyTable() {
  using P = Prop<CalculatorObjectC>;
  using C = ObjectProps<CalculatorObjectC>;
  static constexpr PropertyDesc<CalculatorObjectC> kTable[] = {
      C::PageRect(),
      C::Type(),
      C::Pane(),
      C::Name(),
      C::Flags(),
      P::Text<&CalculatorObjectC::data>(TAG_CALCULATOR_DATA).Attr(),
      P::S4<&CalculatorObjectC::autotrigger>(TAG_AUTOTRIGGER, 0),  // not exported
  };
  // A tag entered twice in the table stops the build.
  static_assert(TagsAreUnique(kTable));
  return kTable;
}

std::span<const std::uint16_t> CalculatorObjectC::XmlOrder() {
  static constexpr std::uint16_t kOrder[] = {
      TAG_OBJECT_PANE, TAG_OBJECT_NAME, TAG_OBJECT_RECT, TAG_OBJECT_TYPE, TAG_OBJECT_FLAGS, TAG_CALCULATOR_DATA,
  };
  return kOrder;
}

CalculatorObjectC::~CalculatorObjectC() {
  // The object owns its text handle; CM_GETDATA hands out duplicates, so no receiver of one is
  // affected.
  if (data != 0) GmFree(data, HandleKind::Text);
}

void CalculatorObjectC::Init(Word id, const InputRecord& record) {
  // A second Init on a live calculator stops the timers its life started.
  if (id_ >= 0 && (autotrigger != 0 || deferred_)) KillOwnTimers();
  // Changed only after the old timers are gone, because KillOwnTimers addresses them through id_.
  // The test above likewise needs the old autotrigger, which ReadProperties may replace.
  id_ = id;
  // Reading frees a text an earlier Init or CM_SETDATA left.
  ReadProperties(record);
  pressed = 0;
  deferred_ = false;
  computed_ = false;
  reported_.clear();
  // The size must be fixed before ZoomRect derives the view rect from the page rect.
  MakeSquare();
  ZoomRect(&viewRect, &pageRect);
  RequestRepaint(id_, *this, REPAINT_PAINT);
  mouseWord = 0;
  UpdateMouseWord();
  if (autotrigger != 0) SetAutoTrigger(true);
}

std::string CalculatorObjectC::DataText() const { return HandleText(data); }

// Keeps the left top corner and overrides whatever size the record or CM_SETPOS gave: a corner at
// 10, 20 ends at 24, 34.
void CalculatorObjectC::MakeSquare() {
  pageRect.right = pageRect.left + CALCULATOR_SIZE;
  pageRect.bottom = pageRect.top + CALCULATOR_SIZE;
}

// Only the visible icon (type 0) takes clicks; a change of type follows.
void CalculatorObjectC::UpdateMouseWord() { mouseWord = type == 0 ? CALCULATOR_MOUSE_WORD : 0; }

void CalculatorObjectC::KillOwnTimers() {
  if (g_kernel == nullptr) return;
  // Repeats while the answer is 1; TIMER_MAX bounds the loop should that answer never change.
  for (int i = 0; i < TIMER_MAX; ++i) {
    if (SendCommand(id_, H_TMO(), CM_KILLTIMERS, id_, 0, 0) != 1) break;
  }
}

// Starts or stops timers only; the caller has already stored autotrigger.
void CalculatorObjectC::SetAutoTrigger(bool on) {
  if (g_kernel == nullptr) return;
  if (on) {
    StartTimer(id_, CALCULATOR_TRIGGER_TICKS, 1, static_cast<std::int32_t>(CM_ACTION),
               static_cast<std::int32_t>(CALCULATOR_ACTION_COMPUTE));
    return;
  }
  // Every timer of the calculator goes; a waiting one-tick trigger comes back.
  KillOwnTimers();
  // Without this, deferred_ would stay set with no timer behind it, and Defer would refuse to
  // start another.
  if (deferred_) StartTimer(id_, 1, 0, static_cast<std::int32_t>(CM_ACTION), static_cast<std::int32_t>(CALCULATOR_ACTION_COMPUTE));
}

// However many triggers arrive in one drain, a single timer waits. deferred_ is set only when the
// timer really started, so after a failed start the next trigger tries again.
void CalculatorObjectC::Defer() {
  if (deferred_ || g_kernel == nullptr) return;
  if (StartTimer(id_, 1, 0, static_cast<std::int32_t>(CM_ACTION), static_cast<std::int32_t>(CALCULATOR_ACTION_COMPUTE)) == 1) {
    deferred_ = true;
  }
}

// A new text may contain the same mistake, and its message has to appear again.
void CalculatorObjectC::TextChanged() { reported_.clear(); }

void CalculatorObjectC::Report(const std::string& message) {
  // Set before the message may be suppressed: a silent repeat still marks the run as failed,
  // otherwise Compute would clear reported_ and the box would return on the following run.
  reportedThisRun_ = true;
  if (automatic_ && reported_.count(message) != 0) return;
  // Messages from clicks are remembered too, so an automatic run after a click does not show the
  // same one again.
  reported_.insert(message);
  Panic(message.c_str(), 0);
}

// Every mouse event repaints the icon; only a left up computes, and only when there is a text.
// automatic tells the left up posted by CM_ACTION from a real click.
void CalculatorObjectC::Mouse(Word event, bool automatic) {
  if (ViewWindow* view = ViewOf(*this)) {
    const Rect32* r = PageToViewRect(&viewRect);
    view->InvalidateRect(DrawRect{r->left, r->top, r->right, r->bottom}, false);
  }
  RequestRepaint(id_, *this, REPAINT_PAINT);
  if (event == MEV_LBUTTONDOWN) {
    pressed = 1;
    return;
  }
  if (event != MEV_LBUTTONUP) return;
  pressed = 0;
  if (data == 0 || g_kernel == nullptr) return;
  if (automatic) {
    // Once per drain: a second trigger in the same drain waits for the next
    // tick. Only the automatic runs come from the queue, so only they can
    // form a cycle; a click computes at once.
    if (computed_ && computedRound_ == g_kernel->drainRound) {
      Defer();
      return;
    }
    // computed_ is needed beside the round number, as the initial 0 in computedRound_ could equal
    // a real round.
    computed_ = true;
    computedRound_ = g_kernel->drainRound;
    // This run serves the waiting trigger, so a later one may be deferred again.
    deferred_ = false;
  }
  Compute(automatic);
}

void CalculatorObjectC::Compute(bool automatic) {
  automatic_ = automatic;
  reportedThisRun_ = false;
  // The text is copied first: what the operands' objects do meanwhile cannot
  // change the formula being read.
  const std::vector<std::string> fields = SplitAt(DataText());
  const std::string formula = fields.size() > 2 ? fields[2] : std::string();
  const std::string format = fields.size() > 1 ? fields[1] : std::string();
  CalculatorBusHost host(*this);
  bool failed = false;
  double value = 0;
  // The limit also bounds the recursion in ParseList and Evaluate, which go one level deeper for
  // each open parenthesis.
  if (formula.size() > CALCULATOR_FORMULA_MAX) {
    Report(MSG_CALC_FORMULA);
    failed = true;
  } else {
    const std::unique_ptr<FormulaNode> root = ParseFormula(formula.c_str(), type, host, &failed);
    // Evaluated even after a failed parse; the value is then dropped, because failed blocks the
    // steps below.
    value = EvaluateFormula(root.get());
  }
  std::string result;
  if (!failed && !PrintCalculatorResult(format, value, &result)) {
    Report(MSG_CALC_RESULT);
    failed = true;
  }
  if (!failed) {
    const Word target = SendCommand(id_, H_NMO(), CM_FINDNAME, 0, reinterpret_cast<Word>(fields[0].c_str()), 0);
    if (target < 0) {
      Report(MSG_CALC_TARGET);
    } else {
      const GlobalHandle handle = StrToGlob(result.c_str());
      // The handle itself is passed on, not a copy; a calculator as target stores it as its own
      // text in CM_SETDATA.
      if (handle != 0) SendCommand(id_, target, CM_SETDATA, static_cast<Word>(handle), 0, 1);
    }
    // Runs even when the target was not found. The triggers are posted, not sent, so a chain of
    // calculators works through the queue and does not nest Compute calls.
    for (std::size_t i = 3; i < fields.size(); ++i) {
      const Word further = SendCommand(id_, H_NMO(), CM_FINDNAME, 0, reinterpret_cast<Word>(fields[i].c_str()), 0);
      if (further < 0) {
        Report(MSG_CALC_FURTHER);
      } else {
        PostCommand(id_, further, CM_ACTION, CALCULATOR_ACTION_COMPUTE, 0, 0);
      }
    }
  }
  // Only a run without any report, shown or suppressed, forgets the old messages; the next failure
  // is then shown again.
  if (!reportedThisRun_) reported_.clear();
  automatic_ = false;
}

// Type 0 shows its icon in every mode, though on a printer only with OBJF_PRINT. The other types
// appear in design mode alone, with a cell of their own.
void CalculatorObjectC::Paint(int mode, Dc& dc) {
  if (g_kernel == nullptr) return;
  if (mode == PAINT_PRINTER && (flags & OBJF_PRINT) == 0) return;
  DiversCell cell;
  if (type == 0) {
    cell = DiversCalculatorCell(pressed != 0);
  } else if (mode == PAINT_DESIGN) {
    cell = DIVERS_CALCULATOR_DESIGN;
  } else {
    return;
  }
  BlitBitmap(dc, g_kernel->diversBitmap, viewRect, cell.x, cell.y, cell.w, cell.h);
}

Word CalculatorObjectC::Receive(Word self, Word cmd, Word p1, Word p2, Word p3) {
  (void)p3;
  id_ = self;
  switch (cmd) {
    case CM_ACTION:
      // Nothing is computed here: the posted left up comes back through CM_MOUSE with the
      // calculator as sender, which marks the run as automatic. While autoCalculate is 0 the
      // action has no effect, but clicks still compute.
      if (p1 == CALCULATOR_ACTION_COMPUTE && g_kernel != nullptr && g_kernel->autoCalculate != 0) {
        PostCommand(id_, id_, CM_MOUSE, MEV_LBUTTONUP, 0, 0);
      }
      return RC_DONE;
    case CM_DESTRUCT:
      // Either flag can mean a live timer that would otherwise go on sending CM_ACTION to this id.
      if (autotrigger != 0 || deferred_) KillOwnTimers();
      deferred_ = false;
      return RC_DONE;
    // The caller gets a duplicate and the calculator keeps its own text; 0 means there is none.
    case CM_GETDATA: return data != 0 ? static_cast<Word>(GlobDup(data, GMEM_MOVEABLE, 0)) : 0;
    case CM_SETDATA:
      if (p1 != 0) {
        if (data != 0) GmFree(data, HandleKind::Text);
        // A handle in p1 is taken over without copying, so from here on the calculator frees it.
        data = static_cast<TextHandle>(p1);
      } else if (p2 != 0) {
        // A text sets the calculator text, as every kind's set data does.
        if (data != 0) GmFree(data, HandleKind::Text);
        data = StrToGlob(reinterpret_cast<const char*>(p2));
      } else {
        if (data != 0) GmFree(data, HandleKind::Text);
        data = 0;
      }
      TextChanged();
      return RC_DONE;
    case CM_CANFOCUS: return 0;
    case CM_MOUSE:
      // The left up that CM_ACTION 1 posts comes from the calculator itself.
      Mouse(p1, g_kernel != nullptr && g_kernel->lastSender == self);
      return RC_DONE;
    case CM_PAINT:
      if (p2 != 0) Paint(static_cast<int>(p1), *reinterpret_cast<Dc*>(p2));
      return RC_DONE;
    case CM_ZOOM:
      ZoomRect(&viewRect, &pageRect);
      UpdateMouseWord();
      return RC_DONE;
    case CM_GETPOS:
      if (p2 != 0) *reinterpret_cast<Rect32*>(p2) = pageRect;
      return RC_DONE;
    case CM_SETPOS:
      if (p2 != 0) {
        // Called before and after the move, so both the place left and the place taken are
        // redrawn.
        InvalidateOldPlace(*this);
        pageRect = *reinterpret_cast<const Rect32*>(p2);
        MakeSquare();
        ZoomRect(&viewRect, &pageRect);
        InvalidateOldPlace(*this);
        RequestRepaint(id_, *this, REPAINT_PAINT);
        UpdateMouseWord();
      }
      return RC_DONE;
    case CM_GETRECT:
      if (p2 != 0) *reinterpret_cast<Rect32*>(p2) = viewRect;
      return RC_DONE;
    case CM_GETFLAGS: return static_cast<Word>(flags);
    case CM_SETFLAGS:
      flags = static_cast<std::uint32_t>(p1);
      return 0;
    case CM_GETKIND: return CALCULATOR;
    case CM_SETTYPE:
      // The icon appears or goes: the old place is cleared and the clicks follow.
      InvalidateOldPlace(*this);
      type = static_cast<std::int32_t>(p1);
      UpdateMouseWord();
      RequestRepaint(id_, *this, REPAINT_PAINT);
      return RC_DONE;
    case CM_SETAUTOTRIGGER:
      // Compares on with on, not the values: going from 1 to 2 changes nothing, so a second
      // repeating timer is never started beside the first.
      if ((p1 != 0) != (autotrigger != 0)) {
        autotrigger = static_cast<std::int32_t>(p1);
        SetAutoTrigger(autotrigger != 0);
      }
      return RC_DONE;
    default: return RC_DONE;
  }
}
