/*
 * Checks the pointer array behind the symbol table, and the hash and type names of symbols. The
 * tests insert symbols made by Named, or plain ints, read the stored copies back with Get and look
 * items up with Find through a key of the same form. Deferred insertion leaves the array unsorted
 * until it is switched off, which has to come before a lookup by bisection.
 */
#include "script/compiler/sorted_ptr_array.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "script/compiler/symbols.h"

namespace {

// The hash is taken from the stored name, which snprintf may have cut to the size of the field, so
// a key built here from the same text matches the stored symbol.
Symbol Named(const std::string& name, int offset = 0) {
  Symbol symbol{};
  std::snprintf(symbol.name, sizeof symbol.name, "%s", name.c_str());
  symbol.hash = SymbolHash(symbol.name);
  symbol.offset = offset;
  return symbol;
}

int CompareInts(const void* const* left, const void* const* right) {
  const int a = *static_cast<const int*>(*left);
  const int b = *static_cast<const int*>(*right);
  // Compared and not subtracted, since the difference of two ints can overflow.
  return a < b ? -1 : a > b ? 1 : 0;
}

}  // namespace

TEST(SortedPtrArrayTest, GetOutsideTheItemsIsNull) {
  SortedPtrArray table;
  ASSERT_TRUE(CreateSymbolTable(table));
  Symbol a = Named("a");
  void* copy = nullptr;
  table.Insert(&a, &copy);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, &a);  // the array owns a copy
  EXPECT_EQ(table.Get(0), copy);
  EXPECT_EQ(table.Get(-1), nullptr);
  EXPECT_EQ(table.Get(table.Count()), nullptr);
}

TEST(SortedPtrArrayTest, SymbolTableRefusesDuplicatesAndLeavesOutUntouched) {
  SortedPtrArray table;
  ASSERT_TRUE(CreateSymbolTable(table));
  Symbol a = Named("alpha", 1);
  void* copy = nullptr;
  table.Insert(&a, &copy);
  // Starts out non-null so that a null written by the refused insert would show as well.
  void* untouched = &a;
  EXPECT_EQ(table.Insert(&a, &untouched), SortedPtrArray::kDuplicate);
  EXPECT_EQ(untouched, &a);
  EXPECT_EQ(table.Count(), 1);
}

TEST(SortedPtrArrayTest, DeferredLiteralsAreSortedOnceAndFoundByBisection) {
  SortedPtrArray table;
  ASSERT_TRUE(CreateSymbolTable(table));
  table.SetDeferred(true);
  for (int i = 1; i <= 150; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "__sys_Lit%05d_x", i);
    Symbol literal = Named(name, i);
    void* copy = nullptr;
    table.Insert(&literal, &copy);
    ASSERT_NE(copy, nullptr);
  }
  EXPECT_FALSE(table.Sorted());
  table.SetDeferred(false);
  EXPECT_TRUE(table.Sorted());
  Symbol local = Named("summe", 999);
  // Inserted after the sort, so it has to land at its sorted place or the bisection could miss it.
  table.Insert(&local, nullptr);
  // More than 100 items: the lookup bisects the sorted array.
  Symbol key = Named("summe");
  const int index = table.Find(&key);
  ASSERT_GE(index, 0);
  EXPECT_EQ(static_cast<Symbol*>(table.Get(index))->offset, 999);
  Symbol literal = Named("__sys_Lit00077_x");
  ASSERT_GE(table.Find(&literal), 0);
  EXPECT_EQ(static_cast<Symbol*>(table.Get(table.Find(&literal)))->offset, 77);
  for (int i = 1; i < table.Count(); ++i) {
    const void* a = table.Get(i - 1);
    const void* b = table.Get(i);
    EXPECT_LT(CompareSymbols(&a, &b), 0);
  }
}

TEST(SortedPtrArrayTest, LinearSearchFindsTheNewestOfEqualItemsAndTheArrayGrows) {
  SortedPtrArray numbers;
  ASSERT_TRUE(numbers.Init(2, sizeof(int), CompareInts, 90, 50));
  for (int value : {5, 7, 5, 9, 11}) ASSERT_NE(numbers.Insert(&value, nullptr), SortedPtrArray::kFull);
  EXPECT_EQ(numbers.Count(), 5);  // grew past its first capacity of 2
  const int five = 5;
  // The fives sit at 0 and 2, in the order of insertion, and the later one is found.
  EXPECT_EQ(numbers.Find(&five), 2);
  const int missing = 6;
  EXPECT_EQ(numbers.Find(&missing), -1);
  numbers.Clear();
  EXPECT_EQ(numbers.Count(), 0);
  EXPECT_EQ(numbers.Get(0), nullptr);
}

TEST(SymbolsTest, TypeNamesAndHash) {
  std::string text;
  for (int type : {1, 2, 3, 4, 5, 6, 42}) {
    TypeNameText(text, type);
    text += ',';
  }
  EXPECT_EQ(text, "CHAR,SHORT,LONG,FLOAT,VOID,RUNTIME,Typ Unbek: 42,");
  EXPECT_EQ(SymbolHash("ab"), 'a' + 'b');
  // As a signed char the byte 0xe4 is 228 - 256 = -28.
  EXPECT_EQ(SymbolHash("\xe4"), -28);  // signed bytes
  // Characters past the first 64 do not count, so 100 of them give 64 * 97 = 6208.
  EXPECT_EQ(SymbolHash(std::string(100, 'a').c_str()), 64 * 'a');
}
