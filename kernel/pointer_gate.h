#pragma once
// The pointer gate: values that come from form data (command strings in
// objects, MENUCMD settings, a script's SendCommand and PostCommand) never
// become pointers. One table lists the commands whose parameters some
// receiver reads as pointers (which positions, for which receivers); a
// command from data passes only when each of those parameters is 0. The bus's
// SendCommandFromData and PostCommandFromData ask it (kernel/bus.h). Agents,
// which are local code, call SendCommand and PostCommand directly.
#include "foundation/words.h"

// Parameter positions in a table row.
inline constexpr unsigned GATE_P1 = 1, GATE_P2 = 2, GATE_P3 = 4;

// True when the command may be delivered with parameters from form data: no
// parameter that its receiver reads as a pointer is non-zero. The target is
// the id it is delivered to (aliases already mapped); agent targets are held
// to every row of the command, since what an agent reads is not known.
bool PointerGateAllows(Word target, Word cmd, Word p1, Word p2, Word p3);
