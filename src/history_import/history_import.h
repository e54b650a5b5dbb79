#pragma once
// Turns calendar files of "month/day<TAB>text" entries into the month history files Jan.dat to
// Dec.dat that the clock reads, one fixed-column line per day an entry can fall on: the calendar
// files are read, each entry's date is placed in the year and its text brought to the clock's
// code page and width, and the month files are built and written.
#include "history_import/calendar_dates.h"
#include "history_import/calendar_files.h"
#include "history_import/calendar_text.h"
#include "history_import/month_files.h"
