#include "leap/default_client.hpp"

namespace leap {
namespace {

constexpr const char* kNoClient = "no market-data client is set";

class UnsetFeed final : public TickerFeed {
 public:
  std::optional<double> fetch_last_price() override { throw FeedError(kNoClient); }
  std::vector<DailyBar> fetch_daily_closes(std::string_view) override {
    throw FeedError(kNoClient);
  }
  std::vector<std::string> fetch_expirations() override { throw FeedError(kNoClient); }
  std::vector<ChainRow> fetch_calls(std::string_view) override { throw FeedError(kNoClient); }
};

class UnsetClient final : public MarketDataClient {
 public:
  std::unique_ptr<TickerFeed> open_feed(std::string_view) override {
    return std::make_unique<UnsetFeed>();
  }
};

}  // namespace

std::shared_ptr<MarketDataClient> make_default_client() {
  return std::make_shared<UnsetClient>();
}

}  // namespace leap
