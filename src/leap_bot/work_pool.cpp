/*
 * Runs submitted jobs on fixed threads that share one queue, with mutex_ guarding the queue and
 * the stopping flag.
 */
#include "leap_bot/work_pool.hpp"

namespace leap_bot {

WorkPool::WorkPool(std::size_t workers, std::size_t queue_length) : queue_length_(queue_length) {
  threads_.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

WorkPool::~WorkPool() {
  stop();
}

bool WorkPool::try_submit(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    // Only waiting jobs count towards the limit; those already running have left the queue.
    if (stopping_ || queue_.size() >= queue_length_) return false;
    queue_.push_back(std::move(job));
  }
  changed_.notify_one();
  return true;
}

void WorkPool::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && threads_.empty()) return;
    stopping_ = true;
  }
  changed_.notify_all();
  // Joined without the lock, which workers need to drain the queue. A job must not call stop(), as
  // its thread would join itself.
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  threads_.clear();
}

std::size_t WorkPool::queued() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void WorkPool::work() {
  while (true) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing left
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs unlocked, so other workers and submitters go on meanwhile.
    job();
  }
}

}  // namespace leap_bot
