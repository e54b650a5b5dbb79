#pragma once
// Text between the calendars' UTF-8 and the data files' code page 437.
#include <string>
#include <string_view>
#include <vector>

// The notepad's width of a note line.
inline constexpr std::size_t note_width = 31;

struct Cp437Text {
  std::string text;
  int replaced = 0;  // characters code page 437 lacks, each now a "?"; bytes that are no UTF-8 count too
};
// One line: a tab becomes a blank; any other control character, and a character the code page has
// only as the glyph of a control byte (the arrow of byte 26, the end of a file), counts as replaced.
Cp437Text utf8_to_cp437_line(std::string_view utf8);

// Text in the Windows code page 1252 as UTF-8. Older address books write vCards in it and name it
// "ISO-8859-1" as often as "Windows-1252"; the two differ only where 8859-1 has control characters.
// The five bytes that 1252 leaves unused become U+FFFD.
std::string windows_1252_to_utf8(std::string_view bytes);

// Note lines of a UTF-8 text of several lines (LF, CR LF or CR between them), each wrapped at words to
// the notepad's width. A line that is only "*" would end the block: it becomes "(*)".
std::vector<std::string> note_lines_of(std::string_view utf8, int& replaced);

// The text of an event line, "(Christmas)", and its summary in a calendar, "Christmas": one pair of
// parentheses around the whole text is the almanac's convention, not part of the name.
std::string event_text_of(std::string_view summary);
std::string summary_of_event(std::string_view event_text);
