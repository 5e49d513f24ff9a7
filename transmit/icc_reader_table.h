#pragma once
// The card readers tried in turn, each with the shared object its maker's
// CT-API comes in on Linux and the names of the three entry points. The first
// row whose library loads and exports all three is used.
#include <cstddef>

struct IccReaderRow {
  const char* reader;   // shown in the log
  const char* library;  // a plain file name: the program folder, then the system's library paths
  const char* init;
  const char* close;
  const char* data;
};

inline constexpr std::size_t ICC_READER_COUNT = 6;
extern const IccReaderRow ICC_READER_TABLE[ICC_READER_COUNT];
