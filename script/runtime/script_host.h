#pragma once
// The script host of the kernel's command handler: CM_EXEC_SKRIPT runs the
// form script's entry functions through the script engine, which it creates
// with its two host objects (RuntimeFunctionProvider, ScriptHostCallback) on
// the first event that may run.
//
// The program calls InstallScriptHost once at start, before a form is loaded
// (the load raises "SysOnFormLoad"). Until then the command handler finds no
// runner and answers CM_EXEC_SKRIPT as for a form without a script.
#include "foundation/words.h"

class QKernelC;

// Installs RunScriptEvent as the command handler's script runner.
void InstallScriptHost();
// Removes it again (tests).
void UninstallScriptHost();

// CM_EXEC_SKRIPT (p1 event number, or 0 and p2 the entry text, optionally
// followed by a blank and an object name). Answers RC_DONE; -1 when a send,
// save or print entry vetoed; RC_VETO when "SysOnKillFocus" vetoed. A call
// while a script runs answers RC_DONE at once and runs nothing.
Word RunScriptEvent(QKernelC& kernel, Word p1, Word p2);

// Deletes the kernel's engine, provider and callback (in this order, each
// when present) and nulls the fields; installed as the kernel's
// releaseScriptHost when they are made, so the kernel's destructor calls it.
void ReleaseScriptHost(QKernelC& kernel);

// The texts of the script command.
inline constexpr char SCRIPT_OBJECT_NAME[] = "SYS_SCRIPT";
inline constexpr char MSG_NO_SCRIPT_OBJECT[] =
    "Im Formular konnte kein Skript (Datenobjekt mit dem Namen 'SYS_SCRIPT') gefunden werden.";
inline constexpr char MSG_MANY_SCRIPT_OBJECTS[] =
    "Mehr als ein Skriptdatenobjekt wurde gefunden.\n Ausführung von OnLoad() nicht eindeutig.";
inline constexpr char CAPTION_SCRIPT_PROTOTYPE[] = "Skripting Prototyp";
// The question of SCRIPT=2, around the entry name.
inline constexpr char ASK_RUN_SCRIPT_BEFORE[] = "Soll das Skript '";
inline constexpr char ASK_RUN_SCRIPT_AFTER[] = "()' ausgeführt werden ?";
inline constexpr char MSG_PREPARE_FAILED[] = "Prepare fehlgeschlagen";
inline constexpr char MSG_RUN_FAILED[] = "Run fehlgeschlagen";
inline constexpr char CAPTION_SCRIPT_ERROR[] = "Fehler";
inline constexpr char MSG_SCRIPT_EXCEPTION[] = "Ursache unbekannt";
inline constexpr char CAPTION_SCRIPT_EXCEPTION[] = "Exception";
