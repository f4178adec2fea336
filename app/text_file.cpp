#include "app/text_file.h"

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

int PosixTextFile::Rewrite(const std::string& name) {
  const int error = output_.Open(name);
  if (error != 0) output_.Discard();
  return error == 0 ? 0 : FileErrorCode(error);
}

int PosixTextFile::Write(std::string_view bytes) {
  const int error = output_.Write(bytes);
  return error == 0 ? 0 : FileErrorCode(error);
}

int PosixTextFile::Flush() {
  const int error = output_.Flush();
  return error == 0 ? 0 : FileErrorCode(error);
}

int PosixTextFile::Close() {
  if (!output_.is_open()) return FileErrorCode(EBADF);
  PendingOutput* const outputs[] = {&output_};
  const int error = CommitOutputs(outputs).error;
  return error == 0 ? 0 : FileErrorCode(error);
}

void PosixTextFile::Discard() {
  output_.Discard();
}

}  // namespace quibrex
