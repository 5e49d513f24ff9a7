// The script commands of the command handler. CM_EXEC_SKRIPT goes to the
// script host's runner (command_handler.cpp); the three below move the text
// of the form's script object "SYS_SCRIPT" out to a file for editing and
// back again.
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/settings.h"
#include "foundation/file_helpers.h"
#include "foundation/replace_file.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_helpers.h"
#include "kernel/exports.h"
#include "handlers/command_handler.h"
#include "kernel/kernel.h"
#include "kernel/object_factory.h"
#include "platform/global_memory.h"
#include "platform/paths.h"
#include "platform/user_interface.h"

namespace {

constexpr char kScriptObjectName[] = "SYS_SCRIPT";
// Longest script text moved between the object and the file.
constexpr std::size_t kScriptTextMax = 1999999;

constexpr char kMsgManyScriptObjects[] =
    "Es wurden mehrere Skriptobjekte gefunden. Bitte beseitigen Sie diese Mehrdeutigkeit mithilfe "
    "des Quoll-Editors.";
constexpr char kAskNewScriptObject[] = "Soll ein neues Skriptobjekt ins Formular eingefügt werden?";
constexpr char kMsgImportAmbiguous[] =
    "Diese Formular enthält zwei oder mehr Skriptobjekte.\nEs ist nicht eindeutig bekannt auf "
    "welches Skriptobjekt sich die Operation beziehen soll.\nDie Operation kann nicht durchgeführt "
    "werden. Ersetzen Sie das Skript indem Sie die Eigenschaftsseiten des Skriptobjektes "
    "verwenden..";

}  // namespace

int CommandHandler::CountScriptObjects() {
  int count = 0;
  for (Word id = 0; id <= k_.highestId; ++id) {
    const FormObjectC* object = k_.Object(id);
    if (object != nullptr && std::strcmp(object->name, kScriptObjectName) == 0) ++count;
  }
  return count;
}

std::string CommandHandler::ScriptFileName() {
  char name[INI_TEXT_SIZE];
  GetIniString(name, "SCRIPTFILE", "Script.c");
  if (std::strchr(name, ':') != nullptr) return name;
  char folder[4096];
  if (getcwd(folder, sizeof folder) == nullptr) return name;
  return std::string(folder) + "\\" + name;
}

Word CommandHandler::EditScript() {
  const int count = CountScriptObjects();
  if (count > 1) {
    Ui().MessageBox(k_.viewWnd, kMsgManyScriptObjects, "Fehler", MB_OK);
    return RC_DONE;
  }
  if (count == 0) {
    if (Ui().MessageBox(k_.viewWnd, kAskNewScriptObject, "Skipting", MB_YESNO) != IDYES) return RC_DONE;
    const Word id = CreateObject(DATAOBJECT, 0);
    FormObjectC* object = k_.Object(id);
    if (object == nullptr) return RC_DONE;
    std::strcpy(object->name, kScriptObjectName);
    // Its place on the page; the object derives its view rectangle from it
    // at the current zoom.
    Rect32 place{50, 10, 150, 40};
    object->pageRect = place;
    SendCommand(H_CMO(), id, CM_SETPOS, 0, reinterpret_cast<Word>(&place), 0);
    if ((object = k_.Object(id)) != nullptr) ZoomRect(&object->viewRect, &object->pageRect);
  }
  PostCommand(H_CMO(), H_CMO(), CM_EXPORTSCRIPT, 0, 0, 0);
  return RC_DONE;
}

Word CommandHandler::ExportScript() {
  const int count = CountScriptObjects();
  if (count > 1) Ui().MessageBox(k_.viewWnd, kMsgManyScriptObjects, "Fehler", MB_OK);
  if (count != 1) return RC_DONE;

  // The file is written through a temporary file and replaces the old one
  // only when every write succeeded; the editor is opened only on a file
  // that was written in full.
  const std::string fileName = ScriptFileName();
  const auto handle = static_cast<GlobalHandle>(
      SendNamedCommand(H_CMO(), kScriptObjectName, CM_GETDATA, 0, 0, 0));
  const char* text = handle != 0 ? static_cast<const char*>(GmLock(handle, HandleKind::Text)) : nullptr;
  ReplaceFile file;
  bool written = false;
  if (file.Open(TranslatePath(fileName))) {
    // The text with its end mark; a blank when the object gave none.
    const bool filled = text != nullptr
                            ? file.Write(text, strnlen(text, GmSize(handle, HandleKind::Text))) &&
                                  file.Write("", 1)
                            : file.Write(" ", 1);
    written = filled && file.Commit();  // otherwise the destructor drops the temporary file
  }
  if (text != nullptr) GmUnlock(handle, HandleKind::Text);
  if (handle != 0) GlobFreeCounted(handle);
  if (written) ShellOpenFile(fileName.c_str(), 0);
  return RC_DONE;
}

Word CommandHandler::ImportScript() {
  const int count = CountScriptObjects();
  if (count == 0) return RC_DONE;
  if (count > 1) {
    Ui().MessageBox(k_.viewWnd, kMsgImportAmbiguous, "Hinweis",
                    MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
    return RC_DONE;
  }
  std::FILE* file = std::fopen(TranslatePath(ScriptFileName()).c_str(), "rb");
  if (file == nullptr) return RC_DONE;
  std::vector<char> text(kScriptTextMax + 1, '\0');
  const std::size_t read = std::fread(text.data(), 1, kScriptTextMax, file);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return RC_DONE;
  text[read] = '\0';
  SendNamedCommand(H_CMO(), kScriptObjectName, CM_SETDATA, 0, reinterpret_cast<Word>(text.data()), 0);
  return RC_DONE;
}
