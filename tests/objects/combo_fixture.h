#pragma once
// The harness of the combo field's tests: the real handlers over the
// headless view, the program's own "frames" and "DIVERS" pictures, every
// kind registered, font slot 0 with 6-pixel characters 14 pixels high, a
// scripted list choice, and a combo field's record bytes.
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
#include "kernel/object_factory.h"
#include "objects/combo_field.h"
#include "objects/object_kinds.h"
#include "platform/choice_popup.h"
#include "records/record_format.h"
#include "records/record_io.h"
#include "tests/objects/record_bytes.h"
#include "tests/support/kernel_fixture.h"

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
    RecordBytes w(COMBOFIELD);
    w.U4(4, type).U4(2, 0).S1(3, name).U4(5, flags).Rect(left, top, right, bottom);
    w.S1(102, text).S4(103, linew).S4(7, font).S4(104, maxlen).S4(101, group).S1(105, format);
    w.S4(124, design).S1(130, varimp).S4(143, instval).S4(144, postval).S4(145, mustfill);
    const std::string listText = list != nullptr ? list : "";
    w.S4(138, helpid).Text(6, list != nullptr ? &listText : nullptr).S4(156, onchanged);
    return w.Bytes();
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

  Word Make(const ComboSpec& desc) {
    const std::vector<std::uint8_t> bytes = desc.Record();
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
