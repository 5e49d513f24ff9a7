#include "kernel/bus.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/error_report.h"
#include "kernel/commands.h"
#include "kernel/pointer_gate.h"

namespace {

// Whether each queue entry came through PostCommandFromData: such a command
// passes the pointer gate again when it is delivered, for the receiver that
// then holds its target id.
bool g_queueFromData[POST_QUEUE_SIZE];

// PostCommand's aliases: -1..-8 the handlers in slot order, -100..-102 the agents.
Word MapAlias(Word target) {
  if (target <= -1 && target >= -HANDLER_SLOTS) return HandlerId(static_cast<int>(-1 - target));
  if (target <= -100 && target >= -100 - (AGENT_SLOTS - 1)) {
    return AgentId(static_cast<int>(-100 - target));
  }
  return target;
}

Word Post(Word sender, Word target, Word cmd, Word p1, Word p2, Word p3, bool fromData) {
  QKernelC* k = g_kernel;
  if (k == nullptr) return 0;
  if (k->queueCount >= POST_QUEUE_SIZE) {
    Panic("System Command stack overflow", PANIC_STOP);
    return 0;
  }
  k->queue[k->queueWrite] = CommandRec{sender, MapAlias(target), cmd, p1, p2, p3};
  g_queueFromData[k->queueWrite] = fromData;
  k->queueWrite = (k->queueWrite + 1) % POST_QUEUE_SIZE;
  ++k->queueCount;
  return 1;
}

int Pop(CommandRec* out, bool* fromData) {
  QKernelC* k = g_kernel;
  if (k == nullptr || k->queueCount == 0) return 0;
  *out = k->queue[k->queueRead];
  *fromData = g_queueFromData[k->queueRead];
  k->queueRead = (k->queueRead + 1) % POST_QUEUE_SIZE;
  --k->queueCount;
  return 1;
}

// The field of a command string: 1 copied into dst, 0 missing (dst empty),
// -1 longer than COMMAND_FIELD_SIZE - 1 characters.
int ReadField(const char* text, int n, char (&dst)[COMMAND_FIELD_SIZE]) {
  dst[0] = '\0';
  const char* p = text;
  for (int i = 0; i < n; ++i) {
    p = std::strchr(p, '@');
    if (p == nullptr) return 0;
    ++p;
  }
  std::size_t length = std::strcspn(p, "@");
  if (length >= COMMAND_FIELD_SIZE) return -1;
  std::memcpy(dst, p, length);
  dst[length] = '\0';
  return 1;
}

// A field as a decimal integer: leading white space, an optional sign, the
// digits up to the first other character; 0 without digits; clamped to 32 bits.
Word FieldNumber(const char* field) {
  const char* p = field;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  std::int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (value <= INT32_MAX) value = value * 10 + (*p - '0');
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  return static_cast<Word>(value);
}

}  // namespace

extern "C" Word SendCommand(Word sender, Word target, Word cmd, Word p1, Word p2, Word p3) {
  QKernelC* k = g_kernel;
  if (k == nullptr) return ID_NONE;
  k->lastSender = static_cast<std::int32_t>(sender);
  // Offsets in unsigned arithmetic: any target word an agent passes is
  // compared without overflow, and a negative one is out of every range.
  const auto t = static_cast<std::uintptr_t>(target);
  const auto m = static_cast<std::uintptr_t>(k->maxObjects);
  const std::uintptr_t slot = t - (m - 999);
  if (slot < HANDLER_SLOTS) return k->handlers[slot]->Receive(target, cmd, p1, p2, p3);
  const std::uintptr_t agent = t - (m - 900);
  if (agent < AGENT_SLOTS) {
    AgentProc proc = k->agentProc[agent];
    return proc != nullptr ? proc(target, cmd, p1, p2, p3) : ID_NONE;
  }
  if (t > m) return ID_NONE;
  FormObjectC* object = k->objects[target];
  return object != nullptr ? object->Receive(target, cmd, p1, p2, p3) : ID_NONE;
}

extern "C" Word PostCommand(Word sender, Word target, Word cmd, Word p1, Word p2, Word p3) {
  return Post(sender, target, cmd, p1, p2, p3, false);
}

namespace {

// The receiver bearing the name: an object or agent, "CMO" for H_CMO; ID_NONE.
Word ResolveName(Word sender, const char* name) {
  Word id = SendCommand(sender, H_NMO(), CM_FINDNAME, 0, reinterpret_cast<Word>(name), 0);
  if (id >= 0) return id;
  if (name != nullptr && std::strcmp(name, "CMO") == 0) return H_CMO();
  return ID_NONE;
}

}  // namespace

