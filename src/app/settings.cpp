#include "app/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "app/command_support.h"
#include "platform/text.h"

namespace {
constexpr std::string_view setting_names[] = {
    "ALMANAC_DIR",
    "ALMANAC_SOUND",
    "ALMANAC_COLOURS",
    "ALMANAC_MOON",
    "ALMANAC_ALARM_COMMAND",
    "ALMANAC_COM1",
    "ALMANAC_COM2",
    "ALMANAC_SET_SYSTEM_CLOCK",
    "ALMANAC_CALDAV_URL",
    "ALMANAC_CALDAV_USER",
    "ALMANAC_CALDAV_PASSWORD_COMMAND",
    "ALMANAC_CALDAV_PASSWORD",
    "ALMANAC_CALDAV_CA",
    "ALMANAC_CALDAV_SYNC_MINUTES",
};

// Each value taken from the settings file and the line it stands on, so that a refusal can send the
// user there.
struct FileValue {
  std::string value;
  std::string origin;
};
std::map<std::string, FileValue>& file_values() {
  static std::map<std::string, FileValue> values;
  return values;
}

bool is_known(std::string_view name) { return std::ranges::find(setting_names, name) != std::end(setting_names); }

std::string error_text() { return std::strerror(errno); }

std::optional<std::string> read_open_file(int fd, std::string& text, mode_t& mode) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return error_text();
  if (!S_ISREG(status.st_mode)) return "not a regular file";
  mode = status.st_mode;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (got > 0) text.append(buffer, static_cast<std::size_t>(got));
    else if (errno != EINTR) return error_text();
  }
  return std::nullopt;
}

// The whole file; the empty text when there is none. A file that is there but cannot be read is a problem.
std::optional<std::string> read_whole_file(const std::string& path, std::string& text, mode_t& mode) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? std::nullopt : std::optional(error_text());
  std::optional<std::string> problem = read_open_file(fd, text, mode);
  ::close(fd);
  return problem;
}
}  // namespace

std::span<const std::string_view> known_setting_names() { return setting_names; }

std::string setting(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

std::string settings_file_path() {
  // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
    return std::string(config) + "/almanac/settings";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/almanac/settings";
  return {};
}

SettingsText read_settings_text(std::string_view text) {
  SettingsText result;
  // An editor's byte-order mark belongs to no name, as the data files have it.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  for (int number = 1; !text.empty(); ++number) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    const std::size_t equals = line.find('=');
    const std::string_view name = line.substr(0, equals);
    std::string what;
    // The environment could hold only what comes before a NUL, which is not what the line says.
    if (line.find('\0') != std::string_view::npos)
      what = "holds a NUL byte: " + excerpt(line.substr(0, line.find('\0')));
    else if (equals == std::string_view::npos) what = "not NAME=value: " + excerpt(line);
    else if (!is_known(name)) what = "no setting is named \"" + excerpt(name) + "\"";
    if (!what.empty()) {
      result.problem = "line " + std::to_string(number) + ": " + what;
      return result;
    }
    result.lines.push_back({number, std::string(name), std::string(line.substr(equals + 1))});
  }
  return result;
}

std::optional<std::string> load_settings_file(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::string text;
  mode_t mode = 0;
  if (std::optional<std::string> problem = read_whole_file(path, text, mode))
    return fitted_message("cannot read the settings file (" + *problem + ")", ": ", path, message_column);
  const SettingsText settings = read_settings_text(text);
  if (settings.problem) return fitted_message("settings file, " + *settings.problem, ": ", path, message_column);
  const auto password = std::ranges::find_if(
      settings.lines, [](const SettingLine& line) { return line.name == "ALMANAC_CALDAV_PASSWORD"; });
  if (password != settings.lines.end() && (mode & 077) != 0)
    return fitted_message(
        "settings file, line " + std::to_string(password->line_number) + ": a password others may read is refused",
        "; ", "chmod 600 " + path, message_column);
  // Decided before any is set, so that a name given twice takes the file's last line for it.
  std::map<std::string, const SettingLine*> taken;
  for (const SettingLine& line : settings.lines)
    if (setting(line.name.c_str(), "").empty()) taken[line.name] = &line;
  for (const auto& [name, line] : taken) {
    ::setenv(name.c_str(), line->value.c_str(), 1);
    file_values()[name] = {line->value, path + ", line " + std::to_string(line->line_number)};
  }
  return std::nullopt;
}

std::optional<std::string> check_settings(std::span<const SettingRule> rules) {
  for (const SettingRule& rule : rules) {
    const std::string name(rule.name);
    const std::string value = setting(name.c_str(), "");
    if (rule.accepts(value)) continue;
    // The value is quoted, since what makes it wrong may not show: a blank at the end of a line, say.
    std::string refused = "not \"" + excerpt(value) + "\"";
    if (const auto from_file = file_values().find(name);
        from_file != file_values().end() && from_file->second.value == value)
      refused += " (" + from_file->second.origin + ")";
    return fitted_message(name + " must be " + std::string(rule.accepted_values), ", ", refused, message_column);
  }
  return std::nullopt;
}
