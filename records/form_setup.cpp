#include "records/form_setup.h"

#include <cstring>

#include "records/record_io.h"
#include "foundation/calendar.h"
#include "foundation/text_helpers.h"
#include "platform/clock.h"

const char* const FORMSETUP_DEFAULT_COPYRIGHT = "";

namespace {

// Tags of the record, in file order.
enum : std::uint16_t {
  TAG_INVERTED = 50,
  TAG_FRESH = 500,
  TAG_BGRED = 501,
  TAG_BGGREEN = 502,
  TAG_BGBLUE = 503,
  TAG_TITLE = 504,
  TAG_VALIDFROM = 505,
  TAG_VALIDTO = 506,
  TAG_LMARGIN = 507,
  TAG_RMARGIN = 508,
  TAG_TMARGIN = 509,
  TAG_BMARGIN = 510,
  TAG_LANDSCAPE = 511,
  TAG_SNAP = 512,
  TAG_COPYRIGHT = 513,  // the copyright text, stored right after the snap grid
  TAG_HGUIDE1 = 600,
  TAG_VGUIDE1 = 650,
  TAG_COPYXOFS = 800,
  TAG_COPYYOFS = 801,
  TAG_XMLEXPORT = 900,
  TAG_SCRAMBLE = 901,
  TAG_AUTOSPGLOBALIN = 902,
  TAG_FORMATVERSION = 1000,
  TAG_CREATORVERSION = 1002,
};

constexpr const char* kOpenFrom = "1.1.1970";
constexpr const char* kOpenTo = "31.12.2100";

// Seconds of the present local wall-clock time from 1.1.1970 0:00, computed
// the same way as the window's ends, so the offset and the time zone cancel.
std::int64_t LocalNowSeconds() {
  CalDate date;
  CalNow(date);
  return CalTimeStamp(date) - CAL_STAMP_OFFSET;
}

// The end of the window's day for a date field: an empty or unreadable date
// is the open end.
std::int64_t WindowEnd(const char* field, const char* open) {
  std::int64_t seconds = 0;
  if (field[0] != '\0' && ValidityDayEnd(field, &seconds)) return seconds;
  ValidityDayEnd(open, &seconds);
  return seconds;
}

}  // namespace

bool ValidityDayEnd(const char* germanDate, std::int64_t* seconds) {
  if (germanDate == nullptr) return false;
  CalDate date;
  if (!CalParse(date, germanDate, 2)) return false;
  date.hour = 23;
  date.minute = 59;
  date.second = 59;
  *seconds = CalTimeStamp(date) - CAL_STAMP_OFFSET;
  return true;
}

FORMSETUP::FORMSETUP() {
  title[0] = '\0';
  fresh = 0;
  SetDefaults();
}

void FORMSETUP::SetDefaults() {
  std::memset(invertedtext, 0xFF, FORMSETUP_INVERTED_SIZE);
  invertedtext[FORMSETUP_INVERTED_SIZE] = 0;
  StrCopyBounded(copyright, FORMSETUP_DEFAULT_COPYRIGHT, sizeof copyright);
  bgred = bggreen = bgblue = 192;
  validfrom[0] = validto[0] = '\0';
  lmargin = rmargin = tmargin = bmargin = 0;
  landscape = 0;
  hguide1 = hguide2 = hguide3 = hguide4 = 0;
  vguide1 = vguide2 = vguide3 = vguide4 = 0;
  snap = 10;
  formatversion = FORMAT_VERSION;
  creatorversion = 0;
  copyxofs = 0;
  copyyofs = 10;
  xmlexport = 0;
  scramble = 0;
  outofvalidity = 0;
  autospglobalin = 0;
}

void FORMSETUP::UpdateValidity(bool trimDates) {
  if (trimDates) {
    TrimRight(validfrom);
    TrimRight(validto);
  }
  const std::int64_t from = WindowEnd(validfrom, kOpenFrom);
  const std::int64_t to = WindowEnd(validto, kOpenTo);
  const std::int64_t now = LocalNowSeconds();
  outofvalidity = (from <= now && now <= to) ? 0 : 1;
}

