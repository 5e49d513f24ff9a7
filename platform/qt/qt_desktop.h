#pragma once
// The Qt implementation of the desktop opener (platform/desktop.h):
// QDesktopServices on the user-interface thread, which hands the document or
// address to the desktop (xdg-open or the desktop portal) with an argument
// list, never through a shell. Only checked targets reach it: the front doors
// OpenDocument and OpenWebAddress check first.
#include "platform/desktop.h"

class QtDesktop : public Desktop {
 public:
  // A file whose path is not valid UTF-8 (a name stored in Windows-1252
  // bytes) cannot be spelt as a URL: it goes to xdg-open as its bytes.
  bool OpenFile(const ViewWindow* owner, const std::string& file) override;
  // Refuses again anything that is not an http or https URL with a host.
  bool OpenUrl(const ViewWindow* owner, const std::string& url) override;

 private:
  SpawnDesktop bytesOpener_;
};
