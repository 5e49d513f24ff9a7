#include "shell/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/error_report.h"
#include "foundation/log.h"
#include "foundation/trace.h"
#include "kernel/draw_divers.h"
#include "kernel/draw_frames.h"
#include "kernel/kernel.h"
#include "objects/object_kinds.h"
#include "platform/clock.h"
#include "platform/draw_fonts.h"
#include "platform/file_dialog.h"
#include "platform/mail.h"
#include "platform/program_folder.h"
#include "platform/qt/qt_choice_popup.h"
#include "platform/qt/qt_file_dialogs.h"
#include "platform/qt/qt_font_engine.h"
#include "platform/qt/qt_standins.h"
#include "platform/qt/qt_user_interface.h"
#include "platform/user_interface.h"
#include "script/runtime/script_host.h"
#include "shell/form_view.h"
#include "shell/main_frame.h"
#include "shell/qt_text.h"
#include "shell/splash_window.h"
#include "shell/start_settings.h"
#include "shell/ui_flags.h"

namespace {

// The application's own log client ("CQuollApp").
StrixClientC& AppLog() {
  static StrixClientC client;
  return client;
}

// Installs the Qt services for the run and takes them out again.
struct QtServices {
  QtUserInterface ui;
  QtFileDialogs dialogs;
  XdgEmailService mail;
  QtStandins standins;  // password prompt, info box, desktop opener
  QtServices() {
    SetUi(&ui);
    SetFileDialogs(&dialogs);
    SetMail(&mail);
    InstallQtFontEngine();
    RegisterFramesPicture();
    RegisterDiversPicture();
    InstallQtChoicePopup();
    RegisterObjectKinds();
    InstallScriptHost();  // before the first form load raises "SysOnFormLoad"
  }
  ~QtServices() {
    UninstallScriptHost();
    SetUi(nullptr);
    SetFileDialogs(nullptr);
    SetMail(nullptr);
    InstallFontEngine(nullptr);
  }
};

// With the environment value QUOLL_FIRST_PAINT_PROBE set, the program
// measures its own start: at the first paint of the form view (the start
// form is open by then) it writes "first-paint-ms <n> objects <m>" to
// standard output, n being the milliseconds since main began and m the
// objects of the page shown, and ends. A start-up benchmark
// uses it; without the value nothing is watched.
class FirstPaintProbe : public QObject {
 public:
  explicit FirstPaintProbe(std::chrono::steady_clock::time_point start) : start_(start) {}
  static bool Wanted() {
    const char* value = std::getenv("QUOLL_FIRST_PAINT_PROBE");
    return value != nullptr && value[0] != '\0';
  }
  bool Done() const { return done_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // Reported once the paint itself has run.
      QMetaObject::invokeMethod(
          this,
          [this] {
            const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_);
            int objects = 0;  // of the page painted, so a reader sees that the form was there
            if (g_kernel != nullptr) {
              for (Word id = 0; id <= g_kernel->highestId; ++id) {
                const FormObjectC* object = g_kernel->Object(id);
                objects += object != nullptr && object->page == g_kernel->currentPage;
              }
            }
            std::printf("first-paint-ms %.1f objects %d\n", ms.count(), objects);
            std::fflush(stdout);
            done_ = true;  // a paint before the event loop runs: it is not started
            QApplication::exit(0);
          },
          Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::chrono::steady_clock::time_point start_;
  bool seen_ = false;
  bool done_ = false;
};

}  // namespace

int RunApplication(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // numbers are read and printed the C way
  QApplication::setApplicationName("QuollBrowser");
  QApplication::setOrganizationName("HBZ");

  // The standard dialogs and buttons speak German.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  QTranslator qtTranslation;
  if (qtTranslation.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtTranslation);
  }

  // A relative file name on the command line names a file of the folder the
  // user started in: it is made absolute before the program folder becomes
  // the current folder.
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const CommandLine line = ParseCommandLine(args, CurrentFolder());

  // The trace file of this run is the program folder's, where every trace
  // point of the run writes; the folder the user started in keeps its own.
  if (!ChangeToProgramFolder()) {
    std::fprintf(stderr, "QuollBrowser: cannot enter the program folder %s\n", ProgramFolder().c_str());
    return 1;
  }
  DeleteTraceFile();
  QUOLL_TRACE("CQuollApp::InitInstance()");
  SplashWindow::EnableSplash(line.showSplash);

  StrixSetDumpLevel(2);
  AppLog().SetNames("CQuollApp", "CQuollApp");
  SetInstanceNames();
  StrixSetLoggerName(g_start.instanceId);
  StrixSetInstanceName(PRODUCT_CODE);

  QtServices services;
  LoadStartSettings();
  g_uiFlags.sendStampPresent = 0;
  // Sockets need no start-up here: the transmission opens its own.
  QUOLL_TRACE("try to connect sockets");

  if (line.setup) return 0;

  int result = 0;
  try {
    if (!g_start.noSplash) app.installEventFilter(SplashWindow::ApplicationFilter());
    MainFrame frame;
    frame.Create();
    FirstPaintProbe probe(started);
    if (FirstPaintProbe::Wanted() && frame.View() != nullptr) frame.View()->viewport()->installEventFilter(&probe);

    QUOLL_TRACE("Dispatch Commandline Parameters");
    QuollDocument& document = frame.Document();
    if (line.fileName.empty()) {
      document.FileNew();
    } else if (!document.OpenDocumentFile(line.fileName)) {
      return 0;
    }
    // The caption of the start, until the next title update (the first
    // turn of the event loop) shows the document's title.
    frame.setWindowTitle(Q(g_start.mainTitle));
    QMetaObject::invokeMethod(&frame, [&frame] { frame.DocumentTitleChanged(); }, Qt::QueuedConnection);

    QUOLL_TRACE("Before Open DocumentFile, Filename as follows");
    if (frame.Kernel().formName[0] != '\0') {
      const std::string name = frame.Kernel().formName;
      QUOLL_TRACE(name.c_str());
      document.OpenDocumentFile(name);
      QUOLL_TRACE("Behind Open DocumentFile");
    }

    if (!line.hidden) {
      // Without a window manager a maximised window keeps its size: it is
      // given the screen's working area first.
      if (QScreen* screen = QGuiApplication::primaryScreen()) frame.setGeometry(screen->availableGeometry());
      frame.showMaximized();
      // The splash stands over the frame that owns it.
      if (SplashWindow* splash = SplashWindow::Current()) splash->raise();
    }
    frame.setAcceptDrops(false);
    std::snprintf(g_start.startStamp, sizeof g_start.startStamp, "%08x",
                  static_cast<unsigned>(CurrentClock().Now()));
    QUOLL_TRACE("Set Focus");
    frame.FocusView();

    // A quit that came before the event loop runs (an agent posting CM_QUIT
    // at start, delivered by the start form's load) had no loop to end.
    if (frame.Kernel().quitRequested == 0 && !probe.Done()) result = app.exec();
    app.removeEventFilter(SplashWindow::ApplicationFilter());
  } catch (const KernelStartError&) {
    result = 1;
  }
  if (g_start.dropShutdownLog) StrixDumpNow();
  return result;
}
