#include "batch/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "app/text_file.h"
#include "batch/usage_error.h"

namespace quibrex {

namespace {

constexpr size_t kFlushSize = 1 << 16;

// The folder part of a path with its final slash ("" for the current folder) and the rest.
void SplitPath(const std::string& path, std::string& folder, std::string& base) {
  const size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  base = slash == std::string::npos ? path : path.substr(slash + 1);
}

[[noreturn]] void Unwritable(const std::string& name, int errno_value) {
  throw UsageError("cannot write " + name + ": " + std::strerror(errno_value));
}

// The temporary files a signal removes: fixed storage, as a signal handler can reach only that.
constexpr int kSlots = 8;
constexpr size_t kNameSize = 4096;
char pending_names[kSlots][kNameSize];
volatile std::sig_atomic_t slot_used[kSlots];

int TakeSlot(const std::string& temporary) {
  if (temporary.size() >= kNameSize) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (slot_used[i] != 0) continue;
    std::memcpy(pending_names[i], temporary.c_str(), temporary.size() + 1);
    slot_used[i] = 1;
    return i;
  }
  return -1;
}

void FreeSlot(int slot) {
  if (slot >= 0) slot_used[slot] = 0;
}

// Removes the pending temporary files, then ends the process by the signal as it would have.
extern "C" void RemoveOnSignal(int signal_number) {
  for (int i = 0; i < kSlots; ++i) {
    if (slot_used[i] != 0) ::unlink(pending_names[i]);
  }
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

void RemoveOutputsOnSignals() {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action {};
    action.sa_handler = &RemoveOnSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
  }
}

OutputFile::OutputFile(std::string name, std::FILE* standard_output) : name_(std::move(name)) {
  if (name_ == "-") {
    standard_output_ = standard_output;
    return;
  }
  std::string folder, base;
  SplitPath(name_, folder, base);
  if (base.empty()) Unwritable(name_, EISDIR);
  struct stat target {};
  if (::stat(name_.c_str(), &target) == 0) {
    if (S_ISDIR(target.st_mode)) Unwritable(name_, EISDIR);
    if (::access(name_.c_str(), W_OK) != 0) Unwritable(name_, errno);
  }
  // A name of our own beside the target: hidden, with the process and a counter in it, created
  // exclusively so that another run writing beside it cannot share it.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = folder + "." + base + "." + std::to_string(::getpid()) + "-" +
                 std::to_string(counter++) + ".tmp";
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  if (fd_ < 0) Unwritable(name_, errno);
  slot_ = TakeSlot(temporary_);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
  FreeSlot(slot_);
}

int OutputFile::Write(std::string_view bytes) {
  pending_.append(bytes);
  if (standard_output_ != nullptr || pending_.size() < kFlushSize) return 0;
  const int error = Flush();
  return error == 0 ? 0 : FileErrorCode(error);
}

int OutputFile::Flush() {
  std::string_view rest = pending_;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      pending_.clear();
      return errno;
    }
    rest.remove_prefix(static_cast<size_t>(n));
  }
  pending_.clear();
  return 0;
}

int OutputFile::Restart() {
  pending_.clear();
  if (standard_output_ != nullptr) return 0;
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) return FileErrorCode(errno);
  return 0;
}

void OutputFile::Commit() {
  if (standard_output_ != nullptr) {
    if (std::fwrite(pending_.data(), 1, pending_.size(), standard_output_) != pending_.size() ||
        std::fflush(standard_output_) != 0)
      Unwritable("standard output", errno);
    pending_.clear();
    committed_ = true;
    return;
  }
  if (const int error = Flush(); error != 0) Unwritable(name_, error);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Unwritable(name_, errno);
  if (::rename(temporary_.c_str(), name_.c_str()) != 0) Unwritable(name_, errno);
  committed_ = true;
  FreeSlot(slot_);
  slot_ = -1;
}

}  // namespace quibrex
