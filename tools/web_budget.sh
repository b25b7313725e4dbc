#!/usr/bin/env bash
# The browser build against its budgets, in headless chromium on this machine:
#   download   the page's files gzip -9 (wasm, js, data, html, manifest, icons) <= 3 MB
#   start      the first drawn frame after navigation (performance.now()) <= 1.5 s, median of 3 cold loads
#   frames     a full board (40 cards) in the live game, a finger carrying the front card over it for
#              five seconds: the draw's p95 and the frame interval's p95 within a 60 fps frame (16.7 ms;
#              the interval gets 10% for timer jitter). The same board redrawn whole every frame for
#              300 frames is reported beside it, the worst case.
# Exits 1 when any is over.
#
# usage: tools/web_budget.sh [BUILD_DIR]   (default build/web)
# WEB_BUDGET_SCALE=2 times the frames at 720 x 1280 instead (device pixels per
# point on a 360 x 640 page); WEB_BUDGET_CORES=2-14 pins chromium. Headless
# chromium draws WebGL on the CPU (SwiftShader): the frame interval there is
# mostly its fill rate, the draw time ours. WEB_BUDGET_SHOT=FILE.png keeps a
# screenshot of the play phase, the card still held.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/web}
for site in site driver; do
  [ -f "$build/$site/cascade.wasm" ] || { echo "web_budget: no web build in $build/$site (cmake --build --preset web)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The download is the player's page (site/); the timed loads run the driver
# build (driver/), which sets up the board and reports its frames.
cp -r "$build/driver" "$work/site"
# Ten cards a column, none merging with its neighbour; the front card could
# still go somewhere, so no game-over panel covers the board. The pause saves
# it for the live game's play phase.
cat >"$work/site/budget.txt" <<'EOF'
start
board ,10,9,8,7,6,5,4,3,2,1 ,1,2,3,4,5,6,7,8,9,10 ,10,9,8,7,6,5,4,3,2,1 ,1,2,3,4,5,6,7,8,9,10 ,1,4
settle
pause
resume
state
EOF

WORK=$work PLAYER=$build/site python3 - "$PWD/tests" <<'EOF'
import collections, gzip, json, math, os, statistics, sys, time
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
files += ["icons/" + f for f in sorted(os.listdir(os.path.join(os.environ["PLAYER"], "icons")))]
total = 0
for f in files:
    with open(os.path.join(os.environ["PLAYER"], f), "rb") as fh:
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

    # A 1080 x 1920 canvas: a phone's page at three device pixels per point.
    scale = float(os.environ.get("WEB_BUDGET_SCALE", "3"))
    screen_pixels = 1080 * 1920 * (scale / 3) ** 2

    def report(name, frames, limit_name=None):
        draws = [f[1] for f in frames if f[2]]
        gaps = [b[0] - a[0] for a, b in zip(frames, frames[1:])]
        drawn = [f for f in frames if f[2]]
        med = lambda k: statistics.median(f[k] for f in drawn if len(f) > k) if drawn else 0
        print("  %s: %d frames, %d drawn; a drawn frame (medians): %s draw calls, %.2f screens of pixels, %.0f%% of the canvas"
              % (name, len(frames), len(drawn), med(3), med(4) / screen_pixels, 100 * med(5)))
        print("  intervals in frames of 60 Hz:", sorted(collections.Counter(round(g / (1000 / 60)) for g in gaps).items()))
        for what, values in (("draw", draws), ("interval", gaps)):
            if values:
                print("  %-8s p50 %6.2f ms, p95 %6.2f ms, p99 %6.2f ms" % (what, pct(values, 0.5), pct(values, 0.95), pct(values, 0.99)))
        if limit_name:
            verdict(limit_name + " draw p95", pct(draws, 0.95) if draws else float("inf"), 1000 / 60, "ms")
            verdict(limit_name + " frame interval p95", pct(gaps, 0.95) if gaps else float("inf"), 1000 / 60 * 1.1, "ms")

    profile = os.path.join(work, "frames")
    with Browser(profile, cores) as b:
        # The worst case, for the record: the whole board drawn again every frame.
        page = b.open(base + "index.html?seed=1&script=budget.txt&bench=300", width=360, height=640, scale=scale)
        done = page.wait("document.title == 'cascade: bench done' && document.getElementById('bench-output').textContent", 120)
        out = page.eval("document.getElementById('driver-output').textContent") or ""
    states = [json.loads(l) for l in out.splitlines() if l.startswith("{")]
    if not done:
        verdict("full-board frames (no result)", float("inf"), 0, "")
    else:
        report("every frame drawn whole", json.loads(done)["frames"])

    # Play: the same board, saved by the script, in the live game; a finger
    # holds the front card and carries it over the columns and back for five
    # seconds, the frames drawn as they are in play (what changed only).
    with Browser(profile, cores) as b:
        page = b.open(base + "index.html?seed=1", width=360, height=640, scale=scale)
        ok = bool(states) and page.wait("Module.firstFrameAt", 60) and page.wait_console("SocialMan Authenticated", 20)
        time.sleep(0.5)
        page.key("ArrowDown", "ArrowDown", 40)
        time.sleep(0.3)
        page.key("Enter", "Enter", 13)
        ok = ok and page.wait_console("Current Aspect Ratio", 20)
        time.sleep(1)
        page.drag((180, 640 * 0.88), (180, 640 * 0.88), hold=0.05, steps=1)  # the theme panel's Play
        time.sleep(2.5)
        sw, sh = states[-1]["screen"] if states else (1, 1)
        front = states[-1]["decks"][0]["screen"] if states else (0, 0)
        deck = (front[0] * 360 / sw, (sh - front[1]) * 640 / sh)  # the front card, in CSS pixels
        page.eval("Module.frameLog = []")
        points = [(deck[0] + 140 * math.sin(i / 50), deck[1] - 260 * (1 - math.cos(i / 80)) / 2) for i in range(300)]
        page.touch("down", deck)
        for p in points:
            page.touch("move", p)
            time.sleep(1 / 60)
        if os.environ.get("WEB_BUDGET_SHOT"):
            with open(os.environ["WEB_BUDGET_SHOT"], "wb") as f:
                f.write(page.screenshot())
        page.touch("up", deck)
        frames = page.eval("JSON.stringify(Module.frameLog)")
        page.eval("Module.frameLog = null")
    if not ok or not frames:
        verdict("play frames (no result)", float("inf"), 0, "")
    else:
        report("play, a card carried over the full board", json.loads(frames), "play")
finally:
    server.kill()
sys.exit(1 if over else 0)
EOF
