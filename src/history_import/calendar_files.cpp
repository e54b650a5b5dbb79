/*
 * Reads calendar files into one flat list of entries, following include directives. Each line
 * loses its comments first, then is taken as a continuation, a directive, a setting or a new
 * entry. An include is read by recursion at the point where it stands, so its entries land between
 * those of the including file. One set of visited paths serves the whole run, which also ends
 * include cycles.
 */
#include "history_import/calendar_files.h"

#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

#include "history_import/import_words.h"
#include "host/directory_files.h"

namespace {

// Takes out "/* ... */" (across lines, carried in in_block) and "//" to the end of the line when
// it starts the line or follows a blank, so that "http://" in a text survives.
std::string without_comments(std::string_view line, bool& in_block) {
  // An unclosed block returns what came before it and leaves in_block set, so the next line starts
  // inside the comment.
  std::string out;
  std::size_t i = 0;
  while (i < line.size()) {
    if (in_block) {
      const std::size_t close = line.find("*/", i);
      if (close == std::string_view::npos) return out;
      in_block = false;
      i = close + 2;
    } else if (line.substr(i).starts_with("/*")) {
      in_block = true;
      i += 2;
    } else if (line.substr(i).starts_with("//") && (i == 0 || is_blank(line[i - 1]))) {
      return out;
    } else {
      out += line[i++];
    }
  }
  return out;
}

// The name in `#include <name>` or `#include "name"`.
std::optional<std::string> include_name(std::string_view directive) {
  // Drops the "#", so the directive must not be empty. Blanks between "#" and "include" are
  // accepted.
  directive.remove_prefix(1);
  directive = trimmed(directive);
  if (!directive.starts_with("include")) return std::nullopt;
  directive = trimmed(directive.substr(7));
  if (directive.size() < 2) return std::nullopt;
  // The opening character decides the closing one; anything else after "include" gives no name.
  const char close = directive[0] == '<' ? '>' : directive[0] == '"' ? '"' : '\0';
  const std::size_t end = close ? directive.find(close, 1) : std::string_view::npos;
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(directive.substr(1, end - 1));
}

std::optional<std::vector<std::string>> lines_of(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return std::nullopt;
  // A bare file name has no parent path, so it is looked up in the current directory.
  DirectoryFiles directory(path.has_parent_path() ? path.parent_path().string() : ".");
  auto [read, lines] = directory.read_lines(path.filename().string());
  if (!read) return std::nullopt;
  return std::move(lines);
}

// Holds references to the caller's directories and result, so it must not outlive them.
struct CalendarFileReader {
  const std::vector<std::string>& include_directories;
  CalendarInput& input;
  std::set<std::filesystem::path> seen;

  bool read(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path key = std::filesystem::weakly_canonical(path, error);
    // The path is recorded before the file is read, so a file that includes itself finds its own
    // key and stops. A repeated path counts as read and adds nothing. Where the path cannot be
    // resolved, its given spelling is the key.
    if (!seen.insert(error ? path : key).second) return true;
    const auto lines = lines_of(path);
    if (!lines) return false;
    // Kept per file, so a comment left open does not reach into the including file or the next
    // one.
    bool in_block = false;
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t current = none;  // the entry that continuation lines extend
    for (const std::string& raw : *lines) {
      const std::string line = without_comments(raw, in_block);
      if (trimmed(line).empty()) continue;
      if (is_blank(line[0])) {
        // A continuation with no entry before it, such as one after a directive, is dropped.
        if (current != none) input.entries[current].text += " " + std::string(trimmed(line));
        continue;
      }
      current = none;
      if (line[0] == '#') {
        if (const auto name = include_name(line)) include(path, *name);
        continue;
      }
      const std::size_t tab = line.find('\t');
      // A line without a tab is a setting such as "LANG=UTF-8", or a date without a text.
      if (tab == std::string::npos && line.find('=') < line.find(' ')) continue;
      // Without a tab the whole line becomes the date: "Jan 1 a=b" is kept because its first blank
      // precedes the "=", while "LANG=UTF-8" is passed over.
      const std::string_view text = tab == std::string::npos ? "" : std::string_view(line).substr(tab + 1);
      input.entries.push_back(
          {std::string(trimmed(std::string_view(line).substr(0, tab))), std::string(trimmed(text))});
      current = input.entries.size() - 1;
    }
    return true;
  }

  void include(const std::filesystem::path& from, const std::string& name) {
    // An absolute name replaces the directory it is joined to, so every candidate is then that
    // same path.
    std::vector<std::filesystem::path> candidates{from.parent_path() / name};
    for (const std::string& directory : include_directories)
      candidates.push_back(std::filesystem::path(directory) / name);
    for (const auto& candidate : candidates) {
      std::error_code error;
      // A candidate that exists but cannot be read does not end the search; the next directory is
      // tried.
      if (std::filesystem::exists(candidate, error) && read(candidate)) return;
    }
    input.missing_includes.push_back(name);
  }
};

}  // namespace

CalendarInput read_calendar_files(const std::vector<std::string>& paths,
                                  const std::vector<std::string>& include_directories) {
  CalendarInput input;
  CalendarFileReader reader{include_directories, input, {}};
  for (const std::string& path : paths) {
    // Only files the caller named end up here; a failed include is listed in missing_includes
    // instead.
    if (!reader.read(path)) input.unreadable.push_back(path);
  }
  return input;
}

std::vector<std::string> default_calendar_files(std::string_view directory) {
  std::vector<std::string> found;
  for (const char* name : {"calendar.history", "calendar.birthday", "calendar.holiday", "calendar.usholiday"}) {
    const std::filesystem::path path = std::filesystem::path(directory) / name;
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) found.push_back(path.string());
  }
  return found;
}
