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

void ReadDesignFile(const std::string& path, FieldTexts& texts, GapTexts& gap, DriveTexts& drive,
                    const OtherDesignLine& other) {
  NumberedDesignLine numbered;
  if (other) {
    numbered = [&other](std::string_view name, std::string_view value, int) {
      return other(name, value);
    };
  }
  ReadDesignFile(path, texts, gap, drive, numbered);
}

namespace {

// Sets the spark-gap or drive setting name stands for to value (UTF-8), checked; false when
// name is neither's.
bool TakeSetting(std::string_view name, std::string_view value, GapTexts& gap, DriveTexts& drive) {
  if (const std::optional<GapField> field = FindGapField(name)) {
    std::string text = FieldTextFromUtf8(value);
    CheckGapText(*field, text);
    gap[static_cast<size_t>(*field)] = std::move(text);
    return true;
  }
  if (const std::optional<DriveField> field = FindDriveField(name)) {
    std::string text = FieldTextFromUtf8(value);
    CheckDriveText(*field, text);
    drive[static_cast<size_t>(*field)] = std::move(text);
    return true;
  }
  return false;
}

}  // namespace

void ReadDesignFile(const std::string& path, FieldTexts& texts, GapTexts& gap, DriveTexts& drive,
                    const NumberedDesignLine& other) {
  const NumberedDesignLine with_settings = [&](std::string_view name, std::string_view value,
                                               int line) {
    return TakeSetting(name, value, gap, drive) || (other && other(name, value, line));
  };
  ReadDesignFile(path, texts, with_settings);
}

void AssignSetting(std::string_view assignment, FieldTexts& texts, GapTexts& gap,
                   DriveTexts& drive) {
  const size_t equals = assignment.find('=');
  if (equals == std::string_view::npos ||
      !TakeSetting(TrimmedWhitespace(assignment.substr(0, equals)),
                   TrimmedWhitespace(assignment.substr(equals + 1)), gap, drive))
    AssignField(assignment, texts);
}

std::string DesignFileText(const FieldTexts& texts, const GapTexts& gap, const DriveTexts& drive,
                           const std::vector<DesignLine>& other) {
  std::vector<DesignLine> lines = GapDesignLines(gap);
  const std::vector<DesignLine> drive_lines = DriveDesignLines(drive);
  lines.insert(lines.end(), drive_lines.begin(), drive_lines.end());
  lines.insert(lines.end(), other.begin(), other.end());
  return DesignFileText(texts, lines);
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
