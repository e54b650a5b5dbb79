#include "host/sound/player.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <optional>
#include <utility>

#include "host/sound/timeline.h"

namespace {
using steady = std::chrono::steady_clock;

constexpr std::size_t fates_kept = 256;
constexpr auto closing_limit = std::chrono::milliseconds(300);
constexpr std::size_t render_block = 16384;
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

  Core(Opener open, SoundClock& clock, Timing timing) : opener(std::move(open)), clock(clock), timing(timing) {}
  void run();
  void poke();
  bool open_device(std::unique_lock<std::mutex>& lock);
  void close_device(bool failed);
  // Every request not yet taken goes unheard.
  void drop_requests() {
    for (const Request& r : requests) settle(r.number, Fate::unheard);
    requests.clear();
  }
  void settle(std::uint64_t number, Fate fate);
  // Places what is pending, rewrites what changed and keeps the stream written ahead; false once the
  // device has failed.
  bool serve(std::vector<Sounding>& placed, std::vector<std::uint64_t>& dropped);
  std::optional<std::int64_t> render_and_write(std::int64_t from, std::int64_t to);
  bool write(std::int64_t from, std::int64_t to);
  bool idle(steady::time_point now) const;

  Opener opener;
  SoundClock& clock;
  Timing timing;
  std::atomic<bool> cancel{false};
  std::mutex mutex;
  std::condition_variable settled;
  std::vector<Request> requests;
  bool withdraw_requested = false;
  bool closing = false;
  bool running = false;
  bool waiting_on_device = false;
  bool opening = false;
  steady::time_point opening_since{};
  steady::time_point next_attempt{};
  std::uint64_t next_number = 1;
  std::map<std::uint64_t, Fate> fates;
  std::vector<Sounding> sounding;        // heard so far, still to end
  std::unique_ptr<StreamDevice> device;  // set and reset under the lock, used by the audio thread

  // The audio thread's own.
  std::vector<Request> pending;   // waiting for the device's first timing
  bool withdraw_pending = false;  // taken over from withdraw_requested, done once the timing is known
  Timeline timeline;
  std::vector<std::int16_t> buffer = std::vector<std::int16_t>(render_block);
  std::int64_t written = 0;
  std::int64_t music_end = 0;
  std::int64_t last_heard = 0;
  steady::time_point last_sound_end{};
};

StreamPlayer::StreamPlayer(Opener open_device, SoundClock& clock, Timing timing)
    : core_(std::make_shared<Core>(std::move(open_device), clock, timing)) {}

// A device stuck while it opens (a configuration that never answers) keeps the thread, and the thread
// its share of the core; the program does not wait for it.
StreamPlayer::~StreamPlayer() {
  std::unique_lock lock(core_->mutex);
  core_->closing = true;
  core_->cancel = true;
  core_->poke();
  const bool ended = core_->settled.wait_for(lock, closing_limit, [&] { return !core_->running; });
  lock.unlock();
  if (!thread_.joinable()) return;
  if (ended) thread_.join();
  else thread_.detach();
}

std::uint64_t StreamPlayer::play(std::vector<Segment> segments, steady::time_point at, bool music, bool withdrawable) {
  Core& c = *core_;
  std::unique_lock lock(c.mutex);
  const std::uint64_t number = c.next_number++;
  while (c.fates.size() >= fates_kept) c.fates.erase(c.fates.begin());
  const auto now = c.clock.now();
  const bool retry_later = !c.device && !c.opening && now < c.next_attempt;
  const bool stuck = c.opening && now - c.opening_since > c.timing.opening_limit;
  if (retry_later || stuck) {
    c.fates[number] = Fate::unheard;
    return number;
  }
  c.fates[number] = Fate::pending;
  c.requests.push_back({number, std::move(segments), at, music, withdrawable});
  if (!c.running) start_thread(lock);
  c.poke();
  return number;
}

void StreamPlayer::withdraw_due() {
  Core& c = *core_;
  std::unique_lock lock(c.mutex);
  std::erase_if(c.requests, [&](const Core::Request& r) {
    if (r.withdrawable) c.settle(r.number, Fate::unheard);
    return r.withdrawable;
  });
  if (!c.running) return;
  c.withdraw_requested = true;
  c.poke();
}

StreamPlayer::Fate StreamPlayer::fate(std::uint64_t number, std::chrono::milliseconds patience) {
  Core& c = *core_;
  std::unique_lock lock(c.mutex);
  auto known = [&] {
    auto it = c.fates.find(number);
    return it == c.fates.end() || it->second != Fate::pending;
  };
  c.settled.wait_for(lock, patience, known);
  auto it = c.fates.find(number);
  return it == c.fates.end() ? Fate::unheard : it->second;
}

bool StreamPlayer::is_open() {
  std::lock_guard lock(core_->mutex);
  return core_->device != nullptr;
}

void StreamPlayer::start_thread(std::unique_lock<std::mutex>&) {
  if (thread_.joinable()) thread_.join();  // it has left its last lock already
  core_->running = true;
  thread_ = std::thread([core = core_] { core->run(); });
}

void StreamPlayer::Core::poke() {
  if (waiting_on_device && device) device->wake();
}

void StreamPlayer::Core::settle(std::uint64_t number, Fate fate) {
  if (auto it = fates.find(number); it != fates.end()) it->second = fate;
  settled.notify_all();
}

