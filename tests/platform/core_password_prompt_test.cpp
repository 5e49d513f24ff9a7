// The password question: scripted answers, Escape as an empty answer, the
// cut to 127 characters, and the wiping helpers.
#include "platform/password_prompt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core_temp_folder.h"
#include "platform/headless_platform.h"

namespace {

class PasswordPromptTest : public ::testing::Test {
 protected:
  // Members are built in the order of declaration, so the folder exists before the platform takes
  // its path, and it outlives the platform at the end.
  PasswordPromptTest() : platform_(folder_.Path(), false) {}

  CoreTempFolder folder_;
  HeadlessPlatform platform_;
  char kept_[128] = {};  // as the kernel keeps the answer
};

TEST_F(PasswordPromptTest, AnswersComeFromTheScriptAndACancelKeepsNothing) {
  // Filling the buffer with a visible letter lets the last loop find any byte that an answer
  // failed to clear.
  std::memset(kept_, 'Z', sizeof kept_);  // what an earlier answer left
  platform_.passwords.QueueAnswer("Geheim");
  platform_.passwords.QueueCancel();
  platform_.passwords.QueueAnswer("");
  EXPECT_TRUE(AskPassword(&platform_.view, kept_, sizeof kept_));
  EXPECT_STREQ(kept_, "Geheim");
  // A cancel answers false and also empties the buffer, so "Geheim" does not stay behind.
  EXPECT_FALSE(AskPassword(&platform_.view, kept_, sizeof kept_));
  EXPECT_STREQ(kept_, "");
  EXPECT_TRUE(AskPassword(nullptr, kept_, sizeof kept_));  // OK on an empty edit
  EXPECT_STREQ(kept_, "");
  EXPECT_FALSE(AskPassword(nullptr, kept_, sizeof kept_));  // the queue is empty: cancel
  EXPECT_EQ(platform_.passwords.Pending(), 0u);

  // The list holds four calls for three queued answers: the cancel from the empty queue is
  // recorded like the others.
  const std::vector<PasswordCall> calls = platform_.passwords.Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].owner, &platform_.view);
  EXPECT_TRUE(calls[0].ok);
  EXPECT_FALSE(calls[1].ok);
  EXPECT_TRUE(calls[2].ok);
  EXPECT_FALSE(calls[3].ok);
  // Nothing of the buffer beyond the answer survives from before.
  for (std::size_t i = 0; i < sizeof kept_; ++i) EXPECT_EQ(kept_[i], '\0') << i;
}

TEST_F(PasswordPromptTest, TheDefaultAnswerServesWhenTheQueueIsEmpty) {
  platform_.passwords.SetDefaultAnswer(true, "immer");
  EXPECT_TRUE(AskPassword(nullptr, kept_, sizeof kept_));
  EXPECT_STREQ(kept_, "immer");
  // A queued answer goes before the default; once it is used up, the default serves again.
  platform_.passwords.QueueCancel();
  EXPECT_FALSE(AskPassword(nullptr, kept_, sizeof kept_));
  EXPECT_TRUE(AskPassword(nullptr, kept_, sizeof kept_));
  // With false as the default, an empty queue means cancel again.
  platform_.passwords.SetDefaultAnswer(false);
  EXPECT_FALSE(AskPassword(nullptr, kept_, sizeof kept_));
}

TEST_F(PasswordPromptTest, AnAnswerIsCutTo127CharactersAndToTheBuffer) {
  // The lengths lie at and beyond the limit: 127 passes whole, 128 loses one character and 500
  // loses 373. The buffer of 128 bytes then has just enough room for the NUL.
  platform_.passwords.QueueAnswer(std::string(127, 'a'));
  platform_.passwords.QueueAnswer(std::string(128, 'b'));
  platform_.passwords.QueueAnswer(std::string(500, 'c'));
  platform_.passwords.QueueAnswer("abcdefgh");
  platform_.passwords.QueueAnswer(std::string("ab\0cd", 5));  // a NUL ends the text
  ASSERT_TRUE(AskPassword(nullptr, kept_, sizeof kept_));
  EXPECT_EQ(std::string(kept_), std::string(127, 'a'));
  ASSERT_TRUE(AskPassword(nullptr, kept_, sizeof kept_));
  EXPECT_EQ(std::string(kept_), std::string(127, 'b'));
  ASSERT_TRUE(AskPassword(nullptr, kept_, sizeof kept_));
  EXPECT_EQ(std::string(kept_), std::string(127, 'c'));
  // Five bytes hold four characters and the NUL, so "abcdefgh" becomes "abcd"; the smaller of
  // limit and buffer decides.
  char small[5];
  ASSERT_TRUE(AskPassword(nullptr, small, sizeof small));
  EXPECT_STREQ(small, "abcd");
  ASSERT_TRUE(AskPassword(nullptr, kept_, sizeof kept_));
  EXPECT_STREQ(kept_, "ab");
  // Without a buffer, or with size 0, there is no place even for a NUL, so the question counts as
  // not answered.
  EXPECT_FALSE(AskPassword(nullptr, nullptr, 10));
  EXPECT_FALSE(AskPassword(nullptr, kept_, 0));
}

