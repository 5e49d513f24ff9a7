#pragma once
// The harness of the combo field's tests: the real handlers over the
// headless view, the program's own "frames" and "DIVERS" pictures, every
// kind registered, font slot 0 with 6-pixel characters 14 pixels high, a
// scripted list choice, and a writer of combo field records as the format
// stores them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/byte_order.h"
#include "handlers/kernel_handlers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_divers.h"
#include "kernel/draw_frames.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "kernel/object_factory.h"
#include "objects/combo_field.h"
#include "objects/object_kinds.h"
#include "platform/choice_popup.h"
#include "records/record_format.h"
#include "records/record_io.h"
#include "tests/support/kernel_fixture.h"

// Properties in the order given, written as the record format stores them.
class RecordWriter {
 public:
  RecordWriter& U4(std::uint16_t tag, std::uint32_t v) {
    Prefix(tag, PROP_U4);
    Le32(v);
    return *this;
  }
  RecordWriter& S4(std::uint16_t tag, std::int32_t v) {
    Prefix(tag, PROP_S4);
    Le32(static_cast<std::uint32_t>(v));
    return *this;
  }
  RecordWriter& S1(std::uint16_t tag, const std::string& text) {
    Prefix(tag, PROP_S1);
    body_.push_back(static_cast<std::uint8_t>(text.size() & 0xFF));
    body_.push_back(static_cast<std::uint8_t>(text.size() >> 8));
    body_.insert(body_.end(), text.begin(), text.end());
    return *this;
  }
  // A text as PROP_BLOB with its NUL; absent (length 0) for nullptr.
  RecordWriter& Text(std::uint16_t tag, const char* text) {
    Prefix(tag, PROP_BLOB);
    const std::string t = text != nullptr ? std::string(text) + '\0' : std::string();
    Le32(static_cast<std::uint32_t>(t.size()));
    body_.insert(body_.end(), t.begin(), t.end());
    return *this;
  }
  RecordWriter& Rect(std::uint16_t tag, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    Prefix(tag, PROP_RECT);
    for (std::int32_t v : {l, r, t, b}) Le32(static_cast<std::uint32_t>(v));  // left, right, top, bottom
    return *this;
  }
  std::vector<std::uint8_t> Build(std::uint32_t kind = COMBOFIELD) const {
    ObjectRecordHeader header;
    header.kind = kind;
    header.size = static_cast<std::uint32_t>(RECORD_HEADER_SIZE + body_.size());
    header.count = count_;
    std::vector<std::uint8_t> out(RECORD_HEADER_SIZE);
    EncodeHeader(header, out.data());
    out.insert(out.end(), body_.begin(), body_.end());
    return out;
  }

 private:
  void Prefix(std::uint16_t tag, std::uint8_t type) {
    body_.push_back(static_cast<std::uint8_t>(tag & 0xFF));
    body_.push_back(static_cast<std::uint8_t>(tag >> 8));
    body_.push_back(type);
    ++count_;
  }
  void Le32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) body_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  std::vector<std::uint8_t> body_;
  std::uint32_t count_ = 0;
};

// What a combo field is made of in the tests.
struct ComboSpec {
  std::string name = "Stadt";
  std::uint32_t type = 0;
  std::uint32_t flags = 0x40;  // enabled
  std::int32_t left = 100, top = 50, right = 300, bottom = 80;
  std::string text;
  std::int32_t linew = 0, font = 0, maxlen = 199, group = 0;
  std::string format;
  std::int32_t design = 0;
  std::string varimp;
  std::int32_t instval = 0, postval = 0, mustfill = 0, helpid = 0;
  const char* list = "Berlin$B@Hamburg$HH@Bremen";
  std::int32_t onchanged = 0;

  // Every property in the order the combo field writes them.
  std::vector<std::uint8_t> Record() const {
    RecordWriter w;
    w.U4(4, type).U4(2, 0).S1(3, name).U4(5, flags).Rect(1, left, top, right, bottom);
    w.S1(102, text).S4(103, linew).S4(7, font).S4(104, maxlen).S4(101, group).S1(105, format);
    w.S4(124, design).S1(130, varimp).S4(143, instval).S4(144, postval).S4(145, mustfill);
    w.S4(138, helpid).Text(6, list).S4(156, onchanged);
    return w.Build();
  }
};

class ComboFixture : public KernelFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterFramesPicture());
    ASSERT_TRUE(RegisterDiversPicture());
    RegisterObjectKinds();
    InstallKernelHandlers(kernel());
    StartView();
    for (int c = 0; c < 256; ++c) kernel().fontSlots.charWidths[0][c] = 6;
    kernel().fontSlots.fontHeights[0] = 14;
    previousPopup_ = SetChoicePopup(&popup);
  }
  void TearDown() override { SetChoicePopup(previousPopup_ == &popup ? nullptr : previousPopup_); }

  Word Make(const ComboSpec& spec) {
    const std::vector<std::uint8_t> bytes = spec.Record();
    const InputRecord record(bytes.data(), bytes.size());
    return CreateObject(COMBOFIELD, 0, record);
  }
  Word Send(Word id, Word cmd, Word p1 = 0, Word p2 = 0, Word p3 = 0) {
    return SendCommand(SENDER_SHELL, id, cmd, p1, p2, p3);
  }
  std::string Text(Word id) {
    char buffer[256] = {};
    const Word handle = Send(id, CM_GETDATA);
    if (handle == 0) return "<none>";
    GlobToStr(buffer, static_cast<GlobalHandle>(handle), 1, sizeof buffer);
    return buffer;
  }
  // Runs what was posted: the bus queue (the tick) and the view's queue.
  void Deliver() {
    for (int i = 0; i < 3; ++i) {
      SendCommand(0, H_CMO(), CM_TICK, 0, 0, 0);
      view().DeliverPosted();
    }
  }
  // The view answers VCMD_CHOOSELIST as the shell's view does.
  void ViewRunsListChoice() {
    view().SetCommandHandler([this](int id, Word param) -> Word {
      if (id == VCMD_CHOOSELIST) return RunComboListChoice(&view(), param);
      return 0;
    });
  }

  ScriptedChoicePopup popup;

 private:
  ChoicePopup* previousPopup_ = nullptr;
};
