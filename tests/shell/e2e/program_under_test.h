#pragma once
// The whole program in the test's process, put together as main() does it:
// the Qt message boxes, fonts, pictures, object kinds and script host, the
// start settings of a fresh program folder's quoll.ini, the main window with
// its document, view and left pane, and the sample form in the folder. The
// test drives the window with Qt Test and answers the real modal dialogs
// with ModalAnswers. What leaves the program is recorded instead: file
// dialogs (scripted choices), the desktop opener and the mail program.
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "platform/headless_platform.h"
#include "platform/mail.h"
#include "platform/qt/qt_user_interface.h"
#include "shell/main_frame.h"
#include "tests/support/temp_program_folder.h"

// The one QApplication of the suite, German like the program's.
QApplication* E2eApp();

// The sample form written by the build, copied into folder as
// musterantrag.quo (with the document its button opens); false when it
// cannot be read.
bool CopySampleForm(const TempProgramFolder& folder, const std::string& as = "musterantrag.quo");

// Answers the modal dialogs the program opens, in the order they come: each
// answer gets the dialog (a QMessageBox, a QDialog of the shell, Qt's print
// dialogs ...). A dialog that comes with no answer left is recorded and
// closed with Escape, so no test hangs on it.
class ModalAnswers : public QObject {
 public:
  using Answer = std::function<void(QWidget* dialog)>;
  ModalAnswers();
  ~ModalAnswers() override;

  void Then(Answer answer);
  // The message box's button whose text (without "&") is text.
  void Click(const std::string& buttonText);

  // "caption|text" of every message box shown, the window title of every
  // other dialog; those closed for want of an answer start with "unanswered ".
  const std::vector<std::string>& Seen() const { return seen_; }
  std::vector<std::string> MessageTexts() const;  // just the texts of the message boxes
  std::size_t Pending() const { return answers_.size(); }
  void Forget() { seen_.clear(); }

 private:
  void Poll();

  QTimer timer_;
  std::vector<Answer> answers_;
  std::vector<std::string> seen_;
  QPointer<QWidget> handled_;
  int stuckPolls_ = 0;
};

// Clicks the push button of dialog whose text (without "&") is text; false
// when there is none.
bool ClickButton(QWidget* dialog, const std::string& text);

// Types text into widget key by key (letters beyond ASCII too).
void TypeText(QWidget* widget, const QString& text);

// Runs the event loop until done() holds, at most ms milliseconds; done()'s
// last answer.
bool SpinUntil(const std::function<bool()>& done, int ms = 3000);

// Runs the event loop for ms milliseconds (ticks, timers, posted commands).
void Spin(int ms = 150);

class ProgramUnderTest {
 public:
  // Writes ini as the folder's quoll.ini and starts the program there, with
  // the command-line arguments args (a form to open, flags); the clock says
  // now (seconds since 1970; 0: the headless clock's own start).
  ProgramUnderTest(const TempProgramFolder& folder, const std::string& ini, const std::vector<std::string>& args = {},
                   std::int64_t now = 0);
  ~ProgramUnderTest();
  ProgramUnderTest(const ProgramUnderTest&) = delete;
  ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

  MainFrame& Frame() { return *frame_; }
  QuollDocument& Document() { return frame_->Document(); }
  FormView& View() { return *frame_->View(); }
  ModalAnswers& Answers() { return answers_; }
  RecordingFileDialogs& FileDialogs() { return platform_->fileDialogs; }
  RecordingDesktop& Desktop() { return platform_->desktop; }
  RecordingMail& Mail() { return mail_; }

  // The text of the named form object ("" when there is none).
  std::string Value(const char* name);
  // The id of the named object (-1 when there is none).
  Word IdOf(const char* name);
  // The view's client point of a page point at the current zoom and scroll.
  QPoint ClientPoint(int pageX, int pageY) const;
  // Clicks into the form at a page point (left button, press and release).
  void ClickForm(int pageX, int pageY);
  // Clicks into the named field and types text (Qt key clicks).
  void TypeInto(const char* name, const std::string& text);
  // What the view shows now.
  QImage ViewImage();

 private:
  bool appStarted_ = E2eApp() != nullptr;  // before any member that needs the application
  std::unique_ptr<HeadlessPlatform> platform_;
  QtUserInterface qtUi_;
  RecordingMail mail_;
  MailService* previousMail_ = nullptr;
  ModalAnswers answers_;
  std::unique_ptr<MainFrame> frame_;
};