TEST_F(PasswordPromptTest, HeadlessPlatformInstallsTheRecorderAndPutsThePreviousBack) {
  EXPECT_EQ(&CurrentPasswordPrompt(), &platform_.passwords);
  {
    CoreTempFolder other;
    // Platforms can be nested: the inner one puts its recorder in place and gives the outer one
    // back when the block ends.
    HeadlessPlatform inner(other.Path(), false);
    EXPECT_EQ(&CurrentPasswordPrompt(), &inner.passwords);
  }
  EXPECT_EQ(&CurrentPasswordPrompt(), &platform_.passwords);
}

TEST(Secret, WipingClearsTheWholeBuffer) {
  std::string text(40, 's');
  // Cutting to 3 writes a NUL at index 3 but leaves the 36 letters at 4 to 39 in memory. A wipe
  // that went by the length would miss them.
  text.resize(3);  // the tail beyond the length still holds 's'
  const char* buffer = text.data();
  // Pointer and capacity are noted before the wipe, so the loop checks the very memory that held
  // the secret.
  const std::size_t capacity = text.capacity();
  WipeSecret(text);
  EXPECT_TRUE(text.empty());
  ASSERT_EQ(text.data(), buffer);  // wiped in place, not reallocated
  for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(buffer[i], '\0') << i;

  // A text this short usually lives in the string object itself, which is a different place to
  // wipe from the heap buffer above.
  std::string shortText = "pin";  // inside the object
  WipeSecret(shortText);
  EXPECT_EQ(shortText.data()[0], '\0');
  EXPECT_EQ(shortText.data()[1], '\0');

  char block[8] = {'1', '2', '3', '4', '5', '6', '7', '\0'};
  WipeSecretBuffer(block, sizeof block);
  for (char c : block) EXPECT_EQ(c, '\0');
  WipeSecret(nullptr, 10);  // nothing to do
}

TEST(Secret, SecretsCompareExactlyAndCaseSensitively) {
  EXPECT_TRUE(SecretsEqual("Geheim", "Geheim"));
  EXPECT_FALSE(SecretsEqual("Geheim", "geheim"));
  EXPECT_FALSE(SecretsEqual("Geheim", "Geheim "));
  EXPECT_FALSE(SecretsEqual("Gehei", "Geheim"));
  EXPECT_FALSE(SecretsEqual("", "x"));
  EXPECT_TRUE(SecretsEqual("", ""));
  // The lengths are compared too: a comparison that stopped at the NUL would take these two as
  // equal.
  EXPECT_FALSE(SecretsEqual(std::string_view("a\0", 2), "a"));
}

TEST(Secret, SecretTextKeepsAtMostItsCapacityAndWipesOnReplace) {
  // The capacity counts characters; the NUL has room of its own, so four letters still fit.
  SecretText<4> secret;
  secret.Assign("abcdef");
  EXPECT_EQ(secret.view(), "abcd");
  secret.Assign("x");
  EXPECT_EQ(secret.view(), "x");
  // Five bytes are read past the first NUL to show that "bcd" of the earlier text is gone, not
  // just hidden behind a shorter length.
  EXPECT_EQ(std::string(secret.c_str(), 5), std::string("x\0\0\0\0", 5));
  secret.Wipe();
  EXPECT_TRUE(secret.empty());
}

}  // namespace
