/*
 * Plays sounds at given moments on a stream that opens on demand and closes after a rest. Callers
 * leave numbered requests under the mutex and ask for their fate later; an audio thread opens the
 * device, places the requests on a timeline of sample positions and writes the rendered samples,
 * writing a stretch anew when a sound lands in it. Requests move from requests_ to pending_ to the
 * timeline, and the mutex is free while the device is opened, written or waited for. The thread
 * ends with the stream unless more is queued; a later sound starts another.
 */
#include "host/sound/stream_player.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <optional>
#include <utility>

#include "host/sound/timeline.h"

namespace {
using steady = std::chrono::steady_clock;

// A moment already past gives a negative count, which serve() lifts to the first position it can
// still write.
std::int64_t samples_in(steady::duration d) {
  return std::chrono::duration_cast<std::chrono::microseconds>(d).count() * sample_rate_hz / 1'000'000;
}

steady::duration duration_of(std::int64_t samples) {
  return std::chrono::microseconds(samples * 1'000'000 / sample_rate_hz);
}

// An empty span adds nothing; otherwise the gap between the two is covered as well: 100 to 200 and
// 500 to 600 give 100 to 600.
Timeline::Span joined(Timeline::Span a, Timeline::Span b) {
  if (a.from >= a.to) return b;
  if (b.from >= b.to) return a;
  return {std::min(a.from, b.from), std::max(a.to, b.to)};
}

// Beyond this many the lowest numbers are forgotten, and fate() reports those as unheard.
constexpr std::size_t fates_kept = 256;
constexpr auto closing_limit = std::chrono::milliseconds(300);
}  // namespace

struct StreamPlayer::Core {
  struct Request {
    std::uint64_t number;
    std::vector<Segment> segments;
    steady::time_point at;
    bool music;
    bool withdrawable;
  };
  struct Sounding {
    std::uint64_t number;
    std::int64_t end;
  };

  Core(Opener open, Timing timing) : open_(std::move(open)), timing_(timing) {}
  void run();
  void poke();
  bool open_device(std::unique_lock<std::mutex>& lock);
  void close_device(bool failed);
  void settle(std::uint64_t number, Fate fate);
  // Places what is pending, rewrites what changed and keeps the stream written ahead; false once the
  // device has failed.
  bool serve(bool withdraw, std::vector<Sounding>& placed, std::vector<std::uint64_t>& dropped);
  bool rewrite(Timeline::Span changed);
  bool fill();
  bool idle(steady::time_point now) const;

  Opener open_;
  Timing timing_;
  // Atomic because open_ receives it and runs without the mutex, while the destructor sets it.
  std::atomic<bool> cancel_{false};
  std::mutex mutex_;
  std::condition_variable settled_;
  std::vector<Request> requests_;
  bool withdraw_requested_ = false;
  bool closing_ = false;
  bool running_ = false;
  bool waiting_on_device_ = false;
  bool opening_ = false;
  steady::time_point opening_since_{};
  steady::time_point next_attempt_{};
  std::uint64_t next_number_ = 1;
  std::map<std::uint64_t, Fate> fates_;
  std::vector<Sounding> sounding_;        // heard so far, still to end
  std::unique_ptr<StreamDevice> device_;  // set and reset under the lock, used by the audio thread

  // The audio thread's own.
  std::vector<Request> pending_;  // waiting for the device's first timing
  Timeline timeline_;
  std::int64_t written_ = 0;
  std::int64_t music_end_ = 0;
  std::int64_t heard_ = 0;
  steady::time_point last_sound_end_{};
};

StreamPlayer::StreamPlayer(Opener open_device, Timing timing)
    : core_(std::make_shared<Core>(std::move(open_device), timing)) {}

// A device stuck while it opens (a configuration that never answers) keeps the thread, and the thread
// its share of the core; the program does not wait for it.
StreamPlayer::~StreamPlayer() {
  std::unique_lock lock(core_->mutex_);
  core_->closing_ = true;
  core_->cancel_ = true;
  core_->poke();
  const bool ended = core_->settled_.wait_for(lock, closing_limit, [&] { return !core_->running_; });
  lock.unlock();
  if (!thread_.joinable()) return;
  if (ended) thread_.join();
  else thread_.detach();
}

