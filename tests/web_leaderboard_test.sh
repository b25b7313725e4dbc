#!/usr/bin/env bash
# The browser build reports to the online leaderboard through fetch, signed
# with WebCrypto: the page (?leaderboard=...) plays today's daily deal through
# its driver hook, and the server on 127.0.0.1 (a free port, a scratch store)
# must rank it under the install's key. Not in ./test yet: the browser build
# deals differently from the desktop's for the same seed, so the server (a
# desktop build) refuses what the page played.
#
# usage: tests/web_leaderboard_test.sh BUILD_DIR SERVER_BINARY
set -euo pipefail
build=${1:?usage: tests/web_leaderboard_test.sh BUILD_DIR SERVER_BINARY}
server=${2:?usage: tests/web_leaderboard_test.sh BUILD_DIR SERVER_BINARY}
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$build/site/cascade.wasm" ] || { echo "web_leaderboard_test: no web build in $build"; exit 1; }
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cp -r "$build/site" "$work/site"
printf 'daily\ndrag 0\ndrag 1\ndrag 2\ndrag 3\ndrag 0\ndrag 1\nmenu\nsettle\nseconds 3\nstate\n' >"$work/site/daily.txt"
"$server" --listen 127.0.0.1:0 --db "$work/board.db" --port-file "$work/port" >/dev/null 2>&1 &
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
        entries = []
        end = time.monotonic() + 60
        while time.monotonic() < end and not entries:
            with urllib.request.urlopen(board + "/v1/boards/daily", timeout=10) as r:
                entries = json.load(r)["entries"]
            time.sleep(0.5)
        if title != "cascade: done" or len(entries) != 1 or not entries[0]["name"].startswith("Player "):
            print("FAIL  the page's daily game was not ranked:", title, entries)
            sys.exit(1)
        print("ok    the page's daily game ranked: %s, %d points" % (entries[0]["name"], entries[0]["score"]))
finally:
    site.kill()
PY
