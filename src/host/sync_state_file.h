#pragma once
#include <memory>
#include <string>

#include "platform/state_store.h"

// The sync state of one collection and one data directory, in a file of its own under
// $XDG_STATE_HOME/almanac/ (~/.local/state/almanac/ without it): the folder is 0700, the file 0600.
// The file is locked for the whole sync, so two syncs of the same pair take turns; each save writes a
// temporary file beside it and renames it over the old one.
class SyncStateFile : public StateStore {
 public:
  SyncStateFile(std::string path, int lock_fd) : path_(std::move(path)), lock_fd_(lock_fd) {}
  ~SyncStateFile() override;
  SyncStateFile(const SyncStateFile&) = delete;
  SyncStateFile& operator=(const SyncStateFile&) = delete;
  FileResult save(std::string_view text) override;
  std::string path() const override { return path_; }

 private:
  std::string path_;
  int lock_fd_;
};

struct OpenedSyncState {
  std::unique_ptr<SyncStateFile> file;
  std::string text;       // the last sync's state; empty where there is none yet
  std::string directory;  // the data directory's absolute path
  std::string problem;    // why there is none: a folder that cannot be made, a file that cannot be read
};

// Waits up to `wait_seconds` for another sync of the pair to end.
OpenedSyncState open_sync_state(const std::string& collection_url, const std::string& data_directory,
                                int wait_seconds = 30);
