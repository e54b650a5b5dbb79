#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "exchange/webdav_reply.h"
#include "platform/http.h"

// One CalDAV calendar collection, spoken to through the platform's HTTP.

// A value, or why it could not be had (one line for the user).
template <class T>
struct Outcome {
  T value{};
  std::string problem;
  explicit operator bool() const { return problem.empty(); }
};

struct CollectionListing {
  // Resources with their ETags. In a delta, those gone since the token have status 404 and only what
  // changed is named; otherwise every resource is.
  std::vector<DavResource> resources;
  std::string token;  // the collection's sync token now; empty where the server keeps none
  bool delta = false;
};

// What a conditional PUT or DELETE came to.
enum class WriteAnswer { done, changed_meanwhile, gone };
struct WriteResult {
  WriteAnswer answer = WriteAnswer::done;
  std::string etag;  // the new ETag, where the server gave it
};

class CalendarCollection {
 public:
  // `url` is the collection's; a missing "/" at its end is added.
  CalendarCollection(Http& http, std::string url);

  // What changed since `token` by the collection's sync report; every resource where there is no
  // token, where the server refuses it or where it has no sync report, by their ETags.
  Outcome<CollectionListing> listing(const std::string& token);
  // The resources' ETags and iCalendar objects; one that is gone meanwhile has status 404.
  Outcome<std::vector<DavResource>> fetch(const std::vector<std::string>& hrefs);
  // PUT If-None-Match: * (etag empty) or If-Match: etag.
  Outcome<WriteResult> put(const std::string& href, const std::string& etag, const std::string& calendar);
  // DELETE If-Match: etag.
  Outcome<WriteResult> remove(const std::string& href, const std::string& etag);

  // The href a new item of this UID gets: the collection's path, the UID (percent-encoded) and ".ics".
  std::string href_for(std::string_view uid) const;
  const std::string& url() const { return url_; }

 private:
  // `refused`: the server keeps no sync token, or not this one.
  Outcome<CollectionListing> sync_report(const std::string& token, bool& refused);
  Outcome<CollectionListing> etag_listing();
  HttpResponse send(const std::string& method, const std::string& href, std::vector<HttpHeader> headers,
                    std::string body = "");
  std::string failure(const HttpResponse& response, std::string_view what) const;
  bool is_member(const DavResource& resource) const;

  Http& http_;
  std::string url_;
  std::string origin_;  // "https://host:port"
  std::string path_;    // "/user/calendar/"
};
