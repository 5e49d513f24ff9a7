// The named-value store and its handler.
#include <cstring>
#include <string>

#include "kernel/exports.h"
#include "tests/kernel/kernel_test_helpers.h"

namespace {

// Drives the store of named values through commands to H_RMO: set, push, get, expand and clear.
// Reading a value yields a text handle that the store caches and keeps owning, so callers copy the
// text and do not free the handle. The clock is fixed before the view starts, because the date in
// SYSDAT is taken at that moment.
class NamedValuesTest : public KernelBusFixture {
 protected:
  NamedValuesTest() {
    platform().clock.SetLocal(2024, 3, 1, 12, 0, 0);
    StartView();  // CM_CONSTRUCT sets SYSDAT
  }
  Word Set(const char* name, const char* text, Word cmd = CM_SETVAR) {
    return SendCommand(0, H_RMO(), cmd, reinterpret_cast<Word>(name), reinterpret_cast<Word>(text), 0);
  }
  std::string Get(const char* name) {
    const Word handle = SendCommand(0, H_RMO(), CM_GETVAR, reinterpret_cast<Word>(name), 0, 0);
    if (handle == 0) return "<none>";
    char text[256];
    GlobToStr(text, static_cast<GlobalHandle>(handle), 0, sizeof text);
    return text;
  }
  // Expands into a buffer prefilled with '#', so a missing terminator would show in the result. A
  // capacity of 0 leaves the limit to the handler.
  std::string Expand(const char* text, Word capacity = 0) {
    char buffer[512];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(SendCommand(0, H_RMO(), CM_EXPANDVARS, reinterpret_cast<Word>(text),
                          reinterpret_cast<Word>(buffer), capacity),
              1);
    return buffer;
  }
};

TEST_F(NamedValuesTest, ASecondSetReplacesTheValueAndInvalidatesTheOldHandle) {
  EXPECT_EQ(Set("Name", "Anna"), 1);
  const Word first = SendCommand(0, H_RMO(), CM_GETVAR, reinterpret_cast<Word>("Name"), 0, 0);
  // A second read hands out the same handle instead of making a new one, and it stays valid until
  // the value is set again.
  EXPECT_EQ(SendCommand(0, H_RMO(), CM_GETVAR, reinterpret_cast<Word>("Name"), 0, 0), first);
  EXPECT_EQ(Set("Name", "Berta"), 1);
  EXPECT_EQ(Get("Name"), "Berta");
  EXPECT_FALSE(GmIsValid(static_cast<GlobalHandle>(first), HandleKind::Text));
  EXPECT_EQ(Get("Unbekannt"), "<none>");
  EXPECT_EQ(Set(nullptr, "x"), 0);
  EXPECT_EQ(Set("x", nullptr), 0);
}

TEST_F(NamedValuesTest, APushedValueShadowsTheOlderOne) {
  Set("Ort", "Bonn");
  EXPECT_EQ(Set("Ort", "Rom", CM_PUSHVAR), 1);
  EXPECT_EQ(Get("Ort"), "Rom");
  EXPECT_EQ(Set(nullptr, "Rom", CM_PUSHVAR), 0);
}

TEST_F(NamedValuesTest, ExpandingPutsTodaysDateAndDropsUnknownNames) {
  EXPECT_EQ(Get("SYSDAT"), "01.03.2024");
  Set("A", "5");
  EXPECT_EQ(Expand("Am @SYSDAT@: @A@ EUR @B@!"), "Am 01.03.2024: 5 EUR !");
}

TEST_F(NamedValuesTest, ExpandVarsWritesNoMoreThanItsDestinationHolds) {
  Set("Lang", std::string(600, 'x').c_str());
  char buffer[64];
  std::memset(buffer, '#', sizeof buffer);
  SendCommand(0, H_RMO(), CM_EXPANDVARS, reinterpret_cast<Word>("@Lang@"),
              reinterpret_cast<Word>(buffer), 10);
  // A capacity of 10 counts the terminator, so 9 of the 600 characters arrive.
  EXPECT_STREQ(buffer, "xxxxxxxxx");
  EXPECT_EQ(buffer[10], '#');  // nothing written past the capacity
  // Without a capacity the objects' 200-character work buffer is assumed.
  EXPECT_EQ(Expand("@Lang@"), std::string(199, 'x'));
}

TEST_F(NamedValuesTest, ClearVarsLeavesExactlySysdat) {
  Set("A", "1");
  Set("B", "2");
  EXPECT_EQ(SendCommand(0, H_RMO(), CM_CLEARVARS, 0, 0, 0), RC_HANDLED);
  int entries = 0;
  // Counts the list itself, because a lookup by name could not reveal leftover or duplicate
  // entries.
  for (auto* e = kernel().globVars.GetHead(); e != nullptr; e = e->next) ++entries;
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(Get("SYSDAT"), "01.03.2024");
  EXPECT_EQ(Get("A"), "<none>");
  EXPECT_EQ(SendCommand(0, H_RMO(), CM_RESET, 0, 0, 0), RC_UNKNOWN);
}

TEST_F(NamedValuesTest, TheStoreFreesEveryCachedHandleWithTheKernel) {
  Set("A", "1");
  Get("A");
  Get("SYSDAT");
  const auto freesBefore = GlobFreeCount();
  RestartKernel("");
  // A and SYSDAT were each read once, so two handles are cached and both must be freed with the
  // old kernel.
  EXPECT_EQ(GlobFreeCount() - freesBefore, 2u);
}

}  // namespace
