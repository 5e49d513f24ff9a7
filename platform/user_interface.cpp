/*
 * Holds the rules that turn a message box style into buttons and answers, the process-wide pointer
 * to the current user interface, and RecordingUi, which shows nothing and logs each service call.
 * Ui() hands out the installed implementation or, when there is none, a shared RecordingUi.
 * RecordingUi answers message boxes from a queue and keeps its log, cursor and wait depth under
 * one mutex.
 */
#include "platform/user_interface.h"

#include <atomic>

std::vector<int> MessageBoxButtons(std::uint32_t style) {
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

int MessageBoxDefaultAnswer(std::uint32_t style) {
  std::vector<int> buttons = MessageBoxButtons(style);
  // The default button number sits in bits 8 and up: MB_YESNO with 0x100 gives index 1, hence
  // IDNO. With 0x200 the index is 2, past the two buttons, and the first one is taken.
  std::size_t index = (style & MB_DEFMASK) >> 8;  // 0 first, 1 second, 2 third
  return index < buttons.size() ? buttons[index] : buttons[0];
}

// Cancel wins if the box has it, then the only button, then the default one: plain
// MB_ABORTRETRYIGNORE gives IDABORT.
int MessageBoxCloseAnswer(std::uint32_t style) {
  std::vector<int> buttons = MessageBoxButtons(style);
  for (int b : buttons) {
    if (b == IDCANCEL) return IDCANCEL;
  }
  if (buttons.size() == 1) return buttons[0];
  return MessageBoxDefaultAnswer(style);
}

namespace {
std::atomic<UserInterface*> current{nullptr};

UserInterface& Fallback() {
  static RecordingUi* ui = new RecordingUi();  // never destroyed: callable until exit
  return *ui;
}
}  // namespace

// The reference is good only as long as the installed object lives; SetUi takes no ownership.
UserInterface& Ui() {
  UserInterface* ui = current.load(std::memory_order_acquire);
  return ui != nullptr ? *ui : Fallback();
}

// Null brings the fallback back. The return value is not null, so a caller can keep it and pass it
// to SetUi later to restore what was there.
UserInterface* SetUi(UserInterface* ui) {
  UserInterface* previous = current.exchange(ui, std::memory_order_acq_rel);
  return previous != nullptr ? previous : &Fallback();
}

// ---- RecordingUi

void RecordingUi::Record(UiCall call) {
  // The mutex is not recursive, so methods that already hold it append to calls_ themselves
  // instead of calling Record.
  std::lock_guard<std::mutex> guard(mutex_);
  calls_.push_back(std::move(call));
}

int RecordingUi::MessageBox(const ViewWindow* owner, std::string_view text, std::string_view caption,
                            std::uint32_t style) {
  std::lock_guard<std::mutex> guard(mutex_);
  int answer;
  // Queued answers are used up first, in order, without checking that the box has such a button.
  // After that a non-zero default answer applies, and otherwise the style's own default.
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  } else {
    answer = defaultAnswer_ != 0 ? defaultAnswer_ : MessageBoxDefaultAnswer(style);
  }
  calls_.push_back(UiCall{.kind = UiCall::Kind::MessageBox, .text = std::string(text), .caption = std::string(caption), .style = style, .owner = owner, .answer = answer});
  return answer;
}

void RecordingUi::Beep(int frequencyHz, int durationMs) {
  Record(UiCall{.kind = UiCall::Kind::Beep, .a = frequencyHz, .b = durationMs});
}

void RecordingUi::MessageBeep(std::uint32_t type) {
  Record(UiCall{.kind = UiCall::Kind::MessageBeep, .style = type});
}

void RecordingUi::SetWaitCursor(bool on) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (on) {
    ++waitDepth_;
  } else if (waitDepth_ > 0) {
    --waitDepth_;
  }
  calls_.push_back(UiCall{.kind = UiCall::Kind::WaitCursor, .a = on ? 1 : 0});
}

CursorId RecordingUi::LoadCursor(std::string_view name) {
  std::lock_guard<std::mutex> guard(mutex_);
  // An empty name uses up no id, though the call is logged with CURSOR_NONE.
  CursorId id = name.empty() ? CURSOR_NONE : nextLoaded_++;
  calls_.push_back(UiCall{.kind = UiCall::Kind::LoadCursor, .text = std::string(name), .a = id});
  return id;
}

CursorId RecordingUi::SetCursor(CursorId cursor) {
  std::lock_guard<std::mutex> guard(mutex_);
  CursorId previous = current_;
  current_ = cursor;
  calls_.push_back(UiCall{.kind = UiCall::Kind::SetCursor, .a = cursor});
  return previous;
}

// Only logged: the current cursor stays as it is, even if it is the one destroyed.
void RecordingUi::DestroyCursor(CursorId cursor) {
  Record(UiCall{.kind = UiCall::Kind::DestroyCursor, .a = cursor});
}

void RecordingUi::QueueAnswer(int answer) {
  std::lock_guard<std::mutex> guard(mutex_);
  answers_.push_back(answer);
}

void RecordingUi::SetDefaultAnswer(int answer) {
  std::lock_guard<std::mutex> guard(mutex_);
  defaultAnswer_ = answer;
}

std::vector<UiCall> RecordingUi::Calls() const {
  std::lock_guard<std::mutex> guard(mutex_);
  // Returns a copy, so the caller can walk through it while other threads go on recording.
  return calls_;
}

std::vector<UiCall> RecordingUi::MessageBoxes() const {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<UiCall> boxes;
  for (const UiCall& call : calls_) {
    if (call.kind == UiCall::Kind::MessageBox) boxes.push_back(call);
  }
  return boxes;
}

std::size_t RecordingUi::CountOf(UiCall::Kind kind) const {
  std::lock_guard<std::mutex> guard(mutex_);
  std::size_t n = 0;
  for (const UiCall& call : calls_) n += call.kind == kind ? 1 : 0;
  return n;
}

void RecordingUi::Clear() {
  std::lock_guard<std::mutex> guard(mutex_);
  // Only the log is emptied; queued answers, the default answer, the cursor and the wait depth
  // stay.
  calls_.clear();
}

int RecordingUi::WaitDepth() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return waitDepth_;
}

CursorId RecordingUi::CurrentCursor() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return current_;
}
