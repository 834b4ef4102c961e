/*
 * Collects what the "leap" logger writes, so that a failure can carry the messages logged on its
 * way. The sink hands each message to the recorder that is current on the logging thread;
 * recorders nest like a stack, each putting the one before back when it ends.
 */
#include "leap_desktop/logged_causes.hpp"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>

namespace leap_desktop {
namespace {

// One pointer per thread: a message reaches only a recorder made on the thread that logged it.
thread_local std::vector<std::string>* recording = nullptr;

// Hands each message to the recorder of the thread that logs it, if there is one.
class CauseSink final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
 protected:
  void sink_it_(const spdlog::details::log_msg& message) override {
    if (recording != nullptr)
      recording->emplace_back(message.payload.data(), message.payload.size());
  }
  void flush_() override {}
};

}  // namespace

void record_logged_causes() {
  // Calling this again changes nothing; a second copy of the sink would record each message twice.
  static std::once_flag once;
  std::call_once(once, [] {
    // Never destroyed: detached workers may log while the program exits.
    static auto* sink = new std::shared_ptr<CauseSink>(std::make_shared<CauseSink>());
    if (auto logger = spdlog::get("leap")) {
      logger->sinks().push_back(*sink);
      return;
    }
    auto logger = std::make_shared<spdlog::logger>(
        "leap", spdlog::sinks_init_list{std::make_shared<spdlog::sinks::stderr_sink_mt>(), *sink});
    spdlog::register_logger(logger);
  });
}

CauseRecorder::CauseRecorder() : outer_(recording) {
  recording = &causes_;
}

CauseRecorder::~CauseRecorder() {
  recording = outer_;
}

std::vector<std::string> CauseRecorder::take() {
  // Leaves an empty list behind, so the recorder can go on collecting.
  return std::exchange(causes_, {});
}

std::vector<std::string> causes_of(const std::exception_ptr& error) {
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const LoggedFailure& failure) {
    return failure.causes();
  } catch (...) {
    return {};
  }
}

}  // namespace leap_desktop
