#include "shell/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>
#include <clocale>
#include <cstdio>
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
#include "objects/object_kinds.h"
#include "script/runtime/script_host.h"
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

}  // namespace

int RunApplication(int argc, char** argv) {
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
    if (frame.Kernel().quitRequested == 0) result = app.exec();
    app.removeEventFilter(SplashWindow::ApplicationFilter());
  } catch (const KernelStartError&) {
    result = 1;
  }
  if (g_start.dropShutdownLog) StrixDumpNow();
  return result;
}
