/*
 * Offers the procedures that a group code admits and turns the chosen one into its procedure id.
 * One buffer, code_, carries both: OnInitDialog reads the group code from it to build the list,
 * and an accepted selection overwrites it with the id. SetCode must therefore supply a group code
 * before each DoModal; after a selection, a second run without it would match no group and show an
 * empty list. The scripted window makes these calls from a queue of actions.
 */
#include "transmit/card_procedure_dialog.h"

#include <cstring>

#include "platform/user_interface.h"

namespace {

constexpr SignProcedureItem GROUP1[] = {
    {"PIN / TAN Verfahren", 100}, {"Krankenversicherungskarte", 101}, {"Passwort", 102}};
constexpr SignProcedureItem GROUP2[] = {
    {"Utimaco Safeguard Signaturkarte", 200}, {"HBZ Signaturdiskette", 201}};
constexpr SignProcedureItem GROUP3[] = {
    {"Signtrust Signaturkarte", 300}, {"Telesec Signaturkarte", 301}};

struct Procedure {
  int data;
  const char* id;
  const char* description;
};

constexpr Procedure PROCEDURES[] = {
    {100, "PINTAN1", "Sie benötigen dafür einen Pincode und eine TAN-Liste."},
    {101, "KVKARTE1",
     "Sie benötigen dafür einen Kartenleser und eine Krankenversicherungskarte."},
    {102, "PASSWORD1", "Sie benötigen dafür ein gültiges Passwort."},
    {200, "UTIMACO1", "Sie benötigen dafür einen Kartenleser und eine Utimaco Signaturkarte."},
    {201, "HBZRSA1",
     "Sie benötigen dafür ein Diskettenlaufwerk und eine HBZ Signaturdiskette."},
    {300, "SIGNTRUST1",
     "Sie benötigen dafür einen Kartenleser und eine Signtrust Signaturkarte."},
    {301, "TELESEC1", "Sie benötigen dafür einen Kartenleser und eine Telesec Signaturkarte."},
};

const Procedure* FindProcedure(int data) {
  for (const Procedure& procedure : PROCEDURES) {
    if (procedure.data == data) return &procedure;
  }
  return nullptr;
}

template <std::size_t N>
void AddGroup(std::vector<SignProcedureItem>* items, const SignProcedureItem (&group)[N]) {
  items->insert(items->end(), group, group + N);
}

}  // namespace

const char* SignProcedureId(int data) {
  const Procedure* procedure = FindProcedure(data);
  return procedure != nullptr ? procedure->id : nullptr;
}

const char* SignProcedureDescription(int data) {
  const Procedure* procedure = FindProcedure(data);
  return procedure != nullptr ? procedure->description : nullptr;
}

void DSignProcedureC::SetCode(std::string_view code) {
  // One byte is kept for the terminator: a 40-character code is cut to its first 31.
  const std::size_t n = code.size() < sizeof code_ - 1 ? code.size() : sizeof code_ - 1;
  code.copy(code_, n);
  code_[n] = '\0';
}

void DSignProcedureC::OnInitDialog() {
  items_.clear();
  const std::string_view code = code_;
  // The match is exact, case included. MAV sets g2 and g3, so the list holds 200, 201, 300, 301 at
  // indexes 0 to 3; SAV sets g3 alone, and an unknown code leaves the list empty.
  const bool g1 = code == "OMNI" || code == "NAV" || code == "NAVONLY";
  const bool g2 = code == "OMNI" || code == "NAV" || code == "NAVONLY" || code == "MAV" ||
                  code == "MAVONLY";
  const bool g3 = code == "OMNI" || code == "NAV" || code == "MAV" || code == "SAV";
  if (g1) AddGroup(&items_, GROUP1);
  if (g2) AddGroup(&items_, GROUP2);
  if (g3) AddGroup(&items_, GROUP3);
  okEnabled_ = false;
  description_ = "";
}

void DSignProcedureC::OnSelChange(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return;
  okEnabled_ = true;
  const Procedure* procedure = FindProcedure(items_[index].data);
  if (procedure == nullptr) return;
  description_ = procedure->description;
  // The id replaces the group code at once, before OK, and a later cancel does not bring the code
  // back. items_ stays as built, so the user can still select another item.
  SetCode(procedure->id);
}

int DSignProcedureC::DoModal(SignProcedureUi& ui) {
  OnInitDialog();
  return ui.Run(*this) == IDOK ? IDOK : IDCANCEL;
}

int ScriptedSignProcedureUi::Run(DSignProcedureC& dialog) {
  shown_.clear();
  // The views point at string literals in the group tables, so they stay valid after the dialog is
  // gone.
  for (const SignProcedureItem& item : dialog.Items()) shown_.emplace_back(item.text);
  okAtStart_ = dialog.OkEnabled();
  while (!script_.empty()) {
    // Taken out before pop_front destroys the element. Actions queued behind a closing button stay
    // for the next run.
    const Action action = std::move(script_.front());
    script_.pop_front();
    switch (action.kind) {
      case Action::Kind::Select:
        dialog.OnSelChange(action.index);
        break;
      case Action::Kind::SelectText:
        for (std::size_t i = 0; i < dialog.Items().size(); ++i) {
          // A text that is not in the current list selects nothing, and the script goes on.
          if (action.text == dialog.Items()[i].text) dialog.OnSelChange(static_cast<int>(i));
        }
        break;
      case Action::Kind::Ok:
        if (dialog.OkEnabled()) return IDOK;
        break;
      case Action::Kind::Cancel:
        return IDCANCEL;
    }
  }
  return IDCANCEL;
}

void ScriptedSignProcedureUi::QueueSelect(int index) {
  script_.push_back({Action::Kind::Select, index, {}});
}
void ScriptedSignProcedureUi::QueueSelectText(std::string_view text) {
  script_.push_back({Action::Kind::SelectText, -1, std::string(text)});
}
void ScriptedSignProcedureUi::QueueOk() { script_.push_back({Action::Kind::Ok}); }
void ScriptedSignProcedureUi::QueueCancel() { script_.push_back({Action::Kind::Cancel}); }
