#!/usr/bin/env bash
# tools/soak_kill.sh [N]: N trials (default 1000) of killing the game with
# SIGKILL inside a headless run, and after each kill comparing what loads
# with the last state the game reported durable.
#
# The run goes through every moment that writes: play, undo, a 2048 clear, a
# Diamond payout, a card refresh, a restart and a challenge, each step
# followed by a pause, the driver's `stored` (what the pause made durable:
# board, score, level, total, best, balance) and a moment in the background
# with no frames, and ends in an hour of idle
# frames, so every kill lands inside it. A reference run, never killed, gives
# the sequence of durable states and how long each step takes. Each trial
# starts from an empty data folder, waits for a random number of reports,
# then a random moment of the step that follows, and kills. Then
# `--check-data` (which only reads) must load every file, and what loads
# must be the last reported state or the next one (the step in flight),
# value by value; a board from before a step with the total or balance from
# after it is a value minted. The best score is a
# maximum, which a step in flight may raise first. A game temporary left
# beside the files means the kill landed inside a write; the next launch must
# sweep it.
# CASCADE_BIN runs an already built binary instead of building the release one.
# Prints kills, mid-write kills and findings; exit 1 on any finding.
set -uo pipefail
n=${1:-1000}
cd "$(dirname "$0")/.."
. tools/soak_common.sh
soak_setup release

# One step: the action lines, then the report of what it made durable.
# A while in the background after each report: a kill there must find
# everything the pause stored.
step() {
  printf '%s\n' "$@"
  printf 'settle\npause\nstored\nidle 0.02\nresume\n'
}
{
  echo "seed 7"
  echo "start"
  step "settle"
  for i in 1 2 3 4 5 6; do step "drag $((i % 4))"; done
  # Undo: an Undo card earns a charge, the button spends it.
  step "board ,2 - - - ,2,1 ,0,-1 - - - ,0,-1"
  step "drag 0"
  step "drag 1"
  step "tap UndoButton"
  # A 2048 clears its column and raises the multiplier.
  step "board ,10 ,3 - - ,10,1"
  step "drag 0"
  step "close"  # the level it reached
  step "drag 1"
  # A Diamond card pays, on the board and from the deck.
  # Some play after each before the pause: the payout lands while the
  # saved board still holds the card.
  step "board ,3 - - - ,3,1 ,4 - - - ,-1,-1"
  step "drag 0" "seconds 3"
  step "board ,5 ,2 - - ,5,1 ,-1 ,-1 - - ,4,-1"
  step "drag 0" "seconds 3"
  # The card refresh (its tutorial first).
  step "tap CardRefresh" "close"
  step "tap CardRefresh"
  step "drag 2"
  # A dead end declined: the game ends, and the next one starts.
  col=",9,10,9,10,9,10,9,10,9,10" t=",-1,-1,-1,-1,-1,-1,-1,-1,-1,-1"
  step "board $col $col $col $col ,6,5 $t $t $t $t ,-1,-1"
  step "tap NoThanksButton" "seconds 10"
  step "tap ResumeButton" "frames 2"
  step "drag 0"
  # A challenge (never saved; its completion may pay), then back to the game.
  step "challenge 8dd5a3c41b2e000"
  for i in 1 2 3; do step "drag $((i % 4))"; done
  step "menu"
  step "start"
  for i in 1 2 3; do step "drag $((i % 4))"; done
  echo "seconds 3600"
} >"$work/script.txt"

# The reference run, and when each report comes in it: step k runs from
# report k to report k+1 (the first from the start).
expected=$(grep -c '^stored$' "$work/script.txt")
t0=$(date +%s%N)
soak_start "$work/reference.txt" --headless --data "$work/reference" --script "$work/script.txt"
step_ms=()
last=$t0
for k in $(seq 1 "$expected"); do
  soak_wait_for "$work/reference.txt" '^stored .*}$' "$k" 600 || break
  now=$(date +%s%N)
  step_ms+=($(( (now - last) / 1000000 + 1 )))
  last=$now
