/*
 * Writes stack-machine mnemonics line by line while a parser calls in with identifiers, literals,
 * operators and statement parts in source order. Three pieces of state steer the code: exprType_
 * is the type set by an expression's first operand, topType_ and topTruth_ describe the top of the
 * machine stack, and space_ says where names are declared and looked up. AppendOutputLine diverts
 * instructions to initLines_ while a global initialiser is open; Finish replays them as a function
 * of their own and so must come last. Errors go to the listing and set failed_.
 */
#include "script/compiler/code_generator.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "script/script_reporter.h"

namespace {

// Compile error texts. Each is written to the listing followed by a line feed.
constexpr const char* kUnknownIdentifier = "\nunbekannter Bezeichner";
constexpr const char* kSymbolTableError = "\ninterner Symboltabellenfehler";
constexpr const char* kTooManyParameters = "\nZu viele Parameter";
constexpr const char* kLineBreakInString = "\nZeilenumbruch in Zeichenkette";
constexpr const char* kNoType = "\nAusdruck ohne Datentyp";
constexpr const char* kNoValue = "\nFunktionen liefern keinen Wert";
constexpr const char* kNotForFloat = "\nOperator nicht f\xfcr FLOAT zul\xe4ssig";
constexpr const char* kBadTarget = "\nZuweisung nur an eine Variable m\xf6glich";
constexpr const char* kNestedCall = "\nFunktionsaufruf als Argument nicht m\xf6glich";
constexpr const char* kNotAFunction = "\nAufruf ohne Funktionsnamen";
constexpr const char* kGlobalText = "\nZeichenkette als Anfangswert einer globalen Variablen nicht m\xf6glich";
constexpr const char* kReservedName = "\nreservierter Funktionsname: " SCRIPT_INIT_GLOBALS_ENTRY;
constexpr const char* kArraySize = "\nUng\xfcltige Feldgr\xf6\xdf" "e";

// These two types mark names that are called or defined, not variables; Identifier branches on
// this to choose between a call, a function head and a variable.
bool IsFunctionType(int type) { return type == TYPE_VOID || type == TYPE_RUNTIME; }
// A type counts as data exactly when it has a mnemonic suffix, so any type that passes this test
// can be put into a typed instruction.
bool IsDataType(int type) { return TypeSuffix(type) != nullptr; }

std::string Number(long long value) { return std::to_string(value); }

// The zero literal and store of a slot size.
const char* ZeroSuffixForSlot(int slot) {
  // Chosen by slot size and not by type, because DeclPlain must clear the slot it has just
  // reserved; sizes other than 2 and 8 are cleared as S4.
  switch (slot) {
    case 2: return "U2";
    case 8: return "F4";
    default: return "S4";
  }
}

}  // namespace

// A failed table creation only sets failed_, without a listing entry, so the owner has to look at
// the failure state after construction.
CodeGenerator::CodeGenerator(char* output, std::uint32_t capacity, std::string* listing, ScriptReporter* reporter)
    : output_(output), capacity_(capacity), listing_(listing), reporter_(reporter) {
  if (!CreateSymbolTable(globalTable_) || !CreateSymbolTable(localTable_)) failed_ = true;
}

// ---- output ---------------------------------------------------------------

void CodeGenerator::AppendOutputLine(std::string_view text) {
  // Diverted lines do not count towards length_ yet; they are counted when Finish replays them.
  if (initTarget_) {
    initLines_.emplace_back(text);
    return;
  }
  // The strict comparison leaves one byte free behind the last line: with capacity 10 and length_
  // 4, a 5-character text needs 6 bytes and is not written. length_ grows regardless, so after one
  // refused line no later, shorter line can slip in and leave a gap.
  if (length_ + text.size() + 1 < capacity_) {
    std::memcpy(output_ + length_, text.data(), text.size());
    output_[length_ + text.size()] = '\n';
  }
  // Beyond the capacity the line is only counted, so the overrun can be measured.
  length_ += text.size() + 1;
}

// Writes the collected source text as debug lines and starts a new expression. Callers that still
// need exprType_ or operandMode_ must save them first, as ExpressionFlush does. topType_ and
// topTruth_ are left alone, since debug lines do not change the machine stack.
void CodeGenerator::FlushOutputLine() {
  // pending_ begins with the line feed that PendingChar puts before each "DBG_INFO";
  // AppendOutputLine adds its own at the end, so the first one is dropped.
  if (!pending_.empty()) AppendOutputLine(std::string_view(pending_).substr(1));
  exprType_ = TYPE_NONE;
  operandMode_ = true;
  pending_.clear();
  lineStartPending_ = true;
  indent_ = 1;
}

void CodeGenerator::WriteHeader() {
  AppendOutputLine("VER 20011230   //version control string");
  AppendOutputLine("DATA_MAX 10000 ");
  AppendOutputLine("AUTHOR unknown");
  AppendOutputLine("COMPANY unknown");
}

// The flush comes before initTarget_ is cleared, so source text collected inside a global
// initialiser still lands with its code. The entry function is written only when there is
// something to initialise, and GLOBALS_SIZE comes last because every global must have been
// counted.
void CodeGenerator::Finish() {
  FlushOutputLine();
  initTarget_ = false;
  if (!initLines_.empty()) {
    AppendOutputLine(std::string("FUNCENTRYPOINT ") + SCRIPT_INIT_GLOBALS_ENTRY);
    for (const std::string& line : initLines_) AppendOutputLine(line);
    AppendOutputLine("RET");
  }
  AppendOutputLine("GLOBALS_SIZE " + Number(globalsSize_));
}

// Clears the truth mark but leaves topType_ as it was, so a caller that changes the type on top
// has to set topType_ after the call.
void CodeGenerator::Emit(std::string_view line) {
  AppendOutputLine(line);
  topTruth_ = false;
}

// A truth byte has no data type: topTruth_ and a real topType_ exclude each other here, and code
// that needs a typed value goes through TruthToValue.
void CodeGenerator::EmitTruth(std::string_view line) {
  AppendOutputLine(line);
  topTruth_ = true;
  topType_ = TYPE_NONE;
}

