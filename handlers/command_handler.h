#pragma once
// H_CMO, the kernel's command handler: the life of the loaded form (load,
// add, save, new, clear, the form-wide records, the form's file name), the
// agent libraries, the command file ".\autorun.q", the focus order, the
// mandatory-field check, value relays, queries about the object table and
// window commands to the view. Installed by InstallKernelHandlers.
//
// Every command answers RC_DONE unless its own line says otherwise; every
// number not handled here answers RC_UNKNOWN. Broadcasts, locks and senders
// follow the order the form's agents and objects rely on (see the .cpp
// files: form_lifecycle, agents, autorun, focus_order, object_queries,
// script_commands).
#include <cstdint>
#include <string>

#include "foundation/words.h"
#include "kernel/handler.h"

class QKernelC;

// Texts of the command handler's messages and trace points.
inline constexpr char MSG_FORM_OUT_OF_VALIDITY[] =
    "Dieses Formular ist nicht mehr (oder noch nicht) gültig. Sie können leider keine Änderungen "
    "vornehmen";
inline constexpr char MSG_XML_EXPORT_REFUSED[] =
    "Dieses Formular ist nicht zum XML-Export freigegeben. Die Speicherung wird abgebrochen";
inline constexpr char MSG_AGENT_LOAD_FAILED[] = "Could not Load Agent Dynamic Library";
inline constexpr char MSG_AGENT_NO_RECEIVER[] = "Could not Allocate Rezeptor Proc from Agent";
// Given to each agent with CM_AGENTLOAD (and traced); %d is the slot, from 0.
inline constexpr char TEXT_AGENT_LOADING[] = "QKernelC::CMORezeptor CM_CONSTRUCT: Lade Agent # %d";

// The command file run by CM_AUTORUN, in the current folder.
inline constexpr char AUTORUN_FILE[] = ".\\autorun.q";
// A name CM_LOADPAGE and CM_ADDPAGE build from a form number: forms folder,
// the number in decimal, this ending.
inline constexpr char NUMBERED_FORM_ENDING[] = ".quo";

// The script engine's handling of CM_EXEC_SKRIPT (p1 event number, or p2 the
// entry text), installed by the script host. Until one is installed the
// command finds no engine and answers RC_DONE, as for a form without a script.
using ScriptEventRunner = Word (*)(QKernelC& kernel, Word p1, Word p2);
// Installs runner (nullptr: none) and answers the previous one.
ScriptEventRunner SetScriptEventRunner(ScriptEventRunner runner);

// Empties the picture cache of the image objects; CM_CLEARPAGE calls it first.
// Installed by the image kind (nullptr: there is no cache to empty).
using PictureCacheReset = void (*)();
PictureCacheReset SetPictureCacheReset(PictureCacheReset reset);

// Destroys the view window (CM_QUIT); the view's destruction then sends
// CM_DESTRUCT to the handlers. Installed by the shell's form view (nullptr:
// no view to destroy). CM_QUIT also sets the kernel's quitRequested, which
// the shell reads before it enters its event loop: a quit received earlier
// (an agent posting CM_QUIT at start, delivered by the start form's load)
// finds no running loop to end.
using ViewDestroyer = void (*)();
ViewDestroyer SetViewDestroyer(ViewDestroyer destroyer);

class CommandHandler final : public SystemHandler {
 public:
  explicit CommandHandler(QKernelC& kernel) : k_(kernel) {}
  Word Receive(Word target, Word cmd, Word p1, Word p2, Word p3) override;

 private:
  // ---- form lifecycle (form_lifecycle.cpp) ----
  // CM_LOADPAGE, CM_ADDPAGE (loadCmd) and the load half of CM_SAVERELOAD.
  Word LoadForm(Word loadCmd, Word p1, Word p2, Word p3);
  Word SaveReload(Word p3);
  Word RecordLoaded(Word recordId, Word record);
  Word SavePage();
  Word NewPage();
  Word ClearPage();
  Word DeleteTemp();
  Word ClearFields();
  Word SetFormNameCommand(Word p2);
  Word GetFormName(Word p2);
  Word OpenForm(Word p2);
  Word LoadFonts(Word p2);
  Word SaveFonts(Word p2);
  // formName := name when it fits the buffer; otherwise formName is emptied
  // (a name is never cut: a cut name would open or overwrite another file)
  // and the answer is false.
  bool SetFormName(const char* name);
  // Locks (1) or releases (0) the mouse, the timers and painting.
  void LockInput(Word on);
  // While a load runs (loadGuard), CM_SAVEPAGE, CM_NEWPAGE and CM_CLEARPAGE
  // are refused (answer 0): the load's clear delivers the post queue after
  // the objects are gone and after the form name became the file being
  // read, so a save delivered then would overwrite that file with an empty
  // form. Only the load's own steps, sent with SendLoadStep, pass.
  bool RefusedDuringLoad(Word cmd);
  // Sends cmd (CM_CLEARPAGE or CM_NEWPAGE) to H_CMO as a step of the
  // running load or new form, which RefusedDuringLoad lets pass.
  Word SendLoadStep(Word sender, Word cmd);
  void SetBusyCursor();
  void RestoreCursor();

  // ---- agents (agents.cpp) ----
  Word Construct();
  Word Destruct();
  void LoadAgent(int slot);
  void UnloadAgents();

  // ---- command file (autorun.cpp) ----
  Word Autorun();

  // ---- focus order and checks (focus_order.cpp) ----
  Word FocusNext();
  Word FocusPrev();
  bool IsFocusCandidate(Word id);
  void GiveFocus(Word id);
  Word CheckMandatory();

  // ---- object table, relays and view (object_queries.cpp) ----
  Word DeleteObject(Word id, Word p2);
  Word GetPos(Word id, Word p2);
  Word ValueChanged(Word kind, Word linkId, Word text);
  Word Activate(Word on);
  Word GetCurDir(Word p2);
  Word PostViewCommand(Word id, Word param);
  Word GetKind(Word id);
  Word InsertSpace(Word distance, Word y);
  Word FindByKind(Word first, Word kind, Word anyPage);
  Word FindByY(Word first, Word yFrom, Word yTo);
  Word SetHidden(Word id, Word on);
  Word OffsetObject(Word id, Word dy);
  Word ClearMarks();
  Word Quit();

  // ---- scripts (script_commands.cpp) ----
  Word ExecScript(Word p1, Word p2);
  Word EditScript();
  Word ExportScript();
  Word ImportScript();
  // Number of objects named "SYS_SCRIPT".
  int CountScriptObjects();
  std::string ScriptFileName();

  QKernelC& k_;
  // The step SendLoadStep is sending, until H_CMO receives it; 0: none.
  Word loadStep_ = 0;
};
