#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// A playback stream's queue inside PulseAudio 16, as the server keeps it: the blocks written, by
// position. libpulse hands a write over in blocks of at most `client_block_samples`; a block written
// over another replaces what it covers. A write that starts at or after a block's start and ends inside
// it leaves the block's rest in place, but that rest plays from the block's own start: the head of the
// block sounds again after the write. The fault lies in the queue, so a sink that takes back what it
// has read and reads it again hears it too. A write that starts before a block and ends inside it cuts
// the block's head off as it should.
class ServerBlockQueue {
 public:
  // What a mempool slot holds (64 KiB less the block's header), in samples of 16 bits.
  static constexpr std::int64_t client_block_samples = 65472 / 2;

  // False for a server without the fault: a write's rest of a block plays on where it was.
  bool replays_heads = true;

  void write(std::int64_t from, std::span<const std::int16_t> samples);
  // What the sink reads at `position`: silence where nothing is written.
  std::int16_t sample_at(std::int64_t position) const;
  // Blocks wholly before `position` are dropped: the sink has played them.
  void forget_before(std::int64_t position);
  std::int64_t end() const;

 private:
  struct Block {
    std::int64_t at;
    std::int64_t length;
    std::shared_ptr<const std::vector<std::int16_t>> memory;
    std::int64_t offset;  // where the block's first sample lies in `memory`
  };
  void push(std::int64_t from, std::span<const std::int16_t> samples);

  std::vector<Block> blocks_;  // by position, none overlapping
};
