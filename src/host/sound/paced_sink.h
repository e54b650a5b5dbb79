#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>

#include "host/sound/sink.h"

// Takes samples at the pace of the steady clock, at most `lead` ahead of it, and hands them to a
// recorder, if any.
class PacedSink : public AudioSink {
 public:
  using Recorder = std::function<void(std::span<const std::int16_t>)>;
  explicit PacedSink(Recorder record = {}, std::function<void()> on_finish = {}, std::chrono::microseconds lead = {});
  void write(std::span<const std::int16_t> samples) override;
  double rest() override;

 private:
  Recorder record_;
  std::function<void()> on_finish_;
  std::chrono::microseconds lead_;
  bool running_ = false;
  std::chrono::steady_clock::time_point start_;
  std::int64_t samples_ = 0;
};
