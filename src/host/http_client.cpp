/*
 * Turns one request into libcurl options, runs it to its end and hands back status, headers and
 * body, or a failure text. Each send first settles whether credentials may travel, then resets the
 * shared easy handle and sets every option anew, so nothing from the request before carries over.
 * During the transfer libcurl calls take_body and take_header, which fill a Reply on send's stack.
 * The small owning structs free libcurl's objects on every way out.
 */
#include "host/http_client.h"

#include <curl/curl.h>

#include <cstdlib>
#include <optional>
#include <string_view>

namespace {
constexpr long stall_seconds = 10;
// A reply larger than this is no calendar reply; it ends the request instead of the memory.
constexpr std::size_t largest_reply = std::size_t{256} << 20;

struct Reply {
  HttpResponse response;
  bool too_large = false;
};

// Returning fewer bytes than were offered makes libcurl abort the transfer with a write error;
// too_large lets send tell that case from other failures. The check comes before the append: a
// body of exactly 268435456 bytes is kept, one byte more ends the request.
std::size_t take_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& reply = *static_cast<Reply*>(user);
  const std::size_t bytes = size * count;
  if (reply.response.body.size() + bytes > largest_reply) {
    reply.too_large = true;
    return 0;
  }
  reply.response.body.append(data, bytes);
  return bytes;
}

// A status line starts the headers afresh: those of an interim reply (100 Continue) are not kept.
std::size_t take_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& headers = static_cast<Reply*>(user)->response.headers;
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // "ETag: x" with its line end is stored as "ETag" and "x". The blank line that closes the
  // headers has no colon and adds nothing.
  if (line.starts_with("HTTP/")) headers.clear();
  else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
  }
  return size * count;
}

// A URL with its user part, for ~/.netrc: libcurl looks up the password of a given user only for a
// user named in the URL, never for one given as CURLOPT_USERNAME.
struct UrlWithUser {
  // Null when the URL could not be built, which send checks before using it.
  CURLU* url = curl_url();
  UrlWithUser(const std::string& whole, const std::string& user) {
    if (url && (curl_url_set(url, CURLUPART_URL, whole.c_str(), 0) != CURLUE_OK ||
                curl_url_set(url, CURLUPART_USER, user.c_str(), CURLU_URLENCODE) != CURLUE_OK)) {
      curl_url_cleanup(url);
      url = nullptr;
    }
  }
  ~UrlWithUser() { curl_url_cleanup(url); }
  UrlWithUser(const UrlWithUser&) = delete;
  UrlWithUser& operator=(const UrlWithUser&) = delete;
};

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  void add(const std::string& line) {
    // A failed append returns null and leaves the old list intact, so the pointer is replaced only
    // on success and the list is still freed.
    if (curl_slist* longer = curl_slist_append(list, line.c_str())) list = longer;
  }
};
}  // namespace

struct CurlHttp::Handle {
  CURL* curl = curl_easy_init();
  ~Handle() {
    if (curl) curl_easy_cleanup(curl);
  }
};

CurlHttp::CurlHttp(HttpCredentials credentials)
    : credentials_(std::move(credentials)), handle_(std::make_unique<Handle>()) {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
}

// Defined here, where Handle is complete, because the unique_ptr needs its destructor.
CurlHttp::~CurlHttp() = default;

// An HTTP error such as 404 is a completed exchange and comes back as a status; failure is set
// only when there was no usable reply.
HttpResponse CurlHttp::send(const HttpRequest& request) {
  Reply reply;
  CURL* curl = handle_->curl;
  if (!curl) {
    reply.response.failure = "the HTTP library could not start";
    return reply.response;
  }
  const bool with_credentials = !credentials_.user.empty();
  const bool secure = may_carry_credentials(request.url);
  if (with_credentials && !secure) {
    reply.response.failure = "credentials go only over https, or over http to this machine";
    return reply.response;
  }
  // Resetting keeps the open connection for the next request.
  curl_easy_reset(curl);
  // Starts empty, so that an untouched buffer shows that libcurl left no message of its own.
  char error_text[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!credentials_.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, credentials_.ca_file.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, stall_seconds);
  // Under 1 byte a second for 10 seconds ends the transfer; no total limit is set, so a long one
  // that keeps moving goes on.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stall_seconds);
  // ~/.netrc gives what the settings leave out, the user too, but never for plain http to another machine.
  if (with_credentials || secure) curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
  // A password without a user counts as not given.
  const bool password_given = with_credentials && !credentials_.password.empty();
  if (password_given) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, credentials_.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, credentials_.password.c_str());
  } else if (secure) {
    curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
  }
  // Declared out here because libcurl does not copy the handle: it must live until the transfer is
  // over.
  std::optional<UrlWithUser> url_with_user;
  if (with_credentials && !password_given) {
    url_with_user.emplace(request.url, credentials_.user);
    if (!url_with_user->url) {
      reply.response.failure = "the URL cannot carry the user name";
      return reply.response;
    }
    curl_easy_setopt(curl, CURLOPT_CURLU, url_with_user->url);
  }
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  // An empty PUT takes this way too, so that it is sent with a body of length 0. The body is not
  // copied, and its explicit size lets it hold zero bytes.
  if (!request.body.empty() || request.method == "PUT") {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
  }
  HeaderList headers;
  for (const HttpHeader& h : request.headers) headers.add(h.name + ": " + h.value);
  headers.add("Expect:");  // no wait for a 100 Continue before a body
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, take_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, take_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply);

  const CURLcode code = curl_easy_perform(curl);
  if (code != CURLE_OK) {
    reply.response.failure = reply.too_large ? "the server's reply is too large"
                             : *error_text   ? error_text
                                             : curl_easy_strerror(code);
    // What arrived before the failure is dropped, so that half a reply is not taken for a whole
    // one.
    reply.response.status = 0;
    reply.response.body.clear();
    return reply.response;
  }
  // libcurl writes a long through this pointer, so an int would not do.
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  reply.response.status = static_cast<int>(status);
  return reply.response;
}
