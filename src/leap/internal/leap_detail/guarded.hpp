#ifndef LEAP_DETAIL_GUARDED_HPP
#define LEAP_DETAIL_GUARDED_HPP

#include <exception>
#include <leap/market_data.hpp>
#include <optional>
#include <string>

#include "leap_detail/call_deadline.hpp"

namespace leap {

// How a guarded span of market-data work ended when it failed.
struct SpanFailure {
  bool not_found = false;  // a NotFoundError; anything else is a feed failure
  std::string message;
  bool out_of_time = false;  // the call's deadline passed: nothing more is worth asking
  bool stopped = false;      // the caller stopped the call: nothing more is wanted
};

// Runs `work`, turning any failure into a value so that no market-data fault reaches a caller.
template <typename Work>
std::optional<SpanFailure> guarded(Work&& work) {
  try {
    work();
    return std::nullopt;
  } catch (const NotFoundError& e) {
    return SpanFailure{true, e.what()};
  } catch (const CallStopped& e) {
    return SpanFailure{false, e.what(), false, true};
  } catch (const CallTimeLimitPassed& e) {
    return SpanFailure{false, e.what(), true};
  } catch (const std::exception& e) {
    return SpanFailure{false, e.what()};
  } catch (...) {
    return SpanFailure{false, "unknown failure"};
  }
}

}  // namespace leap

#endif  // LEAP_DETAIL_GUARDED_HPP
