// Writing an output file without destroying what it replaces: the one rule both programs
// write their tables, pictures, data and design files by.
//
// - A regular file with one link (or a new one) is written under a temporary name beside it,
//   synced, given the earlier file's mode and owner, and renamed over it: until then the
//   earlier file stays as it was, and nothing half-written ever has its name. Its set-user-ID
//   and set-group-ID bits stay while its owner does; a file that cannot keep its owner loses
//   them, and its note says so.
// - A symbolic link is followed: its target is written so, and the link stays.
// - A file with more than one link, a character device, a FIFO, one of the process's own
//   descriptors (/dev/stdout, /dev/fd/N) or a regular file whose folder cannot take a new name
//   is written into directly, without truncating it first, once every other output is ready.
//   A FIFO an output drops without writing it (another failed first) is opened and closed
//   with nothing written, so that its reader sees the end of the data rather than waiting.
// - Several outputs are put in place together by CommitOutputs: every temporary file is
//   complete before the first rename, and a failed rename puts back what was already replaced.
#pragma once

#include <sys/types.h>

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quibrex {

// Makes every catchable signal that ends the process remove the temporary files of the
// outputs not yet committed before the process ends by it. Signals the process ignores stay
// ignored.
void RemoveOutputsOnSignals();

struct CommitFailure;

// How an output reaches its target.
enum class OutputWay {
  kReplace,     // a temporary file beside the target, renamed over it
  kInPlace,     // written into the target, opened without truncation
  kDescriptor,  // written into one of the process's open descriptors
};

class PendingOutput {
 public:
  PendingOutput() = default;
  ~PendingOutput();
  // A moved output is the other's, which is left closed.
  PendingOutput(PendingOutput&& other) noexcept { *this = std::move(other); }
  PendingOutput& operator=(PendingOutput&& other) noexcept;

  // Prepares the output of the file name names (as given, relative to the current folder);
  // 0 or the errno value of what stands in the way: a folder (EISDIR), a target that cannot
  // be written (EACCES, ENOENT for a missing folder, ...), a block device or socket (EPERM).
  int Open(const std::string& name);
  // Appends bytes, handing them to the system a block at a time for a temporary file and
  // holding them until the commit otherwise; 0 or the errno value of a failed write.
  int Write(std::string_view bytes);
  // Hands the held-back bytes of a temporary file to the system (others wait for the commit);
  // 0 or the errno value of a failed write.
  int Flush();
  // Forgets what was written, as a file opened again.
  int Restart();
  // Drops the output: nothing of it is left and the target stays as it was; a FIFO not yet
  // written into gets its end of data.
  void Discard();

  bool is_open() const { return open_; }
  OutputWay way() const { return way_; }
  const std::string& name() const { return name_; }
  // The file the bytes go to: name with its symbolic links followed.
  const std::string& target() const { return target_; }
  // What the commit could not keep of the earlier file (its owner, and with it the set-id
  // bits), as a sentence; empty
  // when everything was kept.
  const std::string& note() const { return note_; }

 private:
  friend CommitFailure CommitOutputs(std::span<PendingOutput* const> outputs);
  // Writes the held-back bytes to the temporary file; 0 or an errno value.
  int WritePending();
  // The temporary file complete and synced, with the earlier file's mode and owner.
  int Finish();
  // Writes the bytes into the target directly.
  int WriteDirectly();
  void Reset();

  bool open_ = false;
  OutputWay way_ = OutputWay::kReplace;
  std::string name_, target_, temporary_, backup_;
  int fd_ = -1;           // the temporary file while it is written
  int descriptor_ = -1;   // the process's descriptor a kDescriptor output is written into
  int slot_ = -1;         // the temporary file's place among the names a signal removes
  int backup_slot_ = -1;  // the earlier file's second name while the commit runs
  bool existed_ = false;  // the target existed when the output was opened
  bool placed_ = false;   // renamed over the target by the running commit
  bool reached_ = false;  // a direct target the commit has written into (or tried to)
  mode_t mode_ = 0;
  uid_t owner_ = 0;
  gid_t group_ = 0;
  std::string pending_;
  std::string note_;
};

// How a commit ended: error 0 when every output is in place; otherwise the errno value of the
// first failure and the output it struck. outcome is empty when every target is as it was
// before the commit, and otherwise says which outputs are new and which are not.
struct CommitFailure {
  int error = 0;
  const PendingOutput* output = nullptr;
  std::string outcome;
};

// Puts the outputs in place, all or none as far as the system allows: the temporary files
// are completed first, then renamed, each earlier file kept under a second name until every
// rename has succeeded, then the direct targets are written. Every output is closed after it,
// committed or not.
CommitFailure CommitOutputs(std::span<PendingOutput* const> outputs);

// The file an output of this name writes: name with its symbolic links followed as far as
// they lead (to a file that may not exist yet), as PendingOutput follows them.
std::string OutputTargetOf(const std::string& name);

// The temporary name for a target in folder (ending in '/', or "" for the current one) with
// base name base: hidden, with the process id and counter in it, within the folder's limit
// of name_max bytes.
std::string TemporaryName(const std::string& folder, const std::string& base, long name_max,
                          unsigned counter, const char* kind = "tmp");

}  // namespace quibrex
