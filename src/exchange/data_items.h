#pragma once
// The items of the data directory, and adding items to it and removing them, through the data files'
// own locked readers and writers.
#include <span>
#include <string>
#include <vector>

#include "exchange/item.h"
#include "platform/files.h"

struct DataItems {
  std::vector<Item> items;  // notes in file order, then events, then the alarm; each UID once
  // Why a file or a block is left out: "notepad.dat: Permission denied", or a block whose date line is
  // not a date. A missing file is no fault.
  std::vector<std::string> faults;
  bool unreadable = false;  // a data file could not be read whole
};

// The live notes and the yearly events; the alarm too when it is enabled and asked for.
DataItems read_data_items(FileSystem& files, bool with_alarm);

struct Addition {
  int notes_added = 0;
  int events_added = 0;
  int present = 0;  // already in the files, or twice in what was given
  // Each file is appended in one write: when one fails, nothing of its part was written.
  std::vector<std::string> faults;
};
// Adds the notes and events that the data files do not hold yet. Each file is read and appended
// in one step under its lock, so that two programs adding the same items at once add each once.
// An alarm item is not added: the alarm is set only in the clock.
Addition add_items(FileSystem& files, std::span<const Item> items);

// A note gets its "Deleted " mark, dated system_date; an event's line leaves almanac.dat. Nothing, or
// why it could not be done.
std::string remove_item(FileSystem& files, const Item& item, std::string_view system_date);
