#pragma once
// The Qt implementation of the user-interface services: QMessageBox, the
// application's override cursor for the wait cursor, the form view's cursor.
// Calls from other threads are carried out on the user-interface thread.
#include <QCursor>
#include <QPointer>
#include <QWidget>
#include <map>
#include <mutex>

#include "platform/user_interface.h"

class QtUserInterface : public UserInterface {
 public:
  int MessageBox(const ViewWindow* owner, std::string_view text, std::string_view caption,
                 std::uint32_t style) override;
  void Beep(int frequencyHz, int durationMs) override;
  void MessageBeep(std::uint32_t type) override;
  void SetWaitCursor(bool on) override;
  CursorId LoadCursor(std::string_view name) override;
  CursorId SetCursor(CursorId cursor) override;
  void DestroyCursor(CursorId cursor) override;

  // The widget whose cursor SetCursor shapes (the form view); may be null.
  void SetCursorWidget(QWidget* widget);

 private:
  QCursor CursorOf(CursorId id) const;  // under mutex_

  std::mutex mutex_;
  QPointer<QWidget> cursorWidget_;
  std::map<CursorId, QCursor> loaded_;
  CursorId nextLoaded_ = CURSOR_FIRST_LOADED;
  CursorId current_ = CURSOR_ARROW;
  int waitDepth_ = 0;
};

// The widget a dialog owned by owner gets as parent: the owner's native
// window; null without an owner.
QWidget* DialogParentFor(const ViewWindow* owner);
