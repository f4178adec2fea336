#include "geometry/description_lines.h"

#include <utility>

#include "app/ascii_text.h"

namespace quibrex::geometry {

namespace {

// Reads value for the key at its place into lines and records where it was given.
void Take(DescriptionLines& lines, int key, std::string_view name, std::string_view value,
          KeyPlace place) {
  AssignDescription(lines.coil, name, value);
  lines.texts[key] = std::string(value);
  lines.places[key] = std::move(place);
  lines.refused.erase(key);
}

}  // namespace

NumberedDesignLine DescriptionLineTaker(DescriptionLines& lines, const std::string& file) {
  lines.file = file;
  return [&lines, file](std::string_view name, std::string_view value, int line) {
    const int key = DescriptionKeyIndex(name);
    if (key < 0) return false;
    try {
      Take(lines, key, name, value, {file, line});
    } catch (const DescriptionError& error) {
      lines.texts[key] = std::string(value);
      lines.places[key] = {file, line};
      lines.refused[key] = error.what();
    }
    return true;
  };
}

void CheckTextsRead(const DescriptionLines& lines) {
  if (lines.refused.empty()) return;
  const auto& [key, message] = *lines.refused.begin();
  const auto place = lines.places.find(key);
  if (place == lines.places.end() || place->second.line == 0)
    throw DescriptionError(std::string(DescriptionKeyName(key)), message);
  throw DesignLineError(place->second.file, place->second.line, message);
}

bool TakeDescriptionArgument(DescriptionLines& lines, std::string_view assignment) {
  const size_t equals = assignment.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view name = TrimmedWhitespace(assignment.substr(0, equals));
  const int key = DescriptionKeyIndex(name);
  if (key < 0) return false;
  Take(lines, key, name, TrimmedWhitespace(assignment.substr(equals + 1)), {});
  return true;
}

void ThrowPlaced(const DescriptionLines& lines, const DescriptionError& error) {
  const std::string message = error.what();
  const int key = DescriptionKeyIndex(error.key());
  const auto place = key < 0 ? lines.places.end() : lines.places.find(key);
  if (place == lines.places.end()) {
    const std::string absent = "no " + error.key();
    if (lines.file.empty()) throw InputError(absent + " given: " + message);
    throw InputError(lines.file + ": " + absent + " line: " + message);
  }
  if (place->second.line == 0) {
    throw InputError(std::string(DescriptionKeyName(key)) + "=" + lines.texts.at(key) +
                     " on the command line: " + message);
  }
  throw DesignLineError(place->second.file, place->second.line, message);
}

std::vector<DesignLine> DesignLinesOf(const DescriptionLines& lines) {
  std::vector<DesignLine> design_lines;
  for (const auto& [key, text] : lines.texts)
    design_lines.push_back({std::string(DescriptionKeyName(key)), text});
  return design_lines;
}

}  // namespace quibrex::geometry
