#pragma once
// Helpers of the kernel suite: objects placed straight into the table and
// recording handlers put into handler slots.
#include <cstring>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "tests/support/kernel_fixture.h"
#include "tests/support/probes.h"

class KernelBusFixture : public KernelFixture {
 protected:
  // A recording object in slot id (highestId raised), named `name`.
  RecordingObject* PlaceObject(Word id, const char* name = "", int kind = 0) {
    auto* object = new RecordingObject;
    std::strncpy(object->name, name, OBJECT_NAME_SIZE - 1);
    object->kind = kind;
    kernel().objects[id] = object;
    if (id > kernel().highestId) kernel().highestId = static_cast<std::int32_t>(id);
    return object;
  }

  // A recording handler in slot (owned by the kernel). In the H_CMO slot it
  // drains the queue on CM_TICK as the real one does.
  RecordingHandler* RecordHandler(int slot, Word answer = RC_DONE) {
    auto handler = std::make_unique<RecordingHandler>(answer);
    RecordingHandler* raw = handler.get();
    if (slot == SLOT_CMO) {
      raw->reply = [answer](const SeenCommand& c) {
        if (c.cmd == CM_TICK) DrainQueue();
        return answer;
      };
    }
    kernel().InstallHandler(slot, std::move(handler));
    return raw;
  }
};
