#include "exchange/calendar_sync.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

SyncAction decide(Side here, Side there) {
  switch (here) {
    case Side::same:
      return there == Side::same      ? SyncAction::none
             : there == Side::changed ? SyncAction::receive
                                      : SyncAction::delete_here;
    case Side::changed:
      return there == Side::same      ? SyncAction::send
             : there == Side::changed ? SyncAction::keep_both
                                      : SyncAction::forget;
    case Side::gone:
      return there == Side::same      ? SyncAction::delete_there
             : there == Side::changed ? SyncAction::receive
                                      : SyncAction::forget;
  }
  return SyncAction::none;
}

std::string sync_report_line(const SyncCounts& c) {
  return std::to_string(c.sent) + " sent, " + std::to_string(c.received) + " received, " +
         std::to_string(c.deleted_here) + " deleted here, " + std::to_string(c.deleted_there) + " there, " +
         std::to_string(c.left_alone) + " left alone";
}

namespace {
// Times a step is decided again after the server changed the item meanwhile (412).
constexpr int redecisions = 3;

class Sync {
 public:
  Sync(CalendarCollection& server, LocalCalendar& local, SyncState& state, StateStore& store,
       const SyncOptions& options)
      : server_(server), local_(local), state_(state), store_(store), options_(options) {
    for (const SyncEntry& e : state.entries) entries_[e.href] = e;
  }

  SyncResult run() {
    // The first save, before anything changes, finds a state that cannot be written while that costs nothing.
    if (read_here() && read_there() && guard() && save() && fetch(changed_hrefs())) settle_all();
    if (problem_.empty()) {
      state_.token = token_;
      save();
    }
    return {counts_, problem_};
  }

 private:
  bool fail(std::string problem) {
    if (problem_.empty()) problem_ = std::move(problem);
    return false;
  }

  bool save() {
    state_.entries.clear();
    for (const auto& [href, e] : entries_) state_.entries.push_back(e);
    if (const FileResult saved = store_.save(write_sync_state(state_)); !saved)
      return fail("the sync state could not be written (" + saved.reason() + ")");
    return true;
  }

  bool read_here() {
    LocalItems local = local_.items();
    if (!local.problem.empty()) return fail(local.problem);
    for (LocalItem& item : local.items) here_[item.uid] = std::move(item);
    return true;
  }

  bool read_there() {
    Outcome<CollectionListing> listing = server_.listing(state_.token);
    if (!listing) return fail(listing.problem);
    token_ = listing.value.token;
    if (listing.value.delta)
      for (const auto& [href, e] : entries_) there_[href] = e.etag;
    for (const DavResource& r : listing.value.resources) {
      if (r.status == 404) there_.erase(r.href);
      else there_[r.href] = r.etag;
    }
    return true;
  }

  // A side that is empty while the state says it held items was more likely lost than emptied. Here
  // that goes for each data file: a lost notepad.dat beside an almanac.dat that still holds events is
  // as much a loss as both gone. Every item here has a UID that starts with its kind.
  bool guard() {
    if (options_.force) return true;
    for (const auto& [prefix, what] : {std::pair{"note-", " notes"}, std::pair{"event-", " events"}}) {
      // Copied under a new name: the older compiler behind the linter cannot capture a structured binding.
      const auto of_kind = [kind = prefix](const std::string& uid) { return uid.starts_with(kind); };
      std::size_t held_here = 0;
      for (const auto& [href, e] : entries_) held_here += of_kind(e.uid);
      if (held_here > 0 && std::ranges::none_of(here_, [&](const auto& item) { return of_kind(item.first); }))
        return fail(std::to_string(held_here) + what + " gone here; almanac --sync --force deletes them there");
    }
    if (there_.empty() && !entries_.empty())
      return fail(std::to_string(entries_.size()) + " items gone there; almanac --sync --force deletes them here");
    return true;
  }

  std::vector<std::string> changed_hrefs() const {
    std::vector<std::string> hrefs;
    for (const auto& [href, etag] : there_) {
      const auto e = entries_.find(href);
      if (e == entries_.end() || e->second.etag != etag || etag.empty()) hrefs.push_back(href);
    }
    return hrefs;
  }

