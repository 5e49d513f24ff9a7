#pragma once
// The HTTP POST that carries the carrier, the same for the plain worker and
// the Internet-library worker.
//
// Body: "CARRIERDATA=" + the carrier in Base64 (standard alphabet, '=' padding,
// no line breaks, nothing URL-encoded) + "&CARRIERSIZE=%d&CARRIERSHA1=%s" with
// the size in bytes and the SHA-1 of the carrier as 40 upper-case hex digits.
//
// Plain request: "POST http://<host>/<process> HTTP/1.1\r\nUser-Agent: KTMI_V1\r\n"
// "Host: <host>\r\nContent-Length: <body length>\r\n\r\n" and the body. The
// request line carries the transponder's absolute address also when the
// connection goes to a proxy; there are no other header lines.
#include <cstddef>
#include <string>

inline constexpr char KTMI_USER_AGENT[] = "KTMI_V1";

// The body for count carrier bytes; empty when a buffer cannot be had.
std::string BuildHttpBody(const unsigned char* carrier, std::size_t count);

// The whole plain request: header lines and body.
std::string BuildHttpRequest(const char* host, const char* process, const std::string& body);

// True when a name from the form may go into a request line or header:
// every byte is above 0x20 and not 0x7F (no blanks, no line breaks, no
// control bytes, so nothing can be added to the request). Other bytes,
// those above 0x7F included, are sent as they are.
bool HttpNameIsSendable(const char* name);
