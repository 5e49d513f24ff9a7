// The small dialogs as the program opens them and a user answers them: the
// about box from its menu, the list choice of the combo field, the update
// reminder at start, the processing hints after opening, the password of an
// alternative text, the status dialog on F8 and the side file's viewer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/kernel.h"
#include "objects/alt_text.h"
#include "platform/qt/qt_password_prompt.h"
#include "shell/command_ids.h"
#include "shell/dialogs.h"
#include "shell/form_view.h"
#include "shell/qt_text.h"
#include "shell/start_settings.h"
#include "tests/shell/e2e/program_under_test.h"

namespace {

// Start settings that keep the update reminder and the processing hints away, so a test can queue
// its first answer after the program is up. Tests that want a dialog during the start pass their
// own text instead, without IGNOREAGE=1 or with LOADINFO=yes.
constexpr char kIni[] = "NOSPLASH=1\r\nIGNOREAGE=1\r\nLOADINFO=no\r\nTREEMODE=0\r\n";

// Tries a label first, then a plain text edit of the same name. A widget that is missing gives
// "(none)", which can't be mistaken for an empty text and fails the comparison instead of
// crashing.
std::string TextOf(QWidget* dialog, const char* objectName) {
  if (auto* label = dialog->findChild<QLabel*>(objectName)) return FromQ(label->text());
  if (auto* edit = dialog->findChild<QPlainTextEdit*>(objectName)) return FromQ(edit->toPlainText());
  return "(none)";
}

TEST(SmallDialogs, TheAboutBoxShowsTheVersionAndOpensItsLinksThroughTheDesktop) {
  TempProgramFolder folder;
  ASSERT_TRUE(CopySampleForm(folder));
  ProgramUnderTest program(folder, kIni, {"musterantrag.quo"});
  std::string version;
  // The answer has to be queued before the menu item is triggered: a dialog that finds no answer
  // waiting is closed with Escape. "Updates" is clicked before "OK" because OK ends the dialog.
  program.Answers().Then([&version](QWidget* dialog) {
    version = TextOf(dialog, "version1022");
    EXPECT_TRUE(ClickButton(dialog, "Updates"));
    EXPECT_TRUE(ClickButton(dialog, "OK"));
  });
  program.Frame().MenuAction(ID_APP_ABOUT)->trigger();
  Spin(50);
  EXPECT_EQ(program.Answers().Seen(), std::vector<std::string>{"QUOLL® Browser"});
  EXPECT_EQ(version, std::string("Version ") + g_start.instanceId);
  const auto calls = program.Desktop().Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, DesktopCall::Kind::Url);
  EXPECT_EQ(calls[0].target, std::string(MAKER_ADDRESS) + "/update");
}

TEST(SmallDialogs, TheComboFieldsListChoiceSetsTheChosenValue) {
  TempProgramFolder folder;
  ASSERT_TRUE(CopySampleForm(folder));
  ProgramUnderTest program(folder, kIni, {"musterantrag.quo"});
  ASSERT_EQ(program.Value("ZAHLUNGSART"), "Überweisung");
  std::vector<std::string> listed;
  // Builds an answer that picks the entry with exactly this text. The answer runs later, from the
  // event loop, so it refers to the test's own listed and keeps only the pointer to entry, which
  // must outlive it as a string literal does.
  const auto choose = [&listed](const char* entry) {
    return [&listed, entry](QWidget* popup) {
      auto* list = qobject_cast<QListWidget*>(popup);
      if (list == nullptr) list = popup->findChild<QListWidget*>();
      ASSERT_NE(list, nullptr);
      // Emptied for each popup, so listed holds the entries of the latest one and not a growing
      // sum.
      listed.clear();
      for (int i = 0; i < list->count(); ++i) listed.push_back(FromQ(list->item(i)->text()));
      const auto found = list->findItems(Q(entry), Qt::MatchExactly);
      ASSERT_FALSE(found.isEmpty()) << entry;
      // visualItemRect gives viewport coordinates, so the entry must be scrolled into sight first
      // or the click could land outside the visible list.
      list->scrollToItem(found.front());
      QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(found.front()).center());
    };
  };
  // The drop-down button at the field's right end.
  program.Answers().Then(choose("Lastschrift"));
  program.ClickForm(490, 351);
  Spin(150);
  EXPECT_EQ(listed, (std::vector<std::string>{"Überweisung", "Lastschrift", "Barzahlung", "Verrechnungsscheck"}));
  EXPECT_EQ(program.Value("ZAHLUNGSART"), "Lastschrift");
  program.Answers().Then(choose("Verrechnungsscheck"));
  program.ClickForm(490, 351);
  Spin(150);
  EXPECT_EQ(program.Value("ZAHLUNGSART"), "Scheck") << "the entry's value, not its text";
  // Escape chooses nothing.
  program.ClickForm(490, 351);
  // No answer is queued for this third popup, so ModalAnswers closes it with Escape and still
  // records it.
  Spin(150);
  EXPECT_EQ(program.Value("ZAHLUNGSART"), "Scheck");
  // The third record proves that the last popup did open; the unchanged value alone would also fit
  // a click that missed the button.
  EXPECT_EQ(program.Answers().Seen().size(), 3u);
}