bool CodeGenerator::NeedSuffix(int type) {
  if (IsDataType(type)) return true;
  Error(kNoType);
  return false;
}

// Joins operation and suffix, so "ADD" with TYPE_LONG becomes "ADD_S4". For a type without suffix
// an error is recorded and no line is written.
void CodeGenerator::EmitTyped(const char* operation, int type) {
  if (!NeedSuffix(type)) return;
  std::string line = operation;
  line += '_';
  line += TypeSuffix(type);
  Emit(line);
}

// Globals are addressed in the global area, everything else relative to the frame: the first local
// gives "PUSH_V_ADDR 12", while parameters have negative offsets.
void CodeGenerator::EmitAddress(const Symbol* symbol) {
  Emit((symbol->space == SPACE_GLOBAL ? "PUSH_G_ADDR " : "PUSH_V_ADDR ") + Number(symbol->offset));
}

void CodeGenerator::Convert(int from, int to) {
  if (from == to || !NeedSuffix(from) || !NeedSuffix(to)) return;
  // The machine converts only between S4 and each other width; other pairs
  // take two steps through S4.
  if (from != TYPE_LONG && to != TYPE_LONG) {
    // A float turned into a char becomes "CVT_F4_S4" followed by "CVT_S4_U1".
    Emit(std::string("CVT_") + TypeSuffix(from) + "_S4");
    Emit(std::string("CVT_S4_") + TypeSuffix(to));
  } else {
    Emit(std::string("CVT_") + TypeSuffix(from) + "_" + TypeSuffix(to));
  }
  topType_ = to;
}

// Forgets what is known about the top of the stack without emitting anything; used where the value
// has been consumed or a new expression begins.
void CodeGenerator::ResetTop() {
  topTruth_ = false;
  topType_ = TYPE_NONE;
}

// A value that is not a truth byte is compared with zero of its type, so the
// conditional jump and the logical operators always pop exactly one byte.
void CodeGenerator::EnsureTruth() {
  // A truth byte is already in the wanted form. A long instead gets "LIT_S4 0" and "CMP_NE_S4",
  // which gives 1 for any value but zero.
  if (topTruth_) return;
  if (!IsDataType(topType_)) {
    Error(kNoType);
    return;
  }
  const int type = topType_;
  Emit(std::string("LIT_") + TypeSuffix(type) + " 0");
  EmitTruth(std::string("CMP_NE_") + TypeSuffix(type));
}

// Catches a function call used as a value: CallFinish leaves neither a type nor a truth mark, so a
// store after it would have nothing to take from the stack.
bool CodeGenerator::CheckHasValue() {
  if (topTruth_ || topType_ != TYPE_NONE) return true;
  Error(kNoValue);
  return false;
}

// ---- listing and failures ---------------------------------------------------

void CodeGenerator::Error(std::string_view text) {
  *listing_ += text;
  *listing_ += '\n';
  if (reporter_ != nullptr) {
    // The line feeds in front of the error texts only space out the listing; the reporter gets the
    // text without them.
    std::string line(text);
    while (!line.empty() && line.front() == '\n') line.erase(0, 1);
    reporter_->Log(SCRIPT_LEVEL_ERROR, line.c_str());
  }
  // Methods that test failed_, such as Assign and VariableOperand, stop emitting from here on,
  // while others carry on so that further errors can still be listed.
  failed_ = true;
}

// Goes to the listing only: failed_ stays as it is and the reporter is not told.
void CodeGenerator::Warning(std::string_view construct) {
  *listing_ += "\nWarnung: ";
  *listing_ += construct;
  *listing_ += '\n';
}

void CodeGenerator::SyntaxError(const char* text) {
  std::string line = "\nSyntax error: ";
  line += text;
  *listing_ += line;
  if (reporter_ != nullptr) reporter_->Log(SCRIPT_LEVEL_ERROR, line.c_str() + 1);
  failed_ = true;
}

// ---- scanner side effects ---------------------------------------------------

void CodeGenerator::PendingChar(unsigned char c) {
  // Source text beyond the limit is dropped. The check comes before the character is added, and a
  // debug prefix can overshoot the limit, so the text is cut once more at the end.
  if (pending_.size() >= SCRIPT_PENDING_TEXT_MAX) return;
  if (c == ' ') {
    if (lineStartPending_) {
      // Leading blanks are counted, not stored, so a line of blanks alone produces no debug line.
      // indent_ starts at 1 after a flush: two leading blanks make it 3, and "x" is stored as
      // "DBG_INFO //" with three blanks before it.
      ++indent_;
    } else {
      pending_ += ' ';
    }
  } else if (c >= 33 && c <= 127) {
    if (lineStartPending_) {
      pending_ += "\nDBG_INFO //";
      pending_.append(static_cast<std::size_t>(indent_), ' ');
      lineStartPending_ = false;
    }
    pending_ += static_cast<char>(c);
  } else if (c == '\n') {
    // Opens another debug line, because the intermediate code is line based and the rest of a
    // multi-line statement would otherwise be read as instructions.
    if (!pending_.empty() && !lineStartPending_) pending_ += "\nDBG_INFO // ";
  }
  // Every other character (CR, TAB, other control characters, umlauts) is dropped.
  if (pending_.size() > SCRIPT_PENDING_TEXT_MAX) pending_.resize(SCRIPT_PENDING_TEXT_MAX);
}

void CodeGenerator::TypeKeyword(int type) {
  declType_ = type;
  // Restarts the count so that Identifier writes FUNCENTRYPOINT for the next name only and not for
  // the parameter names after it.
  if (IsFunctionType(type)) identCounter_ = 0;
}

// While deferred, Identifier searches neither table and treats a name as new, so a declaration can
// reuse a name that is already known outside.
void CodeGenerator::SetLocalDeferred(bool deferred) { localTable_.SetDeferred(deferred); }

// The returned index is what the literal and identifier methods take as their text argument.
int CodeGenerator::StoreText(std::string text) {
  texts_.push_back(std::move(text));
  return static_cast<int>(texts_.size() - 1);
}

// ---- symbols ----------------------------------------------------------------