  // The server's current version of each: its ETag, and what it is here. One the server says is gone
  // meanwhile leaves there_; one it does not mention at all is a reply that cannot be trusted to delete by.
  bool fetch(const std::vector<std::string>& hrefs) {
    if (hrefs.empty()) return true;
    Outcome<std::vector<DavResource>> got = server_.fetch(hrefs);
    if (!got) return fail(got.problem);
    std::map<std::string, const DavResource*> answers;
    for (const DavResource& r : got.value) answers[r.href] = &r;
    for (const std::string& href : hrefs) {
      const auto answer = answers.find(href);
      if (answer == answers.end()) return fail("the server did not answer for " + href);
      const DavResource& r = *answer->second;
      if (r.status != 200) {
        there_.erase(href);
        continue;
      }
      there_[href] = r.etag;
      fetched_[href] = local_.item_of(r.calendar_data);
    }
    return true;
  }

  void step_done(std::size_t& done, std::size_t total) {
    ++done;
    if (options_.progress) options_.progress(done, total);
  }

  void settle_all() {
    std::vector<std::string> known, unknown;
    for (const auto& [href, e] : entries_) known.push_back(href);
    for (const auto& [href, etag] : there_)
      if (!entries_.contains(href)) unknown.push_back(href);
    const std::size_t total = known.size() + unknown.size() + here_.size();
    std::size_t done = 0;
    for (const std::string& href : known) {
      if (!settle(href)) return;
      step_done(done, total);
    }
    for (const std::string& href : unknown) {
      if (!take_new(href)) return;
      step_done(done, total);
    }
    std::set<std::string> paired;
    for (const auto& [href, e] : entries_) paired.insert(e.uid);
    for (const auto& [uid, item] : here_) {
      if (!paired.contains(uid) && !send_new(item)) return;
      step_done(done, total);
    }
  }

  Side side_here(const SyncEntry& e) const {
    const auto l = here_.find(e.uid);
    return l == here_.end() ? Side::gone : l->second.hash == e.hash ? Side::same : Side::changed;
  }

  Side side_there(const SyncEntry& e) const {
    const auto r = there_.find(e.href);
    return r == there_.end() ? Side::gone : r->second == e.etag && !e.etag.empty() ? Side::same : Side::changed;
  }

  bool settle(const std::string& href) {
    for (int attempt = 0; attempt <= redecisions; ++attempt) {
      const SyncEntry e = entries_.at(href);
      if (e.uid.empty()) return settle_foreign(e);
      bool redo = false;
      if (!act(decide(side_here(e), side_there(e)), e, redo)) return false;
      if (!redo) return true;
      if (!fetch({href})) return false;
    }
    return fail("the server kept changing " + href + " during the sync");
  }

  bool settle_foreign(const SyncEntry& e) {
    const Side there = side_there(e);
    if (there == Side::same) {
      ++counts_.left_alone;
      return true;
    }
    entries_.erase(e.href);
    if (there == Side::gone) return save();
    return take_new(e.href);
  }

  // `redo`: the server changed the item meanwhile; it has been fetched again for a new decision.
  bool act(SyncAction action, const SyncEntry& e, bool& redo) {
    switch (action) {
      case SyncAction::none: return true;
      case SyncAction::send: return send_change(e, redo);
      case SyncAction::receive: return receive(e, true);
      case SyncAction::keep_both: return receive(e, false);
      case SyncAction::delete_here: return delete_here(e);
      case SyncAction::delete_there: return delete_there(e, redo);
      case SyncAction::forget: entries_.erase(e.href); return save();
    }
    return true;
  }

  bool send_change(const SyncEntry& e, bool& redo) {
    const LocalItem& item = here_.at(e.uid);
    Outcome<WriteResult> put = server_.put(e.href, e.etag, item.calendar);
    if (!put) return fail(put.problem);
    if (put.value.answer != WriteAnswer::done) return redo = true;
    entries_[e.href] = {e.href, put.value.etag, item.uid, item.hash};
    ++counts_.sent;
    return save();
  }