void StreamPlayer::Core::run() {
  std::unique_lock lock(mutex);
  // A tick taken back just before the end (a key that ends the program) is taken back before the stream
  // closes: the server would play what it holds.
  while (!closing || ((withdraw_requested || withdraw_pending) && device)) {
    if (!device) {
      if (requests.empty()) break;
      if (!open_device(lock)) continue;
    }
    for (Request& r : requests) pending.push_back(std::move(r));
    requests.clear();
    withdraw_pending = withdraw_pending || std::exchange(withdraw_requested, false);
    std::vector<Sounding> placed;
    std::vector<std::uint64_t> dropped;
    lock.unlock();
    bool ok = serve(placed, dropped);
    lock.lock();
    for (const Sounding& s : placed) {
      settle(s.number, Fate::heard);
      sounding.push_back(s);
    }
    for (std::uint64_t n : dropped) settle(n, Fate::unheard);
    std::erase_if(sounding, [&](const Sounding& s) { return s.end <= last_heard; });
    if (!ok) {
      close_device(true);
      continue;
    }
    if (idle(clock.now())) {
      close_device(false);
      continue;
    }
    if (!requests.empty() || withdraw_requested || (closing && !withdraw_pending)) continue;
    // Closing, the stream waits only for the timing that a withdrawal needs.
    const auto until = closing ? clock.now() + closing_limit / 4 : last_sound_end + timing.close_after;
    waiting_on_device = true;
    lock.unlock();
    ok = device->wait(until);
    lock.lock();
    waiting_on_device = false;
    if (!ok) close_device(true);
  }
  if (device) close_device(false);
  drop_requests();
  running = false;
  settled.notify_all();
}

bool StreamPlayer::Core::open_device(std::unique_lock<std::mutex>& lock) {
  const auto now = clock.now();
  std::unique_ptr<StreamDevice> opened;
  if (now >= next_attempt) {
    next_attempt = now + timing.retry_after;
    opening = true;
    opening_since = now;
    lock.unlock();
    opened = opener(cancel);
    lock.lock();
    opening = false;
  }
  if (!opened) {
    drop_requests();
    return false;
  }
  device = std::move(opened);
  timeline.clear();
  written = 0;
  music_end = 0;
  last_heard = 0;
  last_sound_end = clock.now();
  return true;
}

// Only a failure makes the next sound wait its turn to try again; after a rest the stream opens at once.
void StreamPlayer::Core::close_device(bool failed) {
  if (failed) {
    for (const Sounding& s : sounding) settle(s.number, Fate::unheard);
  } else {
    next_attempt = {};
  }
  for (const Request& r : pending) settle(r.number, Fate::unheard);
  sounding.clear();
  pending.clear();
  device.reset();
}

bool StreamPlayer::Core::serve(std::vector<Sounding>& placed, std::vector<std::uint64_t>& dropped) {
  // A new stream gets its start first, and with it a timing.
  if (written == 0 && !write(0, device->wanted(0))) return false;
  const auto now = clock.now();
  const std::optional<std::int64_t> heard = device->position_at(now);
  if (!heard) return true;
  // Before the sink first reads, what is heard now may lie before the stream's start, where nothing
  // can be written: a sound due then starts with the stream.
  const std::int64_t first = std::max({device->first_writable(), *heard, std::int64_t{0}});
  Timeline::Span changed{};
  if (std::exchange(withdraw_pending, false)) changed = timeline.withdraw(first);
  for (Request& r : pending) {
    // A tick the device cannot yet place on its moment is better left out than heard off it.
    if (r.withdrawable && (now - r.at > timing.stale_after || !device->timing_known())) {
      dropped.push_back(r.number);
      continue;
    }
    std::int64_t start = std::max(*heard + samples_in(r.at - now), first);
    if (r.music) start = std::max(start, music_end);
    const Timeline::Span span = timeline.place(start, r.segments, r.withdrawable);
    if (r.music) music_end = span.to;
    device->placed({span.from, span.to}, r.withdrawable);
    changed = Timeline::joined(changed, span);
    placed.push_back({r.number, span.to});
    last_sound_end = std::max(last_sound_end, now + duration_of(span.to - *heard));
  }
  pending.clear();
  changed.from = std::max(changed.from, first);
  if (changed.from < std::min(changed.to, written)) {
    for (const StreamDevice::Stretch& s : device->rewrites({changed.from, std::min(changed.to, written)}, written)) {
      const std::int64_t before = written;
      if (!write(s.from, s.to)) return false;
      if (written < before) break;  // the device is full: the rest follows with the next top-up
    }
  }
  if (!write(written, written + device->wanted(written))) return false;
  timeline.forget_before(*heard);
  last_heard = *heard;
  return true;
}

// Rendered through one buffer, sized once, so that a long write holds no memory of its own. Returns
// where what the device took ends, short of `to` when it is full.
std::optional<std::int64_t> StreamPlayer::Core::render_and_write(std::int64_t from, std::int64_t to) {
  for (std::int64_t at = from; at < to;) {
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(to - at, render_block));
    const std::span<std::int16_t> part(buffer.data(), count);
    timeline.render(at, part);
    const std::optional<std::int64_t> reached = device->write(at, part);
    if (!reached || *reached < at + static_cast<std::int64_t>(count)) return reached;
    at += static_cast<std::int64_t>(count);
  }
  return std::max(from, to);
}

// A write that the device takes whole leaves what is written where it was or further on; one that it
// cuts short ends what is written there, since the device holds nothing past it.
bool StreamPlayer::Core::write(std::int64_t from, std::int64_t to) {
  if (from >= to) return true;
  const std::optional<std::int64_t> reached = render_and_write(from, to);
  if (!reached) return false;
  written = *reached < to ? *reached : std::max(written, to);
  return true;
}

bool StreamPlayer::Core::idle(steady::time_point now) const {
  return pending.empty() && now >= last_sound_end + timing.close_after;
}
