#pragma once
#include <string>
#include <vector>

// A data file's text as the program writes it: every line ended by CR LF.
inline std::string crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}
