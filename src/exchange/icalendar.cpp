#include "exchange/icalendar.h"

#include <libical/ical.h>

#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <utility>

#include "exchange/calendar_text.h"
#include "exchange/content_line.h"
#include "platform/cp437.h"
#include "platform/date_text.h"
#include "platform/local_time.h"
#include "platform/text.h"
#include "platform/time_text.h"

namespace {
struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

std::string taken(char* text) {
  std::string copy = text ? text : "";
  std::free(text);
  return copy;
}

// ---- writing ----

// "yyyymmdd" of "mm-dd-yyyy".
std::string basic_date(const DateText& date) {
  return std::string(date.year_field()) + std::string(date.month_field()) + std::string(date.day_field());
}

// From the text: libical's own constructors refuse years after 3000, its reader does not.
icalproperty* start_at(const std::string& value, icalvalue_kind kind) {
  icalproperty* start = icalproperty_new(ICAL_DTSTART_PROPERTY);
  icalproperty_set_value(start, icalvalue_new_from_string(kind, value.c_str()));
  return start;
}

std::string utf8_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + cp437_to_utf8(lines[i]);
  return text;
}

void add_note_parts(icalcomponent* event, const Item& note) {
  icalcomponent_add_property(event, start_at(basic_date(note.date), ICAL_DATE_VALUE));
  // Calendar programs need a summary, and libical refuses an empty one: a note whose first line is
  // empty is named by its first line with text. The description holds the lines as they are.
  std::string title = "Note";
  for (const std::string& line : note.lines)
    if (line.find_first_not_of(' ') != std::string::npos) {
      title = cp437_to_utf8(line);
      break;
    }
  icalcomponent_add_property(event, icalproperty_new_summary(title.c_str()));
  if (const std::string all = utf8_lines(note.lines); !all.empty())
    icalcomponent_add_property(event, icalproperty_new_description(all.c_str()));
}

// A leap year, so that 02-29 is a start; libical then repeats it only in leap years, which is when
// the almanac shows such a line.
constexpr int first_year_of_events = 2000;

void add_event_parts(icalcomponent* event, const Item& yearly) {
  const std::string start = basic_date(yearly.date + "-" + std::to_string(first_year_of_events));
  icalcomponent_add_property(event, start_at(start, ICAL_DATE_VALUE));
  icalrecurrencetype rule;
  icalrecurrencetype_clear(&rule);
  rule.freq = ICAL_YEARLY_RECURRENCE;
  icalcomponent_add_property(event, icalproperty_new_rrule(rule));
  const std::string text = yearly.lines.empty() ? "" : summary_of_event(yearly.lines[0]);
  icalcomponent_add_property(event, icalproperty_new_summary(text.empty() ? "Event" : cp437_to_utf8(text).c_str()));
}

void add_alarm_parts(icalcomponent* event, const Item& alarm) {
  // Floating, at the second the clock rings.
  const std::string start = basic_date(alarm.date) + "T" + alarm.time.substr(0, 2) + alarm.time.substr(3, 2) + "35";
  icalcomponent_add_property(event, start_at(start, ICAL_DATETIME_VALUE));
  const std::string message = alarm.lines.empty() ? "" : cp437_to_utf8(alarm.lines[0]);
  const std::string shown = message.empty() ? "Alarm" : message;
  icalcomponent_add_property(event, icalproperty_new_summary(shown.c_str()));
  icalcomponent* ring = icalcomponent_new(ICAL_VALARM_COMPONENT);
  icalcomponent_add_property(ring, icalproperty_new_action(ICAL_ACTION_DISPLAY));
  icaltriggertype trigger{};
  trigger.time = icaltime_null_time();
  trigger.duration = icaldurationtype_null_duration();
  icalcomponent_add_property(ring, icalproperty_new_trigger(trigger));
  icalcomponent_add_property(ring, icalproperty_new_description(shown.c_str()));
  icalcomponent_add_component(event, ring);
}

