// The command file ".\autorun.q": one command per line, keywords at the
// start of a line, case-sensitive:
//   LOAD <file>          load the form file
//   SET <name>=<value>   the named object's data := value (without "=": the
//                        whole line is the value)
//   PRINT                print the current page
//   QUIT                 destroy the view window at the next tick; stop reading
// Other lines are ignored. Before each line the post queue is delivered
// three times, so that what the previous line set off has happened.
#include <cstdio>
#include <string>

#include "foundation/text_helpers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "handlers/command_handler.h"
#include "kernel/kernel.h"
#include "platform/paths.h"

namespace {

bool StartsWith(const std::string& line, const char* keyword) { return line.rfind(keyword, 0) == 0; }

}  // namespace

Word CommandHandler::Autorun() {
  std::FILE* file = std::fopen(TranslatePath(AUTORUN_FILE).c_str(), "rb");
  if (file == nullptr) return RC_DONE;

  std::string line;
  while (ReadTextLine(line, file) != 0) {
    for (int i = 0; i < 3; ++i) SendCommand(H_CMO(), H_CMO(), CM_TICK, 0, 0, 0);
    if (StartsWith(line, "LOAD ")) {
      // The load takes the name whole (a name that does not fit is refused there).
      const std::string name = line.substr(5);
      SendCommand(H_CMO(), H_CMO(), CM_LOADPAGE, 0, reinterpret_cast<Word>(name.c_str()), 0);
    } else if (StartsWith(line, "SET ")) {
      const std::string rest = line.substr(4);
      const std::size_t equals = rest.find('=');
      const std::string name = rest.substr(0, equals);
      const std::size_t lineEquals = line.find('=');
      const std::string value = lineEquals == std::string::npos ? line : line.substr(lineEquals + 1);
      SendNamedCommand(H_CMO(), name.c_str(), CM_SETDATA, 0, reinterpret_cast<Word>(value.c_str()), 0);
    } else if (StartsWith(line, "PRINT")) {
      SendCommand(H_CMO(), H_GMO(), CM_PRINT, 0, 0, 0);
    } else if (StartsWith(line, "QUIT")) {
      PostCommand(H_CMO(), H_CMO(), CM_QUIT, 0, 0, 0);
      break;
    }
  }
  std::fclose(file);
  return RC_DONE;
}