Symbol* CodeGenerator::Lookup(SortedPtrArray& table, const std::string& name) {
  Symbol key{};
  // The name is cut exactly as in Declare, so an over-long name is found again; two names that
  // differ only behind the cut are the same symbol. The zeroed key supplies the terminator.
  std::memcpy(key.name, name.data(), std::min(name.size(), sizeof key.name - 1));
  key.hash = SymbolHash(key.name);
  return static_cast<Symbol*>(table.Get(table.Find(&key)));
}

Symbol* CodeGenerator::Declare(const std::string& name, int type, int passing, int slotSize, int space) {
  Symbol record{};
  std::memcpy(record.name, name.data(), std::min(name.size(), sizeof record.name - 1));
  record.hash = SymbolHash(record.name);
  record.type = type;
  record.slotSize = slotSize;
  record.passing = passing;
  record.space = space;
  if (space == SPACE_GLOBAL) {
    // The next global starts where the last one ended; globalsSize_ is both the running offset and
    // the final size of the area.
    record.offset = globalsSize_;
    record.previous = lastGlobal_;
  } else if (space == SPACE_PARAMETER) {
    record.offset = 0;  // assigned at the end of the head
    record.previous = params_.empty() ? nullptr : params_.back();
  } else {
    // Locals are packed one behind the other: the first lies at 12, and after a 4-byte slot the
    // next lies at 16. A wrong slotSize therefore shifts every later local of the function.
    record.offset = lastLocal_ ? lastLocal_->offset + lastLocal_->slotSize : 12;
    record.previous = lastLocal_;
  }
  SortedPtrArray& table = space == SPACE_GLOBAL ? globalTable_ : localTable_;
  void* copy = nullptr;
  const int result = table.Insert(&record, &copy);
  if (copy == nullptr || result == SortedPtrArray::kFull || result == SortedPtrArray::kDuplicate ||
      result == SortedPtrArray::kNoMemory) {
    Error(kSymbolTableError);
    return nullptr;
  }
  auto* symbol = static_cast<Symbol*>(copy);
  // The counters and chains move only after the insert has succeeded, and they point to the
  // table's own copy, not to the local record. A refused symbol thus leaves the layout untouched.
  if (space == SPACE_GLOBAL) {
    globalsSize_ += slotSize;
    lastGlobal_ = symbol;
  } else if (space == SPACE_PARAMETER) {
    params_.push_back(symbol);
  } else {
    lastLocal_ = symbol;
  }
  return symbol;
}

// The saved pointers refer to records of the old table, so they must be cleared together with it.
// With lastLocal_ null, the next local starts at offset 12 again.
void CodeGenerator::ResetLocals() {
  if (!CreateSymbolTable(localTable_)) Error(kSymbolTableError);
  lastLocal_ = nullptr;
  params_.clear();
  lastDeclared_ = nullptr;
}

Symbol* CodeGenerator::Identifier(int text) {
  const std::string& name = Text(text);
  Symbol* found = nullptr;
  if (!localTable_.Deferred()) {
    // Locals are searched first and so hide globals of the same name; in the global space the
    // local table is not consulted.
    if (space_ != SPACE_GLOBAL) found = Lookup(localTable_, name);
    if (found == nullptr) found = Lookup(globalTable_, name);
  }
  Symbol* symbol = found;
  // A function name outside a head or call decides the mode: a known one starts a call (2), an
  // unknown one starts a head (1). ParamsBegin may still turn mode 2 into 1 when a declared
  // function is now being defined.
  if (identMode_ == 0 && (IsFunctionType(declType_) || (found && IsFunctionType(found->type)))) {
    if (found != nullptr) {
      identMode_ = 2;
      callFunction_ = found;
      argCount_ = 0;
    } else {
      if (name == SCRIPT_INIT_GLOBALS_ENTRY) {
        // The generated entry that initialises the globals; the machine runs
        // it before every entry, so no script function may take its name.
        Error(kReservedName);
        return nullptr;
      }
      identMode_ = 1;
      // A function takes no storage, hence slot size 0: declared in the global space it leaves
      // globalsSize_ unchanged.
      symbol = Declare(name, declType_, PASS_BY_VALUE, 0, space_);
      if (symbol == nullptr) return nullptr;
      headFunction_ = symbol;
      params_.clear();
    }
  } else if (found == nullptr) {
    // Only a preceding type keyword allows a new name; without one it is a use of something
    // undeclared.
    if (declType_ == TYPE_NONE) {
      Error(kUnknownIdentifier);
      return nullptr;
    }
    symbol = Declare(name, declType_, unaryMode_, TypeSlotSize(declType_, unaryMode_), space_);
    if (symbol == nullptr) return nullptr;
    // DeclReserve and DeclPlain compare against this to see that the declarator created its symbol
    // and did not merely find an existing one; only a fresh symbol gets stack space.
    lastDeclared_ = symbol;
    unaryMode_ = PASS_BY_VALUE;
  }
  // Only the first identifier after `void` announces an entry.
  if (identCounter_ == 0 && declType_ == TYPE_VOID) Emit("FUNCENTRYPOINT " + name);
  ++identCounter_;
  // The type is used up by one name: the next identifier counts as a use unless a type is set
  // again.
  declType_ = TYPE_NONE;
  return symbol;
}

// ---- operands -----------------------------------------------------------------

bool CodeGenerator::CalleeParamByReference() const {
  // argCount_ already includes the current argument, so it is one-based: argument 2 is checked
  // against paramPassing[1].
  if (callFunction_ == nullptr || argCount_ < 1 || argCount_ > callFunction_->paramCount) return false;
  return callFunction_->paramPassing[argCount_ - 1] == PASS_BY_REFERENCE;
}