std::uint64_t StreamPlayer::play(std::vector<Segment> segments, steady::time_point at, bool music, bool withdrawable) {
  Core& c = *core_;
  std::unique_lock lock(c.mutex_);
  const std::uint64_t number = c.next_number_++;
  while (c.fates_.size() >= fates_kept) c.fates_.erase(c.fates_.begin());
  const auto now = steady::now();
  // After a failed attempt, sounds are refused at once until next_attempt_, so no thread is
  // started just to fail again. While an attempt is still running they are queued, until it has
  // lasted longer than opening_limit.
  const bool retry_later = !c.device_ && !c.opening_ && now < c.next_attempt_;
  const bool stuck = c.opening_ && now - c.opening_since_ > c.timing_.opening_limit;
  if (retry_later || stuck) {
    c.fates_[number] = Fate::unheard;
    return number;
  }
  c.fates_[number] = Fate::pending;
  c.requests_.push_back({number, std::move(segments), at, music, withdrawable});
  if (!c.running_) start_thread(lock);
  c.poke();
  return number;
}

void StreamPlayer::withdraw_due() {
  Core& c = *core_;
  std::unique_lock lock(c.mutex_);
  std::erase_if(c.requests_, [&](const Core::Request& r) {
    if (r.withdrawable) c.settle(r.number, Fate::unheard);
    return r.withdrawable;
  });
  if (!c.running_) return;
  // Only the audio thread touches the timeline, so sounds already placed there are left for
  // serve() to withdraw.
  c.withdraw_requested_ = true;
  c.poke();
}

// Still pending when patience runs out is a possible answer. Heard is not final either: it is
// given when a sound is placed, and turns to unheard if the device fails before the sound's end.
StreamPlayer::Fate StreamPlayer::fate(std::uint64_t number, std::chrono::milliseconds patience) {
  Core& c = *core_;
  std::unique_lock lock(c.mutex_);
  auto known = [&] {
    auto it = c.fates_.find(number);
    return it == c.fates_.end() || it->second != Fate::pending;
  };
  c.settled_.wait_for(lock, patience, known);
  auto it = c.fates_.find(number);
  return it == c.fates_.end() ? Fate::unheard : it->second;
}

bool StreamPlayer::is_open() {
  std::lock_guard lock(core_->mutex_);
  return core_->device_ != nullptr;
}

void StreamPlayer::start_thread(std::unique_lock<std::mutex>&) {
  if (thread_.joinable()) thread_.join();  // it has left its last lock already
  core_->running_ = true;
  thread_ = std::thread([core = core_] { core->run(); });
}

void StreamPlayer::Core::poke() {
  // Needs the mutex held: close_device() resets device_ under it, so the device cannot vanish
  // during wake().
  if (waiting_on_device_ && device_) device_->wake();
}

void StreamPlayer::Core::settle(std::uint64_t number, Fate fate) {
  if (auto it = fates_.find(number); it != fates_.end()) it->second = fate;
  settled_.notify_all();
}

void StreamPlayer::Core::run() {
  std::unique_lock lock(mutex_);
  while (!closing_) {
    if (!device_) {
      if (requests_.empty()) break;
      if (!open_device(lock)) continue;
    }
    // pending_ belongs to this thread, so serve() can work through it unlocked while play() goes
    // on adding to requests_.
    for (Request& r : requests_) pending_.push_back(std::move(r));
    requests_.clear();
    const bool withdraw = std::exchange(withdraw_requested_, false);
    std::vector<Sounding> placed;
    std::vector<std::uint64_t> dropped;
    lock.unlock();
    bool ok = serve(withdraw, placed, dropped);
    lock.lock();
    for (const Sounding& s : placed) {
      settle(s.number, Fate::heard);
      sounding_.push_back(s);
    }
    for (std::uint64_t n : dropped) settle(n, Fate::unheard);
    std::erase_if(sounding_, [&](const Sounding& s) { return s.end <= heard_; });
    if (!ok) {
      close_device(true);
      continue;
    }
    if (idle(steady::now())) {
      close_device(false);
      continue;
    }
    // Whatever came in while serve() ran unlocked woke nobody, since waiting_on_device_ was false.
    // Waiting now would leave it lying until the device next stirs, so go round again.
    if (!requests_.empty() || withdraw_requested_ || closing_) continue;
    waiting_on_device_ = true;
    lock.unlock();
    ok = device_->wait(last_sound_end_ + timing_.close_after);
    lock.lock();
    waiting_on_device_ = false;
    if (!ok) close_device(true);
  }
  if (device_) close_device(false);
  for (const Request& r : requests_) settle(r.number, Fate::unheard);
  requests_.clear();
  running_ = false;
  settled_.notify_all();
}

