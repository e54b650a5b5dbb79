// The WebDAV replies as servers write them, the sync state's text, and which URLs may carry a password.
#include <gtest/gtest.h>

#include "exchange/sync_state.h"
#include "exchange/webdav_reply.h"
#include "platform/http.h"

TEST(WebDavReplyTest, ReadsTheResourcesOfASyncReportWhateverThePrefixes) {
  // As one server writes it (default namespace, absolute hrefs), and a sync report's removed item.
  const DavReply reply = read_multistatus(
      R"(<?xml version='1.0' encoding='utf-8'?>)"
      R"(<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><sync-token>http://s/ns/sync/7</sync-token>)"
      R"(<response><href>https://cal.example/alice/cal/a%20b.ics</href><propstat><prop><getetag>"e1"</getetag>)"
      R"(<C:calendar-data>BEGIN:VCALENDAR&#13;
END:VCALENDAR&#13;
</C:calendar-data></prop><status>HTTP/1.1 200 OK</status></propstat>)"
      R"(<propstat><prop><displayname/></prop><status>HTTP/1.1 404 Not Found</status></propstat></response>)"
      R"(<response><href>/alice/cal/gone.ics</href><status>HTTP/1.1 404 Not Found</status></response>)"
      R"(</multistatus>)");
  ASSERT_EQ(reply.problem, "");
  EXPECT_EQ(reply.sync_token, "http://s/ns/sync/7");
  ASSERT_EQ(reply.resources.size(), 2u);
  // Scheme and host are dropped while the escape %20 stays, so absolute and path-only hrefs can be
  // compared.
  EXPECT_EQ(reply.resources[0].href, "/alice/cal/a%20b.ics");
  // The resource takes its status from the propstat that delivered the properties. The 404 in the
  // other one concerns only displayname.
  EXPECT_EQ(reply.resources[0].status, 200);
  EXPECT_EQ(reply.resources[0].etag, "\"e1\"");
  // The CRs are written as &#13; because an XML parser turns a literal CR LF into a bare LF.
  EXPECT_EQ(reply.resources[0].calendar_data, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
  // A removed item has its status directly in the response, without a propstat, and hence no etag.
  EXPECT_EQ(reply.resources[1].status, 404);
  EXPECT_EQ(reply.resources[1].etag, "");
}

TEST(WebDavReplyTest, RefusesWhatIsNoMultistatusAndFetchesNothingOutside) {
  // Well-formed XML is not enough: a multistatus outside the DAV: namespace is refused, and so is
  // a response with no href and an unreadable status.
  for (const char* text :
       {"", "not xml", "<html><body>Login</body></html>", "<multistatus/>",
        R"(<d:multistatus xmlns:d="DAV:"><d:response><d:status>x</d:status></d:response></d:multistatus>)",
        "<?xml version=\"1.0\"?><!DOCTYPE m SYSTEM \"http://127.0.0.1:9/x.dtd\"><m/>"})
    EXPECT_NE(read_multistatus(text).problem, "") << text;
  // An outside entity stays unexpanded: its text is never read into the reply.
  const DavReply reply = read_multistatus(
      R"(<?xml version="1.0"?><!DOCTYPE d:multistatus [<!ENTITY x SYSTEM "file:///etc/passwd">]>)"
      R"(<d:multistatus xmlns:d="DAV:"><d:response><d:href>/c/a.ics</d:href><d:propstat><d:prop><d:getetag>&x;</d:getetag>)"
      R"(</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>)");
  // Had the entity been expanded, the etag would hold the text of /etc/passwd, where "root:" is to
  // be expected.
  for (const DavResource& r : reply.resources) EXPECT_EQ(r.etag.find("root:"), std::string::npos);
}

// Needless escapes are decoded (%41 to A), hex digits become upper case, raw bytes are escaped,
// and a % without two hex digits becomes %25.
TEST(WebDavReplyTest, HrefsCompareInOneSpelling) {
  const struct {
    const char* given;
    const char* canonical;
  } cases[] = {
      {"/a/b c.ics", "/a/b%20c.ics"},
      {"/a/b%20c.ics", "/a/b%20c.ics"},
      {"/a/b%2fc.ics", "/a/b%2Fc.ics"},
      {"/~alice/x@y.ics", "/~alice/x@y.ics"},
      {"https://h:1/a/%41.ics", "/a/A.ics"},
      {"/a/%E2%82%AC.ics", "/a/%E2%82%AC.ics"},
      {"/a/\xE2\x82\xAC.ics", "/a/%E2%82%AC.ics"},
      {"/a/100%", "/a/100%25"},
      {"/a/x://y.ics", "/a/x://y.ics"},
      {"a:b.ics", "a%3Ab.ics"},
      {"c%77://h/a.ics", "cw%3A//h/a.ics"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(canonical_href(c.given), c.canonical) << c.given;
    EXPECT_EQ(canonical_href(c.canonical), c.canonical) << c.given;
  }
}

TEST(SyncStateTest, TextReadsBackAsItWasWrittenAndRefusesAnotherPair) {
  // Tab, line feed and CR inside values would break a format of lines with tab-separated fields,
  // and a bare % would be confused with an escape, so each occurs here. Empty fields must survive
  // too.
  SyncState state{
      "https://h/c/",
      "/home/a/almanac",
      "tok\t1%",
      {{"/c/a.ics", "\"e1\"", "u1", "h1"}, {"/c/weekly.ics", "\"e2\"", "", ""}, {"/c/b\nc.ics", "", "u\r2", "h2"}}};
  const ReadSyncState read = read_sync_state(write_sync_state(state));
  EXPECT_EQ(read.problem, "");
  EXPECT_EQ(read.state, state);
  // Empty text is no error but a first sync: a state for this pair with no token and no items.
  EXPECT_EQ(sync_state_from("", "https://h/c/", "/d").state, (SyncState{"https://h/c/", "/d", "", {}}));
  // A state belongs to one calendar URL and one directory together, so a change in either is
  // reported as a problem.
  EXPECT_NE(sync_state_from(write_sync_state(state), "https://other/c/", "/home/a/almanac").problem, "");
  EXPECT_NE(sync_state_from(write_sync_state(state), "https://h/c/", "/elsewhere").problem, "");
  // In turn: a wrong first line, an item with too few fields, and a line of unknown kind.
  for (const char* broken : {"garbage", "almanac sync state 1\nitem\tonly-two", "almanac sync state 1\nwhat\tx"})
    EXPECT_NE(read_sync_state(broken).problem, "") << broken;
}

TEST(HttpTest, CredentialsTravelOnlyOverHttpsOrToThisMachine) {
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://cal.example/dav/", true},
      {"HTTPS://cal.example/", true},
      {"http://cal.example/dav/", false},
      {"http://127.0.0.1:5232/a/", true},
      {"http://127.9.9.9/", true},
      {"http://localhost:5232/", true},
      {"http://[::1]:5232/", true},
      {"http://127.0.0.1.evil.example/", false},
      {"http://localhost.evil.example/", false},
      {"http://user@127.0.0.1/", true},
      {"http://127.0.0.1@evil.example/", false},
      {"ftp://127.0.0.1/", false},
      {"cal.example", false},
  };
  for (const auto& c : cases) EXPECT_EQ(may_carry_credentials(c.url), c.allowed) << c.url;
}
