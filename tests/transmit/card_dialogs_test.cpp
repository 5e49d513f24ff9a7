// The PIN dialog and the procedure choice, run through their scripted
// windows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/user_interface.h"
#include "transmit/card_pin_dialog.h"
#include "transmit/card_procedure_dialog.h"

using ::testing::ElementsAre;

namespace {

// One group code and the list entries it must show, in display order.
struct GroupCase {
  const char* code;
  std::vector<std::string> items;
};

class ProcedureGroupTest : public ::testing::TestWithParam<GroupCase> {};

// Nothing is queued in the scripted window, so DoModal ends with IDCANCEL and the test sees the
// dialog as it opened.
TEST_P(ProcedureGroupTest, GroupCodeGivesItsItemsWithOkDisabled) {
  DSignProcedureC dialog;
  dialog.SetCode(GetParam().code);
  ScriptedSignProcedureUi ui;
  EXPECT_EQ(dialog.DoModal(ui), IDCANCEL);
  std::vector<std::string> shown(ui.Shown().begin(), ui.Shown().end());
  EXPECT_EQ(shown, GetParam().items);
  EXPECT_FALSE(ui.OkEnabledAtStart());
  EXPECT_STREQ(dialog.Code(), GetParam().code);  // nothing chosen: the code stays
}

// The entries are kept in three groups because the codes differ only in which groups they show.
// The order inside a group counts, as the lists are compared element by element.
const std::vector<std::string> G1 = {"PIN / TAN Verfahren", "Krankenversicherungskarte", "Passwort"};
const std::vector<std::string> G2 = {"Utimaco Safeguard Signaturkarte", "HBZ Signaturdiskette"};
const std::vector<std::string> G3 = {"Signtrust Signaturkarte", "Telesec Signaturkarte"};
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> groups) {
  std::vector<std::string> out;
  for (const auto& g : groups) out.insert(out.end(), g.begin(), g.end());
  return out;
}

// NAV shows the same as OMNI, and each ONLY code drops G3 from its longer form. The lower-case nav
// gives an empty list, so codes are matched by case, and an unknown or empty code is no error.
INSTANTIATE_TEST_SUITE_P(Codes, ProcedureGroupTest,
                         ::testing::Values(GroupCase{"OMNI", Join({G1, G2, G3})},
                                           GroupCase{"NAV", Join({G1, G2, G3})},
                                           GroupCase{"NAVONLY", Join({G1, G2})},
                                           GroupCase{"MAV", Join({G2, G3})},
                                           GroupCase{"MAVONLY", G2}, GroupCase{"SAV", G3},
                                           GroupCase{"nav", {}}, GroupCase{"", {}}));

TEST(SignProcedureDialogTest, SelectionEnablesOkAndSetsIdAndDescription) {
  const struct {
    const char* text;
    const char* id;
    const char* description;
  } cases[] = {
      {"PIN / TAN Verfahren", "PINTAN1", "Sie benötigen dafür einen Pincode und eine TAN-Liste."},
      {"Krankenversicherungskarte", "KVKARTE1",
       "Sie benötigen dafür einen Kartenleser und eine Krankenversicherungskarte."},
      {"Passwort", "PASSWORD1", "Sie benötigen dafür ein gültiges Passwort."},
      {"Utimaco Safeguard Signaturkarte", "UTIMACO1",
       "Sie benötigen dafür einen Kartenleser und eine Utimaco Signaturkarte."},
      {"HBZ Signaturdiskette", "HBZRSA1",
       "Sie benötigen dafür ein Diskettenlaufwerk und eine HBZ Signaturdiskette."},
      {"Signtrust Signaturkarte", "SIGNTRUST1",
       "Sie benötigen dafür einen Kartenleser und eine Signtrust Signaturkarte."},
      {"Telesec Signaturkarte", "TELESEC1",
       "Sie benötigen dafür einen Kartenleser und eine Telesec Signaturkarte."},
  };
  // Each case needs a fresh dialog: a selection replaces the group code with the chosen id, and
  // OMNI would no longer be set for the next round.
  for (const auto& c : cases) {
    DSignProcedureC dialog;
    dialog.SetCode("OMNI");
    ScriptedSignProcedureUi ui;
    ui.QueueSelectText(c.text);
    ui.QueueOk();
    EXPECT_EQ(dialog.DoModal(ui), IDOK) << c.text;
    EXPECT_TRUE(dialog.OkEnabled());
    EXPECT_STREQ(dialog.Code(), c.id);
    EXPECT_STREQ(dialog.Description(), c.description);
  }
}