icalcomponent* component_of(const Item& item, const icaltimetype& stamp) {
  icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
  icalcomponent_add_property(event, icalproperty_new_uid(item_uid(item).c_str()));
  icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
  switch (item.kind) {
    case ItemKind::note: add_note_parts(event, item); break;
    case ItemKind::event: add_event_parts(event, item); break;
    case ItemKind::alarm: add_alarm_parts(event, item); break;
  }
  return event;
}

// ---- reading ----

// CR LF for every line end, as libical expects; CR-only and LF-only files are read alike.
std::string with_crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

// The BEGIN and END lines must pair up and the text must end with a calendar's END: a file cut off
// part way is refused whole.
std::string structure_fault(std::string_view text) {
  std::vector<std::string> open;
  std::size_t calendars = 0;
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    std::string line = upper_case(text.substr(0, end));
    line.erase(line.find_last_not_of(" \t") + 1);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
    if (line.starts_with("BEGIN:")) {
      if (open.empty() && line != "BEGIN:VCALENDAR") return "it holds " + line.substr(6) + " outside a calendar";
      open.push_back(line.substr(6));
      calendars += line == "BEGIN:VCALENDAR";
    } else if (line.starts_with("END:")) {
      if (open.empty() || open.back() != line.substr(4)) return "END:" + line.substr(4) + " does not close what began";
      open.pop_back();
    } else if (open.empty() && !line.empty()) {
      return "it holds lines outside a calendar";
    }
  }
  if (!open.empty()) return "it ends before END:" + open.front();
  if (calendars == 0) return "it holds no calendar";
  return "";
}

// libical drops the blanks and tabs at either end of a text value. In an item this program wrote they
// are the user's own (the almanac.dat line "12-25 (Christmas)"), so they are read from the text itself.
struct ValueEnds {
  std::string before, after;  // a value of blanks alone is all before
};
struct OwnTexts {
  ValueEnds summary, description;
};
using TextEnds = std::unordered_map<std::string, OwnTexts>;  // by the component's UID

ValueEnds ends_of(std::string_view value) {
  const std::size_t first = value.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {std::string(value), ""};
  return {std::string(value.substr(0, first)), std::string(value.substr(value.find_last_not_of(" \t") + 1))};
}

std::string with_ends(const std::string& parsed, const ValueEnds& ends) {
  return parsed.empty() ? ends.before : ends.before + parsed + ends.after;
}

TextEnds text_ends(std::string_view text) {
  TextEnds ends;
  std::size_t depth = 0;  // 1 in a calendar, 2 in one of its components
  std::string uid;
  OwnTexts texts;
  for (const std::string& raw : unfolded_lines(text, false)) {
    const ContentLine line = content_line(raw);
    const std::string& name = line.name;
    const std::string_view value = line.value;
    if (name == "BEGIN" && ++depth == 2) {
      uid.clear();
      texts = {};
    } else if (name == "END") {
      if (depth == 2 && !uid.empty()) ends.emplace(uid, texts);
      depth -= depth > 0;
    } else if (depth == 2 && name == "UID") {
      const ValueEnds around = ends_of(value);
      uid = std::string(value.substr(around.before.size(), value.size() - around.before.size() - around.after.size()));
    } else if (depth == 2 && name == "SUMMARY") {
      texts.summary = ends_of(value);
    } else if (depth == 2 && name == "DESCRIPTION") {
      texts.description = ends_of(value);
    }
  }
  return ends;
}

std::string text_property(icalcomponent* c, icalproperty_kind kind) {
  icalproperty* p = icalcomponent_get_first_property(c, kind);
  const char* text = p ? icalvalue_get_text(icalproperty_get_value(p)) : nullptr;
  return text ? text : "";
}

