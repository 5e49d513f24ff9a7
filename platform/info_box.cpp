/*
 * Sends info texts to whichever box is installed, or to a built-in recorder made on first need
 * when none is.
 */
#include "platform/info_box.h"

#include <atomic>

namespace {
std::atomic<InfoBox*> current{nullptr};

InfoBox& Fallback() {
  static RecordingInfoBox* box = new RecordingInfoBox();  // never destroyed: callable until exit
  return *box;
}
}  // namespace

InfoBox& CurrentInfoBox() {
  InfoBox* box = current.load(std::memory_order_acquire);
  return box != nullptr ? *box : Fallback();
}

InfoBox* SetInfoBox(InfoBox* box) {
  InfoBox* previous = current.exchange(box, std::memory_order_acq_rel);
  // Nothing installed is answered as the built-in recorder, so the result can be passed back to
  // SetInfoBox later.
  return previous != nullptr ? previous : &Fallback();
}

void ShowInfoText(const ViewWindow* owner, std::string_view text) {
  // The cut at the NUL comes first: "ab", a NUL and 300 more characters give "ab", while 250
  // characters without a NUL give 199.
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  if (text.size() > INFO_TEXT_MAX) text = text.substr(0, INFO_TEXT_MAX);
  CurrentInfoBox().ShowInfo(owner, text, INFO_CAPTION);
}

void RecordingInfoBox::ShowInfo(const ViewWindow* owner, std::string_view text, std::string_view caption) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Text and caption are copied, as the views may not outlive the call.
  calls_.push_back(InfoBoxCall{owner, std::string(text), std::string(caption)});
}

std::vector<InfoBoxCall> RecordingInfoBox::Calls() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return calls_;
}

void RecordingInfoBox::Clear() {
  std::lock_guard<std::mutex> guard(mutex_);
  calls_.clear();
}
