/*
 * Checks how StringDictionary stores, finds, hashes and expands text, using its public calls
 * alone. Each test builds its own dictionary, so nothing carries over from one to the next. A
 * small subclass overrides the two handle hooks and records which cached handles the dictionary
 * gives back when a value is replaced or the list is emptied.
 */
#include "foundation/string_dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int CountEntries(const StringDictionary& dictionary) {
  int n = 0;
  for (auto* e = dictionary.Head(); e; e = e->next) ++n;
  return n;
}

TEST(StringDictionaryTest, SetReplacesTheValueOfAnExistingKey) {
  StringDictionary dictionary;
  dictionary.Set("A", "1");
  dictionary.Set("A", "2");
  char value[8];
  EXPECT_STREQ(dictionary.GetValue("A", value, sizeof value), "2");
  EXPECT_EQ(CountEntries(dictionary), 1);
  EXPECT_EQ(dictionary.Set(nullptr, "x"), 0);
  EXPECT_EQ(dictionary.Set("x", nullptr), 0);
}

TEST(StringDictionaryTest, AddKeepsDuplicatesAndTheHeadEntryWins) {
  StringDictionary dictionary;
  dictionary.Add("A", "1", 1);
  dictionary.Add("B", "b", 1);
  // A last argument of 0 puts the entry at the head and 1 at the tail, so the list is now A=2,
  // A=1, B=b and a lookup meets the newer A first.
  dictionary.Add("A", "2", 0);
  char value[8];
  EXPECT_STREQ(dictionary.GetValue("A", value, sizeof value), "2");
  EXPECT_EQ(CountEntries(dictionary), 3);
  EXPECT_EQ(dictionary.Head()->next->key, "A");  // the first A, then B at the tail
  EXPECT_EQ(dictionary.Head()->next->next->key, "B");
  // The search includes the entry it starts from: that entry is itself the match.
  auto* second = dictionary.Find(dictionary.Head()->next, "A");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->value, "1");
}

TEST(StringDictionaryTest, KeysAreCaseSensitiveAndValuesCutToTheSize) {
  StringDictionary dictionary;
  dictionary.Set("key", "abcd");
  char value[8] = "x";
  EXPECT_EQ(dictionary.GetValue("KEY", value, sizeof value), nullptr);
  // The size counts the terminator, so 3 leaves room for two characters.
  EXPECT_STREQ(dictionary.GetValue("key", value, 3), "ab");
  EXPECT_EQ(dictionary.GetValue(nullptr, value, sizeof value), nullptr);
}

TEST(StringDictionaryTest, HashSumsTheFirst64CharactersAsSignedBytes) {
  EXPECT_EQ(StringDictionary::Hash(nullptr), 0u);
  EXPECT_EQ(StringDictionary::Hash("AB"), 65u + 66u);
  // As a signed byte 0xe4 is -28, so the sum is 37; read as unsigned it would be 293.
  EXPECT_EQ(StringDictionary::Hash("A\xe4"), static_cast<std::uint32_t>(65 - 28));
  EXPECT_EQ(StringDictionary::Hash(std::string(100, 'a').c_str()), 64u * 'a');
}

TEST(StringDictionaryTest, ExpandReplacesKeysBetweenAtSigns) {
  StringDictionary dictionary;
  dictionary.Set("A", "5");
  dictionary.Set("LONG", "a much longer value");
  struct ExpandCase {
    std::string text;
    // 1 leaves an unknown key in place with its at signs, 0 drops key and signs.
    int keep;
    std::string result;
  };
  // In the last case the key of exactly 2000 characters is still closed by the next at sign. A is
  // then plain text, and the final at sign opens an empty key that comes out as two signs.
  const std::vector<ExpandCase> cases = {
      {"Sum: @A@ EUR", 0, "Sum: 5 EUR"},
      {"@B@", 1, "@B@"},
      {"@B@", 0, ""},
      {"mail@host", 0, "mail@host@"},
      {"a@@b", 1, "a@@b"},
      {"a@@b", 0, "ab"},
      {"@A@@A@", 0, "55"},
      {"", 1, ""},
      {"@LONG@!", 0, "a much longer value!"},
      // After 2000 key characters without a closing '@' the scan goes on after them.
      {"@" + std::string(2001, 'k') + "@A@", 0, "@" + std::string(2000, 'k') + "@k5"},
      {"@" + std::string(2000, 'k') + "@A@", 1, "@" + std::string(2000, 'k') + "@A@@"},
  };
  for (const ExpandCase& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    std::vector<char> out(2200);
    EXPECT_EQ(dictionary.Expand(c.text.c_str(), out.data(), out.size(), c.keep), 1);
    EXPECT_EQ(std::string(out.data()), c.result);
  }
}

TEST(StringDictionaryTest, ExpansionIsBoundedByTheDestinationsCapacity) {
  StringDictionary dictionary;
  dictionary.Set("V", std::string(500, 'v').c_str());
  char out[16];
  std::fill(std::begin(out), std::end(out), '#');
  char guard[8] = "guard";
  EXPECT_EQ(dictionary.Expand("x@V@y", out, sizeof out, 0), 0);
  EXPECT_EQ(std::string(out), "x" + std::string(14, 'v'));
  EXPECT_STREQ(guard, "guard");
  EXPECT_EQ(dictionary.Expand("@unclosed", out, 5, 1), 0);
  EXPECT_STREQ(out, "@unc");
}

class HandleDictionary : public StringDictionary {
 public:
  // Clear must run here: once the base destructor runs, virtual calls no longer reach this class
  // and freed is already destroyed.
  ~HandleDictionary() override { Clear(); }
  std::vector<std::uint32_t> freed;

 protected:
  std::uint32_t GetValueHandle(const char*) override { return 0; }
  void FreeValueHandle(std::uint32_t handle) override { freed.push_back(handle); }
};

TEST(StringDictionaryTest, CachedHandlesAreFreedOnSetAndClear) {
  HandleDictionary dictionary;
  dictionary.Set("A", "1");
  dictionary.Set("B", "2");
  dictionary.Find("A")->cachedHandle = 11;
  dictionary.Find("B")->cachedHandle = 22;
  dictionary.Set("A", "3");
  EXPECT_EQ(dictionary.freed, std::vector<std::uint32_t>{11});
  EXPECT_EQ(dictionary.Find("A")->cachedHandle, 0u);
  dictionary.Clear();
  // Set zeroed the handle of A after freeing it, so Clear adds only 22 and 11 is not freed twice.
  EXPECT_EQ(dictionary.freed, (std::vector<std::uint32_t>{11, 22}));
  EXPECT_EQ(dictionary.Head(), nullptr);
}

}  // namespace
