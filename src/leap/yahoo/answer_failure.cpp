#include "leap_detail/yahoo/answer_failure.hpp"

#include <leap/market_data.hpp>

#include "leap_detail/yahoo/failure_text.hpp"

namespace leap::yahoo {

void raise_for_answer(const HttpAnswer& answer, const std::optional<ReportedError>& reported,
                      std::optional<std::string_view> chart_symbol) {
  if (reported) {
    if (chart_symbol && reported->code == "Not Found") {
      throw NotFoundError("Ticker '" + std::string(*chart_symbol) + "' not found (" +
                          reported->description + ")");
    }
    throw FeedError(
        service_error(reported->description.empty() ? "no description" : reported->description));
  }
  if (answer.status == 200) return;
  if (answer.status == 401) throw FeedError(refused(answer));
  if (answer.status == 429) throw FeedError(throttled());
  throw FeedError(service_failure(answer.status));
}

bool worth_another_try(long status) {
  return status >= 500;
}

}  // namespace leap::yahoo
