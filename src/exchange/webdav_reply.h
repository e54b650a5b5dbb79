#pragma once
#include <string>
#include <string_view>
#include <vector>

// What a WebDAV server's 207 Multi-Status reply says about the resources of a collection.
struct DavResource {
  std::string href;           // canonical_href of what the server gave
  int status = 0;             // 200 for a resource that is there; 404 for one that a sync report names gone
  std::string etag;           // as the server gave it, quotes included
  std::string calendar_data;  // the iCalendar object, where the request asked for it
  bool is_collection = false;
};

struct DavReply {
  std::vector<DavResource> resources;
  std::string sync_token;  // empty where the reply carries none
  std::string problem;     // why the reply could not be read (nothing else is then set); empty when it could
};

// Reads a multistatus reply through libxml2. No DTD or outside entity is ever fetched.
DavReply read_multistatus(std::string_view xml);

// An href's path in one spelling, so that servers' and our own spellings compare equal: an absolute
// URL's origin dropped, percent-escapes decoded, then every byte but the unreserved ones and "/" and
// the path's sub-delimiters escaped again, in capitals.
std::string canonical_href(std::string_view href);

// The text with the five characters XML reserves written as references, for the hrefs of a request.
std::string xml_escaped(std::string_view text);
