/*
 * Decides from its arguments alone how a field that must be filled answers, repaints and is
 * framed; a null text counts as empty throughout.
 */
#include "objects/mandatory_mark.h"

namespace {

bool IsEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }

}  // namespace

int CheckMandatory(int mustfill, const char* text) { return mustfill != 0 && IsEmpty(text) ? 0 : 1; }

bool MustFillChangeRepaints(int oldValue, int newValue) { return (oldValue != 0) != (newValue != 0); }

int FieldFrameVariant(bool focused, int mustfill, const char* text) {
  if (focused) return 0;
  if (mustfill == 0) return 1;
  return IsEmpty(text) ? 4 : 3;
}