extern "C" Word SendNamedCommand(Word sender, const char* name, Word cmd, Word p1, Word p2,
                                 Word p3) {
  if (g_kernel == nullptr) return -1;
  Word id = ResolveName(sender, name);
  return id == ID_NONE ? -1 : SendCommand(sender, id, cmd, p1, p2, p3);
}

extern "C" Word PostNamedCommand(Word sender, const char* name, Word cmd, Word p1, Word p2,
                                 Word p3) {
  if (g_kernel == nullptr) return -1;
  Word id = ResolveName(sender, name);
  return id == ID_NONE ? -1 : PostCommand(sender, id, cmd, p1, p2, p3);
}

void BroadcastCommand(Word sender, Word cmd, Word p1, Word p2, Word p3) {
  if (g_kernel == nullptr) return;
  for (int agent = 0; agent < AGENT_SLOTS; ++agent) SendCommand(sender, AgentId(agent), cmd, p1, p2, p3);
  for (Word id = 0; g_kernel != nullptr && id <= g_kernel->highestId; ++id) {
    if (g_kernel->Object(id) != nullptr) SendCommand(sender, id, cmd, p1, p2, p3);
  }
}

int PopCommand(CommandRec* out) {
  bool fromData = false;
  return Pop(out, &fromData);
}

void DrainQueue() {
  if (g_kernel != nullptr) ++g_kernel->drainRound;
  CommandRec rec;
  bool fromData = false;
  while (Pop(&rec, &fromData)) {
    if (fromData) {
      SendCommandFromData(rec.sender, rec.target, rec.cmd, rec.p1, rec.p2, rec.p3);
    } else {
      SendCommand(rec.sender, rec.target, rec.cmd, rec.p1, rec.p2, rec.p3);
    }
  }
  if (g_kernel != nullptr) ++g_kernel->drainRound;
}

Word SendCommandFromData(Word sender, Word target, Word cmd, Word p1, Word p2, Word p3) {
  if (!PointerGateAllows(target, cmd, p1, p2, p3)) return ID_NONE;
  return SendCommand(sender, target, cmd, p1, p2, p3);
}

Word PostCommandFromData(Word sender, Word target, Word cmd, Word p1, Word p2, Word p3) {
  if (g_kernel == nullptr) return 0;
  const Word mapped = MapAlias(target);
  if (!PointerGateAllows(mapped, cmd, p1, p2, p3)) return 0;
  return Post(sender, mapped, cmd, p1, p2, p3, true);
}

int ParseCommandString(char* text, std::size_t capacity, CommandRec* out) {
  char fields[5][COMMAND_FIELD_SIZE];
  for (int n = 0; n < 5; ++n) {
    if (text == nullptr || ReadField(text, n, fields[n]) < 0) {
      out->target = TARGET_NOBODY;
      out->cmd = out->p1 = out->p2 = out->p3 = 0;
      return 0;
    }
  }
  Word target = FieldNumber(fields[0]);
  if (target == 0) {
    // A name: the object or agent bearing it, "CMO" for the command handler.
    target = ResolveName(0, fields[0]);
    if (target == ID_NONE) target = TARGET_NOBODY;
  } else if (g_kernel != nullptr && g_kernel->formVersion < FORMAT_VERSION && target > 9000) {
    // Forms of the time of fixed handler ids: 9001.. / 499001.. become the
    // aliases -1..-8 and -100..-102, which PostCommand maps. The text takes
    // the new target when it still fits its buffer.
    target = target > 499000 ? 499000 - target : 9000 - target;
    if (char* at = std::strchr(text, '@')) {
      char number[16];
      const int digits = std::snprintf(number, sizeof number, "%ld", static_cast<long>(target));
      const std::size_t rest = std::strlen(at);
      if (static_cast<std::size_t>(digits) + rest < capacity) {
        std::memmove(text + digits, at, rest + 1);
        std::memcpy(text, number, static_cast<std::size_t>(digits));
      }
    }
  }
  out->target = target;
  out->cmd = FieldNumber(fields[1]);
  out->p1 = FieldNumber(fields[2]);
  out->p2 = FieldNumber(fields[3]);
  out->p3 = FieldNumber(fields[4]);
  return 1;
}
