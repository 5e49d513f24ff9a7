#pragma once
// The actions the parser runs as it recognises the rules of the script
// grammar: one pass that writes IntermediateCode lines into the output
// buffer, keeps the symbol tables, collects the pending source text for the
// DBG_INFO lines and writes the scanner's copy of the source, the errors and
// the warnings into the listing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/compiler/sorted_ptr_array.h"
#include "script/compiler/symbols.h"

class ScriptReporter;

// What a grammar symbol stands for (the parser's value record).
enum ParseValueKind : int {
  VALUE_NONE = 0,
  VALUE_TEXT = 1,     // a token: text is its index in the generator's texts
  VALUE_SYMBOL = 2,   // a name: symbol
  VALUE_ADDRESS = 3,  // a variable operand that left its address: symbol
  VALUE_NUMBER = 4,   // an operator code or a label number: number
};

struct ParseValue {
  int kind;
  int number;
  int text;
  Symbol* symbol;
};

// Operator codes of unary and assignment operators (the character, or one
// of these for the two-character ones).
inline constexpr int OP_LEFT = 256;   // <<, <<=
inline constexpr int OP_RIGHT = 257;  // >>, >>=

class CodeGenerator {
 public:
  // output: capacity bytes, zeroed by the caller; listing collects the
  // listing text; reporter (may be null) receives every error at level 3.
  CodeGenerator(char* output, std::uint32_t capacity, std::string* listing, ScriptReporter* reporter);
  CodeGenerator(const CodeGenerator&) = delete;
  CodeGenerator& operator=(const CodeGenerator&) = delete;

  // Output.
  void AppendOutputLine(std::string_view text);
  void FlushOutputLine();
  void WriteHeader();
  // After a successful parse: the last pending text, the global
  // initialisation function and GLOBALS_SIZE.
  void Finish();
  std::uint64_t Length() const { return length_; }
  bool Overrun() const { return length_ >= capacity_; }

  // Listing and failures.
  void Listing(std::string_view text) { *listing_ += text; }
  void Error(std::string_view text);
  void Warning(std::string_view construct);
  void SyntaxError(const char* text);
  bool Failed() const { return failed_; }

  // Scanner side effects.
  void PendingChar(unsigned char c);
  void TypeKeyword(int type);
  void SetLocalDeferred(bool deferred);
  void TokenScanned() { ++tokenSerial_; }
  int StoreText(std::string text);
  const std::string& Text(int index) const { return texts_[static_cast<std::size_t>(index)]; }

  // Rule actions.
  Symbol* Identifier(int text);
  ParseValue VariableOperand(Symbol* symbol);
  void IntegerLiteral(int text);
  void FloatLiteral(int text);
  void StringLiteral(int text);
  void CallBegin();
  void EndArgument();
  void ArgumentTypeReset();
  void CallFinish();
  void SignOn();
  void AddressOfMode() { unaryMode_ = PASS_ADDRESS_OF; }
  void PointerMode() { unaryMode_ = PASS_BY_REFERENCE; }
  void UnaryEnd(int op);
  void Binary(int op);
  void Compare(const char* operation);
  void LogicalLeft();
  void LogicalRight(bool isAnd);
  void AssignLoad(const ParseValue& target, int op);
  void Assign(const ParseValue& target, int op);
  Symbol* DeclFind(const ParseValue& declarator);
  void DeclReserve(Symbol* symbol);
  void DeclInit(Symbol* symbol);
  void DeclPlain(const ParseValue& declarator);
  void Array(const ParseValue& declarator, int sizeText);
  void ParamsBegin();
  void ParamsEnd();
  void ParameterRecord(Symbol* symbol);
  void FunctionEnd();
  void TopLevelDeclarationEnd();
  void ValueMode();
  // The flush after a whole expression; a parenthesised one then takes the
  // expression's type and operand mode back, so that it is an operand like
  // any other: x = (y + 2) stores with x's type.
  void ExpressionFlush();
  void ParenthesisEnd();
  int IfCondition();
  void IfElse(int label);
  void IfEnd(int label);
  int WhileBegin();
  void WhileCondition(int label);
  void WhileEnd(int label);

  // Integer constant texts (decimal, leading zeros, hexadecimal, character
  // constants with C escapes, any u/U/l/L suffix) as a 32-bit value.
  static std::int32_t IntegerValue(const std::string& text);

 private:
  struct SignEntry {
    int tokenSerial;
    bool consumed;
  };

  void Emit(std::string_view line);
  void EmitTruth(std::string_view line);
  void EmitTyped(const char* operation, int type);
  void EmitAddress(const Symbol* symbol);
  void Convert(int from, int to);
  void EnsureTruth();
  void TruthToValue(int type);
  void ResetTop();
  bool ConsumeSign();
  bool NeedSuffix(int type);
  bool CheckHasValue();
  void CountArgument(int type, int passing);
  bool CalleeParamByReference() const;
  Symbol* Declare(const std::string& name, int type, int passing, int slotSize, int space);
  Symbol* Lookup(SortedPtrArray& table, const std::string& name);
  void ResetLocals();

  char* output_;
  std::uint64_t capacity_;
  std::uint64_t length_ = 0;
  std::string* listing_;
  ScriptReporter* reporter_;
  bool failed_ = false;

  std::string pending_;
  bool lineStartPending_ = true;
  int indent_ = 1;

  int exprType_ = TYPE_NONE;
  bool operandMode_ = true;
  int unaryMode_ = PASS_BY_VALUE;
  int identMode_ = 0;
  int space_ = SPACE_GLOBAL;
  int declType_ = TYPE_NONE;
  int identCounter_ = 0;
  int labelCounter_ = 1;
  int pseudoCounter_ = 0;
  int tokenSerial_ = 0;
  std::vector<SignEntry> signs_;

  // The value on top of the machine's stack as far as the generator knows
  // it: a truth byte, or a value of a type (an address counts as long).
  bool topTruth_ = false;
  int topType_ = TYPE_NONE;

  Symbol* headFunction_ = nullptr;
  std::vector<Symbol*> params_;
  int savedHeadSpace_ = SPACE_GLOBAL;
  Symbol* callFunction_ = nullptr;
  bool callActive_ = false;
  int argCount_ = 0;
  int savedCallSpace_ = SPACE_LOCAL;
  Symbol* lastDeclared_ = nullptr;
  Symbol* lastLocal_ = nullptr;
  Symbol* lastGlobal_ = nullptr;
  int globalsSize_ = 0;

  int savedExprType_ = TYPE_NONE;
  bool savedOperandMode_ = true;

  bool initTarget_ = false;
  std::vector<std::string> initLines_;

  SortedPtrArray globalTable_;
  SortedPtrArray localTable_;
  std::vector<std::string> texts_;
};
