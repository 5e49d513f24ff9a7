/*
 * Describes the script types as text and slot sizes, and defines the order in which symbol tables
 * keep their records. A table created here compares symbols by stored hash and then by name, so
 * the hash must be filled in before a symbol is inserted or searched for.
 */
#include "script/compiler/symbols.h"

#include <cstring>

const char* TypeSuffix(int type) {
  switch (type) {
    case TYPE_CHAR: return "U1";
    case TYPE_SHORT: return "U2";
    case TYPE_LONG: return "S4";
    case TYPE_FLOAT: return "F4";
    default: return nullptr;
  }
}

int TypeSlotSize(int type, int passing) {
  switch (type) {
    case TYPE_CHAR:
    case TYPE_LONG: return 4;
    // By reference each data type takes 4 bytes; by value a short takes 2 and a float 8.
    case TYPE_SHORT: return passing == PASS_BY_REFERENCE ? 4 : 2;
    case TYPE_FLOAT: return passing == PASS_BY_REFERENCE ? 4 : 8;
    case TYPE_VOID:
    case TYPE_RUNTIME: return 0;
    default: return -1;
  }
}

void TypeNameText(std::string& text, int type) {
  switch (type) {
    case TYPE_CHAR: text += "CHAR"; break;
    case TYPE_SHORT: text += "SHORT"; break;
    case TYPE_LONG: text += "LONG"; break;
    case TYPE_FLOAT: text += "FLOAT"; break;
    case TYPE_VOID: text += "VOID"; break;
    case TYPE_RUNTIME: text += "RUNTIME"; break;
    default:
      text += "Typ Unbek: ";
      text += std::to_string(type);
      break;
  }
}

// The sum ignores the order of characters: "ab" and "ba" both give 97 + 98 = 195. Such collisions
// are settled by the name comparison.
int SymbolHash(const char* name) {
  int hash = 0;
  for (int i = 0; i < 64 && name[i] != '\0'; ++i) hash += static_cast<signed char>(name[i]);
  return hash;
}

// Type and space play no part, so two symbols of the same name count as duplicates within one
// table.
int CompareSymbols(const void* const* left, const void* const* right) {
  const auto* a = static_cast<const Symbol*>(*left);
  const auto* b = static_cast<const Symbol*>(*right);
  if (a->hash != b->hash) return a->hash > b->hash ? -1 : 1;
  return std::strcmp(a->name, b->name);
}

bool CreateSymbolTable(SortedPtrArray& table) {
  if (!table.Init(SYMBOL_TABLE_CAPACITY, static_cast<int>(sizeof(Symbol)), CompareSymbols,
                  SYMBOL_TABLE_LOAD_PERCENT, SYMBOL_TABLE_GROWTH_PERCENT)) {
    return false;
  }
  // These settings are made after Init because Init leaves them as they were; the table is still
  // empty here, so none of them has anything to sort.
  table.SetDuplicatesAllowed(false);
  table.SetDeferred(false);
  table.SetThreshold(SYMBOL_TABLE_THRESHOLD);
  return true;
}
