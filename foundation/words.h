#pragma once
// The words of the command bus: sender, target, command, three parameters and
// the answer. They are pointer-wide so that a parameter can carry a pointer
// during a SendCommand; handles and ids inside them stay 32-bit values.
#include "platform/bus_words.h"

// Result words a receiver answers with.
inline constexpr Word RC_DONE = 0x11111111;     // handled, nothing to return
inline constexpr Word RC_HANDLED = 0x22222222;  // the same, from H_RMO, H_TMO, H_NMO, H_KMO
inline constexpr Word RC_IGNORED = 0x33333333;  // the object kind does nothing with this
inline constexpr Word RC_UNKNOWN = 0x44444444;  // the receiver does not handle this number
inline constexpr Word RC_VETO = 0x55555555;     // a script refused to let a field lose the focus
inline constexpr Word ID_NONE = -1;             // no such receiver, nothing found

// The sender id the application shell uses on the bus.
inline constexpr Word SENDER_SHELL = 9999;
