/*
 * Judges from a URL's text alone, with no name resolved, whether it means this machine and whether
 * credentials may go to it. The scheme is tested first; plain http then depends on the host that
 * host_of cuts out.
 */
#include "platform/http.h"

#include <algorithm>
#include <cctype>

namespace {
bool same_letters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool starts_with_letters(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && same_letters(text.substr(0, start.size()), start);
}

// The host of "scheme://user@host:port/path", brackets of an IPv6 address dropped.
std::string_view host_of(std::string_view url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return {};
  std::string_view rest = url.substr(scheme_end + 3);
  // Path and query go before the search for '@', so that an '@' in them is not taken for the end
  // of the user part.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  // In "[::1]:80" the bracket closes at 4, so 3 characters from 1 give "::1"; without a closing
  // bracket the host is empty.
  if (rest.starts_with('[')) return rest.substr(1, rest.find(']') == std::string_view::npos ? 0 : rest.find(']') - 1);
  return rest.substr(0, rest.find(':'));
}

bool is_loopback_ipv4(std::string_view host) {
  // A name that merely begins with 127. fails at its first letter.
  if (!host.starts_with("127.")) return false;
  int dots = 0;
  for (char c : host) {
    if (c == '.') ++dots;
    else if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return dots == 3;
}
}  // namespace

std::string HttpResponse::header(std::string_view name) const {
  for (const HttpHeader& h : headers)
    if (same_letters(h.name, name)) return h.value;
  return {};
}

bool is_loopback_url(std::string_view url) {
  const std::string_view host = host_of(url);
  return same_letters(host, "localhost") || host == "::1" || is_loopback_ipv4(host);
}

bool may_carry_credentials(std::string_view url) {
  if (starts_with_letters(url, "https://")) return true;
  return starts_with_letters(url, "http://") && is_loopback_url(url);
}
