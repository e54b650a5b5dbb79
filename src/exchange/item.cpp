/*
 * Gives items their identity and converts yearly events to and from almanac.dat lines. The UID is
 * cut from the hash of kind, date, time and lines, so changing how these are joined gives every
 * item a new UID. Only the title is turned into UTF-8; the hash takes the code page 437 bytes as
 * they are.
 */
#include "exchange/item.h"

#include "exchange/content_hash.h"
#include "platform/cp437.h"
#include "platform/time_text.h"

namespace {
std::string_view kind_name(ItemKind kind) {
  switch (kind) {
    case ItemKind::note: return "note";
    case ItemKind::event: return "event";
    case ItemKind::alarm: return "alarm";
  }
  return "";
}
}  // namespace

std::string item_hash(const Item& item) {
  // Each field ends in a byte that no line of a data file holds, so no two items run together.
  std::string content(kind_name(item.kind));
  content += '\n';
  content += item.date + '\n' + item.time + '\n';
  for (const std::string& line : item.lines) content += line + '\n';
  return sha256_hex(content);
}

std::string item_uid(const Item& item) {
  return std::string(kind_name(item.kind)) + "-" + item_hash(item).substr(0, 32) + "@almanac";
}

std::string event_line(const Item& event) { return event.date + (event.lines.empty() ? "" : event.lines.front()); }

// The year 2000 is a leap year, so "02-29" passes and "02-30" does not.
bool is_event_line(std::string_view line) {
  return line.size() >= 5 && is_calendar_date(std::string(line.substr(0, 5)) + "-2000");
}

// Call it only on a line is_event_line accepts: substr(5) throws on a shorter one. "12-24 (Eve)"
// becomes "12-24" and " (Eve)", space kept, so event_line restores it.
Item event_of_line(std::string_view line) {
  return {ItemKind::event, std::string(line.substr(0, 5)), "", {std::string(line.substr(5))}};
}

std::string item_title(const Item& item) {
  std::string title = item.date;
  if (!item.time.empty()) title += " " + item.time;
  if (!item.lines.empty() && !item.lines.front().empty()) title += " \"" + cp437_to_utf8(item.lines.front()) + "\"";
  return title;
}

void PrintTo(const Item& item, std::ostream* out) {
  *out << kind_name(item.kind) << " " << item.date << " " << item.time << " {";
  for (const std::string& line : item.lines) *out << " \"" << line << "\"";
  *out << " }";
}
