/*
 * Runs the whole program inside the test process and plays its user. The ProgramUnderTest
 * constructor installs the platform and the Qt services, resets the shared kernel state, reads the
 * settings and then builds the main frame; the destructor removes the frame before the services.
 * Input goes to the form view as Qt events, after which the event loop is spun so that timers and
 * repaints can follow. A modal dialog blocks the call that opens it, so tests queue their answers
 * beforehand and ModalAnswers::Poll, driven by a timer, gives each new dialog the next one.
 */
#include "tests/shell/e2e/program_under_test.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QSettings>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QLocale>
#include <QTest>
#include <clocale>
#include <filesystem>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_divers.h"
#include "kernel/draw_frames.h"
#include "kernel/exports.h"
#include "objects/object_kinds.h"
#include "platform/draw_fonts.h"
#include "platform/qt/qt_choice_popup.h"
#include "platform/qt/qt_font_engine.h"
#include "platform/qt/qt_password_prompt.h"
#include "script/runtime/script_host.h"
#include "shell/form_view.h"
#include "shell/qt_text.h"
#include "shell/start_settings.h"
#include "shell/ui_flags.h"

namespace {

// Lets tests name a button as it is read on screen: "&Nein" matches "Nein".
QString WithoutMnemonic(QString text) { return text.remove(QLatin1Char('&')); }

}  // namespace

// A process can have just one QApplication, so an existing one is reused. The platform is set
// before construction, and the final 0 of setenv keeps a value already in the environment.
QApplication* E2eApp() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Static because QApplication keeps referring to argc and argv for as long as it lives.
  static int argc = 1;
  static char name[] = "shell_e2e_tests";
  static char* argv[] = {name, nullptr};
  auto* app = new QApplication(argc, argv);  // kept to the end: widgets may outlive any scope
  // Must follow the constructor, which on Unix takes the locale from the environment; a German one
  // would make the C functions use a decimal comma.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName("QuollBrowser");
  QApplication::setOrganizationName("HBZ");
  // The standard buttons speak German, as in the program.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // Static because installTranslator does not take ownership.
  static QTranslator translation;
  if (translation.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&translation);
  }
  return app;
}

bool CopySampleForm(const TempProgramFolder& folder, const std::string& as) {
  namespace fs = std::filesystem;
  // The sample form and its text file are taken from the folder of the built program.
  const fs::path built = fs::path(QUOLL_BROWSER).parent_path();
  std::error_code error;
  fs::create_directories(fs::path(folder.PathOf(as)).parent_path(), error);
  fs::copy_file(built / "musterantrag.quo", folder.PathOf(as), fs::copy_options::overwrite_existing, error);
  // Checked before the second copy, which would overwrite the error.
  if (error) return false;
  fs::copy_file(built / "hinweise.txt", folder.PathOf("hinweise.txt"), fs::copy_options::overwrite_existing, error);
  return !error;
}

// Hidden buttons are skipped. It returns right after the click, since that may close the dialog
// and end the life of the other buttons.
bool ClickButton(QWidget* dialog, const std::string& text) {
  for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
    if (button->isVisible() && WithoutMnemonic(button->text()) == Q(text)) {
      button->click();
      return true;
    }
  }
  return false;
}

// A character beyond ASCII is sent with its capital's code as the key: "ü" (0xFC) goes out as key
// 0xDC with the text "ü".
void TypeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(widget, c.toLatin1());
    } else {
      // Letters beyond ASCII come as the keyboard sends them: their key and text.
      QTest::sendKeyEvent(QTest::Click, widget, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c),
                          Qt::NoModifier);
    }
  }
}

bool SpinUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    // One last look at the condition, as it may have come true during the final round.
    if (clock.elapsed() >= ms) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qSleep(5);
  }
  return true;
}

void Spin(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qSleep(5);
  }
}

// ---- ModalAnswers ------------------------------------------------------------------

namespace {
// The answerers alive now: a dialog goes to the one that has an answer for it.
std::vector<ModalAnswers*>& LiveAnswers() {
  static std::vector<ModalAnswers*> live;
  return live;
}
}  // namespace

ModalAnswers::ModalAnswers() {
  E2eApp();
  LiveAnswers().push_back(this);
  timer_.setInterval(20);
  // The timer also fires in the nested event loop of a modal dialog, which is how an answer
  // arrives while the test itself is blocked.
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
  timer_.start();
}

