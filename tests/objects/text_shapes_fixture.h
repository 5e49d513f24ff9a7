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
#include "tests/objects/record_bytes.h"
#include "tests/support/kernel_fixture.h"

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
