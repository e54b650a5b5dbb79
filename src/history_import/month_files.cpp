/*
 * Turns calendar entries into sorted lines for twelve month files, finds days with more entries
 * than can be shown, and writes the files. Building works in memory only, and writing takes its
 * result, so nothing on disk changes until every line is ready. The crowding check parses the
 * finished lines back, so it counts what the files will hold.
 */
#include "history_import/month_files.h"

#include <algorithm>
#include <utility>

#include "history_import/calendar_dates.h"
#include "history_import/calendar_text.h"
#include "history_import/import_words.h"
#include "state/month_file.h"
#include "state/program_state.h"
#include "state/tables.h"

namespace {

std::string history_line(bool born, int month, const PlacedDay& day, const YearAndText& entry) {
  // Pads to two digits, 7 giving "07"; it holds for 0 to 99.
  const auto two = [](int n) { return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)}; };
  return format_history_line({born, two(month), two(day.day), entry.year, day.condition, entry.text});
}

}  // namespace

MonthFiles build_month_files(const std::vector<CalendarEntry>& entries) {
  MonthFiles files;
  std::array<std::vector<std::pair<int, std::string>>, 12> dated;
  for (const CalendarEntry& entry : entries) {
    const auto placement = place_date(entry.date);
    // The conversion comes first because the later width limit counts bytes, and in this code page
    // each character is one byte.
    const std::string text = to_code_page_437(entry.text);
    if (!placement || text.empty()) {
      ++files.skipped;
      continue;
    }
    const bool born = is_birth(text);
    // The birth word and the year are taken from the full text, before fit_text can cut either of
    // them off.
    YearAndText fitted = split_year(text);
    fitted.text = fit_text(fitted.text);
    for (const PlacedDay& day : placement->days)
      dated[static_cast<std::size_t>(placement->month - 1)].emplace_back(
          day.day, history_line(born, placement->month, day, fitted));
  }
  for (std::size_t m = 0; m < dated.size(); ++m) {
    // Compares days only, and being stable it keeps entries of the same day in the order they were
    // read.
    std::stable_sort(dated[m].begin(), dated[m].end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [day, line] : dated[m]) files.lines[m].push_back(std::move(line));
  }
  return files;
}

std::vector<CrowdedDay> crowded_days(const std::vector<std::string>& month_lines) {
  struct Count {
    int fixed = 0;
    // Indexed by the weekday digit 1 to 7; slot 0 stays zero.
    std::array<int, 8> by_weekday{};
  };
  std::array<Count, 32> counts{};
  for (const std::string& line : month_lines) {
    const auto record = parse_history_line(line);
    if (!record || !all_digits(record->day)) continue;
    const int day = number(record->day);
    if (day > 31) continue;
    const char k = record->condition;
    if (k == ' ' || k == 'C') ++counts[static_cast<std::size_t>(day)].fixed;
    else if (k >= '1' && k <= '7')
      ++counts[static_cast<std::size_t>(day)].by_weekday[static_cast<std::size_t>(k - '0')];
  }
  std::vector<CrowdedDay> crowded;
  for (int day = 1; day <= 31; ++day) {
    const Count& c = counts[static_cast<std::size_t>(day)];
    // A date has one weekday in a given year, so only the busiest weekday adds to the fixed
    // entries. With 3 fixed, 2 for Thursday and 1 for Monday, the most is 5, not 6.
    const int most = c.fixed + *std::max_element(c.by_weekday.begin(), c.by_weekday.end());
    if (most > history_limit) crowded.push_back({day, most});
  }
  return crowded;
}

WriteResult write_month_files(FileSystem& directory, const MonthFiles& files, bool force) {
  WriteResult result;
  // All twelve names are checked before the first write, so a refusal leaves the directory as it
  // was.
  if (!force) {
    for (int month = 1; month <= 12; ++month) {
      if (directory.exists(month_file_name(month))) result.names.push_back(month_file_name(month));
    }
    if (!result.names.empty()) {
      result.outcome = WriteOutcome::refused;
      return result;
    }
  }
  for (int month = 1; month <= 12; ++month) {
    // A month without lines is written too, so old contents do not survive a forced run.
    const FileResult written =
        directory.replace(month_file_name(month), files.lines[static_cast<std::size_t>(month - 1)]);
    if (!written) {
      result.outcome = WriteOutcome::failed;
      result.names = {month_file_name(month)};
      result.reason = written.reason();
      return result;
    }
  }
  return result;
}
