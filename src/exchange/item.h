#pragma once
// The almanac's data as calendar items: what iCalendar export, import and a calendar server's sync
// exchange. An item's UID and hash come from its content alone, so the same note has the same UID on
// every export and on every machine, and an item that is already there is known by it.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

enum class ItemKind { note, event, alarm };

struct Item {
  ItemKind kind = ItemKind::note;
  // note and alarm: "mm-dd-yyyy", a real date; event: "mm-dd" (02-29 included)
  std::string date;
  std::string time;  // alarm only: "hh:mm"
  // Code page 437. note: its lines; event: the text after "MM-DD", by convention in parentheses, as
  // one line; alarm: its message as one line.
  std::vector<std::string> lines;
  bool operator==(const Item&) const = default;
};

// Notes and events differ by kind alone, so a note and an event with the same text differ.
std::string item_hash(const Item& item);
// "note-" and 32 hex digits of the hash, then "@almanac".
std::string item_uid(const Item& item);

// The almanac.dat line of an event: "MM-DD" and its text.
std::string event_line(const Item& event);
// The event of an almanac.dat line whose first five characters are a month and a day of the calendar
// ("02-29" included); nothing for a label, a port or any other line.
bool is_event_line(std::string_view line);
Item event_of_line(std::string_view line);

// For a test's failure message.
void PrintTo(const Item& item, std::ostream* out);  // NOLINT(readability-identifier-naming): GoogleTest's name

// The name a report gives the item: its date and its first line.
std::string item_title(const Item& item);

// What one component of a calendar or one card of an address book became.
struct Conversion {
  std::optional<Item> item;  // or nothing, and reason says why
  std::string name;          // for a report, UTF-8: its summary or name in quotes, or its kind
  std::string uid;           // the component's own UID, or empty
  std::string reason;        // "it repeats by the rule FREQ=WEEKLY;BYDAY=MO, ..."
  int replaced = 0;          // characters code page 437 lacks
  // No item on purpose, and no fault: the almanac's own alarm, which is set only in the clock.
  bool passed_over = false;
};

struct ItemsRead {
  std::string fault;  // the whole text is refused, and why; then there are no conversions
  std::vector<Conversion> conversions;
};
