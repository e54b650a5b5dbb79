/*
 * Decides whether a sync may run and gathers what it needs. Checks go from the command line to the
 * URL and stop at the first refusal. A caller should ask only when --sync or --force was typed,
 * since without --sync the answer is the --force refusal.
 */
#include "app/sync_settings.h"

#include "app/settings.h"
#include "platform/http.h"

namespace {
SyncSettingsRead refusal(std::string problem, int status) { return {{}, std::move(problem), status}; }

bool has_user_part(std::string_view url) {
  const auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return false;
  const std::string_view authority = url.substr(scheme + 3, url.find_first_of("/?#", scheme + 3) - scheme - 3);
  return authority.find('@') != std::string_view::npos;
}
}  // namespace

SyncSettingsRead read_sync_settings(const CommandLine& line, const std::string& password) {
  if (!line.sync) return refusal("--force goes with --sync", 2);
  if (line.today || line.one_line || !line.dates.empty() || !line.day_counts.empty() || line.export_calendar ||
      line.import_calendars || !line.tail.empty())
    return refusal("--sync goes alone, or with --force (almanac --help)", 2);
  // Filled by position, and all are strings, so the order must match the fields of SyncSettings.
  SyncSettings s{setting("ALMANAC_CALDAV_URL", ""), setting("ALMANAC_CALDAV_USER", ""),
                 setting("ALMANAC_CALDAV_PASSWORD_COMMAND", ""), password, setting("ALMANAC_CALDAV_CA", "")};
  if (s.url.empty()) return refusal("--sync needs ALMANAC_CALDAV_URL, the calendar collection's URL", 2);
  if (!s.url.starts_with("https://") && !s.url.starts_with("http://"))
    return refusal("ALMANAC_CALDAV_URL must be an https:// (or http://) URL", 1);
  if (has_user_part(s.url)) return refusal("ALMANAC_CALDAV_URL must not hold a user or password (almanac --help)", 1);
  if (!s.user.empty() && !may_carry_credentials(s.url))
    return refusal("ALMANAC_CALDAV_URL: a password goes only over https, or to this machine", 1);
  return {s, "", 0};
}
