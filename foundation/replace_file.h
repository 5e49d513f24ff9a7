#pragma once
// A file rewritten through a temporary file in the target's own folder: the
// new bytes replace the old file (by rename) only when every write, the
// flush, the sync and the close succeeded; otherwise the temporary file is
// removed and the old file stays as it was.
//
// Typical use:
//   ReplaceFile file;
//   if (!file.Open(path)) return failure;
//   std::fputs("...", file.Stream());   // or file.Write(bytes, n)
//   return file.Commit();               // the destructor aborts otherwise
#include <cstddef>
#include <cstdio>
#include <string>

class ReplaceFile {
 public:
  ReplaceFile() = default;
  ~ReplaceFile();  // Abort when still open
  ReplaceFile(const ReplaceFile&) = delete;
  ReplaceFile& operator=(const ReplaceFile&) = delete;

  // Creates the temporary file in target's folder (a Linux path; no folder
  // part means the current one) and aborts a file still open. tempName is the
  // temporary file's own name (any old file of that name is replaced); empty
  // gives a unique name made from the target's name (mkstemp). The temporary
  // file gets the target's permission bits when the target exists, else
  // 0666 less the umask. False when it cannot be created (nothing is left).
  bool Open(const std::string& target, const std::string& tempName = {});
  // True between a successful Open and Commit or Abort.
  bool IsOpen() const { return stream_ != nullptr; }
  // The temporary file's stream while open, else nullptr. Writes made
  // directly on it are checked at Commit (the stream's error flag).
  std::FILE* Stream() const { return stream_; }
  // Appends count bytes; true while open and every write so far succeeded.
  bool Write(const void* bytes, std::size_t count);
  // Flushes, syncs and closes the temporary file and renames it over the
  // target. True when every write and each of these steps succeeded; else
  // false with the temporary file removed and the target untouched. Not open:
  // false.
  bool Commit();
  // Closes and removes the temporary file; the target is untouched. Nothing
  // happens when no file is open.
  void Abort();

 private:
  std::FILE* stream_ = nullptr;
  bool failed_ = false;
  std::string target_;
  std::string temp_;
};
