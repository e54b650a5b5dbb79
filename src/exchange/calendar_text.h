#pragma once
// Text between the calendars' UTF-8 and the data files' code page 437.
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"

// The notepad's width of a note line.
inline constexpr std::size_t note_width = 31;

// Text in the Windows code page 1252 as UTF-8. Older address books write vCards in it and name it
// "ISO-8859-1" as often as "Windows-1252"; the two differ only where 8859-1 has control characters.
// The five bytes that 1252 leaves unused become U+FFFD.
std::string windows_1252_to_utf8(std::string_view bytes);

// Note lines of a UTF-8 text of several lines (LF, CR LF or CR between them), each wrapped at words to
// the notepad's width. A line that is only "*" would end the block and one like "01-14-2027" would start
// one: they become "(*)" and "(01-14-2027)".
std::vector<std::string> note_lines_of(std::string_view utf8, int& replaced);

// The text of an event line, "(Christmas)", and its summary in a calendar, "Christmas": one pair of
// parentheses around the whole text is the almanac's convention, not part of the name.
std::string event_text_of(std::string_view summary);
std::string summary_of_event(std::string_view event_text);
