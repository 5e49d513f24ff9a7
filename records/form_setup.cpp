#include "records/form_setup.h"

#include <cstring>

#include "records/property_table.h"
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
  TAG_HGUIDE2 = 601,
  TAG_HGUIDE3 = 602,
  TAG_HGUIDE4 = 603,
  TAG_VGUIDE1 = 650,
  TAG_VGUIDE2 = 651,
  TAG_VGUIDE3 = 652,
  TAG_VGUIDE4 = 653,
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

namespace {

using P = Prop<FORMSETUP>;

// The record in file order.
constexpr PropertyDesc<FORMSETUP> kProperties[] = {
    P::Bytes<&FORMSETUP::invertedtext>(TAG_INVERTED, FORMSETUP_INVERTED_SIZE),  // absent: unchanged
    P::S4<&FORMSETUP::fresh>(TAG_FRESH, 0).Child("fresh"),
    P::S4<&FORMSETUP::bgred>(TAG_BGRED, 192).Child("bgred"),
    P::S4<&FORMSETUP::bggreen>(TAG_BGGREEN, 192).Child("bggreen"),
    P::S4<&FORMSETUP::bgblue>(TAG_BGBLUE, 192).Child("bgblue"),
    P::String<&FORMSETUP::title>(TAG_TITLE).Child("title"),
    P::String<&FORMSETUP::validfrom>(TAG_VALIDFROM).Child("validfrom"),
    P::String<&FORMSETUP::validto>(TAG_VALIDTO).Child("validto"),
    P::U4<&FORMSETUP::lmargin>(TAG_LMARGIN, 0).Child("lmargin"),
    P::U4<&FORMSETUP::rmargin>(TAG_RMARGIN, 0).Child("rmargin"),
    P::U4<&FORMSETUP::tmargin>(TAG_TMARGIN, 0).Child("tmargin"),
    P::U4<&FORMSETUP::bmargin>(TAG_BMARGIN, 0).Child("bmargin"),
    P::U4<&FORMSETUP::landscape>(TAG_LANDSCAPE, 0).Child("landscape"),
    P::U4<&FORMSETUP::snap>(TAG_SNAP, 0).Child("snap"),  // a new form has 10, a saved one without it 0
    P::String<&FORMSETUP::copyright>(TAG_COPYRIGHT).Child("copyright"),
    P::U4<&FORMSETUP::hguide1>(TAG_HGUIDE1, 0),
    P::U4<&FORMSETUP::hguide2>(TAG_HGUIDE2, 0),
    P::U4<&FORMSETUP::hguide3>(TAG_HGUIDE3, 0),
    P::U4<&FORMSETUP::hguide4>(TAG_HGUIDE4, 0),
    P::U4<&FORMSETUP::vguide1>(TAG_VGUIDE1, 0),
    P::U4<&FORMSETUP::vguide2>(TAG_VGUIDE2, 0),
    P::U4<&FORMSETUP::vguide3>(TAG_VGUIDE3, 0),
    P::U4<&FORMSETUP::vguide4>(TAG_VGUIDE4, 0),
    P::U4<&FORMSETUP::copyxofs>(TAG_COPYXOFS, 0).Child("copyxofs"),
    P::U4<&FORMSETUP::copyyofs>(TAG_COPYYOFS, 10).Child("copyyofs"),
    P::U4<&FORMSETUP::xmlexport>(TAG_XMLEXPORT, 0),
    P::U4<&FORMSETUP::scramble>(TAG_SCRAMBLE, 0),
    P::U4<&FORMSETUP::autospglobalin>(TAG_AUTOSPGLOBALIN, 0).Child("autospglobalin"),
    P::U4<&FORMSETUP::formatversion>(TAG_FORMATVERSION, 0),
    P::U4<&FORMSETUP::creatorversion>(TAG_CREATORVERSION, 0),
};
static_assert(TagsAreUnique(kProperties));

// The export's order of the named fields (title and copyright first, the
// margins left, top, right, bottom).
constexpr std::uint16_t kXmlOrder[] = {
    TAG_TITLE,   TAG_COPYRIGHT, TAG_FRESH,   TAG_BGRED,     TAG_BGGREEN,  TAG_BGBLUE,
    TAG_VALIDFROM, TAG_VALIDTO, TAG_LMARGIN, TAG_TMARGIN,   TAG_RMARGIN,  TAG_BMARGIN,
    TAG_LANDSCAPE, TAG_SNAP,    TAG_COPYXOFS, TAG_COPYYOFS, TAG_AUTOSPGLOBALIN,
};

}  // namespace

int FORMSETUP::Serialize(RecordCodec& codec) {
  // The dates are trimmed before they are measured and written, so that the
  // measure and the write pass see the same lengths, and again after a read.
  TrimRight(validfrom);
  TrimRight(validto);
  SerializeProperties<FORMSETUP>(kProperties, *this, codec);
  UpdateValidity(true);
  return 1;
}

int FORMSETUP::XmlExchange(int mode, XmlSink& sink) {
  XmlExchangeProperties<FORMSETUP>(kProperties, *this, mode, sink, kXmlOrder);
  UpdateValidity(false);
  return 1;
}
