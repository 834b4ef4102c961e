#ifndef LEAP_BOT_WORK_POOL_HPP
#define LEAP_BOT_WORK_POOL_HPP

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace leap_bot {

// A fixed number of threads and a queue of bounded length: work that does not fit is refused at
// once, so a flood of commands costs neither memory nor the answers already accepted.
class WorkPool {
 public:
  WorkPool(std::size_t workers, std::size_t queue_length);
  ~WorkPool();  // stop()
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // False when the queue is full or the pool is closed.
  bool try_submit(std::function<void()> job);

  // Refuses new jobs; those queued still run.
  void close();
  // Drops the jobs still queued, unrun; returns how many.
  std::size_t drop_queued();
  // Waits until nothing is queued or running; false if `limit` passed first.
  bool wait_idle(std::chrono::steady_clock::duration limit);
  // Closes, drops what is queued and joins the workers once their running jobs end.
  void stop();

  std::size_t queued() const;

 private:
  void work();

  const std::size_t queue_length_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  std::size_t running_ = 0;
  bool closed_ = false;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace leap_bot

#endif  // LEAP_BOT_WORK_POOL_HPP
