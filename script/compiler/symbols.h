#pragma once
// Types, storage spaces and the symbol record of the script compiler.
#include <string>

#include "script/compiler/compiler_limits.h"
#include "script/compiler/sorted_ptr_array.h"

// Declaration types. The four data types have a machine suffix and a slot
// size; void marks script functions and runtime marks runtime functions.
enum ScriptType : int {
  TYPE_NONE = 0,
  TYPE_CHAR = 1,     // U1, slot 4
  TYPE_SHORT = 2,    // U2, slot 2
  TYPE_LONG = 3,     // S4, slot 4
  TYPE_FLOAT = 4,    // F4 (a double), slot 8
  TYPE_VOID = 5,
  TYPE_RUNTIME = 6,
};

enum StorageSpace : int {
  SPACE_GLOBAL = 0,
  SPACE_PARAMETER = 1,
  SPACE_LOCAL = 2,
  SPACE_ARGUMENTS = 3,  // local while call arguments are compiled
};

// Passing modes of a symbol, a parameter or an argument.
inline constexpr int PASS_ADDRESS_OF = -1;
inline constexpr int PASS_BY_VALUE = 0;
inline constexpr int PASS_BY_REFERENCE = 1;

// One declared name. Trivially copyable: the symbol tables copy it bytewise.
struct Symbol {
  char name[SCRIPT_LITERAL_MAX + 1];
  int hash;  // sum of the first 64 characters as signed bytes
  int type;
  int slotSize;
  int offset;  // frame offset; for a global its position in the global area
  int passing;
  int space;
  int paramTypes[SCRIPT_MAX_PARAMETERS];
  int paramPassing[SCRIPT_MAX_PARAMETERS];
  int paramCount;
  int isArray;
  Symbol* previous;  // the symbol declared before it in the same space
};

// "U1", "U2", "S4", "F4" for the data types, null for any other.
const char* TypeSuffix(int type);
// Slot size of a data type passed by value or by reference; 0 for void and
// runtime; -1 for no type at all.
int TypeSlotSize(int type, int passing);
// Appends "CHAR", "SHORT", "LONG", "FLOAT", "VOID", "RUNTIME", or
// "Typ Unbek: <n>" for any other type.
void TypeNameText(std::string& text, int type);

// The hash of a name: the sum of its first 64 characters as signed bytes.
int SymbolHash(const char* name);
// Orders symbols by hash, the higher first, then by name (byte order).
int CompareSymbols(const void* const* left, const void* const* right);
// (Re)creates a symbol table with the compiler's capacity, load, growth,
// threshold and no duplicates.
bool CreateSymbolTable(SortedPtrArray& table);
