#!/usr/bin/env bash
# tools/soak_autoplay.sh [N]: N games of autoplay (default 1000) in the
# AddressSanitizer/UBSan build; any finding stops the run and fails it.
# CASCADE_BIN runs an already built sanitized binary instead of building one.
set -uo pipefail
n=${1:-1000}
seed=${SEED:-1}
cd "$(dirname "$0")/.."
. tools/soak_common.sh
soak_setup asan
start=$(date +%s)
ASAN_OPTIONS=halt_on_error=1:abort_on_error=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "$bin" --data "$work/data" --autoplay "$n" --seed "$seed" >"$work/games.txt" 2>"$work/stderr.txt"
rc=$?
seconds=$(( $(date +%s) - start ))
games=$(grep -c '^game [0-9]*: score' "$work/games.txt")
findings=$(grep -c -E 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$work/stderr.txt")
echo "soak_autoplay: $games of $n games played (seed $seed), $findings sanitizer findings, exit $rc, ${seconds}s"
if [ "$rc" -ne 0 ] || [ "$findings" -ne 0 ] || [ "$games" -ne "$n" ]; then
  echo "soak_autoplay: FAILED; the game's own error output:"
  tail -n 60 "$work/stderr.txt"
  exit 1
fi
