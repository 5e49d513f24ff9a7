/*
 * Parses filter strings and holds the process-wide dialog implementation together with the
 * scripted recorder. CurrentFileDialogs reads an atomic pointer and falls back to a built-in
 * recorder while it is null. The recorder's Run logs the request and takes the oldest queued
 * answer under one mutex, so answers come out in the order they were queued.
 */
#include "platform/file_dialog.h"

#include <atomic>

std::vector<FileFilter> ParseFileFilter(std::string_view filter) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : filter) {
    if (c == '|') {
      parts.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  // A last part without a closing "|" still counts, while a closing "|" adds no empty part.
  if (!current.empty()) parts.push_back(current);

  std::vector<FileFilter> filters;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;
    FileFilter entry;
    entry.description = parts[i];
    std::string pattern;
    // The added ";" flushes the last pattern. Spaces before a pattern are dropped, so "*.bmp;
    // *.dib" gives "*.bmp" and "*.dib"; later spaces stay.
    for (char c : parts[i + 1] + ";") {
      if (c == ';') {
        if (!pattern.empty()) entry.patterns.push_back(pattern);
        pattern.clear();
      } else if (c != ' ' || !pattern.empty()) {
        pattern.push_back(c);
      }
    }
    if (entry.patterns.empty()) break;  // an empty pattern ends the list, as a NUL pair would
    filters.push_back(std::move(entry));
  }
  return filters;
}

namespace {
std::atomic<FileDialogs*> current{nullptr};

FileDialogs& Fallback() {
  // Leaving it allocated keeps references to it valid while other static objects are destroyed at
  // exit.
  static RecordingFileDialogs* dialogs = new RecordingFileDialogs();  // never destroyed
  return *dialogs;
}

std::string TitleOf(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

FileDialogs& CurrentFileDialogs() {
  FileDialogs* dialogs = current.load(std::memory_order_acquire);
  return dialogs != nullptr ? *dialogs : Fallback();
}

FileDialogs* SetFileDialogs(FileDialogs* dialogs) {
  FileDialogs* previous = current.exchange(dialogs, std::memory_order_acq_rel);
  // Never null, so a caller can pass the answer back later to restore the earlier implementation.
  return previous != nullptr ? previous : &Fallback();
}

FileDialogResult RecordingFileDialogs::Run(const FileDialogRequest& request) {
  std::lock_guard<std::mutex> guard(mutex_);
  requests_.push_back(request);
  FileDialogResult result;
  if (!script_.empty()) {
    result = script_.front();
    script_.pop_front();
  }
  // Reached both for a queued cancel and for an empty script, whose default result is 0.
  if (result.result == 0) {
    result.path = request.fileName;
    result.fileTitle.clear();
  }
  return result;
}

void RecordingFileDialogs::QueueChoice(std::string path) {
  std::lock_guard<std::mutex> guard(mutex_);
  FileDialogResult result;
  result.result = 1;
  result.fileTitle = TitleOf(path);
  result.path = std::move(path);
  script_.push_back(std::move(result));
}

void RecordingFileDialogs::QueueCancel() {
  std::lock_guard<std::mutex> guard(mutex_);
  script_.push_back(FileDialogResult{});
}

std::vector<FileDialogRequest> RecordingFileDialogs::Requests() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return requests_;
}

void RecordingFileDialogs::Clear() {
  std::lock_guard<std::mutex> guard(mutex_);
  // Queued answers stay in the script; only the recorded requests go.
  requests_.clear();
}
