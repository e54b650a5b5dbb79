/*
 * Turns this process into the calendar program. The path of the running executable yields the
 * candidate places, which are tried in order, and the first that passes the access check is
 * executed. Control comes back only with an error text, which names either the place whose exec
 * failed or the folders searched.
 */
#include "host/calendar_program.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "install_places.h"

namespace {
constexpr char program_name[] = "almanac-calendar";

std::string folder_of(const std::string& file) {
  const auto slash = file.rfind('/');
  // For "/clock" this gives an empty folder, to which callers add "/" and a name, so the path
  // still starts at the root.
  return slash == std::string::npos ? "." : file.substr(0, slash);
}

std::string folders_of(const std::vector<std::string>& places) {
  std::string listed;
  for (const std::string& place : places) listed += (listed.empty() ? "" : ", ") + folder_of(place);
  return listed;
}
}  // namespace

std::string own_program_file() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink writes no terminating zero, so the length has to come from n.
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : "";
}

std::vector<std::string> calendar_program_places(const std::string& own_file) {
  std::vector<std::string> places;
  if (!own_file.empty()) {
    const std::string folder = folder_of(own_file);
    places.push_back(folder + "/" + program_name);
    places.push_back(folder + "/" + calendar_folder_from_programs + "/" + program_name);
  }
  places.push_back(std::string(calendar_folder) + "/" + program_name);
  return places;
}

std::string run_calendar_program(char* const argv[]) {
  const std::vector<std::string> places = calendar_program_places(own_program_file());
  for (const std::string& place : places) {
    if (::access(place.c_str(), X_OK) != 0) continue;
    ::execv(place.c_str(), argv);
    // Reached only when execv fails; later places are then not tried.
    return std::string("cannot run ") + place + ": " + std::generic_category().message(errno);
  }
  return std::string(program_name) + ", which runs --export, --import and --sync, is in none of " + folders_of(places);
}
