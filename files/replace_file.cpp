// Temporary file beside the target, renamed over it on success.
#include "files/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

mode_t NewFileMode() {
  // The umask can only be read by setting it, so it is put back at once; a mask of 022 gives 0666
  // & ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

ReplaceFile::~ReplaceFile() { Abort(); }

bool ReplaceFile::Open(const std::string& path) {
  Abort();
  target_ = path;
  std::vector<char> name(path.begin(), path.end());
  const char suffix[] = ".tmpXXXXXX";
  // sizeof counts the terminating zero, so mkstemp gets a C string whose XXXXXX it can overwrite
  // in place.
  name.insert(name.end(), suffix, suffix + sizeof suffix);
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  temp_ = name.data();
  struct stat old {};
  ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode());
  stream_ = ::fdopen(fd, "wb");
  if (!stream_) {
    ::close(fd);
    ::unlink(temp_.c_str());
    temp_.clear();
    return false;
  }
  return true;
}

bool ReplaceFile::Commit() {
  if (!stream_) return false;
  // fflush comes before fsync, which cannot reach bytes still in the stdio buffer.
  bool ok = std::ferror(stream_) == 0 && std::fflush(stream_) == 0 && ::fsync(::fileno(stream_)) == 0;
  // fclose stands first so that the stream is closed even after a failed step.
  ok = (std::fclose(stream_) == 0) && ok;
  stream_ = nullptr;
  ok = ok && std::rename(temp_.c_str(), target_.c_str()) == 0;
  if (!ok) ::unlink(temp_.c_str());
  // With temp_ empty, a later Abort, as from the destructor, removes nothing.
  temp_.clear();
  return ok;
}

void ReplaceFile::Abort() {
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}
