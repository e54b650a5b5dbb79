/*
 * Holds written samples as sorted blocks that never overlap: a write is split and pushed over what
 * lies there, cutting older blocks, and a read looks up the block at its position.
 */
#include "support/server_block_queue.h"

#include <algorithm>

void ServerBlockQueue::write(std::int64_t from, std::span<const std::int16_t> samples) {
  for (std::size_t at = 0; at < samples.size(); at += client_block_samples) {
    const std::size_t count = std::min<std::size_t>(client_block_samples, samples.size() - at);
    push(from + static_cast<std::int64_t>(at), samples.subspan(at, count));
  }
}

void ServerBlockQueue::push(std::int64_t from, std::span<const std::int16_t> samples) {
  const std::int64_t to = from + std::ssize(samples);
  std::vector<Block> kept;
  for (const Block& b : blocks_) {
    const std::int64_t end = b.at + b.length;
    if (end <= from || b.at >= to) {
      kept.push_back(b);
      continue;
    }
    if (b.at < from) kept.push_back({b.at, from - b.at, b.memory, b.offset});
    if (end > to) {
      // A block over 0 to 100, cut by a write over 20 to 50, keeps its rest at 50; with the fault
      // that rest begins again at the block's sample 0, without it at sample 50.
      const bool replayed = replays_heads && b.at <= from;
      kept.push_back({to, end - to, b.memory, replayed ? b.offset : b.offset + (to - b.at)});
    }
  }
  kept.push_back(
      {from, to - from, std::make_shared<const std::vector<std::int16_t>>(samples.begin(), samples.end()), 0});
  std::ranges::sort(kept, {}, &Block::at);
  blocks_ = std::move(kept);
}

std::int16_t ServerBlockQueue::sample_at(std::int64_t position) const {
  // As blocks do not overlap, only the last one starting at or before the position can hold it.
  const auto after = std::ranges::upper_bound(blocks_, position, {}, &Block::at);
  if (after == blocks_.begin()) return 0;
  const Block& b = *std::prev(after);
  if (position >= b.at + b.length) return 0;
  return (*b.memory)[static_cast<std::size_t>(b.offset + position - b.at)];
}

// A block that reaches past the position stays whole, its earlier part included.
void ServerBlockQueue::forget_before(std::int64_t position) {
  std::erase_if(blocks_, [&](const Block& b) { return b.at + b.length <= position; });
}

std::int64_t ServerBlockQueue::end() const { return blocks_.empty() ? 0 : blocks_.back().at + blocks_.back().length; }
