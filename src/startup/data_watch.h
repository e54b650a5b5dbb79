#pragma once
#include <optional>

#include "platform/files.h"
#include "state/program_state.h"
#include "state/stage.h"

// Another program (a second copy, an import, a sync) may write the data files while the clock runs. The
// clock looks at their status once a minute and reads again what changed: notepad.dat through
// reload_all, alrm.dat, almanac.dat and today's month file (almanac-history writes it) through
// reload_from_alarm. The first look only takes note, and so does the look after the program's own
// writes, which it has read back already.
//
// The reload the files need now, if any: `planned` when it covers them (reload_all covers them all).
std::optional<Stage> reload_for_changed_files(ProgramState& state, FileSystem& files, std::optional<Stage> planned);
// Takes note of the files as they stand, after a reload has read them.
void note_data_files(ProgramState& state, FileSystem& files);
