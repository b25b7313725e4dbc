#!/usr/bin/env bash
# tools/random_play.sh [GAMES]: GAMES seeded sessions (default 2000) of random
# play under invariants in the sanitizer build (preset asan): touches
# anywhere, keys, the pad, popups and their controls, adverts in every mode,
# pauses and relaunches, each step checked, every recorded game played back
# and every save loaded. A tenth of the sessions (at least one) play in the
# real window under Xvfb, then a few runs are killed (SIGKILL) mid-play and
# their data folders checked as the next launch reads them. A failing session
# prints the seed and a shrunk script. Last line:
#   random play: G games, S steps, F findings
# SEED sets the first seed (1), STEPS the inputs a session tries (160), JOBS the
# processes (4), WINDOW the sessions in the window (a tenth, at least one);
# CASCADE_BIN runs an already built binary.
set -uo pipefail
games=${1:-2000}
seed=${SEED:-1}
steps=${STEPS:-160}
jobs=${JOBS:-4}
cd "$(dirname "$0")/.."
. tools/soak_common.sh
soak_setup asan
export ASAN_OPTIONS=detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}

window=${WINDOW:-$(( games / 10 ))}; [ "$window" -lt 1 ] && window=1; [ "$window" -gt "$games" ] && window=$games
headless=$(( games - window ))
start=$(date +%s)

# Headless sessions split over the jobs by seed range.
per=$(( (headless + jobs - 1) / jobs ))
for j in $(seq 0 $((jobs - 1))); do
  n=$(( headless - j * per )); [ "$n" -gt "$per" ] && n=$per
  [ "$n" -le 0 ] && continue
  "$bin" --random-play "$n" --seed $(( seed + j * per )) --steps "$steps" >"$work/part$j.txt" 2>"$work/err$j.txt" &
done
# The window's share, through its own presenters and input.
run=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then run=(xvfb-run -a -s "-screen 0 1280x1024x24"); fi
"${run[@]}" "$bin" --random-play "$window" --seed $(( seed + headless )) --steps "$steps" --window \
  >"$work/window.txt" 2>"$work/errw.txt" &
wait

# Kills mid-play: a session's script from the window share's seed, run and
# killed at a random moment, then the data folder must load.
kills=0 killFailures=0
for k in $(seq 1 5); do
  data=$work/kill$k
  "$bin" --headless --seed $(( seed + k )) --data "$data" --script <(
    echo start
    for i in $(seq 1 80); do echo "drag $((RANDOM % 4))"; [ $((i % 5)) -eq 0 ] && echo pause; done
  ) >/dev/null 2>&1 &
  pid=$!
  sleep "0.$((RANDOM % 9 + 1))"
  kill -KILL "$pid" 2>/dev/null && kills=$((kills + 1))
  wait "$pid" 2>/dev/null
  if ! "$bin" --check-data "$data" >"$work/check$k.txt" 2>&1; then
    killFailures=$((killFailures + 1))
    echo "kill $k: the data folder does not load:"; sed 's/^/  /' "$work/check$k.txt"
  fi
done

G=0 S=0 F=0
for f in "$work"/part*.txt "$work/window.txt"; do
  [ -f "$f" ] || continue
  grep -v '^random play:' "$f" | grep -v '^sessions reaching\|^inputs by kind' 
  grep '^inputs by kind' "$f" | sed "s|^|$(basename "$f" .txt): |"
  if line=$(grep '^random play:' "$f"); then
    read -r g s fi <<<"$(echo "$line" | sed -E 's/random play: ([0-9]+) games, ([0-9]+) steps, ([0-9]+) findings/\1 \2 \3/')"
    G=$((G + g)) S=$((S + s)) F=$((F + fi))
  else
    echo "$(basename "$f"): no report (a crash or a sanitizer finding):"; tail -20 "${f/part/err}" 2>/dev/null
    F=$((F + 1))
  fi
done
if grep -l 'ERROR: AddressSanitizer\|runtime error:' "$work"/err*.txt >/dev/null 2>&1; then
  grep -h -A5 'ERROR: AddressSanitizer\|runtime error:' "$work"/err*.txt | head -40
  F=$((F + 1))
fi
F=$((F + killFailures))
# The parts' tallies summed: game overs, new games and replays, inputs by kind.
cat "$work"/part*.txt "$work/window.txt" 2>/dev/null | awk '
  /^sessions reaching a game over/ { over += $6; fresh += $13; replays += $NF }
  /^inputs by kind:/ { sub(/^inputs by kind: */, ""); n = split($0, kinds, ";");
    for (i = 1; i <= n; i++) { k = kinds[i]; gsub(/^ +| +$/, "", k); if (k == "") continue;
      c = k; sub(/.* /, "", c); sub(/ [0-9]+$/, "", k); sum[k] += c } }
  END { printf "sessions reaching a game over %d, starting a new game after it %d, recorded games played back %d\n", over, fresh, replays;
    printf "inputs by kind:"; for (k in sum) printf " %s %d;", k, sum[k]; printf "\n" }'
echo "window sessions $window, kills $kills (failed checks $killFailures), $(( $(date +%s) - start ))s"
echo "random play: $G games, $S steps, $F findings"
[ "$F" -eq 0 ]
