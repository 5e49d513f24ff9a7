/*
 * Splits an item list into display and value pairs, and holds the process-wide popup that answers
 * a choice. Callers reach it through CurrentChoicePopup; until SetChoicePopup installs another, a
 * scripted one answers. That one logs each request and takes one queued answer per choice, all
 * under one mutex.
 */
#include "platform/choice_popup.h"

#include <atomic>

std::vector<ChoiceEntry> ParseChoiceList(std::string_view list) {
  std::vector<ChoiceEntry> entries;
  std::size_t start = 0;
  while (start < list.size()) {
    // Traced on "A$1$x@B": the first "@" is at 5, so the field is "A$1$x" with display "A" and
    // value "1", the rest after the second "$" being dropped. start becomes 6, the last field "B"
    // has no value, and start then passes the end.
    std::size_t end = list.find('@', start);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view field = list.substr(start, end - start);
    ChoiceEntry entry;
    const std::size_t dollar = field.find('$');
    if (dollar == std::string_view::npos) {
      entry.display = std::string(field);
    } else {
      entry.display = std::string(field.substr(0, dollar));
      std::string_view value = field.substr(dollar + 1);
      value = value.substr(0, value.find('$'));
      entry.value = std::string(value.substr(0, CHOICE_VALUE_MAX));
    }
    entries.push_back(std::move(entry));
    start = end + 1;
  }
  return entries;
}

namespace {
std::atomic<ChoicePopup*> current{nullptr};

ChoicePopup& Fallback() {
  static ScriptedChoicePopup* popup = new ScriptedChoicePopup();  // never destroyed
  return *popup;
}
}  // namespace

ChoicePopup& CurrentChoicePopup() {
  ChoicePopup* popup = current.load(std::memory_order_acquire);
  return popup != nullptr ? *popup : Fallback();
}

ChoicePopup* SetChoicePopup(ChoicePopup* popup) {
  ChoicePopup* previous = current.exchange(popup, std::memory_order_acq_rel);
  // Answers the fallback in place of null, so a caller can pass the result back later to restore
  // the former state.
  return previous != nullptr ? previous : &Fallback();
}

int ScriptedChoicePopup::Choose(const ChoiceRequest& request) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Logged before the script is looked at, so cancelled choices show up in Requests too.
  requests_.push_back(request);
  if (script_.empty()) return CHOICE_CANCELLED;
  const Answer answer = script_.front();
  // The answer is used up even if it fits no item; it does not wait for a later list.
  script_.pop_front();
  const int count = static_cast<int>(request.items.size());
  if (answer.byText) {
    for (int i = 0; i < count; ++i) {
      if (request.items[static_cast<std::size_t>(i)] == answer.display) return i;
    }
    return CHOICE_CANCELLED;
  }
  return answer.index >= 0 && answer.index < count ? answer.index : CHOICE_CANCELLED;
}

void ScriptedChoicePopup::QueueIndex(int index) {
  std::lock_guard<std::mutex> guard(mutex_);
  script_.push_back(Answer{index, false, {}});
}

void ScriptedChoicePopup::QueueItem(std::string display) {
  std::lock_guard<std::mutex> guard(mutex_);
  // The index is unused when byText is set.
  script_.push_back(Answer{CHOICE_CANCELLED, true, std::move(display)});
}

void ScriptedChoicePopup::QueueCancel() {
  std::lock_guard<std::mutex> guard(mutex_);
  script_.push_back(Answer{});
}

std::vector<ChoiceRequest> ScriptedChoicePopup::Requests() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return requests_;
}

void ScriptedChoicePopup::Clear() {
  std::lock_guard<std::mutex> guard(mutex_);
  requests_.clear();
  script_.clear();
}