TEST(SignProcedureDialogTest, CancelAfterASelectionLeavesTheChosenId) {
  DSignProcedureC dialog;
  dialog.SetCode("NAVONLY");
  ScriptedSignProcedureUi ui;
  ui.QueueSelectText("Passwort");
  ui.QueueCancel();
  EXPECT_EQ(dialog.DoModal(ui), IDCANCEL);
  // Code() holds the new id although the dialog was cancelled, so a caller must go by the result
  // of DoModal and not by a changed code.
  EXPECT_STREQ(dialog.Code(), "PASSWORD1");
}

TEST(SignProcedureDialogTest, OkWhileDisabledAndSelectionsOutsideTheListDoNothing) {
  DSignProcedureC dialog;
  dialog.SetCode("SAV");
  ScriptedSignProcedureUi ui;
  ui.QueueOk();
  // SAV lists two entries with the indexes 0 and 1, so 2 is the first index past the end and -1
  // lies before the start. The OK queued after them must still find the button disabled, and the
  // used-up script then ends the dialog as cancelled.
  ui.QueueSelect(2);
  ui.QueueSelect(-1);
  ui.QueueOk();
  EXPECT_EQ(dialog.DoModal(ui), IDCANCEL);
  EXPECT_FALSE(dialog.OkEnabled());
  EXPECT_STREQ(dialog.Code(), "SAV");
  // The code is cut to its field, with the last byte kept for the terminator.
  dialog.SetCode(std::string(100, 'X'));
  EXPECT_EQ(std::string(dialog.Code()).size(), SIGN_PROCEDURE_CODE_SIZE - 1);
}

TEST(CardPinDialogTest, OkTakesAtMostEightCharactersAndCancelLeavesNoPin) {
  DCardPinC dialog;
  ScriptedCardPinUi ui;
  // The queue outlives a single DoModal: each run takes the next entry, so the three entries serve
  // the first three runs in this order.
  ui.QueuePin("123456");
  ui.QueuePin("1234567890");
  ui.QueueCancel();
  ASSERT_EQ(dialog.DoModal(ui), IDOK);
  EXPECT_STREQ(dialog.Pin().Data(), "123456");
  ASSERT_EQ(dialog.DoModal(ui), IDOK);
  // The dialog cuts ten characters to the first eight, whereas CardPin::Set, tested below, refuses
  // a text that is too long.
  EXPECT_STREQ(dialog.Pin().Data(), "12345678");
  EXPECT_EQ(dialog.DoModal(ui), IDCANCEL);
  EXPECT_TRUE(dialog.Pin().Empty());
  EXPECT_EQ(dialog.DoModal(ui), IDCANCEL);  // an empty script closes the window
  EXPECT_EQ(ui.TimesShown(), 4);
}

TEST(CardPinTest, RefusesMoreThanEightCharactersAndWipes) {
  CardPin pin;
  EXPECT_FALSE(pin.Set("123456789"));
  EXPECT_TRUE(pin.Empty());
  // The length 4 is given because a zero byte inside would otherwise end the text at "12". The
  // literal is split so that the 4 is not read as part of the octal escape. A PIN with a zero byte
  // is refused whole, not shortened.
  EXPECT_FALSE(pin.Set(std::string_view("12\0" "4", 4)));
  EXPECT_TRUE(pin.Set("12345678"));
  EXPECT_EQ(pin.Size(), 8u);
  pin.Wipe();
  // Comparing all CARD_PIN_MAX + 1 bytes shows that the digits themselves are gone; a zero in the
  // first byte alone would already make the PIN look empty.
  EXPECT_EQ(std::string(pin.Data(), CARD_PIN_MAX + 1), std::string(CARD_PIN_MAX + 1, '\0'));
}

}  // namespace
