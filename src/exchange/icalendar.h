#pragma once
// Items as iCalendar (RFC 5545) components and back, over libical. What is written needs no time
// zone: notes and events are all-day, and the alarm is floating, at the local time the clock rings it.
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/item.h"

// One VCALENDAR holding the items in order: UTF-8, CR LF line ends, lines folded at 75
// octets. `stamp` is the DTSTAMP of every component.
std::string calendar_of_items(std::span<const Item> items, std::time_t stamp);

// Every VEVENT, VTODO and VJOURNAL of the text's calendars, its timed starts in the zone of the
// process (TZ). The text may have any line ends and a byte-order mark.
ItemsRead read_calendar(std::string_view text);

// Whether a text is iCalendar, by its first line.
bool looks_like_calendar(std::string_view text);
