/*
 * Turns calendar entries into twelve months of history lines and writes them as files. The reader
 * yields pairs of date and text; build_month_files places the date on one or more days, converts
 * the text, takes out its year, cuts it to width and sorts the lines by day. An entry whose date
 * has no place, or whose text comes out empty, is counted and left out. crowded_days works on the
 * finished lines of one month, and write_month_files puts the twelve on disk, looking for files in
 * the way before it replaces the first unless it is forced.
 */
#include "history_import/history_import.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "almanac/history.h"
#include "platform/cp437.h"
#include "state/program_state.h"
#include "state/tables.h"

namespace {

// Narrower than the isspace test in trimmed, which also takes carriage returns and line feeds.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the caller's text, which must outlive it. The casts matter because
// isspace is undefined for a negative char, and bytes from 0x80 up can be negative.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool all_digits(std::string_view text) {
  // The test for empty is needed: all_of accepts an empty range, and number would then give 0.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects text that all_digits accepts; a leading zero does no harm, as "07" gives 0 * 10 + 7 = 7.
int number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

// ---------------------------------------------------------------------------------------------
// Dates

constexpr std::array<std::string_view, 12> english_months{"january",   "february", "march",    "april",
                                                          "may",       "june",     "july",     "august",
                                                          "september", "october",  "november", "december"};
// In weekday_number order: 1 Sunday ... 7 Saturday.
constexpr std::array<std::string_view, 7> english_weekdays{"sunday",   "monday", "tuesday", "wednesday",
                                                           "thursday", "friday", "saturday"};
constexpr std::array<std::string_view, 5> ordinal_words{"first", "second", "third", "fourth", "fifth"};

// February gets 29 days because an entry belongs to no particular year and the 29th must be
// allowed. The month is used as the index unshifted, so it must be 1 to 12.
int month_days_of(int month) { return month == 2 ? 29 : month_days[static_cast<std::size_t>(month)]; }

// A number 1-12 or an English month name of at least three letters ("Jan", "June", "dec").
std::optional<int> month_of(std::string_view token, bool* by_name = nullptr) {
  if (all_digits(token)) {
    // More than two digits become 0 and fail the range check, so a long run of digits never
    // reaches number, where it could overflow.
    const int m = token.size() <= 2 ? number(token) : 0;
    if (m < 1 || m > 12) return std::nullopt;
    return m;
  }
  const std::string word = lower(token);
  // Two letters would be ambiguous: "ma" fits March and May, "ju" June and July.
  if (word.size() < 3) return std::nullopt;
  for (std::size_t i = 0; i < english_months.size(); ++i) {
    // The full name must start with the word, not the reverse, so "sept" is found and "janx" is
    // not.
    if (english_months[i].starts_with(word)) {
      // Set for a name only, which lets place_date tell "15 Jan" from a pair of numbers.
      if (by_name) *by_name = true;
      return static_cast<int>(i) + 1;
    }
  }
  return std::nullopt;
}

// nth > 0 counts from the start of the month, nth < 0 from its end.
struct FloatingDay {
  int weekday = 0;  // 1 Sunday ... 7 Saturday
  // In a result of floating_day this is 1 to 5 or -5 to -1, never 0.
  int nth = 0;
};

// "ThuFourth", "MonLast", "Thu+4", "Mon-1", "SundayFirst". An ordinal with an offset as well
// ("SatSecond-2", two days before the second Saturday) is not a day this format can hold.
std::optional<FloatingDay> floating_day(std::string_view token) {
  std::size_t letters = 0;
  while (letters < token.size() && std::isalpha(static_cast<unsigned char>(token[letters]))) ++letters;
  const std::string word = lower(token.substr(0, letters));
  // "Thu+4" splits into "thu" and "+4", while "ThuFourth" is all letters and leaves the offset
  // empty.
  const std::string_view offset = token.substr(letters);
  FloatingDay result;
  std::string_view ordinal;
  for (std::size_t i = 0; i < english_weekdays.size() && result.weekday == 0; ++i) {
    const std::string_view name = english_weekdays[i];
    // The full name goes first: for "sundayfirst" the short form would match too, but leave
    // "dayfirst" as the ordinal.
    for (const std::string_view prefix : {name, name.substr(0, 3)}) {
      if (word.starts_with(prefix)) {
        result.weekday = static_cast<int>(i) + 1;
        ordinal = std::string_view(word).substr(prefix.size());
        break;
      }
    }
  }
  if (result.weekday == 0) return std::nullopt;
  if (!ordinal.empty()) {
    if (!offset.empty()) return std::nullopt;
    if (ordinal == "last") {
      result.nth = -1;
      return result;
    }
    const auto found = std::find(ordinal_words.begin(), ordinal_words.end(), ordinal);
    if (found == ordinal_words.end()) return std::nullopt;
    result.nth = static_cast<int>(found - ordinal_words.begin()) + 1;
    return result;
  }
  // Reached when nothing follows the weekday name in letters. A bare "Thu" is refused here, since
  // it does not say which Thursday.
  if (offset.size() < 2 || (offset[0] != '+' && offset[0] != '-') || !all_digits(offset.substr(1))) return std::nullopt;
  // A longer number such as "Thu+10" becomes 0 and is refused by the range check.
  const int n = offset.size() == 2 ? offset[1] - '0' : 0;
  if (n < 1 || n > 5) return std::nullopt;
  result.nth = offset[0] == '+' ? n : -n;
  return result;
}

std::optional<Placement> place_floating(int month, FloatingDay floating) {
  int first = 0;
  int last = 0;
  if (floating.nth > 0) {
    // The nth weekday of a month falls in its nth block of seven days: a fourth Thursday gives 7 *
    // 3 + 1 = 22 to 28. A fifth block starts at 29 and is cut at the end of the month.
    first = 7 * (floating.nth - 1) + 1;
    last = std::min(first + 6, month_days_of(month));
  } else {
    // Which days are the last week of February depends on the leap year, and one weekday digit
    // cannot say that.
    if (month == 2) return std::nullopt;
    // nth is negative here: in May, -1 gives last = 31 and first = 25, and -2 gives 24 and 18.
    last = month_days_of(month) + 7 * (floating.nth + 1);
    first = last - 6;
  }
  // Refuses a block that begins before the month does: -5 in May gives last = 3 and first = -3.
  if (first < 1 || first > last) return std::nullopt;
  Placement placement{month, {}};
  // The range is at most seven days long, so in a given year no more than one of these days has
  // the weekday that they all carry.
  for (int day = first; day <= last; ++day) placement.days.push_back({day, static_cast<char>('0' + floating.weekday)});
  return placement;
}

std::optional<Placement> place_day(int month, std::string_view token) {
  if (all_digits(token)) {
    const int day = token.size() <= 2 ? number(token) : 0;
    // Accepts 29 February and refuses the 30th.
    if (day < 1 || day > month_days_of(month)) return std::nullopt;
    return Placement{month, {{day, ' '}}};
  }
  const auto floating = floating_day(token);
  if (!floating) return std::nullopt;
  return place_floating(month, *floating);
}

// The month and the day part, split at "/" or blanks; a trailing "*" (a date that varies a little
// from year to year, such as an equinox) is dropped.
std::vector<std::string_view> date_parts(std::string_view field) {
  field = trimmed(field);
  while (field.ends_with('*')) field.remove_suffix(1);
  std::vector<std::string_view> parts;
  const std::size_t slash = field.find('/');
  if (slash != std::string_view::npos) {
    // Splits at the first slash only; a second one stays in the day part, which place_day then
    // refuses.
    parts = {trimmed(field.substr(0, slash)), trimmed(field.substr(slash + 1))};
  } else {
    // The field starts with a non-blank in each round, so end is at least 1 and the loop moves on.
    // "15 Jan 2024" gives three parts, and place_date accepts only two.
    while (!field.empty()) {
      std::size_t end = 0;
      while (end < field.size() && !is_blank(field[end])) ++end;
      parts.push_back(field.substr(0, end));
      field = trimmed(field.substr(end));
    }
  }
  return parts;
}

// ---------------------------------------------------------------------------------------------
// Texts

char code_page_437_of(char32_t c) {
  if (c < 0x80) return c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
  // Curly quotes and long dashes get their plain forms here, whatever the table holds for them.
  switch (c) {
    case 0x2018:
    case 0x2019: return '\'';
    case 0x201C:
    case 0x201D: return '"';
    case 0x2013:
    case 0x2014: return '-';
    default: break;
  }
  // Codes from 128 up may be negative as a char, which is why the character tests in this code
  // cast to unsigned char first.
  const int code = unicode_to_cp437(c);
  return code < 0 ? '?' : static_cast<char>(code);
}

// One code point from the front of the text; a byte that starts no valid sequence is taken alone
// and gives a character that no table holds.
char32_t next_code_point(std::string_view& text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  // The top bits of the first byte give the length: 0 means one byte, 110 two, 1110 three and
  // 11110 four. A stray continuation byte gives 0.
  const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
  // The length is held against what is left before further bytes are read, so a sequence cut off
  // by the end of the text is not followed past it.
  bool valid = length > 0 && length <= text.size();
  for (std::size_t i = 1; valid && i < length; ++i) valid = (byte(i) >> 6) == 2;
  if (!valid) {
    // Only the first byte goes, so 0xC3 followed by "A" gives one replacement character and then
    // the "A".
    text.remove_prefix(1);
    return 0xFFFD;
  }
  // For the euro sign, 0xE2 0x82 0xAC, the mask is 0x0F and leaves 2; adding six bits at a time
  // gives 0x82 and then 0x20AC.
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (byte(i) & 0x3F);
  text.remove_prefix(length);
  return c;
}

// Decides by what follows the digits whether they count as a year. A question mark is not
// accepted, so ", 1757?" stays in the text.
bool is_year_end(std::string_view rest) {
  return rest.empty() || rest[0] == ',' || rest[0] == ';' || rest[0] == '.' || rest.starts_with(" (");
}

std::string padded_year(std::string_view digits) { return std::string(4 - digits.size(), ' ') + std::string(digits); }

std::string without_trailing_separators(std::string text) {
  while (!text.empty() && (text.back() == ',' || text.back() == ';' || text.back() == ' ')) text.pop_back();
  return text;
}

std::optional<YearAndText> year_in_parentheses(std::string_view text) {
  if (!text.ends_with(')')) return std::nullopt;
  const std::size_t open = text.rfind('(');
  // A text that is nothing but "(1966)" is refused, because taking the year out would leave
  // nothing to print.
  if (open == std::string_view::npos || open == 0 || text[open - 1] != ' ') return std::nullopt;
  const std::string_view digits = text.substr(open + 1, text.size() - open - 2);
  if (!all_digits(digits) || digits.size() < 3 || digits.size() > 4) return std::nullopt;
  return YearAndText{padded_year(digits), without_trailing_separators(std::string(text.substr(0, open)))};
}

std::optional<YearAndText> year_after_comma(std::string_view text) {
  // A number that fails does not end the search: in "Rome, 50 dead, 1944" the 50 is passed over
  // and 1944 is taken.
  for (std::size_t at = text.find(", "); at != std::string_view::npos; at = text.find(", ", at + 1)) {
    std::size_t end = at + 2;
    while (end < text.size() && end - at - 2 < 5 && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    const std::string_view digits = text.substr(at + 2, end - at - 2);
    if (digits.size() < 3 || digits.size() > 4 || digits[0] == '0' || !is_year_end(text.substr(end))) continue;
    // The comma before the year goes with it, and the rest brings its own separator: "Peace
    // signed, 1918; crowds cheer" becomes "Peace signed; crowds cheer".
    return YearAndText{padded_year(digits),
                       without_trailing_separators(std::string(text.substr(0, at)) + std::string(text.substr(end)))};
  }
  return std::nullopt;
}

bool is_word_character(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool has_word(std::string_view text, std::string_view word) {
  const std::string low = lower(text);
  // A hit inside a longer word only moves the search on, so "Reborn, then born" still matches at
  // its last word.
  for (std::size_t at = low.find(word); at != std::string::npos; at = low.find(word, at + 1)) {
    const bool starts = at == 0 || !is_word_character(low[at - 1]);
    const std::size_t end = at + word.size();
    if (starts && (end == low.size() || !is_word_character(low[end]))) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Calendar files

// Takes out "/* ... */" (across lines, carried in in_block) and "//" to the end of the line when
// it starts the line or follows a blank, so that "http://" in a text survives.
std::string without_comments(std::string_view line, bool& in_block) {
  std::string out;
  std::size_t i = 0;
  while (i < line.size()) {
    if (in_block) {
      const std::size_t close = line.find("*/", i);
      // in_block stays true, so the next line starts inside the comment.
      if (close == std::string_view::npos) return out;
      in_block = false;
      i = close + 2;
    } else if (line.substr(i).starts_with("/*")) {
      in_block = true;
      i += 2;
    } else if (line.substr(i).starts_with("//") && (i == 0 || is_blank(line[i - 1]))) {
      return out;
    } else {
      out += line[i++];
    }
  }
  return out;
}

// The name in `#include <name>` or `#include "name"`.
std::optional<std::string> include_name(std::string_view directive) {
  // The line must not be empty, as remove_prefix would then be undefined; read calls this only
  // after seeing the "#".
  directive.remove_prefix(1);
  directive = trimmed(directive);
  if (!directive.starts_with("include")) return std::nullopt;
  directive = trimmed(directive.substr(7));
  if (directive.size() < 2) return std::nullopt;
  const char close = directive[0] == '<' ? '>' : directive[0] == '"' ? '"' : '\0';
  const std::size_t end = close ? directive.find(close, 1) : std::string_view::npos;
  if (end == std::string_view::npos) return std::nullopt;
  // The name starts at index 1, so its length is end - 1: in "<a.cal>" end is 6 and five
  // characters are taken.
  return std::string(directive.substr(1, end - 1));
}

std::optional<std::vector<std::string>> lines_of(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return std::nullopt;
  DirectoryFiles directory(path.has_parent_path() ? path.parent_path().string() : ".");
  auto [read, lines] = directory.read_lines(path.filename().string());
  if (!read) return std::nullopt;
  // lines is a structured binding, which a return does not move from by itself; std::move saves
  // copying the lines.
  return std::move(lines);
}

// Holds references to the include directories and the result, so it must not outlive either; read
// and include call each other through nested files.
struct CalendarFileReader {
  const std::vector<std::string>& include_directories;
  CalendarInput& input;
  std::set<std::filesystem::path> seen;

  bool read(const std::filesystem::path& path) {
    std::error_code error;
    // Makes different spellings of one path, such as "a.cal" and "./a.cal", a single key. If that
    // fails, the path as given serves.
    const std::filesystem::path key = std::filesystem::weakly_canonical(path, error);
    if (!seen.insert(error ? path : key).second) return true;
    const auto lines = lines_of(path);
    if (!lines) return false;
    // Starts afresh in each file, so a comment left open in an include does not swallow lines of
    // the file that included it.
    bool in_block = false;
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    // An index instead of a pointer, because entries may move its elements as it grows.
    std::size_t current = none;  // the entry that continuation lines extend
    for (const std::string& raw : *lines) {
      const std::string line = without_comments(raw, in_block);
      // Leaves current alone, so an empty or comment line between an entry and its continuation
      // does not part them.
      if (trimmed(line).empty()) continue;
      if (is_blank(line[0])) {
        if (current != none) input.entries[current].text += " " + std::string(trimmed(line));
        continue;
      }
      current = none;
      if (line[0] == '#') {
        // The include is read at once, in the middle of this file, so its entries stand between
        // those before and after the directive.
        if (const auto name = include_name(line)) include(path, *name);
        continue;
      }
      const std::size_t tab = line.find('\t');
      // A line without a tab is a setting such as "LANG=UTF-8", or a date without a text.
      if (tab == std::string::npos && line.find('=') < line.find(' ')) continue;
      const std::string_view text = tab == std::string::npos ? "" : std::string_view(line).substr(tab + 1);
      input.entries.push_back(
          {std::string(trimmed(std::string_view(line).substr(0, tab))), std::string(trimmed(text))});
      current = input.entries.size() - 1;
    }
    return true;
  }

  void include(const std::filesystem::path& from, const std::string& name) {
    std::vector<std::filesystem::path> candidates{from.parent_path() / name};
    for (const std::string& directory : include_directories)
      candidates.push_back(std::filesystem::path(directory) / name);
    for (const auto& candidate : candidates) {
      std::error_code error;
      if (std::filesystem::exists(candidate, error) && read(candidate)) return;
    }
    input.missing_includes.push_back(name);
  }
};

std::string history_line(bool born, int month, const PlacedDay& day, const YearAndText& entry) {
  // Gives two digits for 0 to 99: 7 becomes "07" and 31 stays "31".
  const auto two = [](int n) { return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)}; };
  return format_history_line({born, two(month), two(day.day), entry.year, day.condition, entry.text});
}

}  // namespace

std::optional<Placement> place_date(std::string_view date_field) {
  const auto parts = date_parts(date_field);
  if (parts.size() != 2) return std::nullopt;
  bool second_by_name = false;
  if (const auto month = month_of(parts[0])) {
    // A failure here is not final: "12 Jan" is first tried as December, where "Jan" is no day, and
    // then read as 12 January. "13/5" stays refused, as its second part names no month.
    if (auto placed = place_day(*month, parts[1])) return placed;
  }
  // "15 Jan", "SunThird Sep": the month named second.
  if (const auto month = month_of(parts[1], &second_by_name); month && second_by_name)
    return place_day(*month, parts[0]);
  return std::nullopt;
}

// Takes out one year at most, and the one in parentheses wins: "Fire, 1871 (1966)" gives 1966 and
// keeps "Fire, 1871".
YearAndText split_year(std::string_view text) {
  if (auto found = year_in_parentheses(text)) return *found;
  if (auto found = year_after_comma(text)) return *found;
  return {"    ", std::string(text)};
}

bool is_birth(std::string_view text) { return has_word(text, "born") || has_word(text, "birthday"); }

std::string fit_text(std::string_view text, std::size_t width) {
  if (text.size() <= width) return std::string(text);
  std::size_t cut = text.substr(0, width + 1).rfind(' ');
  // Without a usable blank the first word alone is too long, so it is cut at the width itself.
  if (cut == std::string_view::npos || cut == 0) cut = width;
  std::string_view kept = text.substr(0, cut);
  // A remark in parentheses that does not fit goes whole rather than leaving "(1st Sunday of".
  const std::size_t open = kept.rfind('(');
  // With open at 0 the whole text is one remark, and dropping it would leave nothing, so it stays
  // cut.
  if (open != std::string_view::npos && open > 0 &&
      (kept.rfind(')') == std::string_view::npos || kept.rfind(')') < open))
    kept = kept.substr(0, open);
  return without_trailing_separators(std::string(kept));
}

std::string to_code_page_437(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    const char c = code_page_437_of(next_code_point(utf8));
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

CalendarInput read_calendar_files(const std::vector<std::string>& paths,
                                  const std::vector<std::string>& include_directories) {
  CalendarInput input;
  CalendarFileReader reader{include_directories, input, {}};
  for (const std::string& path : paths) {
    // Only files the caller named are listed here; an include that fails goes to missing_includes.
    if (!reader.read(path)) input.unreadable.push_back(path);
  }
  return input;
}

std::vector<std::string> default_calendar_files(std::string_view directory) {
  std::vector<std::string> found;
  for (const char* name : {"calendar.history", "calendar.birthday", "calendar.holiday", "calendar.usholiday"}) {
    const std::filesystem::path path = std::filesystem::path(directory) / name;
    std::error_code error;
    // The overload with an error code does not throw, so a missing directory simply gives an empty
    // list.
    if (std::filesystem::is_regular_file(path, error)) found.push_back(path.string());
  }
  return found;
}

MonthFiles build_month_files(const std::vector<CalendarEntry>& entries) {
  MonthFiles files;
  // Index 0 is January. The day stands beside the finished line as its sort key.
  std::array<std::vector<std::pair<int, std::string>>, 12> dated;
  for (const CalendarEntry& entry : entries) {
    const auto placement = place_date(entry.date);
    const std::string text = to_code_page_437(entry.text);
    if (!placement || text.empty()) {
      ++files.skipped;
      continue;
    }
    // Asked of the whole text, because the cut to width could lose the word.
    const bool born = is_birth(text);
    YearAndText fitted = split_year(text);
    fitted.text = fit_text(fitted.text);
    // A floating date gives one line for each day it can fall on, up to seven with the same text.
    for (const PlacedDay& day : placement->days)
      dated[static_cast<std::size_t>(placement->month - 1)].emplace_back(
          day.day, history_line(born, placement->month, day, fitted));
  }
  for (std::size_t m = 0; m < dated.size(); ++m) {
    // Stable, and comparing the day alone, so lines of one day keep the order in which their
    // entries came.
    std::stable_sort(dated[m].begin(), dated[m].end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [day, line] : dated[m]) files.lines[m].push_back(std::move(line));
  }
  return files;
}

// Finds the days that can have more than history_limit lines in one year. A day has one weekday in
// a given year, so the fixed lines and the largest weekday count add up: 15 fixed, 4 for Sunday
// and 3 for Monday make 19, not 22.
std::vector<CrowdedDay> crowded_days(const std::vector<std::string>& month_lines) {
  struct Count {
    int fixed = 0;
    // Indexed by the weekday digit itself, so slot 0 stays at zero.
    std::array<int, 8> by_weekday{};
  };
  std::array<Count, 32> counts{};
  for (const std::string& line : month_lines) {
    const auto record = parse_history_line(line);
    if (!record || !all_digits(record->day)) continue;
    const int day = number(record->day);
    // Keeps the index within the 32 counters.
    if (day > 31) continue;
    const char k = record->condition;
    if (k == ' ' || k == 'C') ++counts[static_cast<std::size_t>(day)].fixed;
    else if (k >= '1' && k <= '7')
      ++counts[static_cast<std::size_t>(day)].by_weekday[static_cast<std::size_t>(k - '0')];
  }
  std::vector<CrowdedDay> crowded;
  for (int day = 1; day <= 31; ++day) {
    const Count& c = counts[static_cast<std::size_t>(day)];
    const int most = c.fixed + *std::max_element(c.by_weekday.begin(), c.by_weekday.end());
    // A day with exactly history_limit lines is not reported.
    if (most > history_limit) crowded.push_back({day, most});
  }
  return crowded;
}

WriteResult write_month_files(DirectoryFiles& directory, const MonthFiles& files, bool force) {
  WriteResult result;
  if (!force) {
    // Looks at all twelve before anything is written, so a refusal changes no file and names lists
    // each one in the way.
    for (int month = 1; month <= 12; ++month) {
      std::error_code error;
      // Looks at a link itself, not its target, so a link that points nowhere still counts as a
      // file in the way.
      const auto status = std::filesystem::symlink_status(directory.resolve(month_file_name(month)), error);
      if (std::filesystem::exists(status)) result.names.push_back(month_file_name(month));
    }
    if (!result.names.empty()) {
      result.outcome = WriteOutcome::refused;
      return result;
    }
  }
  for (int month = 1; month <= 12; ++month) {
    // A month without lines is replaced too, with an empty list. The first failure ends the loop:
    // earlier months are then already replaced, and names holds just the one that failed.
    if (!directory.replace(month_file_name(month), files.lines[static_cast<std::size_t>(month - 1)])) {
      result.outcome = WriteOutcome::failed;
      result.names = {month_file_name(month)};
      return result;
    }
  }
  return result;
}
