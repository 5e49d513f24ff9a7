#pragma once
// Open and save file dialogs. One process-wide current implementation: the
// application installs the Qt one, tests the recorder below.
//
// Texts are Windows-1252. Paths in requests may be written the Windows way
// (".\bmp"); answered paths are Linux paths of the chosen file.
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class ViewWindow;

// Dialog flags, with the values of the Windows dialog flags they stand for.
inline constexpr std::uint32_t FD_OVERWRITE_PROMPT = 0x0002;  // save: ask before replacing
inline constexpr std::uint32_t FD_HIDE_READONLY = 0x0004;
inline constexpr std::uint32_t FD_NO_CHANGE_DIR = 0x0008;     // the current folder stays
inline constexpr std::uint32_t FD_SHOW_HELP = 0x0010;
inline constexpr std::uint32_t FD_PATH_MUST_EXIST = 0x0800;
inline constexpr std::uint32_t FD_FILE_MUST_EXIST = 0x1000;
inline constexpr std::uint32_t FD_OPEN_DEFAULT = 0x181C;  // the export QOpenFile's flags
inline constexpr std::uint32_t FD_SAVE_DEFAULT = 0x001A;  // the export QSaveFile's flags

// Longest path a dialog answers, as the callers' 256-character buffers hold.
inline constexpr std::size_t FD_MAX_PATH = 255;

// One entry of a filter list: "Bitmaps" with the patterns "*.bmp;*.dib".
struct FileFilter {
  std::string description;
  std::vector<std::string> patterns;
};

// Splits a filter given with "|" between its parts ("Bitmaps|*.bmp|JPEG|*.jpg|")
// into description/pattern pairs; an empty description (two "|" in a row)
// ends the list, as does a description without a pattern.
std::vector<FileFilter> ParseFileFilter(std::string_view filter);

struct FileDialogRequest {
  bool save = false;
  const ViewWindow* owner = nullptr;  // owning view; null: no owner
  std::string title;                  // window title; "" = the standard one
  std::string initialDir;             // "" = the current folder
  std::string filter;                 // with "|" separators, see ParseFileFilter
  int filterIndex = 1;                // the entry selected at first, from 1
  std::string fileName;               // pre-filled name ("*.bmp" or "")
  std::string defaultExt;             // appended to a saved name without extension
  std::uint32_t flags = 0;            // FD_*
};

struct FileDialogResult {
  int result = 0;        // non-zero when a file was chosen
  std::string path;      // the chosen file; when cancelled the pre-filled name
  std::string fileTitle; // the chosen file's name without its folder ("" when cancelled)
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Shows the dialog modally and answers what the user chose.
  virtual FileDialogResult Run(const FileDialogRequest& request) = 0;
};

// The current implementation (a recorder until another is installed); never null.
FileDialogs& CurrentFileDialogs();
// Installs dialogs (null: the built-in recorder), answers the previous one;
// the caller keeps ownership.
FileDialogs* SetFileDialogs(FileDialogs* dialogs);

// Headless implementation: records each request and answers from a script.
// Thread-safe.
class RecordingFileDialogs : public FileDialogs {
 public:
  FileDialogResult Run(const FileDialogRequest& request) override;

  // The next dialog chooses this path (its title is the part after the last
  // "/" or "\").
  void QueueChoice(std::string path);
  // The next dialog is cancelled.
  void QueueCancel();
  // With an empty script every dialog is cancelled.

  std::vector<FileDialogRequest> Requests() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::deque<FileDialogResult> script_;
  std::vector<FileDialogRequest> requests_;
};
