// A FIFO's reader for the tests of outputs that are FIFOs.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <string>

namespace quibrex::testing {

// A FIFO's reader as `cat pipe` would wait, opened without waiting for a writer, so that the
// test can ask afterwards whether a writer came and went (the end of the data) or never came
// (the reader would wait for ever).
class FifoReader {
 public:
  explicit FifoReader(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK)) {}
  ~FifoReader() {
    if (fd_ >= 0) ::close(fd_);
  }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;
  bool open() const { return fd_ >= 0; }
  // Whether a writer has opened and closed the FIFO with nothing in it: hang-up, and a read of
  // no bytes. Before any writer came, the system reports nothing.
  bool SawEndOfData() const {
    pollfd wanted{fd_, POLLIN, 0};
    if (::poll(&wanted, 1, 0) != 1 || (wanted.revents & POLLHUP) == 0) return false;
    char byte;
    return ::read(fd_, &byte, 1) == 0;
  }

 private:
  int fd_;
};

}  // namespace quibrex::testing
