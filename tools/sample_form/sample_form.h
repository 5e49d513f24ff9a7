#pragma once
// The sample form "Antrag auf Musterleistung": two pages that show every
// object kind of the program with German texts, input checks, a combo
// field, check boxes in a radio group, alternative texts (one behind a
// password), a calculator that sums two amounts, buttons that turn the page
// and open a document, lines, rectangles, info buttons and the form's
// script.
//
// The form is described by a table of objects (sample_form_table.cpp), each
// row a kind, a page, a rectangle, a name, a type, flags and the kind's own
// properties. The writer makes every row a record, lets the kernel create
// the object from it (so the kind reads it as it reads a form file) and
// saves the form through the program's own form writer (CM_SAVEPAGE).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "records/record_format.h"

class QKernelC;

namespace sample_form {

inline constexpr const char* kFormFile = "musterantrag.quo";
inline constexpr const char* kDocumentFile = "hinweise.txt";  // opened by a button
inline constexpr const char* kSettingsFile = "quoll.ini";

// The page background (a light paper tone) and the title.
inline constexpr std::int32_t kPaperRed = 252, kPaperGreen = 250, kPaperBlue = 240;
inline constexpr const char* kTitle = "Antrag auf Musterleistung";
// The form setup's creator version: above 0x4501 the line pens scale with
// the zoom (in print too).
inline constexpr std::uint32_t kCreatorVersion = 0x4600;
// Where the form is sent: the receiving server on this computer.
inline constexpr const char* kTransponder = "localhost";
inline constexpr const char* kProcess = "musterantrag";

// One property of a row beyond the five every kind stores (rect, page,
// name, type, flags): a number (PROP_S4), a string (PROP_S1) or a text
// blob (PROP_BLOB with its NUL).
struct Property {
  enum class Type { Number, String, Text };
  std::uint16_t tag = 0;
  Type type = Type::Number;
  std::int32_t number = 0;
  std::string text;
};

struct ObjectRow {
  int kind = 0;
  int page = 0;
  RecordRect rect;
  std::string name;
  std::uint32_t type = 0;
  std::uint32_t flags = 0;
  std::vector<Property> properties;
};

// The rows of the form, page 0 first; ids follow the order of the rows.
const std::vector<ObjectRow>& Rows();
// The form's font list (descriptions of the font numbers 0, 1, ...).
std::span<const char* const> Fonts();
// The text of the document the "Hinweise" button opens (UTF-8, for the
// desktop's text viewer).
const char* DocumentText();

// The record of a row as a form file holds it (plain body).
std::vector<std::uint8_t> RecordOf(const ObjectRow& row);

// Makes the sample form in the running kernel (handlers installed, kinds
// registered): a new form with the sample's setup and font list and one
// object per row, made from the row's record. A row of a kind that has a
// class must come back unchanged from the kind's own record: every property
// of the row with its type and value. Answers "" or what did not.
std::string BuildSampleForm(QKernelC& kernel);

// BuildSampleForm, then saves the form as folder/musterantrag.quo with the
// form writer and writes folder/hinweise.txt. Answers "" or the failure.
std::string WriteSampleForm(QKernelC& kernel, const std::string& folder);

// Writes folder/quoll.ini with STARTFORM naming the sample form, unless the
// folder has a quoll.ini already (that one is left as it is). Answers ""
// or the failure.
std::string WriteStartSettings(const std::string& folder);

}  // namespace sample_form
