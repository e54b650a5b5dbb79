/*
 * Reads the notepad, almanac and alarm files into one list of items, and adds or removes single
 * items in the first two. Reading passes everything through a Collector, which drops repeated UIDs
 * and gathers faults. Adding gives each file's writer a callback that compares the wanted items
 * with the content the writer has just read and returns only the new ones. The two files are
 * written independently, so a fault in one leaves the other's result standing.
 */
#include "exchange/data_items.h"

#include <algorithm>
#include <cerrno>
#include <unordered_set>

#include "exchange/calendar_text.h"
#include "platform/time_text.h"
#include "state/alarm_file.h"
#include "state/almanac_file.h"
#include "state/data_files.h"
#include "state/notepad_file.h"

namespace {
// Events are the same with or without the conventional parentheses around their text, so that
// "12-25Christmas" is not added again as "12-25(Christmas)".
std::string presence_key(const Item& item) {
  if (item.kind != ItemKind::event || item.lines.empty()) return item_uid(item);
  // event_text_of leaves text already in parentheses alone, so "Christmas" and "(Christmas)" on
  // 12-25 both get the key of "(Christmas)".
  return item_uid({ItemKind::event, item.date, "", {event_text_of(item.lines.front())}});
}

// Reading takes an absent file as empty, and remove_item takes it as an item already gone.
bool missing(const FileResult& result) { return result.error == std::errc::no_such_file_or_directory; }

// Fills the caller's DataItems, which must outlive it. Of several items with one UID the first is
// kept, so the order of the collect calls is the order of the result.
class Collector {
 public:
  explicit Collector(DataItems& out) : out_(out) {}
  void add(Item item) {
    if (seen_.insert(item_uid(item)).second) out_.items.push_back(std::move(item));
  }
  // A missing file holds no items; any other failure is named.
  bool readable(std::string_view file, const FileResult& result) {
    if (result || missing(result)) return true;
    out_.faults.push_back(std::string(file) + ": " + result.reason());
    out_.unreadable = true;
    return false;
  }
  // For a fault that costs one block or the alarm: unreadable stays false, so
  // DataDirectoryCalendar::items still uses the rest, whereas it gives up on an unreadable file.
  void fault(std::string text) { out_.faults.push_back(std::move(text)); }

 private:
  DataItems& out_;
  std::unordered_set<std::string> seen_;
};

void collect_notes(FileSystem& files, Collector& collector) {
  NotepadEntries read = read_notepad_entries(files);
  if (!collector.readable(notepad_file, read.result)) return;
  for (NotepadEntry& entry : read.entries) {
    if (entry.deleted) continue;
    if (!is_calendar_date(entry.date)) {
      collector.fault(std::string(notepad_file) + ": the notes dated \"" + entry.date +
                      "\" are left out: not a date MM-DD-YYYY");
      continue;
    }
    collector.add({ItemKind::note, std::move(entry.date), "", std::move(entry.lines)});
  }
}

void collect_events(FileSystem& files, Collector& collector) {
  const FileResult read = files.for_each_line(almanac_file, [&](std::string_view line) {
    if (is_event_line(line)) collector.add(event_of_line(line));
    return true;
  });
  // The result is known only after the lines have been collected, so events met before a read
  // error stay in the list, and the unreadable flag is what marks it as partial.
  collector.readable(almanac_file, read);
}

void collect_alarm(FileSystem& files, Collector& collector) {
  std::vector<std::string> lines;
  const FileResult read = files.for_each_line(alarm_file, [&](std::string_view line) {
    lines.emplace_back(line);
    return lines.size() < 2;
  });
  // The alarm counts as enabled only when the second line begins with "E"; otherwise it is left
  // out without a fault. The check also guarantees the one character that substr(1, 5) needs.
  if (!collector.readable(alarm_file, read) || lines.size() < 2 || !lines[1].starts_with("E")) return;
  const std::string time = lines[1].substr(1, 5);
  // The file's time has no seconds; ":35" is the second at which the clock rings, also used in the
  // exported start. "E07:30" is thus checked as "07:30:35".
  if (!is_calendar_date(lines[0]) || read_alarm_time(time + ":35") < 0) {
    collector.fault(std::string(alarm_file) + ": the alarm is left out: its date or time is not one the clock shows");
    return;
  }
  // The message starts at the tenth character. A shorter line has an empty message, and the size
  // test keeps substr(9) from throwing on it.
  collector.add({ItemKind::alarm, lines[0], time, {lines[1].size() > 9 ? lines[1].substr(9) : ""}});
}
}  // namespace

