/*
 * Holds the recent paths in a vector and mirrors them in QSettings under numbered keys. Add and
 * Remove change the vector and then rewrite all the keys, so Load must run before the first
 * change, or the stored list is replaced by the still empty one in memory. MenuText works from the
 * vector and the process's current folder.
 */
#include "shell/recent_files.h"

#include <unistd.h>

#include <QSettings>
#include <algorithm>

#include "platform/qt/cp1252_qt.h"

namespace {
constexpr char kGroup[] = "Recent File List";

QSettings OpenSettings() { return QSettings(QStringLiteral("HBZ"), QStringLiteral("QuollBrowser")); }

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
}  // namespace

void RecentFileList::Load() {
  entries_.clear();
  QSettings settings = OpenSettings();
  settings.beginGroup(kGroup);
  for (int i = 1; i <= RECENT_FILE_COUNT; ++i) {
    const QString value = settings.value(QStringLiteral("File%1").arg(i)).toString();
    // Empty values are skipped, so gaps close: with just File1 and File3 stored, they become
    // entries 0 and 1.
    if (!value.isEmpty()) entries_.push_back(Cp1252FromQString(value));
  }
}

void RecentFileList::Add(const std::string& path) {
  if (path.empty()) return;
  entries_.erase(std::remove(entries_.begin(), entries_.end(), path), entries_.end());
  entries_.insert(entries_.begin(), path);
  if (entries_.size() > RECENT_FILE_COUNT) entries_.resize(RECENT_FILE_COUNT);
  Save();
}

void RecentFileList::Remove(std::size_t index) {
  if (index >= entries_.size()) return;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  Save();
}

std::string RecentFileList::MenuText(std::size_t index) const {
  if (index >= entries_.size()) return "";
  const std::string& path = entries_[index];
  std::string shown = path;
  char current[4096];
  if (getcwd(current, sizeof current) != nullptr && FolderOf(path) == current) {
    shown = path.substr(path.find_last_of('/') + 1);
  }
  // A "&" of the name would become a mnemonic: doubled, it shows as itself.
  std::string escaped;
  for (char c : shown) {
    escaped += c;
    if (c == '&') escaped += '&';
  }
  // Entry 0 named "a&b" becomes "&1 a&&b".
  return "&" + std::to_string(index + 1) + " " + escaped;
}

void RecentFileList::Save() const {
  QSettings settings = OpenSettings();
  settings.beginGroup(kGroup);
  for (int i = 1; i <= RECENT_FILE_COUNT; ++i) {
    const QString key = QStringLiteral("File%1").arg(i);
    if (static_cast<std::size_t>(i) <= entries_.size()) {
      settings.setValue(key, QStringFromCp1252(entries_[i - 1]));
    } else {
      // Keys past the end are deleted, or removed entries would come back at the next Load.
      settings.remove(key);
    }
  }
}
