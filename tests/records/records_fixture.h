#pragma once
// Test-only builders for object records, shared by the record-layer tests and
// usable by any test that needs hand-made (also deliberately broken) records:
//
//   std::vector<std::uint8_t> bytes = RecordBuilder(4).S1(3, "Name").U4(5, 0x40).Bytes();
//   RecordBuilder(4).U4(5, 1).Count(9).Bytes();      // count that runs past the body
//   RecordBuilder(4).S1(3, "x").Scrambled();         // flag bit 0, body scrambled
//
// Each property is laid out byte by byte here, independently of the encoders
// under test, so a test compares the encoders with the format, not with
// themselves.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/record_format.h"
#include "records/scrambler.h"
#include "platform/headless_platform.h"
#include "tests/support/temp_program_folder.h"

namespace records_fixture {

inline void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline std::uint32_t GetU32(const std::vector<std::uint8_t>& in, std::size_t at) {
  return static_cast<std::uint32_t>(in[at]) | static_cast<std::uint32_t>(in[at + 1]) << 8 |
         static_cast<std::uint32_t>(in[at + 2]) << 16 | static_cast<std::uint32_t>(in[at + 3]) << 24;
}

// The bytes of one property: tag, type and value as the format lays them out.
class PropertyBytes {
 public:
  static std::vector<std::uint8_t> U2(std::uint16_t tag, std::uint16_t v) {
    auto out = Prefix(tag, PROP_U2);
    PutU16(out, v);
    return out;
  }
  static std::vector<std::uint8_t> U4(std::uint16_t tag, std::uint32_t v) {
    auto out = Prefix(tag, PROP_U4);
    PutU32(out, v);
    return out;
  }
  static std::vector<std::uint8_t> S4(std::uint16_t tag, std::int32_t v) {
    auto out = Prefix(tag, PROP_S4);
    PutU32(out, static_cast<std::uint32_t>(v));
    return out;
  }
  static std::vector<std::uint8_t> S1(std::uint16_t tag, std::string_view text) {
    auto out = Prefix(tag, PROP_S1);
    PutU16(out, static_cast<std::uint16_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    return out;
  }
  static std::vector<std::uint8_t> Blob(std::uint16_t tag, std::string_view bytes) {
    auto out = Prefix(tag, PROP_BLOB);
    PutU32(out, static_cast<std::uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
  }
  // Stored left, right, top, bottom.
  static std::vector<std::uint8_t> Rect(std::uint16_t tag, std::int32_t left, std::int32_t top,
                                        std::int32_t right, std::int32_t bottom) {
    auto out = Prefix(tag, PROP_RECT);
    for (std::int32_t v : {left, right, top, bottom}) PutU32(out, static_cast<std::uint32_t>(v));
    return out;
  }

 private:
  static std::vector<std::uint8_t> Prefix(std::uint16_t tag, std::uint8_t type) {
    std::vector<std::uint8_t> out;
    PutU16(out, tag);
    out.push_back(type);
    return out;
  }
};

// Builds a whole record: header (magic, kind, size, count, flags) and body.
// Size and count follow the properties unless overridden.
class RecordBuilder {
 public:
  explicit RecordBuilder(std::uint32_t kind = 0) : kind_(kind) {}

  RecordBuilder& U2(std::uint16_t tag, std::uint16_t v) { return Add(PropertyBytes::U2(tag, v)); }
  RecordBuilder& U4(std::uint16_t tag, std::uint32_t v) { return Add(PropertyBytes::U4(tag, v)); }
  RecordBuilder& S4(std::uint16_t tag, std::int32_t v) { return Add(PropertyBytes::S4(tag, v)); }
  RecordBuilder& S1(std::uint16_t tag, std::string_view text) { return Add(PropertyBytes::S1(tag, text)); }
  RecordBuilder& Blob(std::uint16_t tag, std::string_view bytes) { return Add(PropertyBytes::Blob(tag, bytes)); }
  RecordBuilder& Rect(std::uint16_t tag, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    return Add(PropertyBytes::Rect(tag, l, t, r, b));
  }
  // Any bytes, counted as one property (broken properties, unknown types).
  RecordBuilder& Raw(std::vector<std::uint8_t> bytes) { return Add(std::move(bytes)); }

  RecordBuilder& Flags(std::uint32_t flags) { flags_ = flags; return *this; }
  RecordBuilder& Count(std::uint32_t count) { count_ = count; return *this; }
  RecordBuilder& Size(std::uint32_t size) { size_ = size; return *this; }
  RecordBuilder& Magic(std::string_view four) { magic_ = std::string(four.substr(0, 4)); return *this; }

  std::vector<std::uint8_t> Body() const { return body_; }

  // Header and plain body.
  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> out(magic_.begin(), magic_.end());
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, kind_);
    PutU32(out, size_ ? *size_ : static_cast<std::uint32_t>(RECORD_HEADER_SIZE + body_.size()));
    PutU32(out, count_ ? *count_ : properties_);
    PutU32(out, flags_);
    PutU32(out, 0);
    out.insert(out.end(), body_.begin(), body_.end());
    return out;
  }