TEST(SmallDialogs, TheUpdateReminderAtStartComesBackAfterTheChosenDays) {
  TempProgramFolder folder;
  ASSERT_TRUE(CopySampleForm(folder));
  const std::int64_t day = 86400;
  const std::int64_t now = BuildTime() + 200 * day;  // past the first 150 days
  // IGNOREAGE is left out here, or the reminder would not come.
  const std::string ini = "NOSPLASH=1\r\nLOADINFO=no\r\nTREEMODE=0\r\n";
  {
    // The reminder is shown before the window; the start goes on after it.
    std::unique_ptr<ProgramUnderTest> program;
    // The reminder comes while the constructor is still running, when program.Answers() can't be
    // reached yet, so a separate ModalAnswers has to stand ready before it.
    ModalAnswers early;
    early.Then([](QWidget* dialog) {
      auto* days = dialog->findChild<QComboBox*>();
      ASSERT_NE(days, nullptr);
      EXPECT_EQ(FromQ(days->currentText()), "30");
      days->setCurrentText(QStringLiteral("7"));
      EXPECT_TRUE(ClickButton(dialog, "Dialog  Schliessen"));
    });
    program = std::make_unique<ProgramUnderTest>(folder, ini, std::vector<std::string>{"musterantrag.quo"}, now);
    EXPECT_EQ(early.Seen(), std::vector<std::string>{"Updateaufforderung"});
    EXPECT_EQ(program->Value("FORMULARNUMMER"), "MA-01/2024");
    // The offset counts seconds from the build time, not from today: 200 days passed plus 7 chosen
    // make 207 days, 207 * 86400 = 17884800.
    EXPECT_NE(folder.ReadFile("quoll.ini").find("UPDATE_REQUEST_OFFSET=" + std::to_string(now + 7 * day - BuildTime())),
              std::string::npos);
  }
  // Read before the next start, since each ProgramUnderTest writes the ini it is given over
  // quoll.ini. Both later starts thus begin from the same saved offset.
  const std::string kept = folder.ReadFile("quoll.ini");
  // The reminder is due at day 207 after the build: 200 + 6 = 206 is too early, 200 + 8 = 208 is
  // past it. With the preset 30 days neither start would show it, so this also proves that the 7
  // was used.
  for (const auto& [later, shown] : {std::pair{6 * day, false}, std::pair{8 * day, true}}) {
    ModalAnswers early;
    ProgramUnderTest program(folder, kept, {"musterantrag.quo"}, now + later);
    EXPECT_EQ(early.Seen().size(), shown ? 1u : 0u) << later / day << " days later";
  }
}

