#!/usr/bin/env bash
# The browser build against its budgets, in headless chromium on this machine:
#   download   the page's files gzip -9 (wasm, js, data, html, manifest, icons) <= 3 MB
#   start      the first drawn frame after navigation (performance.now()) <= 1.5 s, median of 3 cold loads
#   frames     a full board (40 cards) redrawn every frame for 300 frames: the draw's p95 and the
#              frame interval's p95 within a 60 fps frame (16.7 ms; the interval gets 10% for timer jitter)
# Exits 1 when any is over.
#
# usage: tools/web_budget.sh [BUILD_DIR]   (default build/web)
# WEB_BUDGET_SCALE=2 times the frames at 720 x 1280 instead (device pixels per
# point on a 360 x 640 page); WEB_BUDGET_CORES=2-14 pins chromium. Headless
# chromium draws WebGL on the CPU (SwiftShader): the frame interval there is
# mostly its fill rate, the draw time ours.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/web}
[ -f "$build/site/cascade.wasm" ] || { echo "web_budget: no web build in $build (cmake --build --preset web)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/site" "$work/site"
# Ten cards a column, none merging with its neighbour; the front card could
# still go somewhere, so no game-over panel covers the board.
cat >"$work/site/budget.txt" <<'EOF'
start
board ,10,9,8,7,6,5,4,3,2,1 ,1,2,3,4,5,6,7,8,9,10 ,10,9,8,7,6,5,4,3,2,1 ,1,2,3,4,5,6,7,8,9,10 ,1,4
settle
state
EOF

WORK=$work python3 - "$PWD/tests" <<'EOF'
import gzip, json, os, statistics, sys
sys.path.insert(0, sys.argv[1])
from web_page import Browser, free_port_server

work = os.environ["WORK"]
site = os.path.join(work, "site")
over = []


def verdict(name, value, limit, unit):
    ok = value <= limit
    print("%-34s %10.1f %-3s (budget %.1f) %s" % (name, value, unit, limit, "ok" if ok else "OVER"))
    if not ok:
        over.append(name)


def pct(values, q):
    values = sorted(values)
    return values[min(len(values) - 1, int(q * (len(values) - 1) + 0.5))]


files = ["cascade.wasm", "cascade.js", "cascade.data", "index.html", "manifest.webmanifest"]
files += ["icons/" + f for f in sorted(os.listdir(os.path.join(site, "icons")))]
total = 0
for f in files:
    with open(os.path.join(site, f), "rb") as fh:
        raw = fh.read()
    packed = len(gzip.compress(raw, 9))
    total += packed
    print("  %-28s %9d bytes, %9d gzip -9" % (f, len(raw), packed))
verdict("download (gzip -9)", total / 1048576, 3.0, "MB")

server, base = free_port_server(site)
cores = os.environ.get("WEB_BUDGET_CORES")
try:
    starts = []
    for i in range(3):
        with Browser(os.path.join(work, "cold%d" % i), cores) as b:
            page = b.open(base + "index.html?seed=1", width=360, height=640, scale=3)
            starts.append(page.wait("Module.firstFrameAt", 30) or float("inf"))
    print("  first frames: " + ", ".join("%.0f ms" % s for s in starts))
    verdict("first frame after navigation", statistics.median(starts), 1500, "ms")

    with Browser(os.path.join(work, "frames"), cores) as b:
        # A 1080 x 1920 canvas: a phone's page at three device pixels per point.
        scale = float(os.environ.get("WEB_BUDGET_SCALE", "3"))
        page = b.open(base + "index.html?seed=1&script=budget.txt&bench=300", width=360, height=640, scale=scale)
        done = page.wait("document.title == 'cascade: bench done' && document.getElementById('bench-output').textContent", 120)
    if not done:
        verdict("full-board frames (no result)", float("inf"), 0, "")
    else:
        frames = json.loads(done)["frames"]
        draws = [f[1] for f in frames if f[2]]
        calls = [f[3] for f in frames if f[2] and len(f) > 3]
        gaps = [b[0] - a[0] for a, b in zip(frames, frames[1:])]
        print("  %d frames, %d drawn, %s draw calls a frame (median)"
              % (len(frames), len(draws), statistics.median(calls) if calls else "?"))
        for name, values in (("draw", draws), ("interval", gaps)):
            print("  %-8s p50 %6.2f ms, p95 %6.2f ms, p99 %6.2f ms" % (name, pct(values, 0.5), pct(values, 0.95), pct(values, 0.99)))
        verdict("full-board draw p95", pct(draws, 0.95), 1000 / 60, "ms")
        verdict("full-board frame interval p95", pct(gaps, 0.95), 1000 / 60 * 1.1, "ms")
finally:
    server.kill()
sys.exit(1 if over else 0)
EOF
