/*
 * Builds the POST in two steps: BuildHttpBody encodes and hashes the carrier, and BuildHttpRequest
 * puts the header lines in front of that body. The names are inserted unescaped, so
 * HttpNameIsSendable has to pass them first.
 */
#include "transmit/http_request.h"

#include <cstdio>

#include "transmit/base64.h"
#include "transmit/sha1.h"

std::string BuildHttpBody(const unsigned char* carrier, std::size_t count) {
  Base64C base64;
  // The bound, 2147483647, is also the largest int, so neither this cast nor the one for %d below
  // loses anything.
  if (count > 0xFFFFFFFFu / 2 || !base64.Encode(carrier, static_cast<std::uint32_t>(count))) return {};
  Sha1C sha;
  sha.HashBytes(carrier, count);
  char digest[SHA1_COMPACT_TEXT_SIZE];
  sha.GetDigestText(digest, sizeof digest, 1);
  char tail[96];
  std::snprintf(tail, sizeof tail, "&CARRIERSIZE=%d&CARRIERSHA1=%s", static_cast<int>(count), digest);
  std::string body;
  body.reserve(12 + base64.TextLength() + 64);
  body.append("CARRIERDATA=");
  body.append(base64.GetText(), base64.TextLength());
  body.append(tail);
  return body;
}

std::string BuildHttpRequest(const char* host, const char* process, const std::string& body) {
  std::string request;
  request.reserve(body.size() + 700);
  request.append("POST http://").append(host).append("/").append(process).append(" HTTP/1.1\r\n");
  request.append("User-Agent: ").append(KTMI_USER_AGENT).append("\r\n");
  request.append("Host: ").append(host).append("\r\n");
  request.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n\r\n");
  request.append(body);
  return request;
}

bool HttpNameIsSendable(const char* name) {
  if (name == nullptr) return false;
  // Read as unsigned, since a byte above 0x7F in a signed char would be negative and fail the 0x20
  // test. An empty name passes here; KtmiCheckHttpNames refuses it beforehand.
  for (const auto* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p) {
    if (*p <= 0x20 || *p == 0x7F) return false;
  }
  return true;
}
