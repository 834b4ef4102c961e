// fake_discord serve [--port N] [--key-file FILE] [--fault FAULT]...
//   Serves Discord's webhook and command endpoints on 127.0.0.1 and prints every message the bot
//   sends. Prints the API's URL and the application's public key on its first two lines. The
//   key pair's seed is kept in FILE (made when missing), so that `send` signs with the same key.
//   Each --fault answers the next webhook calls with a fault (see parse_fault), in order.
// fake_discord send --bot URL --api URL --key-file FILE COMMAND [NAME=VALUE...]
//   Signs one interaction of COMMAND (leap, leap-compare) and posts it to the bot's endpoint,
//   prints the answer and then the messages the bot sent for it.
#include <httplib.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_discord.hpp"

namespace {

using nlohmann::json;

// Returns the exit code for wrong usage, so callers can write `return usage()`; --help discards it
// and exits with 0.
int usage() {
  std::cerr << "usage: fake_discord serve [--port N] [--key-file FILE] [--fault FAULT]...\n"
               "       fake_discord send --bot URL --api URL --key-file FILE COMMAND "
               "[NAME=VALUE...]\n"
               "  A local stand-in for Discord: signs interactions for a bot and records the\n"
               "  messages it sends back. Options of /leap: symbol, strike, expiration,\n"
               "  contracts; of /leap-compare: symbol.\n"
               "  Each --fault answers the next webhook calls (edits and follow-ups of any\n"
               "  interaction), in the order given, then 200:\n"
               "    429[=SECONDS]  rate limited, asking for SECONDS (default 1)\n"
               "    NNN            another status from 400 to 599 (500, 503, 404...)\n"
               "    slow=MS        200 after MS milliseconds, the message kept when answered\n"
               "    late=MS        the message kept at once, its 200 sent after MS milliseconds\n"
               "  each with an optional :COUNT (default 1), e.g. --fault 429=2.5:3 --fault 500:2\n"
               "  --fault late=33000 (a client waiting 30 s sees no answer to a delivered edit).\n";
  return 2;
}

// Reads the first word, which drops the newline serve() writes after the seed. A missing or empty
// file gives nullopt; whether the word is a valid seed is left to the FakeDiscord constructor.
std::optional<std::string> read_seed(const std::string& path) {
  std::ifstream file(path);
  std::string seed;
  if (file >> seed) return seed;
  return std::nullopt;
}

// `file` is null without an attachment, else an object with "filename" and "bytes", the latter a
// size. serve() builds that object itself and send() gets it from /__calls. The closing std::endl
// flushes, so a message shows at once even through a pipe.
void print_message(const json& payload, const json* file) {
  std::cout << payload.value("content", "") << "\n";
  if (file) {
    std::cout << "[attached: " << (*file)["filename"].get<std::string>() << ", "
              << (*file)["bytes"].get<std::size_t>() << " bytes]\n";
  }
  std::cout << std::endl;
}

int serve(int port, const std::string& key_file,
          const std::vector<fake_discord::ScriptedReply>& faults) {
  // Blocked before any thread is started, since new threads inherit the mask. Otherwise a signal
  // could reach a server thread and end the process by its default action instead of waking
  // sigwait() below.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  std::optional<std::string> seed;
  if (!key_file.empty()) seed = read_seed(key_file);
  fake_discord::FakeDiscord discord(seed);
  // Written when the file gave no seed, so an existing key is kept. It has to come after the
  // constructor, which makes the seed.
  if (!key_file.empty() && !seed) {
    std::ofstream file(key_file, std::ios::trunc);
    file << discord.seed_hex() << "\n";
  }
  // Queued before the server starts, so the very first webhook call already meets the first fault.
  discord.script("", faults);
  discord.start(port);
  std::cout << discord.api_url() << "\n" << discord.public_key_hex() << std::endl;

  // Prints what arrives, until a stop signal.
  std::atomic<bool> stopping{false};
  // Works on a copy of the calls every 100 ms, so slow output does not hold up the server. `shown`
  // carries over between rounds, and each call is printed once.
  std::thread printer([&] {
    std::size_t shown = 0;
    while (!stopping) {
      const auto calls = discord.calls();
      for (; shown < calls.size(); ++shown) {
        const auto& call = calls[shown];
        std::cout << "-- " << call.method << " " << call.kind << " (answered " << call.status
                  << ")\n";
        if (call.kind == "commands") {
          std::cout << call.payload.dump(2) << "\n" << std::endl;
          continue;
        }
        json file;
        if (call.file)
          file = {{"filename", call.file->filename}, {"bytes", call.file->bytes.size()}};
        print_message(call.payload, call.file ? &file : nullptr);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  int received = 0;
  sigwait(&stop_signals, &received);
  // The printer is joined first, as it refers to `discord` and `stopping` of this function; it
  // notices the flag after at most its current round.
  stopping = true;
  printer.join();
  discord.stop();
  return 0;
}

int send(const std::string& bot, const std::string& api, const std::string& key_file,
         const std::string& command, const std::vector<std::string>& pairs) {
  const auto seed = read_seed(key_file);
  if (!seed) {
    std::cerr << "fake_discord: no key in " << key_file << " (start `fake_discord serve` first)\n";
    return 1;
  }
  // Never started: it signs and posts here, while the bot's messages reach the serving process
  // behind `api` and are fetched from there.
  fake_discord::FakeDiscord discord(seed);
  std::vector<fake_discord::CommandOption> options;
  for (const auto& pair : pairs) {
    // Splits at the first "=", so the value may contain more of them.
    const auto equals = pair.find('=');
    if (equals == std::string::npos) return usage();
    const std::string name = pair.substr(0, equals);
    const std::string value = pair.substr(equals + 1);
    try {
      // The type number has to agree with the JSON value: strike=450 becomes the number 450.0 with
      // type 10, contracts=2 the integer 2 with type 4, and other names stay strings.
      if (name == "strike") {
        options.push_back({name, std::stod(value), 10});
      } else if (name == "contracts") {
        options.push_back({name, std::stoll(value), 4});
      } else {
        options.push_back({name, value, 3});
      }
    } catch (const std::exception&) {
      std::cerr << "fake_discord: " << name << " needs a number\n";
      return 2;
    }
  }
  std::mt19937_64 random(std::random_device{}());
  // A fresh token for each run, because /__calls selects by token and the serving process may
  // still hold messages of earlier runs. Its characters are among those the webhook routes accept.
  const std::string token = "try-" + std::to_string(random());
  // Stays at 19 digits, from 1500000000000000000 to 1500000099999999999.
  const std::string id = std::to_string(1500000000000000000ULL + random() % 100000000000ULL);
  const auto sent = discord.send(
      bot, fake_discord::command_interaction(id, token, "1600000000000000001", command, options));
  std::cout << "HTTP " << sent.status << " " << sent.body << "\n" << std::endl;
  // Type 5 is the deferred answer, after which messages follow. Any other 200 is already the whole
  // answer and ends with 0; another status, or 0 for no answer, ends with 1.
  if (sent.status != 200 || json::parse(sent.body, nullptr, false).value("type", 0) != 5) {
    return sent.status == 200 ? 0 : 1;
  }
  // Deferred: the messages come through the webhook; shown once none came for a second after
  // an accepted one (a refused call, such as a scripted fault, is followed by its retry).
  const auto scheme_end = api.find("://");
  // Keeps the host and port and drops the path, because /__calls sits at the root and not under
  // /api/v10.
  const auto path_start = api.find('/', scheme_end + 3);
  httplib::Client client(api.substr(0, path_start));
  std::size_t shown = 0;
  bool last_accepted = false;
  auto last_news = std::chrono::steady_clock::now();
  // Fixed once and not moved by new messages, so the wait ends after about a minute even if they
  // keep coming.
  const auto give_up = last_news + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < give_up) {
    const auto result = client.Get("/__calls?token=" + token);
    // A failed request or an unreadable answer counts as no news, and the next round asks again.
    const json calls = result ? json::parse(result->body, nullptr, false) : json::array();
    for (; calls.is_array() && shown < calls.size(); ++shown) {
      const auto& call = calls[shown];
      const int status = call.value("status", 0);
      last_accepted = status >= 200 && status < 300;
      if (last_accepted) {
        const json* file = call.contains("file") ? &call["file"] : nullptr;
        print_message(call["payload"], file);
      } else {
        std::cout << "[" << call.value("kind", "") << " answered " << status << "]\n" << std::endl;
      }
      last_news = std::chrono::steady_clock::now();
    }
    // Silence counts from the last call seen, and not while that call was refused. With a 429 at 0
    // s and its retry accepted at 2.5 s, this returns shortly after 3.5 s.
    if (last_accepted && std::chrono::steady_clock::now() - last_news > std::chrono::seconds(1)) {
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::cerr << "fake_discord: " << (shown ? "no more messages" : "no message came") << "\n";
  // Reached at the time limit. Refused calls count as shown too, so they also give 0.
  return shown ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Skips the program name, and copes with an argc of 0, where there is none to skip.
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (arguments.empty()) return usage();
  if (arguments[0] == "--help") return usage(), 0;
  std::map<std::string, std::string> flags;
  std::vector<std::string> faults;
  std::vector<std::string> rest;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--help") return usage(), 0;
    // Collected in a list because the flag may be repeated and its order matters; the map below
    // keeps the last value of a flag. A flag in last place has no value and falls through to
    // `rest`, which makes `serve` print the usage.
    if (arguments[i] == "--fault" && i + 1 < arguments.size()) {
      faults.push_back(arguments[++i]);
    } else if (arguments[i].starts_with("--") && i + 1 < arguments.size()) {
      flags[arguments[i]] = arguments[i + 1];
      ++i;
    } else {
      rest.push_back(arguments[i]);
    }
  }
  try {
    if (arguments[0] == "serve" && rest.empty()) {
      std::vector<fake_discord::ScriptedReply> replies;
      // Parsed before serve() runs, so a malformed fault ends with its message and exit code 1
      // before a key file is written or a port opened.
      for (const auto& fault : faults) {
        const auto parsed = fake_discord::parse_fault(fault);
        replies.insert(replies.end(), parsed.begin(), parsed.end());
      }
      // A missing --key-file reads as an empty string, which serve() takes as no file: the key
      // pair is then new for this run.
      return serve(flags.count("--port") ? std::stoi(flags["--port"]) : 0, flags["--key-file"],
                   replies);
    }
    if (arguments[0] == "send" && faults.empty() && !rest.empty() && flags.count("--bot") &&
        flags.count("--api") && flags.count("--key-file")) {
      return send(flags["--bot"], flags["--api"], flags["--key-file"], rest[0],
                  std::vector<std::string>(rest.begin() + 1, rest.end()));
    }
  } catch (const std::exception& e) {
    std::cerr << "fake_discord: " << e.what() << "\n";
    return 1;
  }
  return usage();
}
