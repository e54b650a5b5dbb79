#include "host/sound/queue.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "host/sound/paced_sink.h"
#include "host/sound/pause.h"
#include "host/sound/sample_time.h"
#include "host/sound/synthesiser.h"
#include "platform/shutdown.h"

namespace {

// Sounds in order, counted in samples from the first one queued.
struct Voice {
  std::deque<Segment> queue;
  std::int64_t front_offset = 0;
  std::int64_t queued = 0;
  std::int64_t played = 0;

  std::int64_t enqueue(std::span<const Segment> segments) {
    for (const Segment& s : segments) {
      if (s.length <= 0) continue;
      queue.push_back(s);
      queued += s.length;
    }
    return queued;
  }

  // Renders what comes next into block (silence past the end of the queue); returns how much it took.
  std::size_t take(std::span<std::int16_t> block) {
    std::fill(block.begin(), block.end(), std::int16_t{0});
    std::size_t n = 0;
    while (n < block.size() && !queue.empty()) {
      const Segment& front = queue.front();
      auto count = static_cast<std::size_t>(std::min<std::int64_t>(front.length - front_offset, block.size() - n));
      render_segment(front, front_offset, block.subspan(n, count));
      n += count;
      front_offset += static_cast<std::int64_t>(count);
      if (front_offset >= front.length) {
        queue.pop_front();
        front_offset = 0;
      }
    }
    return n;
  }

  void cut_off() {
    if (queue.empty()) return;
    Segment front = queue.front();
    cut_off_segment(front, front_offset);
    queue.clear();
    if (front_offset < front.length) queue.push_back(front);
    else front_offset = 0;
  }
};

enum class SinkState { open, silent };

}  // namespace

struct QueuedSoundOutput::Channel {
  std::mutex mutex;
  std::condition_variable work;
  std::condition_variable played;
  Voice music;
  Voice tones;
  SinkState state = SinkState::silent;
  bool closing = false;
  bool stopped = false;
  std::chrono::milliseconds hung_sink_grace{0};

  // Tones handed over ahead, in the order they fall due; they join the tones at their moment.
  std::multimap<std::chrono::steady_clock::time_point, Segment> due_tones;
  bool due_tones_changed = false;

  bool has_sound() const { return !music.queue.empty() || !tones.queue.empty(); }
  void release_due_tones(std::chrono::steady_clock::time_point now);
  // Queues the segments unless the sink cannot play them; returns where they end, or -1.
  std::int64_t enqueue(Voice& voice, std::span<const Segment> segments);
  void wait_until_played(Voice& voice, std::int64_t position);
  // Fills block with both voices summed; returns how much each gave.
  std::pair<std::size_t, std::size_t> mix_block(std::span<std::int16_t> block, std::span<std::int16_t> spare);
};

namespace {

void play_channel(const std::shared_ptr<QueuedSoundOutput::Channel>& channel, std::unique_ptr<AudioSink> sink) {
  auto& c = *channel;
  if (!sink) sink = std::make_unique<PacedSink>();
  std::vector<std::int16_t> block(block_samples), spare(block_samples);
  using steady = std::chrono::steady_clock;
  steady::time_point rest_at = steady::time_point::max();
  std::unique_lock lock(c.mutex);
  // The sink rests outside the lock; it says when it wants to rest again, or never (< 0).
  const auto rest_sink = [&] {
    lock.unlock();
    const double rest_after = sink->rest();
    lock.lock();
    rest_at = rest_after < 0 ? steady::time_point::max() : steady::now() + seconds_of(rest_after);
  };
  for (;;) {
    auto has_work = [&] { return c.has_sound() || c.closing || c.due_tones_changed; };
    auto until = c.due_tones.empty() ? rest_at : std::min(rest_at, c.due_tones.begin()->first);
    if (until == steady::time_point::max()) c.work.wait(lock, has_work);
    else c.work.wait_until(lock, until, has_work);
    c.due_tones_changed = false;
    c.release_due_tones(steady::now());
    if (!c.has_sound()) {
      if (c.closing) break;
      if (steady::now() < rest_at) continue;
      rest_sink();
      continue;
    }
    const auto [from_music, from_tones] = c.mix_block(block, spare);
    lock.unlock();
    sink->write(std::span(block.data(), std::max(from_music, from_tones)));
    lock.lock();
    rest_at = steady::now();
    // The last sound counts as played once the sink has begun its rest (a WAV file is complete then).
    if (!c.has_sound()) rest_sink();
    c.music.played += static_cast<std::int64_t>(from_music);
    c.tones.played += static_cast<std::int64_t>(from_tones);
    c.played.notify_all();
  }
  lock.unlock();
  sink.reset();
  lock.lock();
  c.stopped = true;
  c.played.notify_all();
}

}  // namespace

std::int64_t QueuedSoundOutput::Channel::enqueue(Voice& voice, std::span<const Segment> segments) {
  std::int64_t end;
  {
    std::lock_guard lock(mutex);
    if (state != SinkState::open) return -1;
    end = voice.enqueue(segments);
  }
  work.notify_one();
  return end;
}