// libical drops a property it cannot read and leaves a note of it. A broken CREATED or ORGANIZER costs
// nothing; a broken start, rule or text would make the item another one, so it is not imported.
bool concerns_what_is_read(std::string_view error) {
  static constexpr std::string_view unread[] = {
      "CREATED", "LAST-MODIFIED", "DTSTAMP",   "ORGANIZER", "ATTENDEE",        "LOCATION",   "URL",
      "GEO",     "CLASS",         "PRIORITY",  "SEQUENCE",  "TRANSP",          "CATEGORIES", "ATTACH",
      "CONTACT", "COMMENT",       "RESOURCES", "COMPLETED", "PERCENT-COMPLETE"};
  for (std::string_view name : unread)
    if (error.find(" " + std::string(name) + " property") != std::string_view::npos) return false;
  // Calendar programs write an untitled event's empty SUMMARY, which says what no SUMMARY says.
  for (std::string_view name : {"SUMMARY", "DESCRIPTION"})
    if (error.starts_with("No value for " + std::string(name) + " property")) return false;
  return true;
}

std::string first_error(icalcomponent* c) {
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY); p;
       p = icalcomponent_get_next_property(c, ICAL_XLICERROR_PROPERTY)) {
    const char* text = icalproperty_get_xlicerror(p);
    std::string error = text ? text : "a line that does not read";
    if (concerns_what_is_read(error)) return error;
  }
  return "";
}

struct Start {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  bool all_day = true;
};

int offset_at(icaltimezone* zone, std::time_t moment) {
  icaltimetype utc = icaltime_from_timet_with_zone(moment, 0, icaltimezone_get_utc_timezone());
  int is_daylight = 0;
  return icaltimezone_get_utc_offset_of_utc_time(zone, &utc, &is_daylight);
}

// The moment of a wall time in a zone. A time the zone's change to summer time skips is read with the
// offset before the change, and one its change back shows twice is the first of the two, as RFC 5545
// has it (libical's own conversion takes the other offset in both).
std::time_t moment_in_zone(const icaltimetype& t, icaltimezone* zone) {
  std::tm tm = tm_of({t.year, t.month, t.day, t.hour, t.minute, t.second});
  const std::time_t as_utc = timegm(&tm);
  constexpr std::time_t day = 86400;
  const int before = offset_at(zone, as_utc - day);
  const int after = offset_at(zone, as_utc + day);
  std::optional<std::time_t> first;
  for (const int offset : {before, after}) {
    const std::time_t moment = as_utc - offset;
    if (offset_at(zone, moment) == offset && (!first || moment < *first)) first = moment;
  }
  return first.value_or(as_utc - before);
}

// The start as the user's clock reads it: a date as it is, a floating time as it is, a time in UTC or
// in a zone turned to the local zone of the process.
std::optional<Start> local_start(icaltimetype t) {
  if (t.is_date) return Start{t.year, t.month, t.day, 0, 0, true};
  if (!t.zone && !icaltime_is_utc(t)) return Start{t.year, t.month, t.day, t.hour, t.minute, false};
  std::time_t moment = 0;
  if (icaltime_is_utc(t)) {
    std::tm tm = tm_of({t.year, t.month, t.day, t.hour, t.minute, t.second});
    moment = timegm(&tm);
  } else {
    moment = moment_in_zone(t, const_cast<icaltimezone*>(t.zone));
  }
  std::tm local{};
  if (!localtime_r(&moment, &local)) return std::nullopt;
  return Start{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, false};
}

std::string two_digits(int n) { return std::string{char('0' + n / 10 % 10), char('0' + n % 10)}; }

bool holds_only(const short* values, std::size_t size, int value) {
  if (values[0] == ICAL_RECURRENCE_ARRAY_MAX) return true;
  return values[0] == value && (size < 2 || values[1] == ICAL_RECURRENCE_ARRAY_MAX);
}
bool holds_none(const short* values) { return values[0] == ICAL_RECURRENCE_ARRAY_MAX; }

