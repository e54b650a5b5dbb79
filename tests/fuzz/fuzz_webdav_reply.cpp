// A calendar server's multistatus replies as the sync reads them: every resource named by an href in
// the one spelling the sync compares, and a reply that cannot be read named as such, never half read.
#include "exchange/webdav_reply.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const DavReply reply = read_multistatus(as_text(data, size));
  if (!reply.problem.empty()) {
    FUZZ_REQUIRE(reply.resources.empty() && reply.sync_token.empty());
    return 0;
  }
  for (const DavResource& r : reply.resources) {
    FUZZ_REQUIRE(!r.href.empty());
    FUZZ_REQUIRE(canonical_href(r.href) == r.href);
  }
  return 0;
}
