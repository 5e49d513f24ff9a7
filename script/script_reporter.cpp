/*
 * Turns error codes into log lines. ReportError looks the code up in the table, builds one line
 * from the row's text and the caller's context, and passes it to Log, which hands it to the
 * virtual Report as a log report; the implementing class decides where it goes.
 */
#include "script/script_reporter.h"

#include <string>

// ReportError picks a row by its index and does not compare the code column, so the rows must stay
// in the order of the codes: code 8 has to be the ninth row.
const ScriptErrorRow SCRIPT_ERROR_TABLE[SCRIPT_ERROR_COUNT] = {
    {"OK, Kein Fehler", SCRIPT_OK, SCRIPT_LEVEL_INFO},
    {"Interner Compiler Fehler: unbekannter Operationscode", SCRIPT_ERR_UNKNOWN_OPCODE, SCRIPT_LEVEL_ERROR},
    {"Interner Interpreter-Fehler: Operationscode nicht implementiert.", SCRIPT_ERR_NOT_IMPLEMENTED,
     SCRIPT_LEVEL_ERROR},
    {"Versionsfehler: Die Versionsnummer des Skriptinterpreters ist zu niedrig. Das Skript kann nicht "
     "ausgeführt werden.",
     SCRIPT_ERR_VERSION, SCRIPT_LEVEL_ERROR},
    {"Interner Compiler Fehler: unbekannter Operationscode vom Typ 'Labeled'", SCRIPT_ERR_LABELED_OPCODE,
     SCRIPT_LEVEL_ERROR},
    {"Programmfehler: Versionsnummer nicht spezifiziert. Mnemonic: 'VER'", SCRIPT_ERR_NO_VER, SCRIPT_LEVEL_ERROR},
    {"Programmfehler: Pufferüberlauf: Der Bereich für das Codesegment ist zu klein. Mnemonic: 'CODE_SIZE'",
     SCRIPT_ERR_CODE_SIZE, SCRIPT_LEVEL_ERROR},
    {"Programmfehler: Die Startadresse für eine Funktion liess sich nicht feststellen.",
     SCRIPT_ERR_FUNCTION_ADDRESS, SCRIPT_LEVEL_ERROR},
    {"Programmfehler: Eine Sprungzieladresse liess sich nicht feststellen.", SCRIPT_ERR_JUMP_TARGET,
     SCRIPT_LEVEL_ERROR},
    {"Programmfehler: Eine referenzierte Runtimefunktion konnte nicht gefunden werden.",
     SCRIPT_ERR_RUNTIME_FUNCTION, SCRIPT_LEVEL_ERROR},
    {"Programmfehler: Die Programmstartadresse konnte nicht gefunden werden.", SCRIPT_ERR_START_ADDRESS,
     SCRIPT_LEVEL_ERROR},
    {"Programmfehler: Allgemeiner Laufzeitfehler.", SCRIPT_ERR_GENERAL, SCRIPT_LEVEL_ERROR},
};

bool ScriptReporter::Log(std::uint32_t level, const char* text) {
  return Report(SCRIPT_REPORT_LOG, text, level, nullptr);
}

bool ScriptReporter::ReportError(std::uint32_t code, const char* context) {
  // The code is unsigned, so this one test keeps the index within rows 0 to 11.
  if (code >= SCRIPT_ERROR_COUNT) return Log(SCRIPT_LEVEL_ERROR, "unknown error");
  const ScriptErrorRow& row = SCRIPT_ERROR_TABLE[code];
  // Built by concatenation: neither text is ever a format.
  std::string line = "'";
  line += row.text;
  line += context ? "' reported in context '" : "' reported in unknown context";
  if (context) {
    line += context;
    line += "'";
  }
  // The row's level goes along, so code 0 is logged as information and the others as errors.
  return Log(row.level, line.c_str());
}