ModalAnswers::~ModalAnswers() {
  timer_.stop();
  std::erase(LiveAnswers(), this);
}

void ModalAnswers::Then(Answer answer) { answers_.push_back(std::move(answer)); }

void ModalAnswers::Click(const std::string& buttonText) {
  // The answer runs later, from Poll, so it holds its own copy of the text. If the button is
  // missing, Escape tries to release the blocked caller.
  Then([buttonText](QWidget* dialog) {
    if (!ClickButton(dialog, buttonText)) {
      ADD_FAILURE() << "no button \"" << buttonText << "\" in " << FromQ(dialog->windowTitle());
      QTest::keyClick(dialog, Qt::Key_Escape);
    }
  });
}

std::vector<std::string> ModalAnswers::MessageTexts() const {
  std::vector<std::string> texts;
  for (const std::string& seen : seen_) {
    // Only message boxes are recorded as "title|text"; entries of other dialogs normally have no
    // bar and are left out.
    const std::size_t bar = seen.find('|');
    if (bar != std::string::npos) texts.push_back(seen.substr(bar + 1));
  }
  return texts;
}

void ModalAnswers::Poll() {
  // A popup comes first because it can be open on top of a modal dialog and then takes the input.
  QWidget* dialog = QApplication::activePopupWidget();
  if (dialog == nullptr) dialog = QApplication::activeModalWidget();
  if (dialog == nullptr || !dialog->isVisible() || dialog != handled_) {
    // The dialog handled last is gone (a popup that is shown again is a new one).
    if (handled_ != nullptr && handled_ != dialog && !handled_->isVisible()) {
      handled_->setProperty("e2eAnsweredBy", QVariant());
      handled_ = nullptr;
    }
  }
  if (dialog == nullptr || !dialog->isVisible()) return;
  const QVariant owner = dialog->property("e2eAnsweredBy");
  if (owner.isValid() && owner.value<void*>() != this) return;
  // With nothing queued here, a dialog is left to an answerer that has something; otherwise this
  // one would dismiss it as unanswered.
  if (!owner.isValid() && answers_.empty()) {
    for (const ModalAnswers* other : LiveAnswers()) {
      if (other != this && !other->answers_.empty()) return;  // the other one answers it
    }
  }
  if (dialog == handled_) {
    // An answer that left its dialog open (a failed check) closes it after
    // two seconds, so that the test goes on to report.
    if (++stuckPolls_ == 100) {
      // 100 polls at 20 ms make the two seconds. Testing for equality records the dialog only
      // once.
      seen_.push_back("left open " + FromQ(dialog->windowTitle()));
      if (auto* d = qobject_cast<QDialog*>(dialog)) {
        d->reject();
      } else {
        dialog->close();
      }
    }
    return;
  }
  // Marked as handled before the answer runs, because an answer may spin the event loop and so
  // enter Poll again for the same dialog.
  handled_ = dialog;
  stuckPolls_ = 0;
  dialog->setProperty("e2eAnsweredBy", QVariant::fromValue<void*>(this));
  std::string what;
  if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
    what = FromQ(box->windowTitle()) + "|" + FromQ(box->text());
  } else {
    what = FromQ(dialog->windowTitle());
  }
  if (answers_.empty()) {
    // The entry makes tests that expect no dialogs fail, and Escape lets the blocked call return.
    seen_.push_back("unanswered " + what);
    QTest::keyClick(dialog, Qt::Key_Escape);
    return;
  }
  seen_.push_back(what);
  // Taken off the queue before it is called, so a dialog opened by the answer gets the next one.
  Answer answer = std::move(answers_.front());
  answers_.erase(answers_.begin());
  // A dialog that stays open (an answer that only looked) is handled once.
  answer(dialog);
}

// ---- ProgramUnderTest -----------------------------------------------------------------

