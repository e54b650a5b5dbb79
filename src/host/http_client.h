#pragma once
#include <memory>
#include <string>

#include "platform/http.h"

// Who the user is and what to trust, for one server.
struct HttpCredentials {
  std::string user;      // empty: taken from ~/.netrc for the URL's host, if there
  std::string password;  // empty: taken from ~/.netrc for the URL's host (and the user, when given), if there
  std::string ca_file;   // a certificate to trust beside the system's; empty for the system's alone
};

// HTTP and HTTPS through libcurl. Certificates are always verified; there is no way to switch that off.
// Credentials go only over https, or over http to this machine: a request that would carry them
// elsewhere is not sent, and ~/.netrc is not read for it. Redirects are not followed. A connection that makes no
// progress for 10 s (connecting, sending or receiving) ends the request. One connection is kept for the requests that
// follow where the server allows it.
class CurlHttp : public Http {
 public:
  explicit CurlHttp(HttpCredentials credentials);
  ~CurlHttp() override;
  CurlHttp(const CurlHttp&) = delete;
  CurlHttp& operator=(const CurlHttp&) = delete;
  HttpResponse send(const HttpRequest& request) override;

 private:
  struct Handle;
  HttpCredentials credentials_;
  std::unique_ptr<Handle> handle_;
};
