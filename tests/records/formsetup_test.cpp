// The form setup record: defaults of a new form and of a saved form without
// a tag, the stored order of its properties, the validity window (in local
// time, also before 1970) and its export.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "records/form_setup.h"
#include "records/record_io.h"
#include "tests/records/form_record_support.h"
#include "tests/records/records_fixture.h"

using namespace records_fixture;

namespace {

// Takes a form setup through its defaults, its record and its export, and tests the validity
// window in between. Most tests fill a setup, write it to bytes, read these into a second object
// and compare the two. Writing and reading both work out outofvalidity from the two dates and the
// platform clock, so a test has to set the clock before either of them. The function below takes a
// non-const setup because writing changes it.
std::vector<std::uint8_t> Write(FORMSETUP& setup) { return WriteFormRecord(RECORD_ID_FORMSETUP, setup); }

}  // namespace

class FormSetupTest : public RecordsTest {
 protected:
  // A fixed present keeps the validity results independent of the day on which the tests run.
  FormSetupTest() { Platform().clock.SetLocal(2024, 6, 15, 12, 0, 0); }
};

TEST_F(FormSetupTest, ANewFormHasTheDefaultsOfANewForm) {
  FORMSETUP setup;
  EXPECT_EQ(setup.snap, 10u);
  EXPECT_EQ(setup.copyyofs, 10u);
  EXPECT_EQ(setup.bgred, 192);
  EXPECT_EQ(setup.bgblue, 192);
  EXPECT_EQ(setup.formatversion, 18178u);
  EXPECT_STREQ(setup.title, "");
  EXPECT_EQ(setup.fresh, 0);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(setup.invertedtext[i], 0xFF);
  std::strcpy(setup.title, "Antrag");
  setup.fresh = 1;
  setup.scramble = 1;
  setup.snap = 3;
  std::strcpy(setup.copyright, "(c) vorher");
  setup.SetDefaults();
  EXPECT_STREQ(setup.title, "Antrag") << "a new form keeps the title of the one before";
  EXPECT_STREQ(setup.copyright, FORMSETUP_DEFAULT_COPYRIGHT) << "but not its copyright";
  EXPECT_EQ(setup.fresh, 1);
  EXPECT_EQ(setup.scramble, 0u);
  EXPECT_EQ(setup.snap, 10u);
}

TEST_F(FormSetupTest, ASavedFormWithoutTagsReadsTheAbsentDefaults) {
  FORMSETUP setup;
  // These values match no default, so a field that the read leaves alone can be told from one it
  // sets.
  setup.snap = 99;
  setup.copyyofs = 99;
  setup.formatversion = 99;
  std::strcpy(setup.copyright, "alt");
  std::memset(setup.invertedtext, 'i', 64);
  ASSERT_TRUE(Read(setup, RecordBuilder(RECORD_ID_FORMSETUP).Bytes()));
  // An absent tag and a new form do not share all defaults: snap is 0 here but 10 in a new form,
  // while copyyofs is 10 in both.
  EXPECT_EQ(setup.snap, 0u) << "no tag 512: 0, unlike a new form";
  EXPECT_EQ(setup.copyyofs, 10u);
  EXPECT_EQ(setup.formatversion, 0u) << "an old form";
  EXPECT_EQ(setup.bggreen, 192);
  EXPECT_STREQ(setup.copyright, "");
  // Unlike the texts and numbers, these bytes have no default on reading. An object used again
  // keeps those of the form before.
  EXPECT_EQ(setup.invertedtext[0], 'i') << "missing invertedtext leaves the 64 bytes";
  EXPECT_EQ(setup.invertedtext[63], 'i');
}

