#include "batch_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/command.h"
#include "app/controls.h"
#include "app/elements.h"
#include "app/fields.h"
#include "app/text_encoding.h"
#include "batch/batch_run.h"

namespace quibrex::testing {

namespace {

// A stream into memory whose text is read when the object closes it.
class MemoryStream {
 public:
  MemoryStream() : file_(open_memstream(&buffer_, &size_)) {}
  ~MemoryStream() {
    if (file_ != nullptr) std::fclose(file_);
    std::free(buffer_);
  }
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
  std::FILE* file() { return file_; }
  std::string Close() {
    std::fclose(file_);
    file_ = nullptr;
    return std::string(buffer_, size_);
  }

 private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
  std::FILE* file_;
};

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

OutputDescriptor::OutputDescriptor(const std::string& name)
    : fd_(::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {}

OutputDescriptor::~OutputDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

BatchResult RunInProcess(const std::vector<std::string>& arguments) {
  MemoryStream out, err;
  BatchResult result;
  result.status = RunBatch(arguments, out.file(), err.file());
  result.out = out.Close();
  result.err = err.Close();
  return result;
}

BatchResult RunProgram(const std::vector<std::string>& arguments, const std::string& env) {
  return RunProgramAt(QUIBREX_BATCH_PROGRAM, arguments, env);
}

BatchResult RunProgramAt(const std::string& path, const std::vector<std::string>& arguments,
                         const std::string& env) {
  const std::string base = "./.run_" + std::to_string(::getpid());
  std::string command = env.empty() ? "" : env + " ";
  command += Quoted(path);
  for (const std::string& argument : arguments) {
    command += ' ';
    command += Quoted(argument);
  }
  command += " >" + base + ".out 2>" + base + ".err";
  const int status = std::system(command.c_str());
  BatchResult result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = FileBytes(base + ".out");
  result.err = FileBytes(base + ".err");
  std::remove((base + ".out").c_str());
  std::remove((base + ".err").c_str());
  return result;
}

RunningProgram::RunningProgram(const std::vector<std::string>& arguments, int out_fd, int err_fd) {
  std::vector<std::string> words{QUIBREX_BATCH_PROGRAM};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) std::abort();
  if (pid_ == 0) {
    ::dup2(out_fd, STDOUT_FILENO);
    ::dup2(err_fd, STDERR_FILENO);
    ::close(STDIN_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
}

RunningProgram::~RunningProgram() {
  if (ended_) return;
  ::kill(pid_, SIGKILL);
  Wait();
}

void RunningProgram::Signal(int signal_number) const {
  if (!ended_) ::kill(pid_, signal_number);
}

int RunningProgram::Wait() {
  while (!ended_) {
    if (::waitpid(pid_, &status_, 0) == pid_) ended_ = true;
  }
  return status_;
}

bool RunningProgram::Ended() {
  if (!ended_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
  return ended_;
}

bool WaitUntil(const std::function<bool()>& condition, int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 10) {
    if (condition()) return true;
    ::usleep(10000);
  }
  return condition();
}

std::vector<std::string> Assignments(const Fields& fields) {
  std::vector<std::string> arguments;
  for (const auto& [name, value] : fields) arguments.push_back(name + "=" + value);
  return arguments;
}

HeadlessPlatform RunHeadless(const Fields& fields, void (*handler)(), const ElementSet& selected,
                             int criterion) {
  HeadlessPlatform headless;
  headless.canvas.recording = false;
  for (const auto& [name, value] : fields) {
    const std::optional<Edit> edit = FindField(name);
    if (edit) headless.edits[static_cast<int>(*edit)] = Latin1FromUtf8(value);
  }
  headless.selected = selected;
  headless.radio_index = criterion;
  SetPlatform(&headless);
  RunCommand(handler);
  SetPlatform(nullptr);
  return headless;
}

std::string Printed(const std::vector<std::string>& latin1_lines) {
  std::string text;
  for (const std::string& line : latin1_lines) text += Utf8FromLatin1(line) + "\n";
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> FolderEntries() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

ScratchFolder::ScratchFolder() {
  previous_ = std::filesystem::current_path().string();
  char pattern[] = "/tmp/quibrex_batch_XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  path_ = pattern;
  std::filesystem::current_path(path_);
}

ScratchFolder::~ScratchFolder() {
  std::filesystem::current_path(previous_);
  std::filesystem::remove_all(path_);
}

}  // namespace quibrex::testing
