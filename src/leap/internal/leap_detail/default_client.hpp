#ifndef LEAP_DETAIL_DEFAULT_CLIENT_HPP
#define LEAP_DETAIL_DEFAULT_CLIENT_HPP

#include <leap/market_data.hpp>
#include <memory>

namespace leap {

// The client used until a front end installs its own.
std::shared_ptr<MarketDataClient> make_default_client();

}  // namespace leap

#endif  // LEAP_DETAIL_DEFAULT_CLIENT_HPP
