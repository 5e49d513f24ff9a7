/*
 * Ties each kind constant to a maker function, so that the factory can create an object from its
 * kind number. The makers all have the same type, so a class paired with the wrong constant would
 * still compile.
 */
#include "objects/object_kinds.h"

#include "kernel/form_object.h"
#include "kernel/object_factory.h"
#include "objects/alt_text.h"
#include "objects/button.h"
#include "objects/calculator.h"
#include "objects/check_box.h"
#include "objects/combo_field.h"
#include "objects/data_holders.h"
#include "objects/field.h"
#include "objects/info_button.h"
#include "objects/line_object.h"
#include "objects/rectangle_object.h"
#include "objects/text_object.h"

namespace {

// Kind must derive from FormObjectC. The new object holds only its members' default values until
// its Init has run, and it belongs to the caller.
template <typename Kind>
FormObjectC* Make() {
  return new Kind();
}

}  // namespace

// One line per kind.
void RegisterObjectKinds() {
  RegisterObjectKind(CHECKBOX, &Make<CheckBoxObjectC>);
  RegisterObjectKind(FIELD, &Make<FieldObjectC>);
  RegisterObjectKind(ALTTEXT, &Make<AltTextObjectC>);
  RegisterObjectKind(CALCULATOR, &Make<CalculatorObjectC>);
  RegisterObjectKind(BUTTON, &Make<ButtonObjectC>);
  RegisterObjectKind(COMBOFIELD, &Make<ComboFieldObjectC>);
  RegisterObjectKind(TEXT, &Make<TextObjectC>);
  RegisterObjectKind(LINE, &Make<LineObjectC>);
  RegisterObjectKind(RECTANGLE, &Make<RectangleObjectC>);
  RegisterObjectKind(INFO, &Make<InfoObjectC>);
  RegisterObjectKind(DATAOBJECT, &Make<DataObjectC>);
  RegisterObjectKind(HIDDENDATA, &Make<HiddenDataObjectC>);
}