  // Flag bit 0 set and the body scrambled, as a writer with scrambling stores it.
  std::vector<std::uint8_t> Scrambled() const {
    RecordBuilder copy = *this;
    copy.flags_ |= RECORD_FLAG_SCRAMBLED;
    std::vector<std::uint8_t> out = copy.Bytes();
    Scrambler().Scramble(out.data() + RECORD_HEADER_SIZE, out.size() - RECORD_HEADER_SIZE);
    return out;
  }

  std::string String() const {
    const auto bytes = Bytes();
    return std::string(bytes.begin(), bytes.end());
  }

 private:
  RecordBuilder& Add(std::vector<std::uint8_t> bytes) {
    body_.insert(body_.end(), bytes.begin(), bytes.end());
    ++properties_;
    return *this;
  }

  std::uint32_t kind_;
  std::uint32_t flags_ = 0;
  std::optional<std::uint32_t> count_;
  std::optional<std::uint32_t> size_;
  std::string magic_ = "HBZO";
  std::uint32_t properties_ = 0;
  std::vector<std::uint8_t> body_;
};

// The 32-byte file header a workpage file may start with ("QUOLL NRT", a
// version character at 18).
inline std::vector<std::uint8_t> WorkpageFileHeader(char version = 'B') {
  std::vector<std::uint8_t> out(32, ' ');
  const std::string magic = "QUOLL NRT";
  std::copy(magic.begin(), magic.end(), out.begin());
  out[18] = static_cast<std::uint8_t>(version);
  return out;
}

inline std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The tags of a record's properties in stored order (the record must be
// plain and well formed).
inline std::vector<std::uint16_t> TagsOf(const std::vector<std::uint8_t>& record) {
  std::vector<std::uint16_t> tags;
  std::size_t p = RECORD_HEADER_SIZE;
  const std::uint32_t count = GetU32(record, 20);
  for (std::uint32_t i = 0; i < count && p + 3 <= record.size(); ++i) {
    tags.push_back(static_cast<std::uint16_t>(record[p] | record[p + 1] << 8));
    const std::uint8_t type = record[p + 2];
    std::size_t size = 0;
    switch (type) {
      case PROP_U2: size = 5; break;
      case PROP_U4:
      case PROP_S4: size = 7; break;
      case PROP_RECT: size = 19; break;
      case PROP_S1: size = 5 + (record[p + 3] | record[p + 4] << 8); break;
      case PROP_BLOB: size = 7 + GetU32(record, p + 3); break;
      default: return tags;
    }
    p += size;
  }
  return tags;
}

// A fresh temporary folder of the test's own with the program folder
// "program" inside it, and the headless platform over the program folder
// (program folder and current directory); removed at the end. A file just
// outside the program folder ("../name") is still inside the test's own
// folder (OutsidePathOf), so a test that checks such a file was not written
// looks at no folder another test shares.
class RecordsTest : public ::testing::Test {
 protected:
  RecordsTest() : program_(MakeProgramFolder(folder_)), platform_(program_) {}

  const std::string& Folder() const { return program_; }
  std::string PathOf(const std::string& name) const { return program_ + "/" + name; }
  // name in the test's own folder, beside the program folder ("../name").
  std::string OutsidePathOf(const std::string& name) const { return folder_.PathOf(name); }

  void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::FILE* f = std::fopen(PathOf(name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  void WriteFile(const std::string& name, const std::string& text) const {
    WriteFile(name, std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  std::string ReadFile(const std::string& name) const {
    std::string out;
    std::FILE* f = std::fopen(PathOf(name).c_str(), "rb");
    if (f == nullptr) return out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    std::fclose(f);
    return out;
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(PathOf(name)); }

  // The texts of the message boxes shown so far.
  std::vector<std::string> PanicTexts() const {
    std::vector<std::string> texts;
    for (const UiCall& call : platform_.ui.MessageBoxes()) texts.push_back(call.text);
    return texts;
  }

  HeadlessPlatform& Platform() { return platform_; }

 private:
  static std::string MakeProgramFolder(const TempProgramFolder& folder) {
    const std::string path = folder.PathOf("program");
    std::filesystem::create_directory(path);
    return path;
  }

  TempProgramFolder folder_;
  std::string program_;
  HeadlessPlatform platform_;
};

}  // namespace records_fixture
