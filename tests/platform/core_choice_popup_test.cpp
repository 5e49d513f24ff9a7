// The list choice service: item lists split into entries, the scripted
// popup of the headless runs, the current implementation.
#include "platform/choice_popup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ChoiceList, EntriesSplitAtTheAtSignWithDisplayBeforeAndValueAfterTheDollar) {
  const struct {
    const char* list;
    std::vector<std::pair<std::string, std::string>> entries;  // display, value
  } cases[] = {
      {"Berlin$B@Hamburg$HH@Bremen", {{"Berlin", "B"}, {"Hamburg", "HH"}, {"Bremen", ""}}},
      {"", {}},
      {" ", {{" ", ""}}},
      {"a@", {{"a", ""}}},                       // no field starts at the end
      {"a@@b", {{"a", ""}, {"", ""}, {"b", ""}}},  // an empty field in the middle counts
      {"@", {{"", ""}}},
      {"Name$Wert$Rest", {{"Name", "Wert"}}},    // the value ends at a second "$"
      {"$nur", {{"", "nur"}}},
      {"M\xFC" "nchen$M\xDC", {{"M\xFC" "nchen", "M\xDC"}}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, std::string>> got;
    for (const ChoiceEntry& e : ParseChoiceList(c.list)) got.emplace_back(e.display, e.value);
    EXPECT_EQ(got, c.entries) << '"' << c.list << '"';
  }
}

TEST(ChoiceList, AValueLongerThanTheLimitIsCut) {
  const std::string list = "x$" + std::string(300, 'v') + "@y$w";
  const std::vector<ChoiceEntry> entries = ParseChoiceList(list);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].value, std::string(CHOICE_VALUE_MAX, 'v'));
  EXPECT_EQ(entries[1].value, "w");
}

ChoiceRequest RequestOf(std::vector<std::string> items) {
  ChoiceRequest request;
  request.title = "Auswahl";
  request.items = std::move(items);
  request.anchor = {10, 20, 110, 38};
  return request;
}

TEST(ScriptedChoicePopup, AnswersFromItsScriptInOrderAndRecordsEachRequest) {
  ScriptedChoicePopup popup;
  popup.QueueIndex(1);
  popup.QueueItem("Bremen");
  popup.QueueCancel();
  popup.QueueIndex(7);        // outside the list
  popup.QueueItem("Hamburg"); // the list of that request has no such item
  const ChoiceRequest three = RequestOf({"Berlin", "Hamburg", "Bremen"});
  EXPECT_EQ(popup.Choose(three), 1);
  EXPECT_EQ(popup.Choose(three), 2);
  EXPECT_EQ(popup.Choose(three), CHOICE_CANCELLED);
  EXPECT_EQ(popup.Choose(three), CHOICE_CANCELLED);
  EXPECT_EQ(popup.Choose(RequestOf({"Berlin"})), CHOICE_CANCELLED);
  EXPECT_EQ(popup.Choose(three), CHOICE_CANCELLED);  // the script is used up
  const std::vector<ChoiceRequest> requests = popup.Requests();
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_EQ(requests[0].title, "Auswahl");
  EXPECT_EQ(requests[0].items, three.items);
  EXPECT_EQ(requests[0].anchor, (DrawRect{10, 20, 110, 38}));
  EXPECT_EQ(requests[4].items, std::vector<std::string>{"Berlin"});
  popup.Clear();
  EXPECT_TRUE(popup.Requests().empty());
}

TEST(ScriptedChoicePopup, AnEmptyListCannotBeChosenFrom) {
  ScriptedChoicePopup popup;
  popup.QueueIndex(0);
  EXPECT_EQ(popup.Choose(RequestOf({})), CHOICE_CANCELLED);
}

TEST(CurrentChoicePopup, IsTheBuiltInScriptUntilAnotherIsInstalled) {
  ScriptedChoicePopup mine;
  mine.QueueIndex(0);
  ChoicePopup* before = SetChoicePopup(&mine);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(&CurrentChoicePopup(), &mine);
  EXPECT_EQ(CurrentChoicePopup().Choose(RequestOf({"a"})), 0);
  EXPECT_EQ(SetChoicePopup(nullptr), &mine);
  EXPECT_EQ(&CurrentChoicePopup(), before);  // the built-in one again
  EXPECT_EQ(CurrentChoicePopup().Choose(RequestOf({"a"})), CHOICE_CANCELLED);
}

}  // namespace
