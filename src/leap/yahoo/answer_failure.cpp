/*
 * Turns an answer into the matching exception, or returns when its status is 200 and no error was
 * reported.
 */
#include "leap_detail/yahoo/answer_failure.hpp"

#include <leap/market_data.hpp>

#include "leap_detail/messages.hpp"
#include "leap_detail/yahoo/failure_text.hpp"

namespace leap::yahoo {

void raise_for_answer(const HttpAnswer& answer, const std::optional<ReportedError>& reported,
                      std::optional<std::string_view> chart_symbol) {
  // A reported error comes before the status, so one inside a 200 answer still throws.
  if (reported) {
    // Without a chart symbol, the same code ends in a plain FeedError.
    if (chart_symbol && reported->code == "Not Found") {
      throw NotFoundError(messages::ticker_not_found(*chart_symbol, reported->description));
    }
    throw FeedError(
        service_error(reported->description.empty() ? "no description" : reported->description));
  }
  if (answer.status == 200) return;
  if (answer.status == 401) throw FeedError(refused(answer));
  if (answer.status == 429) throw FeedError(messages::throttled());
  throw FeedError(messages::service_failure(answer.status));
}

bool worth_another_try(long status) {
  return status >= 500;
}

}  // namespace leap::yahoo
