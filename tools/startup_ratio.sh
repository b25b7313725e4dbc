#!/usr/bin/env bash
# Start-up time against its floor: runs the game with --exit-after-first-frame
# and tools/min_first_frame alternately, RUNS times each, in the window and
# headless, and prints the medians (start of the process to its "first frame"
# line) and their ratio.
#   tools/startup_ratio.sh [BUILD_DIR] [RUNS]      (BUILD_DIR default build/release)
#   CPUS=0,1 tools/startup_ratio.sh ...            pinned with taskset
# Without a display, the window pair runs under xvfb-run.
set -euo pipefail
build=${1:-build/release}
runs=${2:-9}
game="$build/cascade"
floor="$build/min_first_frame"
for b in "$game" "$floor"; do [ -x "$b" ] || { echo "startup_ratio: no $b (build it first)" >&2; exit 2; }; done
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
pin=()
[ -n "${CPUS:-}" ] && pin=(taskset -c "$CPUS")

# Arguments: runs, label, then the game's command and the floor's, split by --.
cat > "$data/measure.py" <<'PY'
import statistics, subprocess, sys, time
runs = int(sys.argv[1]); label = sys.argv[2]; rest = sys.argv[3:]
cut = rest.index("--")
cmds = {"game": rest[:cut], "floor": rest[cut + 1:]}
times = {"game": [], "floor": []}
def once(cmd):
    t0 = time.time_ns() // 1000
    p = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=60)
    for line in p.stderr.splitlines():
        if line.startswith("first frame "):
            return (int(line.split()[2]) - t0) / 1000.0
    sys.exit(f"startup_ratio: no first frame from {' '.join(cmd)} (exit {p.returncode}):\n{p.stderr[-2000:]}")
for name in cmds: once(cmds[name])  # warm the file cache; not counted
for _ in range(runs):
    for name in cmds: times[name].append(once(cmds[name]))
g, f = statistics.median(times["game"]), statistics.median(times["floor"])
print(f"{label:8s} game {g:7.1f} ms   floor {f:7.1f} ms   ratio {g / f:5.2f}   ({runs} runs each, medians)")
PY

python3 "$data/measure.py" "$runs" headless "${pin[@]}" "$game" --headless --data "$data" --exit-after-first-frame -- "${pin[@]}" "$floor" --headless
window=(python3 "$data/measure.py" "$runs" window "${pin[@]}" "$game" --data "$data" --exit-after-first-frame --
        "${pin[@]}" "$floor")
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "${window[@]}"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" "${window[@]}"
fi
