#pragma once
// A file rewritten through a temporary file in its own folder: the new bytes
// replace the old file (by rename) only when every write, the flush and the
// close succeeded; otherwise the temporary file is removed and the old file
// stays as it was.
#include <cstdio>
#include <string>

class ReplaceFile {
 public:
  ReplaceFile() = default;
  ~ReplaceFile();  // Abort when neither committed nor aborted
  ReplaceFile(const ReplaceFile&) = delete;
  ReplaceFile& operator=(const ReplaceFile&) = delete;

  // Creates the temporary file beside path (a Linux path); false when it
  // cannot be created.
  bool Open(const std::string& path);
  // The temporary file's stream while open, else nullptr.
  std::FILE* Stream() const { return stream_; }
  // Flushes, syncs and closes the temporary file and renames it over the
  // target, keeping the old file's permissions (new files get 0666 less the
  // umask). false (temporary file removed) when any step failed.
  bool Commit();
  // Closes and removes the temporary file; the target is untouched.
  void Abort();

 private:
  std::FILE* stream_ = nullptr;
  std::string target_;
  std::string temp_;
};
