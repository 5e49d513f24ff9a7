/*
 * Fills a table with a reader library's three entry points, all or none: the caller's table is
 * cleared first and set only once all three are found.
 */
#include "transmit/ct_api.h"

bool LoadCtApi(Library* library, const char* fileName, const char* initName,
               const char* closeName, const char* dataName, CtApiTable* table) {
  *table = {};
  if (!library->Load(fileName)) return false;
  CtApiTable found;
  found.init = reinterpret_cast<CtInitFunction>(library->Find(initName));
  found.close = reinterpret_cast<CtCloseFunction>(library->Find(closeName));
  found.data = reinterpret_cast<CtDataFunction>(library->Find(dataName));
  if (!found.Complete()) {
    library->Free();
    return false;
  }
  *table = found;
  return true;
}
