/*
 * Runs the modal send dialog on an open document. The frame's entry creates the card windows and
 * passes them on; the snapshots then serve the message builder, and the builder serves the dialog.
 * All of them are locals of calls that last until the dialog has closed.
 */
#include "shell/send_host.h"

#include <cstdio>

#include "kernel/kernel.h"
#include "shell/card_windows.h"
#include "shell/document.h"
#include "shell/send_window.h"
#include "shell/start_settings.h"
#include "transmit/message_builder.h"

DocumentSnapshots::DocumentSnapshots(QuollDocument& document) : document_(document) {}

DocumentSnapshots::~DocumentSnapshots() { EndSnapshots(); }

bool DocumentSnapshots::SaveSnapshot(const char* path) {
  if (g_kernel == nullptr || path == nullptr) return false;
  // The first snapshot alone records the state; a second would record the first one's path and
  // cleared flag.
  if (!remembered_) {
    formName_ = g_kernel->formName;
    modified_ = document_.IsModified();
    remembered_ = true;
  }
  return document_.OnSaveDocument(path);
}

void DocumentSnapshots::EndSnapshots() {
  if (!remembered_) return;
  // Cleared so that the destructor's call after an explicit EndSnapshots restores nothing twice.
  remembered_ = false;
  document_.SetModifiedFlag(modified_);
  if (g_kernel != nullptr) std::snprintf(g_kernel->formName, sizeof g_kernel->formName, "%s", formName_.c_str());
}

int SendOpenForm(QWidget* parent, QuollDocument& document, CardPinUi& pinUi, SignProcedureUi& procedureUi,
                 SendDialogOptions options) {
  DocumentSnapshots snapshots(document);
  MessageBuilderOptions builderOptions;
  builderOptions.startStamp = g_start.startStamp;
  builderOptions.instanceId = g_start.instanceId;
  MessageBuilderC builder(snapshots, pinUi, procedureUi, builderOptions);
  return RunSendDialog(parent, builder, std::move(options));
}

void SendOpenFormFromFrame(QWidget* parent, QuollDocument& document) {
  CardPinWindow pinUi(parent);
  SignProcedureWindow procedureUi(parent);
  SendOpenForm(parent, document, pinUi, procedureUi, ShellSendOptions());
}