// Called for the first operand of an argument, which stands for the whole argument. Count, type
// and passing are checked in that order and only the first mismatch is reported.
void CodeGenerator::CountArgument(int type, int passing) {
  if (callFunction_ == nullptr) return;
  ++argCount_;
  const int expected = callFunction_->paramCount;
  if (argCount_ > expected) {
    Error("\nFalsche Parameteranzahl.\n" + Number(argCount_) + " Parameter wurden uebergeben. " + Number(expected) +
          " Parameter wurden erwartet-.");
    return;
  }
  const int paramType = callFunction_->paramTypes[argCount_ - 1];
  if (paramType != type) {
    std::string text = "\nFalscher Parametertyp.\nErwarteter Typ: ";
    TypeNameText(text, paramType);
    text += "\nverwendeter Argumenttyp: ";
    TypeNameText(text, type);
    Error(text);
    return;
  }
  const int paramPassing = callFunction_->paramPassing[argCount_ - 1];
  if (paramPassing != passing) {
    std::string text = "Erwartet: ";
    TypeNameText(text, paramType);
    text += paramPassing == PASS_BY_REFERENCE ? "[by reference]" : "[by value]";
    Error(text);
  }
}

ParseValue CodeGenerator::VariableOperand(Symbol* symbol) {
  // The kind becomes VALUE_ADDRESS only where an address is left on the stack; AssignLoad accepts
  // nothing else as a target.
  ParseValue value{VALUE_SYMBOL, 0, 0, symbol};
  if (symbol == nullptr || IsFunctionType(symbol->type)) {
    unaryMode_ = PASS_BY_VALUE;
    return value;
  }
  const bool inArguments = callActive_ && space_ == SPACE_ARGUMENTS;
  const bool byReference = symbol->passing == PASS_BY_REFERENCE;
  if (exprType_ != TYPE_NONE) {
    // A further operand: loaded and converted to the expression's type. A
    // truth byte left of it (from '!') becomes a value of that type first.
    TruthToValue(exprType_);
    EmitAddress(symbol);
    if (byReference) Emit("DEREF_ADDR");
    if (byReference && symbol->type == TYPE_CHAR) {
      // After the dereference the 4-byte position of the text lies on the stack, so it is treated
      // as a long and no value is loaded through it.
      topType_ = TYPE_LONG;
    } else {
      EmitTyped("CVT_A2V", symbol->type);
      topType_ = symbol->type;
      Convert(symbol->type, exprType_);
    }
    unaryMode_ = PASS_BY_VALUE;
    return value;
  }
  // The first operand of an expression (or of a call argument).
  if (inArguments) CountArgument(symbol->type, symbol->passing - unaryMode_);
  // A mismatch found by CountArgument ends here, before any code for the argument is written.
  if (failed_) return value;
  // The first operand fixes the type of the whole expression. With a long first and a float
  // second, the second is loaded and then converted by "CVT_F4_S4".
  exprType_ = symbol->type;
  EmitAddress(symbol);
  topType_ = TYPE_LONG;
  const int passing = byReference ? PASS_BY_REFERENCE : unaryMode_;
  bool address = false;
  if (passing == PASS_BY_VALUE) {
    // Outside a call, operandMode_ true keeps the address on the stack because the variable may
    // turn out to be the target of an assignment. When it is false, as after ValueMode or
    // WhileBegin, the value is loaded at once.
    if (inArguments || !operandMode_) {
      EmitTyped("CVT_A2V", symbol->type);
      topType_ = symbol->type;
      operandMode_ = true;
    } else {
      address = true;
    }
  } else if (passing == PASS_BY_REFERENCE) {
    if (symbol->type == TYPE_CHAR && symbol->space != SPACE_PARAMETER) {
      address = true;  // the cell's own address is the text operand
    } else {
      Emit("DEREF_ADDR");
      // A by-reference parameter takes the address itself, so loading the value here would hand
      // the callee a number where it expects a position.
      if (symbol->type == TYPE_CHAR || (inArguments && CalleeParamByReference())) {
        address = true;
      } else if (inArguments || !operandMode_) {
        EmitTyped("CVT_A2V", symbol->type);
        topType_ = symbol->type;
        operandMode_ = true;
      } else {
        address = true;
      }
    }
  }
  if (address) value.kind = VALUE_ADDRESS;
  unaryMode_ = PASS_BY_VALUE;
  return value;
}

bool CodeGenerator::ConsumeSign() {
  // A unary minus turns a numeric literal negative only when the literal is
  // the very next token; otherwise the operand is negated with NEG_x.
  if (signs_.empty()) return false;
  // For "-5" the literal directly follows the sign and becomes "LIT_S4 -5". For "-(5)" the
  // parenthesis lies between them, so 5 is pushed and UnaryEnd negates it. The consumed mark keeps
  // UnaryEnd from negating a second time.
  SignEntry& top = signs_.back();
  if (top.consumed || top.tokenSerial + 1 != tokenSerial_) return false;
  top.consumed = true;
  return true;
}

void CodeGenerator::IntegerLiteral(int text) {
  TruthToValue(exprType_);
  const bool negative = ConsumeSign();
  // The sign is applied in 64 bits, so the lowest number works: 2147483648 comes back as
  // -2147483648, becomes 2147483648 when negated, and wraps to -2147483648 in the output.
  std::int64_t value = IntegerValue(Text(text));
  if (negative) value = -value;
  Emit("LIT_S4 " + Number(static_cast<std::int32_t>(static_cast<std::uint32_t>(value))));
  topType_ = TYPE_LONG;
  const bool inArguments = callActive_ && space_ == SPACE_ARGUMENTS;
  // Must run before exprType_ is set below: an empty exprType_ is what marks the first operand,
  // and later operands belong to an argument already counted.
  if (inArguments && exprType_ == TYPE_NONE) CountArgument(TYPE_LONG, PASS_BY_VALUE);
  if (exprType_ == TYPE_NONE) {
    exprType_ = TYPE_LONG;
  } else {
    // In a float expression the literal 5 gives "LIT_S4 5" and then "CVT_S4_F4".
    Convert(TYPE_LONG, exprType_);
  }
}

