/*
 * Checks message boxes, wait cursors and view cursors of the Qt user interface, and the conversion
 * between Windows-1252 bytes and QString. A message box blocks its caller, so an answerer that is
 * called again and again has to find the open box, record it in a SeenBox and close it. When a
 * worker thread asks, the test runs the events on its own thread meanwhile; when the test asks
 * directly, the box's modal loop fires a timer that calls the answerer.
 */
#include "platform/qt/qt_user_interface.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <atomic>
#include <thread>

#include "core_qt_app.h"
#include "platform/qt/cp1252_qt.h"

namespace {

// What the test saw of the box it answered.
struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
  // True when the box object belongs to the application's thread, which Qt requires of widgets.
  bool onUiThread = false;
};

// Answers the next message box that opens by clicking the button, or by
// rejecting it (Escape) when button is NoButton.
std::function<void()> Answerer(QMessageBox::StandardButton button, SeenBox* seen, bool* answered) {
  // Both pointers are copied into the closure, so their targets must outlive it. Setting *answered
  // back to false lets the same closure answer another box.
  return [=] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || *answered) return;
    seen->title = box->windowTitle();
    seen->text = box->text();
    seen->icon = box->icon();
    QPushButton* def = box->defaultButton();
    // A box may have no default button; NoButton then stands for that.
    seen->defaultButton = def != nullptr ? box->standardButton(def) : QMessageBox::NoButton;
    seen->onUiThread = box->thread() == QApplication::instance()->thread();
    *answered = true;
    if (button == QMessageBox::NoButton) {
      box->reject();
    } else {
      box->button(button)->click();
    }
  };
}

TEST(QtUserInterface, BoxAskedFromAWorkerThreadIsShownOnTheUiThreadAndAnswered) {
  CoreQtApp();
  QtUserInterface ui;
  SeenBox seen;
  bool answered = false;
  // Both values are written by the worker and read here while it may still run, hence the atomics.
  std::atomic<int> answer{0};
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    // The literals are split after \xFC and \xDC because the following "b" is a hex digit and
    // would be read as part of the escape. The default button is No while the test clicks Yes, so
    // IDYES cannot come from the default.
    answer = ui.MessageBox(nullptr, "Daten \x80 \xFC" "bertragen?", "\xDC" "bertragung",
                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    finished = true;
  });
  std::function<void()> answerer = Answerer(QMessageBox::Yes, &seen, &answered);
  // The worker waits for its answer while this thread runs the events that show the box. Joining
  // here instead would block both threads.
  bool done = CoreRunEventsUntil([&] { return finished.load(); }, answerer, 10000);
  if (!done) {
    // Do not leave the worker blocked: answer whatever is still open.
    answered = false;
    CoreRunEventsUntil([&] { return finished.load(); }, answerer, 2000);
  }
  // Joined before the assertion, since ASSERT_TRUE returns on failure and destroying a joinable
  // std::thread ends the program.
  worker.join();
  ASSERT_TRUE(done);
  EXPECT_EQ(answer.load(), IDYES);
  EXPECT_TRUE(seen.onUiThread);
  EXPECT_EQ(seen.title, QString::fromUtf16(u"Übertragung"));
  EXPECT_EQ(seen.text, QString::fromUtf16(u"Daten € übertragen?"));
  EXPECT_EQ(seen.icon, QMessageBox::Question);
  EXPECT_EQ(seen.defaultButton, QMessageBox::No);
}

TEST(QtUserInterface, BoxClosedWithoutAButtonAnswersItsCancelOrOnlyButton) {
  CoreQtApp();
  QtUserInterface ui;
  // With a Cancel button the answer is IDCANCEL; a box with OK alone answers IDOK.
  const struct {
    std::uint32_t style;
    int expected;
    QMessageBox::Icon icon;
  } cases[] = {
      {MB_OKCANCEL | MB_ICONEXCLAMATION, IDCANCEL, QMessageBox::Warning},
      {MB_OK | MB_ICONSTOP, IDOK, QMessageBox::Critical},
      {MB_YESNOCANCEL | MB_ICONINFORMATION, IDCANCEL, QMessageBox::Information},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    SeenBox seen;
    bool answered = false;
    std::function<void()> answerer = Answerer(QMessageBox::NoButton, &seen, &answered);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, answerer);
    poll.start(10);
    int answer = ui.MessageBox(nullptr, "Text", "QUOLL Panic", c.style);  // on the UI thread: modal loop
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(seen.icon, c.icon);
  }
}

TEST(QtUserInterface, WaitCursorNestsOverTheWholeApplication) {
  CoreQtApp();
  QtUserInterface ui;
  // The override cursor belongs to the whole application, so one left by an earlier test would
  // spoil the checks below.
  ASSERT_EQ(QApplication::overrideCursor(), nullptr);
  ui.SetWaitCursor(true);
  ui.SetWaitCursor(true);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  ui.SetWaitCursor(false);
  // Two requests minus one leaves one open, so the cursor has to stay.
  EXPECT_NE(QApplication::overrideCursor(), nullptr);
  ui.SetWaitCursor(false);
  ui.SetWaitCursor(false);  // unbalanced: must not pop another override
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtUserInterface, CursorsShapeTheViewWidget) {
  CoreQtApp();
  QtUserInterface ui;
  QWidget view;
  ui.SetCursorWidget(&view);
  // SetCursor returns the cursor that was set before, which is the arrow at first.
  EXPECT_EQ(ui.SetCursor(CURSOR_IBEAM), CURSOR_ARROW);
  EXPECT_EQ(view.cursor().shape(), Qt::IBeamCursor);
  CursorId loaded = ui.LoadCursor("cursor7");
  EXPECT_GE(loaded, CURSOR_FIRST_LOADED);
  ui.SetCursor(loaded);
  EXPECT_EQ(view.cursor().shape(), Qt::BitmapCursor) << "the program draws its own cursors";
  ui.SetCursor(CURSOR_NONE);
  EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor) << "no cursor gives the view its own back";
  // Destroyed only after the view has let go of it.
  ui.DestroyCursor(loaded);
}

TEST(Cp1252Qt, EveryByteRoundTripsThroughQString) {
  std::string all;
  // Byte 0 is left out, so byte b stands at index b - 1 and the text has 255 characters.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  QString text = QStringFromCp1252(all);
  ASSERT_EQ(text.size(), 255);
  // 0x80 and 0x84 are bytes where Windows-1252 differs from Latin-1; 0xFC is the same in both.
  EXPECT_EQ(text.at(0x80 - 1), QChar(0x20AC));
  EXPECT_EQ(text.at(0x84 - 1), QChar(0x201E));
  EXPECT_EQ(text.at(0xFC - 1), QChar(0xFC));
  EXPECT_EQ(Cp1252FromQString(text), all);
  // A character outside Windows-1252 becomes one "?". The last one takes two QChars as a surrogate
  // pair, yet it also gives a single "?".
  EXPECT_EQ(Cp1252FromQString(QString::fromUtf8("a\xC5\x82" "b\xF0\x9F\x98\x80")), "a?b?");
}

}  // namespace
