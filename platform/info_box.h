#pragma once
// The info text box of the INFO object: a click on its icon shows the
// object's text, cut to INFO_TEXT_MAX characters, with the caption
// "Information", the information icon and one OK button, modal over the form
// view. One process-wide current implementation: the application installs
// the Qt box (platform/qt/qt_info_box.h), tests the recorder below (usually
// through HeadlessPlatform).
//
// The text comes from the form: it is shown as plain text (never read as
// markup), line breaks (CR LF or LF) as line breaks.
//
//   // INFO, left up, types 0 and 1:
//   ShowInfoText(g_kernel->viewWnd, text);
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class ViewWindow;

inline constexpr std::size_t INFO_TEXT_MAX = 199;
inline constexpr const char* INFO_CAPTION = "Information";

class InfoBox {
 public:
  virtual ~InfoBox() = default;
  // Shows text (Windows-1252) with caption in a modal box with the
  // information icon and OK over owner (null: no owner), and returns when it
  // is closed. Callable from any thread; off the user-interface thread the
  // call waits until the box is closed on that thread.
  virtual void ShowInfo(const ViewWindow* owner, std::string_view text, std::string_view caption) = 0;
};

// The current implementation; a recorder is installed until the application
// or a test installs another. Never null.
InfoBox& CurrentInfoBox();
// Installs box (null: the built-in recorder) and answers the previous one.
// The caller keeps ownership and keeps box alive while it is installed.
InfoBox* SetInfoBox(InfoBox* box);

// The INFO object's click: text cut at its first NUL and to INFO_TEXT_MAX
// characters, caption INFO_CAPTION, through the current box.
void ShowInfoText(const ViewWindow* owner, std::string_view text);

struct InfoBoxCall {
  const ViewWindow* owner = nullptr;
  std::string text;
  std::string caption;
};

// Headless implementation: records every box. Thread-safe.
class RecordingInfoBox : public InfoBox {
 public:
  void ShowInfo(const ViewWindow* owner, std::string_view text, std::string_view caption) override;
  std::vector<InfoBoxCall> Calls() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<InfoBoxCall> calls_;
};
