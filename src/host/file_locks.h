#pragma once
#include <chrono>
#include <string>
#include <string_view>

#include "host/file_places.h"
#include "platform/files.h"

// Copies of the program in one directory take turns at a data file by an flock on the file itself,
// held from the read to the rename or the end of the append; a copy writing a temporary file holds
// an flock on that too, so that others remove only the leftovers of a write that was cut off. flock,
// not fcntl locks: an flock belongs to the open file, so closing another descriptor of the same file
// does not drop it, and two users of the files in one process exclude each other as well.

// How long a writer waits for another program to let go of a file. Any program that can read a
// data file can lock it, and a copy stopped by Ctrl-Z in the middle of a write holds its lock, so
// no writer waits for ever.
inline constexpr std::chrono::milliseconds lock_patience{3000};

// Opens the file the name leads to as open_data_file does, and locks it. A file that was replaced
// or removed while this waited is let go and the name opened again, so the lock is on the file the
// name leads to now. Where the file system keeps no locks the file is used unlocked. Fails with
// in_use when the lock is still held elsewhere after lock_patience; meanwhile Ctrl-C, SIGTERM and
// SIGHUP end the program and the wait's chore (the terminal following a resize) runs.
OpenedFile lock_data_file(const OpenDirectory& directory, std::string_view name, int flags, mode_t create_mode);

// A new temporary file ".almanac-XXXXXX" in the directory, created for the user alone and locked.
struct TemporaryFile {
  FileResult result;
  std::string name;
  OpenFile file;
};
TemporaryFile create_locked_temporary(const OpenDirectory& directory);

// Removes the user's temporary files of writes that were cut off (by a crash or a kill) in the
// directory: those no running copy holds locked.
void remove_abandoned_temporaries(const OpenDirectory& directory);
