/*
 * Routes each command sent to H_CMO to the member function that carries it out, and passes that
 * function's answer back to the sender. The short queries are answered in the switch itself.
 * Script runs, the picture cache and the view's destruction are reached through three function
 * pointers that other code installs, so the handler works without them. Those pointers are shared
 * by all handlers in the process, while the form's state lives in the kernel behind k_.
 */
#include "handlers/command_handler.h"

#include "handlers/handler_support.h"

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/kernel.h"

namespace {
ScriptEventRunner g_scriptRunner = nullptr;
PictureCacheReset g_pictureCacheReset = nullptr;
ViewDestroyer g_viewDestroyer = nullptr;
}  // namespace

ScriptEventRunner SetScriptEventRunner(ScriptEventRunner runner) {
  ScriptEventRunner previous = g_scriptRunner;
  g_scriptRunner = runner;
  return previous;
}

PictureCacheReset SetPictureCacheReset(PictureCacheReset reset) {
  PictureCacheReset previous = g_pictureCacheReset;
  g_pictureCacheReset = reset;
  return previous;
}

// Lets ClearPage, in another source file, reach the pointer, which is local to this one.
PictureCacheReset InstalledPictureCacheReset() { return g_pictureCacheReset; }

ViewDestroyer SetViewDestroyer(ViewDestroyer destroyer) {
  ViewDestroyer previous = g_viewDestroyer;
  g_viewDestroyer = destroyer;
  return previous;
}

Word CommandHandler::Receive(Word, Word cmd, Word p1, Word p2, Word p3) {
  switch (cmd) {
    case CM_CONSTRUCT: return Construct();
    case CM_DESTRUCT: return Destruct();
    case CM_FOCUSNEXT: return FocusNext();
    case CM_LOADPAGE: return LoadForm(CM_LOADPAGE, p1, p2, p3);
    case CM_QUIT: return Quit();
    case CM_CLEARMARKS: return ClearMarks();
    case CM_DELETEOBJECT: return DeleteObject(p1, p2);
    case CM_SETLPAGE: return SetFormNameCommand(p2);
    // RefusedDuringLoad uses up the pending load step, so it must be asked just once for each
    // command received. No load step is ever a save, so a save during a load always answers 0,
    // which SaveReload tells from RC_DONE and then does not reload.
    case CM_SAVEPAGE: return RefusedDuringLoad(cmd) ? 0 : SavePage();
    // A failed load sends this as its step; NewPage then announces CM_CLEARPAGE as a step of its
    // own, so both pass while loadGuard is still set.
    case CM_NEWPAGE: return RefusedDuringLoad(cmd) ? 0 : NewPage();
    case CM_NOP: return RC_DONE;
    case CM_FOCUSPREV: return FocusPrev();
    case CM_GETPOS: return GetPos(p1, p2);
    case CM_VALUECHANGED: return ValueChanged(p1, p2, p3);
    case CM_ACTIVATE: return Activate(1);
    case CM_DEACTIVATE: return Activate(0);
    case CM_GLOBVARREPLACE:
      BroadcastCommand(H_CMO(), CM_GLOBVARREPLACE, 0, 0, 0);
      return RC_DONE;
    case CM_GETCURDIR: return GetCurDir(p2);
    case CM_CLEARPAGE: return RefusedDuringLoad(cmd) ? 0 : ClearPage();
    case CM_POSTVIEWCMD: return PostViewCommand(p1, p2);
    case CM_GETKIND: return GetKind(p1);
    case CM_DELETETEMP: return DeleteTemp();
    case CM_GETCOUNT: return p1 == 1 ? Word{k_.queueCount} : 0;
    case CM_INSERTSPACE: return InsertSpace(p1, p2);
    case CM_ADDPAGE: return LoadForm(CM_ADDPAGE, p1, p2, p3);
    case CM_GETLPAGE: return GetFormName(p2);
    case CM_TICK:
      DrainQueue();
      return RC_DONE;
    case CM_FINDBYKIND: return FindByKind(p1, p2, p3);
    case CM_FINDBYY: return FindByY(p1, p2, p3);
    case CM_SETHIDDEN: return SetHidden(p1, p2);
    case CM_OFFSETOBJECT: return OffsetObject(p1, p2);
    case CM_AUTORUN: return Autorun();
    case CM_CLEARFIELDS: return ClearFields();
    // The highest id, not a number of objects: with objects at 0 and 5 the answer is 5, and
    // callers must expect empty slots below it.
    case CM_GETMAXID: return k_.highestId;
    case CM_SAVERELOAD: return SaveReload(p3);
    case CM_GETVIEWWND: return reinterpret_cast<Word>(k_.viewWnd);
    case CM_RECORDLOADED: return RecordLoaded(p1, p2);
    case CM_OBJECTEXISTS: return k_.Object(p1) != nullptr ? 1 : 0;
    case CM_LOADFONTS: return LoadFonts(p2);
    case CM_CHECKMANDATORY: return CheckMandatory();
    case CM_SETHOSTFLAG:
      k_.hostFlag = static_cast<std::int32_t>(p1);
      return RC_DONE;
    case CM_SAVEFONTS: return SaveFonts(p2);
    case CM_OPENFORM: return OpenForm(p2);
    case CM_EXEC_SKRIPT: return ExecScript(p1, p2);
    case CM_EDITSCRIPT: return EditScript();
    case CM_EXPORTSCRIPT: return ExportScript();
    case CM_IMPORTSCRIPT: return ImportScript();
    default: return RC_UNKNOWN;
  }
}

Word CommandHandler::ExecScript(Word p1, Word p2) {
  // After a successful read LoadForm comes here with p1 0 and p2 pointing to "SysOnFormLoad".
  return g_scriptRunner != nullptr ? g_scriptRunner(k_, p1, p2) : RC_DONE;
}

Word CommandHandler::Quit() {
  // Kept, so that a quit is not lost when no event loop runs yet to end.
  k_.quitRequested = 1;
  // Called after the flag is set, since destroying the view sends CM_DESTRUCT to the handlers.
  if (g_viewDestroyer != nullptr) g_viewDestroyer();
  return RC_DONE;
}
