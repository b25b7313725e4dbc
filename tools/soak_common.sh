# Shared by the soak scripts: the binary to soak, a scratch folder, and the
# pieces of a kill trial (start, wait for progress, kill, look at what is left).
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

# soak_start OUT ARGS...: runs the game with ARGS in the background, its
# standard output to OUT; sets pid.
soak_start() {
  local out=$1
  shift
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} "$bin" "$@" >"$out" 2>>"$out.err" &
  pid=$!
}

# soak_wait_for OUT PATTERN N SECONDS: waits until OUT holds N whole lines
# matching PATTERN, the process ($pid) ends or SECONDS pass; 0 when the lines came.
soak_wait_for() {
  local out=$1 pattern=$2 want=$3 deadline=$(( $(date +%s) + $4 )) got
  while :; do
    got=$(grep -c -- "$pattern" "$out" 2>/dev/null)
    [ "${got:-0}" -ge "$want" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    [ "$(date +%s)" -ge "$deadline" ] && return 1
    sleep 0.002
  done
}

# soak_sleep_ms MS: a pause of MS milliseconds.
soak_sleep_ms() { sleep "$(printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)))"; }

# soak_random BELOW: a random whole number in 0..BELOW-1 (BELOW >= 1).
soak_random() { echo $(( (RANDOM * 32768 + RANDOM) % $1 )); }

# soak_kill: SIGKILL to $pid and reaps it; 0 when it was still running (the
# kill landed inside the run), 1 when it had already ended.
soak_kill() {
  local alive=1
  kill -0 "$pid" 2>/dev/null && alive=0
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return $alive
}

# soak_temporaries DIR: the game's temporaries a write left in DIR (a kill
# landed inside that write), one a line.
soak_temporaries() { find "$1" -maxdepth 1 -name '.*.cascade-tmp*-*' -printf '%f\n' 2>/dev/null; }
