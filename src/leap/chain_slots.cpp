/*
 * Counts free and used slots under one mutex, letting acquire sleep until release frees one.
 */
#include <leap/analysis.hpp>

namespace leap {

bool ChainSlots::acquire(const std::stop_token& stop, std::chrono::steady_clock::time_point until) {
  std::unique_lock lock(mutex_);
  // Fails on a stop or timeout only if no slot is free then.
  if (!freed_.wait_until(lock, stop, until, [&] { return free_ > 0; })) return false;
  --free_;
  ++used_;
  return true;
}

void ChainSlots::release() {
  {
    std::lock_guard lock(mutex_);
    ++free_;
    --used_;
  }
  freed_.notify_one();
}

int ChainSlots::in_use() const {
  std::lock_guard lock(mutex_);
  return used_;
}

}  // namespace leap
