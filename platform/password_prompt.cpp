/*
 * Routes a password question to the installed prompt and copies its answer into a caller's buffer,
 * or answers from a script when running headless. An atomic pointer selects the prompt, with a
 * recorder behind it for null. The recorder wipes its scripted texts before dropping them, so new
 * code that replaces or removes such a text must do the same.
 */
#include "platform/password_prompt.h"

#include <atomic>

namespace {
std::atomic<PasswordPrompt*> current{nullptr};

PasswordPrompt& Fallback() {
  static RecordingPasswordPrompt* prompt = new RecordingPasswordPrompt();  // callable until exit
  return *prompt;
}
}  // namespace

PasswordPrompt& CurrentPasswordPrompt() {
  PasswordPrompt* prompt = current.load(std::memory_order_acquire);
  return prompt != nullptr ? *prompt : Fallback();
}

// A null previous value is answered as the recorder itself, so the result can be called directly
// as well as installed again.
PasswordPrompt* SetPasswordPrompt(PasswordPrompt* prompt) {
  PasswordPrompt* previous = current.exchange(prompt, std::memory_order_acq_rel);
  return previous != nullptr ? previous : &Fallback();
}

bool AskPassword(const ViewWindow* owner, char* buffer, std::size_t capacity) {
  if (buffer == nullptr || capacity == 0) return false;
  WipeSecretBuffer(buffer, capacity);
  PasswordAnswer answer;
  const bool ok = CurrentPasswordPrompt().Ask(owner, &answer);
  if (!ok) return false;  // a cancelled question leaves the text empty
  std::size_t n = answer.size();
  // One byte is kept for the NUL: with capacity 16, a 20-character answer is cut to 15 and
  // buffer[15] ends it.
  if (n > capacity - 1) n = capacity - 1;
  for (std::size_t i = 0; i < n; ++i) buffer[i] = answer.c_str()[i];
  buffer[n] = '\0';
  return true;  // answer wipes itself here
}

// ---- RecordingPasswordPrompt

RecordingPasswordPrompt::~RecordingPasswordPrompt() {
  // Clear locks the mutex itself and leaves the default answer alone, so that text is wiped
  // separately.
  Clear();
  WipeSecret(default_.text);
}

bool RecordingPasswordPrompt::Ask(const ViewWindow* owner, PasswordAnswer* answer) {
  std::lock_guard<std::mutex> guard(mutex_);
  bool ok = default_.ok;
  if (answer != nullptr) answer->Wipe();
  if (!queue_.empty()) {
    Scripted& next = queue_.front();
    ok = next.ok;
    if (ok && answer != nullptr) answer->Assign(next.text);
    // Wiped before the pop, because destroying a string frees its memory without clearing it.
    WipeSecret(next.text);
    queue_.pop_front();
  } else if (ok && answer != nullptr) {
    answer->Assign(default_.text);
  }
  calls_.push_back(PasswordCall{owner, ok});
  return ok;
}

void RecordingPasswordPrompt::QueueAnswer(std::string_view text) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Built in place: a temporary would leave a copy behind.
  queue_.emplace_back();
  queue_.back().ok = true;
  queue_.back().text.assign(text);
}

void RecordingPasswordPrompt::QueueCancel() {
  std::lock_guard<std::mutex> guard(mutex_);
  queue_.push_back(Scripted{false, {}});
}

void RecordingPasswordPrompt::SetDefaultAnswer(bool answerOk, std::string_view text) {
  std::lock_guard<std::mutex> guard(mutex_);
  WipeSecret(default_.text);
  default_.ok = answerOk;
  if (answerOk) default_.text.assign(text);
}

std::vector<PasswordCall> RecordingPasswordPrompt::Calls() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return calls_;
}

std::size_t RecordingPasswordPrompt::Pending() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return queue_.size();
}

void RecordingPasswordPrompt::Clear() {
  std::lock_guard<std::mutex> guard(mutex_);
  for (Scripted& s : queue_) WipeSecret(s.text);
  queue_.clear();
  calls_.clear();
}
