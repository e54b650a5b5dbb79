/*
 * Answers CalDAV requests from a map of resources in memory, so that a client can be tested
 * without a network. send records a request, applies the failures a test has switched on, and
 * passes the rest to a handler by method and body. Each write, whether by request or by put_item,
 * remove_item or wipe, goes through changed, which numbers it in a log; sync_report compares a
 * token's number with that log to tell what is new.
 */
#include "support/memory_caldav.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <set>

#include "exchange/webdav_reply.h"

namespace {
// Borrows the response's header lookup, so that headers of requests and replies are matched by one
// rule.
std::string header_of(const HttpRequest& request, std::string_view name) {
  HttpResponse r;
  r.headers = request.headers;
  return r.header(name);
}

// The texts of the elements of that local name, in document order.
std::vector<std::string> element_texts(const std::string& xml, const char* name) {
  std::vector<std::string> texts;
  xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "request.xml", nullptr, XML_PARSE_NONET);
  // A body that does not parse yields no texts: sync_report then takes it for a first sync, and
  // multiget answers with an empty multistatus.
  if (!doc) return texts;
  std::function<void(xmlNode*)> walk = [&](xmlNode* node) {
    for (; node; node = node->next) {
      // libxml2 keeps the prefix apart from the node's name, so an element is found whichever
      // prefix the client gave its namespace.
      if (node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0) {
        xmlChar* content = xmlNodeGetContent(node);
        texts.emplace_back(content ? reinterpret_cast<char*>(content) : "");
        xmlFree(content);
      }
      walk(node->children);
    }
  };
  walk(xmlDocGetRootElement(doc));
  xmlFreeDoc(doc);
  return texts;
}

std::string response_xml(const std::string& href, const std::string& etag, const std::string& calendar) {
  std::string xml = "<d:response><d:href>" + xml_escaped(href) + "</d:href><d:propstat><d:prop><d:getetag>" +
                    xml_escaped(etag) + "</d:getetag>";
  if (!calendar.empty()) xml += "<c:calendar-data>" + xml_escaped(calendar) + "</c:calendar-data>";
  return xml + "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

std::string gone_xml(const std::string& href) {
  return "<d:response><d:href>" + xml_escaped(href) +
         "</d:href><d:status>HTTP/1.1 404 Not Found</d:status></d:response>";
}

HttpResponse multistatus(const std::string& inner) {
  return {207,
          "",
          {{"Content-Type", "application/xml"}},
          R"(<?xml version="1.0"?><d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav">)" + inner +
              "</d:multistatus>"};
}
}  // namespace

HttpResponse MemoryCalDav::send(const HttpRequest& request) {
  requests.push_back(request);
  // The request is already recorded, so answer_only of 2 answers two requests and drops the third
  // with status 0. A test can still see the dropped one in requests.
  if (answer_only >= 0 && static_cast<int>(requests.size()) > answer_only) return {0, "Connection lost", {}, ""};
  if (status_for_all) return {status_for_all, "", {}, ""};
  // Runs before the resources are looked at, so a change made in the hook is met by this very
  // request, as when another client writes just ahead of it.
  if (before) before(request);
  const std::string origin = "https://calendar.test";
  if (!request.url.starts_with(origin + path)) return {404, "", {}, ""};
  const std::string href = request.url.substr(origin.size());
  if (request.method == "REPORT" && href == path) {
    return request.body.find("sync-collection") != std::string::npos ? sync_report(request) : multiget(request);
  }
  if (request.method == "PROPFIND" && href == path) return listing();
  if (request.method == "PUT") return put(request, href);
  if (request.method == "DELETE") return remove(request, href);
  return {405, "", {}, ""};
}

