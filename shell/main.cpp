// QuollBrowser: starts the kernel from the settings file of the program
// folder, shows the current page of the start form and drives the tick.
#include <QApplication>
#include <QScrollArea>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "foundation/error_report.h"
#include "foundation/settings.h"
#include "foundation/settings_keys.h"
#include "foundation/trace.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_divers.h"
#include "kernel/draw_frames.h"
#include "handlers/command_handler.h"
#include "handlers/kernel_handlers.h"
#include "kernel/kernel.h"
#include "platform/draw_fonts.h"
#include "platform/file_dialog.h"
#include "platform/program_folder.h"
#include "platform/qt/cp1252_qt.h"
#include "platform/qt/qt_choice_popup.h"
#include "platform/qt/qt_file_dialogs.h"
#include "platform/qt/qt_font_engine.h"
#include "platform/qt/qt_user_interface.h"
#include "platform/user_interface.h"
#include "shell/form_view.h"

namespace {

// Opens the form file the way the document does: the path becomes the
// kernel's form name, then the command handler loads it.
void OpenForm(QKernelC& kernel, const char* path) {
  if (path == nullptr || *path == '\0') return;
  if (path != kernel.formName) {
    if (std::strlen(path) >= sizeof kernel.formName) return;
    std::snprintf(kernel.formName, sizeof kernel.formName, "%s", path);
  }
  SendCommand(0, H_CMO(), CM_LOADPAGE, 0, 0, 0);
}

// The start settings the kernel reads later: the agent libraries, whether a
// fresh form takes the global data over, and the first field taking the
// focus after a load or page switch.
void ReadKernelStartSettings() {
  for (int i = 0; i < AGENT_SLOTS; ++i) {
    ReadIniText(g_shared.agentLibraryNames[i], INI_AGENT, i + 1);
  }
  g_shared.globalDataIn = ReadIniInt(INI_AUTOGLOBALIN);
  g_shared.autoFocus = 1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // numbers are read and printed the C way
  QApplication::setApplicationName("QuollBrowser");

  if (!ChangeToProgramFolder()) {
    std::fprintf(stderr, "QuollBrowser: cannot enter the program folder %s\n",
                 ProgramFolder().c_str());
    return 1;
  }

  DeleteTraceFile();

  QtUserInterface ui;
  SetUi(&ui);
  QtFileDialogs dialogs;
  SetFileDialogs(&dialogs);
  InstallQtFontEngine();
  InstallQtChoicePopup();
  RegisterFramesPicture();
  RegisterDiversPicture();
  RegisterObjectKinds();

  ReadKernelStartSettings();
  const int zoom = ReadIniInt(INI_ZOOMFACTOR);
  SetIniInt(INI_ZOOMFACTOR.name, zoom);  // the key exists after every start

  int result = 0;
  try {
    QKernelC kernel;
    InstallKernelHandlers(kernel);
    ReadIniText(kernel.formName, INI_STARTFORM);
    kernel.hostFlag = 1;

    QScrollArea window;
    window.setWindowTitle("QUOLL");
    auto* view = new FormView;
    view->resize(g_shared.zoomedWidth, g_shared.zoomedHeight);
    window.setWidget(view);
    ui.SetCursorWidget(view);
    SetPanicOwner(view);

    // CM_QUIT (the command file's QUIT, an agent's) ends the program as
    // closing the window does; one received before the event loop runs is
    // seen in the kernel's quitRequested below.
    SetViewDestroyer([] { QApplication::quit(); });
    kernel.InitGdi(0, view);
    kernel.ConstructHandlers();
    if (zoom > 0 && zoom != 100) SendCommand(SENDER_SHELL, H_GMO(), CM_ZOOM, 1, zoom, 0);
    view->StartTick();
    kernel.Activate(1);

    OpenForm(kernel, argc > 1 ? argv[1] : kernel.formName);
    view->resize(g_shared.zoomedWidth, g_shared.zoomedHeight);
    window.resize(900, 1000);
    window.show();
    // A quit that came before the event loop runs (an agent posting CM_QUIT
    // at start, delivered by the start form's load) had no loop to end: the
    // program then ends without entering it.
    if (kernel.quitRequested == 0) result = app.exec();

    kernel.DestructHandlers();
    SetViewDestroyer(nullptr);
    SetPanicOwner(nullptr);
  } catch (const KernelStartError&) {
    result = 1;
  }
  SetUi(nullptr);
  SetFileDialogs(nullptr);
  InstallFontEngine(nullptr);
  return result;
}