// Nothing when the rule is a plain yearly one, on the start's own month and day; else what it is.
std::string unplain_rule(icalrecurrencetype& rule, const Start& start) {
  const bool plain = rule.freq == ICAL_YEARLY_RECURRENCE && rule.interval <= 1 && rule.count == 0 &&
                     icaltime_is_null_time(rule.until) && !rule.rscale && holds_none(rule.by_second) &&
                     holds_none(rule.by_minute) && holds_none(rule.by_hour) && holds_none(rule.by_day) &&
                     holds_none(rule.by_year_day) && holds_none(rule.by_week_no) && holds_none(rule.by_set_pos) &&
                     holds_only(rule.by_month, ICAL_BY_MONTH_SIZE, start.month) &&
                     holds_only(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE, start.day);
  if (plain) return "";
  return "it repeats by the rule " + taken(icalrecurrencetype_as_string_r(&rule)) +
         ", and the almanac repeats only once a year on one day";
}

// Why the component's recurrence cannot be held, or nothing; `yearly` tells whether it repeats.
std::string recurrence_fault(icalcomponent* c, const Start& start, bool& yearly) {
  yearly = false;
  if (icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY)) return "it has extra dates (RDATE)";
  icalproperty* rule = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY);
  if (!rule) return "";
  if (icalcomponent_get_next_property(c, ICAL_RRULE_PROPERTY)) return "it repeats by more than one rule";
  icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
  if (std::string fault = unplain_rule(recurrence, start); !fault.empty()) return fault;
  if (icalcomponent_get_first_property(c, ICAL_EXDATE_PROPERTY)) return "it leaves out some years (EXDATE)";
  yearly = true;
  return "";
}

std::string days_fault(icalcomponent* c, const icaltimetype& start) {
  if (!start.is_date || (!icalcomponent_get_first_property(c, ICAL_DTEND_PROPERTY) &&
                         !icalcomponent_get_first_property(c, ICAL_DURATION_PROPERTY)))
    return "";
  const icaltimetype end = icalcomponent_get_dtend(c);
  icaltimetype next = start;
  icaltime_adjust(&next, 1, 0, 0, 0);
  if (icaltime_is_null_time(end) || icaltime_compare_date_only(end, next) <= 0) return "";
  return "it lasts more than one day";
}

std::string time_of_day(const Start& start) { return two_digits(start.hour) + ":" + two_digits(start.minute); }

// The almanac's own export repeats the first line as the summary; anyone else's summary comes first,
// then the description. Without a summary or a time, the description is the note. The line ends and
// blanks that end a description are no lines of it: some calendar programs write "DESCRIPTION:\n" for
// every event without one.
std::vector<std::string> note_lines(const std::string& first, const std::string& summary,
                                    const std::string& description, int& replaced) {
  std::string_view body = description;
  body.remove_suffix(body.size() - std::min(body.size(), body.find_last_not_of(" \t\r\n") + 1));
  bool has_body = !body.empty();
  if (const std::size_t newline = body.find_first_of("\r\n");
      has_body && !first.empty() && body.substr(0, newline) == summary) {
    has_body = newline != std::string::npos;
    body.remove_prefix(has_body ? newline + (body.compare(newline, 2, "\r\n") == 0 ? 2 : 1) : body.size());
  }
  std::vector<std::string> lines;
  if (!first.empty()) lines = note_lines_of(first, replaced);
  if (has_body)
    for (std::string& line : note_lines_of(body, replaced)) lines.push_back(std::move(line));
  return lines;
}