HttpResponse MemoryCalDav::sync_report(const HttpRequest& request) {
  if (!keeps_tokens) return {403, "", {}, ""};
  const std::vector<std::string> tokens = element_texts(request.body, "sync-token");
  const std::string token = tokens.empty() ? "" : tokens[0];
  const std::string prefix = "mem:";
  int since = -1;
  if (!token.empty()) {
    if (forgets_tokens || !token.starts_with(prefix))
      return {403, "", {}, R"(<?xml version="1.0"?><d:error xmlns:d="DAV:"><d:valid-sync-token/></d:error>)"};
    // The token "mem:5" asks for the changes numbered 6 and up. With no token since stays -1,
    // which lists every resource.
    since = std::stoi(token.substr(prefix.size()));
  }
  std::string inner = "<d:sync-token>" + prefix + std::to_string(version_) + "</d:sync-token>";
  if (since < 0) {
    for (const auto& [href, r] : resources_) inner += response_xml(href, r.etag, "");
  } else {
    // The set names an item once however often it changed, and the reply gives its present state:
    // one added and then removed since the token is reported only as gone.
    std::set<std::string> named;
    for (const auto& [version, href] : changes_)
      if (version > since) named.insert(href);
    for (const std::string& href : named) {
      const auto r = resources_.find(href);
      inner += r == resources_.end() ? gone_xml(href) : response_xml(href, r->second.etag, "");
    }
  }
  return multistatus(inner);
}

HttpResponse MemoryCalDav::multiget(const HttpRequest& request) {
  std::string inner;
  for (const std::string& href : element_texts(request.body, "href")) {
    const auto r = resources_.find(href);
    if (multiget_omits) continue;
    if (r == resources_.end()) inner += gone_xml(href);
    else inner += response_xml(href, r->second.etag, multiget_without_data ? "" : r->second.calendar);
  }
  return multistatus(inner);
}

HttpResponse MemoryCalDav::listing() {
  // The collection itself comes first, marked as such and with no etag, so the client has to tell
  // it from the items.
  std::string inner = "<d:response><d:href>" + std::string(path) +
                      "</d:href><d:propstat><d:prop><d:resourcetype><d:collection/></d:resourcetype></d:prop>"
                      "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
  for (const auto& [href, r] : resources_) inner += response_xml(href, r.etag, "");
  return multistatus(inner);
}

HttpResponse MemoryCalDav::put(const HttpRequest& request, const std::string& href) {
  const auto r = resources_.find(href);
  const std::string if_match = header_of(request, "If-Match");
  // Both conditions are tested before anything is written, so a refused request leaves the
  // resource, its etag and the log as they were. If-Match also fails when there is no resource to
  // match.
  if (header_of(request, "If-None-Match") == "*" && r != resources_.end()) return {412, "", {}, ""};
  if (!if_match.empty() && (r == resources_.end() || r->second.etag != if_match)) return {412, "", {}, ""};
  const bool created = r == resources_.end();
  // The counter only rises, so a rewrite gets a new etag even if the text is the same, and a
  // removed item put back never regains its old one.
  resources_[href] = {"\"e" + std::to_string(++etags_) + "\"", request.body};
  changed(href);
  return {created ? 201 : 204, "", {{"ETag", resources_[href].etag}}, ""};
}

HttpResponse MemoryCalDav::remove(const HttpRequest& request, const std::string& href) {
  const auto r = resources_.find(href);
  if (r == resources_.end()) return {404, "", {}, ""};
  const std::string if_match = header_of(request, "If-Match");
  if (!if_match.empty() && r->second.etag != if_match) return {412, "", {}, ""};
  resources_.erase(r);
  changed(href);
  return {204, "", {}, ""};
}

// Versions rise by one and entries are only appended, which keeps tokens handed out earlier
// usable.
void MemoryCalDav::changed(const std::string& href) { changes_.emplace_back(++version_, href); }

// Stores without a request: no conditions are tested and requests stays untouched, so to the
// client it looks like someone else's change.
void MemoryCalDav::put_item(const std::string& name, const std::string& calendar) {
  const std::string href = std::string(path) + name;
  resources_[href] = {"\"e" + std::to_string(++etags_) + "\"", calendar};
  changed(href);
}

void MemoryCalDav::remove_item(const std::string& name) {
  const std::string href = std::string(path) + name;
  resources_.erase(href);
  changed(href);
}

std::map<std::string, std::string> MemoryCalDav::items() const {
  std::map<std::string, std::string> all;
  for (const auto& [href, r] : resources_) all[href] = r.calendar;
  return all;
}

void MemoryCalDav::wipe() {
  // Loops over a copy, because remove_item erases from resources_ and would pull the current
  // element from under the loop. Each removal is logged, so a later sync reports the items as
  // gone.
  for (const auto& [href, r] : std::map(resources_)) remove_item(href.substr(std::string(path).size()));
}
