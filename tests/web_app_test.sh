#!/usr/bin/env bash
# The browser build as an installed app, in headless chromium: it installs
# (no installability errors, its icons and service worker), plays offline once
# loaded (the server gone), takes a new build when one is served and says so
# with the saves kept, the back navigation and Escape never leave the page, a
# game controller plays a move, the screen is kept awake and <html lang> is
# the game's language.
#
# It serves the driver build (driver/: the player's page, app and all, with
# the driver the checks read the saves through).
#
# usage: tests/web_app_test.sh BUILD_DIR   (build/web; its driver/ is served)
set -euo pipefail
build=${1:?usage: tests/web_app_test.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$build/driver/sw.js" ] || { echo "web_app_test: no web build in $build (cmake --build --preset web)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/driver" "$work/site"

WORK=$work BUILD=$build python3 - "$here" <<'EOF'
import json, os, shutil, subprocess, sys, time
sys.path.insert(0, sys.argv[1])
from web_page import Browser, free_port_server, png_pixels

work = os.environ["WORK"]
site = os.path.join(work, "site")
failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures.append(what)


# A game controller of our own in place of the browser's, pressed from here;
# a screen lock that counts what is asked of it; French as the browser's
# language; the page's visibility ours to set.
BEFORE = """
(function() {
  var pad = {id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0],
             buttons: []};
  for (var i = 0; i < 17; i++) pad.buttons.push({pressed: false, touched: false, value: 0});
  window.testPad = pad;
  navigator.getGamepads = function() { return [pad]; };
  window.testLocks = 0;
  Object.defineProperty(navigator, 'wakeLock', {value: {request: function() {
    window.testLocks++;
    return Promise.resolve({addEventListener: function() {}, release: function() { return Promise.resolve(); }});
  }}});
  Object.defineProperty(navigator, 'languages', {value: ['fr-FR']});
  Object.defineProperty(navigator, 'language', {value: 'fr-FR'});
  window.testHidden = false;
  Object.defineProperty(document, 'hidden', {get: function() { return window.testHidden; }});
  Object.defineProperty(document, 'visibilityState', {get: function() { return window.testHidden ? 'hidden' : 'visible'; }});
})();
"""


def pad(page, button):
    """The pad's button pressed for a few frames and let go."""
    for down in (True, False):
        page.eval("testPad.buttons[%d] = {pressed: %s, touched: %s, value: %d}"
                  % (button, "true" if down else "false", "true" if down else "false", 1 if down else 0))
        time.sleep(0.25)


def drawn(page):
    """Whether the game's first frame is on the page (the player's page keeps no module on window)."""
    return page.wait("document.getElementById('loading').style.display === 'none'", 60)


def column0(page):
    """The first column's slot as drawn (720 x 1280 pixels: it spans 50-190 x 230-410)."""
    w, h, rows = png_pixels(page.screenshot())
    return [rows[y * h // 1280][x * w // 720] for y in range(240, 400, 8) for x in range(60, 180, 8)]


def changed(a, b):
    """The share of pixels that differ between two takes of a region."""
    return sum(1 for p, q in zip(a, b) if sum(abs(i - j) for i, j in zip(p, q)) > 60) / max(1, len(a))


def start_game(page):
    """The menu's Play with the pad (down shows the focus, A presses it), then
    the theme panel put away with a tap on its Play."""
    page.wait_console("SocialMan Authenticated", 20)
    time.sleep(0.5)
    pad(page, 13)
    pad(page, 0)
    started = page.wait_console("Current Aspect Ratio", 20)
    time.sleep(1)
    page.drag((180, 640 * 0.88), (180, 640 * 0.88), hold=0.05, steps=1)
    time.sleep(2)
    return started


def serve(directory, port):
    """http.server on 127.0.0.1:port again (the copy belongs to that origin); None when it cannot."""
    proc = subprocess.Popen(["python3", "-u", "-m", "http.server", str(port), "--bind", "127.0.0.1", "--directory",
                             directory], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    if "port" in proc.stdout.readline():
        return proc
    proc.kill()
    return None


def saved_game_shows(page):
    """A returning player's Play: the first column shows the card played before."""
    start_game(page)
    return changed(empty, column0(page)) > 0.3


server, base = free_port_server(site)
profile = os.path.join(work, "profile")
try:
    with Browser(profile) as b:
        page = b.open(base + "index.html?seed=5", width=360, height=640, scale=2, before=BEFORE)
        check(bool(drawn(page)), "the page draws its first frame")
        check(bool(page.wait("window.cascadeApp && cascadeApp.offline", 30)), "the service worker keeps an offline copy")
        errors = page.call("Page.getInstallabilityErrors").get("installabilityErrors", [])
        check(errors == [], "installable: no installability errors %s" % errors)
        manifest = json.load(open(os.path.join(site, "manifest.webmanifest")))
        kinds = {(i["sizes"], i.get("purpose", "any")) for i in manifest["icons"]}
        check({("192x192", "any"), ("512x512", "any"), ("192x192", "maskable"), ("512x512", "maskable")} <= kinds,
              "icons at 192 and 512, plain and maskable: %s" % sorted(kinds))
        check(page.eval("document.documentElement.lang") == "fr", "<html lang> is the game's language (%s)"
              % page.eval("document.documentElement.lang"))
        check(page.eval("window.testLocks") >= 1, "the screen is kept awake while the game shows")

        href = page.eval("location.href")
        check(start_game(page), "the pad's down and A on the menu start the game")
        # Back, and Escape, close what is open and otherwise stay in the game.
        for i in range(3):
            page.eval("history.back()")
            time.sleep(0.4)
            page.key("Escape", "Escape", 27)
            time.sleep(0.4)
        check(page.eval("location.href") == href,
              "back and Escape leave the page where it was (%s)" % page.eval("location.href"))
        check(page.wait_console("quit has no meaning here", 5), "the app's quit stays in the page, and says so")
        # The first game's tutorial put away with its OK (low in the middle),
        # then A on the board: the first shows the chosen column, the second
        # drops there.
        page.drag((220, 385), (220, 385), hold=0.05, steps=1)
        time.sleep(1)
        empty = column0(page)
        pad(page, 0)
        pad(page, 0)
        time.sleep(1.5)
        with open(os.path.join(work, "pad.png"), "wb") as f:
            f.write(page.screenshot())
        played = column0(page)
        check(changed(empty, played) > 0.3, "the pad's A, A plays the front card onto the first column (%.0f%% of it "
              "changed)" % (100 * changed(empty, played)))
        # The page hidden, as a phone's home button does: the game saves, and the
        # data folder is in IndexedDB before the browser goes.
        page.eval("testHidden = true; document.dispatchEvent(new Event('visibilitychange'))")
        time.sleep(2)


    # The server gone: the page, the module and its data come from the copy.
    port = int(base.rstrip("/").rsplit(":", 1)[1])
    server.kill()
    server.wait()
    server = None
    with Browser(profile) as b:
        page = b.open(base + "index.html?seed=6", width=360, height=640, scale=2, before=BEFORE)
        check(bool(drawn(page)), "offline, the page loads and draws from its copy")
        check(saved_game_shows(page), "offline, the saved game is there")

    # A new build served at the same address: the copy takes it, the page
    # says so, and the saves stay.
    with open(os.path.join(site, "sw.js")) as f:
        sw = f.read()
    with open(os.path.join(site, "sw.js"), "w") as f:
        f.write(sw.replace('var VERSION = "', 'var VERSION = "next-'))
    with open(os.path.join(site, "index.html")) as f:
        html = f.read()
    with open(os.path.join(site, "index.html"), "w") as f:
        f.write(html.replace("<title>", "<!-- the next build -->\n<title>"))
    server = serve(site, port)
    if not server:
        print("skip  a new build: port %d was taken meanwhile" % port)
    else:
        with Browser(profile) as b:
            page = b.open(base + "index.html?seed=6", width=360, height=640, scale=2, before=BEFORE)
            check(bool(page.wait("window.cascadeApp && cascadeApp.updated", 60)), "a new build is taken and the page says so")
            note = page.eval("(document.getElementById('app-note') || {}).textContent || ''")
            check("updated" in note, "the note tells the player: %r" % note)
            page.eval("location.reload()")
            time.sleep(1)
            drawn(page)
            check("the next build" in (page.eval("document.documentElement.outerHTML") or ""),
                  "the next start is the new build")
            check(saved_game_shows(page), "the new build keeps the saved game")
finally:
    if server:
        server.kill()
if failures:
    if os.path.exists(os.path.join(work, "pad.png")):
        shutil.copy(os.path.join(work, "pad.png"), os.path.join(os.environ["BUILD"], "web_app_test_pad.png"))
        print("the board after the pad's presses: " + os.path.join(os.environ["BUILD"], "web_app_test_pad.png"))
    sys.exit("web_app_test: %d check(s) failed" % len(failures))
print("web_app_test: all passed")
EOF
