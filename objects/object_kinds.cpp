#include "objects/object_kinds.h"

#include "kernel/form_object.h"
#include "kernel/object_factory.h"
#include "objects/data_holders.h"
#include "objects/field.h"

namespace {

template <typename Kind>
FormObjectC* Make() {
  return new Kind();
}

}  // namespace

// One line per kind.
void RegisterObjectKinds() {
  RegisterObjectKind(FIELD, &Make<FieldObjectC>);
  RegisterObjectKind(DATAOBJECT, &Make<DataObjectC>);
  RegisterObjectKind(HIDDENDATA, &Make<HiddenDataObjectC>);
}
