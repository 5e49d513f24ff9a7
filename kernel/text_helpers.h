#pragma once
// Small text helpers of the kernel: separated fields, quoted strings, comma
// lists and decimal separators. Texts are Windows-1252, NUL-terminated; every
// write is bounded by the destination's capacity (dstSize bytes, end mark
// included).
#include <cstddef>

// Copies field n (from 0) of the sep-separated text into dst (cut to
// dstSize - 1 characters); answers 1. When text has fewer fields: dst empty, 0.
int GetSepField(char* dst, std::size_t dstSize, const char* text, int n, char sep);

// GetSepField with the separator "@" (command strings).
int GetAtField(char* dst, std::size_t dstSize, const char* text, int n);

// out := the decimal number at the start of text (blanks skipped, optional
// sign, 0 when no digits); answers the text behind the next "," (or its end).
const char* ParseIntComma(int* out, const char* text);

// text must start with a single quote: dst := the characters up to the next
// single quote, a backslash taking the next character as it is (cut to
// dstSize - 1). Answers the text behind the closing quote and one separator
// character, never past the end mark: without a closing quote, or when the
// quote is the last character, it answers the end of text. Null (dst empty)
// when text does not start with a single quote.
const char* ParseQuotedString(char* dst, std::size_t dstSize, const char* text);

// In place: every "." is dropped and every "," becomes "." (1.234,5 -> 1234.5).
void DecimalCommaToPoint(char* text);

// In place: every "." becomes "," (12.50 -> 12,50).
void PointToComma(char* text);

// In place: every occurrence of from becomes to.
void ReplaceChar(char* text, char from, char to);
