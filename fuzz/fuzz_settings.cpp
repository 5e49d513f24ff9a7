// The settings file as the readers and the writer see it: the input is a key
// line, a value line and the file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "foundation/settings.h"
#include "fuzz/kernel_setup.h"

namespace {

constexpr const char* kFile = "fuzz.ini";

// The text up to the next line feed, and the rest after it.
std::string TakeLine(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  std::string line(rest.substr(0, end));
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return line;
}

void WriteFile(std::string_view bytes) {
  std::FILE* out = std::fopen(kFile, "wb");
  if (out == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  FuzzKernelReset();
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string key = TakeLine(rest);
  const std::string value = TakeLine(rest);
  WriteFile(rest);

  char text[INI_TEXT_SIZE];
  if (FindIniKey(key.c_str(), kFile)) (void)IniFoundValue();
  (void)GetIniInt(key.c_str(), -1, kFile);
  GetIniString(text, key.c_str(), "", kFile);
  GetIniString(text, 3, key.c_str(), value.c_str(), kFile);
  (void)GetIniBool(key.c_str(), 1, kFile);
  (void)GetProfileInt(value.c_str(), key.c_str(), 7, kFile);

  // Written, then read back through the cache the write must have renewed.
  if (SetIniString(key.c_str(), value.c_str(), kFile)) {
    GetIniString(text, key.c_str(), "", kFile);
    (void)SetIniInt(value.c_str(), static_cast<std::int32_t>(size), kFile);
    (void)GetIniInt(value.c_str(), 0, kFile);
  }
  // A file that is missing.
  std::remove(kFile);
  (void)GetIniInt(key.c_str(), 0, kFile);
  return 0;
}
