#pragma once
// Reading the receiving server's HTTP reply, without I/O: where the header
// ends, its Content-Length, and the reply keys of the content.
//
// The content is text with lines "key: value\r": the keys "TEXT:", "PAR:",
// "KTSUID:", "TS:" and "COMMIT:" are each taken at their first occurrence
// anywhere in the content (case-sensitive); one separator character behind
// the colon is skipped, whatever it is; the value runs to the next carriage
// return or the end of the content and is cut to 255 characters. A missing
// key gives an empty value (a number 0). At least four keys must be there.
#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr char HTTP_BLANK_LINE[] = "\r\n\r\n";
inline constexpr char HTTP_CONTENT_LENGTH[] = "Content-Length:";
inline constexpr std::size_t KTMI_REPLY_VALUE_MAX = 255;
inline constexpr int KTMI_REPLY_KEYS_NEEDED = 4;

// The offset just behind the first "\r\n\r\n" in bytes, or npos.
std::size_t HttpHeaderEnd(std::string_view bytes);

enum class HttpLength {
  Found,      // *length holds the number
  Missing,    // no "Content-Length:" in the header
  Malformed,  // the value is not unsigned decimal digits (blanks around it allowed)
  TooLarge,   // above limit (*length holds the number, capped at 0xFFFFFFFF)
};

// The Content-Length of header (the bytes before the blank line).
HttpLength HttpContentLength(std::string_view header, std::uint32_t limit, std::uint32_t* length);

struct KtmiReply {
  char text[KTMI_REPLY_VALUE_MAX + 1] = {};
  char commit[KTMI_REPLY_VALUE_MAX + 1] = {};
  std::uint32_t par = 0;
  std::uint32_t ktsuid = 0;
  std::uint32_t ts = 0;
  int keys = 0;  // how many of the five keys occur
  bool Complete() const { return keys >= KTMI_REPLY_KEYS_NEEDED; }
  bool Accepted() const { return commit[0] == 'Y' && commit[1] == 'E' && commit[2] == 'S' && commit[3] == 0; }
};

// Reads the keys of content (which ends at its first zero byte, if any).
KtmiReply ParseKtmiReply(std::string_view content);
