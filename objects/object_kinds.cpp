#include "objects/object_kinds.h"

#include "kernel/form_object.h"
#include "kernel/object_factory.h"
#include "objects/field.h"
#include "objects/info_button.h"
#include "objects/line_object.h"
#include "objects/rectangle_object.h"
#include "objects/text_object.h"

namespace {

template <typename Kind>
FormObjectC* Make() {
  return new Kind();
}

}  // namespace

// One line per kind.
void RegisterObjectKinds() {
  RegisterObjectKind(TEXT, &Make<TextObjectC>);
  RegisterObjectKind(LINE, &Make<LineObjectC>);
  RegisterObjectKind(RECTANGLE, &Make<RectangleObjectC>);
  RegisterObjectKind(FIELD, &Make<FieldObjectC>);
  RegisterObjectKind(INFO, &Make<InfoObjectC>);
}