DataItems read_data_items(FileSystem& files, bool with_alarm) {
  DataItems out;
  Collector collector(out);
  collect_notes(files, collector);
  collect_events(files, collector);
  if (with_alarm) collect_alarm(files, collector);
  return out;
}

namespace {
// The items of one kind that `there` does not hold, each once; the others are counted as present.
// Called under the data file's lock, so that two programs adding the same item at once add it once.
std::vector<const Item*> new_items(std::span<const Item> items, ItemKind kind, const std::vector<Item>& there,
                                   int& present) {
  // Holds the keys of the file's items and then of each chosen one, so a repeat within the input
  // counts as present too. With "12-25Christmas" in the file, an input of "(Christmas)" for 12-25
  // and the same new event twice gives one chosen and two present.
  std::unordered_set<std::string> known;
  for (const Item& item : there) known.insert(presence_key(item));
  std::vector<const Item*> chosen;
  // Set afresh, not accumulated: the callers add it to the total for both kinds once the writer
  // has returned.
  present = 0;
  for (const Item& item : items) {
    if (item.kind != kind) continue;
    if (known.insert(presence_key(item)).second) chosen.push_back(&item);
    else ++present;
  }
  // The pointers refer into the caller's span, so they are good only while its items stay in
  // place.
  return chosen;
}

void add_notes(FileSystem& files, std::span<const Item> items, Addition& addition) {
  int present = 0;
  std::size_t added = 0;
  const FileResult written = append_new_notepad_blocks(files, [&](const std::vector<NotepadEntry>& entries) {
    std::vector<Item> there;
    // Blocks marked deleted are not counted as present, so a note deleted earlier can be added
    // again.
    for (const NotepadEntry& entry : entries)
      if (!entry.deleted) there.push_back({ItemKind::note, entry.date, "", entry.lines});
    std::vector<NotepadEntry> blocks;
    for (const Item* item : new_items(items, ItemKind::note, there, present))
      blocks.push_back({item->date, false, item->lines});
    // Noted before the blocks are handed over, but reported only if the write succeeds; on failure
    // notes_added stays 0 while present still counts.
    added = blocks.size();
    return blocks;
  });
  addition.present += present;
  if (written) addition.notes_added = static_cast<int>(added);
  else addition.faults.push_back(file_failure_text(notepad_file, written, "written", "no note was added"));
}

void add_events(FileSystem& files, std::span<const Item> items, Addition& addition) {
  int present = 0;
  std::size_t added = 0;
  const FileResult written = append_new_almanac_lines(files, [&](const std::vector<std::string>& lines) {
    std::vector<Item> there;
    // Other lines of the almanac file are skipped here, so they can neither match an item nor
    // raise the present count.
    for (const std::string& line : lines)
      if (is_event_line(line)) there.push_back(event_of_line(line));
    std::vector<std::string> event_lines;
    for (const Item* item : new_items(items, ItemKind::event, there, present)) event_lines.push_back(event_line(*item));
    added = event_lines.size();
    return event_lines;
  });
  addition.present += present;
  if (written) addition.events_added = static_cast<int>(added);
  else addition.faults.push_back(file_failure_text(almanac_file, written, "written", "no event was added"));
}

bool any_of_kind(std::span<const Item> items, ItemKind kind) {
  return std::any_of(items.begin(), items.end(), [&](const Item& item) { return item.kind == kind; });
}
}  // namespace

Addition add_items(FileSystem& files, std::span<const Item> items) {
  Addition addition;
  // A kind that does not occur leaves its file untouched: adding only events cannot fail because
  // of the notepad.
  if (any_of_kind(items, ItemKind::note)) add_notes(files, items, addition);
  if (any_of_kind(items, ItemKind::event)) add_events(files, items, addition);
  return addition;
}

std::string remove_item(FileSystem& files, const Item& item, std::string_view system_date) {
  FileResult result;
  std::string_view file;
  if (item.kind == ItemKind::note) {
    file = notepad_file;
    result = mark_notepad_block_deleted(files, {item.date, false, item.lines}, system_date);
  } else if (item.kind == ItemKind::event) {
    file = almanac_file;
    result = remove_almanac_line(files, event_line(item));
  } else {
    // Returns before the shared check below, as no file has been chosen and no result set for an
    // alarm.
    return "the alarm is changed only in the clock";
  }
  // An absent file no longer holds the item, which is what the caller wanted, so it counts as
  // success.
  if (result || missing(result)) return "";
  return file_failure_text(file, result, "rewritten", "nothing was changed");
}
