// The files the programs read (design files, the batch program's measured traces): read whole,
// but only up to a limit, so that a folder, a device or a pipe that never ends, or a file far
// too large to be a design or a capture is refused with one line instead of ending the program
// or filling its memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/text_lines.h"

namespace quibrex {

// The most bytes an input file may hold: 256 MB (2^28 bytes).
inline constexpr int64_t kInputFileLimit = int64_t{1} << 28;

// The bytes of the file at path, at most limit of them (more than limit bytes are never read:
// limit + 1 at most), without the UTF-8 byte-order mark an editor may put at its start: the one
// place the text files read so lose it. Throws InputError "cannot read <what> <path>:
// <reason>", the reason being the system's ("No such file or directory", "Is a directory", ...)
// or "larger than N MB" for a file with more than limit bytes.
std::string ReadFileBytes(const std::string& path, const std::string& what,
                          int64_t limit = kInputFileLimit);

// The lines of the file at path, read as ReadFileBytes reads it (the same refusals, the same
// limit, the byte-order mark dropped) but a chunk at a time, each line made Latin-1 from UTF-8
// as Latin1FromUtf8 makes it when latin1 is set. A regular file is read again from its start
// by Rewind; a device or a pipe, which cannot be, is read whole at the start. Next throws
// InputError as ReadFileBytes does for a file that fails or grows past the limit as it is read.
std::unique_ptr<TextLines> OpenFileLines(const std::string& path, const std::string& what,
                                         bool latin1, int64_t limit = kInputFileLimit);

}  // namespace quibrex
