#pragma once
// The platform layer: what the program needs of the outside world, each service behind an interface
// that the stages reach through Platform. The console (the 80 x 25 grid of cells with its cursor,
// colours, output and line entry over a display and a keyboard), the clock, sound, random numbers,
// the data files, the serial port and the shell are all the stages ever see of the machine. The
// host_* files carry the services out on this machine (the terminal, the sound device, the serial
// line, the directory, fork and exec); the tests put their own in their place.
//
// Beside the interfaces sit the pure parts they rest on, with no host in them: text.h (how numbers
// read and print), the screen grid, code page 437, music strings and the synthesiser, and what the
// terminal uses to turn keys into key codes and the grid into bytes. shutdown.h lets a signal end the
// program at the next wait.
//
// This is the lowest layer. Its files include the C++ and system libraries, the host's libraries
// (curses, the audio library) and each other, and nothing of the program above them.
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
