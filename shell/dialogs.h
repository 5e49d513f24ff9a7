#pragma once
// The small modal dialogs of the shell: the about box, the side-file viewer,
// the update reminder, the processing hints and the status dialog. Each is
// made on the stack of the operation that needs it, run modally (exec(): 1
// OK, 0 cancel) and read afterwards. The list choice of a combo field and
// the password question of an alternative text are the platform's choice
// popup and password prompt (platform/choice_popup.h, password_prompt.h).
#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/log.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// The web addresses of the program's maker, drawn and opened by the dialogs.
inline constexpr char MAKER_ADDRESS[] = "https://www.quoll-formulare.example";
inline constexpr char UPDATE_ADDRESS[] = "https://www.quoll-formulare.example/update";

class AboutDialog : public QDialog {
 public:
  explicit AboutDialog(QWidget* parent = nullptr);
  QString VersionLine() const;
};

// The side file ".ktsinfo" of a form.
class SignatureDialog : public QDialog {
 public:
  explicit SignatureDialog(const std::string& text, QWidget* parent = nullptr);
};

// The update reminder, shown at start when the build is older than
// UPDATE_REQUEST_OFFSET allows.
class UpdateRequestDialog : public QDialog {
 public:
  explicit UpdateRequestDialog(QWidget* parent = nullptr);
  // "Dialog  Schliessen": the reminder comes back after the chosen days, or
  // never when the (hidden) check box is ticked.
  void accept() override;
  QComboBox* Days() const { return days_; }
  QCheckBox* Never() const { return never_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QComboBox* days_ = nullptr;
  QCheckBox* never_ = nullptr;
  QLabel* link_ = nullptr;
};

// The build time of this program, in seconds since 1970.
std::int64_t BuildTime();
// Whether the update reminder is due now.
bool UpdateReminderDue();

// The processing hints; the check box writes LOADINFO at once.
class EditHintsDialog : public QDialog {
 public:
  explicit EditHintsDialog(QWidget* parent = nullptr);
  QCheckBox* ShowAgain() const { return showAgain_; }
  QString PageText() const;

 private:
  QCheckBox* showAgain_ = nullptr;
  QLabel* pageText_ = nullptr;
};

// The status dialog (F8): kernel version and the memory-block counters.
class StatusDialog : public QDialog, public StrixClientC {
 public:
  explicit StatusDialog(QWidget* parent = nullptr);
  QStringList Values() const;

 private:
  std::vector<QLabel*> values_;
};
