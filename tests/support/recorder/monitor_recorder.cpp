// Records a sound server's source (a sink's monitor) into a raw file of 16-bit mono samples at 48 kHz,
// and beside it the wall-clock moment of the samples: every read adds a line "sample seconds", the
// sample's index in the file and the CLOCK_REALTIME moment it was heard, by the recording stream's own
// latency report. A click in the file can so be put against the clock that the program shows.
//   usage: monitor_recorder SOURCE RAW_FILE TIMES_FILE     (ends on SIGINT or SIGTERM)
#include <pulse/pulseaudio.h>
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {
volatile sig_atomic_t stop = 0;
void on_signal(int) { stop = 1; }

double realtime_now() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Recording {
  std::FILE* raw = nullptr;
  std::FILE* times = nullptr;
  long long samples = 0;
  bool failed = false;
};

void on_read(pa_stream* stream, size_t, void* data) {
  auto& r = *static_cast<Recording*>(data);
  const void* chunk = nullptr;
  size_t bytes = 0;
  while (pa_stream_readable_size(stream) > 0) {
    if (pa_stream_peek(stream, &chunk, &bytes) < 0) {
      r.failed = true;
      return;
    }
    if (bytes == 0) break;
    const long long count = static_cast<long long>(bytes / 2);
    if (chunk) {
      std::fwrite(chunk, 1, bytes, r.raw);
    } else {
      static const short zeros[4800] = {};
      for (long long left = count; left > 0; left -= 4800) std::fwrite(zeros, 2, left < 4800 ? left : 4800, r.raw);
    }
    pa_stream_drop(stream);
    r.samples += count;
    // The stream's time is the moment of the newest sample captured; what was read ends before it by
    // what still waits in the buffers.
    pa_usec_t captured = 0;
    if (pa_stream_get_time(stream, &captured) == 0) {
      const double newest = static_cast<double>(captured) * 1e-6;
      const double read_end = static_cast<double>(r.samples) / 48000.0;
      std::fprintf(r.times, "%lld %.6f\n", r.samples, realtime_now() - (newest - read_end));
    }
  }
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: monitor_recorder SOURCE RAW_FILE TIMES_FILE\n");
    return 2;
  }
  Recording r;
  r.raw = std::fopen(argv[2], "wb");
  r.times = std::fopen(argv[3], "w");
  if (!r.raw || !r.times) return 1;
  signal(SIGINT, on_signal);
  signal(SIGTERM, on_signal);
  pa_mainloop* loop = pa_mainloop_new();
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "monitor recorder");
  if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return 1;
  while (pa_context_get_state(context) != PA_CONTEXT_READY) {
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) || pa_mainloop_iterate(loop, 1, nullptr) < 0) {
      std::fprintf(stderr, "monitor_recorder: no server\n");
      return 1;
    }
  }
  const pa_sample_spec format{PA_SAMPLE_S16LE, 48000, 1};
  pa_stream* stream = pa_stream_new(context, "recorder", &format, nullptr);
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.fragsize = 960;  // 10 ms
  pa_stream_set_read_callback(stream, on_read, &r);
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                                    PA_STREAM_AUTO_TIMING_UPDATE);
  if (pa_stream_connect_record(stream, argv[1], &attr, flags) < 0) return 1;
  while (!stop && !r.failed && PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
    if (pa_mainloop_iterate(loop, 1, nullptr) < 0) break;
  }
  std::fflush(r.raw);
  std::fflush(r.times);
  return r.failed ? 1 : 0;
}
