#include "app/text_file.h"

#include <fcntl.h>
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
  if (fd_ >= 0) ::close(fd_);
}

int PosixTextFile::Rewrite(const std::string& name) {
  if (fd_ >= 0) Close();
  fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return fd_ < 0 ? FileErrorCode(errno) : 0;
}

int PosixTextFile::Write(std::string_view bytes) {
  if (fd_ < 0) return FileErrorCode(EBADF);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return FileErrorCode(errno);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

int PosixTextFile::Close() {
  if (fd_ < 0) return FileErrorCode(EBADF);
  const int result = ::close(fd_);
  fd_ = -1;
  return result < 0 ? FileErrorCode(errno) : 0;
}

}  // namespace quibrex
