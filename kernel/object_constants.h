#pragma once
// Constants of the object commands that the form object kinds and the input
// handlers share, beside those kernel/form_object.h already holds (object
// flags OBJF_, mouse-event bits MEV_, kind numbers) and the command numbers
// of kernel/commands.h.
#include <cstdint>

// ---- mouse word (FormObjectC::mouseWord) -----------------------------------
// Low 16 bits: the MEV_ events the object wants; high 16 bits: the cursor
// shown while the mouse is over it, an index into the mouse handler's eight
// cursors.
inline constexpr std::uint32_t MOUSEWORD_EVENTS = 0xFFFF;
inline constexpr int MOUSEWORD_CURSOR_SHIFT = 16;

// Cursor indexes of the mouse word.
inline constexpr std::uint32_t MCURSOR_ARROW = 0;  // the system arrow
inline constexpr std::uint32_t MCURSOR_IBEAM = 1;  // the system I-beam
inline constexpr std::uint32_t MCURSOR_2 = 2;      // the program cursors "cursor2" .. "cursor7"
inline constexpr std::uint32_t MCURSOR_3 = 3;
inline constexpr std::uint32_t MCURSOR_4 = 4;
inline constexpr std::uint32_t MCURSOR_5 = 5;
inline constexpr std::uint32_t MCURSOR_6 = 6;
inline constexpr std::uint32_t MCURSOR_7 = 7;
inline constexpr std::uint32_t MCURSOR_COUNT = 8;  // an index beyond shows the arrow

// A mouse word from a cursor index and the wanted events:
// MouseWordOf(MCURSOR_IBEAM, MEV_MOVE) == 0x00010010.
constexpr std::uint32_t MouseWordOf(std::uint32_t cursor, std::uint32_t events) {
  return (cursor << MOUSEWORD_CURSOR_SHIFT) | (events & MOUSEWORD_EVENTS);
}

// ---- keyboard ---------------------------------------------------------------
// Modifier bits: p2 of CM_CHAR and CM_KEYDOWN to an object, p1 of
// CM_SETMODIFIERS to the keyboard handler.
inline constexpr std::uint32_t KEYMOD_SHIFT = 1;
inline constexpr std::uint32_t KEYMOD_CTRL = 2;

// ---- painting -------------------------------------------------------------
// p1 of CM_PAINT.
inline constexpr int PAINT_PRINTER = 0;
inline constexpr int PAINT_SCREEN = 1;
inline constexpr int PAINT_DESIGN = 2;  // painted as the screen; some kinds add the design outline

// ---- clipboard ------------------------------------------------------------
// Bits of the CM_GETCLIPCAPS answer; p1 of CM_CLIPBOARD (one of them).
inline constexpr std::uint32_t CLIP_COPY = 1;
inline constexpr std::uint32_t CLIP_CUT = 2;
inline constexpr std::uint32_t CLIP_PASTE = 4;
