// The info text box of INFO: the text cut to 199 characters, the caption
// "Information", through the current box.
#include "platform/info_box.h"

#include <gtest/gtest.h>

#include <string>

#include "core_temp_folder.h"
#include "platform/headless_platform.h"

namespace {

TEST(InfoBox, ShowInfoTextCutsTheTextAndUsesTheInformationCaption) {
  CoreTempFolder folder;
  HeadlessPlatform platform(folder.Path(), false);
  ShowInfoText(&platform.view, "Bitte f\xFCllen Sie\r\ndas Feld aus.");
  // The limit itself is tested first: 199 characters pass whole, while 250 lose the last 51.
  ShowInfoText(nullptr, std::string(199, 'a'));
  ShowInfoText(nullptr, std::string(250, 'b'));
  // The explicit length keeps the NUL and "nach" inside the string, so the cut at the NUL is made
  // by ShowInfoText and not by the literal.
  ShowInfoText(nullptr, std::string("vor\0nach", 8));
  // An empty text still shows a box, which makes five calls in all.
  ShowInfoText(nullptr, "");
  const std::vector<InfoBoxCall> calls = platform.infoBox.Calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].text, "Bitte f\xFCllen Sie\r\ndas Feld aus.");
  EXPECT_EQ(calls[0].caption, "Information");
  EXPECT_EQ(calls[0].owner, &platform.view);
  EXPECT_EQ(calls[1].text, std::string(199, 'a'));
  EXPECT_EQ(calls[2].text, std::string(199, 'b'));
  EXPECT_EQ(calls[3].text, "vor");
  EXPECT_EQ(calls[4].text, "");
  EXPECT_TRUE(platform.ui.MessageBoxes().empty());  // not a message box of the recorder
  platform.infoBox.Clear();
  EXPECT_TRUE(platform.infoBox.Calls().empty());
}

TEST(InfoBox, HeadlessPlatformPutsThePreviousBoxBack) {
  InfoBox* before = &CurrentInfoBox();
  {
    // The platform is declared after the folder, so it is destroyed first and puts the previous
    // box back before the folder is removed.
    CoreTempFolder folder;
    HeadlessPlatform platform(folder.Path(), false);
    EXPECT_EQ(&CurrentInfoBox(), &platform.infoBox);
  }
  EXPECT_EQ(&CurrentInfoBox(), before);
}

}  // namespace
