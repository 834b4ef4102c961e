/*
 * Runs jobs on a fixed set of threads fed from a bounded queue; a full or closed pool refuses a
 * job instead of blocking the caller. One mutex guards the queue, the flags and the count of
 * running jobs, with one condition to wake workers and one for those waiting for idleness. Closing
 * only ends the intake and lets queued jobs run, while stopping drops them and waits for the
 * running ones.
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
    if (closed_ || queue_.size() >= queue_length_) return false;
    queue_.push_back(std::move(job));
  }
  changed_.notify_one();
  return true;
}

void WorkPool::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
}

std::size_t WorkPool::drop_queued() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(queue_);
    // With no job running, no worker would finish and wake wait_idle.
    if (running_ == 0) idle_.notify_all();
  }
  return dropped.size();  // destroyed outside the lock: a job's captures may take locks
}

bool WorkPool::wait_idle(std::chrono::steady_clock::duration limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [this] { return queue_.empty() && running_ == 0; });
}

// Must not be called from a job: the worker would have to join itself. A later call finds no
// threads and returns.
void WorkPool::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && threads_.empty()) return;
    closed_ = true;
    stopping_ = true;
  }
  drop_queued();
  changed_.notify_all();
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
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      // Raised under the same lock as the pop, so wait_idle never sees an empty queue while a job
      // is in hand.
      ++running_;
    }
    // An exception that leaves a job ends the process, so jobs handle their own.
    job();
    // Captures are destroyed before the job counts as finished, and outside the lock.
    job = nullptr;
    std::lock_guard lock(mutex_);
    if (--running_ == 0 && queue_.empty()) idle_.notify_all();
  }
}

}  // namespace leap_bot
