#include "batch/design_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "batch/text_encoding.h"
#include "batch/usage_error.h"

namespace quibrex {

namespace {

// The file's bytes; throws UsageError naming the file and the system's reason.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UsageError("cannot read design file " + path + ": " + std::strerror(errno));
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw UsageError("cannot read design file " + path + ": " + std::strerror(errno));
  return bytes;
}

}  // namespace

Edit AssignField(std::string_view assignment, FieldTexts& texts) {
  const size_t equals = assignment.find('=');
  if (equals == std::string_view::npos) {
    throw UsageError("expected NAME=VALUE, not \"" + std::string(assignment) + "\"");
  }
  const std::string_view name = Trimmed(assignment.substr(0, equals));
  const std::optional<Edit> edit = FindField(name);
  if (!edit) throw UsageError("unknown field name \"" + std::string(name) + "\"");
  std::string text = FieldTextFromUtf8(Trimmed(assignment.substr(equals + 1)));
  CheckFieldText(*edit, text);
  texts[static_cast<int>(*edit)] = std::move(text);
  return *edit;
}

void ReadDesignFile(const std::string& path, FieldTexts& texts) {
  const std::string bytes = FileBytes(path);
  std::string_view rest = bytes;
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);  // a byte-order mark
  for (int number = 1; !rest.empty(); ++number) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    line = Trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    try {
      AssignField(line, texts);
    } catch (const UsageError& error) {
      throw UsageError(path + ":" + std::to_string(number) + ": " + error.what());
    }
  }
}

std::string DesignFileText(const FieldTexts& texts) {
  std::string text =
      "# Quibrex design: the main window's fields as NAME=VALUE (F, H, ohm, V, s).\n"
      "# Run it again with: quibrex-batch --file FILE\n";
  for (int i = 0; i < kMainEditCount; ++i) {
    text += FieldName(static_cast<Edit>(i));
    text += '=';
    text += Utf8FromFieldText(texts[i]);
    text += '\n';
  }
  return text;
}

}  // namespace quibrex
