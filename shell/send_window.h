#pragma once
// The window of the send dialog "Formular online versenden": a QDialog that
// shows the dialog logic's texts (transmit/send_dialog.h), runs its timer
// and hands the start button, the ticks and the cancel to it.
//
//   SendWindow window(frame);
//   DNrtPutC dialog(window, steps, g_kernel->workflow, ShellSendOptions());
//   const int result = window.Run(dialog);   // IDOK after a successful send
#include <QDialog>
#include <QTimer>
#include <map>

#include "transmit/send_dialog.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QuollDocument;

class SendWindow : public QDialog, public SendDialogUi {
 public:
  explicit SendWindow(QWidget* parent = nullptr);
  ~SendWindow() override;

  // Opens the dialog's texts and runs the window modally; IDOK or IDCANCEL.
  int Run(DNrtPutC& dialog);

  // ---- SendDialogUi ----
  void SetText(int control, const char* text) override;
  void SetProgressRange(int low, int high) override;
  void SetProgressPos(int position) override;
  void EnableStart(bool enabled) override;
  void StartTimer(int milliseconds) override;
  void StopTimer() override;
  void EndDialog(int result) override;

  // Escape, the close button and "Abbrechen": the dialog's cancel.
  void reject() override;

  // For tests.
  QLabel* Static(int control) const;
  QProgressBar* Progress() const { return progress_; }
  QPushButton* StartButton() const { return start_; }
  QPushButton* CancelButton() const { return cancel_; }
  QTimer& Timer() { return timer_; }

 private:
  DNrtPutC* dialog_ = nullptr;
  std::map<int, QLabel*> statics_;
  QProgressBar* progress_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QTimer timer_;
  int result_ = IDCANCEL;
};

// The options of the program's sends: captions with the program's title,
// the send stamp flags noted after a success (NoteFormSent), the real
// ports, pauses and proxy.
SendDialogOptions ShellSendOptions();

// The send dialog over parent with these building steps, modally; IDOK
// after a successful send.
int RunSendDialog(QWidget* parent, SendSteps& steps, SendDialogOptions options = ShellSendOptions());
