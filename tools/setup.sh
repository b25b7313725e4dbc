#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when some are missing.
set -euo pipefail
# clang builds the sanitized preset; its ASan/UBSan runtimes come in libclang-rt
# (it uses the system's libstdc++, so no libc++). desktop-file-utils checks
# the installed desktop entry and appstream its metainfo. libstb-dev has
# stb_truetype, the fonts without SDL; libpng-dev reads and writes the
# screenshots and icons; libunibreak-dev breaks lines by the
# Unicode rules. The game sets its text in Debian's own copies of its fonts;
# dpkg-dev lets cpack find a package's dependencies. The leaderboard server:
# cpp-httplib, libpqxx and libsodium (which the game signs its submissions with
# too); postgresql gives the tests a throwaway cluster. python3 holds what a
# kill soak's relaunch loads against what the game reported.
packages=(cmake ninja-build g++ clang libclang-rt-14-dev pkg-config libsdl2-dev libsdl2-ttf-dev
          libpng-dev libstb-dev nlohmann-json3-dev libsqlite3-dev libgtest-dev
          libgmock-dev libbenchmark-dev desktop-file-utils libunibreak-dev
          appstream fonts-dejavu-core fonts-droid-fallback dpkg-dev
          libsodium-dev libcpp-httplib-dev libpqxx-dev postgresql python3)
# --web: what the browser build, its test and ./play --web need (emscripten
# brings node; fonttools subsets the fonts; chromium runs the page headless).
if [ "${1:-}" = "--web" ]; then
  shift
  packages+=(emscripten fonttools chromium)
fi
packages+=("$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
