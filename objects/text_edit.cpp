/*
 * Moves the caret of a one-line edit text for End, Home, Left and Right, and with shift adjusts
 * the selection. It changes the owner's variables directly through LineEditRefs and reports in
 * LineEditMove what changed. selStart and selEnd are inclusive character indices, both -1 without
 * a selection; caret and caretX must change together.
 */
#include "objects/text_edit.h"

#include <cstring>

#include "objects/object_common.h"
#include "platform/virtual_keys.h"

namespace {

// The cast keeps characters above 127 from becoming negative table indices.
std::int32_t WidthAt(const LineEditRefs& e, int index) {
  return static_cast<std::int32_t>(FontWidths(e.font)[static_cast<unsigned char>(e.text[index])]);
}

}  // namespace

LineEditMove MoveCaretByKey(const LineEditRefs& e, Word key, bool shift) {
  LineEditMove r;
  if (key != VK_END && key != VK_HOME && key != VK_LEFT && key != VK_RIGHT) return r;
  // The selection goes even when the caret cannot move, so changed may be set without moved.
  if (!shift && e.selStart >= 0) {
    e.selStart = e.selEnd = -1;
    r.changed = true;
  }
  const auto length = static_cast<std::int32_t>(std::strlen(e.text));
  switch (key) {
    case VK_END:
      if (e.caretX < e.visibleWidth) {
        if (shift && e.selStart < 0) e.selStart = e.caret;
        e.caret = length;
        e.caretX = TextWidth(e.font, e.text);
        if (shift) {
          e.selEnd = length - 1;
          // With caret and length both 5, selStart is 5 and selEnd 4: nothing is selected.
          if (e.selStart > e.selEnd) e.selStart = e.selEnd = -1;  // already at the end
          r.changed = true;
        }
        r.moved = true;
      }
      break;
    case VK_HOME:
      if (e.caret > 0) {
        if (shift && e.selStart < 0) e.selEnd = e.caret - 1;
        e.caret = 0;
        e.caretX = 0;
        if (shift) {
          e.selStart = 0;
          r.changed = true;
        }
        r.moved = true;
      }
      break;
    case VK_LEFT:
      if (e.caret > 0) {
        if (shift) {
          if (e.selStart >= 0) {
            // Selection 2..4 with the caret at 5 shrinks to 2..3; with the caret at 2 it grows to
            // 1..4.
            if (e.selEnd > e.selStart && e.caret > e.selEnd) --e.selEnd;
            else if (e.selStart == e.caret - 1) e.selStart = e.selEnd = -1;
            else --e.selStart;
          } else {
            e.selStart = e.selEnd = e.caret - 1;
          }
          r.changed = true;
        }
        // The caret steps back first, so that the width subtracted is that of the character passed
        // over.
        --e.caret;
        e.caretX -= WidthAt(e, e.caret);
        r.moved = true;
      }
      break;
    case VK_RIGHT:
      if (e.caretX < e.visibleWidth && e.caret < length) {
        if (shift) {
          if (e.selStart >= 0) {
            // Selection 2..4 with the caret at 2 shrinks to 3..4; with the caret at 5 it grows to
            // 2..5.
            if (e.selStart == e.caret && e.selEnd == e.caret) e.selStart = e.selEnd = -1;
            else if (e.caret <= e.selEnd) ++e.selStart;
            else ++e.selEnd;
          } else {
            e.selStart = e.selEnd = e.caret;
          }
          r.changed = true;
        }
        e.caretX += WidthAt(e, e.caret);
        ++e.caret;
        r.moved = true;
      }
      break;
    default: break;
  }
  return r;
}
