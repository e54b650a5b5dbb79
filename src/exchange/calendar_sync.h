#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "exchange/calendar_collection.h"
#include "exchange/local_calendar.h"
#include "exchange/sync_state.h"
#include "platform/state_store.h"

// A three-way sync of the data directory with one calendar collection: each side is compared with
// what the last sync left in step (the state), and only what changed since moves. Every action is
// followed by saving the state, so that a sync cut off at any point is finished by the next one
// without losing or doubling an item.

// How one side of an item stands against the state.
enum class Side { same, changed, gone };

enum class SyncAction {
  none,
  send,          // the change here goes to the server
  receive,       // the server's version comes here (the old one here, if any, is deleted)
  delete_here,   // deleted on the server
  delete_there,  // deleted here
  keep_both,     // changed on both sides: the server's version comes here as well
  forget,        // gone on both sides, or gone there while changed here (then sent anew)
};

// The decision table. Conflicts lose nothing: an edit on either side outweighs a deletion on the other.
SyncAction decide(Side here, Side there);

struct SyncCounts {
  int sent = 0;
  int received = 0;
  int deleted_here = 0;
  int deleted_there = 0;
  int left_alone = 0;  // resources the almanac cannot hold, untouched on the server
  bool operator==(const SyncCounts&) const = default;
};

struct SyncOptions {
  bool force = false;  // lets a side that is suddenly empty empty the other
  std::function<void(std::size_t done, std::size_t total)> progress;
};

struct SyncResult {
  SyncCounts counts;
  std::string problem;  // one line; empty when the sync was done
};

// `state` holds the last sync's state on entry and the new one on return, the store having saved it
// after every step that changed anything. On a problem it holds what was done up to the failed step.
SyncResult run_calendar_sync(CalendarCollection& server, LocalCalendar& local, SyncState& state, StateStore& store,
                             const SyncOptions& options);

// "3 sent, 2 received, 1 deleted here, 0 there, 4 left alone": "there" is the server, and what is left
// alone is what the server holds that the almanac cannot. Short enough for an 80-column terminal.
std::string sync_report_line(const SyncCounts& counts);
