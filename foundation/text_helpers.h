#pragma once
// Small text helpers over NUL-terminated Windows-1252 texts in buffers the
// caller provides. Every write is bounded by the capacity the caller passes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Copies the source when it is shorter than size characters, else its first
// size - 1 characters; always terminated (nothing is written for size 0).
void StrCopyBounded(char* destination, const char* source, std::size_t size);

// Reads one line: up to a line feed (not stored), every CR dropped; a Ctrl-Z
// (26) ends the line, and as the first character of a line it ends the file.
// Stores at most capacity - 1 characters and skips the rest of a longer line.
// Answers the stored length + 1, or 0 at the end of the file (before any
// character, or a Ctrl-Z at the line's start).
int ReadTextLine(char* destination, std::size_t capacity, std::FILE* file);
// The same without a length bound (lines passed through whole by writers).
int ReadTextLine(std::string& line, std::FILE* file);

// The number at the text's start as the C library's atoi reads it (white
// space, optional sign, digits up to the first other character; none: 0),
// clamped to the 32-bit range instead of overflowing.
std::int32_t ParseDecimal(const char* text);

// Removes trailing blanks (the space character only); answers text.
char* TrimRight(char* text);

// In place: a-z become A-Z and the DOS umlauts 0x81, 0x84, 0x94 become 0x9A,
// 0x8E, 0x99; every other byte stays (Windows-1252 umlauts are unchanged).
void StrUpper(char* text);

// The index-th field (from 0) of the text split at the separator. The
// destination is emptied first; 0 when the text has fewer fields or the
// field would start at its end. Else the field, cut to max - 1 characters
// (max 0: no bound of its own), and never more than capacity - 1; 1.
int GetField(char* destination, std::size_t capacity, const char* text, int index,
             char separator, std::size_t max = 0);

// Replaces every occurrence of oldText (found in the text as it was, left to
// right) by newText; the result is cut to capacity - 1 characters. Nothing
// happens for an empty buffer, capacity 0 or an empty/null oldText.
void ReplaceAll(char* buffer, std::size_t capacity, const char* oldText, const char* newText);

// Decodes backslash escapes in place: \" \' \? \\ the character, \0 a NUL
// (ends the text), \a \b \f \n \r \t \v their control characters; any other
// escaped character stands for itself; a backslash at the end is dropped.
void UnescapeString(char* text);

// Pattern matching for input masks: '?' one character, '*' skips to the
// first occurrence of the next pattern character (taken literally, no
// backtracking), "[...]" a set (optional '!' negates; "a-c" one range, else a
// list), '\' escapes the next character; anything else matches itself.
// 1 when pattern and text end together.
int WildcardMatch(const char* pattern, const char* text);

// The 256-entry membership table of the set starting at pattern ('[');
// shared, valid until the next call (user-interface thread).
const unsigned char* WildcardSet(const char* pattern);
