// The three-way sync's decisions, carried out against a calendar collection in memory and notes in
// memory: what moves, what is kept on a conflict, and that a sync cut off anywhere is finished by the
// next one without losing or doubling an item.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>

#include "exchange/calendar_sync.h"
#include "support/memory_caldav.h"

namespace {
// Runs the calendar sync between machines whose notes and saved state are in memory and one
// server, also in memory. Machine::sync builds a new CalendarCollection for each run and passes it
// to run_calendar_sync with the machine's notes, state and store, so those three are what lasts
// from one sync to the next. A test changes the notes or the server between runs, then checks the
// counts, the texts on both sides and the requests the server recorded. SyncCounts lists sent,
// received, deleted here, deleted there and left alone, in that order.
std::string calendar_of(const std::string& text, const std::string& uid, const std::string& rule = "") {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:" + text + "\r\n" + rule +
         "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// Notes whose identity is their text, as the data files' items are; a weekly rule cannot be held.
class MemoryNotes : public LocalCalendar {
 public:
  LocalItems items() override { return {notes, unreadable}; }
  // Builds the item from the summary alone and drops the calendar's own UID: a Plumber with UID
  // phone-1 becomes note-Plumber here.
  std::optional<LocalItem> item_of(std::string_view calendar) override {
    if (calendar.find("RRULE:FREQ=WEEKLY") != std::string_view::npos) return std::nullopt;
    // The 8 steps over "SUMMARY:" itself; the text then runs to the first CR or LF.
    const auto start = calendar.find("SUMMARY:") + 8;
    return note(std::string(calendar.substr(start, calendar.find_first_of("\r\n", start) - start)));
  }
  // Returns the problem as text, empty on success; with full set nothing is added. It does not
  // look for an equal note, so an item received twice shows up twice in texts().
  std::string add(const LocalItem& item) override {
    if (full) return "NOTEPAD.DAT could not be written (No space left on device); no note was added";
    notes.push_back(note(text_of(item)));
    return "";
  }
  // This is the sync's own deletion and is logged in deleted, unlike erase, which plays the
  // user's.
  std::string remove(const LocalItem& item) override {
    std::erase_if(notes, [&](const LocalItem& n) { return n.uid == item.uid; });
    deleted.push_back(text_of(item));
    return "";
  }

  // Everything follows from the text: Dentist gives note-Dentist, h-Dentist and a calendar with
  // that UID. A changed text is therefore another item, and an edit here looks like one note gone
  // and one new.
  static LocalItem note(const std::string& text) {
    return {"note-" + text, "h-" + text, calendar_of(text, "note-" + text)};
  }
  // Drops the five characters of "note-", so it is right for items made by note() and not for
  // other identities.
  static std::string text_of(const LocalItem& item) { return item.uid.substr(5); }
  void write(const std::string& text) { notes.push_back(note(text)); }
  void erase(const std::string& text) { std::erase(notes, note(text)); }
  std::vector<std::string> texts() const {
    std::vector<std::string> all;
    for (const LocalItem& n : notes) all.push_back(text_of(n));
    std::sort(all.begin(), all.end());
    return all;
  }

  std::vector<LocalItem> notes;
  std::vector<std::string> deleted;  // marked Deleted, in order
  std::string unreadable;
  bool full = false;
};

class MemoryStore : public StateStore {
 public:
  FileResult save(std::string_view text) override {
    // A failed save leaves the text saved earlier and the number of saves as they were.
    if (broken) return FileResult::failed(EACCES);
    saved = text;
    ++saves;
    return {};
  }
  std::string saved;
  int saves = 0;
  bool broken = false;
};

// One machine: its notes, its state, and its sync with the shared server.
struct Machine {
  MemoryNotes notes;
  MemoryStore store;
  // No token and no entries: the state of a machine that has not synced yet.
  SyncState state{MemoryCalDav::url, "/home/alice/almanac", "", {}};

  // The run updates state in place, so a second call carries on from the first without reading the
  // store.
  SyncResult sync(MemoryCalDav& server, bool force = false) {
    CalendarCollection collection(server, MemoryCalDav::url);
    SyncOptions options;
    options.force = force;
    return run_calendar_sync(collection, notes, state, store, options);
  }
};

// A machine with these notes, synced once.
Machine synced(MemoryCalDav& server, std::initializer_list<const char*> texts) {
  Machine machine;
  for (const char* text : texts) machine.notes.write(text);
  // An EXPECT, because gtest's ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(machine.sync(server).problem, "");
  return machine;
}

// Items stored twice stay twice in the list, so a doubled item fails the comparison.
std::vector<std::string> server_texts(const MemoryCalDav& server) {
  std::vector<std::string> texts;
  for (const auto& [href, calendar] : server.items()) {
    const auto start = calendar.find("SUMMARY:") + 8;
    texts.push_back(calendar.substr(start, calendar.find("\r\n", start) - start));
  }
  std::sort(texts.begin(), texts.end());
  return texts;
}

using Texts = std::vector<std::string>;

int requests_of(const MemoryCalDav& server, const std::string& method) {
  return static_cast<int>(std::count_if(server.requests.begin(), server.requests.end(),
                                        [&](const HttpRequest& r) { return r.method == method; }));
}

std::string header_of(const HttpRequest& request, const std::string& name) {
  HttpResponse r;
  r.headers = request.headers;
  return r.header(name);
}
}  // namespace

// Covers all nine pairs of the three states. An edit against a deletion deletes on neither side:
// gone here and changed there receives the edit, changed here and gone there just forgets the
// entry.
TEST(CalendarSyncTest, DecisionTableKeepsAnEditOverADeletion) {
  struct Case {
    Side here, there;
    SyncAction action;
  };
  const Case cases[] = {
      {Side::same, Side::same, SyncAction::none},
      {Side::same, Side::changed, SyncAction::receive},
      {Side::same, Side::gone, SyncAction::delete_here},
      {Side::changed, Side::same, SyncAction::send},
      {Side::changed, Side::changed, SyncAction::keep_both},
      {Side::changed, Side::gone, SyncAction::forget},
      {Side::gone, Side::same, SyncAction::delete_there},
      {Side::gone, Side::changed, SyncAction::receive},
      {Side::gone, Side::gone, SyncAction::forget},
  };
  for (const Case& c : cases)
    EXPECT_EQ(decide(c.here, c.there), c.action) << static_cast<int>(c.here) << " " << static_cast<int>(c.there);
}

TEST(CalendarSyncTest, FirstSyncUpCreatesWithoutOverwritingAndASecondChangesNothing) {
  MemoryCalDav server;
  Machine laptop;
  for (const char* text : {"Dentist", "Buy milk", "Call Ann"}) laptop.notes.write(text);
  const SyncResult first = laptop.sync(server);
  ASSERT_EQ(first.problem, "");
  EXPECT_EQ(first.counts, (SyncCounts{3, 0, 0, 0, 0}));
  EXPECT_EQ(server_texts(server), (Texts{"Buy milk", "Call Ann", "Dentist"}));
  for (const HttpRequest& r : server.requests)
    if (r.method == "PUT") {
      // With If-None-Match: * a server refuses the PUT when the name is already taken, so a first
      // sync cannot overwrite an item.
      EXPECT_EQ(header_of(r, "If-None-Match"), "*");
    }
  EXPECT_EQ(laptop.state.entries.size(), 3u);
  EXPECT_NE(laptop.state.token, "");
  // The saved text has to match the state in memory, or the next start would go on from something
  // else.
  EXPECT_EQ(laptop.store.saved, write_sync_state(laptop.state));

  server.requests.clear();
  const SyncResult second = laptop.sync(server);
  EXPECT_EQ(second.problem, "");
  EXPECT_EQ(second.counts, SyncCounts{});
  EXPECT_EQ(requests_of(server, "PUT") + requests_of(server, "DELETE"), 0);
  EXPECT_EQ(server.requests.size(), 1u) << "one sync report, nothing fetched";
}

TEST(CalendarSyncTest, FirstSyncDownLeavesWhatTheAlmanacCannotHold) {
  MemoryCalDav server;
  server.put_item("a.ics", calendar_of("Dentist", "phone-1"));
  server.put_item("b.ics", calendar_of("Standup", "phone-2", "RRULE:FREQ=WEEKLY\r\n"));
  Machine desktop;
  const SyncResult first = desktop.sync(server);
  ASSERT_EQ(first.problem, "");
  EXPECT_EQ(first.counts, (SyncCounts{0, 1, 0, 0, 1}));
  EXPECT_EQ(desktop.notes.texts(), Texts{"Dentist"});
  // Unchanged, the weekly meeting is counted and never fetched again.
  server.requests.clear();
  EXPECT_EQ(desktop.sync(server).counts, (SyncCounts{0, 0, 0, 0, 1}));
  EXPECT_EQ(server.requests.size(), 1u);
  // Deleted here, the note goes; the meeting stays.
  desktop.notes.erase("Dentist");
  // Dentist was the only note here, so its loss empties this side, and without force the guard
  // would refuse to pass the deletion on.
  EXPECT_EQ(desktop.sync(server, true).counts, (SyncCounts{0, 0, 0, 1, 1}));
  EXPECT_EQ(server.items().size(), 1u);
  EXPECT_TRUE(server.items().contains(std::string(MemoryCalDav::path) + "b.ics"));
}

TEST(CalendarSyncTest, ThePhonesChangesArriveAndOursReachIt) {
  MemoryCalDav server;
  Machine laptop = synced(server, {"Dentist", "Old text"});
  const std::string dentist = server.items().begin()->first;
  // Later lines name the item note-Dentist.ics, so the test first makes sure that the server's
  // name for it is made from the UID.
  ASSERT_NE(dentist.find("note-Dentist"), std::string::npos);

  server.put_item("phone-new.ics", calendar_of("Plumber", "phone-1"));               // created on the phone
  // The blank of the UID is %20 in the item's name but stays a blank inside the calendar.
  server.put_item("note-Old%20text.ics", calendar_of("New text", "note-Old text"));  // edited on the phone
  server.remove_item("note-Dentist.ics");                                            // deleted on the phone
  const SyncResult arrived = laptop.sync(server);
  ASSERT_EQ(arrived.problem, "");
  // The new note and the edited one are the two received. The old text that is removed for the
  // edit is not counted, so the one deletion is Dentist.
  EXPECT_EQ(arrived.counts, (SyncCounts{0, 2, 1, 0, 0}));
  EXPECT_EQ(laptop.notes.texts(), (Texts{"New text", "Plumber"}));
  std::sort(laptop.notes.deleted.begin(), laptop.notes.deleted.end());
  EXPECT_EQ(laptop.notes.deleted, (Texts{"Dentist", "Old text"})) << "an edit marks the old block deleted";

  // The server knows this note as phone-new.ics with UID phone-1, so the deletion has to find it
  // through the entry kept from the sync before.
  laptop.notes.erase("Plumber");
  server.requests.clear();
  const SyncResult gone = laptop.sync(server);
  EXPECT_EQ(gone.counts, (SyncCounts{0, 0, 0, 1, 0}));
  EXPECT_EQ(server_texts(server), Texts{"New text"});
  // An ASSERT on the number, as the loop below would pass without checking anything if no DELETE
  // had been sent.
  ASSERT_EQ(requests_of(server, "DELETE"), 1);
  for (const HttpRequest& r : server.requests)
    if (r.method == "DELETE") {
      // If-Match ties the deletion to the version last seen; an item edited since then answers 412
      // and stays.
      EXPECT_NE(header_of(r, "If-Match"), "");
    }
  EXPECT_EQ(laptop.sync(server).counts, SyncCounts{});
}

TEST(CalendarSyncTest, ConflictsLoseNothing) {
  MemoryCalDav server;
  Machine laptop = synced(server, {"Dentist", "Call Ann"});

  // Deleted here while edited on the phone: the edit comes back as a live note.
  laptop.notes.erase("Dentist");
  server.put_item("note-Dentist.ics", calendar_of("Dentist at 3", "note-Dentist"));
  EXPECT_EQ(laptop.sync(server).counts, (SyncCounts{0, 1, 0, 0, 0}));
  EXPECT_EQ(laptop.notes.texts(), (Texts{"Call Ann", "Dentist at 3"}));
  EXPECT_EQ(server_texts(server), (Texts{"Call Ann", "Dentist at 3"}));

  // Edited on both sides (the phone's edit and ours, a new note made from the old): both versions stay.
  laptop.notes.erase("Dentist at 3");
  // An edit in these notes is the old text gone and a new one written. "Dentist at 4" therefore
  // goes up as a new item while "Dentist at 5" comes down as the phone's edit, which makes three
  // texts on both sides.
  laptop.notes.write("Dentist at 4");
  server.put_item("note-Dentist.ics", calendar_of("Dentist at 5", "note-Dentist"));
  const SyncResult both = laptop.sync(server);
  EXPECT_EQ(both.problem, "");
  EXPECT_EQ(laptop.notes.texts(), (Texts{"Call Ann", "Dentist at 4", "Dentist at 5"}));
  EXPECT_EQ(server_texts(server), (Texts{"Call Ann", "Dentist at 4", "Dentist at 5"}));
  EXPECT_EQ(laptop.sync(server).counts, SyncCounts{});
}

TEST(CalendarSyncTest, AChangeOnTheServerDuringTheSyncIsDecidedAgain) {
  MemoryCalDav server;
  Machine laptop = synced(server, {"Dentist", "Call Ann"});
  laptop.notes.erase("Dentist");
  // The phone edits the note between our listing and our deletion: the DELETE meets 412.
  server.before = [&](const HttpRequest& r) {
    if (r.method != "DELETE") return;
    server.before = nullptr;
    server.put_item("note-Dentist.ics", calendar_of("Dentist moved", "note-Dentist"));
  };
  const SyncResult result = laptop.sync(server);
  EXPECT_EQ(result.problem, "");
  // After the 412 the deletion becomes a receipt: nothing counts as deleted there, and the phone's
  // edit is back as a note.
  EXPECT_EQ(result.counts, (SyncCounts{0, 1, 0, 0, 0}));
  EXPECT_EQ(laptop.notes.texts(), (Texts{"Call Ann", "Dentist moved"}));
  EXPECT_EQ(server_texts(server), (Texts{"Call Ann", "Dentist moved"}));
}

TEST(CalendarSyncTest, TheSameNoteFromTwoMachinesIsOneItem) {
  MemoryCalDav server;
  Machine laptop, desktop;
  laptop.notes.write("Dentist");
  desktop.notes.write("Dentist");
  desktop.notes.write("Call Ann");
  ASSERT_EQ(laptop.sync(server).problem, "");
  const SyncResult second = desktop.sync(server);
  ASSERT_EQ(second.problem, "");
  // Both machines make the same UID from the same text, so Dentist is matched with the item
  // already there and Call Ann is the one item sent.
  EXPECT_EQ(second.counts, (SyncCounts{1, 0, 0, 0, 0}));
  ASSERT_EQ(laptop.sync(server).problem, "");
  EXPECT_EQ(server_texts(server), (Texts{"Call Ann", "Dentist"}));
  EXPECT_EQ(laptop.notes.texts(), (Texts{"Call Ann", "Dentist"}));
  EXPECT_EQ(desktop.notes.texts(), (Texts{"Call Ann", "Dentist"}));
}

// The run stops at each point in turn (no answer from the server after n requests); the next sync
// finishes it with every item once on both sides.
TEST(CalendarSyncTest, ASyncCutOffAnywhereIsFinishedByTheNext) {
  // At 0 the server answers nothing at all. A larger cut may let the run complete, so the first
  // run's problem is shown on failure but not checked.
  for (int cut = 0; cut < 12; ++cut) {
    MemoryCalDav server;
    server.put_item("p1.ics", calendar_of("From the phone", "p1"));
    server.put_item("p2.ics", calendar_of("Also the phone", "p2"));
    Machine laptop;
    for (const char* text : {"One", "Two", "Three", "Four"}) laptop.notes.write(text);
    server.answer_only = cut;
    const SyncResult cut_off = laptop.sync(server);
    server.answer_only = -1;
    // Plays a restart: the notes and the state that reached the store survive, while laptop's
    // state in memory is dropped. If nothing was saved, the new machine starts as if it had not
    // synced before.
    Machine rerun;
    rerun.notes = laptop.notes;
    if (!laptop.store.saved.empty()) rerun.state = read_sync_state(laptop.store.saved).state;
    const SyncResult finished = rerun.sync(server);
    EXPECT_EQ(finished.problem, "") << "cut after " << cut << " requests: " << cut_off.problem;
    const Texts all{"Also the phone", "Four", "From the phone", "One", "Three", "Two"};
    EXPECT_EQ(rerun.notes.texts(), all) << "cut after " << cut;
    EXPECT_EQ(server_texts(server), all) << "cut after " << cut;
    // One more run with nothing to do shows that each item on either side got its entry.
    EXPECT_EQ(rerun.sync(server).counts, SyncCounts{}) << "cut after " << cut;
  }
}

TEST(CalendarSyncTest, ARefusedOrMissingTokenFallsBackToTheEtags) {
  struct Case {
    const char* name;
    bool keeps_tokens, forgets_tokens;
  };
  for (const Case c : {Case{"refused token", true, true}, Case{"no sync report", false, false}}) {
    MemoryCalDav server;
    Machine laptop = synced(server, {"Dentist"});
    server.keeps_tokens = c.keeps_tokens;
    server.forgets_tokens = c.forgets_tokens;
    server.put_item("p.ics", calendar_of("Plumber", "p"));
    server.requests.clear();
    const SyncResult result = laptop.sync(server);
    EXPECT_EQ(result.problem, "") << c.name;
    // Dentist is still known by its entry, so Plumber, put on the server after the last sync, is
    // the one item received.
    EXPECT_EQ(result.counts, (SyncCounts{0, 1, 0, 0, 0})) << c.name;
    EXPECT_EQ(laptop.notes.texts(), (Texts{"Dentist", "Plumber"})) << c.name;
    // A refused token is made good without a PROPFIND; a server without sync reports is listed by
    // exactly one.
    EXPECT_EQ(requests_of(server, "PROPFIND"), c.keeps_tokens ? 0 : 1) << c.name;
  }
  Machine garbled;
  MemoryCalDav server;
  // A token that the server did not issue must not keep a first sync from fetching the items.
  garbled.state.token = "nonsense";
  server.put_item("p.ics", calendar_of("Plumber", "p"));
  EXPECT_EQ(garbled.sync(server).counts, (SyncCounts{0, 1, 0, 0, 0}));
}

TEST(CalendarSyncTest, AFetchThatLeavesItemsOutDeletesNothingHere) {
  for (const bool omits : {true, false}) {
    MemoryCalDav server;
    Machine laptop = synced(server, {"Dentist", "Call Ann"});
    // Receiving an edit means adding the new text and removing the old. When the answer brings no
    // text, because the item is left out or listed without data, the old note has to stay and the
    // run has to report a problem.
    server.put_item("note-Dentist.ics", calendar_of("Dentist at 3", "note-Dentist"));
    server.multiget_omits = omits;
    server.multiget_without_data = !omits;
    const SyncResult result = laptop.sync(server);
    EXPECT_NE(result.problem, "") << omits;
    EXPECT_EQ(laptop.notes.texts(), (Texts{"Call Ann", "Dentist"})) << omits;
    EXPECT_EQ(laptop.notes.deleted, Texts{}) << omits;
  }
}

TEST(CalendarSyncTest, TheGuardRefusesToEmptyTheOtherSide) {
  struct Case {
    const char* name;
    bool lose_here;  // else the calendar is wiped
  };
  for (const Case c : {Case{"a lost notepad", true}, Case{"a wiped calendar", false}}) {
    MemoryCalDav server;
    Machine laptop = synced(server, {"Dentist", "Call Ann"});
    if (c.lose_here) laptop.notes.notes.clear();
    else server.wipe();
    server.requests.clear();
    const SyncResult refused = laptop.sync(server);
    EXPECT_NE(refused.problem.find("--sync --force"), std::string::npos) << c.name << ": " << refused.problem;
    // The message may take several lines, and the command's prefix counts against the first.
    std::istringstream told("almanac: sync: " + refused.problem);
    for (std::string line; std::getline(told, line);) EXPECT_LE(line.size(), 80u) << c.name << ": " << line;
    EXPECT_EQ(requests_of(server, "DELETE"), 0) << c.name;
    EXPECT_EQ(laptop.notes.deleted.size(), 0u) << c.name;
    // One side is empty and the other still has its 2 items, so the sum is 2 whichever side was
    // lost; after the forced run it is 0.
    EXPECT_EQ(server.items().size() + laptop.notes.notes.size(), 2u) << c.name;

    const SyncResult forced = laptop.sync(server, true);
    EXPECT_EQ(forced.problem, "") << c.name;
    EXPECT_EQ(server.items().size() + laptop.notes.notes.size(), 0u) << c.name;
  }
}

// notepad.dat lost while almanac.dat still holds its events: the notes are not deleted on the server
// either, since the notes' side of the data files is the one emptied.
TEST(CalendarSyncTest, TheGuardHoldsForTheNotesWhenOnlyTheEventsAreLeft) {
  MemoryCalDav server;
  Machine laptop;
  laptop.notes.write("Dentist");
  laptop.notes.write("Call Ann");
  // Added directly, as note() makes no identity but those that begin with "note-".
  laptop.notes.notes.push_back({"event-Wedding day", "h-Wedding day", calendar_of("Wedding day", "event-Wedding day")});
  ASSERT_EQ(laptop.sync(server).problem, "");
  std::erase_if(laptop.notes.notes, [](const LocalItem& item) { return item.uid.starts_with("note-"); });
  server.requests.clear();
  const SyncResult refused = laptop.sync(server);
  // The guard counts the notes apart from the events: 2 of 2 notes are gone, and the event still
  // here does not make up for them.
  EXPECT_EQ(refused.problem, "2 notes gone here; almanac --sync --force deletes them there");
  EXPECT_EQ(requests_of(server, "DELETE"), 0);
  EXPECT_EQ(server.items().size(), 3u);

  EXPECT_EQ(laptop.sync(server, true).problem, "");
  EXPECT_EQ(server_texts(server), Texts{"Wedding day"});
}

TEST(CalendarSyncTest, AFailureLeavesTheStateAsItWasBeforeTheFailedStep) {
  struct Case {
    const char* name;
    int status;
    bool notes_unreadable, disk_full, store_broken;
    const char* problem;
  };
  const Case cases[] = {
      {"wrong password", 401, false, false, false, "refused the user name or password (401)"},
      {"no collection", 404, false, false, false, "no calendar collection at"},
      {"no access", 403, false, false, false, "refused access to the calendar's URL (403)"},
      {"server error", 500, false, false, false, "the server answered 500"},
      {"unreadable notes", 0, true, false, false, "notepad.dat cannot be read"},
      {"full disk", 0, false, true, false, "could not be written (No space left on device)"},
      {"state not written", 0, false, false, true, "sync state could not be written"},
  };
  for (const Case& c : cases) {
    MemoryCalDav server;
    server.put_item("p.ics", calendar_of("Plumber", "p"));
    Machine laptop;
    laptop.notes.write("Dentist");
    const SyncState before = laptop.state;
    server.status_for_all = c.status;
    if (c.notes_unreadable) laptop.notes.unreadable = "notepad.dat cannot be read";
    laptop.notes.full = c.disk_full;
    laptop.store.broken = c.store_broken;
    const SyncResult result = laptop.sync(server);
    EXPECT_NE(result.problem.find(c.problem), std::string::npos) << c.name << ": " << result.problem;
    // The server's answers; the data files' faults keep the clock's own wording.
    if (c.status != 0) {
      EXPECT_LE(("almanac: sync: " + result.problem).size(), 80u) << c.name << ": one line in 80 columns";
    }
    // Neither side may change in any of the cases. With a full disk Plumber cannot be added, and
    // Dentist must not be sent either; with a broken store the run has to stop before the first
    // item moves.
    EXPECT_EQ(laptop.notes.texts(), Texts{"Dentist"}) << c.name;
    EXPECT_EQ(server_texts(server), Texts{"Plumber"}) << c.name;
    // A run may save before it fails, but then without a new token or entry. Otherwise the next
    // sync could take Plumber for an item already received and pass over it.
    if (laptop.store.saves > 0) {
      EXPECT_EQ(read_sync_state(laptop.store.saved).state, before) << c.name;
    }
  }
}

// Each count in its own place, and a large first sync's line still fits an 80-column terminal beside
// the command's "almanac: sync: ".
TEST(CalendarSyncTest, TheReportNamesEveryCountAndFitsEightyColumns) {
  struct Case {
    SyncCounts counts;
    const char* line;
  };
  // The first row has five different numbers, so a count printed in another's place shows.
  const Case cases[] = {
      {{3, 2, 1, 0, 4}, "3 sent, 2 received, 1 deleted here, 0 there, 4 left alone"},
      {{0, 0, 0, 0, 0}, "0 sent, 0 received, 0 deleted here, 0 there, 0 left alone"},
      {{1500, 2500, 12, 30, 4}, "1500 sent, 2500 received, 12 deleted here, 30 there, 4 left alone"},
  };
  for (const Case& c : cases) {
    const std::string line = sync_report_line(c.counts);
    EXPECT_EQ(line, c.line);
    // The longest row has 65 characters and the prefix 15, which is exactly 80.
    EXPECT_LE(std::string("almanac: sync: ").size() + line.size(), 80u) << line;
  }
}
