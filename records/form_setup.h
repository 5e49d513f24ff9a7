#pragma once
// The form setup record (id 2000): title, copyright, background colour,
// validity window, margins, orientation, snap grid, guide lines, copy
// offsets, export and scramble permissions and the form's version words.
// The kernel holds one as a member; nothing here depends on the kernel.
#include <cstdint>

#include "records/form_record.h"

// Form-format version a form is saved with.
inline constexpr std::uint32_t FORMAT_VERSION = 0x4702;  // 18178

inline constexpr std::size_t FORMSETUP_INVERTED_SIZE = 64;

// The copyright text a new form starts with (no text is defined: empty). A
// saved form without the copyright property reads it as empty.
extern const char* const FORMSETUP_DEFAULT_COPYRIGHT;

class FORMSETUP : public FormRecordC {
 public:
  // title empty, fresh 0, then SetDefaults.
  FORMSETUP();

  // The values of a new form (title and fresh are kept): invertedtext 64 x
  // 0xFF, default copyright, colour 192/192/192, no validity dates, margins 0,
  // portrait, no guides, snap 10, formatversion FORMAT_VERSION, creator 0,
  // copy offsets 0/10, xmlexport, scramble, outofvalidity, autospglobalin 0.
  void SetDefaults();

  // The record's properties in file order (tags 50, 500-512, 513 copyright,
  // 600-603, 650-653, 800, 801, 900-902, 1000, 1002), from the record's
  // property table (form_setup.cpp). Trailing blanks of the
  // dates are removed before they are measured or written and after a read;
  // right after the dates outofvalidity is recomputed, in every mode.
  // Absent tags read as 0 / empty, except bg colour 192, copyyofs 10 and the
  // invertedtext, which stays as it was. Answers 1.
  int Serialize(RecordCodec& codec) override;

  // Mode 0: the named fields as child elements (title, copyright, fresh,
  // bgred, bggreen, bgblue, validfrom, validto, lmargin, tmargin, rmargin,
  // bmargin, landscape, snap, copyxofs, copyyofs, autospglobalin); then
  // recomputes outofvalidity. Answers 1.
  int XmlExchange(int mode, XmlSink& sink);

  // outofvalidity := 0 when the present local moment (the platform clock's
  // local time) lies within the window
  // (from the end, 23:59:59, of validfrom's day to the end of validto's day;
  // an empty date is 1.1.1970 or 31.12.2100), else 1. Local time is compared
  // with local time in 64-bit seconds, so dates before 1970 and after 2038
  // work. A date that CalParse refuses counts as an open end, like an empty
  // one. trimDates removes trailing blanks from
  // validfrom and validto first.
  void UpdateValidity(bool trimDates);

  std::uint8_t invertedtext[FORMSETUP_INVERTED_SIZE + 1] = {};
  char copyright[256] = {};
  std::int32_t fresh = 0;
  std::int32_t bgred = 192;
  std::int32_t bggreen = 192;
  std::int32_t bgblue = 192;
  char title[256] = {};
  char validfrom[32] = {};
  char validto[32] = {};
  std::uint32_t lmargin = 0;
  std::uint32_t rmargin = 0;
  std::uint32_t tmargin = 0;
  std::uint32_t bmargin = 0;
  std::uint32_t landscape = 0;
  std::uint32_t hguide1 = 0, hguide2 = 0, hguide3 = 0, hguide4 = 0;
  std::uint32_t vguide1 = 0, vguide2 = 0, vguide3 = 0, vguide4 = 0;
  std::uint32_t snap = 10;
  std::uint32_t formatversion = FORMAT_VERSION;
  std::uint32_t creatorversion = 0;
  std::uint32_t copyxofs = 0;
  std::uint32_t copyyofs = 10;
  std::uint32_t xmlexport = 0;
  std::uint32_t scramble = 0;
  std::uint32_t outofvalidity = 0;  // not stored
  std::uint32_t autospglobalin = 0;
};

// Seconds from 1.1.1970 0:00 to the end (23:59:59) of a German date "d.m.y"
// as the window counts it (64-bit, negative before 1970). False when
// CalParse (mode 2) refuses the text (*seconds untouched).
bool ValidityDayEnd(const char* germanDate, std::int64_t* seconds);
