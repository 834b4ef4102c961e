#include "leap_detail/default_client.hpp"

#include <leap/yahoo.hpp>

namespace leap {

// Yahoo Finance, or the server named by LEAP_MARKET_DATA_URL.
std::shared_ptr<MarketDataClient> make_default_client() {
  return std::make_shared<YahooFinanceClient>();
}

}  // namespace leap