ProgramUnderTest::ProgramUnderTest(const TempProgramFolder& folder, const std::string& ini,
                                   const std::vector<std::string>& args, std::int64_t now) {
  E2eApp();
  // Keeps stored settings inside the temporary folder; it has to precede the first QSettings
  // object.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder.Path()));
  folder.WriteFile("quoll.ini", ini);
  // The program folder becomes current, the temporary folder is the
  // test's; the Qt services are installed over the headless ones where the
  // user answers them.
  platform_ = std::make_unique<HeadlessPlatform>(folder.Path());
  if (now != 0) platform_->clock.Set(now);
  SetUi(&qtUi_);
  static QtPasswordPrompt passwords;
  SetPasswordPrompt(&passwords);
  previousMail_ = SetMail(&mail_);
  InstallQtFontEngine();
  RegisterFramesPicture();
  RegisterDiversPicture();
  InstallQtChoicePopup();
  RegisterObjectKinds();
  InstallScriptHost();

  // This state is global and would carry over from the program run before; it is reset before the
  // settings are loaded into it.
  g_shared = KernelShared{};
  LoadStartSettings();
  g_uiFlags.sendStampPresent = 0;
  const CommandLine line = ParseCommandLine(args);
  frame_ = std::make_unique<MainFrame>();
  frame_->Create();
  if (line.fileName.empty()) {
    frame_->Document().FileNew();
  } else {
    frame_->Document().OpenDocumentFile(line.fileName);
  }
  if (frame_->Kernel().formName[0] != '\0') frame_->Document().OpenDocumentFile(frame_->Kernel().formName);
  frame_->show();
  // A fixed size, so that pixel checks see the same view each time; a page at zoom 80, 840 wide,
  // leaves a grey strip beside it.
  frame_->resize(1000, 800);
  frame_->activateWindow();
  frame_->FocusView();
  Spin(100);
}

ProgramUnderTest::~ProgramUnderTest() {
  // A form left modified closes without a question.
  if (frame_ != nullptr) frame_->Document().SetModifiedFlag(false);
  // The frame goes first, while the services it may still use are installed.
  frame_.reset();
  UninstallScriptHost();
  SetChoicePopup(nullptr);
  SetMail(previousMail_);
  InstallFontEngine(nullptr);
  SetPasswordPrompt(nullptr);
  platform_.reset();  // puts the recorder of message boxes back
}

Word ProgramUnderTest::IdOf(const char* name) {
  return SendCommand(0, H_NMO(), CM_FINDNAME, 0, reinterpret_cast<Word>(name), 0);
}

std::string ProgramUnderTest::Value(const char* name) {
  const Word handle = SendNamedCommand(SENDER_SHELL, name, CM_GETDATA, 0, 0, 0);
  // An unknown field and one without data both read as "".
  if (handle == ID_NONE || handle == 0) return "";
  char text[512] = {};
  GlobToStr(text, static_cast<GlobalHandle>(handle), 1, sizeof text);
  return text;
}

// Scales, cuts off the fraction, then subtracts the scroll offset: y 420 at zoom 120 and scrollY
// 100 gives 504 - 100 = 404. The result is out of date once the view scrolls.
QPoint ProgramUnderTest::ClientPoint(int pageX, int pageY) const {
  const float zoom = g_shared.zoom / 100.0f;
  return QPoint(static_cast<int>(pageX * zoom) - g_shared.scrollX, static_cast<int>(pageY * zoom) - g_shared.scrollY);
}

void ProgramUnderTest::ClickForm(int pageX, int pageY) {
  QTest::mouseClick(View().viewport(), Qt::LeftButton, Qt::NoModifier, ClientPoint(pageX, pageY));
  Spin(60);
}

void ProgramUnderTest::TypeInto(const char* name, const std::string& text) {
  const FormObjectC* field = g_kernel->Object(IdOf(name));
  ASSERT_NE(field, nullptr) << name;
  ClickForm(field->pageRect.left + 6, (field->pageRect.top + field->pageRect.bottom) / 2);
  // Without the focus the keys would go to another field. ASSERT leaves only this function, so the
  // calling test continues with the failure recorded.
  ASSERT_EQ(g_kernel->focusId, IdOf(name)) << name << " took no focus";
  TypeText(&View(), Q(text));
  // The tick sees the change and marks the document.
  SpinUntil([this] { return Document().IsModified(); }, 2000);
  // If the document was already modified, the wait above ends at once, and this is the time left
  // for the change to be taken in.
  Spin(30);
}

QImage ProgramUnderTest::ViewImage() {
  // Lets pending repaints and scrolling finish first; the picture uses the same coordinates as
  // ClientPoint.
  Spin(60);
  return View().viewport()->grab().toImage();
}
