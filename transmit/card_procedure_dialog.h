#pragma once
// The choice of a signature or identification procedure (DSignProcedureC)
// when a form names a group of procedures: its texts, the lists of the group
// codes, and the logic of a modal run, without a window. The window is a
// SignProcedureUi: the shell's Qt dialog, or in tests the scripted double
// below. The caller fills the code buffer with the group code and takes the
// chosen procedure id from it afterwards, whichever button closed the dialog.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int SIGN_PROCEDURE_TEMPLATE = 270;
inline constexpr int SIGN_PROCEDURE_LIST = 1004;
inline constexpr int SIGN_PROCEDURE_DESCRIPTION = 1017;
inline constexpr const char* SIGN_PROCEDURE_TITLE =
    "Auswahl des Signatur- oder Identifikationsverfahrens";
inline constexpr const char* SIGN_PROCEDURE_PROMPT =
    "Bitte wählen Sie ein Signatur- oder Identifikationsverfahren aus:";
inline constexpr const char* SIGN_PROCEDURE_OK = "OK";
inline constexpr const char* SIGN_PROCEDURE_CANCEL = "Abbrechen";
inline constexpr std::size_t SIGN_PROCEDURE_CODE_SIZE = 32;  // group codes and procedure ids

struct SignProcedureItem {
  const char* text;  // shown in the list
  int data;          // the list data: 100, 101, 102, 200, 201, 300, 301
};

// The procedure id and description of a list data value; null for others.
const char* SignProcedureId(int data);
const char* SignProcedureDescription(int data);

class DSignProcedureC;

// The dialog's window. Run shows it modally: the title, the prompt, the
// dialog's items in order, the description, OK enabled as OkEnabled() says.
// Each change of the list's selection goes to dialog.OnSelChange(index),
// after which the window shows the dialog's state again. Answers IDOK or
// IDCANCEL.
class SignProcedureUi {
 public:
  virtual ~SignProcedureUi() = default;
  virtual int Run(DSignProcedureC& dialog) = 0;
};

class DSignProcedureC {
 public:
  // The code buffer: the group code before the run, the chosen procedure id
  // after it (cut to SIGN_PROCEDURE_CODE_SIZE - 1 characters).
  void SetCode(std::string_view code);
  const char* Code() const { return code_; }

  // Fills the list from the group code and disables OK.
  void OnInitDialog();
  // A new selection (an index into Items(); others are ignored): enables OK
  // and takes the item's description and procedure id.
  void OnSelChange(int index);
  // OnInitDialog, then the window; IDOK or IDCANCEL.
  int DoModal(SignProcedureUi& ui);

  const std::vector<SignProcedureItem>& Items() const { return items_; }
  bool OkEnabled() const { return okEnabled_; }
  const char* Description() const { return description_; }

 private:
  char code_[SIGN_PROCEDURE_CODE_SIZE] = {};
  std::vector<SignProcedureItem> items_;
  bool okEnabled_ = false;
  const char* description_ = "";
};

// The headless window: plays a script of user actions (select the n-th
// item, select an item by its text, press OK, press Abbrechen) and records
// what it showed. OK while it is disabled does nothing; a script that ends
// without a button closes the window (IDCANCEL).
class ScriptedSignProcedureUi : public SignProcedureUi {
 public:
  int Run(DSignProcedureC& dialog) override;

  void QueueSelect(int index);
  void QueueSelectText(std::string_view text);
  void QueueOk();
  void QueueCancel();

  // The item texts shown at the last run, and whether OK was enabled when
  // the window opened.
  const std::vector<std::string_view>& Shown() const { return shown_; }
  bool OkEnabledAtStart() const { return okAtStart_; }

 private:
  struct Action {
    enum class Kind { Select, SelectText, Ok, Cancel } kind;
    int index = -1;
    std::string text;
  };
  std::deque<Action> script_;
  std::vector<std::string_view> shown_;
  bool okAtStart_ = false;
};
