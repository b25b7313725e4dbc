#!/usr/bin/env bash
# The browser build reports to the online leaderboard through fetch, signed
# with WebCrypto: the driver build's page (?leaderboard=...) plays today's
# daily deal through its hook, and the server on 127.0.0.1 (a free port, a
# scratch store), a desktop build, must play it again to the same end and rank
# it under the install's key.
#
# usage: tests/web_leaderboard_test.sh BUILD_DIR SERVER_BINARY   (BUILD_DIR: build/web; its driver/ is served)
set -euo pipefail
build=${1:?usage: tests/web_leaderboard_test.sh BUILD_DIR SERVER_BINARY}
server=${2:?usage: tests/web_leaderboard_test.sh BUILD_DIR SERVER_BINARY}
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$build/driver/cascade.wasm" ] || { echo "web_leaderboard_test: no driver build in $build/driver (cmake --build --preset web)"; exit 1; }
[ -x "$server" ] || { echo "web_leaderboard_test: no server binary at $server"; exit 1; }
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cp -r "$build/driver" "$work/site"
printf 'daily\ndrag 0\ndrag 1\ndrag 2\ndrag 3\ndrag 0\ndrag 1\nsettle\nstate\nmenu\nsettle\nseconds 3\n' >"$work/site/daily.txt"
"$server" --listen 127.0.0.1:0 --db "$work/board.db" --port-file "$work/port" --verify-seconds 300 >/dev/null 2>&1 &
pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || { echo "web_leaderboard_test: the server did not start"; exit 1; }

WORK=$work PORT=$(cat "$work/port") python3 - "$here" <<'PY'
import json, os, sys, time, urllib.request
sys.path.insert(0, sys.argv[1])
from web_page import Browser, free_port_server

work, port = os.environ["WORK"], os.environ["PORT"]
board = "http://127.0.0.1:%s" % port
site, base = free_port_server(os.path.join(work, "site"))
try:
    with Browser(os.path.join(work, "profile")) as b:
        page = b.open(base + "?leaderboard=" + board + "&script=daily.txt")
        title = page.wait("document.title.startsWith('cascade:') && document.title", 120)
        print("page:", title)
        out = page.eval("document.getElementById('driver-output').textContent") or ""
        states = [json.loads(l) for l in out.splitlines() if l.startswith("{")]
        entries = []
        end = time.monotonic() + 60
        while time.monotonic() < end and not entries:
            with urllib.request.urlopen(board + "/v1/boards/daily", timeout=10) as r:
                entries = json.load(r)["entries"]
            if not entries:
                time.sleep(0.5)
        played = states[-1]["score"] if states else None
        if title != "cascade: done" or len(entries) != 1 or not entries[0]["name"].startswith("Player "):
            print("\n".join(page.console()[-20:]))
            print("FAIL  the page's daily game was not ranked:", title, entries)
            sys.exit(1)
        if entries[0]["score"] != played or played == 0:
            print("FAIL  the ranked score %s is not the page's %s" % (entries[0]["score"], played))
            sys.exit(1)
        print("ok    the page's daily game ranked as played: %s, %d points" % (entries[0]["name"], entries[0]["score"]))
finally:
    site.kill()
PY
