/*
 * Carries out message boxes, beeps and cursor changes with Qt widgets, moving the work that
 * touches widgets to the user-interface thread. Message boxes translate the Windows style bits
 * into Qt buttons and the clicked button back into an answer code. The cursor methods share a
 * table of loaded cursors, the current id and the wait depth, all guarded by mutex_. Where a
 * method needs both the thread and the lock, it takes the lock inside the marshalled work: a
 * caller that held it while waiting could block the very thread it waits for.
 */
#include "platform/qt/qt_user_interface.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>

#include "platform/qt/cp1252_qt.h"
#include "platform/qt/program_cursors.h"
#include "platform/qt/ui_thread.h"
#include "platform/view_window.h"

namespace {

QMessageBox::StandardButton QtButtonOf(int answer) {
  switch (answer) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
  }
}

QMessageBox::Icon QtIconOf(std::uint32_t style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

QWidget* DialogParentFor(const ViewWindow* owner) {
  return owner != nullptr ? static_cast<QWidget*>(owner->NativeWindow()) : nullptr;
}

int QtUserInterface::MessageBox(const ViewWindow* owner, std::string_view text, std::string_view caption,
                                std::uint32_t style) {
  // This value stands if no clicked button is matched below: IDCANCEL for MB_OKCANCEL, the default
  // button's answer for MB_YESNO.
  int answer = MessageBoxCloseAnswer(style);
  RunOnUiThread([&] {
    QMessageBox box(QtIconOf(style), QStringFromCp1252(caption), QStringFromCp1252(text), QMessageBox::NoButton,
                    DialogParentFor(owner));
    // Form and script texts are plain text, never markup.
    box.setTextFormat(Qt::PlainText);
    std::vector<int> answers = MessageBoxButtons(style);
    std::vector<QAbstractButton*> buttons;
    // buttons[i] belongs to answers[i]; both loops below rely on the two lists running in
    // parallel.
    for (int a : answers) buttons.push_back(box.addButton(QtButtonOf(a)));
    int def = MessageBoxDefaultAnswer(style);
    for (std::size_t i = 0; i < answers.size(); ++i) {
      // The cast holds because addButton returns a QPushButton for a standard button.
      if (answers[i] == def) box.setDefaultButton(static_cast<QPushButton*>(buttons[i]));
    }
    if (style & MB_TOPMOST) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (std::size_t i = 0; i < answers.size(); ++i) {
      if (buttons[i] == clicked) answer = answers[i];
    }
  });
  return answer;
}

void QtUserInterface::Beep(int, int) {
  // The desktop offers one warning sound; frequency and length are not hers to choose.
  RunOnUiThread([] { QApplication::beep(); });
}

void QtUserInterface::MessageBeep(std::uint32_t) {
  RunOnUiThread([] { QApplication::beep(); });
}

void QtUserInterface::SetWaitCursor(bool on) {
  RunOnUiThread([&] {
    std::lock_guard<std::mutex> guard(mutex_);
    if (on) {
      ++waitDepth_;
      // Qt keeps override cursors on a stack, so each push needs its own restore. After on, on,
      // off the depth is 1 and the wait cursor still shows; an off at depth 0 is ignored and
      // cannot pop an override set elsewhere.
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (waitDepth_ > 0) {
      --waitDepth_;
      QApplication::restoreOverrideCursor();
    }
  });
}

CursorId QtUserInterface::LoadCursor(std::string_view name) {
  if (name.empty()) return CURSOR_NONE;
  // The program draws its cursors itself (platform/qt/program_cursors.h).
  const QCursor cursor = ProgramCursor(name);
  std::lock_guard<std::mutex> guard(mutex_);
  // Ids only count up and are not reused, so the id of a destroyed cursor cannot come to mean a
  // newer one.
  CursorId id = nextLoaded_++;
  loaded_.emplace(id, cursor);
  return id;
}

QCursor QtUserInterface::CursorOf(CursorId id) const {
  switch (id) {
    case CURSOR_IBEAM: return QCursor(Qt::IBeamCursor);
    case CURSOR_WAIT: return QCursor(Qt::WaitCursor);
    case CURSOR_CROSS: return QCursor(Qt::CrossCursor);
    case CURSOR_SIZEALL: return QCursor(Qt::SizeAllCursor);
    case CURSOR_HAND: return QCursor(Qt::PointingHandCursor);
    default: break;
  }
  auto it = loaded_.find(id);
  // CURSOR_ARROW and ids that are unknown or already destroyed all end here as the arrow.
  return it != loaded_.end() ? it->second : QCursor(Qt::ArrowCursor);
}

CursorId QtUserInterface::SetCursor(CursorId cursor) {
  CursorId previous = CURSOR_NONE;
  RunOnUiThread([&] {
    std::lock_guard<std::mutex> guard(mutex_);
    // The id is recorded even without a widget, so the returned previous cursor stays right.
    previous = current_;
    current_ = cursor;
    if (cursorWidget_ == nullptr) return;
    // No cursor means the view's own one, as the desktop shows it once the
    // mouse moves.
    if (cursor == CURSOR_NONE) {
      cursorWidget_->unsetCursor();
    } else {
      cursorWidget_->setCursor(CursorOf(cursor));
    }
  });
  return previous;
}

void QtUserInterface::DestroyCursor(CursorId cursor) {
  std::lock_guard<std::mutex> guard(mutex_);
  // The widget holds its own QCursor, so a cursor in use keeps its shape until the next SetCursor.
  loaded_.erase(cursor);
}

void QtUserInterface::SetCursorWidget(QWidget* widget) {
  std::lock_guard<std::mutex> guard(mutex_);
  // The QPointer becomes null when the widget is destroyed, which SetCursor tests for. The current
  // cursor is not applied here; the new widget gets its shape with the next SetCursor.
  cursorWidget_ = widget;
}
