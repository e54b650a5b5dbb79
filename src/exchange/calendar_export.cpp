#include "exchange/calendar_export.h"

#include "exchange/data_items.h"
#include "exchange/icalendar.h"

CalendarExport export_calendar(FileSystem& files, std::time_t now) {
  DataItems read = read_data_items(files, true);
  CalendarExport out;
  out.faults = std::move(read.faults);
  // A calendar without the notes of a file that could not be read would look whole; none is better.
  if (!read.unreadable) out.calendar = calendar_of_items(read.items, now);
  return out;
}
