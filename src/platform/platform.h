#pragma once
// The platform layer: what the program needs of the outside world, each service behind an interface
// of its own that the stages reach through Platform. The console (console.h: the 80 x 25 grid of
// cells with its cursor, colours, output and line entry, over a display and the keys of keyboard.h),
// the clock (clock.h), sound (sound.h, playing the music strings of music.h), random numbers, the
// data files (files.h), the serial port and the shell are all the stages ever see of the machine;
// the calendar exchange adds the network (http.h) and a file of its own state (state_store.h). The
// machine's side of each lives in host/, which only main.cpp, the importer, the tests and the
// benchmarks include; the tests put their own in its place.
//
// Beside the interfaces sit the pure parts they rest on: text.h (how numbers and texts read and
// print), the screen grid, code page 437, the line editor, the date and time texts (date_text.h,
// time_text.h, local_time.h), shutdown.h (a signal ends the program at the next wait) and
// error_stop.h (an error nothing handles ends the program with one line).
//
// This is the lowest layer. Its files include the C++ and system libraries and each other, and
// nothing of the program above them.
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/serial_port.h"
#include "platform/shell.h"
#include "platform/sound.h"

// The outside world as the stages reach it.
struct Platform {
  Console& console;
  Clock& clock;
  Sound& sound;
  Random& random;
  FileSystem& files;
  SerialPort& serial;
  Shell& shell;
};