TEST_F(FormSetupTest, EveryFieldRoundTripsInTheStoredOrder) {
  FORMSETUP in;
  // The values run from 0 to 189. The first is a zero byte, so code that treated the block as a
  // string would stop at once and fail the memcmp below.
  for (int i = 0; i < 64; ++i) in.invertedtext[i] = static_cast<std::uint8_t>(i * 3);
  std::strcpy(in.copyright, "© Amt für Formulare");
  std::strcpy(in.title, "Antrag auf Förderung");
  std::strcpy(in.validfrom, "1.1.2020");
  std::strcpy(in.validto, "31.12.2030");
  in.fresh = 1;
  in.bgred = 1, in.bggreen = 2, in.bgblue = 3;
  in.lmargin = 11, in.rmargin = 12, in.tmargin = 13, in.bmargin = 14, in.landscape = 1, in.snap = 5;
  in.hguide1 = 21, in.hguide4 = 24, in.vguide2 = 32, in.vguide3 = 33;
  // The field is unsigned but holds a signed offset: -20 wraps around when stored and comes back
  // through the cast to int32_t below.
  in.copyxofs = static_cast<std::uint32_t>(-20), in.copyyofs = 30;
  in.xmlexport = 1, in.scramble = 1, in.autospglobalin = 1, in.formatversion = 0x4702, in.creatorversion = 0x4600;
  const std::vector<std::uint8_t> record = Write(in);
  ASSERT_FALSE(record.empty());
  // The tags rise throughout. A property added to the record needs its place in this list as well.
  const std::vector<std::uint16_t> order = {50,  500, 501, 502, 503, 504, 505, 506, 507, 508, 509, 510, 511, 512, 513,
                                            600, 601, 602, 603, 650, 651, 652, 653, 800, 801, 900, 901, 902, 1000, 1002};
  EXPECT_EQ(TagsOf(record), order);

  FORMSETUP out;
  ASSERT_TRUE(Read(out, record));
  EXPECT_EQ(std::memcmp(out.invertedtext, in.invertedtext, 64), 0);
  EXPECT_STREQ(out.copyright, in.copyright);
  EXPECT_STREQ(out.title, in.title);
  EXPECT_STREQ(out.validfrom, in.validfrom);
  EXPECT_STREQ(out.validto, in.validto);
  EXPECT_EQ(out.fresh, 1);
  EXPECT_EQ(out.bgblue, 3);
  EXPECT_EQ(out.bmargin, 14u);
  EXPECT_EQ(out.landscape, 1u);
  EXPECT_EQ(out.snap, 5u);
  EXPECT_EQ(out.hguide4, 24u);
  EXPECT_EQ(out.vguide3, 33u);
  EXPECT_EQ(static_cast<std::int32_t>(out.copyxofs), -20);
  EXPECT_EQ(out.scramble, 1u);
  EXPECT_EQ(out.autospglobalin, 1u);
  EXPECT_EQ(out.creatorversion, 0x4600u);
}

TEST_F(FormSetupTest, TrailingBlanksOfTheDatesDoNotBreakTheRecordWrite) {
  // The dates are trimmed inside Serialize; trimming only after they were
  // measured would write a record shorter than its header says.
  FORMSETUP setup;
  std::strcpy(setup.validfrom, "1.1.2020   ");
  std::strcpy(setup.validto, "31.12.2030 ");
  const std::vector<std::uint8_t> record = Write(setup);
  // Write returns nothing when the encoded size differs from the measured one, so a filled record
  // proves that both passes saw the same trimmed dates.
  ASSERT_FALSE(record.empty());
  FORMSETUP back;
  ASSERT_TRUE(Read(back, record));
  EXPECT_STREQ(back.validfrom, "1.1.2020");
  EXPECT_STREQ(back.validto, "31.12.2030");
}

struct WindowCase {
  const char* name;
  const char* from;
  const char* to;
  int year, month, day, hour, minute, second;  // present local time
  // 1 when the present lies outside the window, 0 when it lies inside.
  std::uint32_t outofvalidity;
};

TEST_F(FormSetupTest, TheValidityWindowRunsFromTheEndOfTheFirstDayToTheEndOfTheLast) {
  // Both limits are the last second of their day. From 15.6.2024, 23:59:58 on that day is still
  // outside and 23:59:59 is inside; as the end date, the same 23:59:59 is the last second inside.
  // The years 20 and 30 mean 1920 and 1930, so 2024 is outside, but 05 means 2005, so 2004 is too
  // early. An open end is not endless: 2101 is outside even without dates.
  const WindowCase cases[] = {
      {"no dates", "", "", 2024, 6, 15, 12, 0, 0, 0},
      {"no dates, 1970", "", "", 1970, 1, 2, 0, 0, 0, 0},
      {"from today, before its end", "15.6.2024", "", 2024, 6, 15, 23, 59, 58, 1},
      {"from today, at its end", "15.6.2024", "", 2024, 6, 15, 23, 59, 59, 0},
      {"to today, at its end", "", "15.6.2024", 2024, 6, 15, 23, 59, 59, 0},
      {"to today, one second later", "", "15.6.2024", 2024, 6, 16, 0, 0, 0, 1},
      {"two-digit years are of the 1900s", "1.1.95", "31.12.99", 1997, 6, 15, 12, 0, 0, 0},
      {"two-digit years, 2024", "1.1.20", "31.12.30", 2024, 6, 15, 12, 0, 0, 1},
      {"one-digit year", "1.1.05", "", 2004, 6, 15, 12, 0, 0, 1},
      {"before 1970, inside", "1.1.1960", "31.12.1965", 1963, 5, 1, 12, 0, 0, 0},
      {"before 1970, after it", "1.1.1960", "31.12.1965", 2024, 6, 15, 12, 0, 0, 1},
      {"after 2038, inside", "1.1.2040", "31.12.2050", 2045, 1, 1, 0, 0, 0, 0},
      {"after 2100", "", "", 2101, 1, 1, 0, 0, 0, 1},
      {"trailing blanks", "15.6.2024  ", "", 2024, 6, 15, 23, 59, 59, 0},
      // Dates CalParse refuses count as an open end; none indexes the month table.
      {"unparsable from", "kein Datum", "", 2024, 6, 15, 12, 0, 0, 0},
      {"month 13", "1.13.2020", "", 2024, 6, 15, 12, 0, 0, 0},
      {"month 0 to", "", "1.0.2000", 2024, 6, 15, 12, 0, 0, 0},
      {"negative month", "1.-5.2020", "", 2024, 6, 15, 12, 0, 0, 0},
      {"one dot", "1.2020", "", 2024, 6, 15, 12, 0, 0, 0},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The clock has to be set before Write, which already computes the validity.
    Platform().clock.SetLocal(c.year, c.month, c.day, c.hour, c.minute, c.second);
    FORMSETUP setup;
    std::strcpy(setup.validfrom, c.from);
    std::strcpy(setup.validto, c.to);
    const std::vector<std::uint8_t> record = Write(setup);
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(setup.outofvalidity, c.outofvalidity) << "after writing";
    FORMSETUP back;
    // 7 is neither of the two results, so the read has to compute the value itself and cannot pass
    // by leaving it alone.
    back.outofvalidity = 7;
    ASSERT_TRUE(Read(back, record));
    EXPECT_EQ(back.outofvalidity, c.outofvalidity) << "after reading";
  }
}

