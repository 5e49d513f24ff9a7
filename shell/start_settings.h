#pragma once
// The start settings of the shell, read once from ".\quoll.ini" at start
// into process-wide values that the frame, the document, the view, the send
// procedure and the kernel read later, and the command line.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/product.h"
#include "foundation/settings.h"

inline constexpr char MAIN_WINDOW_TITLE[] = "QUOLL® Browser K";
inline constexpr char UNTITLED[] = "unbenannt";
inline constexpr char FORMS_FILTER_NAME[] = "Quoll Formulare (*.quoll;*.quo)";
inline constexpr char FORMS_FILTER_PATTERNS[] = "*.quoll;*.quo";
inline constexpr char FORM_EXTENSION[] = ".quoll";

inline constexpr int TREEMODE_NONE = 0;
inline constexpr int TREEMODE_FORMLIST = 1;
inline constexpr int TREEMODE_PAGELIST = 2;
// The log line of a TREEMODE the program does not know, with the value.
inline constexpr char LOG_UNKNOWN_TREEMODE[] = "TREEMODE is not 0, 1 or 2 and counts as 2 (page list):";

struct StartSettings {
  char instanceId[64] = {};      // "KWP-BR-RK2-B930-1807030927"
  char startStamp[16] = {};      // the start time as eight hexadecimal digits
  char mainTitle[64] = {};       // the caption at start
  char splashTitle[64] = {};     // the copy the splash draws
  char buildId[32] = {};
  std::int32_t dropShutdownLog = 0;
  std::int32_t neverDeactivateKernel = 0;
  char institute[INI_TEXT_SIZE] = {};
  char menuCommands[5][256] = {};  // MENUCMD1 .. MENUCMD5
  std::int32_t noSplash = 0;
  std::int32_t ignoreAge = 0;
  std::int32_t dropContainer = 0;
  std::int32_t dropCarrier = 0;
  std::int32_t ktsVerify = 0;
  std::int32_t loadInfo = 1;
  std::int32_t ktmiDebug = 0;
  std::int32_t tpipPort = 10444;
  std::int32_t treeMode = TREEMODE_PAGELIST;
};

extern StartSettings g_start;

// Sets the instance id and the titles (start-up's log step and the first
// step of LoadStartSettings).
void SetInstanceNames();

// Reads the start settings in their order, sets the kernel's folder
// prefixes and the graphics handler's defaults, the start zoom (written back
// at once, so the key exists after every start), UiFlags' defaults and the
// left pane's flags. A folder "formulare" (any case) in the current folder
// makes TREEMODE 1 whatever the setting says.
void LoadStartSettings();

// The command line as the program reads it.
struct CommandLine {
  std::string raw;          // the arguments joined by blanks
  std::string fileName;     // the form to open; "" for a new empty document
  bool showSplash = true;   // false when asked to run embedded or automated
  bool setup = false;       // an argument "-setup": end at once
  bool hidden = false;      // an argument "/PRINT": start hidden
};

// args without the program name. Flags begin with "-", or with "/" and have
// no further "/" (so an absolute path is a file name); "/embedding" and
// "/automation" (any case) turn the splash off, other flags are ignored.
// "-setup" and "/PRINT" count only as whole arguments (case-sensitive), so
// a form named "antrag-setup.quoll" or a folder "/srv/PRINT" is a file
// name like any other. The first other argument is the file name; a
// relative one is made absolute against startFolder (the folder the user
// started the program in; "" leaves it as it is), since the program folder
// becomes the current folder before the form is opened.
CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& startFolder = "");

// The current folder ("" when it cannot be read).
std::string CurrentFolder();

// A TREEMODE the program knows (0, 1, 2): itself; any other value counts as
// the page list (2).
int KnownTreeMode(std::int32_t mode);

// ZOOMFACTOR as the start zoom: an empty, non-numeric, zero or negative
// value reads as 100.
std::int32_t StartZoom(std::int32_t setting);