void CodeGenerator::FloatLiteral(int text) {
  TruthToValue(exprType_);
  const bool negative = ConsumeSign();
  // The digits are passed on as written in the source, with at most a minus in front, so nothing
  // is lost by converting them here.
  Emit((negative ? "LIT_F4 -" : "LIT_F4 ") + Text(text));
  topType_ = TYPE_FLOAT;
  const bool inArguments = callActive_ && space_ == SPACE_ARGUMENTS;
  if (inArguments && exprType_ == TYPE_NONE) CountArgument(TYPE_FLOAT, PASS_BY_VALUE);
  if (exprType_ == TYPE_NONE) {
    exprType_ = TYPE_FLOAT;
  } else {
    Convert(TYPE_FLOAT, exprType_);
  }
}

void CodeGenerator::StringLiteral(int text) {
  const std::string& literal = Text(text);
  // The literal becomes the operand of a single line, and a raw line break would cut that
  // instruction in two.
  if (literal.find_first_of("\r\n") != std::string::npos) {
    Error(kLineBreakInString);
    return;
  }
  if (space_ == SPACE_GLOBAL) {
    // The text would live in the initialisation function's frame, which is
    // gone when that function returns.
    Error(kGlobalText);
    return;
  }
  Emit("REF_DS_LIT " + literal);
  // What lies on the stack is a 4-byte position, although the argument check below counts the
  // literal as TYPE_CHAR.
  topType_ = TYPE_LONG;
  const bool inArguments = callActive_ && space_ == SPACE_ARGUMENTS;
  if (inArguments && exprType_ == TYPE_NONE) CountArgument(TYPE_CHAR, PASS_BY_VALUE);
  // The pseudo symbol makes the frame layout follow the stack: a stored text of 3 characters takes
  // 4 + 3 + 1 = 8 bytes. The counter keeps its name unique, since the table refuses duplicates.
  if (failed_) return;
  // The link word, the text and its zero byte stay on the stack: later
  // locals are placed behind them.
  Declare("__sys_hbz_lit_pseudo_" + Number(pseudoCounter_++), TYPE_CHAR, PASS_BY_VALUE,
          static_cast<int>(literal.size()) + 5, space_ == SPACE_ARGUMENTS ? SPACE_LOCAL : space_);
}

