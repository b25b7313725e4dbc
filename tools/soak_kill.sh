#!/usr/bin/env bash
# tools/soak_kill.sh [N]: N trials (default 1000) of killing the game with
# SIGKILL at a random moment while it saves over and over, each followed by
# `cascade --check-data` on the data folder: every save file and the
# preference store must load whole. One data folder serves every trial, so
# each kill lands on what the trials before it left.
# CASCADE_BIN runs an already built binary instead of building the release one.
set -uo pipefail
n=${1:-1000}
cd "$(dirname "$0")/.."
. tools/soak_common.sh
soak_setup release
data=$work/data
mkdir -p "$data"

# Moves that earn experience and undo snapshots, each followed by a save
# (pause) and now and then a whole quit and start (relaunch).
{
  echo "seed 7"
  echo "start"
  for i in $(seq 1 60); do
    echo "drag $((i % 4))"
    echo "settle"
    echo "pause"
    echo "resume"
    [ $((i % 7)) -eq 0 ] && echo "relaunch $i"
  done
  echo "quit"
} >"$work/script.txt"

# How long one whole run takes sets the span of the random delays.
t0=$(date +%s%N)
ASAN_OPTIONS=detect_leaks=0 "$bin" --headless --data "$work/timing" --script "$work/script.txt" >/dev/null 2>&1
span_ms=$(( ($(date +%s%N) - t0) / 1000000 ))
[ "$span_ms" -lt 50 ] && span_ms=50

start=$(date +%s)
failures=0 killed=0
for trial in $(seq 1 "$n"); do
  ASAN_OPTIONS=detect_leaks=0 "$bin" --headless --data "$data" --script "$work/script.txt" >/dev/null 2>&1 &
  pid=$!
  delay_ms=$(( (RANDOM * 32768 + RANDOM) % span_ms ))
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  if kill -KILL "$pid" 2>/dev/null; then killed=$((killed + 1)); fi
  wait "$pid" 2>/dev/null
  if ! report=$(ASAN_OPTIONS=detect_leaks=0 "$bin" --check-data "$data" 2>&1); then
    failures=$((failures + 1))
    echo "trial $trial (killed after ${delay_ms} ms):"
    echo "$report" | sed 's/^/  /'
    keep=${TMPDIR:-/tmp}/cascade-soak-kill-failure-$trial
    cp -r "$data" "$keep" && echo "  the data folder is kept in $keep"
  fi
done
seconds=$(( $(date +%s) - start ))
echo "soak_kill: $n trials, $killed killed mid-run (delays 0-${span_ms} ms), $failures failed checks, ${seconds}s"
echo "last check:"
ASAN_OPTIONS=detect_leaks=0 "$bin" --check-data "$data" | sed 's/^/  /'
[ "$failures" -eq 0 ]
