#pragma once
#include <ctime>
#include <map>
#include <string>

#include "exchange/item.h"
#include "exchange/local_calendar.h"
#include "platform/files.h"

// The data directory's notes and yearly events as the sync's items: UIDs and hashes from their
// content, each item as an iCalendar object of its own, and the data files' locked writers for what
// the server brings. The alarm stays out of it.
class DataDirectoryCalendar : public LocalCalendar {
 public:
  // `system_date` ("mm-dd-yyyy") dates the Deleted marks; `stamp` is the DTSTAMP of what is sent.
  DataDirectoryCalendar(FileSystem& files, std::string system_date, std::time_t stamp)
      : files_(files), system_date_(std::move(system_date)), stamp_(stamp) {}
  LocalItems items() override;
  std::optional<LocalItem> item_of(std::string_view calendar) override;
  std::string add(const LocalItem& item) override;
  std::string remove(const LocalItem& item) override;

 private:
  FileSystem& files_;
  std::string system_date_;
  std::time_t stamp_;
  std::map<std::string, Item> known_;  // by UID: the items read here and those met on the server
};
