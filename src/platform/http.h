#pragma once
#include <string>
#include <string_view>
#include <vector>

// The network, as the calendar sync sees it: one HTTP exchange at a time with the one server the user
// named. Who the user is and which certificates are trusted belong to the connection, not to a request.

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequest {
  std::string method;  // "PUT", "REPORT", ...
  std::string url;     // absolute
  std::vector<HttpHeader> headers;
  std::string body;
};

struct HttpResponse {
  int status = 0;  // 0 when no answer came
  // Why no answer came ("Could not connect to server", "Timeout was reached"), for the one-line
  // report; empty when one did. Never holds a password.
  std::string failure;
  std::vector<HttpHeader> headers;
  std::string body;

  // The value of the first header of that name, whatever its case; empty when there is none.
  std::string header(std::string_view name) const;
};

class Http {
 public:
  virtual ~Http() = default;
  virtual HttpResponse send(const HttpRequest& request) = 0;
};

// Whether a URL's host is this machine (localhost, 127.0.0.0/8, ::1), where plain http carries no
// secret past the machine.
bool is_loopback_url(std::string_view url);
// Whether credentials may travel to this URL: https anywhere, http only to a loopback address.
bool may_carry_credentials(std::string_view url);
