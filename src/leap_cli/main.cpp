// leap-cli: the terminal front end. Lists the LEAP references of a symbol, evaluates one long
// call, or compares the calls of every LEAP expiration; prints texts or one JSON object.
#include <exception>
#include <fstream>
#include <iostream>
#include <leap/analysis.hpp>
#include <leap/figures.hpp>
#include <leap/leap.hpp>
#include <leap/quote_text.hpp>
#include <leap_chart/leap_chart.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "arguments.hpp"
#include "json_output.hpp"
#include "terminal_text.hpp"

namespace {

// The options' help; the rate and the stock-like delta come from the model's constants.
std::string options_help() {
  return "\n"
         "--analysis   after the report, the position under the model of the chart "
         "(Black-Scholes,\n"
         "             r " +
         leap::risk_free_rate_text(leap::Notation::terminal) +
         ", IV held): delta in shares, theta per day, vega per IV point,\n"
         "             probability of profit at expiry, model value against the premium.\n"
         "--compare    every call of every LEAP expiration with a strike from 0.5 to 1.5 times "
         "the\n"
         "             stock price, one contract each: premium, delta, extrinsic value per month,\n"
         "             move to breakeven, probability of profit, open interest and the spread\n"
         "             (ask - bid, percent of the premium); the call of lowest extrinsic value\n"
         "             per month among those of delta " +
         leap::stock_like_delta_text() +
         " or more is marked with '*'.\n"
         "--json       one JSON object instead of the texts (same exit status):\n"
         "               {symbol, current_price, error, setup, references, analysis}, or with\n"
         "               --compare {symbol, current_price, message, rows}; absent parts are null.\n"
         "--dividend-yield PCT\n"
         "             continuous dividend yield in percent a year for the analysis (default 0).\n"
         "\n"
         "Market data comes from Yahoo Finance, or from the server named by LEAP_MARKET_DATA_URL.\n"
         "Exit status: 0 on success (a comparison with some rows included), 1 when the result\n"
         "is an error or the output could not be written, 2 for a usage error.\n";
}

// What follows the usage line; the limits come from the core, so the help says what
// evaluate_leap accepts.
std::string help_text() {
  return "\nWithout a strike: lists every LEAP expiration of SYMBOL (" +
         std::to_string(leap::MIN_LEAP_DTE) +
         " days or more) with its\n"
         "at-the-money call. With one: evaluates buying CONTRACTS (" +
         std::to_string(leap::MIN_CONTRACTS) + " to " + std::to_string(leap::MAX_CONTRACTS) +
         ", default 1) calls of\n"
         "that strike (per share) and expiration; --chart FILE also writes its profit/loss chart\n"
         "there as a PNG image.\n" +
         options_help();
}

// Each text ends in a line feed; an empty line separates two texts. The symbol as typed may
// hold control characters: they are written as escapes.
void print_texts(const std::vector<std::string>& texts, std::string_view symbol) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) std::cout << '\n';
    std::cout << leap_cli::with_printable_symbol(texts[i], symbol) << '\n';
  }
  std::cout.flush();
}

int status_of(const std::string& error) {
  return error.empty() ? 0 : 1;
}

void print_json(const nlohmann::ordered_json& value) {
  std::cout << leap_cli::json_text(value) << '\n';
  std::cout.flush();
}

// The report's texts, then what its quotes do not support, if anything.
std::vector<std::string> report_texts(const leap::LeapResult& result) {
  auto texts = leap::format_leap_result(result);
  if (auto quotes = leap::quotes_text(result); !quotes.empty()) texts.push_back(std::move(quotes));
  return texts;
}

int report(const leap::LeapResult& result) {
  print_texts(report_texts(result), result.symbol);
  return status_of(result.error);
}

int list(const leap_cli::ListReferences& request) {
  const auto result = leap::list_leap_expirations(request.symbol);
  if (!request.json) return report(result);
  print_json(leap_cli::result_json(result, std::nullopt));
  return status_of(result.error);
}

// A partial comparison is still an answer: the status says only whether any row came back.
int compare(const leap_cli::CompareLeaps& request) {
  leap::CompareOptions options;
  options.analysis.dividend_yield = request.dividend_yield;
  leap::LeapComparison comparison;
  try {
    comparison = leap::compare_leaps(request.symbol, options);
  } catch (const std::exception& e) {
    // Such as no thread to be had: still one answer in the form asked for.
    std::cerr << "leap-cli: " << e.what() << "\n";
    comparison = {};
    comparison.symbol = request.symbol;
    comparison.message = leap::DATA_UNAVAILABLE;
  }
  if (request.json) {
    print_json(leap_cli::comparison_json(comparison));
  } else {
    std::vector<std::string> texts{leap::format_comparison(comparison)};
    if (auto quotes = leap::quotes_text(comparison); !quotes.empty()) {
      texts.push_back(std::move(quotes));
    }
    print_texts(texts, comparison.symbol);
  }
  return comparison.rows.empty() ? 1 : 0;
}

// The report (or JSON), the analysis block when asked for, and the chart of an evaluated
// contract; a result with an error has none to write.
int evaluate(const leap_cli::EvaluateContract& request) {
  const auto result =
      leap::evaluate_leap(request.symbol, request.strike, request.expiration, request.contracts);
  std::optional<leap::PositionAnalysis> analysis;
  if (result.setup) analysis = leap::analyze_setup(*result.setup, {request.dividend_yield});
  const int status = status_of(result.error);
  if (request.json) {
    print_json(leap_cli::result_json(result, analysis));
  } else {
    auto texts = report_texts(result);
    if (request.analysis && analysis) {
      texts.push_back(leap::format_position_analysis(*result.setup, *analysis));
    }
    print_texts(texts, result.symbol);
  }
  if (request.chart_file.empty() || !result.setup) return status;
  const auto png = leap_chart::build_profit_chart(*result.setup);
  std::ofstream file(request.chart_file, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  file.close();
  if (!file) {
    std::cerr << "leap-cli: could not write the chart to '" << request.chart_file << "'\n";
    return 1;
  }
  return status;
}

// Whatever was printed must have reached standard output: a full disk, a closed stdout or a
// short write is a failure, not a success with lost output.
int checked_output(int status) {
  if (std::cout.flush()) return status;
  std::cerr << "leap-cli: could not write to standard output\n";
  return 1;
}

int run(const leap_cli::Command& command) {
  try {
    return std::visit(
        [](const auto& chosen) -> int {
          using Chosen = std::decay_t<decltype(chosen)>;
          if constexpr (std::is_same_v<Chosen, leap_cli::ShowHelp>) {
            std::cout << leap_cli::USAGE << help_text();
            return 0;
          } else if constexpr (std::is_same_v<Chosen, leap_cli::UsageError>) {
            std::cerr << "leap-cli: " << chosen.problem << "\n" << leap_cli::USAGE;
            return 2;
          } else if constexpr (std::is_same_v<Chosen, leap_cli::ListReferences>) {
            return list(chosen);
          } else if constexpr (std::is_same_v<Chosen, leap_cli::CompareLeaps>) {
            return compare(chosen);
          } else {
            return evaluate(chosen);
          }
        },
        command);
  } catch (const std::exception& e) {
    std::cerr << "leap-cli: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return checked_output(run(leap_cli::parse_arguments(arguments)));
}
