#pragma once
#include <string>

// The password that the user's password command prints. The command is split at blanks into a program
// and its arguments and run through no shell, so quotes, ";" or "$" in it are only characters of the
// words. Its standard input is /dev/null and its standard error the user's.
struct PasswordAnswer {
  std::string password;  // the first line of its output, without its line end
  std::string problem;   // why there is none: "the password command could not be started"; empty if none
};
PasswordAnswer run_password_command(const std::string& command);
