#ifndef LEAP_TESTS_LOG_CAPTURE_HPP
#define LEAP_TESTS_LOG_CAPTURE_HPP

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <string>
#include <vector>

namespace leap::testing {

// Registers the "leap" logger with a sink that keeps what was logged, as "level: message".
class LogCapture {
 public:
  LogCapture() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(1000)) {
    spdlog::drop("leap");
    auto logger = std::make_shared<spdlog::logger>("leap", sink_);
    logger->set_pattern("%l: %v");
    spdlog::register_logger(logger);
  }
  ~LogCapture() { spdlog::drop("leap"); }

  std::vector<std::string> lines() {
    auto lines = sink_->last_formatted();
    for (auto& line : lines) {
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    }
    return lines;
  }

 private:
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

}  // namespace leap::testing

#endif  // LEAP_TESTS_LOG_CAPTURE_HPP
