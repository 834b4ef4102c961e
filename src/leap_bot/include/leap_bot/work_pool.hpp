#ifndef LEAP_BOT_WORK_POOL_HPP
#define LEAP_BOT_WORK_POOL_HPP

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

  // False when the queue is full or the pool is stopping.
  bool try_submit(std::function<void()> job);

  // Runs what is queued, then joins the workers. Jobs submitted after it are refused.
  void stop();

  std::size_t queued() const;

 private:
  void work();

  const std::size_t queue_length_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace leap_bot

#endif  // LEAP_BOT_WORK_POOL_HPP
