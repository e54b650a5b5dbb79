#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <set>

#include "host/random_engine.h"
#include "host/system_shell.h"
#include "host/time_source.h"
#include "support/test_platform.h"

namespace {

// Only the interactive shell is a command; the notepad is deleted through the files, never here.
TEST(HostShell, RunsNothingButTheInteractiveShell) {
  TempDirectory dir;
  TestDisplay display;
  HostShell shell(display);
  dir.write("notepad.dat", "03-01-2024\r\nnote\r\n*\r\n");
  for (const char* other : {"del notepad.dat", "DEL NOTEPAD.DAT", "del notepad.dat; rm alrm.dat", "dir", ""}) {
    EXPECT_FALSE(shell.run(other)) << other;
  }
  EXPECT_TRUE(dir.exists("notepad.dat"));
  EXPECT_EQ(display.suspends, 0) << "only the interactive shell hands the terminal over";
}

TEST(HostShell, InteractiveShellHandsTheTerminalOverAndBack) {
  TempDirectory dir;
  TestDisplay display;
  HostShell shell(display);
  // A shell that ends at once stands in for the user typing exit.
  ::setenv("SHELL", "/bin/true", 1);
  EXPECT_TRUE(shell.run("Command.Com"));
  EXPECT_EQ(display.suspends, 1);
  EXPECT_EQ(display.resumes, 1);
  // A shell that cannot be started falls back to /bin/sh, which reads end of input and ends.
  const int saved_stdin = ::dup(STDIN_FILENO);
  const int null_input = ::open("/dev/null", O_RDONLY);
  ::dup2(null_input, STDIN_FILENO);
  ::setenv("SHELL", "/nonexistent/shell", 1);
  EXPECT_TRUE(shell.run("command.com"));
  ::unsetenv("SHELL");
  ::dup2(saved_stdin, STDIN_FILENO);
  ::close(saved_stdin);
  ::close(null_input);
}

// The alarm command: a script that records its arguments and where its output goes. It waits until the test
// lets it go, so an announcement that waited for it would never return before the record is written.
TEST(HostShell, AlarmCommandRunsDetachedWithTheMessageAsItsOneArgument) {
  TempDirectory dir;
  TestDisplay display;
  const std::string script = dir.path() + "/record alarm";
  dir.write("record alarm",
            "#!/bin/sh\n"
            "out=$(readlink /proc/$$/fd/1) err=$(readlink /proc/$$/fd/2)\n"
            "for i in $(seq 100); do [ -e \"$(dirname \"$0\")/go\" ] && break; sleep 0.1; done\n"
            "{ echo \"$#\"; echo \"$1\"; echo \"$out $err\"; [ -e \"$(dirname \"$0\")/go\" ] && echo released; } "
            ">\"$(dirname \"$0\")/record.tmp\"\n"
            "mv \"$(dirname \"$0\")/record.tmp\" \"$(dirname \"$0\")/record\"\n"
            "echo noise; exit 3\n");
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);

  HostShell shell(display, script);
  // Code page 437 in, UTF-8 out; blanks, quotes and a semicolon reach it as they are, through no shell.
  EXPECT_TRUE(shell.announce_alarm("Dentist; \"2 o'clock\" \x82"));
  dir.write("go", "");
  for (int i = 0; i < 100 && !dir.exists("record"); ++i) ::usleep(100'000);
  EXPECT_EQ(dir.read("record"), "1\nDentist; \"2 o'clock\" \xC3\xA9\n/dev/null /dev/null\nreleased\n");
  int status = 0;
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "no child of ours is left to reap";
  EXPECT_EQ(errno, ECHILD);

  // No alarm command: nothing runs and nothing fails. One that cannot run says why.
  EXPECT_TRUE(HostShell(display).announce_alarm("Dentist"));
  dir.write("plain", "not a program\n");
  dir.write("no-format",
            "\x7f"
            "ELF, but not really\n");
  ASSERT_EQ(::chmod((dir.path() + "/no-format").c_str(), 0755), 0);
  const struct {
    std::string command;
    std::errc error;
  } cannot_run[] = {
      {dir.path() + "/missing", std::errc::no_such_file_or_directory},
      {"no-such-program-anywhere", std::errc::no_such_file_or_directory},
      {dir.path() + "/plain", std::errc::permission_denied},
      {dir.path(), std::errc::permission_denied},
      {dir.path() + "/no-format", std::errc::executable_format_error},
  };
  for (const auto& c : cannot_run) {
    EXPECT_EQ(HostShell(display, c.command).announce_alarm("Dentist").error, std::make_error_code(c.error))
        << c.command;
  }
  EXPECT_EQ(display.suspends, 0);
}

TEST(HostRandom, SameSeedSameRunAndValuesInRange) {
  HostRandom a, b;
  a.seed(36000.25);
  b.seed(36000.25);
  std::set<double> seen;
  for (int i = 0; i < 10000; ++i) {
    const double x = a.next();
    ASSERT_EQ(x, b.next());
    ASSERT_GE(x, 0.0);
    ASSERT_LT(x, 1.0);
    seen.insert(x);
  }
  EXPECT_GT(seen.size(), 9990u);
  HostRandom c;
  c.seed(36000.5);
  a.seed(36000.25);
  EXPECT_NE(a.next(), c.next()) << "seeds a fraction apart give different runs";
}

TEST(HostTime, NowIsTheLocalTime) {
  HostTimeSource source;
  const LocalTime t = source.local_time(source.now());
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  EXPECT_EQ(t.year, local.tm_year + 1900);
  EXPECT_EQ(t.month, local.tm_mon + 1);
  EXPECT_EQ(t.day, local.tm_mday);
  const int seconds = t.hour * 3600 + t.minute * 60 + t.second;
  const int expected = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  EXPECT_LE(std::abs(seconds - expected), 1);
  EXPECT_GE(t.fraction, 0.0);
  EXPECT_LT(t.fraction, 1.0);
}

}  // namespace
