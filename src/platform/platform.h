#pragma once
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
