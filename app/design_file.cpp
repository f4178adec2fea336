#include "app/design_file.h"

#include "app/ascii_text.h"
#include "app/input_file.h"
#include "app/text_encoding.h"

namespace quibrex {

Edit AssignField(std::string_view assignment, FieldTexts& texts) {
  const size_t equals = assignment.find('=');
  if (equals == std::string_view::npos) {
    throw InputError("expected NAME=VALUE, not \"" + QuotedUtf8(assignment) + "\"");
  }
  const std::string_view name = TrimmedWhitespace(assignment.substr(0, equals));
  const std::optional<Edit> edit = FindField(name);
  if (!edit) throw InputError("unknown field name \"" + QuotedUtf8(name) + "\"");
  std::string text = FieldTextFromUtf8(TrimmedWhitespace(assignment.substr(equals + 1)));
  CheckFieldText(*edit, text);
  texts[static_cast<int>(*edit)] = std::move(text);
  return *edit;
}

namespace {

// Whether other takes line, a NAME=VALUE text whose name is no field's, at its number.
bool TakenByOther(std::string_view line, int number, const NumberedDesignLine& other) {
  if (!other) return false;
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view name = TrimmedWhitespace(line.substr(0, equals));
  if (FindField(name)) return false;
  return other(name, TrimmedWhitespace(line.substr(equals + 1)), number);
}

}  // namespace

void ReadDesignFile(const std::string& path, FieldTexts& texts, const OtherDesignLine& other) {
  NumberedDesignLine numbered;
  if (other) {
    numbered = [&other](std::string_view name, std::string_view value, int) {
      return other(name, value);
    };
  }
  ReadDesignFile(path, texts, numbered);
}

void ReadDesignFile(const std::string& path, FieldTexts& texts, const NumberedDesignLine& other) {
  const std::string bytes = ReadFileBytes(path, "design file");
  std::string_view rest = bytes;
  for (int number = 1; !rest.empty(); ++number) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    line = TrimmedWhitespace(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    try {
      if (!TakenByOther(line, number, other)) AssignField(line, texts);
    } catch (const InputError& error) {
      throw DesignLineError(path, number, error.what());
    }
  }
}

std::string DesignFileText(const FieldTexts& texts, const std::vector<DesignLine>& other) {
  std::string text =
      "# Quibrex design: the main window's fields as NAME=VALUE (F, H, ohm, V, s).\n"
      "# Run it again with: quibrex-batch --file FILE\n";
  for (int i = 0; i < kMainEditCount; ++i) {
    text += FieldName(static_cast<Edit>(i));
    text += '=';
    text += Utf8FromFieldText(texts[i]);
    text += '\n';
  }
  for (const auto& [name, value] : other) text += name + '=' + value + '\n';
  return text;
}

}  // namespace quibrex
