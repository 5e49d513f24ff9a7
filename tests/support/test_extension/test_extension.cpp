// A database and regular-expression extension for the tests, written to the
// interface of script/runtime/extension_abi.h. Every entry records its call
// in a journal the tests read through test_extension_journal (a descriptive
// export beside the ordinals).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "script/runtime/extension_abi.h"

namespace {

std::string g_journal;
int g_fetchRows = 0;      // rows ordinal 5 still delivers
int g_freedLists = 0;

void Note(const std::string& line) { g_journal += line + "\n"; }

// Static storage for the one result list: the pointers ordinal 6 hands out stay valid after the
// call, and the next call fills the same two entries again.
QuollResultEntry g_entries[2];
QuollResultList g_list;

}  // namespace

extern "C" {

// Points into g_journal, so copy the text before the next recorded call or a reset changes it.
const char* test_extension_journal() { return g_journal.c_str(); }
// After a reset with rows = 2, ordinal 5 answers 1, 1 and then 0 for good.
void test_extension_reset(int rows) {
  g_journal.clear();
  g_fetchRows = rows;
  g_freedLists = 0;
}
int test_extension_freed_lists() { return g_freedLists; }

void QuollOrdinal_2(const char* a, const char* b, const char* c, int32_t* value) {
  Note(std::string("logon ") + a + " " + b + " " + c);
  *value = 41;
}
// Answers its own ordinal number, as 4, 8, 9 and 10 do, so a test can tell which entry a result
// came from.
void QuollOrdinal_3(int32_t value, const char* text, int32_t* result) {
  Note("execute " + std::to_string(value) + " " + text);
  *result = 3;
}
void QuollOrdinal_4(int32_t value, const char* text, int32_t* result) {
  Note("select " + std::to_string(value) + " " + text);
  *result = 4;
}
void QuollOrdinal_5(int32_t value, int32_t* result) {
  Note("fetch " + std::to_string(value));
  *result = g_fetchRows > 0 ? 1 : 0;
  // Counted down after the result is set, so the last row still answers 1; the test keeps the
  // count from going below 0.
  if (g_fetchRows > 0) --g_fetchRows;
}
void QuollOrdinal_6(int32_t value, int32_t value2, QuollResultList** list, int32_t* result) {
  Note("rows " + std::to_string(value) + " " + std::to_string(value2));
  g_entries[0] = QuollResultEntry{"Kunde", "Meier", 0, 0, &g_entries[1]};
  g_entries[1] = QuollResultEntry{"Ort", "Bonn", 0, 0, nullptr};
  g_list = QuollResultList{nullptr, &g_entries[0]};
  *list = &g_list;
  *result = 1;
}
void QuollOrdinal_7() { Note("logoff"); }
void QuollOrdinal_8(const char* a, const char* b, const char* c, const char* d, int32_t number, int32_t* result) {
  Note(std::string("reformat ") + a + " " + b + " " + c + " " + d + " " + std::to_string(number));
  *result = 8;
}
void QuollOrdinal_9(int32_t value, int32_t* result) {
  Note("open " + std::to_string(value));
  *result = 9;
}
void QuollOrdinal_10(int32_t value, int32_t* result) {
  Note("close " + std::to_string(value));
  *result = 10;
}
void QuollOrdinal_11(QuollResultList* list) {
  // Nothing is released, as the list is static. Only the pointer ordinal 6 handed out counts,
  // while the journal gets its line for any pointer.
  if (list == &g_list) ++g_freedLists;
  Note("free");
}
}
