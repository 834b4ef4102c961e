#include "leap_bot/answers.hpp"

#include <leap/quote_text.hpp>
#include <leap_chart/leap_chart.hpp>
#include <semaphore>

#include "leap_bot/comparison_answer.hpp"

namespace leap_bot {
namespace {

// Charts drawn at once. Each holds about 19 MB while it is drawn (its canvas and the pixels for
// the PNG), so this bounds what the workers hold together. Three keep up with 100 commands a
// second on a busy machine, where two fell behind.
constexpr std::ptrdiff_t kChartsAtOnce = 3;
std::counting_semaphore<kChartsAtOnce> chart_slots(kChartsAtOnce);

std::vector<std::uint8_t> drawn_chart(const leap::LeapSetup& setup) {
  chart_slots.acquire();
  struct Release {
    ~Release() { chart_slots.release(); }
  } release;
  return leap_chart::build_profit_chart(setup);
}

}  // namespace

Answer answer_of_result(const leap::LeapResult& result) {
  Answer answer;
  for (auto& text : leap::format_leap_result(result)) answer.push_back({std::move(text), {}});
  if (result.error.empty() && result.setup && !answer.empty()) {
    const auto png = drawn_chart(*result.setup);
    answer.front().attachment =
        Attachment{result.setup->symbol + "-leap-profit-chart.png", "image/png", png};
  }
  // What the quotes do not support, as a message of its own after the report's.
  if (auto quotes = leap::quotes_text(result); !quotes.empty()) {
    answer.push_back({std::move(quotes), {}});
  }
  return answer;
}

Answer answer_request(const CommandRequest& request, std::stop_token stop) {
  if (const auto* listing = std::get_if<ListingRequest>(&request)) {
    return answer_of_result(leap::list_leap_expirations(listing->symbol));
  }
  if (const auto* evaluation = std::get_if<EvaluationRequest>(&request)) {
    return answer_of_result(leap::evaluate_leap(evaluation->symbol, evaluation->strike,
                                                evaluation->expiration, evaluation->contracts));
  }
  return answer_comparison(std::get<ComparisonRequest>(request).symbol, std::move(stop));
}

}  // namespace leap_bot
