#pragma once

// Flushes standard output. When what was written there did not all arrive (a full disk, a closed
// pipe), says so in one line on standard error and returns false: a report its reader never got is
// no success.
bool standard_output_flushed();