// Reads character, hexadecimal and decimal constants. Reading stops at the first character that
// does not fit the form, and the result is the low 32 bits.
std::int32_t CodeGenerator::IntegerValue(const std::string& text) {
  std::uint64_t value = 0;
  std::size_t i = 0;
  if (!text.empty() && text[0] == '\'') {
    // A character constant; several characters combine as in C.
    i = 1;
    while (i < text.size() && text[i] != '\'') {
      unsigned char c = static_cast<unsigned char>(text[i++]);
      if (c == '\\' && i < text.size()) {
        c = static_cast<unsigned char>(text[i++]);
        switch (c) {
          case 'n': c = '\n'; break;
          case 't': c = '\t'; break;
          case 'r': c = '\r'; break;
          case 'a': c = '\a'; break;
          case 'b': c = '\b'; break;
          case 'f': c = '\f'; break;
          case 'v': c = '\v'; break;
          case 'x': {
            unsigned int code = 0;
            while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]))) {
              const char h = text[i++];
              // Setting bit 0x20 turns a capital into a small letter, so 'F' and 'f' both give 15.
              code = code * 16 + static_cast<unsigned int>(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
            }
            // Only the low byte is kept: \x141 gives 0x41, which is 65.
            c = static_cast<unsigned char>(code);
            break;
          }
          default:
            if (c >= '0' && c <= '7') {
              unsigned int code = c - '0';
              // At most two more octal digits are taken, three in all: \101 is 1 * 64 + 0 * 8 + 1
              // = 65.
              for (int n = 0; n < 2 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++n) {
                code = code * 8 + static_cast<unsigned int>(text[i++] - '0');
              }
              c = static_cast<unsigned char>(code);
            }
            break;  // \\, \', \", \? and any other stand for themselves
        }
      }
      // Each further character moves the earlier ones up a byte: 'AB' is 65 * 256 + 66 = 16706.
      value = value * 256 + c;
    }
  } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    for (i = 2; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
      const char h = text[i];
      value = value * 16 + static_cast<unsigned int>(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
    }
  } else {
    // Decimal, leading zeros included (017 is 17).
    for (i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  }
  // Large constants wrap into the signed range: 4294967295 becomes -1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// ---- calls ----------------------------------------------------------------------

void CodeGenerator::CallBegin() {
  // There is only one set of call state (callFunction_, argCount_, savedCallSpace_), so a second
  // call inside an argument would overwrite that of the first.
  if (callActive_) {
    Error(kNestedCall);
    return;
  }
  if (callFunction_ == nullptr) {
    Error(kNotAFunction);
    return;
  }
  callActive_ = true;
  savedCallSpace_ = space_;
  // In this space a first operand is counted and checked against the callee's parameters, and
  // variables are loaded or passed by address as the parameter requires.
  space_ = SPACE_ARGUMENTS;
  argCount_ = 0;
  exprType_ = TYPE_NONE;
  ResetTop();
}

void CodeGenerator::EndArgument() {
  // A one-byte value (a char or a truth byte) fills the 4-byte slot its
  // parameter takes, so the caller's DEC_SP removes exactly what was pushed.
  if (topTruth_ || topType_ == TYPE_CHAR) {
    Emit("CVT_U1_S4");
    topType_ = TYPE_LONG;
  }
}

void CodeGenerator::ArgumentTypeReset() {
  // An empty exprType_ makes the next operand the first one of a new argument, so it is counted;
  // without the reset the argument would be converted to the type of the one before.
  exprType_ = TYPE_NONE;
  ResetTop();
}

void CodeGenerator::CallFinish() {
  Symbol* function = callFunction_;
  if (function == nullptr) return;
  // Too many arguments are already reported while counting; this check finds the missing ones.
  if (argCount_ != function->paramCount) {
    Error("\nFalsche Parameteranzahl.\n" + Number(argCount_) + " Parameter wurden uebergeben. " +
          Number(function->paramCount) + " Parameter wurden erwartet-.");
    return;
  }
  // The caller removes the arguments, so this sum must match the slots pushed: two 4-byte
  // parameters give "DEC_SP 8".
  int bytes = 0;
  for (int i = 0; i < function->paramCount; ++i) {
    bytes += TypeSlotSize(function->paramTypes[i], function->paramPassing[i]);
  }
  if (function->type == TYPE_RUNTIME) {
    Emit(std::string("CALL_RTS ") + function->name);
    Emit("DEC_SP " + Number(bytes));
    Emit("DEC_SP 4");  // the runtime function's result
  } else {
    Emit(std::string("CALL_FUNC 0 ") + function->name);
    Emit("DEC_SP " + Number(bytes));
  }
  FlushOutputLine();
  identMode_ = 0;
  space_ = savedCallSpace_;
  callActive_ = false;
  callFunction_ = nullptr;
  // No value is left on the stack after either kind of call, and CheckHasValue relies on this
  // reset to reject a call used as a value.
  ResetTop();
}

// ---- operators --------------------------------------------------------------------

void CodeGenerator::SignOn() { signs_.push_back({tokenSerial_, false}); }

void CodeGenerator::UnaryEnd(int op) {
  switch (op) {
    case '-': {
      // When the literal already carries its sign no NEG is written, but the entry is popped
      // either way so that an enclosing minus finds its own entry on top.
      const bool consumed = !signs_.empty() && signs_.back().consumed;
      if (!signs_.empty()) signs_.pop_back();
      if (!consumed) {
        const int type = IsDataType(topType_) ? exprType_ : TYPE_NONE;
        EmitTyped("NEG", type);
        topType_ = type;
      }
      break;
    }
    case '!': {
      // The operand compared with zero of its type: a truth byte, 1 when the
      // operand was zero. A truth byte is itself a one-byte value.
      const int type = topTruth_ ? TYPE_CHAR : topType_;
      if (!NeedSuffix(type)) break;
      Emit(std::string("LIT_") + TypeSuffix(type) + " 0");
      EmitTruth(std::string("CMP_") + TypeSuffix(type));
      break;
    }
    case '~': {
      // Every bit of an integer operand flipped (exclusive or with all ones).
      const int type = topTruth_ ? TYPE_CHAR : topType_;
      if (type == TYPE_FLOAT) {
        Error(kNotForFloat);
        break;
      }
      if (!NeedSuffix(type)) break;
      // All ones in the width of the type. For a long, 5 xor -1 gives -6, the same as ~5.
      const char* ones = type == TYPE_CHAR ? "255" : type == TYPE_SHORT ? "65535" : "-1";
      Emit(std::string("LIT_") + TypeSuffix(type) + " " + ones);
      EmitTyped("BXOR", type);
      topType_ = type;
      break;
    }
    default: break;
  }
}

// A truth byte that is stored or passed as a value of a type is widened to
// that type first, so that the store pops exactly what was pushed.
void CodeGenerator::TruthToValue(int type) {
  if (!topTruth_ || !IsDataType(type)) return;
  topTruth_ = false;
  // The byte is first named a char so that Convert can widen it: a long gets "CVT_U1_S4", while a
  // char target needs no instruction.
  topType_ = TYPE_CHAR;
  Convert(TYPE_CHAR, type);
}

// Both operands already have the type exprType_, because variables and literals are converted to
// it as they are pushed; the one suffix therefore fits both. An unknown operator emits nothing.
void CodeGenerator::Binary(int op) {
  const char* operation = nullptr;
  bool integerOnly = true;
  switch (op) {
    case '*': operation = "MUL"; integerOnly = false; break;
    case '/': operation = "DIV"; integerOnly = false; break;
    case '+': operation = "ADD"; integerOnly = false; break;
    case '-': operation = "SUB"; integerOnly = false; break;
    case '%': operation = "MOD"; break;
    case OP_LEFT: operation = "SHL"; break;
    case OP_RIGHT: operation = "SHR"; break;
    case '&': operation = "BAND"; break;
    case '|': operation = "BOR"; break;
    case '^': operation = "BXOR"; break;
    default: return;
  }
  if (integerOnly && exprType_ == TYPE_FLOAT) {
    Error(kNotForFloat);
    return;
  }
  // The right operand may be a truth byte, for instance from '!', and would be narrower than the
  // instruction expects.
  TruthToValue(exprType_);
  EmitTyped(operation, exprType_);
  topType_ = exprType_;
}

void CodeGenerator::Compare(const char* operation) {
  if (!NeedSuffix(exprType_)) return;
  TruthToValue(exprType_);
  EmitTruth(std::string(operation) + "_" + TypeSuffix(exprType_));
  // The flush empties exprType_ but keeps topTruth_, so a condition or logical operator that
  // follows can use the truth byte directly.
  FlushOutputLine();
}

void CodeGenerator::LogicalLeft() {
  // The left side is reduced to one byte that stays on the stack until LogicalRight combines it.
  // The rest of the state starts afresh, so the right side can have another type. No jump is
  // written in between, so both sides are evaluated.
  EnsureTruth();
  operandMode_ = false;
  exprType_ = TYPE_NONE;
  ResetTop();
}

void CodeGenerator::LogicalRight(bool isAnd) {
  EnsureTruth();
  EmitTruth(isAnd ? "AND_OP" : "OR_OP");
}

void CodeGenerator::ExpressionFlush() {
  // FlushOutputLine resets both values, so they are saved first for ParenthesisEnd to bring back;
  // otherwise the operand after a parenthesis would count as the first of a new expression.
  savedExprType_ = exprType_;
  savedOperandMode_ = operandMode_;
  FlushOutputLine();
}

void CodeGenerator::ParenthesisEnd() {
  exprType_ = savedExprType_;
  operandMode_ = savedOperandMode_;
}

void CodeGenerator::ValueMode() {
  // Makes the next variable load its value instead of leaving its address as a possible assignment
  // target.
  operandMode_ = false;
  ResetTop();
}

// ---- assignment --------------------------------------------------------------------

void CodeGenerator::AssignLoad(const ParseValue& target, int op) {
  if (target.kind != VALUE_ADDRESS || target.symbol == nullptr) {
    Error(kBadTarget);
    return;
  }
  // A plain assignment needs only the target address that VariableOperand has already pushed.
  if (op == '=') return;
  const Symbol* symbol = target.symbol;
  // A compound assignment pushes the address a second time to load the old value; the first stays
  // below for the store. For a long at 12, a += 2 gives PUSH_V_ADDR 12 twice, CVT_A2V_S4, LIT_S4
  // 2, ADD_S4 and MOV_V2A_S4.
  EmitAddress(symbol);
  if (symbol->passing == PASS_BY_REFERENCE) Emit("DEREF_ADDR");
  EmitTyped("CVT_A2V", symbol->type);
  topType_ = symbol->type;
}

void CodeGenerator::Assign(const ParseValue& target, int op) {
  if (!CheckHasValue()) return;
  if (op != '=') Binary(op);
  // Has to come before the symbol is read: AssignLoad sets failed_ for a target without a symbol,
  // and target.symbol may then be null.
  if (failed_) return;
  const Symbol* symbol = target.symbol;
  if (symbol->passing == PASS_BY_REFERENCE && symbol->type == TYPE_CHAR) {
    Emit("MOV_V2A_S4");  // a text variable's cell holds a 4-byte position
  } else {
    TruthToValue(exprType_);
    EmitTyped("MOV_V2A", exprType_);
  }
  ResetTop();
  FlushOutputLine();
}

// ---- declarations --------------------------------------------------------------------

Symbol* CodeGenerator::DeclFind(const ParseValue& declarator) {
  Symbol* symbol = nullptr;
  if (declarator.symbol != nullptr) {
    const std::string name = declarator.symbol->name;
    if (space_ != SPACE_GLOBAL) symbol = Lookup(localTable_, name);
    if (symbol == nullptr) symbol = Lookup(globalTable_, name);
  }
  // Function names are refused as well, since they have no slot that could take an initial value.
  if (symbol == nullptr || !IsDataType(symbol->type)) {
    Error(kSymbolTableError);
    return nullptr;
  }
  return symbol;
}

void CodeGenerator::DeclReserve(Symbol* symbol) {
  if (space_ == SPACE_GLOBAL) {
    // Global initialisers run in the generated __sys_init_globals.
    initTarget_ = true;
  } else if (symbol == lastDeclared_ && symbol->space != SPACE_GLOBAL && !symbol->isArray) {
    // Only a variable just declared gets its slot here. An array is left out because Array has
    // already reserved its cell, and a second INC_SP would push the stack out of step with the
    // offsets.
    Emit("INC_SP " + Number(symbol->slotSize));
  }
  EmitAddress(symbol);
  // With the type preset, the initialiser is treated like a further operand and converted to the
  // variable's type. Its address, pushed above, waits below for the store in DeclInit.
  exprType_ = symbol->type;
  ResetTop();
}

void CodeGenerator::DeclInit(Symbol* symbol) {
  if (!CheckHasValue()) return;
  if (symbol->passing != PASS_BY_REFERENCE) {
    TruthToValue(exprType_);
    EmitTyped("MOV_V2A", exprType_);
  } else if (std::strncmp(symbol->name, "__sys_Lit", 9) == 0) {
    Emit("ASSIGN_LIT_STR_ADR");
  } else {
    Emit("MOV_V2A_S4");
  }
  ResetTop();
  // The flush comes before initTarget_ is cleared, so the source text of a global initialiser goes
  // into the same function as its code.
  FlushOutputLine();
  initTarget_ = false;
}

void CodeGenerator::DeclPlain(const ParseValue& declarator) {
  Symbol* symbol = declarator.symbol;
  if (symbol == nullptr || symbol != lastDeclared_ || symbol->isArray || !IsDataType(symbol->type)) return;
  // Globals are covered by globalsSize_, and parameters are pushed by the caller, so neither needs
  // a slot here.
  if (symbol->space != SPACE_LOCAL) return;
  // A local without initialiser gets its slot reserved and zeroed, so the
  // stack stays in step with the frame offsets.
  const char* suffix = ZeroSuffixForSlot(symbol->slotSize);
  // A 4-byte local at offset 12 gives INC_SP 4, PUSH_V_ADDR 12, LIT_S4 0 and MOV_V2A_S4.
  Emit("INC_SP " + Number(symbol->slotSize));
  EmitAddress(symbol);
  Emit(std::string("LIT_") + suffix + " 0");
  Emit(std::string("MOV_V2A_") + suffix);
  ResetTop();
  FlushOutputLine();
}

void CodeGenerator::Array(const ParseValue& declarator, int sizeText) {
  Symbol* symbol = declarator.symbol;
  if (symbol == nullptr || !IsDataType(symbol->type)) return;
  const std::int32_t count = IntegerValue(Text(sizeText));
  // The lower limit matters because large constants wrap to negative numbers in IntegerValue.
  if (count < 0 || count > SCRIPT_ARRAY_MAX) {
    Error(kArraySize);
    return;
  }
  // Four bytes for each element and one more: 10 elements take 41 bytes.
  const int blockBytes = count * 4 + 1;
  symbol->passing = PASS_BY_REFERENCE;
  symbol->isArray = 1;
  if (symbol->space == SPACE_PARAMETER) {
    // A parameter array is a by-reference parameter; the caller owns the block.
    symbol->slotSize = 4;
    if (headFunction_ != nullptr && headFunction_->paramCount > 0) {
      // The head's last recorded parameter is corrected too, because calls are checked against the
      // head's list and not against the symbol.
      headFunction_->paramPassing[headFunction_->paramCount - 1] = PASS_BY_REFERENCE;
    }
    return;
  }
  if (symbol->space == SPACE_GLOBAL) {
    // The cell and its zeroed block both live in the global area; the
    // initialisation function points the cell at the block.
    globalsSize_ = symbol->offset + 4;
    symbol->slotSize = 4;
    // The block lies directly behind the 4-byte cell. For a cell at 100 with 10 elements, the
    // block starts at 104 and globalsSize_ becomes 145.
    const int block = globalsSize_;
    globalsSize_ += blockBytes;
    initLines_.push_back("PUSH_G_ADDR " + Number(symbol->offset));
    initLines_.push_back("PUSH_G_ADDR " + Number(block));
    initLines_.push_back("MOV_V2A_S4");
    return;
  }
  // Must be set before the pseudo symbol is declared, since Declare places that behind this slot.
  // With the cell at 12 and 10 elements, the block starts at 16, takes 45 bytes, and the next
  // local lies at 61.
  symbol->slotSize = 4;
  Emit("INC_SP 4");
  Symbol* pseudo = Declare("__sys_hbz_array_pseudo_" + Number(pseudoCounter_++), symbol->type, PASS_BY_VALUE,
                           blockBytes + 4, SPACE_LOCAL);
  if (pseudo == nullptr) return;
  // Stores the block's address in the cell; later uses reach the block by dereferencing the cell.
  EmitAddress(symbol);
  EmitAddress(pseudo);
  Emit("MOV_V2A_S4");
  Emit("LIT_S4 4");
  Emit("LIT_S4 " + Number(count));
  Emit("REF_SS");
  ResetTop();
}

// ---- functions --------------------------------------------------------------------------

void CodeGenerator::ParamsBegin() {
  // A definition of a function declared before: its head starts again.
  if (identMode_ == 2 && !callActive_ && callFunction_ != nullptr && callFunction_->type == TYPE_VOID &&
      space_ == SPACE_GLOBAL) {
    identMode_ = 1;
    headFunction_ = callFunction_;
    callFunction_ = nullptr;
  }
  savedHeadSpace_ = space_;
  space_ = SPACE_PARAMETER;
  // The list starts empty, so the parameters of a definition replace those of an earlier prototype
  // instead of being added to them.
  if (identMode_ == 1 && headFunction_ != nullptr) {
    params_.clear();
    headFunction_->paramCount = 0;
  }
}

void CodeGenerator::ParameterRecord(Symbol* symbol) {
  // Identifiers also arrive here during calls and for the function's own name; only names inside a
  // head's parameter list are recorded.
  if (identMode_ != 1 || space_ != SPACE_PARAMETER || headFunction_ == nullptr || symbol == nullptr ||
      symbol == headFunction_) {
    return;
  }
  // Keeps the index within the function record's parameter arrays.
  if (headFunction_->paramCount >= SCRIPT_MAX_PARAMETERS) {
    Error(kTooManyParameters);
    return;
  }
  headFunction_->paramTypes[headFunction_->paramCount] = symbol->type;
  headFunction_->paramPassing[headFunction_->paramCount] = symbol->passing;
  ++headFunction_->paramCount;
}

void CodeGenerator::ParamsEnd() {
  if (identMode_ == 1 && headFunction_ != nullptr && headFunction_->type == TYPE_VOID) {
    // The last parameter lies nearest below the frame.
    int offset = 0;
    // Offsets are given from the last parameter backwards: with two 4-byte parameters the second
    // lies at -4 and the first at -8. They can be set only now, when all parameters are known.
    for (auto it = params_.rbegin(); it != params_.rend(); ++it) {
      offset -= (*it)->slotSize;
      (*it)->offset = offset;
    }
    space_ = SPACE_LOCAL;
    lastLocal_ = nullptr;
  } else if (identMode_ == 1 && headFunction_ != nullptr && headFunction_->type == TYPE_RUNTIME) {
    // A runtime function has no script body, so its parameter names are dropped at once; their
    // types stay in the function's record for checking calls.
    space_ = SPACE_GLOBAL;
    ResetLocals();
  } else {
    space_ = savedHeadSpace_;
  }
  identMode_ = 0;
  // The ')' ends the head: a `void` inside it announces nothing.
  declType_ = TYPE_NONE;
}

void CodeGenerator::FunctionEnd() {
  // Written for each function end, even when the body has already returned, so that execution
  // cannot run on into the next function.
  Emit("RET");
  space_ = SPACE_GLOBAL;
  identMode_ = 0;
  headFunction_ = nullptr;
  ResetLocals();
  ResetTop();
}

void CodeGenerator::TopLevelDeclarationEnd() {
  // A prototype leaves the parameter or local space behind; the next
  // top-level definition starts in the global space again.
  if (space_ != SPACE_GLOBAL) {
    // The parameter names of a prototype go with the local table, so the definition can declare
    // them again without a duplicate.
    space_ = SPACE_GLOBAL;
    ResetLocals();
  }
  identMode_ = 0;
  headFunction_ = nullptr;
  initTarget_ = false;
}

// ---- statements ---------------------------------------------------------------------------

int CodeGenerator::IfCondition() {
  EnsureTruth();
  // WhileBegin draws from the same counter, because both statements use EXIT labels and a shared
  // number would make two of them equal.
  const int label = labelCounter_++;
  Emit("GOTO_FALSE ELSEBRANCH" + Number(label));
  ResetTop();
  return label;
}

// The false jump of IfCondition leads to ELSEBRANCH, so this call is needed even without an else
// part. With label 3 the order is GOTO_FALSE ELSEBRANCH3, the first branch, GOTO EXIT3, LABEL
// ELSEBRANCH3, the second branch, LABEL EXIT3.
void CodeGenerator::IfElse(int label) {
  Emit("GOTO EXIT" + Number(label));
  Emit("LABEL ELSEBRANCH" + Number(label));
}

void CodeGenerator::IfEnd(int label) {
  Emit("LABEL EXIT" + Number(label));
  FlushOutputLine();
  operandMode_ = true;
}

int CodeGenerator::WhileBegin() {
  operandMode_ = false;
  const int label = labelCounter_++;
  // The label stands before the condition, so each pass evaluates it anew.
  Emit("LABEL LOOP" + Number(label));
  ResetTop();
  return label;
}

void CodeGenerator::WhileCondition(int label) {
  EnsureTruth();
  Emit("GOTO_FALSE EXIT" + Number(label));
  ResetTop();
}

void CodeGenerator::WhileEnd(int label) {
  // The jump back must precede the exit label; the false jump from WhileCondition lands just
  // behind it and leaves the loop.
  Emit("GOTO LOOP" + Number(label));
  Emit("LABEL EXIT" + Number(label));
  FlushOutputLine();
}
