#include "exchange/data_directory_calendar.h"

#include "exchange/data_items.h"
#include "exchange/icalendar.h"

namespace {
std::string joined(const std::vector<std::string>& faults) {
  std::string text;
  for (const std::string& fault : faults) text += (text.empty() ? "" : "; ") + fault;
  return text;
}
}  // namespace

LocalItems DataDirectoryCalendar::items() {
  const DataItems read = read_data_items(files_, false);
  if (read.unreadable) return {{}, joined(read.faults)};
  LocalItems local;
  for (const Item& item : read.items) {
    const std::string uid = item_uid(item);
    local.items.push_back({uid, item_hash(item), calendar_of_items({&item, 1}, stamp_)});
    known_[uid] = item;
  }
  return local;
}

// One component the almanac can hold; an object of several (a meeting with its moved instances) is
// the server's alone.
std::optional<LocalItem> DataDirectoryCalendar::item_of(std::string_view calendar) {
  const ItemsRead read = read_calendar(calendar);
  if (!read.fault.empty() || read.conversions.size() != 1) return std::nullopt;
  const std::optional<Item>& item = read.conversions.front().item;
  if (!item || item->kind == ItemKind::alarm) return std::nullopt;
  const std::string uid = item_uid(*item);
  known_[uid] = *item;
  return LocalItem{uid, item_hash(*item), std::string(calendar)};
}

// An item that another program added since the files were read is there once, as the sync wants it.
std::string DataDirectoryCalendar::add(const LocalItem& item) {
  const auto known = known_.find(item.uid);
  if (known == known_.end()) return "the item " + item.uid + " is not one the almanac can hold";
  return joined(add_items(files_, {&known->second, 1}).faults);
}

std::string DataDirectoryCalendar::remove(const LocalItem& item) {
  const auto known = known_.find(item.uid);
  if (known == known_.end()) return "the item " + item.uid + " is not in the data files";
  return remove_item(files_, known->second, system_date_);
}
