#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The notes and yearly events of the data directory, as the sync sees them: items with an identity
// and a hash, each with the iCalendar object that stands for it on a server.
struct LocalItem {
  std::string uid;
  std::string hash;
  std::string calendar;  // a whole VCALENDAR with the one component
  bool operator==(const LocalItem&) const = default;
};

struct LocalItems {
  std::vector<LocalItem> items;
  std::string problem;  // why the data files could not be read; empty when they were
};

class LocalCalendar {
 public:
  virtual ~LocalCalendar() = default;
  // The live notes and the yearly events; never the alarm.
  virtual LocalItems items() = 0;
  // The item a server's iCalendar object becomes here, with the object as its calendar, or nothing
  // when the almanac cannot hold it (a weekly meeting, a task).
  virtual std::optional<LocalItem> item_of(std::string_view calendar) = 0;
  // Writes the item into the data files through their locked writers. Returns why it could not be
  // written, as one line, or nothing.
  virtual std::string add(const LocalItem& item) = 0;
  // A note gets its Deleted mark; an event line leaves almanac.dat.
  virtual std::string remove(const LocalItem& item) = 0;
};
