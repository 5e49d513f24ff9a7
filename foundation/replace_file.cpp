// Temporary file beside the target, renamed over it on success.
#include "foundation/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// What a file created with mode 0666 would get. umask can only be read by
// setting it; the writers run on the user-interface thread.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Creates the temporary file: the given name in the target's folder, or a
// unique name made from the target's. Answers the descriptor (or -1) and
// the name in *temp.
int CreateTemporary(const std::string& target, const std::string& tempName, std::string* temp) {
  if (tempName.empty()) {
    std::string name = target + ".tmpXXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) *temp = name;
    return fd;
  }
  const std::size_t slash = target.rfind('/');
  const std::string name = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + tempName;
  // A file of that name left by an earlier run is replaced, never written
  // through (it might be a link); a folder of that name makes the open fail.
  ::unlink(name.c_str());
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) *temp = name;
  return fd;
}

}  // namespace

ReplaceFile::~ReplaceFile() { Abort(); }

bool ReplaceFile::Open(const std::string& target, const std::string& tempName) {
  Abort();
  if (target.empty()) return false;
  std::string temp;
  const int fd = CreateTemporary(target, tempName, &temp);
  if (fd < 0) return false;
  // Best effort: some file systems refuse to change modes, and the save must
  // still work there.
  struct stat old {};
  (void)::fchmod(fd, ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode());
  stream_ = ::fdopen(fd, "wb");
  if (stream_ == nullptr) {
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  failed_ = false;
  target_ = target;
  temp_ = temp;
  return true;
}

bool ReplaceFile::Write(const void* bytes, std::size_t count) {
  if (stream_ == nullptr) return false;
  if (count > 0 && std::fwrite(bytes, 1, count, stream_) != count) failed_ = true;
  return !failed_ && std::ferror(stream_) == 0;
}

bool ReplaceFile::Commit() {
  if (stream_ == nullptr) return false;
  bool ok = !failed_ && std::fflush(stream_) == 0 && std::ferror(stream_) == 0 &&
            ::fsync(::fileno(stream_)) == 0;
  ok = std::fclose(stream_) == 0 && ok;
  stream_ = nullptr;
  ok = ok && std::rename(temp_.c_str(), target_.c_str()) == 0;
  if (!ok) ::unlink(temp_.c_str());
  target_.clear();
  temp_.clear();
  return ok;
}

void ReplaceFile::Abort() {
  if (stream_ == nullptr) return;
  std::fclose(stream_);
  stream_ = nullptr;
  ::unlink(temp_.c_str());
  target_.clear();
  temp_.clear();
}