void QueuedSoundOutput::Channel::release_due_tones(std::chrono::steady_clock::time_point now) {
  while (!due_tones.empty() && due_tones.begin()->first <= now) {
    tones.enqueue(std::span(&due_tones.begin()->second, 1));
    due_tones.erase(due_tones.begin());
  }
}

// What the sink has taken counts as played; a sink that takes nothing for longer than the sound and
// the grace is hung, and from then on sounds pass in silence without it. A shutdown signal ends the
// wait early: the caller then ends the program. The wait's chore runs without the lock, so that the
// audio thread goes on meanwhile.
void QueuedSoundOutput::Channel::wait_until_played(Voice& voice, std::int64_t position) {
  using steady = std::chrono::steady_clock;
  std::unique_lock lock(mutex);
  auto ahead = duration_of(position - voice.played);
  const auto deadline = steady::now() + ahead + hung_sink_grace;
  while (voice.played < position && state == SinkState::open && shutdown_signal() == 0) {
    if (steady::now() >= deadline) {
      state = SinkState::silent;
      music.cut_off();
      tones.cut_off();
      return;
    }
    played.wait_until(lock, std::min(deadline, steady::now() + shutdown_poll));
    lock.unlock();
    run_wait_chore();
    lock.lock();
  }
}

// The two voices summed; a square wave is a quarter of full scale, so two never clip.
std::pair<std::size_t, std::size_t> QueuedSoundOutput::Channel::mix_block(std::span<std::int16_t> block,
                                                                          std::span<std::int16_t> spare) {
  const std::size_t from_music = music.take(block);
  const std::size_t from_tones = tones.take(spare);
  for (std::size_t i = 0; i < from_tones; ++i) {
    block[i] = static_cast<std::int16_t>(std::clamp(block[i] + spare[i], -32767, 32767));
  }
  return {from_music, from_tones};
}

QueuedSoundOutput::QueuedSoundOutput(const SinkOpener& open_sink, std::function<void()> terminal_bell, bool bell_tone,
                                     std::chrono::milliseconds hung_sink_grace)
    : terminal_bell_(std::move(terminal_bell)), bell_tone_(bell_tone), channel_(std::make_shared<Channel>()) {
  channel_->hung_sink_grace = hung_sink_grace;
  std::unique_ptr<AudioSink> sink = open_sink ? open_sink() : nullptr;
  channel_->state = sink ? SinkState::open : SinkState::silent;
  thread_ = std::thread(play_channel, channel_, std::move(sink));
}

QueuedSoundOutput::~QueuedSoundOutput() {
  std::unique_lock lock(channel_->mutex);
  channel_->closing = true;
  channel_->music.cut_off();
  channel_->tones.cut_off();
  channel_->work.notify_all();
  bool stopped = channel_->played.wait_for(lock, channel_->hung_sink_grace, [&] { return channel_->stopped; });
  lock.unlock();
  // A thread stuck in a hung device keeps its own share of the channel; the process ends without it.
  if (stopped) thread_.join();
  else thread_.detach();
}

void QueuedSoundOutput::tone(double frequency_hz, double seconds) {
  Segment segment = tone_segment(frequency_hz, seconds);
  const std::int64_t end = channel_->enqueue(channel_->tones, std::span(&segment, 1));
  if (end < 0) {
    return pause_until(std::chrono::steady_clock::now() + duration_of(segment.length));
  }
  channel_->wait_until_played(channel_->tones, end);
}

void QueuedSoundOutput::tone_due(double frequency_hz, double seconds, double in_seconds) {
  const auto at = std::chrono::steady_clock::now() + seconds_of(in_seconds);
  {
    std::lock_guard lock(channel_->mutex);
    if (channel_->state != SinkState::open) return;
    channel_->due_tones.emplace(at, tone_segment(frequency_hz, seconds));
    channel_->due_tones_changed = true;
  }
  channel_->work.notify_one();
}

void QueuedSoundOutput::withdraw_due_tones() {
  std::lock_guard lock(channel_->mutex);
  channel_->due_tones.clear();
}

void QueuedSoundOutput::tune(const Tune& tune) {
  const std::int64_t end = channel_->enqueue(channel_->music, tune_segments(tune));
  if (end < 0) return pass_in_silence(tune);
  if (!tune.background) channel_->wait_until_played(channel_->music, end);
}

// Without a sink the music keeps its time all the same: a background tune holds a later foreground one,
// which returns at its end, and an alert rings the bell at every note.
void QueuedSoundOutput::pass_in_silence(const Tune& tune) {
  auto at = std::max(std::chrono::steady_clock::now(), silent_music_end_);
  if (!tune.background) pause_until(at);
  for (const Note& note : tune.notes) {
    if (shutdown_signal() != 0) return;
    if (tune.alert && !tune.background && note.frequency_hz > 0 && terminal_bell_) terminal_bell_();
    at += seconds_of(note.seconds);
    if (!tune.background) pause_until(at);
  }
  silent_music_end_ = at;
}

// The bell's record takes its turn with the music, so that a WAV file holds it in play order.
void QueuedSoundOutput::bell() {
  if (terminal_bell_) terminal_bell_();
  if (!bell_tone_) return;
  Segment segment = tone_segment(bell_hz, bell_seconds);
  channel_->enqueue(channel_->music,
                    std::span(&segment, 1));  // the terminal bell does not wait, so neither does its record
}
