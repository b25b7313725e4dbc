#!/usr/bin/env bash
# Installs the build to a scratch prefix and runs it from elsewhere: the
# version, then a headless game that must find its assets under the prefix.
# The desktop's files must validate.
# tests/install_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "install test: $*" >&2; exit 1; }
for f in bin/cascade share/cascade/scenes share/cascade/i18n/en.json share/applications/cascade.desktop \
         share/icons/hicolor/scalable/apps/cascade.svg share/man/man6/cascade.6 share/doc/cascade/LICENSE \
         share/metainfo/io.github.cascade_game.Cascade.metainfo.xml; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
# The leaderboard's HTTP module, where the installed game looks for it.
compgen -G "$prefix/lib*/cascade/libcascade_http.so" >/dev/null || fail "missing the HTTP module under lib/cascade"
# The system's copies serve (fonts-dejavu-core, fonts-droid-fallback).
[ ! -e "$prefix/share/cascade/fonts" ] || fail "the bundled fonts were installed beside the system's"
for s in 16 24 32 48 64 128 192 256 512; do
  icon=$prefix/share/icons/hicolor/${s}x${s}/apps/cascade.png
  [ -f "$icon" ] || fail "missing the ${s}px icon"
  # PNG signature, then the IHDR width and height as big-endian words.
  read -r w h < <(od -An -tu1 -j16 -N8 "$icon" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$icon is not a PNG"
  [ "$w" = "$s" ] && [ "$h" = "$s" ] || fail "$icon is ${w}x${h}"
  # Colour type 6: RGBA, so the ground around the cards is clear.
  [ "$(od -An -tu1 -j25 -N1 "$icon" | tr -d ' ')" = 6 ] || fail "$icon has no alpha"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/cascade.desktop" || fail "the desktop entry does not validate"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/io.github.cascade_game.Cascade.metainfo.xml" >/dev/null ||
    fail "the metainfo does not validate"
fi
man -l "$prefix/share/man/man6/cascade.6" >/dev/null 2>&1 || ! command -v man >/dev/null || fail "the man page does not format"

cd "$(mktemp -d)"
scratch=$PWD
trap 'rm -rf "$prefix" "$scratch"' EXIT
out=$("$prefix/bin/cascade" --version)
[[ "$out" == "cascade $version"* ]] || fail "--version said: $out"

printf 'start\ndrag 0\nsettle\nstate\nquit\n' >"$scratch/play.txt"
state=$(CASCADE_ASSETS= "$prefix/bin/cascade" --headless --data "$scratch/data" --script "$scratch/play.txt")
grep -q "Assets from $prefix/share/cascade (the install prefix)" <<<"$state" || fail "assets not from the prefix: ${state:0:400}"
grep -q '"score"' <<<"$state" || fail "no game state: ${state:0:400}"
"$prefix/bin/cascade" --check-data "$scratch/data" >/dev/null || fail "the saved game does not load back"
echo "install test: ok ($out, installed in $prefix)"