Item item_from(const Start& start, bool yearly, const std::string& summary, const std::string& description,
               Conversion& out) {
  std::string first = summary;
  if (!start.all_day) first = time_of_day(start) + (summary.empty() ? "" : " " + summary);
  const std::string month_day = two_digits(start.month) + "-" + two_digits(start.day);
  if (yearly) {
    for (char& c : first)
      if (c == '\r' || c == '\n') c = ' ';
    Cp437Text text = utf8_to_cp437_line(first);
    out.replaced += text.replaced;
    return {ItemKind::event, month_day, "", {event_text_of(text.text)}};
  }
  return {ItemKind::note, month_day + "-" + two_digits(start.year / 100) + two_digits(start.year % 100), "",
          note_lines(first, summary, description, out.replaced)};
}

std::vector<std::string> cp437_lines(std::string_view utf8) {
  std::vector<std::string> lines;
  while (true) {
    const std::size_t end = utf8.find('\n');
    lines.push_back(utf8_to_cp437_line(utf8.substr(0, end)).text);
    if (end == std::string_view::npos) return lines;
    utf8.remove_prefix(end + 1);
  }
}

// An item this program exported, unchanged since: its UID is the hash of what it holds, so the text
// comes back exactly, long lines and the conventions of its first line included.
std::optional<Item> own_item(const std::string& uid, const Start& start, bool yearly, const std::string& summary,
                             const std::string& description) {
  if (!uid.ends_with("@almanac") || !start.all_day) return std::nullopt;
  const std::string month_day = two_digits(start.month) + "-" + two_digits(start.day);
  std::vector<Item> candidates;
  if (yearly) {
    const std::string text = utf8_to_cp437_line(summary).text;
    for (const std::string& line : {text, event_text_of(text), std::string()})
      candidates.push_back({ItemKind::event, month_day, "", {line}});
  } else {
    const std::string date = month_day + "-" + two_digits(start.year / 100) + two_digits(start.year % 100);
    if (description.empty()) candidates.push_back({ItemKind::note, date, "", {}});
    candidates.push_back(
        {ItemKind::note, date, "", description.empty() ? std::vector<std::string>{""} : cp437_lines(description)});
  }
  for (const Item& candidate : candidates)
    if (item_uid(candidate) == uid) return candidate;
  return std::nullopt;
}

void convert_dated(icalcomponent* c, const std::string& summary, const TextEnds& ends, Conversion& out) {
  const bool todo = icalcomponent_isa(c) == ICAL_VTODO_COMPONENT;
  icalproperty* start_property = icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY);
  if (!start_property && todo) start_property = icalcomponent_get_first_property(c, ICAL_DUE_PROPERTY);
  if (!start_property) {
    out.reason = todo ? "a to-do without a date" : "it has no start (DTSTART)";
    return;
  }
  const icaltimetype t =
      icalproperty_isa(start_property) == ICAL_DUE_PROPERTY ? icalcomponent_get_due(c) : icalcomponent_get_dtstart(c);
  if (icalparameter* zone = icalproperty_get_first_parameter(start_property, ICAL_TZID_PARAMETER);
      zone && !t.zone && !t.is_date) {
    const char* name = icalparameter_get_tzid(zone);
    out.reason = std::string("its time zone \"") + (name ? name : "") + "\" is not known";
    return;
  }
  // libical takes a month 13 or an hour 25 as it stands, and the conversion would carry it on.
  const bool real = t.month >= 1 && t.month <= 12 && t.day >= 1 && is_real_date({t.year, t.month, t.day}) &&
                    (t.is_date || (t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 &&
                                   t.second <= 60));
  if (!real && t.year >= 1) {
    out.reason = "its start is no day of the calendar";
    return;
  }
  const std::optional<Start> start = local_start(t);
  if (!start || start->year < 1 || start->year > 9999) {
    out.reason = "its date is before year 1 or after 9999";
    return;
  }

  bool yearly = false;
  out.reason = recurrence_fault(c, *start, yearly);
  if (out.reason.empty()) out.reason = days_fault(c, t);
  if (!out.reason.empty()) return;
  const std::string description = text_property(c, ICAL_DESCRIPTION_PROPERTY);
  const auto own = ends.find(out.uid);
  const OwnTexts around = own == ends.end() ? OwnTexts{} : own->second;
  out.item =
      own_item(out.uid, *start, yearly, with_ends(summary, around.summary), with_ends(description, around.description));
  if (!out.item) out.item = item_from(*start, yearly, summary, description, out);
}

