// The one naming rule of form files, shared by the form reader and writer.
#include <cstdio>
#include <cstring>

#include "files/workpage.h"
#include "kernel/kernel.h"

bool ResolveFormPath(const char* name, char* out, std::size_t capacity) {
  if (capacity == 0) return false;
  out[0] = '\0';
  if (!name) name = "";
  const bool asGiven = std::strlen(name) > 2 &&
                       (name[1] == ':' || name[0] == '\\' || name[0] == '/' || name[0] == '.');
  const int n = asGiven ? std::snprintf(out, capacity, "%s", name)
                        : std::snprintf(out, capacity, "%s%s", g_shared.formsFolder, name);
  if (n < 0 || static_cast<std::size_t>(n) >= capacity) {
    out[0] = '\0';
    return false;
  }
  return true;
}