done
steps=$(grep -c '^stored .*}$' "$work/reference.txt")
# The idle hour keeps it running after the last report; it is killed there.
soak_kill
if [ "$steps" -ne "$expected" ]; then
  echo "soak_kill: the reference run reported $steps of its $expected states:"
  tail -n 20 "$work/reference.txt.err"
  exit 1
fi
grep '^stored ' "$work/reference.txt" | cut -c8- >"$work/states.txt"

start=$(date +%s)
killed=0 inside=0 midwrite=0 findings=0 missed=0
for trial in $(seq 1 "$n"); do
  data=$work/trial
  rm -rf "$data" "$work/out.txt" "$work/out.txt.err"
  mkdir -p "$data"
  # After report wait_for, a random moment of the step that follows it.
  wait_for=$(soak_random "$steps")
  extra_ms=$(soak_random "${step_ms[$wait_for]}")
  soak_start "$work/out.txt" --headless --data "$data" --script "$work/script.txt"
  if ! soak_wait_for "$work/out.txt" '^stored ' "$wait_for" 120; then
    missed=$((missed + 1))
    echo "trial $trial: the run ended or stalled before its ${wait_for}th report"
    tail -n 5 "$work/out.txt.err" | sed 's/^/  /'
  fi
  soak_sleep_ms "$extra_ms"
  if soak_kill; then inside=$((inside + 1)); fi
  killed=$((killed + 1))
  left=$(soak_temporaries "$data")
  [ -n "$left" ] && midwrite=$((midwrite + 1))
  # Whole lines only: the kill may cut the last one short.
  reported=$(grep -c '^stored .*}$' "$work/out.txt")
  check=$("$bin" --check-data "$data" 2>&1)
  check_rc=$?
  loads=$(printf '%s\n' "$check" | sed -n 's/^loads //p')
  verdict=$(python3 - "$work/states.txt" "$reported" "$loads" "$check_rc" <<'EOF'
import json, sys
states = [json.loads(l) for l in open(sys.argv[1])]
reported, loads, rc = int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
if rc != 0 or not loads:
    print("a file does not load")
    sys.exit()
got = json.loads(loads)
# Before the first report the folder is a new player's; after the last the run only idles.
empty = {"board": {"columns": ["|"] * 4, "deck": "1|,-1,-1"}, "score": 0, "level": 1, "total": 0, "best": 0,
         "balance": 0}
last = states[reported - 1] if reported > 0 else empty
after = states[reported] if reported < len(states) else last
problems = []
for key in ("board", "score", "level", "total", "best", "balance"):
    if got[key] != last[key] and got[key] != after[key]:
        problems.append("%s %s is neither the reported %s nor the next %s"
                            % (key, json.dumps(got[key]), json.dumps(last[key]), json.dumps(after[key])))
if got["board"] == last["board"] != after["board"]:
    for key in ("total", "balance"):
        if got[key] == after[key] != last[key]:
            problems.append("%s %s minted: the board from before the step with its %s from after"
                            % (key, got[key], key))
print("; ".join(problems))
EOF
)
  if [ -n "$verdict" ]; then
    findings=$((findings + 1))
    echo "trial $trial (after report $reported, $extra_ms ms into the next step): $verdict"
    printf '%s\n' "$check" | sed 's/^/  /'
    keep=${TMPDIR:-/tmp}/cascade-soak-kill-failure-$trial
    rm -rf "$keep" && cp -r "$data" "$keep" && echo "  the data folder is kept in $keep"
  fi
  # The next launch sweeps what a kill left mid-write.
  if [ -n "$left" ]; then
    printf 'menu\nquit\n' | ASAN_OPTIONS=detect_leaks=0 "$bin" --headless --data "$data" >/dev/null 2>&1
    if [ -n "$(soak_temporaries "$data")" ]; then
      findings=$((findings + 1))
      echo "trial $trial: the next launch left the temporaries $(soak_temporaries "$data" | tr '\n' ' ')"
    fi
  fi
done
seconds=$(( $(date +%s) - start ))
echo "soak_kill: $n trials over $steps reported states, $killed kills ($inside inside the run, $missed runs" \
  "short of their report), $midwrite mid-write, $findings findings, ${seconds}s"
[ "$findings" -eq 0 ] && [ "$missed" -eq 0 ] && [ "$inside" -eq "$n" ]
