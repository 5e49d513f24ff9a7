/*
 * Answers the bus commands that look up, read and change names. Receive picks the command; reading
 * and changing share NamedObject to turn an id into an object or null, while FindName scans the
 * objects and then the agents. The names live in the objects and the kernel, so the handler holds
 * no state.
 */
#include "kernel/name_handler.h"

#include <cstring>

#include "kernel/bus.h"
#include "kernel/commands.h"

namespace {

// Longest name an object or agent can bear.
constexpr std::size_t kNameMax = OBJECT_NAME_SIZE - 1;

class NameHandler : public SystemHandler {
 public:
  Word Receive(Word, Word cmd, Word p1, Word p2, Word) override {
    QKernelC& k = *g_kernel;
    switch (cmd) {
      case CM_RESET:
        return RC_DONE;
      case CM_FINDNAME:
        return FindName(k, reinterpret_cast<const char*>(p2));
      case CM_GETNAME: {
        const FormObjectC* object = NamedObject(k, p1);
        char* buffer = reinterpret_cast<char*>(p2);
        if (object == nullptr || buffer == nullptr) return 0;
        // Copies the whole array, so the buffer needs OBJECT_NAME_SIZE bytes even for a short
        // name.
        std::memcpy(buffer, object->name, OBJECT_NAME_SIZE);
        return 1;
      }
      case CM_SETNAME: {
        FormObjectC* object = NamedObject(k, p1);
        const char* name = reinterpret_cast<const char*>(p2);
        if (object != nullptr && name != nullptr) {
          const std::size_t length = strnlen(name, kNameMax);
          std::memcpy(object->name, name, length);
          object->name[length] = '\0';
        }
        return RC_HANDLED;
      }
      default:
        return RC_UNKNOWN;
    }
  }

 private:
  // The object of an id from 0 to highestId, or nullptr.
  static FormObjectC* NamedObject(const QKernelC& k, Word id) {
    return (id >= 0 && id <= k.highestId) ? k.Object(id) : nullptr;
  }

  static Word FindName(const QKernelC& k, const char* name) {
    // An empty name would match the first unnamed object. Counting one past the limit tells 128
    // characters (accepted) from 129 or more (refused).
    if (name == nullptr || name[0] == '\0' || strnlen(name, kNameMax + 1) > kNameMax) {
      return ID_NONE;
    }
    // Ascending ids make the lowest one win among duplicates.
    for (Word id = 0; id <= k.highestId; ++id) {
      const FormObjectC* object = k.Object(id);
      if (object != nullptr && std::strcmp(object->name, name) == 0) return id;
    }
    for (int agent = 0; agent < AGENT_SLOTS; ++agent) {
      if (std::strcmp(k.agentNames[agent], name) == 0) return AgentId(agent);
    }
    return ID_NONE;
  }
};

}  // namespace

std::unique_ptr<SystemHandler> MakeNameHandler() { return std::make_unique<NameHandler>(); }
