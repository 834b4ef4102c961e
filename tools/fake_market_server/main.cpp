// fake_market_server SCENARIO.json [--port N]
// Serves the scenario on 127.0.0.1, prints its URL on the first line of standard output and
// runs until it gets SIGINT or SIGTERM.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "fake_market_server.hpp"

namespace {

int usage() {
  std::cerr << "usage: fake_market_server SCENARIO.json [--port N]\n"
               "  Serves market data in the shapes of Yahoo Finance on 127.0.0.1.\n"
               "  --port 0 (the default) takes a free port; the URL is printed on start.\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scenario_path;
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--port" && i + 1 < argc) {
      char* end = nullptr;
      const long value = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || value < 0 || value > 65535) return usage();
      port = static_cast<int>(value);
    } else if (argument == "--help" || argument == "-h") {
      usage();
      return 0;
    } else if (scenario_path.empty() && !argument.starts_with("--")) {
      scenario_path = argument;
    } else {
      return usage();
    }
  }
  if (scenario_path.empty()) return usage();

  // Every thread started from here on leaves these signals to sigwait below.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  try {
    fake_market::FakeMarketServer server(fake_market::load_scenario_file(scenario_path));
    server.start(port);
    std::cout << server.url() << std::endl;
    int received = 0;
    sigwait(&stop_signals, &received);
    server.stop();
  } catch (const std::exception& e) {
    std::cerr << "fake_market_server: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
