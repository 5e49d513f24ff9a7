#pragma once
// Limits of the script compiler, each with the reason it exists.
#include <cstddef>

#include "script/script_reporter.h"

// SCRIPT_LITERAL_MAX (script/script_reporter.h): the longest literal operand
// (and token) the compiler writes into one IntermediateCode line.

// A function takes at most this many parameters (the symbol record keeps
// their types and passing modes in fixed arrays).
inline constexpr int SCRIPT_MAX_PARAMETERS = 20;

// The pending source text collected for DBG_INFO lines between two flushes.
inline constexpr std::size_t SCRIPT_PENDING_TEXT_MAX = 9999;

// The parser's state stack: starts with room for 200 states, doubles when
// full, and ends the parse with "parser stack overflow" beyond 10000.
inline constexpr int SCRIPT_PARSER_INITIAL_DEPTH = 200;
inline constexpr int SCRIPT_PARSER_MAX_DEPTH = 10000;

// The most elements an array may declare (4 bytes each: the whole stack
// segment's default size).
inline constexpr int SCRIPT_ARRAY_MAX = 500000;

// Capacity, load and growth of both symbol tables, and the count above which
// they search by bisection.
inline constexpr int SYMBOL_TABLE_CAPACITY = 20000;
inline constexpr int SYMBOL_TABLE_LOAD_PERCENT = 90;
inline constexpr int SYMBOL_TABLE_GROWTH_PERCENT = 50;
inline constexpr int SYMBOL_TABLE_THRESHOLD = 100;
