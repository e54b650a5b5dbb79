#pragma once
// The content lines that iCalendar and vCard share: "NAME;PARAM=VALUE:value", folded at a blank or a
// tab. libical reads the calendars; these serve vCard, which it does not read, and what libical drops.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct ContentLine {
  std::string name;                                         // upper case, without its group
  std::vector<std::pair<std::string, std::string>> params;  // names upper case
  std::string value;                                        // as written, escapes and all
};

std::string_view without_bom(std::string_view text);

// The logical lines: any line end, and a line that begins with a blank or a tab continues the one
// before. With `quoted_printable`, vCard 2.1's quoted-printable values also continue after a "=" at
// the end of a line.
std::vector<std::string> unfolded_lines(std::string_view text, bool quoted_printable);

// The colon that ends the name and parameters is the first one outside double quotes.
ContentLine content_line(std::string_view line);