TEST_F(FormSetupTest, TheValidityWindowComparesLocalTimeWithLocalTime) {
  // Five hours east of UTC: at 22:00 local on the last valid day it is 17:00
  // UTC, and at 2:00 local on the next day still 21:00 UTC of the last one.
  Platform().clock.SetUtcOffset(5 * 3600);
  FORMSETUP setup;
  std::strcpy(setup.validto, "15.6.2024");
  Platform().clock.SetLocal(2024, 6, 15, 22, 0, 0);
  // Called directly, without a record, so that only the comparison of the times is tested.
  setup.UpdateValidity(false);
  EXPECT_EQ(setup.outofvalidity, 0u);
  Platform().clock.SetLocal(2024, 6, 16, 2, 0, 0);
  // The field is a stored result: moving the clock does not change it until the method runs again.
  setup.UpdateValidity(false);
  EXPECT_EQ(setup.outofvalidity, 1u) << "the form's dates are local dates";
}

TEST_F(FormSetupTest, ValidityDayEndCountsSecondsBefore1970AsNegative) {
  std::int64_t seconds = 0;
  ASSERT_TRUE(ValidityDayEnd("1.1.1970", &seconds));
  // The last second of the first day: 24 * 3600 - 1.
  EXPECT_EQ(seconds, 86399);
  ASSERT_TRUE(ValidityDayEnd("31.12.1969", &seconds));
  // One second before the epoch. As -1 is a proper time, failure can only be told from the return
  // value.
  EXPECT_EQ(seconds, -1);
  ASSERT_TRUE(ValidityDayEnd("31.12.2100", &seconds));
  // Beyond the range of a signed 32-bit number, so the calculation has to be done in 64 bits.
  EXPECT_EQ(seconds, 4133980799LL);
  seconds = 5;
  EXPECT_FALSE(ValidityDayEnd("32.1.2000", &seconds));
  // A refused date leaves the caller's value as it was.
  EXPECT_EQ(seconds, 5);
}

TEST_F(FormSetupTest, TheExportHasOneChildPerNamedFieldInItsOrder) {
  FORMSETUP setup;
  std::strcpy(setup.title, "T");
  // The margins are numbered in the order of the export, left, top, right, bottom, so a swapped
  // pair would show up in the expected list.
  setup.lmargin = 1, setup.tmargin = 2, setup.rmargin = 3, setup.bmargin = 4;
  setup.copyxofs = static_cast<std::uint32_t>(-5);
  ChildRecorder sink;
  ASSERT_EQ(setup.XmlExchange(0, sink), 1);
  // The export is a selection: the guides, scramble and the version numbers are in the record but
  // not here. The offset set above appears as -5, so its unsigned field is written out as a signed
  // number.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"title", "T"},    {"copyright", ""},  {"fresh", "0"},     {"bgred", "192"},      {"bggreen", "192"},
      {"bgblue", "192"}, {"validfrom", ""},  {"validto", ""},    {"lmargin", "1"},      {"tmargin", "2"},
      {"rmargin", "3"},  {"bmargin", "4"},   {"landscape", "0"}, {"snap", "10"},        {"copyxofs", "-5"},
      {"copyyofs", "10"}, {"autospglobalin", "0"}};
  EXPECT_EQ(sink.children, expected);
  ChildRecorder none;
  // The fields are still filled from above, so an empty result comes from the mode and not from an
  // empty setup.
  setup.XmlExchange(1, none);
  EXPECT_TRUE(none.children.empty()) << "only mode 0 exports";
}
