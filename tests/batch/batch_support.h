// Shared by the batch program's tests: runs of the program in-process and as a whole process,
// the same work done by the window's commands on the headless platform, and a scratch folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/elements.h"
#include "app/headless_platform.h"

namespace quibrex::testing {

// What one run of the batch program gave.
struct BatchResult {
  int status = -1;
  std::string out;
  std::string err;
};

// RunBatch in this process, its streams captured.
BatchResult RunInProcess(const std::vector<std::string>& arguments);

// build/quibrex-batch as a child process in the current folder, arguments quoted for the shell,
// with env (e.g. "env -u DISPLAY") before it when given.
BatchResult RunProgram(const std::vector<std::string>& arguments, const std::string& env = "");
// The same with another copy of the program, at path.
BatchResult RunProgramAt(const std::string& path, const std::vector<std::string>& arguments,
                         const std::string& env = "");

// build/quibrex-batch started as a child process with standard output and standard error on the
// given descriptors (standard input closed), running while the object lives: the destructor
// ends it by SIGKILL when it is still running, so that a failed test leaves no process behind.
class RunningProgram {
 public:
  RunningProgram(const std::vector<std::string>& arguments, int out_fd, int err_fd);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  void Signal(int signal_number) const;
  // Waits for the end of the process and returns its wait status.
  int Wait();
  // Whether the process has ended, without waiting; its status is then kept for Wait.
  bool Ended();

 private:
  int pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

// Calls condition every 10 ms until it holds or timeout_ms have passed; returns whether it held.
// The timeout is a generous bound for a slow machine, never a measure of speed.
bool WaitUntil(const std::function<bool()>& condition, int timeout_ms = 120000);

// Field settings as NAME=VALUE texts, the batch program's arguments.
using Fields = std::vector<std::pair<std::string, std::string>>;

// The arguments NAME=VALUE for fields.
std::vector<std::string> Assignments(const Fields& fields);

// A headless window whose fields hold the defaults changed by fields (by control: "Ec1"...),
// after the window's command handler has run on it. The platform is left uninstalled.
HeadlessPlatform RunHeadless(const Fields& fields, void (*handler)(),
                             const ElementSet& selected = {}, int criterion = 0);

// The lines joined, each with a final line end, in UTF-8 as the batch program prints them.
std::string Printed(const std::vector<std::string>& latin1_lines);

// The bytes of a file, or "<missing>" when it cannot be read.
std::string FileBytes(const std::string& path);

// A text's lines, without their line ends.
std::vector<std::string> Lines(const std::string& text);

// The names in the current folder, hidden ones included, sorted.
std::vector<std::string> FolderEntries();

// A file of the current folder opened for writing, for a child's standard streams; closed with
// the object.
class OutputDescriptor {
 public:
  explicit OutputDescriptor(const std::string& name);
  ~OutputDescriptor();
  OutputDescriptor(const OutputDescriptor&) = delete;
  OutputDescriptor& operator=(const OutputDescriptor&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// A fresh folder under /tmp that is the current folder while the object lives.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string previous_;
  std::string path_;
};

}  // namespace quibrex::testing
