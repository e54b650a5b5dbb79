#include "app/usage.h"

#include <cstdio>
#include <string_view>

#include "version.h"

namespace {
constexpr std::string_view usage_text =
    "usage: almanac [NC] [NT]\n"
    "       almanac ADD\n"
    "       almanac --today | --line | --date MM-DD-YYYY [--line]\n"
    "       almanac --help | --version\n"
    "\n"
    "A desk clock and almanac on an 80 x 25 screen, run in the directory that holds your data files.\n"
    "  NC    no chimes, hour strikes or midnight notice\n"
    "  NT    no tick each second and no beep each minute\n"
    "  ADD   asks for one event line (MM-DD then the text), appends it to almanac.dat and ends\n"
    "  --today              prints today's almanac as text and ends: no terminal needed\n"
    "  --date MM-DD-YYYY    the same for another day\n"
    "  --line               one line for a status bar instead (with --date: that day's)\n"
    "\n"
    "Settings (environment):\n"
    "  ALMANAC_SOUND=auto|none|wav:FILE   where sound goes (auto)\n"
    "  ALMANAC_COLOURS=cga|terminal       the CGA colours themselves, or the terminal's own 16\n"
    "                                     (cga where the terminal has 256 colours)\n"
    "  ALMANAC_MOON=classic|sky           the almanac's own moon count, or the moon as it stands in\n"
    "                                     the sky (classic)\n"
    "  ALMANAC_ALARM_COMMAND=PROGRAM      also run PROGRAM with the alarm message when it rings\n"
    "  ALMANAC_COM1, ALMANAC_COM2         the serial devices of COM1: and COM2: (/dev/ttyS0, /dev/ttyS1)\n"
    "  ALMANAC_SET_SYSTEM_CLOCK=1         setting the time sets the system clock\n"
    "\n"
    "Data files in the current directory: notepad.dat, alrm.dat, almanac.dat, Jan.dat ... Dec.dat.\n"
    "The manual: man almanac (and man almanac-history).\n";
}  // namespace

int answer_help_or_version(int argc, char** argv) {
  if (argc != 2) return -1;
  const std::string_view word = argv[1];
  if (word == "--help") {
    std::fwrite(usage_text.data(), 1, usage_text.size(), stdout);
  } else if (word == "--version") {
    std::printf("almanac %s\n", almanac_version);
  } else {
    return -1;
  }
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
