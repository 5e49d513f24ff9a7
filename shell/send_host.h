#pragma once
// What the send steps need of the shell's document: the snapshot saves of
// the form, through the document's own save (mandatory fields, the script
// event "SysOnFormSave", the kernel's form writer). A snapshot must not
// change what the document is: the kernel's form name (which the save sets
// to the snapshot's path) and the document's modified flag (which the save
// clears) are remembered before the first snapshot and restored at the end,
// so that a changed form still asks to be saved after it was sent, and a
// later save goes to the form's own file.
#include <string>

#include "transmit/send_dialog.h"
#include "transmit/send_steps.h"

class CardPinUi;
class QWidget;
class QuollDocument;
class SignProcedureUi;

class DocumentSnapshots : public SendDocument {
 public:
  // Keeps document; it must outlive this object.
  explicit DocumentSnapshots(QuollDocument& document);
  // Restores what the snapshots changed when EndSnapshots was not called.
  ~DocumentSnapshots() override;

  bool SaveSnapshot(const char* path) override;
  void EndSnapshots() override;

 private:
  QuollDocument& document_;
  bool remembered_ = false;
  std::string formName_;
  bool modified_ = false;
};

// The direct send of the open form: the snapshots through document, the
// message builder with the given card windows and the program's start stamp
// and instance id, and the send dialog modally over parent. IDOK after a
// successful send.
int SendOpenForm(QWidget* parent, QuollDocument& document, CardPinUi& pinUi, SignProcedureUi& procedureUi,
                 SendDialogOptions options);

// The main frame's send hook: SendOpenForm with the program's options and
// the card windows (shell/card_windows.h) over parent.
void SendOpenFormFromFrame(QWidget* parent, QuollDocument& document);
