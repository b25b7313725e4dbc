# Shared by the soak scripts: the binary to soak and a scratch folder.
# soak_setup PRESET: sets bin (CASCADE_BIN, else the preset's build, built now)
# and work (removed on exit).
soak_setup() {
  bin=${CASCADE_BIN:-}
  if [ -z "$bin" ]; then
    tools/setup.sh || exit 1
    cmake --preset "$1" >/dev/null && cmake --build --preset "$1" --target cascade || exit 1
    bin=build/$1/cascade
  fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}
