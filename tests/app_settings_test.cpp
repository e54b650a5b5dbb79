// Settings from the environment and from the settings file.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "support/environment_variable.h"
#include "support/test_platform.h"

namespace fs = std::filesystem;

namespace {

// One text for read_settings_text, with the lines it should yield and the complaint it should
// make.
struct TextCase {
  const char* what;
  // A std::string rather than a char pointer, so that a row can hold a NUL byte. Such rows pass a
  // length, as the text would otherwise end at the NUL.
  std::string text;
  // Each holds a line number, a name and a value. Numbers start at 1 and count blank lines and
  // comments too: a setting after four such lines is number 5. Good lines ahead of a bad one are
  // still expected here.
  std::vector<SettingLine> lines;
  // Unset when every line could be read; otherwise it names the line at fault.
  std::optional<std::string> problem;
};

TEST(SettingsText, LinesAreReadOrNamedWithTheirNumber) {
  const std::vector<TextCase> cases = {
      {"one line", "ALMANAC_SOUND=none\n", {{1, "ALMANAC_SOUND", "none"}}, {}},
      {"no line end after the last line", "ALMANAC_COM1=/dev/ttyUSB0", {{1, "ALMANAC_COM1", "/dev/ttyUSB0"}}, {}},
      {"CR LF line ends",
       "ALMANAC_COM1=/dev/a\r\nALMANAC_COM2=/dev/b\r\n",
       {{1, "ALMANAC_COM1", "/dev/a"}, {2, "ALMANAC_COM2", "/dev/b"}},
       {}},
      {"blank lines and comments count as lines but hold nothing",
       "\n# sound\n  \t\n  # off\nALMANAC_SOUND=none\n",
       {{5, "ALMANAC_SOUND", "none"}},
       {}},
      {"the value is the rest of the line as it stands",
       "ALMANAC_ALARM_COMMAND=a=b \"c\" \n",
       {{1, "ALMANAC_ALARM_COMMAND", "a=b \"c\" "}},
       {}},
      {"an empty value", "ALMANAC_DIR=\n", {{1, "ALMANAC_DIR", ""}}, {}},
      {"an empty file", "", {}, {}},
      {"a line without =",
       "ALMANAC_SOUND=none\nsound off\n",
       {{1, "ALMANAC_SOUND", "none"}},
       "line 2: not NAME=value: sound off"},
      {"a name the program does not know",
       "# x\nALMANAC_SUOND=none\n",
       {},
       "line 2: no setting is named \"ALMANAC_SUOND\""},
      {"a blank before the =", "ALMANAC_SOUND =none\n", {}, "line 1: no setting is named \"ALMANAC_SOUND \""},
      {"a name in another case", "almanac_sound=none\n", {}, "line 1: no setting is named \"almanac_sound\""},
      {"a name that is not a setting of this program", "HOME=/tmp\n", {}, "line 1: no setting is named \"HOME\""},
      {"a byte-order mark before the first line",
       "\xEF\xBB\xBF"
       "ALMANAC_SOUND=none\nALMANAC_DIR=/d\n",
       {{1, "ALMANAC_SOUND", "none"}, {2, "ALMANAC_DIR", "/d"}},
       {}},
      {"a byte-order mark anywhere else is part of the name",
       "ALMANAC_SOUND=none\n\xEF\xBB\xBF"
       "ALMANAC_DIR=/d\n",
       {{1, "ALMANAC_SOUND", "none"}},
       "line 2: no setting is named \"\xEF\xBB\xBF"
       "ALMANAC_DIR\""},
      {"a NUL in the value",
       std::string("ALMANAC_SOUND=none\0garbage\n", 28),
       {},
       "line 1: holds a NUL byte: ALMANAC_SOUND=none"},
      {"a NUL in a comment's place", std::string("\0# x\n", 5), {}, "line 1: holds a NUL byte: "},
  };
  for (const TextCase& c : cases) {
    const SettingsText read = read_settings_text(c.text);
    EXPECT_EQ(read.lines, c.lines) << c.what;
    EXPECT_EQ(read.problem, c.problem) << c.what;
  }
}

// The message repeats only the first 60 characters and an ellipsis, however long the line is.
TEST(SettingsText, AHugeLineIsQuotedInPart) {
  // The long texts are built here rather than in the table: g++ warns falsely about
  // copying a 100 KB string into an initializer list.
  struct HugeCase {
    const char* what;
    char fill;
    // Decides which complaint the run of 100,000 characters meets: with only a line end it has no
    // = at all, while with =1 after it the whole run is taken as a name.
    const char* line_end;
    std::string problem;
  };
  const HugeCase cases[] = {
      {"a huge line without =", 'a', "\n", "line 1: not NAME=value: " + std::string(60, 'a') + "\u2026"},
      {"a huge name", 'B', "=1\n", "line 1: no setting is named \"" + std::string(60, 'B') + "\u2026\""},
  };
  for (const HugeCase& c : cases) {
    std::string text(100'000, c.fill);
    text += c.line_end;
    const SettingsText read = read_settings_text(text);
    EXPECT_TRUE(read.lines.empty()) << c.what;
    EXPECT_EQ(read.problem, c.problem) << c.what;
  }
}

// Only names are judged at this step. The value x passes even for ALMANAC_COLOURS, which the rule
// further down limits to cga or terminal.
TEST(SettingsText, EverySettingOfTheProgramCanBeGivenInTheFile) {
  for (const char* name : {"ALMANAC_DIR", "ALMANAC_SOUND", "ALMANAC_COLOURS", "ALMANAC_MOON", "ALMANAC_ALARM_COMMAND",
                           "ALMANAC_COM1", "ALMANAC_COM2", "ALMANAC_SET_SYSTEM_CLOCK"}) {
    const SettingsText read = read_settings_text(std::string(name) + "=x\n");
    EXPECT_FALSE(read.problem) << name;
  }
}

// Gives each test a directory for its settings file and starts it with four variables unset.
// load_settings_file puts values into the environment of the process and leaves alone what is
// already set there, so a value from outside would change the results.
class SettingsFile : public ::testing::Test {
 protected:
  // Returns the path of the file written. The name is fixed, so a second call in one test yields
  // the same path with the new text.
  std::string write(const std::string& text) {
    dir_.write("settings", text);
    return dir_.path() + "/settings";
  }
  TempDirectory dir_;
  EnvironmentVariable sound_{"ALMANAC_SOUND", std::nullopt};
  EnvironmentVariable com1_{"ALMANAC_COM1", std::nullopt};
  EnvironmentVariable com2_{"ALMANAC_COM2", std::nullopt};
  EnvironmentVariable colours_{"ALMANAC_COLOURS", std::nullopt};
};

// Tells an unset variable from an empty one, and copies the value because a later setenv may
// invalidate the pointer getenv returned.
std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// One variable for each case: ALMANAC_COM1 is set and keeps its value, ALMANAC_COM2 is empty and
// is filled like an unset one, and ALMANAC_COLOURS is in neither place and stays unset.
TEST_F(SettingsFile, FillsWhatTheEnvironmentLeavesUnsetOrEmpty) {
  ::setenv("ALMANAC_COM1", "/dev/from-environment", 1);
  ::setenv("ALMANAC_COM2", "", 1);
  const std::string path = write("ALMANAC_SOUND=none\nALMANAC_COM1=/dev/from-file\nALMANAC_COM2=/dev/b\n");
  EXPECT_EQ(load_settings_file(path), std::nullopt);
  EXPECT_EQ(environment("ALMANAC_SOUND"), "none");
  EXPECT_EQ(environment("ALMANAC_COM1"), "/dev/from-environment");
  EXPECT_EQ(environment("ALMANAC_COM2"), "/dev/b");
  EXPECT_EQ(environment("ALMANAC_COLOURS"), std::nullopt);
}

TEST_F(SettingsFile, ANameGivenTwiceTakesItsLastLine) {
  // The first line's value must not count as one the environment already had, or it would keep the
  // second line out.
  EXPECT_EQ(load_settings_file(write("ALMANAC_SOUND=none\nALMANAC_SOUND=wav:out.wav\n")), std::nullopt);
  EXPECT_EQ(environment("ALMANAC_SOUND"), "wav:out.wav");
}

TEST_F(SettingsFile, ALineThatCannotBeReadSetsNothingAndIsNamedWithTheFile) {
  const std::string path = write("ALMANAC_SOUND=none\nALMANAC_COLOR=cga\n");
  EXPECT_EQ(load_settings_file(path), "settings file, line 2: no setting is named \"ALMANAC_COLOR\"\n  " + path);
  EXPECT_EQ(environment("ALMANAC_SOUND"), std::nullopt);
}

TEST_F(SettingsFile, NoFileIsNoSettingsButAFileThatCannotBeReadIsRefused) {
  EXPECT_EQ(load_settings_file(dir_.path() + "/missing"), std::nullopt);
  // An empty path is what settings_file_path returns when neither of its variables is set, so it
  // has to count as no file.
  EXPECT_EQ(load_settings_file(""), std::nullopt);
  fs::create_directory(dir_.path() + "/folder");
  EXPECT_EQ(load_settings_file(dir_.path() + "/folder"),
            "cannot read the settings file (not a regular file)\n  " + dir_.path() + "/folder");
  const std::string path = write("ALMANAC_SOUND=none\n");
  ::chmod(path.c_str(), 0);
  // Root reads the file whatever its mode.
  if (::geteuid() != 0) {
    EXPECT_EQ(load_settings_file(path), "cannot read the settings file (Permission denied)\n  " + path);
  }
  EXPECT_EQ(environment("ALMANAC_SOUND"), std::nullopt);
}

TEST_F(SettingsFile, APasswordIsTakenOnlyFromAFileNoOneElseMayRead) {
  // The fixture does not clear this variable, and a value already present would win over the
  // file's.
  EnvironmentVariable password("ALMANAC_CALDAV_PASSWORD", std::nullopt);
  const std::string path = write("ALMANAC_SOUND=none\nALMANAC_CALDAV_PASSWORD=secret\n");
  // Readable by group and others, by group alone, and by others alone: either read bit is enough
  // for a refusal.
  for (const mode_t mode : {0644, 0640, 0604}) {
    ::chmod(path.c_str(), mode);
    const std::optional<std::string> problem = load_settings_file(path);
    // Stops the test here, since the checks below look inside the message.
    ASSERT_TRUE(problem.has_value()) << std::oct << mode;
    EXPECT_NE(problem->find("line 2: a password others may read is refused"), std::string::npos);
    EXPECT_EQ(problem->find("secret"), std::string::npos) << "the refusal never shows the password";
    EXPECT_EQ(environment("ALMANAC_CALDAV_PASSWORD"), std::nullopt);
  }
  ::chmod(path.c_str(), 0600);
  EXPECT_EQ(load_settings_file(path), std::nullopt);
  EXPECT_EQ(environment("ALMANAC_CALDAV_PASSWORD"), "secret");
}

// The empty value passes too, so a setting that is set but empty is not refused.
bool is_cga_or_terminal(std::string_view value) { return value.empty() || value == "cga" || value == "terminal"; }
// The last text completes the message after "must be", so it has to read on from there.
constexpr SettingRule colours_rule[] = {{"ALMANAC_COLOURS", is_cga_or_terminal, "cga or terminal"}};

// Walks one setting through being unset, accepted and refused, first from the environment and then
// from the file. The steps share the variable, which has to be unset before each load because the
// file only fills what is unset or empty.
TEST_F(SettingsFile, ARefusedValueNamesTheLineItCameFrom) {
  EXPECT_EQ(check_settings(colours_rule), std::nullopt);
  ::setenv("ALMANAC_COLOURS", "terminal", 1);
  EXPECT_EQ(check_settings(colours_rule), std::nullopt);
  ::setenv("ALMANAC_COLOURS", "bogus", 1);
  EXPECT_EQ(check_settings(colours_rule), "ALMANAC_COLOURS must be cga or terminal, not \"bogus\"");
  ::unsetenv("ALMANAC_COLOURS");
  const std::string path = write("\nALMANAC_COLOURS=purple\n");
  // Loading accepts purple without complaint: values are judged later, by check_settings, which
  // then still knows the file and line they came from.
  EXPECT_EQ(load_settings_file(path), std::nullopt);
  // With the file's path the line would be wider than 80 columns: the refused value goes below.
  EXPECT_EQ(check_settings(colours_rule),
            "ALMANAC_COLOURS must be cga or terminal\n  not \"purple\" (" + path + ", line 2)");
  // Changed since, the value no longer comes from the file.
  ::setenv("ALMANAC_COLOURS", "pink", 1);
  EXPECT_EQ(check_settings(colours_rule), "ALMANAC_COLOURS must be cga or terminal, not \"pink\"");
  // A blank at the end of the file's line, which no one sees, shows between the quotes.
  ::unsetenv("ALMANAC_COLOURS");
  const std::string trailing = write("ALMANAC_COLOURS=terminal \n");
  EXPECT_EQ(load_settings_file(trailing), std::nullopt);
  EXPECT_EQ(check_settings(colours_rule),
            "ALMANAC_COLOURS must be cga or terminal\n  not \"terminal \" (" + trailing + ", line 1)");
}

// The two variables the path is built from, and the path they should give.
struct PathCase {
  std::optional<std::string> config_home;
  std::optional<std::string> home;
  // Empty when there is no home directory to fall back on either.
  std::string path;
};

TEST(SettingsFilePath, ConfigHomeThenHome) {
  const std::vector<PathCase> cases = {
      {"/cfg", "/home/u", "/cfg/almanac/settings"},
      {std::nullopt, "/home/u", "/home/u/.config/almanac/settings"},
      {"", "/home/u", "/home/u/.config/almanac/settings"},
      {"relative/cfg", "/home/u", "/home/u/.config/almanac/settings"},
      {std::nullopt, std::nullopt, ""},
  };
  for (const PathCase& c : cases) {
    // Both objects are made anew for each row and stay in scope while the path is worked out. An
    // unset optional removes the variable, whereas an empty string leaves it present but empty.
    EnvironmentVariable config("XDG_CONFIG_HOME", c.config_home);
    EnvironmentVariable home("HOME", c.home);
    EXPECT_EQ(settings_file_path(), c.path) << c.config_home.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
}

}  // namespace
