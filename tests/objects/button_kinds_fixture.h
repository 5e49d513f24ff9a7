#pragma once
// The harness of the clickable kinds' tests (check box, alternative text,
// calculator, button): record bytes written by hand in a kind's tag order,
// a kernel with the real handlers and every kind registered, fixed font
// metrics, a view that answers the password question, and a spy in front of
// the command handler that keeps the script events and group relays.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "handlers/kernel_handlers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_divers.h"
#include "kernel/draw_frames.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "kernel/object_factory.h"
#include "objects/object_kinds.h"
#include "platform/draw_recording_dc.h"
#include "platform/password_prompt.h"
#include "records/record_io.h"
#include "records/xml_sink.h"
#include "tests/objects/record_bytes.h"
#include "tests/support/kernel_fixture.h"

// The export element as attribute and text lines, in the order written.
class RecordingSink : public XmlSink {
 public:
  void AddChild(const char* name, const char* text) override { lines.push_back(std::string("<") + name + ">" + text); }
  void SetAttr(const char* name, const char* value) override { lines.push_back(std::string(name) + "=" + value); }
  void SetText(const char* text) override { lines.push_back(std::string("text=") + text); }
  std::vector<std::string> lines;
};

// Sits in front of the command handler: keeps the script events and the
// group relays, then hands every command on.
class CommandSpy : public SystemHandler {
 public:
  Word Receive(Word target, Word cmd, Word p1, Word p2, Word p3) override {
    if (cmd == CM_EXEC_SKRIPT && p2 != 0) events.emplace_back(reinterpret_cast<const char*>(p2));
    if (cmd == CM_VALUECHANGED) relays.push_back(std::to_string(p1) + ":" + std::to_string(p2) + ":" +
                                                 (p3 != 0 ? reinterpret_cast<const char*>(p3) : ""));
    return real->Receive(target, cmd, p1, p2, p3);
  }
  SystemHandler* real = nullptr;
  std::vector<std::string> events;
  std::vector<std::string> relays;
};

inline constexpr int kCharWidth = 7;
inline constexpr int kFontHeight = 15;

class ButtonKinds : public KernelFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterFramesPicture());
    ASSERT_TRUE(RegisterDiversPicture());
    InstallKernelHandlers(kernel());
    view().SetCommandHandler([](int id, Word) -> Word {
      if (id == VCMD_PASSWORD && g_kernel != nullptr) {
        AskPassword(nullptr, g_kernel->password, sizeof g_kernel->password);
      }
      return 0;
    });
    StartView();
    RegisterObjectKinds();
    for (int f = 0; f < 4; ++f) {
      for (int c = 0; c < 256; ++c) kernel().fontSlots.charWidths[f][c] = kCharWidth;
      kernel().fontSlots.fontHeights[f] = kFontHeight;
    }
    kernel().viewActive = 1;
    spy_.real = kernel().handlers[SLOT_CMO];
    kernel().handlers[SLOT_CMO] = &spy_;
  }
  void TearDown() override { kernel().handlers[SLOT_CMO] = spy_.real; }

  Word Make(const RecordBytes& record, int page = 0) {
    const std::vector<std::uint8_t> bytes = record.Bytes();
    InputRecord input(bytes.data(), bytes.size());
    return CreateObject(static_cast<int>(input.Header().kind), page, input);
  }
  template <typename Kind>
  Kind& Get(Word id) {
    return *static_cast<Kind*>(kernel().Object(id));
  }
  std::vector<std::uint8_t> Encode(Word id) {
    FormObjectC* object = kernel().Object(id);
    std::vector<std::uint8_t> out(8192);
    const std::uint32_t size = EncodeRecord(static_cast<std::uint32_t>(object->kind), 0,
                                            [&](RecordCodec& c) { object->Serialize(c); }, out.data(), out.size());
    out.resize(size);
    return out;
  }
  std::vector<std::string> Export(Word id) {
    RecordingSink sink;
    kernel().Object(id)->XmlExchange(0, sink);
    return sink.lines;
  }
  std::vector<std::string> Paint(Word id, int mode) {
    RecordingDc dc;
    SendCommand(H_GMO(), id, CM_PAINT, mode, reinterpret_cast<Word>(static_cast<Dc*>(&dc)), 0);
    return dc.Calls();
  }
  // The text of a CM_GETDATA answer (the handle freed).
  std::string Data(Word id) {
    const Word h = SendCommand(0, id, CM_GETDATA, 0, 0, 0);
    char text[400] = {};
    GlobToStr(text, static_cast<GlobalHandle>(h), 1, sizeof text);
    return text;
  }
  Word SetText(Word id, const char* text) { return SendCommand(0, id, CM_SETDATA, 0, reinterpret_cast<Word>(text), 0); }
  Word Mouse(Word id, Word event) { return SendCommand(H_HMO(), id, CM_MOUSE, event, 0, 0); }
  // The queued commands, taken out of the queue.
  std::vector<CommandRec> TakeQueue() {
    std::vector<CommandRec> out;
    CommandRec c;
    while (PopCommand(&c)) out.push_back(c);
    return out;
  }
  static int Count(const std::vector<CommandRec>& q, Word target, Word cmd) {
    int n = 0;
    for (const CommandRec& c : q) n += c.target == target && c.cmd == cmd ? 1 : 0;
    return n;
  }
  static bool Has(const std::vector<std::string>& calls, const std::string& line) {
    for (const std::string& c : calls)
      if (c == line) return true;
    return false;
  }
  static std::vector<std::string> CallsWith(const std::vector<std::string>& calls, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
  // Selections as the recorder names them.
  static std::string Pen(PenHandle pen) { return "SelectPen " + DescribePen(pen); }
  static std::string Brush(BrushHandle brush) { return "SelectBrush " + DescribeBrush(brush); }

  CommandSpy spy_;
};
