#pragma once
// The password question of the alternative-text object: the view asks it for
// VCMD_PASSWORD and keeps the answer in the kernel's password text, which the
// object compares and then wipes. One process-wide current implementation:
// the application installs the Qt dialog (platform/qt/qt_password_prompt.h),
// tests the scripted recorder below (usually through HeadlessPlatform).
//
// The dialog: caption "Passwortabfrage", the label "Passwort:", an edit that
// shows a mask character for each character typed (no length limit of its
// own, scrolling) and OK. OK answers what was typed; Escape or closing the
// dialog answers an empty text. The answer is cut to PASSWORD_ANSWER_MAX
// characters. Typed texts are never logged and never recorded.
//
//   // the view, VCMD_PASSWORD:
//   AskPassword(view, g_kernel->password, sizeof g_kernel->password);
//   // the object, after the view command returned:
//   const bool right = SecretsEqual(g_kernel->password, password);
//   WipeSecretBuffer(g_kernel->password, sizeof g_kernel->password);
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/secret.h"

class ViewWindow;

// The longest answer kept: the kernel's password text holds 127 characters.
inline constexpr std::size_t PASSWORD_ANSWER_MAX = 127;
using PasswordAnswer = SecretText<PASSWORD_ANSWER_MAX>;

class PasswordPrompt {
 public:
  virtual ~PasswordPrompt() = default;
  // Runs the modal dialog over owner (null: no owner). On OK *answer := the
  // typed text (Windows-1252, cut by Assign) and true; on Escape or close
  // *answer is emptied and false. Called on the user-interface thread.
  virtual bool Ask(const ViewWindow* owner, PasswordAnswer* answer) = 0;
};

// The current implementation; a scripted recorder answering "cancel" is
// installed until the application or a test installs another. Never null.
PasswordPrompt& CurrentPasswordPrompt();
// Installs prompt (null: the built-in recorder) and answers the previous one.
// The caller keeps ownership and keeps prompt alive while it is installed.
PasswordPrompt* SetPasswordPrompt(PasswordPrompt* prompt);

// What the view does for VCMD_PASSWORD: asks the current prompt and writes
// the answer into buffer (capacity bytes, NUL-terminated, cut to
// PASSWORD_ANSWER_MAX and to capacity - 1 characters); a cancelled question
// writes an empty text. The whole buffer is wiped first, the intermediate
// copy afterwards. Answers true when the user pressed OK.
bool AskPassword(const ViewWindow* owner, char* buffer, std::size_t capacity);

// One question the recorder was asked: who owned it and how it ended. The
// answer itself is not kept.
struct PasswordCall {
  const ViewWindow* owner = nullptr;
  bool ok = false;
};

// Headless implementation: answers from a script of queued answers (each
// either typed text with OK, or a cancel), then the default (cancel unless
// set), and records each question. Queued texts are wiped when used, cleared
// or destroyed. Thread-safe.
class RecordingPasswordPrompt : public PasswordPrompt {
 public:
  ~RecordingPasswordPrompt() override;
  bool Ask(const ViewWindow* owner, PasswordAnswer* answer) override;

  // The next question answers text with OK.
  void QueueAnswer(std::string_view text);
  // The next question is cancelled (Escape).
  void QueueCancel();
  // When the queue is empty: OK with text (answerOk) or cancel (the start).
  void SetDefaultAnswer(bool answerOk, std::string_view text = {});

  std::vector<PasswordCall> Calls() const;
  std::size_t Pending() const;  // queued answers not yet used
  void Clear();                 // forgets the calls and the queued answers

 private:
  struct Scripted {
    bool ok = false;
    std::string text;
  };

  mutable std::mutex mutex_;
  std::deque<Scripted> queue_;
  Scripted default_;
  std::vector<PasswordCall> calls_;
};