Conversion convert(icalcomponent* c, const TextEnds& ends) {
  Conversion out;
  const icalcomponent_kind kind = icalcomponent_isa(c);
  std::string summary = text_property(c, ICAL_SUMMARY_PROPERTY);
  if (summary.find_first_not_of(' ') == std::string::npos) summary.clear();
  out.name = summary.empty() ? std::string("a ") + icalcomponent_kind_to_string(kind) : "\"" + summary + "\"";
  out.uid = text_property(c, ICAL_UID_PROPERTY);
  if (kind == ICAL_VJOURNAL_COMPONENT) {
    out.reason = "a journal entry, which the almanac does not keep";
  } else if (std::string error = first_error(c); !error.empty()) {
    out.reason = "it does not read: " + error;
  } else if (icalcomponent_get_status(c) == ICAL_STATUS_CANCELLED) {
    out.reason = "it is cancelled";
  } else if (icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY)) {
    out.reason = "it changes one occurrence of a repeating event";
  } else if (out.uid.ends_with("@almanac") && out.uid.starts_with("alarm-")) {
    out.reason = "it is the almanac's alarm, which is set only in the clock";
    out.passed_over = true;
  } else {
    convert_dated(c, summary, ends, out);
  }
  return out;
}

void convert_calendar(icalcomponent* calendar, const TextEnds& ends, ItemsRead& read) {
  if (std::string error = first_error(calendar); !error.empty()) {
    read.fault = "it does not read: " + error;
    return;
  }
  for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); c;
       c = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT)) {
    const icalcomponent_kind kind = icalcomponent_isa(c);
    if (kind == ICAL_VEVENT_COMPONENT || kind == ICAL_VTODO_COMPONENT || kind == ICAL_VJOURNAL_COMPONENT)
      read.conversions.push_back(convert(c, ends));
  }
}
}  // namespace

std::string calendar_of_items(std::span<const Item> items, std::time_t stamp) {
  Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
  icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//almanac//almanac//EN"));
  const icaltimetype when = icaltime_from_timet_with_zone(stamp, 0, icaltimezone_get_utc_timezone());
  for (const Item& item : items) icalcomponent_add_component(calendar.get(), component_of(item, when));
  return taken(icalcomponent_as_ical_string_r(calendar.get()));
}

bool looks_like_calendar(std::string_view text) {
  text = text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
  text.remove_prefix(std::min(text.find_first_not_of(" \t\r\n"), text.size()));
  return same_letters(text.substr(0, 15), "BEGIN:VCALENDAR");
}

ItemsRead read_calendar(std::string_view text) {
  // A library built to abort on a malformed value must not end the import of someone else's file.
  icalerror_set_errors_are_fatal(0);
  ItemsRead read;
  const std::string lines = with_crlf(without_bom(text));
  if (!looks_like_calendar(lines)) {
    read.fault = "it is not iCalendar (no BEGIN:VCALENDAR at its start)";
    return read;
  }
  if (lines.find('\0') != std::string::npos) {
    read.fault = "it holds a NUL byte";
    return read;
  }
  read.fault = structure_fault(lines);
  if (!read.fault.empty()) return read;
  Component root(icalparser_parse_string(lines.c_str()));
  if (!root) {
    read.fault = "it does not read as iCalendar";
    return read;
  }
  const TextEnds ends = text_ends(lines);
  if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
    convert_calendar(root.get(), ends, read);
  } else {
    for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); c;
         c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
      convert_calendar(c, ends, read);
  }
  if (!read.fault.empty()) read.conversions.clear();
  return read;
}
