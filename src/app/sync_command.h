#pragma once
#include <string>
#include <string_view>

#include "app/sync_settings.h"
#include "exchange/calendar_sync.h"
#include "platform/state_store.h"

// `almanac --sync [--force]`: one sync of the data directory with the collection of the settings, told
// in one line. The calendar program runs it; its settings are read in app/sync_settings.h.

// Runs the sync from the state's text: the report on standard output, or the one line of what went
// wrong on standard error. `progress` shows a long sync's progress on standard error (a terminal).
// Returns the exit status: 0, or 1 on a failure.
int run_sync_command(CalendarCollection& server, LocalCalendar& local, StateStore& store, std::string_view state_text,
                     const std::string& directory, bool force, bool progress);
