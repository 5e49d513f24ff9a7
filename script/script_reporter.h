#pragma once
// How every stage of the script engine reports: log lines, message boxes,
// debugger texts and failed stages go through one interface that the
// kernel's script host implements. The load and run error codes 0 to 11 are
// printed from one table.
#include <cstddef>
#include <cstdint>
#include <string>

// Size of each text buffer of the engine and the default of every segment
// limit of a loaded program.
inline constexpr std::size_t SCRIPT_TEXT_MAX = 2000000;

// The longest literal operand an IntermediateCode line carries. The compiler
// refuses a longer string literal, so the assembler's and the loader's
// 1024-character line cut never cuts an operand.
inline constexpr std::size_t SCRIPT_LITERAL_MAX = 1000;

// The entry the compiler generates for the initialisers of the globals; the
// machine runs it before the named entry. No script function may take it.
#define SCRIPT_INIT_GLOBALS_ENTRY "__sys_init_globals"

// Report categories.
inline constexpr std::uint32_t SCRIPT_REPORT_LOG = 1;
inline constexpr std::uint32_t SCRIPT_REPORT_MESSAGEBOX = 2;
inline constexpr std::uint32_t SCRIPT_REPORT_DEBUG = 3;
inline constexpr std::uint32_t SCRIPT_REPORT_TRACE = 4;
inline constexpr std::uint32_t SCRIPT_REPORT_STAGE_FAILED = 5;

// Report levels.
inline constexpr std::uint32_t SCRIPT_LEVEL_INFO = 1;
inline constexpr std::uint32_t SCRIPT_LEVEL_WARNING = 2;
inline constexpr std::uint32_t SCRIPT_LEVEL_ERROR = 3;

// Engine option 1: write the compiler's listing and show it when a compile fails.
inline constexpr std::uint32_t SCRIPT_OPTION_ERRORFILE = 1;

// Load and run error codes; the code is the row of SCRIPT_ERROR_TABLE.
enum ScriptError : std::uint32_t {
  SCRIPT_OK = 0,
  SCRIPT_ERR_UNKNOWN_OPCODE = 1,
  SCRIPT_ERR_NOT_IMPLEMENTED = 2,
  SCRIPT_ERR_VERSION = 3,
  SCRIPT_ERR_LABELED_OPCODE = 4,
  SCRIPT_ERR_NO_VER = 5,
  SCRIPT_ERR_CODE_SIZE = 6,
  SCRIPT_ERR_FUNCTION_ADDRESS = 7,
  SCRIPT_ERR_JUMP_TARGET = 8,
  SCRIPT_ERR_RUNTIME_FUNCTION = 9,
  SCRIPT_ERR_START_ADDRESS = 10,
  SCRIPT_ERR_GENERAL = 11,
};

struct ScriptErrorRow {
  const char* text;
  std::uint32_t code;
  std::uint32_t level;
};
inline constexpr std::size_t SCRIPT_ERROR_COUNT = 12;
inline constexpr ScriptErrorRow SCRIPT_ERROR_TABLE[SCRIPT_ERROR_COUNT] = {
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


class ScriptReporter {
 public:
  virtual ~ScriptReporter() = default;
  // One report; extra depends on the category (the message box request, the
  // failed stage's text buffer). Answers whether the reporter took it.
  virtual bool Report(std::uint32_t category, const char* text, std::uint32_t level, void* extra) = 0;
  // Whether the texts of debugger-information instructions (SCRIPT_REPORT_DEBUG)
  // are wanted. The machine asks once at the start of each run and, when
  // they are not, passes over those instructions without reporting them. A
  // reporter that drops them while script debugging is off answers false.
  virtual bool WantsDebugTexts() const { return true; }

  // Report(SCRIPT_REPORT_LOG, text, level, nullptr).
  bool Log(std::uint32_t level, const char* text);
  // "'<row text>' reported in context '<context>'" (or "... in unknown
  // context" for a null context) at the row's level; "unknown error" at
  // level 3 for a code outside the table.
  bool ReportError(std::uint32_t code, const char* context);
};

inline bool ScriptReporter::Log(std::uint32_t level, const char* text) {
  return Report(SCRIPT_REPORT_LOG, text, level, nullptr);
}

inline bool ScriptReporter::ReportError(std::uint32_t code, const char* context) {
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
  return Log(row.level, line.c_str());
}
