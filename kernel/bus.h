#pragma once
// The command bus: every component talks to the handlers, the form objects
// and the agents through these functions over the one kernel (g_kernel).
//
// Ids, with M = MAXOBJECTS: 0 .. M-1001 form objects; M-999 .. M-992 the
// system handlers (kernel/handler.h); M-900 .. M-898 the agents. Every handler
// and agent id is computed from M at each use.
//
// Pointers in p1..p3 are valid only during a SendCommand; a posted command
// carries values or pointers to storage that outlives the delivery. Commands
// whose parameters come from form data (command strings, MENUCMD settings,
// a script's SendCommand/PostCommand) go through SendCommandFromData /
// PostCommandFromData, which refuse a command that would read a pointer from
// a non-zero parameter (kernel/pointer_gate.h).
#include <cstddef>

#include "foundation/words.h"
#include "kernel/kernel.h"

// Handler and agent ids for the current kernel's MAXOBJECTS (a kernel must exist).
inline Word HandlerId(int slot) { return Word{g_kernel->maxObjects} - 999 + slot; }
inline Word H_CMO() { return HandlerId(SLOT_CMO); }
inline Word H_GMO() { return HandlerId(SLOT_GMO); }
inline Word H_HMO() { return HandlerId(SLOT_HMO); }
inline Word H_KMO() { return HandlerId(SLOT_KMO); }
inline Word H_NMO() { return HandlerId(SLOT_NMO); }
inline Word H_TMO() { return HandlerId(SLOT_TMO); }
inline Word H_EMO() { return HandlerId(SLOT_EMO); }
inline Word H_RMO() { return HandlerId(SLOT_RMO); }
inline Word AgentId(int slot) { return Word{g_kernel->maxObjects} - 900 + slot; }  // slot 0..2
inline Word H_AG1() { return AgentId(0); }
inline Word H_AG2() { return AgentId(1); }
inline Word H_AG3() { return AgentId(2); }

// A target that nothing receives and that PostCommand does not map as an
// alias: what a command string with an unknown name, or a refused command
// string, parses to.
inline constexpr Word TARGET_NOBODY = -2147483647 - 1;

// Capacity of one field of a command string: 31 characters and the end mark.
inline constexpr std::size_t COMMAND_FIELD_SIZE = 32;

// The program's exported bus functions (ordinals 1 to 4 of the export table):
// C names, so that agent libraries loaded with dlopen find them.
extern "C" {
// Delivers at once: the receiver's answer, or ID_NONE when there is none
// (also for the aliases -1..-8 and -100..-102, which only PostCommand maps).
Word SendCommand(Word sender, Word target, Word cmd, Word p1, Word p2, Word p3);
// Queues the command for the next tick: 1 queued; 0 and "System Command stack
// overflow" when 2000 commands are waiting. Maps the aliases.
Word PostCommand(Word sender, Word target, Word cmd, Word p1, Word p2, Word p3);
// The receiver named `name` (object, agent, or "CMO" for H_CMO): its answer,
// or -1 when nobody bears the name.
Word SendNamedCommand(Word sender, const char* name, Word cmd, Word p1, Word p2, Word p3);
// As SendNamedCommand, posting: 1 or 0 as PostCommand, -1 for an unknown name.
Word PostNamedCommand(Word sender, const char* name, Word cmd, Word p1, Word p2, Word p3);
}

// Sends the command to the three agents, then to every object from id 0 up
// to highestId (read afresh at every step). Answers are dropped.
void BroadcastCommand(Word sender, Word cmd, Word p1, Word p2, Word p3);

// Removes the oldest queued command into *out: 1, or 0 when the queue is empty.
// The command loses its from-data mark: deliver queued commands with DrainQueue.
int PopCommand(CommandRec* out);

// Delivers every queued command, those posted during the delivery included,
// each with its own sender. The command handler's CM_TICK. The kernel's
// drainRound goes up by one when it starts and again when it ends.
void DrainQueue();

// The gate for commands from form data: SendCommand / PostCommand when the
// pointer gate allows the command, else ID_NONE / 0 and nothing happens.
Word SendCommandFromData(Word sender, Word target, Word cmd, Word p1, Word p2, Word p3);
Word PostCommandFromData(Word sender, Word target, Word cmd, Word p1, Word p2, Word p3);

// Parses a command string "target@cmd@p1@p2@p3" into out (sender untouched).
// The target is a decimal id, or a name looked up with CM_FINDNAME ("CMO"
// gives H_CMO; an unknown name gives TARGET_NOBODY). A form older than
// FORMAT_VERSION has its old fixed numeric handler ids mapped to the aliases,
// and `text` rewritten in place to the new target when that fits `capacity`
// bytes. Answers 1; 0 when a field is longer than 31 characters, with out set
// to {TARGET_NOBODY, 0, 0, 0, 0}.
int ParseCommandString(char* text, std::size_t capacity, CommandRec* out);