TEST(SmallDialogs, TheProcessingHintsFollowTheirCheckBoxAtOnce) {
  TempProgramFolder folder;
  ASSERT_TRUE(CopySampleForm(folder));
  std::string pageText;
  ModalAnswers early;
  early.Then([&pageText](QWidget* dialog) {
    pageText = TextOf(dialog, "static1019");
    auto* again = dialog->findChild<QCheckBox*>();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isChecked());
    QTest::mouseClick(again, Qt::LeftButton);  // unticked: written at once
    // Leaving with Escape shows that the setting is saved by the tick itself and needs no OK.
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  ProgramUnderTest program(folder, "NOSPLASH=1\r\nIGNOREAGE=1\r\nLOADINFO=yes\r\nTREEMODE=0\r\n", {"musterantrag.quo"});
  EXPECT_EQ(early.Seen(), std::vector<std::string>{"Bearbeitungshinweise"});
  // rfind with position 0 tests only the beginning of the text; what follows the page count may
  // differ.
  EXPECT_EQ(pageText.rfind("Das Formular hat 2 Seite(n).", 0), 0u) << pageText;
  EXPECT_NE(folder.ReadFile("quoll.ini").find("LOADINFO=no"), std::string::npos);

  // Opening the form again shows nothing; the menu item still does.
  ASSERT_TRUE(program.Document().FileNew());
  ASSERT_TRUE(program.Document().OpenDocumentFile(folder.PathOf("musterantrag.quo")));
  Spin(50);
  EXPECT_TRUE(program.Answers().Seen().empty());
  program.Answers().Click("OK");
  ASSERT_TRUE(program.Frame().ExecuteCommand(ID_QUICKHELP));
  EXPECT_EQ(program.Answers().Seen(), std::vector<std::string>{"Bearbeitungshinweise"});
}

TEST(SmallDialogs, TheAlternativeTextStepsOnlyAfterTheRightPassword) {
  TempProgramFolder folder;
  ASSERT_TRUE(CopySampleForm(folder));
  ProgramUnderTest program(folder, kIni, {"musterantrag.quo"});
  const Word stand = program.IdOf("STAND");
  ASSERT_GE(stand, 0);
  // Asks the object over the bus which text it stands at. The comparisons below rely on this
  // question not moving it on.
  const auto current = [stand] { return SendCommand(SENDER_SHELL, stand, CM_ACTION, ALTTEXT_ACTION_INDEX, 0, 0); };
  const Word before = current();
  const auto answer = [](const char* typed, bool ok) {
    return [typed, ok](QWidget* dialog) {
      EXPECT_EQ(dialog->objectName(), QString::fromLatin1(PASSWORD_DIALOG_NAME));
      auto* edit = dialog->findChild<QLineEdit*>(PASSWORD_EDIT_NAME);
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
      TypeText(edit, Q(typed));
      QTest::keyClick(edit, ok ? Qt::Key_Return : Qt::Key_Escape);
    };
  };
  // Wrong password confirmed, right password cancelled, right password confirmed: only the last
  // may step, so expected runs before, before, before + 1.
  const struct {
    const char* typed;
    bool ok;
    bool steps;
  } rows[] = {{"falsch", true, false}, {"muster", false, false}, {"muster", true, true}};
  Word expected = before;
  for (const auto& row : rows) {
    program.Answers().Then(answer(row.typed, row.ok));
    program.ClickForm(300, 717);
    Spin(100);
    if (row.steps) ++expected;
    EXPECT_EQ(current(), expected) << row.typed << (row.ok ? " OK" : " cancelled");
    // Checked in every row, so the buffer must read as empty after a wrong password and after
    // Escape too.
    EXPECT_EQ(g_kernel->password[0], '\0') << "the typed password is wiped";
  }
  EXPECT_EQ(program.Answers().Seen().size(), 3u);
}

TEST(SmallDialogs, F8ShowsTheStatusWithTheCounters) {
  TempProgramFolder folder;
  ASSERT_TRUE(CopySampleForm(folder));
  ProgramUnderTest program(folder, kIni, {"musterantrag.quo"});
  std::vector<std::string> values;
  program.Answers().Then([&values](QWidget* dialog) {
    // A label that is missing still adds "(none)", so the size check below fails only when the
    // answer did not run, and it guards the indexing after it.
    for (int id = 1014; id <= 1018; ++id) values.push_back(TextOf(dialog, ("static" + std::to_string(id)).c_str()));
    EXPECT_TRUE(ClickButton(dialog, "OK"));
  });
  QTest::keyClick(&program.View(), Qt::Key_F8);
  Spin(50);
  EXPECT_EQ(program.Answers().Seen(), std::vector<std::string>{"Quoll Status Dialog"});
  ASSERT_EQ(values.size(), 5u);
  EXPECT_EQ(values[0], "unknown");
  // Only a plain decimal number survives the way through atoi and back: "12" stays "12", while
  // "(none)" turns into "0" and fails.
  EXPECT_EQ(values[1], std::to_string(std::atoi(values[1].c_str()))) << "a count";
  EXPECT_EQ(values[3], "0");
  EXPECT_EQ(values[4], "0");
}

TEST(SmallDialogs, TheSideFileIsFoundBesideTheFormAlsoInAFolderNamedLikeAForm) {
  TempProgramFolder folder;
  // The folder's name contains ".quo" as well. Cutting the path at the first ".quo" would leave
  // "akten" and lead to akten.ktsinfo, the decoy written below; only the last extension leads to
  // the file beside the form.
  ASSERT_TRUE(CopySampleForm(folder, "akten.quox/antrag.quo"));
  ASSERT_TRUE(folder.WriteFile("akten.quox/antrag.ktsinfo", "Signiert: Bürgeramt, 12.03.2024"));
  ASSERT_TRUE(folder.WriteFile("akten.ktsinfo", "die falsche Datei"));
  std::string shown;
  ModalAnswers early;
  early.Then([&shown](QWidget* dialog) {
    shown = TextOf(dialog, "edit1017");
    EXPECT_TRUE(ClickButton(dialog, "OK"));
  });
  // KTSVERIFY=yes is added to the usual settings. The viewer opens during the start, so its answer
  // is queued in early beforehand, and LOADINFO=no keeps the hints from using up that answer.
  ProgramUnderTest program(folder, "NOSPLASH=1\r\nIGNOREAGE=1\r\nLOADINFO=no\r\nTREEMODE=0\r\nKTSVERIFY=yes\r\n",
                           {"akten.quox/antrag.quo"});
  EXPECT_EQ(early.Seen(), std::vector<std::string>{"Digitale Signatur"});
  EXPECT_EQ(shown, "Signiert: Bürgeramt, 12.03.2024");
}

}  // namespace
