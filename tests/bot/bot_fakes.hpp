/*
 * Lets bot tests run without real waiting, a network or log output. The transport can be given the
 * clock and move it on during a send, so one call both records a request and uses up fake time.
 * Each fake guards its state with its own mutex and hands out copies, so a test can look while
 * other threads work. Log capture instead swaps the process-wide default logger for as long as it
 * lives.
 */
#ifndef LEAP_TESTS_BOT_BOT_FAKES_HPP
#define LEAP_TESTS_BOT_BOT_FAKES_HPP

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "leap_bot/clock.hpp"
#include "leap_bot/webhook.hpp"

namespace leap_bot::testing {

// Time that moves only when told to, or by what a sleeper asked for.
class FakeClock final : public Clock {
 public:
  FakeClock() : wall_(std::chrono::system_clock::now()) {}
  TimePoint now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  std::chrono::system_clock::time_point wall_now() const override {
    std::lock_guard lock(mutex_);
    return wall_;
  }
  // Returns at once: a 5 s sleep from 1000 h leaves now() at 1000 h + 5 s. It repeats the steps of
  // advance() because calling it here would lock the non-recursive mutex_ twice.
  bool sleep_for(Duration duration) override {
    std::lock_guard lock(mutex_);
    slept_.push_back(duration);
    now_ += duration;
    wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(duration);
    return true;
  }
  void advance(Duration duration) {
    std::lock_guard lock(mutex_);
    now_ += duration;
    wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(duration);
  }
  std::vector<Duration> slept() const {
    std::lock_guard lock(mutex_);
    return slept_;
  }

 private:
  mutable std::mutex mutex_;
  TimePoint now_{std::chrono::hours(1000)};
  std::chrono::system_clock::time_point wall_;
  std::vector<Duration> slept_;
};

// Records each webhook request and answers from a script (then 200). `cost` moves the clock on
// per request, as a slow webhook would.
class FakeTransport final : public WebhookTransport {
 public:
  struct Sent {
    std::string method;
    std::string url;
    std::string payload_json;
    bool has_attachment = false;
    std::chrono::milliseconds answer_wait{};
  };
  explicit FakeTransport(FakeClock* clock = nullptr) : clock_(clock) {}
  WebhookReply send(const WebhookRequest& request) override {
    std::lock_guard lock(mutex_);
    sent_.push_back({request.method, request.url, request.payload_json,
                     request.attachment != nullptr, request.answer_wait});
    // Takes the clock's lock while holding mutex_; the clock never calls back, so the order cannot
    // reverse.
    if (clock_) clock_->advance(cost);
    // With two replies scripted, the third send gets this 200.
    if (script_.empty()) return {200, "{}", std::nullopt};
    auto reply = script_.front();
    script_.pop_front();
    return reply;
  }
  // Appends, so replies from an earlier call are used first.
  void script(std::vector<WebhookReply> replies) {
    std::lock_guard lock(mutex_);
    script_.insert(script_.end(), replies.begin(), replies.end());
  }
  std::vector<Sent> sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
  }
  // Read under mutex_ but set without it, so set it before other threads send.
  Clock::Duration cost{};

 private:
  // Not owned, so it must outlive the transport; null leaves time alone.
  FakeClock* clock_;
  mutable std::mutex mutex_;
  std::deque<WebhookReply> script_;
  std::vector<Sent> sent_;
};

// Makes the default logger keep what it logs, as "level: message".
class DefaultLogCapture {
 public:
  DefaultLogCapture()
      : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(1000)),
        previous_(spdlog::default_logger()) {
    auto logger = std::make_shared<spdlog::logger>("bot-test", sink_);
    logger->set_pattern("%l: %v");
    spdlog::set_default_logger(logger);
  }
  // Captures that overlap must end in reverse order, or a finished one's logger becomes the
  // default again.
  ~DefaultLogCapture() { spdlog::set_default_logger(previous_); }
  std::string all() {
    std::string text;
    // Formatted lines already end in a newline, so none is added; beyond 1000 messages the oldest
    // are gone.
    for (const auto& line : sink_->last_formatted()) text += line;
    return text;
  }

 private:
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
  std::shared_ptr<spdlog::logger> previous_;
};

}  // namespace leap_bot::testing

#endif  // LEAP_TESTS_BOT_BOT_FAKES_HPP
