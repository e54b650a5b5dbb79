#pragma once
#include <chrono>
#include <string>

// The password that the user's password command prints. The command is split at blanks into a program
// and its arguments and run through no shell, so quotes, ";" or "$" in it are only characters of the
// words. Its standard input is /dev/null and its standard error the user's. It runs in a process
// group of its own, which is killed when the command has not ended within `limit` (a prompt nobody
// answers, a keyring that never answers) or when Ctrl-C, SIGTERM or SIGHUP ends the sync meanwhile.
// Run from the terminal's foreground, it has the terminal while it runs, so that it may ask there.
struct PasswordAnswer {
  std::string password;  // the first line of its output, without its line end
  std::string problem;   // why there is none: "the password command could not be started"; empty if none
};
inline constexpr std::chrono::milliseconds password_command_limit = std::chrono::seconds(60);
PasswordAnswer run_password_command(const std::string& command,
                                    std::chrono::milliseconds limit = password_command_limit);
