// SyncGlobalVarsToObjects: objects take the named value of their name.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/object_factory.h"
#include "script/runtime/runtime_provider.h"
#include "tests/support/kernel_fixture.h"
#include "tests/support/probes.h"

namespace {

FormObjectC* MakeRecorder() { return new RecordingObject; }

class GlobalVarsSync : public KernelFixture {
 protected:
  void SetUp() override {
    RegisterObjectKind(TEXT, MakeRecorder);
    StartView();
  }
  // The registration is made without naming a kernel, so it is withdrawn here to keep later tests
  // from getting recorders for TEXT.
  void TearDown() override { RegisterObjectKind(TEXT, nullptr); }

  RecordingObject* Add(const char* name) {
    auto* object = static_cast<RecordingObject*>(kernel().Object(CreateObject(TEXT, 0)));
    if (object == nullptr) throw std::runtime_error("no object made");
    std::snprintf(object->name, sizeof object->name, "%s", name);
    // Each delivery appends its value and a semicolon under the object's name. Repeated deliveries
    // therefore stay visible, and even an empty value would create an entry.
    object->reply = [this, object](const SeenCommand& seen) {
      if (seen.cmd == CM_SETDATA) data[object->name] += reinterpret_cast<const char*>(seen.p2) + std::string(";");
      return RC_DONE;
    };
    return object;
  }
  void SetVar(const char* name, const char* value) {
    SendCommand(0, H_RMO(), CM_SETVAR, reinterpret_cast<Word>(name), reinterpret_cast<Word>(value), 0);
  }

  std::map<std::string, std::string> data;
  RuntimeFunctionProvider provider{&kernel()};
};

TEST_F(GlobalVarsSync, ObjectsTakeNonEmptyValuesOfTheirNameThenAllRefresh) {
  RecordingObject* amount = Add("Betrag");
  RecordingObject* empty = Add("Leer");
  RecordingObject* none = Add("Ohne");
  SetVar("Betrag", "12,50");
  SetVar("Leer", "");

  provider.SyncGlobalVarsToObjects(1);
  EXPECT_EQ(data["Betrag"], "12,50;");
  // Uses count, since indexing the map would itself create the entry whose absence is checked.
  // "Leer" is set but empty, "Ohne" was never set, and neither may receive data.
  EXPECT_EQ(data.count("Leer"), 0u);
  EXPECT_EQ(data.count("Ohne"), 0u);
  // The refresh reaches the two objects that took no value as well, once each.
  for (RecordingObject* object : {amount, empty, none}) {
    EXPECT_EQ(CommandsOf(object->seen, CM_GLOBVARREPLACE).size(), 1u) << object->name;
  }
  EXPECT_EQ(CommandsOf(amount->seen, CM_SETDATA)[0].p1, 0);
}

TEST_F(GlobalVarsSync, WithoutBitZeroOnlyTheRefreshIsBroadcast) {
  RecordingObject* amount = Add("Betrag");
  SetVar("Betrag", "12,50");
  // 2 has bit zero clear, so the value set above must not be delivered.
  provider.SyncGlobalVarsToObjects(2);
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(CommandsOf(amount->seen, CM_GLOBVARREPLACE).size(), 1u);
}

// Both recorders append under the same key, so the entry counts deliveries for the name: two
// objects give "x;x;".
TEST_F(GlobalVarsSync, ObjectsSharingANameAreServedByNameOncePerObject) {
  Add("Doppelt");
  Add("Doppelt");
  SetVar("Doppelt", "x");
  provider.SyncGlobalVarsToObjects(1);
  // Addressed by name: the first of them receives it, once for each.
  EXPECT_EQ(data["Doppelt"], "x;x;");
}

}  // namespace
