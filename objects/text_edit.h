#pragma once
// The caret and selection moves of the one-line editors (FIELD and
// COMBOFIELD): End, Home, Left and Right, with Shift growing or shrinking the
// selection. The editor's own members are passed in by reference, so each
// kind keeps its state where its tests and commands expect it.
//
// The selection is inclusive (selStart..selEnd, -1 none); caretX is the width
// of the characters before the caret in the editor's font.
#include <cstdint>

#include "foundation/words.h"

struct LineEditRefs {
  const char* text;
  std::int32_t font;
  std::int32_t visibleWidth;
  std::int32_t& caret;
  std::int32_t& caretX;
  std::int32_t& selStart;
  std::int32_t& selEnd;
};

// The outcome of a move: changed = the selection changed (repaint),
// moved = the caret moved (place it and show the point).
struct LineEditMove {
  bool changed = false;
  bool moved = false;
};

// Runs VK_END, VK_HOME, VK_LEFT or VK_RIGHT on the editor; any other key does
// nothing. Without Shift an existing selection is dropped first. A Shift+End
// at the end of the text selects nothing.
LineEditMove MoveCaretByKey(const LineEditRefs& e, Word key, bool shift);
