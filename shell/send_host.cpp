#include "shell/send_host.h"

#include <cstdio>

#include "kernel/kernel.h"
#include "shell/document.h"

DocumentSnapshots::DocumentSnapshots(QuollDocument& document) : document_(document) {}

DocumentSnapshots::~DocumentSnapshots() { EndSnapshots(); }

bool DocumentSnapshots::SaveSnapshot(const char* path) {
  if (g_kernel == nullptr || path == nullptr) return false;
  if (!remembered_) {
    formName_ = g_kernel->formName;
    modified_ = document_.IsModified();
    remembered_ = true;
  }
  return document_.OnSaveDocument(path);
}

void DocumentSnapshots::EndSnapshots() {
  if (!remembered_) return;
  remembered_ = false;
  document_.SetModifiedFlag(modified_);
  if (g_kernel != nullptr) std::snprintf(g_kernel->formName, sizeof g_kernel->formName, "%s", formName_.c_str());
}
