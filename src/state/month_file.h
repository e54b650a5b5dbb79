#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/date_text.h"
#include "platform/files.h"

// The month history files Jan.dat ... Dec.dat, one HistoryRecord a line, in fixed columns: column 1 "B"
// for a birth (anything else is an event), columns 2-3 the month and 4-5 the day as two digits, 6-9
// the year, 10 the condition (blank every year, "C" every year and shown without its year, a digit 1-7
// on that weekday only, 1 Sunday), the text from column 11. The program only reads them; the importer
// writes what the clock reads, through parse_history_line and format_history_line.
struct HistoryRecord {
  bool born = false;
  std::string month;  // the two columns as written, compared as text with today's
  std::string day;
  std::string year;
  char condition = ' ';
  std::string text;
};
// Nothing for a line too short to hold a condition.
std::optional<HistoryRecord> parse_history_line(std::string_view line);
std::string format_history_line(const HistoryRecord& record);

// "Jan.dat" for 1 ... "Dec.dat" for 12; empty for any other month.
std::string month_file_name(double month);

struct MonthFileRead {
  FileResult result;                   // ENOENT when there is no file for the month
  std::vector<HistoryRecord> records;  // what was read before a fault
};
// Today's lines of today's month file, in file order: those whose month and day columns are the
// characters 1-2 and 4-5 of the date. A month outside 1-12 has no file, and reads as none.
MonthFileRead read_month_file(FileSystem& files, const DateText& today);
