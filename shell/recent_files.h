#pragma once
// The recent-file list of the File menu: at most ten paths, newest first,
// kept in the user's settings under the organisation "HBZ" (group
// "Recent File List", keys "File1" .. "File10"), as the class library keeps
// it in the registry. Paths are Windows-1252 texts, as the kernel keeps them.
#include <string>
#include <vector>

inline constexpr int RECENT_FILE_COUNT = 10;

class RecentFileList {
 public:
  // Reads the list from the settings.
  void Load();
  // Puts path first (removing an older entry of the same file) and writes
  // the list back.
  void Add(const std::string& path);
  // Removes entry index (from 0) and writes the list back.
  void Remove(std::size_t index);
  const std::vector<std::string>& Entries() const { return entries_; }
  // The menu text of entry index: "&1 " and the file's name when it lies in
  // the current folder, else its full path.
  std::string MenuText(std::size_t index) const;

 private:
  void Save() const;
  std::vector<std::string> entries_;
};
