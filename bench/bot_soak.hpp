#ifndef LEAP_BENCH_BOT_SOAK_HPP
#define LEAP_BENCH_BOT_SOAK_HPP

// leap-bot kept busy for minutes: `per_second` signed commands a second of setups that are all
// distinct (so its caches fill), printing its resident memory each minute. Returns the exit
// status of bot_bench.
int run_soak(int per_second, int minutes);

#endif  // LEAP_BENCH_BOT_SOAK_HPP
