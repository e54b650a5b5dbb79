/*
 * Speaks CalDAV to one calendar collection and turns each answer into a value or one line of
 * problem text. The constructor splits the URL into origin and path, and requests go through
 * send(), which joins the origin to an href. A listing gives hrefs and ETags alone; fetch() then
 * gets the items of chosen hrefs, and put() and remove() hand an ETag back so that a write is
 * refused once the server's copy has moved on. Nothing is remembered between calls: the sync token
 * and the ETags are the caller's to keep.
 */
#include "exchange/calendar_collection.h"

#include <algorithm>

namespace {
// The most hrefs in one multiget: 450 of them go as requests of 200, 200 and 50.
constexpr std::size_t fetch_batch = 200;
constexpr const char* xml_type = "application/xml; charset=utf-8";

// The token goes between the two halves; an empty one asks for the whole collection.
const std::string sync_report_body_start =
    R"(<?xml version="1.0" encoding="utf-8"?><d:sync-collection xmlns:d="DAV:"><d:sync-token>)";
const std::string sync_report_body_end =
    "</d:sync-token><d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop></d:sync-collection>";
const std::string etag_listing_body =
    R"(<?xml version="1.0" encoding="utf-8"?><d:propfind xmlns:d="DAV:"><d:prop><d:resourcetype/><d:getetag/></d:prop></d:propfind>)";

bool without_slash(std::string_view a, std::string_view b) {
  while (a.ends_with('/')) a.remove_suffix(1);
  while (b.ends_with('/')) b.remove_suffix(1);
  return a == b;
}
}  // namespace

CalendarCollection::CalendarCollection(Http& http, std::string url) : http_(http), url_(std::move(url)) {
  if (!url_.ends_with('/')) url_ += '/';
  const auto scheme = url_.find("://");
  // The search starts after "://" so that its slashes are not taken for the path:
  // host:8443/user/cal under https gives the path "/user/cal/", and a bare host gives "/".
  const auto path = url_.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  origin_ = url_.substr(0, path);
  path_ = canonical_href(path == std::string::npos ? "/" : url_.substr(path));
}

// The UID "a/b%c" gives the name "a%2Fb%25c"; stepping on by 3 passes each escape just written,
// whose own "%" would otherwise be encoded again and again.
std::string CalendarCollection::href_for(std::string_view uid) const {
  std::string name(uid);
  // A "/" or "%" in a UID is a character of the name, not a folder or an escape.
  for (std::size_t at = 0; (at = name.find_first_of("/%", at)) != std::string::npos; at += 3)
    name.replace(at, 1, name[at] == '/' ? "%2F" : "%25");
  return canonical_href(path_ + name + ".ics");
}

HttpResponse CalendarCollection::send(const std::string& method, const std::string& href,
                                      std::vector<HttpHeader> headers, std::string body) {
  return http_.send({method, origin_ + href, std::move(headers), std::move(body)});
}

std::string CalendarCollection::failure(const HttpResponse& response, std::string_view what) const {
  if (response.status == 0) return "the server at " + origin_ + " did not answer: " + response.failure;
  switch (response.status) {
    case 401: return "the server refused the user name or password (401)";
    // Without the URL, which the user gave and which would make the line too long for 80 columns.
    case 403: return "the server refused access to the calendar's URL (403)";
    case 404: return "the server has no calendar collection at the URL given (404)";
  }
  return "the server answered " + std::to_string(response.status) + " to " + std::string(what);
}

// A Depth 1 answer may name the collection itself. The sync report does not ask for the resource
// type, so the href is compared as well, with or without its last slash.
bool CalendarCollection::is_member(const DavResource& resource) const {
  return !resource.is_collection && !without_slash(resource.href, path_);
}

// Up to three requests, each tried when the one before is refused: the changes since the token,
// the whole collection by sync report, then a PROPFIND.
Outcome<CollectionListing> CalendarCollection::listing(const std::string& token) {
  bool refused = false;
  if (!token.empty()) {
    Outcome<CollectionListing> changes = sync_report(token, refused);
    if (!refused) return changes;
  }
  Outcome<CollectionListing> whole = sync_report("", refused);
  return refused ? etag_listing() : whole;
}