  bool delete_there(const SyncEntry& e, bool& redo) {
    Outcome<WriteResult> removed = server_.remove(e.href, e.etag);
    if (!removed) return fail(removed.problem);
    if (removed.value.answer == WriteAnswer::changed_meanwhile) return redo = true;
    counts_.deleted_there += removed.value.answer == WriteAnswer::done;
    entries_.erase(e.href);
    return save();
  }

  bool delete_here(const SyncEntry& e) {
    if (std::string problem = local_.remove(here_.at(e.uid)); !problem.empty()) return fail(problem);
    here_.erase(e.uid);
    ++counts_.deleted_here;
    entries_.erase(e.href);
    return save();
  }

  // The server's version of the entry comes here; `replaces` deletes the one here it was made from.
  bool receive(const SyncEntry& e, bool replaces) {
    const auto got = fetched_.find(e.href);
    if (got == fetched_.end()) return fail("the server did not give " + e.href);
    const std::optional<LocalItem>& theirs = got->second;
    if (!theirs) {
      // It became something the almanac cannot hold: it stays the server's alone, and ours is sent anew.
      entries_[e.href] = {e.href, there_.at(e.href), "", ""};
      ++counts_.left_alone;
      return save();
    }
    if (!bring_here(*theirs)) return false;
    if (replaces && theirs->uid != e.uid && here_.contains(e.uid)) {
      if (std::string problem = local_.remove(here_.at(e.uid)); !problem.empty()) return fail(problem);
      here_.erase(e.uid);
    }
    entries_[e.href] = {e.href, there_.at(e.href), theirs->uid, here_.at(theirs->uid).hash};
    return save();
  }

  // Adds the item here unless it is here already (a second machine's copy, or a rerun after a kill).
  bool bring_here(const LocalItem& item) {
    if (here_.contains(item.uid)) return true;
    if (std::string problem = local_.add(item); !problem.empty()) return fail(problem);
    here_[item.uid] = item;
    ++counts_.received;
    return true;
  }

  bool take_new(const std::string& href) {
    const auto got = fetched_.find(href);
    if (got == fetched_.end()) return fail("the server did not give " + href);
    const std::optional<LocalItem>& theirs = got->second;
    if (!theirs) {
      entries_[href] = {href, there_.at(href), "", ""};
      ++counts_.left_alone;
      return save();
    }
    if (!bring_here(*theirs)) return false;
    entries_[href] = {href, there_.at(href), theirs->uid, here_.at(theirs->uid).hash};
    return save();
  }

  // A create that finds the href taken adopts what is there when it is the same item; otherwise the
  // item goes under another href.
  bool send_new(const LocalItem& item) {
    for (int attempt = 0; attempt <= redecisions; ++attempt) {
      const std::string href = server_.href_for(attempt == 0 ? item.uid : item.uid + "-" + std::to_string(attempt));
      Outcome<WriteResult> put = server_.put(href, "", item.calendar);
      if (!put) return fail(put.problem);
      if (put.value.answer == WriteAnswer::done) {
        entries_[href] = {href, put.value.etag, item.uid, item.hash};
        ++counts_.sent;
        return save();
      }
      if (!fetch({href})) return false;
      if (const auto f = fetched_.find(href); f != fetched_.end() && f->second && f->second->uid == item.uid) {
        entries_[href] = {href, there_.at(href), item.uid, item.hash};
        return save();
      }
    }
    return fail("no free href for " + item.uid + " in the collection");
  }

  CalendarCollection& server_;
  LocalCalendar& local_;
  SyncState& state_;
  StateStore& store_;
  const SyncOptions& options_;
  SyncCounts counts_;
  std::string problem_;
  std::string token_;
  std::map<std::string, SyncEntry> entries_;  // by href
  std::map<std::string, LocalItem> here_;     // by UID
  std::map<std::string, std::string> there_;  // ETag by href
  std::map<std::string, std::optional<LocalItem>> fetched_;
};
}  // namespace

SyncResult run_calendar_sync(CalendarCollection& server, LocalCalendar& local, SyncState& state, StateStore& store,
                             const SyncOptions& options) {
  return Sync(server, local, state, store, options).run();
}
