#include "shell/start_settings.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/log.h"
#include "foundation/settings_keys.h"
#include "foundation/text_helpers.h"
#include "kernel/kernel.h"
#include "platform/clock.h"
#include "shell/ui_flags.h"

StartSettings g_start;

namespace {

StrixClientC& StartLog() {
  static StrixClientC client;
  client.SetNames("CQuollApp", "CQuollApp");
  return client;
}

void CopyText(char* destination, std::size_t capacity, const char* text) {
  std::snprintf(destination, capacity, "%s", text);
}

// A folder named "formulare" in any case in the current folder.
bool HasFormsFolder() {
  DIR* folder = opendir(".");
  if (folder == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(folder)) {
    if (strcasecmp(entry->d_name, "FORMULARE") != 0) continue;
    if (entry->d_type == DT_DIR) {
      found = true;
    } else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      DIR* probe = opendir(entry->d_name);
      found = probe != nullptr;
      if (probe != nullptr) closedir(probe);
    }
    if (found) break;
  }
  closedir(folder);
  return found;
}

// The class library's flags begin with "-" or "/"; unknown ones are ignored.
// A "/" argument with a further "/" in it is a path, not a flag.
bool IsFlag(const std::string& arg, bool* embedded) {
  if (arg.size() < 2) return false;
  if (arg[0] != '-' && !(arg[0] == '/' && arg.find('/', 1) == std::string::npos)) return false;
  const char* name = arg.c_str() + 1;
  if (strcasecmp(name, "embedding") == 0 || strcasecmp(name, "automation") == 0) *embedded = true;
  return true;
}

}  // namespace

void SetInstanceNames() {
  FormatInstanceId(g_start.instanceId, sizeof g_start.instanceId);
  CopyText(g_start.mainTitle, sizeof g_start.mainTitle, MAIN_WINDOW_TITLE);
  CopyText(g_start.splashTitle, sizeof g_start.splashTitle, MAIN_WINDOW_TITLE);
  CopyText(g_start.buildId, sizeof g_start.buildId, BUILD_ID);
}

void LoadStartSettings() {
  SetInstanceNames();
  std::snprintf(g_start.startStamp, sizeof g_start.startStamp, "%08x",
                static_cast<unsigned>(CurrentClock().Now()));

  // Folder prefixes of the kernel: fonts and subsets, forms.
  CopyText(g_shared.dataFolder, sizeof g_shared.dataFolder, ".\\");
  CopyText(g_shared.formsFolder, sizeof g_shared.formsFolder, ".\\");

  for (int i = 0; i < AGENT_SLOTS; ++i) ReadIniText(g_shared.agentLibraryNames[i], INI_AGENT, i + 1);
  g_start.dropShutdownLog = ReadIniBool(INI_DROPSHUTDOWNLOG);
  g_start.neverDeactivateKernel = ReadIniInt(INI_NEVERDEACTIVATEKERNEL);
  ReadIniText(g_start.institute, INI_INSTITUTE);
  for (int i = 0; i < 5; ++i) ReadIniText(g_start.menuCommands[i], INI_MENUCMD, i + 1);
  g_start.noSplash = ReadIniBool(INI_NOSPLASH);
  g_start.ignoreAge = ReadIniBool(INI_IGNOREAGE);
  g_start.dropContainer = ReadIniBool(INI_DROPCONTAINER);
  g_start.dropCarrier = ReadIniBool(INI_DROPCARRIER);
  g_start.ktsVerify = ReadIniBool(INI_KTSVERIFY);
  g_start.loadInfo = ReadIniBool(INI_LOADINFO);
  g_start.ktmiDebug = ReadIniBool(INI_KTMIDEBUG);
  g_start.tpipPort = ReadIniInt(INI_TPIPPORT);
  g_shared.globalDataIn = ReadIniInt(INI_AUTOGLOBALIN);
  // A zoom that is no positive number would make every zoomed size 0 and
  // divide by zero where sizes are converted back: it reads as 100.
  const std::int32_t zoom = StartZoom(ReadIniInt(INI_ZOOMFACTOR));

  // Defaults of the graphics handler.
  g_shared.gridRed = 128;
  g_shared.gridGreen = 255;
  g_shared.gridBlue = 255;
  g_shared.showPoint = 1;
  g_shared.autoFocus = 1;
  g_shared.pageWidth = 1050;
  g_shared.pageHeight = 1485;
  g_shared.scrollX = g_shared.scrollY = 0;

  g_shared.zoom = static_cast<float>(zoom);
  SetIniInt(INI_ZOOMFACTOR.name, zoom);

  g_uiFlags = UiFlags{};
  g_uiFlags.ResetLocks();

  // A mode the program does not know would leave the window without a form
  // view: it counts as the page list, and the log says so.
  const std::int32_t treeMode = ReadIniInt(INI_TREEMODE);
  g_start.treeMode = KnownTreeMode(treeMode);
  if (g_start.treeMode != treeMode) StartLog().LogNumber(treeMode, LOG_UNKNOWN_TREEMODE, 1);
  if (HasFormsFolder()) g_start.treeMode = TREEMODE_FORMLIST;
  const std::int32_t leftPane = g_start.treeMode != TREEMODE_NONE;
  g_uiFlags.canShowLeftPane = g_uiFlags.canExpandTree = g_uiFlags.canRefreshTree = leftPane;
  g_uiFlags.leftPaneShown = leftPane;
}

std::string CurrentFolder() {
  char* folder = getcwd(nullptr, 0);
  if (folder == nullptr) return "";
  std::string text = folder;
  std::free(folder);
  return text;
}

int KnownTreeMode(std::int32_t mode) {
  return mode == TREEMODE_NONE || mode == TREEMODE_FORMLIST || mode == TREEMODE_PAGELIST ? mode : TREEMODE_PAGELIST;
}

std::int32_t StartZoom(std::int32_t setting) { return setting > 0 ? setting : 100; }

CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& startFolder) {
  CommandLine line;
  for (const std::string& arg : args) {
    if (!line.raw.empty()) line.raw += ' ';
    line.raw += arg;
  }
  for (const std::string& arg : args) {
    bool embedded = false;
    if (IsFlag(arg, &embedded)) {
      if (embedded) line.showSplash = false;
    } else if (line.fileName.empty()) {
      line.fileName = arg;
    }
  }
  for (const std::string& arg : args) {
    if (arg == "-setup") line.setup = true;
    if (arg == "/PRINT") line.hidden = true;
  }
  if (!line.fileName.empty() && line.fileName[0] != '/' && !startFolder.empty()) {
    line.fileName = startFolder + (startFolder.back() == '/' ? "" : "/") + line.fileName;
  }
  return line;
}
