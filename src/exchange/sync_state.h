#pragma once
#include <string>
#include <string_view>
#include <vector>

// What the last sync left in step: for each resource of the collection, the item here it stands for.
struct SyncEntry {
  std::string href;
  std::string etag;  // as the server last gave it; empty when it gave none
  std::string uid;   // the item here; empty for a resource the almanac cannot hold, left alone
  std::string hash;  // of the item here as it was sent or received
  bool operator==(const SyncEntry&) const = default;
};

struct SyncState {
  std::string collection;  // the collection's URL
  std::string directory;   // the data directory's absolute path
  std::string token;       // the collection's sync token; empty for none
  std::vector<SyncEntry> entries;
  bool operator==(const SyncState&) const = default;
};

// The state file's text: a first line naming the format, then one line a field, fields separated by
// tabs, with "%", tab and line ends percent-encoded.
std::string write_sync_state(const SyncState& state);
// The state, or why the text is no state file (the problem is then set and the state empty).
struct ReadSyncState {
  SyncState state;
  std::string problem;
};
ReadSyncState read_sync_state(std::string_view text);

// The state a sync starts from: the text of the state file (empty where there is none yet) for this
// collection and data directory. A text that cannot be read, or that names another pair, is a problem:
// starting afresh over it would bring back what was deleted since.
ReadSyncState sync_state_from(std::string_view text, const std::string& collection, const std::string& directory);
