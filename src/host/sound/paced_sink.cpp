/*
 * Passes samples to the recorder, then sleeps until the clock has caught up with them, less the
 * lead.
 */
#include "host/sound/paced_sink.h"

#include <thread>
#include <utility>

#include "host/sound/synthesiser.h"

PacedSink::PacedSink(Recorder record, std::function<void()> on_finish, std::chrono::microseconds lead)
    : record_(std::move(record)), on_finish_(std::move(on_finish)), lead_(lead) {}

void PacedSink::write(std::span<const std::int16_t> samples) {
  if (!running_) {
    running_ = true;
    start_ = std::chrono::steady_clock::now();
    samples_ = 0;
  }
  if (record_) record_(samples);
  samples_ += static_cast<std::int64_t>(samples.size());
  // Reckoned from the run's start and total count, so that late wake-ups do not add up from block
  // to block.
  std::this_thread::sleep_until(start_ + std::chrono::microseconds(samples_ * 1'000'000 / sample_rate_hz) - lead_);
}

double PacedSink::rest() {
  running_ = false;
  if (on_finish_) on_finish_();
  return -1;
}
