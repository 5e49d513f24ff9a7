#pragma once
// German number layouts: a number typed in German notation (points between
// thousands, a decimal comma) rewritten into a fixed layout by a mask. Used by
// single-line fields whose format starts with "#F" and by the script function
// that formats amounts. Texts are Windows-1252; numbers are read and printed
// in the C locale (objects/number_print.h), whatever the process's locale.
//
// A mask holds
//   - one printf conversion for the number, ending in "f" (floating) or "d"
//     (integer), with flags, width and precision as usual; its letter decides
//     how the number is read and printed;
//   - flags: "FU" pads with '_', "FN" with '0', "FL" with blanks (the
//     default); "FL" wins over "FN" and "FN" over "FU"; "TTZ" puts points
//     between thousands (all four found anywhere in the mask);
//   - "U:" and a unit, which ends at the next blank or the end of the mask.
// The text before the conversion is printed as it stands (a "TTZ" written
// there too). Behind the conversion, with "TTZ" nothing is printed; without
// it, the words up to the first flag word or "U:" word are (so the flags and
// the unit never are). The thousands points and a minus take the place of
// leading blanks, so the width stays; the other blanks become the padding;
// the minus stands right before the digits with blank padding and first with
// '_' or '0' padding. The unit is appended after a blank.
//
//   "1234,5"   "%10.2f TTZ"     -> "  1.234,50"
//   "-1234,5"  "%10.2f TTZ FN"  -> "-01.234,50"
//   "12,5"     "%8.2f U:EUR"    -> "   12,50 EUR"
//   "42"       "%5d"            -> "   42"
//   "12,5"     "U:kg"           -> "12.5 kg"   (no conversion: plain notation)
//
// A mask whose '%' signs are not one such conversion (and "%%") prints
// nothing of the number: the text stays in plain notation, as without a
// conversion; so does a "TTZ" mask without a conversion.
#include <cstddef>
#include <string>
#include <string_view>

// Capacity of the working texts: longer texts and results are cut to 1023
// characters.
inline constexpr std::size_t NUMBER_WORK_SIZE = 1024;

// Formats the absolute value with format (one "f" or "d" conversion, or
// none), turns every '.' into ',' and, walking left from the last ',' (from
// the end when there is none), puts a '.' after every third character when
// a digit follows, so padding blanks are never separated. Copies the result
// into dst, cut to size - 1 characters and terminated. Answers the number of
// points inserted; -1 with nothing written for a null dst or size 0, and -1
// with dst emptied for a null, empty or unusable format.
int FormatGermanNumber(double value, char* dst, std::size_t size, const char* format);

// The text rewritten by the mask (see above); the text unchanged for an
// empty mask.
std::string FormatNumberText(std::string_view text, std::string_view mask);

// In place over a buffer of capacity bytes (the result cut to capacity - 1
// characters). Nothing happens for a null text, capacity 0, or a null or
// empty mask; the text is left empty when memory runs out.
void FormatNumber(char* text, std::size_t capacity, const char* mask);
