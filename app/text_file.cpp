#include "app/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quibrex {

int FileErrorCode(int errno_value) {
  switch (errno_value) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return 5;
    default:
      return errno_value;
  }
}

std::string IoErrorMessage(int code) {
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    default:
      return "I/O error " + std::to_string(code);
  }
}

PosixTextFile::~PosixTextFile() {
  Discard();
}

int PosixTextFile::Rewrite(const std::string& name) {
  Discard();
  pending_.reserve(kFlushAt);  // once: the block's room stays for later tables
  // The earlier file must be writable as it stands, as when it was rewritten in place; opening
  // it changes nothing, and O_NONBLOCK keeps a pipe of that name from waiting for a reader.
  const int earlier = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (earlier < 0 && errno != ENOENT) return FileErrorCode(errno);
  const bool replaces = earlier >= 0;
  mode_t mode = 0666;
  if (replaces) {
    struct stat status;
    if (::fstat(earlier, &status) == 0) mode = status.st_mode & 0777;
    ::close(earlier);
  }
  const std::string stem = name + ".tmp" + std::to_string(::getpid());
  for (int attempt = 0;; ++attempt) {
    const std::string temporary = attempt == 0 ? stem : stem + "-" + std::to_string(attempt);
    fd_ = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      name_ = name;
      temporary_ = temporary;
      break;
    }
    // One left behind by an earlier process of the same id: try the next name.
    if (errno != EEXIST || attempt == 99) return FileErrorCode(errno);
  }
  if (replaces && ::fchmod(fd_, mode) < 0) {
    const int error = errno;
    Discard();
    return FileErrorCode(error);
  }
  return 0;
}

int PosixTextFile::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

int PosixTextFile::WritePending() {
  const int error = WriteAll(pending_);
  pending_.clear();
  return error;
}

int PosixTextFile::Write(std::string_view bytes) {
  if (fd_ < 0) return FileErrorCode(EBADF);
  if (pending_.size() + bytes.size() < kFlushAt) {
    pending_ += bytes;
    return 0;
  }
  // A block is full: what was held back, then these bytes as they are, not copied.
  int error = WritePending();
  if (error == 0) error = WriteAll(bytes);
  return error == 0 ? 0 : FileErrorCode(error);
}

int PosixTextFile::Flush() {
  if (fd_ < 0) return FileErrorCode(EBADF);
  const int error = WritePending();
  return error == 0 ? 0 : FileErrorCode(error);
}

int PosixTextFile::Close() {
  if (fd_ < 0) return FileErrorCode(EBADF);
  // The held-back bytes, then synced, so that a write error the system reports only at the
  // sync, or a crash after the rename, cannot leave a damaged file in the earlier one's place.
  // A file system that cannot sync reports EINVAL; its files are written as well as they can be.
  int error = WritePending();
  if (error == 0 && ::fsync(fd_) < 0 && errno != EINVAL) error = errno;
  if (::close(fd_) < 0 && error == 0) error = errno;
  fd_ = -1;
  if (error == 0 && ::rename(temporary_.c_str(), name_.c_str()) < 0) error = errno;
  if (error != 0) ::unlink(temporary_.c_str());
  temporary_.clear();
  return error == 0 ? 0 : FileErrorCode(error);
}

void PosixTextFile::Discard() {
  pending_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace quibrex
