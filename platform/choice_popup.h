#pragma once
// The list choice: a short list of entries shown under a combo field, from
// which the user picks one. One process-wide current implementation: the
// application installs the Qt popup list (platform/qt/qt_choice_popup.h),
// tests the scripted one below.
//
// The list comes from form data as one text ("item list"): entries separated
// by "@", each a display text, a "$" and a value ("Berlin$B@Hamburg$HH").
// Texts are Windows-1252.
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw_types.h"

class ViewWindow;

// The longest value a choice answers; a longer one is cut.
inline constexpr std::size_t CHOICE_VALUE_MAX = 255;

struct ChoiceEntry {
  std::string display;  // before the first "$", or the whole entry
  std::string value;    // after the first "$" up to a second "$" or the end; "" without "$"
};

// The entries of an item list in their order: field i (from 0) between the
// i-th and the next "@", until a field would start at the text's end (so ""
// has none, "a@@b" three, the middle one empty, and "a@" one).
std::vector<ChoiceEntry> ParseChoiceList(std::string_view list);

struct ChoiceRequest {
  const ViewWindow* owner = nullptr;  // the view the list opens over; null: no owner
  std::string title;                  // window title where the list has one
  std::vector<std::string> items;     // the display texts, in order
  // Where the asking object is, in the owner's client coordinates: the list
  // opens below it, at least as wide. Empty: the list opens at the owner's centre.
  DrawRect anchor;
};

// The answer of a cancelled choice.
inline constexpr int CHOICE_CANCELLED = -1;

class ChoicePopup {
 public:
  virtual ~ChoicePopup() = default;
  // Shows the list modally and answers the index of the chosen item, or
  // CHOICE_CANCELLED (also for an empty list, where nothing can be chosen).
  virtual int Choose(const ChoiceRequest& request) = 0;
};

// The current implementation (a scripted one that cancels until another is
// installed); never null.
ChoicePopup& CurrentChoicePopup();
// Installs popup (null: the built-in scripted one), answers the previous one;
// the caller keeps ownership and keeps it alive while it is installed.
ChoicePopup* SetChoicePopup(ChoicePopup* popup);

// Headless implementation: records each request and answers from a script.
// With an empty script every choice is cancelled. Thread-safe.
class ScriptedChoicePopup : public ChoicePopup {
 public:
  int Choose(const ChoiceRequest& request) override;

  // The next choice picks the item at index (an index outside the list cancels).
  void QueueIndex(int index);
  // The next choice picks the first item whose display text is display
  // (none such: cancelled).
  void QueueItem(std::string display);
  // The next choice is cancelled.
  void QueueCancel();

  std::vector<ChoiceRequest> Requests() const;
  void Clear();  // forgets the requests and the script

 private:
  struct Answer {
    int index = CHOICE_CANCELLED;
    bool byText = false;
    std::string display;
  };
  mutable std::mutex mutex_;
  std::deque<Answer> script_;
  std::vector<ChoiceRequest> requests_;
};
