#!/usr/bin/env bash
# Memory over a long autoplay: runs `cascade --autoplay GAMES` and reads the
# process's resident size (and its peak so far) as each game's report line
# comes out, printing it at game 10, every EVERY games, and at the last; then
# the growth from game 10.
#   tools/rss_soak.sh [BUILD_DIR] [GAMES] [EVERY]   (defaults build/release 1000 100)
#   CPUS=0,1 tools/rss_soak.sh ...                   pinned with taskset
set -euo pipefail
build=${1:-build/release}
games=${2:-1000}
every=${3:-100}
[ -x "$build/cascade" ] || { echo "rss_soak: no $build/cascade (build it first)" >&2; exit 2; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
pin=()
[ -n "${CPUS:-}" ] && pin=(taskset -c "$CPUS")
python3 - "$games" "$every" "${pin[@]}" stdbuf -oL "$build/cascade" --data "$data" --autoplay "$games" --seed 7 <<'PY'
import subprocess, sys, time
games, every = int(sys.argv[1]), int(sys.argv[2])
p = subprocess.Popen(sys.argv[3:], stdout=subprocess.PIPE, text=True)
def status_kb(key):
    with open(f"/proc/{p.pid}/status") as f:
        for line in f:
            if line.startswith(key):
                return int(line.split()[1])
    return 0
def rss_kb():
    return status_kb("VmRSS:")
first = last = None
t0 = time.time()
for line in p.stdout:
    if not line.startswith("game "):
        continue
    n = int(line.split()[1].rstrip(":"))
    if n == 10 or n % every == 0 or n == games:
        try:
            kb = rss_kb()
        except FileNotFoundError:
            break
        if n == 10: first = kb
        last = (n, kb)
        peak = status_kb("VmHWM:")
        print(f"game {n:5d}: RSS {kb / 1024:7.1f} MB   peak {peak / 1024:7.1f} MB   ({time.time() - t0:6.1f} s)", flush=True)
p.wait()
if first and last:
    print(f"from game 10 to game {last[0]}: {(last[1] - first) / 1024:+.2f} MB")
PY
