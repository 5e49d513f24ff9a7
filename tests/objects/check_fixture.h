#pragma once
// The platform of the input-check tests: the headless platform with a manual
// clock and the message-box recorder, and a kernel whose H_CMO records the
// script events it is sent.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/commands.h"
#include "platform/user_interface.h"
#include "tests/support/kernel_fixture.h"
#include "tests/support/probes.h"

class CheckFixture : public KernelFixture {
 protected:
  CheckFixture() { platform().clock.SetLocal(2024, 3, 15, 10, 0, 0); }

  // The texts of the message boxes shown so far; each must be a Panic box
  // with the stop icon and an OK button.
  std::vector<std::string> Stops() {
    std::vector<std::string> texts;
    for (const UiCall& call : platform().ui.MessageBoxes()) {
      EXPECT_EQ(call.caption, "QUOLL Panic");
      EXPECT_EQ(call.style & MB_ICONMASK, MB_ICONSTOP);
      EXPECT_EQ(call.style & MB_TYPEMASK, MB_OK);
      texts.push_back(call.text);
    }
    return texts;
  }
  void ClearUi() { platform().ui.Clear(); }
  std::size_t Beeps() { return platform().ui.CountOf(UiCall::Kind::MessageBeep); }

  // A recording H_CMO answering `answer`; the entry texts of the script
  // events it was sent land in events.
  RecordingHandler* RecordScriptEvents(Word answer) {
    auto handler = std::make_unique<RecordingHandler>(answer);
    RecordingHandler* raw = handler.get();
    raw->reply = [this, answer](const SeenCommand& c) {
      if (c.cmd == CM_EXEC_SKRIPT) events.push_back(reinterpret_cast<const char*>(c.p2));
      return answer;
    };
    kernel().InstallHandler(SLOT_CMO, std::move(handler));
    return raw;
  }

  std::vector<std::string> events;
};