int FORMSETUP::Serialize(int mode) {
  SerializeBytes(mode, TAG_INVERTED, invertedtext, FORMSETUP_INVERTED_SIZE, nullptr);
  SerializeS4(mode, TAG_FRESH, &fresh, 0);
  SerializeS4(mode, TAG_BGRED, &bgred, 192);
  SerializeS4(mode, TAG_BGGREEN, &bggreen, 192);
  SerializeS4(mode, TAG_BGBLUE, &bgblue, 192);
  SerializeString(mode, TAG_TITLE, title, "");
  // The dates are trimmed before they are measured and written, so that the
  // measure and the write pass see the same lengths, and again after a read.
  TrimRight(validfrom);
  TrimRight(validto);
  SerializeString(mode, TAG_VALIDFROM, validfrom, "");
  SerializeString(mode, TAG_VALIDTO, validto, "");
  UpdateValidity(true);
  SerializeU4(mode, TAG_LMARGIN, &lmargin, 0);
  SerializeU4(mode, TAG_RMARGIN, &rmargin, 0);
  SerializeU4(mode, TAG_TMARGIN, &tmargin, 0);
  SerializeU4(mode, TAG_BMARGIN, &bmargin, 0);
  SerializeU4(mode, TAG_LANDSCAPE, &landscape, 0);
  SerializeU4(mode, TAG_SNAP, &snap, 0);
  SerializeString(mode, TAG_COPYRIGHT, copyright, "");
  std::uint32_t* hguides[4] = {&hguide1, &hguide2, &hguide3, &hguide4};
  std::uint32_t* vguides[4] = {&vguide1, &vguide2, &vguide3, &vguide4};
  for (int i = 0; i < 4; ++i) SerializeU4(mode, static_cast<std::uint16_t>(TAG_HGUIDE1 + i), hguides[i], 0);
  for (int i = 0; i < 4; ++i) SerializeU4(mode, static_cast<std::uint16_t>(TAG_VGUIDE1 + i), vguides[i], 0);
  SerializeU4(mode, TAG_COPYXOFS, &copyxofs, 0);
  SerializeU4(mode, TAG_COPYYOFS, &copyyofs, 10);
  SerializeU4(mode, TAG_XMLEXPORT, &xmlexport, 0);
  SerializeU4(mode, TAG_SCRAMBLE, &scramble, 0);
  SerializeU4(mode, TAG_AUTOSPGLOBALIN, &autospglobalin, 0);
  SerializeU4(mode, TAG_FORMATVERSION, &formatversion, 0);
  SerializeU4(mode, TAG_CREATORVERSION, &creatorversion, 0);
  return 1;
}

int FORMSETUP::XmlExchange(int mode, XmlChildSink& sink) {
  sink.ChildString("title", mode, title);
  sink.ChildString("copyright", mode, copyright);
  sink.ChildS4("fresh", mode, fresh);
  sink.ChildS4("bgred", mode, bgred);
  sink.ChildS4("bggreen", mode, bggreen);
  sink.ChildS4("bgblue", mode, bgblue);
  sink.ChildString("validfrom", mode, validfrom);
  sink.ChildString("validto", mode, validto);
  sink.ChildU4("lmargin", mode, lmargin);
  sink.ChildU4("tmargin", mode, tmargin);
  sink.ChildU4("rmargin", mode, rmargin);
  sink.ChildU4("bmargin", mode, bmargin);
  sink.ChildU4("landscape", mode, landscape);
  sink.ChildU4("snap", mode, snap);
  sink.ChildU4("copyxofs", mode, copyxofs);
  sink.ChildU4("copyyofs", mode, copyyofs);
  sink.ChildU4("autospglobalin", mode, autospglobalin);
  UpdateValidity(false);
  return 1;
}
