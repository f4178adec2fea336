#include "app/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/input_error.h"
#include "app/utf8_text.h"

namespace quibrex {

namespace {

constexpr size_t kChunk = size_t{1} << 16;

// Closes the file descriptor when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The limit as the message says it: in MB when a whole number of them, else in bytes.
std::string LimitText(int64_t limit) {
  constexpr int64_t kMegabyte = int64_t{1} << 20;
  if (limit % kMegabyte == 0) return std::to_string(limit / kMegabyte) + " MB";
  return std::to_string(limit) + " bytes";
}

}  // namespace

std::string ReadFileBytes(const std::string& path, const std::string& what, int64_t limit) {
  const std::string refused = "cannot read " + what + " " + path + ": ";
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd() < 0) throw InputError(refused + std::strerror(errno));
  struct stat status {};
  if (::fstat(file.fd(), &status) != 0) throw InputError(refused + std::strerror(errno));
  if (S_ISDIR(status.st_mode)) throw InputError(refused + std::strerror(EISDIR));
  const std::string too_large = refused + "larger than " + LimitText(limit);
  // A regular file says its size; a device or a pipe says nothing and is read up to the limit.
  if (S_ISREG(status.st_mode) && status.st_size > limit) throw InputError(too_large);
  std::string bytes;
  const size_t most = static_cast<size_t>(limit) + 1;
  // A regular file's bytes in one allocation of its size, not grown to twice that.
  if (S_ISREG(status.st_mode)) bytes.reserve(std::min(static_cast<size_t>(status.st_size), most));
  while (bytes.size() < most) {
    const size_t at = bytes.size();
    const size_t wanted = std::min(kChunk, most - at);
    bytes.resize(at + wanted);
    const ssize_t n = ::read(file.fd(), bytes.data() + at, wanted);
    if (n < 0) {
      if (errno == EINTR) {
        bytes.resize(at);
        continue;
      }
      throw InputError(refused + std::strerror(errno));
    }
    bytes.resize(at + static_cast<size_t>(n));
    if (n == 0) {
      bytes.erase(0, bytes.size() - WithoutByteOrderMark(bytes).size());
      return bytes;
    }
  }
  throw InputError(too_large);
}

}  // namespace quibrex
