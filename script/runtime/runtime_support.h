#pragma once
// Helpers the runtime functions over objects, commands and geometry share.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/words.h"

class QKernelC;
class FormObjectC;

// The start of every trace line of a runtime call.
inline constexpr char RT_CALL[] = "Aufruf einer Laufzeitfunktion: ";

// The id CM_FINDNAME (sender 0, to H_NMO) answers for the name: the first
// object of that name, else an agent of that name, else ID_NONE.
Word FindObjectByName(const char* name);
// The first occupied slot 0 .. MAXOBJECTS-1 whose object bears the name
// (compared whole, case-sensitive); -1 when there is none.
Word ScanObjectByName(const QKernelC& kernel, const char* name);
// True for the ids of form objects, 0 .. MAXOBJECTS-1001.
bool IsFormObjectId(const QKernelC& kernel, Word id);
// The form object of a form-object id, else null.
FormObjectC* FormObjectAt(const QKernelC& kernel, Word id);
// A copy of at most max characters with the ASCII letters upper-cased.
std::string UpperCopy(const char* text, std::size_t max);
