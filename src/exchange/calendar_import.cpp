/*
 * Turns the text of one .ics or .vcf file into items, adds them to the data files and reports the
 * outcome. The text is recognised and converted first, then the data files are checked for being
 * readable, and only then is anything added, so a refusal at either step leaves them as they were.
 * Single items that cannot be converted are reported while the rest go in.
 */
#include "exchange/calendar_import.h"

#include "exchange/data_items.h"
#include "exchange/icalendar.h"
#include "exchange/vcard.h"

namespace {
std::string counted(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// The import counts as not clean, since that flag keeps its default.
FileImport refused(std::string_view file, const std::string& why) {
  FileImport out;
  out.summary = std::string(file) + ": nothing imported: " + why;
  return out;
}

ItemsRead read_items(std::string_view text) {
  if (looks_like_vcard(text)) return read_vcards(text);
  if (looks_like_calendar(text)) return read_calendar(text);
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return {"it is empty", {}};
  return {"it is neither iCalendar nor vCard", {}};
}
}  // namespace

FileImport unreadable_import(std::string_view file, std::string_view reason) {
  return refused(file, "it cannot be read (" + std::string(reason) + ")");
}

FileImport import_calendar_file(FileSystem& files, std::string_view file, std::string_view text) {
  const ItemsRead read = read_items(text);
  if (!read.fault.empty()) return refused(file, read.fault);
  // A data file that cannot be read whole gets none of the file, rather than the other file its part.
  if (const DataItems data = read_data_items(files, false); data.unreadable) return refused(file, data.faults.front());

  FileImport out;
  std::vector<Item> items;
  int replaced = 0;
  for (const Conversion& c : read.conversions) {
    // Counts the replaced characters of items left out as well.
    replaced += c.replaced;
    if (c.item) items.push_back(*c.item);
    else if (c.passed_over) out.passed_over.push_back(std::string(file) + ": " + c.name + " left out: " + c.reason);
    else out.skipped.push_back(std::string(file) + ": " + c.name + " skipped: " + c.reason);
  }
  const Addition added = add_items(files, items);
  // Taken before the faults of adding join the list, so that the summary's "skipped" means items
  // that could not be converted.
  const int skipped = static_cast<int>(out.skipped.size());
  out.skipped.insert(out.skipped.end(), added.faults.begin(), added.faults.end());
  // Of 10 items, 6 notes and 1 event added and 2 present leave 1 not written.
  const int not_written = static_cast<int>(items.size()) - added.notes_added - added.events_added - added.present;
  out.summary = std::string(file) + ": " + counted(added.notes_added, "note", "notes") + " and " +
                counted(added.events_added, "event", "events") + " added, " + std::to_string(added.present) +
                " already present, " + std::to_string(skipped) + " skipped";
  if (not_written > 0) out.summary += ", " + std::to_string(not_written) + " not written";
  if (replaced > 0) out.summary += ", " + counted(replaced, "character", "characters") + " replaced";
  out.clean = skipped == 0 && added.faults.empty();
  return out;
}
