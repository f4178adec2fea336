// The output rule on every kind of target: what stands under the name afterwards, what it
// holds, and what is left beside it. Each test works in a scratch folder of its own; device
// nodes are made there with mknod, which needs root (the tests that need it skip otherwise).
#include "app/output_commit.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/fifo_reader.h"

namespace quibrex {
namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct stat Lstat(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

class OutputCommitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quibrex_outputs_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  static bool Root() { return ::geteuid() == 0; }
  // The names in a folder, hidden ones included, sorted.
  static std::vector<std::string> Names(const std::string& folder = ".") {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Opens, writes and commits one output; the errno value of the first failure.
  static int WriteOutput(const std::string& name, const std::string& bytes) {
    PendingOutput output;
    if (const int error = output.Open(name); error != 0) return error;
    if (const int error = output.Write(bytes); error != 0) return error;
    PendingOutput* const outputs[] = {&output};
    return CommitOutputs(outputs).error;
  }

  std::string folder_;
  std::filesystem::path previous_;
};

TEST_F(OutputCommitTest, ARegularFileIsReplacedWithItsModeAndANewOneTakesTheUmask) {
  const mode_t mask = ::umask(022);
  ASSERT_EQ(WriteOutput("new.txt", "fresh"), 0);
  EXPECT_EQ(Lstat("new.txt").st_mode & 0777, 0644u);
  Put("old.txt", "earlier bytes, longer than the new ones");
  ASSERT_EQ(::chmod("old.txt", 0640), 0);
  const ino_t earlier = Lstat("old.txt").st_ino;
  ASSERT_EQ(WriteOutput("old.txt", "later"), 0);
  ::umask(mask);
  EXPECT_EQ(Bytes("old.txt"), "later");
  EXPECT_EQ(Lstat("old.txt").st_mode & 0777, 0640u);
  EXPECT_NE(Lstat("old.txt").st_ino, earlier) << "a file of one link is replaced, not rewritten";
  EXPECT_EQ(Names(), (std::vector<std::string>{"new.txt", "old.txt"}));
}

TEST_F(OutputCommitTest, ASymbolicLinkStaysALinkAndItsTargetGetsTheBytes) {
  ASSERT_EQ(::mkdir("elsewhere", 0755), 0);
  Put("elsewhere/data.csv", "stale");
  ASSERT_EQ(::symlink("elsewhere/data.csv", "link.csv"), 0);
  ASSERT_EQ(::symlink("link.csv", "link-to-link.csv"), 0);
  ASSERT_EQ(::symlink("elsewhere/absent.csv", "dangling.csv"), 0);
  ASSERT_EQ(WriteOutput("link-to-link.csv", "current"), 0);
  ASSERT_EQ(WriteOutput("dangling.csv", "made"), 0);
  for (const char* link : {"link.csv", "link-to-link.csv", "dangling.csv"})
    EXPECT_TRUE(S_ISLNK(Lstat(link).st_mode)) << link;
  EXPECT_EQ(Bytes("elsewhere/data.csv"), "current");
  EXPECT_EQ(Bytes("elsewhere/absent.csv"), "made");
  EXPECT_EQ(Names("elsewhere"), (std::vector<std::string>{"absent.csv", "data.csv"}))
      << "the temporary file is written beside the target and gone";
  ASSERT_EQ(::symlink("loop-b", "loop-a"), 0);
  ASSERT_EQ(::symlink("loop-a", "loop-b"), 0);
  EXPECT_EQ(WriteOutput("loop-a", "x"), ELOOP);
}

TEST_F(OutputCommitTest, AHardLinkedFileIsWrittenIntoSoEveryNameSeesTheNewBytes) {
  Put("first", "a much longer earlier content than the new one");
  ASSERT_EQ(::link("first", "second"), 0);
  const ino_t inode = Lstat("first").st_ino;
  ASSERT_EQ(WriteOutput("second", "new"), 0);
  EXPECT_EQ(Bytes("first"), "new") << "written into and cut to its length";
  EXPECT_EQ(Bytes("second"), "new");
  EXPECT_EQ(Lstat("second").st_ino, inode);
  EXPECT_EQ(Lstat("second").st_nlink, 2u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(OutputCommitTest, AFifoIsWrittenIntoForItsReader) {
  ASSERT_EQ(::mkfifo("pipe", 0644), 0);
  std::string received;
  std::thread reader([&] { received = Bytes("pipe"); });
  const int error = WriteOutput("pipe", "through the pipe");
  reader.join();
  EXPECT_EQ(error, 0);
  EXPECT_EQ(received, "through the pipe");
  EXPECT_TRUE(S_ISFIFO(Lstat("pipe").st_mode));
  EXPECT_EQ(Names(), std::vector<std::string>{"pipe"});
}

// A FIFO output dropped before the commit wrote it, by a discard or by a commit that another
// output's failure ended, is opened and closed empty: its reader sees the end of the data
// instead of waiting for ever.
TEST_F(OutputCommitTest, AFifoThatIsNeverWrittenGetsItsEndOfData) {
  ASSERT_EQ(::mkfifo("pipe", 0644), 0);
  {
    testing::FifoReader reader("pipe");
    ASSERT_TRUE(reader.open());
    PendingOutput output;
    ASSERT_EQ(output.Open("pipe"), 0);
    ASSERT_EQ(output.Write("never sent"), 0);
    EXPECT_FALSE(reader.SawEndOfData()) << "no writer yet";
    output.Discard();
    EXPECT_TRUE(reader.SawEndOfData()) << "dropped";
  }
  {
    testing::FifoReader reader("pipe");
    ASSERT_TRUE(reader.open());
    PendingOutput table, pipe;
    ASSERT_EQ(table.Open("t.ero"), 0);
    ASSERT_EQ(pipe.Open("pipe"), 0);
    ASSERT_EQ(table.Write("new t"), 0);
    ASSERT_EQ(pipe.Write("never sent"), 0);
    ASSERT_EQ(::mkdir("t.ero", 0755), 0);  // takes the table's name: its rename fails
    PendingOutput* const outputs[] = {&table, &pipe};
    EXPECT_EQ(CommitOutputs(outputs).error, EISDIR);
    EXPECT_TRUE(reader.SawEndOfData()) << "the commit failed before the FIFO's turn";
  }
  // Without a reader there is no one to tell, and nothing waits.
  PendingOutput alone;
  ASSERT_EQ(alone.Open("pipe"), 0);
  alone.Discard();
  EXPECT_EQ(Names(), (std::vector<std::string>{"pipe", "t.ero"}));
  EXPECT_TRUE(S_ISFIFO(Lstat("pipe").st_mode));
}

TEST_F(OutputCommitTest, TheProcesssOwnDescriptorIsWrittenAtItsOffset) {
  Put("log.txt", "kept line\n");
  const int fd = ::open("log.txt", O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    EXPECT_EQ(WriteOutput(prefix + std::to_string(fd), prefix + "\n"), 0) << prefix;
  }
  ::close(fd);
  EXPECT_EQ(Bytes("log.txt"), "kept line\n/dev/fd/\n/proc/self/fd/\n")
      << "appended as the descriptor was opened, not renamed over its file";
  EXPECT_EQ(Names(), std::vector<std::string>{"log.txt"});
}

TEST_F(OutputCommitTest, ACharacterDeviceStaysADevice) {
  if (!Root()) GTEST_SKIP() << "making a device node needs root";
  // The null device's numbers, on a node of this folder's own.
  ASSERT_EQ(::mknod("null", S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(WriteOutput("null", std::string(200000, 'x')), 0);
  const struct stat status = Lstat("null");
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  EXPECT_EQ(status.st_rdev, makedev(1, 3));
  EXPECT_EQ(Names(), std::vector<std::string>{"null"});
}

TEST_F(OutputCommitTest, WhatCannotBeAnOutputIsRefusedAndLeftAsItIs) {
  ASSERT_EQ(::mkdir("folder", 0755), 0);
  EXPECT_EQ(WriteOutput("folder", "x"), EISDIR);
  EXPECT_EQ(WriteOutput("folder/", "x"), EISDIR);
  EXPECT_EQ(WriteOutput("missing/file", "x"), ENOENT);
  if (Root()) {
    ASSERT_EQ(::mknod("disk", S_IFBLK | 0600, makedev(7, 200)), 0);
    EXPECT_EQ(WriteOutput("disk", "x"), EPERM) << "a disk is never written";
    EXPECT_TRUE(S_ISBLK(Lstat("disk").st_mode));
  }
  EXPECT_EQ(Names(), Root() ? (std::vector<std::string>{"disk", "folder"})
                            : std::vector<std::string>{"folder"});
  EXPECT_TRUE(Names("folder").empty());
}

TEST_F(OutputCommitTest, AForeignOwnedFileKeepsItsOwnerAndMode) {
  if (!Root()) GTEST_SKIP() << "giving a file another owner needs root";
  Put("theirs.ero", "their table");
  ASSERT_EQ(::chown("theirs.ero", 4321, 8765), 0);
  ASSERT_EQ(::chmod("theirs.ero", 0600), 0);
  PendingOutput output;
  ASSERT_EQ(output.Open("theirs.ero"), 0);
  ASSERT_EQ(output.Write("our table"), 0);
  PendingOutput* const outputs[] = {&output};
  ASSERT_EQ(CommitOutputs(outputs).error, 0);
  EXPECT_EQ(output.note(), "");
  const struct stat status = Lstat("theirs.ero");
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(status.st_uid, 4321u);
  EXPECT_EQ(status.st_gid, 8765u);
  EXPECT_EQ(Bytes("theirs.ero"), "our table");
}

// The set-user-ID and set-group-ID bits stay with the owner: replaced as root, a file keeps
// them whether it is root's or another user's (whose owner root can keep); the sticky bit too.
TEST_F(OutputCommitTest, SetIdBitsStayWhileTheOwnerIsKept) {
  if (!Root()) GTEST_SKIP() << "giving a file another owner needs root";
  const struct {
    uid_t owner;
    gid_t group;
    mode_t mode;
  } cases[] = {
      {0, 0, 04755}, {0, 0, 02750}, {0, 0, 06711}, {4321, 8765, 04755}, {4321, 8765, 07775},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.owner) + " " + std::to_string(c.mode));
    Put("tool", "old program");
    ASSERT_EQ(::chown("tool", c.owner, c.group), 0);
    ASSERT_EQ(::chmod("tool", c.mode), 0);
    PendingOutput output;
    ASSERT_EQ(output.Open("tool"), 0);
    ASSERT_EQ(output.Write("new program"), 0);
    PendingOutput* const outputs[] = {&output};
    ASSERT_EQ(CommitOutputs(outputs).error, 0);
    EXPECT_EQ(output.note(), "");
    const struct stat status = Lstat("tool");
    EXPECT_EQ(status.st_mode & 07777, c.mode);
    EXPECT_EQ(status.st_uid, c.owner);
    EXPECT_EQ(status.st_gid, c.group);
    EXPECT_EQ(Bytes("tool"), "new program");
  }
}

// A user who cannot keep the earlier owner drops the set-id bits, which would otherwise make
// the new bytes run with the user's own rights, and the note says so. Run in a child process
// that has become another user, in a folder and on a file that user may write.
TEST_F(OutputCommitTest, SetIdBitsGoWithAnOwnerThatCannotBeKept) {
  if (!Root()) GTEST_SKIP() << "running as another user needs root";
  ASSERT_EQ(::chmod(".", 0777), 0);
  const struct {
    mode_t mode;
    gid_t user_group;  // the group the child runs with
    mode_t kept;
    const char* note;
  } cases[] = {
      {04777, 65534, 0777,
       "tool now belongs to you: its owner and group could not be kept, and its set-user-ID bit "
       "is dropped"},
      {06775, 8765, 0775,
       "tool now belongs to you: its owner could not be kept, and its set-user-ID and "
       "set-group-ID bits are dropped"},
      {02775, 8765, 0775,
       "tool now belongs to you: its owner could not be kept, and its set-group-ID bit is "
       "dropped"},
      {0775, 8765, 0775, "tool now belongs to you: its owner could not be kept"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    Put("tool", "their program");
    ASSERT_EQ(::chown("tool", 4321, 8765), 0);
    ASSERT_EQ(::chmod("tool", c.mode), 0);
    int note_pipe[2];
    ASSERT_EQ(::pipe(note_pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(note_pipe[0]);
      if (::setgroups(0, nullptr) != 0 ||
          ::setresgid(c.user_group, c.user_group, c.user_group) != 0 ||
          ::setresuid(65534, 65534, 65534) != 0)
        ::_exit(3);
      PendingOutput output;
      if (output.Open("tool") != 0 || output.Write("my program") != 0) ::_exit(4);
      PendingOutput* const outputs[] = {&output};
      if (CommitOutputs(outputs).error != 0) ::_exit(5);
      const std::string& note = output.note();
      if (::write(note_pipe[1], note.data(), note.size()) != ssize_t(note.size())) ::_exit(6);
      ::_exit(0);
    }
    ::close(note_pipe[1]);
    std::string note;
    char buffer[256];
    for (ssize_t n; (n = ::read(note_pipe[0], buffer, sizeof buffer)) > 0;)
      note.append(buffer, size_t(n));
    ::close(note_pipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(note, c.note);
    const struct stat written = Lstat("tool");
    EXPECT_EQ(written.st_mode & 07777, c.kept);
    EXPECT_EQ(written.st_uid, 65534u);
    EXPECT_EQ(Bytes("tool"), "my program");
  }
}

TEST_F(OutputCommitTest, AFailedRenamePutsBackWhatTheCommitHadReplaced) {
  for (const bool empty_folder : {true, false}) {
    SCOPED_TRACE(empty_folder ? "an empty folder" : "a folder with a file in it");
    Put("a.ero", "old a");
    PendingOutput a, b, c;
    ASSERT_EQ(a.Open("a.ero"), 0);
    ASSERT_EQ(b.Open("b.png"), 0);
    ASSERT_EQ(c.Open("c.txt"), 0);
    ASSERT_EQ(a.Write("new a"), 0);
    ASSERT_EQ(b.Write("new b"), 0);
    ASSERT_EQ(c.Write("new c"), 0);
    ASSERT_EQ(::mkdir("c.txt", 0755), 0);  // takes c's name while the outputs are written
    if (!empty_folder) Put("c.txt/inside", "kept");
    PendingOutput* const outputs[] = {&a, &b, &c};
    const CommitFailure failure = CommitOutputs(outputs);
    EXPECT_EQ(failure.error, EISDIR);
    EXPECT_EQ(failure.output, &c);
    EXPECT_EQ(failure.outcome, "") << "everything was put back";
    EXPECT_EQ(Bytes("a.ero"), "old a");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.ero", "c.txt"}))
        << "b, new, removed again, and no temporary file left";
    EXPECT_EQ(Names("c.txt"),
              empty_folder ? std::vector<std::string>{} : std::vector<std::string>{"inside"});
    std::filesystem::remove_all("c.txt");
    std::filesystem::remove("a.ero");
  }
}

TEST_F(OutputCommitTest, AFullDiskPartWayReplacesNothing) {
  if (!Root()) GTEST_SKIP() << "mounting a small file system needs root";
  ASSERT_EQ(::mkdir("disk", 0755), 0);
  const std::string disk = folder_ + "/disk";
  if (::mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
  Put("disk/t.ero", "old table");
  Put("disk/s.txt", "old design");
  PendingOutput table, design;
  ASSERT_EQ(table.Open("disk/t.ero"), 0);
  ASSERT_EQ(design.Open("disk/s.txt"), 0);
  EXPECT_EQ(table.Write(std::string(20000, 't')), 0) << "the first output fits";
  const int refused = design.Write(std::string(200000, 's'));
  PendingOutput* const outputs[] = {&table, &design};
  const CommitFailure failure = CommitOutputs(outputs);
  EXPECT_TRUE(refused == ENOSPC || failure.error == ENOSPC) << refused << " " << failure.error;
  EXPECT_EQ(Bytes("disk/t.ero"), "old table");
  EXPECT_EQ(Bytes("disk/s.txt"), "old design");
  EXPECT_EQ(Names("disk"), (std::vector<std::string>{"s.txt", "t.ero"}));
  EXPECT_EQ(::umount2(disk.c_str(), MNT_DETACH), 0);
}

TEST_F(OutputCommitTest, TemporaryNamesStayWithinTheFoldersLimit) {
  for (const size_t length : {1ul, 200ul, 249ul, 255ul}) {
    const std::string base(length, 'n');
    const std::string temporary = TemporaryName("", base, NAME_MAX, 123456789u);
    EXPECT_LE(temporary.size(), size_t(NAME_MAX)) << length;
    EXPECT_EQ(temporary.front(), '.');
    EXPECT_TRUE(temporary.ends_with(".tmp"));
    ASSERT_EQ(WriteOutput(base, "long name"), 0) << length;
    EXPECT_EQ(Bytes(base), "long name");
    std::filesystem::remove(base);
  }
  // Shortened between whole characters: "é" is two bytes, and is never split.
  const std::string accents(120, 'x');
  std::string name = accents;
  for (int i = 0; i < 60; ++i) name += "\xC3\xA9";
  for (long limit = 200; limit < 210; ++limit) {
    const std::string temporary = TemporaryName("f/", name, limit, 7u);
    EXPECT_LE(temporary.size() - 2, size_t(limit));
    const size_t end = temporary.find(".", 3);
    ASSERT_NE(end, std::string::npos);
    const std::string kept = temporary.substr(3, end - 3);
    EXPECT_EQ((kept.size() - 120) % 2, 0u) << limit << ": " << kept.size();
  }
}

// A child that opens an output, writes part of it and is ended by a signal: nothing of it is
// left, and it ends by that signal.
TEST_F(OutputCommitTest, EveryTerminatingSignalRemovesTheTemporaryFile) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGUSR1, SIGQUIT, SIGALRM}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      RemoveOutputsOnSignals();
      PendingOutput output;
      if (output.Open("cut.csv") != 0 || output.Write(std::string(100000, 'c')) != 0) _exit(3);
      ::raise(signal_number);
      _exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(signal_number) << " " << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_TRUE(Names().empty()) << strsignal(signal_number);
  }
}

}  // namespace
}  // namespace quibrex