bool StreamPlayer::Core::open_device(std::unique_lock<std::mutex>& lock) {
  const auto now = steady::now();
  std::unique_ptr<StreamDevice> device;
  if (now >= next_attempt_) {
    // Set before the attempt, so the delay counts from its start and also holds if the stream
    // opens but soon fails. A normal close clears it.
    next_attempt_ = now + timing_.retry_after;
    opening_ = true;
    opening_since_ = now;
    lock.unlock();
    device = open_(cancel_);
    lock.lock();
    opening_ = false;
  }
  if (!device) {
    for (const Request& r : requests_) settle(r.number, Fate::unheard);
    requests_.clear();
    return false;
  }
  device_ = std::move(device);
  // The new device counts from its own start, so positions kept from the last stream would mean
  // nothing here.
  timeline_.clear();
  written_ = 0;
  music_end_ = 0;
  heard_ = 0;
  last_sound_end_ = steady::now();
  return true;
}

// Only a failure makes the next sound wait its turn to try again; after a rest the stream opens at once.
void StreamPlayer::Core::close_device(bool failed) {
  if (!failed) next_attempt_ = {};
  if (failed) {
    for (const Sounding& s : sounding_) settle(s.number, Fate::unheard);
    for (const Request& r : pending_) settle(r.number, Fate::unheard);
  } else {
    for (const Request& r : pending_) settle(r.number, Fate::unheard);
  }
  sounding_.clear();
  pending_.clear();
  device_.reset();
}

bool StreamPlayer::Core::serve(bool withdraw, std::vector<Sounding>& placed, std::vector<std::uint64_t>& dropped) {
  if (!fill()) return false;  // a new stream gets its start first, and with it a timing
  const auto now = steady::now();
  const std::optional<std::int64_t> heard = device_->position_at(now);
  if (!heard) return true;
  // Nothing before this can be changed any more: it has been heard, or the device will not take it
  // back.
  const std::int64_t first = std::max(device_->first_writable(), *heard);
  Timeline::Span changed{};
  if (withdraw) changed = timeline_.withdraw(first);
  for (Request& r : pending_) {
    // A withdrawable sound that is too late is dropped; others are played late, from first on.
    if (r.withdrawable && now - r.at > timing_.stale_after) {
      dropped.push_back(r.number);
      continue;
    }
    // With heard at 1000, a sound due 480 samples from now starts at 1480 if first is 1200, but at
    // 1600 if first is 1600.
    std::int64_t start = std::max(*heard + samples_in(r.at - now), first);
    // Music waits for the music before it; other sounds may overlap it and each other.
    if (r.music) start = std::max(start, music_end_);
    const Timeline::Span span = timeline_.place(start, r.segments, r.withdrawable);
    if (r.music) music_end_ = span.to;
    changed = joined(changed, span);
    placed.push_back({r.number, span.to});
    last_sound_end_ = std::max(last_sound_end_, now + duration_of(span.to - *heard));
  }
  pending_.clear();
  // The rewrite runs to written_, not just to the end of the change. If 1480 to 5000 changed and
  // 3000 is written, 1480 to 3000 is rendered again and later calls of fill() bring the rest. A
  // change wholly past written_ makes an empty span, which rewrite() skips.
  if (changed.from < changed.to && !rewrite({std::max(changed.from, first), written_})) return false;
  if (!fill()) return false;
  timeline_.forget_before(*heard);
  heard_ = *heard;
  return true;
}

bool StreamPlayer::Core::rewrite(Timeline::Span changed) {
  if (changed.from >= changed.to) return true;
  std::vector<std::int16_t> samples(static_cast<std::size_t>(changed.to - changed.from));
  timeline_.render(changed.from, samples);
  return device_->write(changed.from, samples);
}

bool StreamPlayer::Core::fill() {
  const std::int64_t wanted = device_->wanted(written_);
  if (wanted <= 0) return true;
  std::vector<std::int16_t> samples(static_cast<std::size_t>(wanted));
  timeline_.render(written_, samples);
  if (!device_->write(written_, samples)) return false;
  // Moves on only after a successful write, so written_ stays the end of what the device has
  // accepted.
  written_ += wanted;
  return true;
}

bool StreamPlayer::Core::idle(steady::time_point now) const {
  // Requests still waiting for the device's first timing keep the stream open, however long ago
  // the last sound ended.
  return pending_.empty() && now >= last_sound_end_ + timing_.close_after;
}
