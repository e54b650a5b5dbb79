/*
 * Reads a WebDAV multistatus reply with libxml2 and puts hrefs into one comparable spelling. The
 * reply is parsed into a tree, the root is checked, and each response element directly under it
 * becomes one resource, filled from its propstat parts. Elements that are absent read as empty
 * text or null, so lookups chain without checks in between. Canonical spelling is applied while
 * reading, so a caller must pass its own hrefs through the same function before comparing.
 */
#include "exchange/webdav_reply.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cctype>
#include <cstdlib>
#include <memory>

namespace {
constexpr const char* dav = "DAV:";
constexpr const char* caldav = "urn:ietf:params:xml:ns:caldav";

struct DocumentFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFree>;

Document parse(std::string_view xml) {
  // xmlReadMemory takes its length as an int, so a longer text is turned down here instead of
  // being narrowed.
  if (xml.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
  // HUGE lifts libxml2's built-in size limits, which a long calendar-data text could run into.
  // Malformed XML gives a null document, which read_multistatus reports as not a multistatus.
  return Document(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "reply.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE));
}

// Compares the namespace URI and not the prefix, so "D:response" and a plain "response" under a
// default namespace both match.
bool is(const xmlNode* node, const char* space, const char* name) {
  return node && node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
         xmlStrcmp(node->ns->href, reinterpret_cast<const xmlChar*>(space)) == 0 &&
         xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Looks at direct children only, and a null parent gives null, so the result of one lookup can be
// the parent of the next.
const xmlNode* child(const xmlNode* parent, const char* space, const char* name) {
  for (const xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
    if (is(n, space, name)) return n;
  return nullptr;
}

std::string text_of(const xmlNode* node) {
  if (!node) return {};
  // libxml2 hands over an allocated copy, which must be released with xmlFree after it has been
  // copied into the string.
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return text;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// "HTTP/1.1 404 Not Found" -> 404.
int status_code(const std::string& line) {
  const auto blank = line.find(' ');
  if (blank == std::string::npos) return 0;
  return std::atoi(line.c_str() + blank + 1);
}

// A server groups properties by outcome, one propstat per status. Only the 200 group holds values;
// a 404 group lists properties the resource lacks, and reading it would overwrite good values with
// empty ones.
void read_propstat(const xmlNode* propstat, DavResource& resource) {
  const int status = status_code(trimmed(text_of(child(propstat, dav, "status"))));
  if (status != 200) return;
  const xmlNode* prop = child(propstat, dav, "prop");
  if (const xmlNode* etag = child(prop, dav, "getetag")) resource.etag = trimmed(text_of(etag));
  if (const xmlNode* data = child(prop, caldav, "calendar-data")) resource.calendar_data = text_of(data);
  if (const xmlNode* type = child(prop, dav, "resourcetype")) resource.is_collection = child(type, dav, "collection");
  // A status given on the response itself was read earlier and wins. With neither that nor a 200
  // propstat, the status stays 0.
  if (!resource.status) resource.status = 200;
}

DavResource read_response(const xmlNode* response) {
  DavResource resource;
  resource.href = canonical_href(trimmed(text_of(child(response, dav, "href"))));
  if (const xmlNode* status = child(response, dav, "status")) resource.status = status_code(trimmed(text_of(status)));
  for (const xmlNode* n = response->children; n; n = n->next)
    if (is(n, dav, "propstat")) read_propstat(n, resource);
  return resource;
}
}  // namespace

DavReply read_multistatus(std::string_view xml) {
  DavReply reply;
  const Document doc = parse(xml);
  const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  if (!is(root, dav, "multistatus")) {
    reply.problem = "the server's reply is not a WebDAV multistatus";
    return reply;
  }
  for (const xmlNode* n = root->children; n; n = n->next) {
    if (is(n, dav, "sync-token")) reply.sync_token = trimmed(text_of(n));
    if (!is(n, dav, "response")) continue;
    DavResource resource = read_response(n);
    // One response without an href voids the whole reply: the resources gathered so far are
    // dropped, and only the problem is set.
    if (resource.href.empty()) return {{}, "", "the server's reply names a resource without its href"};
    reply.resources.push_back(std::move(resource));
  }
  return reply;
}

std::string canonical_href(std::string_view href) {
  // An absolute URL: a scheme of letters (digits, "+", "-", "."), then "://".
  const auto scheme = href.find("://");
  const bool absolute =
      scheme != std::string_view::npos && scheme > 0 &&
      href.substr(0, scheme).find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.") ==
          std::string_view::npos;
  if (absolute) {
    const auto path = href.find('/', scheme + 3);
    // An origin with no path after it stands for the root.
    href = path == std::string_view::npos ? std::string_view("/") : href.substr(path);
  }
  static constexpr std::string_view kept = "-._~!$&'()*+,;=:@";
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  // A ":" before the first "/" stays escaped, so that no spelling reads again as an absolute URL.
  const auto put = [&out](unsigned char c) {
    const bool first_segment = out.find('/') == std::string::npos;
    if (std::isalnum(c) || (kept.find(static_cast<char>(c)) != std::string_view::npos && !(c == ':' && first_segment))) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  };
  for (std::size_t i = 0; i < href.size(); ++i) {
    const auto c = static_cast<unsigned char>(href[i]);
    // A "%" without two hex digits after it is taken as a plain byte and comes out as "%25".
    if (c == '%' && i + 2 < href.size() && std::isxdigit(static_cast<unsigned char>(href[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(href[i + 2]))) {
      put(static_cast<unsigned char>(std::stoi(std::string(href.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else if (c == '/') {
      out += '/';  // an escaped "/" stays escaped: it is a character of a name, not a step of the path
    } else {
      put(c);
    }
  }
  return out;
}

std::string xml_escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}
