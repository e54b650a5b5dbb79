#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The program's settings are environment variables. The settings file holds the same names as
// NAME=value lines and is read once at start: each name it gives that the environment leaves unset
// (or empty) is put into the environment, so every reader of a setting reads the environment alone.

// Every name a setting can have, in the environment and in the settings file.
std::span<const std::string_view> known_setting_names();

// The value of a setting, or `fallback` when it is unset or empty.
std::string setting(const char* name, const char* fallback);

// $XDG_CONFIG_HOME/almanac/settings, or ~/.config/almanac/settings; empty when neither can be named.
std::string settings_file_path();

// One NAME=value line of a settings file.
struct SettingLine {
  int line_number = 0;
  std::string name;
  std::string value;
  bool operator==(const SettingLine&) const = default;
};

struct SettingsText {
  std::vector<SettingLine> lines;
  std::optional<std::string> problem;  // the first line that cannot be read, named with its number
};

// A UTF-8 byte-order mark at the start is skipped, blank lines and lines starting with "#" too; a line
// without "=", with a name the program does not know or holding a NUL byte cannot be read (and is
// quoted in part). The value is the rest of the line as it stands.
SettingsText read_settings_text(std::string_view text);

// Reads the settings file at `path` (none there is no settings) into the environment. Returns what
// is wrong with it, for standard error, or nothing.
std::optional<std::string> load_settings_file(const std::string& path);

// The values a setting may take, where not every value means something.
struct SettingRule {
  std::string_view name;
  bool (*accepts)(std::string_view value);
  std::string_view accepted_values;  // for the refusal: "cga or terminal"
};

// The first setting whose value its rule refuses, as a line for standard error naming the settings
// file's line when the value came from there; or nothing. Run before the terminal is touched.
std::optional<std::string> check_settings(std::span<const SettingRule> rules);
