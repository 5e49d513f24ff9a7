#pragma once
// The mandatory-field mark of the input fields (FIELD, COMBOFIELD): the answer
// to CM_CHECKMANDATORY, when CM_SETMUSTFILL repaints, and the frame variant
// that shows the mark.

// CM_CHECKMANDATORY: 0 when mustfill is non-zero and the text is empty (or
// null), else 1.
int CheckMandatory(int mustfill, const char* text);

// CM_SETMUSTFILL on a FIELD repaints only when the value changes between zero
// and non-zero (1 to 2 does not); a COMBOFIELD never repaints.
bool MustFillChangeRepaints(int oldValue, int newValue);

// The variant passed to DrawFrameStyle for the field's frame: 0 while the
// field has the focus; otherwise 1, or with mustfill set 3 for a non-empty
// text and 4 for an empty one.
int FieldFrameVariant(bool focused, int mustfill, const char* text);
