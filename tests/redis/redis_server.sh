#!/usr/bin/env bash
# A throwaway redis-server on a free loopback port, for the tests that share one (a CTest
# fixture): nothing saved to disk, no config file.
#   redis_server.sh start DIR REDIS_SERVER   writes DIR/port and DIR/pid once it answers PING
#   redis_server.sh stop DIR                 ends it
set -euo pipefail

answers_ping() {
  (
    exec 3<>"/dev/tcp/127.0.0.1/$1" || exit 1
    printf 'PING\r\n' >&3
    read -r -t 1 line <&3 || exit 1
    [[ $line == +PONG* ]]
  ) 2>/dev/null
}

# Running, and not a zombie waiting for its reaper.
alive() {
  [[ -r /proc/$1/stat ]] || return 1
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1) || return 1
  [[ -n $state && $state != Z ]]
}

start() {
  local dir=$1 server=$2
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)  # redis-server reads --logfile after it has moved into --dir
  stop "$dir"              # one left by an interrupted run
  rm -f "$dir/redis.log"
  # A random port, another when it is taken: redis-server exits when it cannot bind.
  for _ in $(seq 20); do
    local port=$((20000 + RANDOM % 40000))
    "$server" --port "$port" --bind 127.0.0.1 --save "" --appendonly no --daemonize no \
      --dir "$dir" --logfile "$dir/redis.log" </dev/null >/dev/null 2>&1 &
    local pid=$!
    for _ in $(seq 100); do
      if ! alive "$pid"; then break; fi
      if answers_ping "$port"; then
        echo "$pid" >"$dir/pid"
        echo "$port" >"$dir/port"
        echo "redis-server $pid on 127.0.0.1:$port"
        return 0
      fi
      sleep 0.05
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  echo "redis-server did not start; its log:" >&2
  cat "$dir/redis.log" >&2 || true
  return 1
}

stop() {
  local dir=$1
  [[ -f $dir/pid ]] || return 0
  local pid
  pid=$(cat "$dir/pid")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 100); do
    alive "$pid" || break
    sleep 0.05
  done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$dir/pid" "$dir/port"
}

case ${1:-} in
  start) start "$2" "$3" ;;
  stop) stop "$2" ;;
  *)
    echo "usage: $0 start DIR REDIS_SERVER | stop DIR" >&2
    exit 2
    ;;
esac