Outcome<CollectionListing> CalendarCollection::sync_report(const std::string& token, bool& refused) {
  const HttpResponse response = send("REPORT", path_, {{"Content-Type", xml_type}, {"Depth", "1"}},
                                     sync_report_body_start + xml_escaped(token) + sync_report_body_end);
  const int s = response.status;
  // These end the attempt without a refusal being noted. 501 is left out, as it says the server
  // does not know the request, which a PROPFIND may get round.
  if (s == 401 || s == 404 || s == 0 || (s >= 500 && s != 501)) return {{}, failure(response, "the sync report")};
  // A refused token (403 valid-sync-token, 409, 400) or no sync report at all: a whole listing tells
  // what the token would have, and a collection that is truly forbidden is told by that listing.
  refused = s != 207;
  if (refused) return {};
  DavReply reply = read_multistatus(response.body);
  if (!reply.problem.empty()) return {{}, reply.problem};
  Outcome<CollectionListing> result;
  result.value.token = reply.sync_token;
  // Tells the caller whether to apply the resources to what it already knows or to take them as
  // the full list.
  result.value.delta = !token.empty();
  for (DavResource& r : reply.resources)
    if (is_member(r)) result.value.resources.push_back(std::move(r));
  return result;
}

// The result has no token and is no delta, so a caller that stores the empty token gets a whole
// listing next time too.
Outcome<CollectionListing> CalendarCollection::etag_listing() {
  const HttpResponse response =
      send("PROPFIND", path_, {{"Content-Type", xml_type}, {"Depth", "1"}}, etag_listing_body);
  if (response.status != 207) return {{}, failure(response, "the listing of the collection")};
  DavReply reply = read_multistatus(response.body);
  if (!reply.problem.empty()) return {{}, reply.problem};
  Outcome<CollectionListing> result;
  for (DavResource& r : reply.resources)
    if (is_member(r) && r.status == 200) result.value.resources.push_back(std::move(r));
  return result;
}

// The items come in the server's order, so the caller must match them by href. A failure in any
// batch drops the batches before it, and no hrefs means no request.
Outcome<std::vector<DavResource>> CalendarCollection::fetch(const std::vector<std::string>& hrefs) {
  Outcome<std::vector<DavResource>> result;
  for (std::size_t start = 0; start < hrefs.size(); start += fetch_batch) {
    std::string body =
        R"(<?xml version="1.0" encoding="utf-8"?><c:calendar-multiget xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav"><d:prop><d:getetag/><c:calendar-data/></d:prop>)";
    const std::size_t end = std::min(hrefs.size(), start + fetch_batch);
    for (std::size_t i = start; i < end; ++i) body += "<d:href>" + xml_escaped(hrefs[i]) + "</d:href>";
    body += "</c:calendar-multiget>";
    const HttpResponse response = send("REPORT", path_, {{"Content-Type", xml_type}, {"Depth", "1"}}, body);
    if (response.status != 207) return {{}, failure(response, "the fetch of items")};
    DavReply reply = read_multistatus(response.body);
    if (!reply.problem.empty()) return {{}, reply.problem};
    for (DavResource& r : reply.resources) {
      // Taken for gone, an item the server only failed to give would be deleted here.
      if (r.status == 200 && r.calendar_data.empty()) return {{}, "the server gave no calendar data for " + r.href};
      result.value.push_back(std::move(r));
    }
  }
  return result;
}

// With an empty ETag the PUT only creates, and 412 means that the href is taken; with one it only
// replaces that version, and 412 means that the item is now another.
Outcome<WriteResult> CalendarCollection::put(const std::string& href, const std::string& etag,
                                             const std::string& calendar) {
  const HttpResponse response = send("PUT", href,
                                     {{"Content-Type", "text/calendar; charset=utf-8"},
                                      etag.empty() ? HttpHeader{"If-None-Match", "*"} : HttpHeader{"If-Match", etag}},
                                     calendar);
  if (response.status == 412) return {{WriteAnswer::changed_meanwhile, ""}, ""};
  // Without an ETag a 404 cannot mean a vanished item, so it falls through to the failure about
  // the collection.
  if (response.status == 404 && !etag.empty()) return {{WriteAnswer::gone, ""}, ""};
  if (response.status < 200 || response.status > 299) return {{}, failure(response, "the upload of " + href)};
  return {{WriteAnswer::done, response.header("ETag")}, ""};
}

Outcome<WriteResult> CalendarCollection::remove(const std::string& href, const std::string& etag) {
  std::vector<HttpHeader> headers;
  if (!etag.empty()) headers.push_back({"If-Match", etag});
  const HttpResponse response = send("DELETE", href, std::move(headers));
  if (response.status == 412) return {{WriteAnswer::changed_meanwhile, ""}, ""};
  // Already gone is an answer and not a problem: the caller can drop its entry just as after a
  // deletion.
  if (response.status == 404) return {{WriteAnswer::gone, ""}, ""};
  if (response.status < 200 || response.status > 299) return {{}, failure(response, "the deletion of " + href)};
  return {{WriteAnswer::done, ""}, ""};
}
