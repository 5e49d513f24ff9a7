#pragma once
// The harness of the TEXT, LINE, RECTANGLE and INFO tests: a kernel with its
// handlers, the view started, the DIVERS sheet registered, every kind
// registered and two fonts in the form's list (0: Arial em 20, blue; 1: the
// same running upwards, escapement 900). Records are built byte by byte
// (RecordBytes), objects made from them and written back, painted into a
// RecordingDc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "handlers/kernel_handlers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_divers.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "kernel/object_factory.h"
#include "objects/object_kinds.h"
#include "platform/draw_recording_dc.h"
#include "records/record_format.h"
#include "records/record_io.h"
#include "records/xml_sink.h"
#include "tests/support/kernel_fixture.h"

// The properties of a record body, little-endian as the file holds them.
class RecordBytes {
 public:
  RecordBytes& U4(std::uint16_t tag, std::uint32_t v) {
    Prefix(tag, PROP_U4);
    Put32(v);
    return *this;
  }
  RecordBytes& S4(std::uint16_t tag, std::int32_t v) {
    Prefix(tag, PROP_S4);
    Put32(static_cast<std::uint32_t>(v));
    return *this;
  }
  // Stored left, right, top, bottom.
  RecordBytes& Rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    Prefix(1, PROP_RECT);
    for (const std::int32_t v : {l, r, t, b}) Put32(static_cast<std::uint32_t>(v));
    return *this;
  }
  RecordBytes& S1(std::uint16_t tag, const std::string& text) {
    Prefix(tag, PROP_S1);
    bytes_.push_back(static_cast<std::uint8_t>(text.size() & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(text.size() >> 8));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
  }
  // A text handle's block: the characters and their NUL.
  RecordBytes& Blob(std::uint16_t tag, const std::string& text) {
    Prefix(tag, PROP_BLOB);
    Put32(static_cast<std::uint32_t>(text.size() + 1));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
    return *this;
  }
  // The five common properties in the order these kinds write them:
  // 1 rect, 4 type, 2 pane, 3 name, 5 flags.
  RecordBytes& Common(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::uint32_t type,
                      const std::string& name, std::uint32_t flags) {
    return Rect(l, t, r, b).U4(4, type).U4(2, 0).S1(3, name).U4(5, flags);
  }

  // The whole record: header ("HBZO", kind, size, count, flags 0) and body.
  std::vector<std::uint8_t> Record(std::uint32_t kind) const {
    std::vector<std::uint8_t> out(RECORD_HEADER_SIZE + bytes_.size(), 0);
    std::memcpy(out.data(), "HBZO", 4);
    Store(out, 12, kind);
    Store(out, 16, static_cast<std::uint32_t>(out.size()));
    Store(out, 20, count_);
    std::copy(bytes_.begin(), bytes_.end(), out.begin() + RECORD_HEADER_SIZE);
    return out;
  }

 private:
  void Prefix(std::uint16_t tag, std::uint8_t type) {
    bytes_.push_back(static_cast<std::uint8_t>(tag & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(tag >> 8));
    bytes_.push_back(type);
    ++count_;
  }
  void Put32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  static void Store(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  std::vector<std::uint8_t> bytes_;
  std::uint32_t count_ = 0;
};

// The export as "attribute=value" lines and "text=..." for the element's text.
class ExportLines : public XmlSink {
 public:
  void AddChild(const char* name, const char* text) override { lines.push_back(std::string("child ") + name + "=" + text); }
  void SetAttr(const char* name, const char* value) override { lines.push_back(std::string(name) + "=" + value); }
  void SetText(const char* text) override { lines.push_back(std::string("text=") + text); }
  std::vector<std::string> lines;
};

inline constexpr const char* kFontBlue = "'Arial',0,0,255,-20,0,0,0,400,0,0,0";
inline constexpr const char* kFontUp = "'Arial',0,0,0,-20,0,900,900,400,0,0,0";
inline constexpr int kFontHeight = 24;  // the headless engine's cell of em 20

class TextShapesTest : public KernelFixture {
 protected:
  void SetUp() override {
    RegisterObjectKinds();
    RegisterDiversPicture();
    InstallKernelHandlers(kernel());
    StartView();
    kernel().fontList.count = 2;
    kernel().fontList.SetDescription(0, kFontBlue);
    kernel().fontList.SetDescription(1, kFontUp);
    kernel().fontList.BuildFonts(100, 0);
  }
  void TearDown() override { g_shared.zoom = 100.0f; }

  // An object made from the record, as the file reader makes one.
  Word Make(std::uint32_t kind, const RecordBytes& body, bool oldFormat = false) {
    records_.push_back(body.Record(kind));
    InputRecord input(records_.back().data(), records_.back().size());
    if (oldFormat) input.MarkOldFormat();
    return CreateObject(static_cast<int>(kind), 0, input);
  }
  FormObjectC& Object(Word id) { return *kernel().Object(id); }
  template <typename Kind>
  Kind& As(Word id) {
    return *static_cast<Kind*>(kernel().Object(id));
  }

  // The record the object writes.
  std::vector<std::uint8_t> Written(Word id) {
    FormObjectC& object = Object(id);
    const SerializeFn serialize = [&](RecordCodec& codec) { object.Serialize(codec); };
    std::uint32_t count = 0;
    const std::uint32_t size = MeasureRecord(serialize, &count);
    std::vector<std::uint8_t> out(size);
    const std::uint32_t written = EncodeRecord(static_cast<std::uint32_t>(object.kind), 0, serialize, out.data(), out.size());
    EXPECT_EQ(written, size);
    return out;
  }

  std::vector<std::string> Exported(Word id) {
    ExportLines sink;
    Object(id).XmlExchange(0, sink);
    return sink.lines;
  }

  // What the object draws in a mode.
  std::vector<std::string> Painted(Word id, int mode) {
    RecordingDc dc;
    SendCommand(0, id, CM_PAINT, mode, reinterpret_cast<Word>(static_cast<Dc*>(&dc)), 1);
    return dc.Calls();
  }
  std::string PaintedText(Word id, int mode) {
    RecordingDc dc;
    SendCommand(0, id, CM_PAINT, mode, reinterpret_cast<Word>(static_cast<Dc*>(&dc)), 1);
    return dc.Text();
  }

  // The repaint word of the object's latest request (the graphics handler
  // keeps it in the object's repaint flags).
  int RepaintMode(Word id) { return Object(id).repaintFlags & 0x1F; }

 private:
  std::vector<std::vector<std::uint8_t>> records_;
};
