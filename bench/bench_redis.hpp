#ifndef LEAP_BENCH_BENCH_REDIS_HPP
#define LEAP_BENCH_BENCH_REDIS_HPP

#include <memory>
#include <string>

#include "child_process.hpp"

// A throwaway redis-server on a free loopback port for the instances of bot_bench, nothing saved
// to disk; stopped with the bench.
class BenchRedis {
 public:
  BenchRedis();  // throws when it does not answer PING within a few seconds
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_) + "/0"; }
  long resident_kb() const;

 private:
  int port_ = 0;
  std::unique_ptr<leap::testing::RunningProgram> process_;
};

#endif  // LEAP_BENCH_BENCH_REDIS_HPP
