#pragma once
// A calendar collection in memory that answers the CalDAV requests of the sync as a server does:
// the sync report with tokens (a token it does not know is refused with 403), the ETag listing, the
// multiget, and conditional PUT and DELETE. The phone's edits go in through put_item and remove_item.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/http.h"

class MemoryCalDav : public Http {
 public:
  static constexpr const char* url = "https://calendar.test/alice/calendar/";
  static constexpr const char* path = "/alice/calendar/";

  HttpResponse send(const HttpRequest& request) override;

  // The phone: creates or replaces (by href) and deletes items, as the server's own changes.
  void put_item(const std::string& name, const std::string& calendar);
  void remove_item(const std::string& name);
  void wipe();
  // The iCalendar objects, by href.
  std::map<std::string, std::string> items() const;

  bool keeps_tokens = true;                        // false: no sync report at all
  bool forgets_tokens = false;                     // true: every token given back is refused
  int answer_only = -1;                            // >= 0: requests after this many get no answer at all
  int status_for_all = 0;                          // e.g. 401 for every request
  bool multiget_omits = false;                     // the multiget leaves every item it is asked for out of its reply
  bool multiget_without_data = false;              // ... or gives their ETags but no calendar data
  std::function<void(const HttpRequest&)> before;  // runs before each request is answered
  std::vector<HttpRequest> requests;               // every request, in order

 private:
  struct Resource {
    std::string etag;
    std::string calendar;
  };
  HttpResponse sync_report(const HttpRequest& request);
  HttpResponse multiget(const HttpRequest& request);
  HttpResponse listing();
  HttpResponse put(const HttpRequest& request, const std::string& href);
  HttpResponse remove(const HttpRequest& request, const std::string& href);
  void changed(const std::string& href);

  std::map<std::string, Resource> resources_;
  std::vector<std::pair<int, std::string>> changes_;  // version, href
  int version_ = 0;
  int etags_ = 0;
};
