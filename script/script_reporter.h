#pragma once
// How every stage of the script engine reports: log lines, message boxes,
// debugger texts and failed stages go through one interface that the
// kernel's script host implements. The load and run error codes 0 to 11 are
// printed from one table.
#include <cstddef>
#include <cstdint>

// Size of each text buffer of the engine and the default of every segment
// limit of a loaded program.
inline constexpr std::size_t SCRIPT_TEXT_MAX = 2000000;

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
extern const ScriptErrorRow SCRIPT_ERROR_TABLE[SCRIPT_ERROR_COUNT];

class ScriptReporter {
 public:
  virtual ~ScriptReporter() = default;
  // One report; extra depends on the category (the message box request, the
  // failed stage's text buffer). Answers whether the reporter took it.
  virtual bool Report(std::uint32_t category, const char* text, std::uint32_t level, void* extra) = 0;

  // Report(SCRIPT_REPORT_LOG, text, level, nullptr).
  bool Log(std::uint32_t level, const char* text);
  // "'<row text>' reported in context '<context>'" (or "... in unknown
  // context" for a null context) at the row's level; "unknown error" at
  // level 3 for a code outside the table.
  bool ReportError(std::uint32_t code, const char* context);
};
