#!/usr/bin/env bash
# The browser build in headless chromium: a game played through the driver
# build's hook (state and a screenshot checked), then the same browser profile
# loaded again, where the saved game and a chosen theme must come back out of
# IndexedDB; and the player's page, which plays with no driver on it.
#
# usage: tests/web_test.sh BUILD_DIR   (build/web; its driver/ and site/ are served)
# WEB_TEST_CORES=2-14 pins chromium to those cores; WEB_TEST_DEBUG=1 prints the
# live game's console.
set -euo pipefail
build=${1:?usage: tests/web_test.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
for site in site driver; do
  [ -f "$build/$site/cascade.wasm" ] || { echo "web_test: no web build in $build/$site (cmake --build --preset web)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/driver" "$work/site"
cp -r "$build/site" "$work/player"

# Loads 1 and 2 run driver scripts; load 3 plays the live game with the
# keyboard and the mouse, as a player would.
# A theme picked (a preference), two cards dropped: one merges 4 + 4, one
# lands on the empty column; then the app goes to the background (it saves).
cat >"$work/site/first.txt" <<'EOF'
start
theme 8dc3aa17ecc5807
board ,2 ,3 ,5,4 - ,2,1
drag 0
settle
drag 3
settle
pause
state
EOF
printf 'start\nstate\n' >"$work/site/second.txt"

WORK=$work BUILD=$build python3 - "$here" <<'EOF'
import json, os, struct, sys, time, zlib
sys.path.insert(0, sys.argv[1])
from web_page import Browser, free_port_server, png_pixels

work = os.environ["WORK"]
failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures.append(what)



def run(page_url, profile, before=None):
    """Loads the page with a script; (state of its last line, output, title, screenshot, console)."""
    with Browser(profile, cores=os.environ.get("WEB_TEST_CORES")) as b:
        # A phone-sized page at two device pixels per point: the canvas is 720 x 1280.
        page = b.open(page_url, width=360, height=640, scale=2, before=before)
        title = page.wait("document.title.startsWith('cascade:') && document.title", 90)
        out = page.eval("document.getElementById('driver-output').textContent") or ""
        shot = page.screenshot() if title else None
        console = page.console()
        if not title:
            print("\n".join(console[-20:]))
    states = [l for l in out.splitlines() if l.startswith("{")]
    return (json.loads(states[-1]) if states else None), out, title, shot, console


def faces(state):
    return [[c["face"] for c in col["cards"]] for col in state["columns"]]


server, base = free_port_server(os.path.join(work, "site"))
profile = os.path.join(work, "profile")
try:
    state, out, title, shot, _ = run(base + "index.html?seed=7&script=first.txt", profile)
    check(title == "cascade: done", "first load runs its script (%s)" % title)
    if state:
        check(faces(state) == [[8], [8], [32, 16], [2]], "4 + 4 merged into 8, a 2 on the empty column: %s" % faces(state))
        check(state["score"] == 8, "the merge scored 8 (%s)" % state["score"])
        check(state["screen"] == [720.0, 1280.0], "the driver plays at the canvas's size %s" % state["screen"])
    if state and shot:
        w, h, rows = png_pixels(shot)
        sw, sh = state["screen"]
        at = lambda x, y: rows[min(h - 1, int(h - y * h / sh))][min(w - 1, int(x * w / sw))]
        differ = lambda p, q: sum(abs(a - b) for a, b in zip(p, q)) > 60
        for c, col in enumerate(state["columns"]):
            x, y = col["screen"]
            gap = (x + state["columns"][c + 1]["screen"][0]) / 2 if c < 3 else x + (x - state["columns"][2]["screen"][0]) / 2
            # A card where the state puts it, the background between the columns.
            check(differ(at(x, y), at(gap, y)), "column %d shows a card at %s: %s against %s beside it"
                  % (c, [round(x), round(y)], at(x, y), at(gap, y)))
        with open(os.path.join(work, "first.png"), "wb") as f:
            f.write(shot)

    again, out2, title2, _, _ = run(base + "index.html?seed=8&script=second.txt", profile)
    check(title2 == "cascade: done", "second load runs its script (%s)" % title2)
    if again and state:
        check(faces(again) == faces(state) and again["score"] == state["score"],
              "the saved game came back from IndexedDB: %s, score %s" % (faces(again), again["score"]))
        check(again["theme"]["UID"] == "8dc3aa17ecc5807", "the chosen theme was remembered: %s" % again["theme"])

    # A browser that keeps nothing (no IndexedDB here): the page says so once
    # and the same game plays on.
    kept_none, _, title4, _, console4 = run(base + "index.html?seed=7&script=first.txt", os.path.join(work, "bare"),
                                            before="Object.defineProperty(window, 'indexedDB', {value: undefined});")
    told = [l for l in console4 if "does not keep the data folder" in l]
    check(title4 == "cascade: done" and len(told) == 1,
          "without storage the page plays on and says so once (%s, %d warnings)" % (title4, len(told)))
    if kept_none and state:
        check(faces(kept_none) == faces(state), "without storage the game plays the same: %s" % faces(kept_none))

    # The live game: Enter presses Play (focused as the menu opens), a click closes the theme panel,
    # then a finger drags the front card onto column 3. Leaving for the driver saves it; the driver's start loads it.
    if again:
        with Browser(profile, cores=os.environ.get("WEB_TEST_CORES")) as b:
            page = b.open(base + "index.html?seed=9", width=360, height=640, scale=2)
            live = page.wait("Module.firstFrameAt", 60)
            check(bool(live), "the live game draws its first frame")
            # The menu is ready once the player is signed in; the game scene logs
            # its aspect when it starts. Real time from here on, with room for a
            # busy machine's slow frames.
            page.wait_console("SocialMan Authenticated", 20)
            time.sleep(0.5)
            page.key("Enter", "Enter", 13)  # the menu opens with Play focused
            check(page.wait_console("Current Aspect Ratio", 20), "enter on the menu starts the game")
            time.sleep(1)
            # The theme panel opens over the board; its Play button sits low in the
            # middle (88% down the page).
            page.drag((180, 640 * 0.88), (180, 640 * 0.88), hold=0.05, steps=1)
            time.sleep(2.5)
            sw, sh = again["screen"]
            css = lambda p: (p[0] * 360 / sw, (sh - p[1]) * 640 / sh)
            # The held card rides above the finger (the scene's pointerOffset, 1.2 units,
            # 80 pixels here): the finger aims that far below the column's card.
            target = again["columns"][3]["screen"]
            start, end = css(again["decks"][0]["screen"]), css((target[0], target[1] - 80))
            # Halfway the card is held still. Play redraws only what changed onto
            # the frame the canvas keeps: what it shows then must be that frame
            # drawn whole.
            page.touch("down", start)
            time.sleep(0.3)
            for i in range(1, 9):
                page.touch("move", (start[0] + (end[0] - start[0]) * i / 16, start[1] + (end[1] - start[1]) * i / 16))
                time.sleep(0.03)
            time.sleep(0.5)
            kept = png_pixels(page.screenshot())
            page.eval("Module.cascadeRedraw = true")
            time.sleep(0.3)
            page.eval("Module.cascadeRedraw = false")
            whole = png_pixels(page.screenshot())
            off = sum(1 for ra, rb in zip(kept[2], whole[2]) for a, b in zip(ra, rb) if max(abs(p - q) for p, q in zip(a, b)) > 24)
            check(kept[:2] == whole[:2] and off * 1000 < kept[0] * kept[1],
                  "the held card's frame, redrawn in parts, is the frame drawn whole (%d pixels differ)" % off)
            for i in range(9, 17):
                page.touch("move", (start[0] + (end[0] - start[0]) * i / 16, start[1] + (end[1] - start[1]) * i / 16))
                time.sleep(0.03)
            page.touch("up", end)
            time.sleep(2)
            if os.environ.get("WEB_TEST_DEBUG"): print("\n".join(page.console()))
            out3 = page.eval("cascade.run('start') + cascade.run('state')")
        played = json.loads([l for l in out3.splitlines() if l.startswith("{")][-1])
        total = lambda st: sum(sum(col) for col in faces(st))
        front = again["decks"][0]["cards"][0]["face"]
        check(total(played) == total(again) + front and played["columns"][3] != again["columns"][3],
              "the dragged %d landed on column 3: %s" % (front, faces(played)))

    # The player's page: the game draws and plays, and nothing of the driver or
    # the runtime is left on the page to mint diamonds or edit saves with.
    player, player_base = free_port_server(os.path.join(work, "player"))
    try:
        with Browser(os.path.join(work, "player-profile"), cores=os.environ.get("WEB_TEST_CORES")) as b:
            page = b.open(player_base + "index.html?seed=3", width=360, height=640, scale=2)
            drawn = page.wait("document.getElementById('loading').style.display === 'none'", 60)
            check(bool(drawn), "the player's page draws the game")
            exposed = page.eval("['cascade', 'Module', 'FS', 'CascadeGame', 'IDBFS', 'ccall']"
                                ".filter(function(n) { return window[n] !== undefined; }).join(' ')")
            check(exposed == "", "the player's page leaves no driver or runtime on the page (%r)" % exposed)
            page.wait_console("SocialMan Authenticated", 20)
            page.key("ArrowDown", "ArrowDown", 40)
            time.sleep(0.3)
            page.key("Enter", "Enter", 13)
            check(page.wait_console("Current Aspect Ratio", 20), "the player's page starts a game from the menu")
    finally:
        player.kill()
    for name in ("cascade.js", "cascade.wasm"):
        with open(os.path.join(work, "player", name), "rb") as f:
            body = f.read()
        check(b"cascade_run" not in body and b"drag the front card onto column" not in body,
              "the player's %s holds no driver" % name)
finally:
    server.kill()
if failures:
    keep = os.path.join(os.environ["BUILD"], "web_test_first.png")
    if os.path.exists(os.path.join(work, "first.png")):
        os.replace(os.path.join(work, "first.png"), keep)
        print("screenshot kept in " + keep)
    sys.exit("web_test: %d check(s) failed" % len(failures))
print("web_test: all passed")
EOF
