#!/usr/bin/env bash
# tools/screen_pass.sh [OUT]: every screen in every theme and language at the
# phone, tablet and wide sizes, drawn headless (`cascade --screenshot`) into
# OUT/shots/SCREEN/SIZE/THEME-LANG.png, and one contact sheet a screen and
# size (OUT/sheets/SCREEN-SIZE.png: a row a theme, a column a language) for a
# person to look over. OUT defaults to build/screens.
# SCREENS, THEMES (theme names), LANGS and SIZES (space separated) narrow it;
# CASCADE_BIN runs an already built game instead of the debug build; JOBS (4)
# runs that many at once. Needs ImageMagick (tools/setup.sh imagemagick).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/screens}
bin=${CASCADE_BIN:-build/debug/cascade}
jobs=${JOBS:-4}
if [ -z "${CASCADE_BIN:-}" ]; then
  cmake --preset debug >/dev/null
  cmake --build --preset debug --target cascade -j "$jobs" >/dev/null
fi
command -v montage >/dev/null || { echo "screen_pass: montage missing (tools/setup.sh imagemagick)"; exit 2; }

# Theme names and UIDs, in the catalogue's order.
mapfile -t theme_rows < <(python3 -c '
import json
for t in json.load(open("assets/ThemeSettings.json"))["Themes"]: print(t["ThemeName"], t["UID"])')
all_langs=(en fr es de zh-Hans)

# Each screen: the driver lines that bring it up, from the main menu in the
# chosen theme and language. A full board shows every card colour.
declare -A screen
full_board='board ,1,2,3,4,5,6 ,7,8,9,10 ,3,2 ,4,5 ,2,9 ,-1,-1,-1,-1,-1,-1 ,-1,-1,-1,-1 ,-1,3 ,-1,0 ,-1,-1'
dead_end='board ,9,10,9,10,9,10,9,10,9,10 ,9,10,9,10,9,10,9,10,9,10 ,9,10,9,10,9,10,9,10,9,10 ,9,10,9,10,9,10,9,10,9,10 ,6,5'
screen[menu]=''
screen[settings]=$'tap MenuSettingsButton\nseconds 1'
screen[consent]=$'tap MenuSettingsButton\nseconds 1\ntap SettingsPrivacy\nseconds 1'
screen[delete-data]=$'tap MenuSettingsButton\nseconds 1\ntap SettingsWipe\nseconds 1'
screen[leaderboard]=$'tap MenuLeaderboardButton\nseconds 2'
screen[challenges]=$'tap ChallengesButton\nseconds 1'
screen[challenge-info]=$'tap ChallengesButton\nseconds 1\ntap ChallengeItem 3\nseconds 1'
screen[challenge-win]=$'challenge 8dd5a3c41b2e000\nboard ,10,9 - - - ,9,2\ndrag 0\nsettle\nseconds 3'
screen[game]=$'start\n'"$full_board"$'\nsettle\nseconds 1'
screen[pause]=$'start\n'"$full_board"$'\nsettle\ntap PauseButton\nseconds 1'
screen[help]=$'start\ntap PauseButton\nseconds 0.5\ntap SettingsButton\nseconds 0.5\ntap InfoButton\nseconds 1'
screen[second-chance]=$'start\n'"$dead_end"$'\nsettle\nseconds 2'
screen[lose]=$'start\n'"$dead_end"$'\nsettle\nseconds 1\ntap NoThanksButton\nseconds 10'
screen[level-up]=$'start\nxp 2000\nseconds 2'
screen[power-up]=$'start\nintroduce bomby\nseconds 2'
screen[themes]=$'start\ntap PauseButton\nseconds 0.5\ntap ThemesButton\nseconds 1'
screen[themes-end]=$'start\ntap PauseButton\nseconds 0.5\ntap ThemesButton\nseconds 1\ntouch 0.5 0.3 0.5 0.9\nseconds 2'
screen[theme-shop]=$'start\ntap PauseButton\nseconds 0.5\ntap ThemesButton\nseconds 1\ntouch 0.5 0.3 0.5 0.9\nseconds 2\ntap ThemeItem Neon\nseconds 1'
screen[tutorial]=$'start tutorial\nseconds 2'
screen[tutorial-solitaire]=$'start\ntutorial ClassicSolitaire\nseconds 2'
screen[tutorial-halloween]=$'start\ntutorial Halloween\nseconds 2'
screen[tutorial-refresh]=$'start\ntutorial CardRefresh\nseconds 2'
screen[daily]=$'daily\nseconds 1'
all_screens=(menu settings consent delete-data leaderboard challenges challenge-info challenge-win game pause help
             second-chance lose level-up power-up themes themes-end theme-shop tutorial tutorial-solitaire
             tutorial-halloween tutorial-refresh daily)

read -r -a screens <<<"${SCREENS:-${all_screens[*]}}"
read -r -a langs <<<"${LANGS:-${all_langs[*]}}"
read -r -a sizes <<<"${SIZES:-1080x1920 1536x2048 1920x1080}"
themes=()
for row in "${theme_rows[@]}"; do
  name=${row% *}
  if [ -z "${THEMES:-}" ] || [[ " $THEMES " == *" $name "* ]]; then themes+=("$row"); fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
# One job a shot: its own data folder, so every shot starts from a new player.
jobfile="$work/jobs"
: >"$jobfile"
for s in "${screens[@]}"; do
  [ -n "${screen[$s]+x}" ] || { echo "screen_pass: no screen called $s"; exit 2; }
  for size in "${sizes[@]}"; do
    mkdir -p "$out/shots/$s/$size"
    for row in "${themes[@]}"; do
      name=${row% *} uid=${row##* }
      for lang in "${langs[@]}"; do
        script="$work/$s-$size-$name-$lang.txt"
        {
          echo menu
          echo "theme $uid"
          # The settings' language row, tapped round to the language.
          taps=0
          for code in "${all_langs[@]}"; do [ "$code" = "$lang" ] && break; taps=$((taps + 1)); done
          if [ "$taps" -gt 0 ]; then
            echo "tap MenuSettingsButton"
            echo "seconds 0.5"
            for _ in $(seq "$taps"); do echo "tap SettingsLanguage"; echo "frames 2"; done
            echo "tap SettingsClose"
            echo "seconds 0.5"
          fi
          # A theme's own tutorial greets its first game: seen once here, so
          # the screens behind it show (its own screen asks for it again).
          if [[ "$name" =~ ^(SolitaireClassic|Halloween)$ && "$s" != tutorial* ]]; then
            echo start
            echo close
          fi
          echo menu
          [ -n "${screen[$s]}" ] && printf '%s\n' "${screen[$s]}"
          echo "seconds 0.5"
        } >"$script"
        printf '%s\t%s\t%s\t%s\n' "$script" "$out/shots/$s/$size/$name-$lang.png" "$size" "$work/data-$s-$size-$name-$lang" >>"$jobfile"
      done
    done
  done
done
total=$(wc -l <"$jobfile")
echo "screen_pass: $total shots, $jobs at a time"
export bin
# shellcheck disable=SC2016
xargs -P "$jobs" -L 1 -d '\n' bash -c '
  IFS=$'"'"'\t'"'"' read -r script png size data <<<"$0"
  if ! "$bin" --data "$data" --screenshot "$png" --size "$size" --script "$script" >"$script.log" 2>&1; then
    echo "screen_pass: $(basename "$png" .png) $(basename "$(dirname "$(dirname "$png")")") $size: $(tail -n 1 "$script.log")"
  fi
  # The sheet'"'"'s tile, made here where the shots run side by side.
  convert "$png" -thumbnail 320x "${png%.png}.tile.png"
  rm -rf "$data"' <"$jobfile" || true

# The contact sheets: a row a theme, a column a language.
mkdir -p "$out/sheets"
for s in "${screens[@]}"; do
  for size in "${sizes[@]}"; do
    files=()
    for row in "${themes[@]}"; do
      for lang in "${langs[@]}"; do files+=(-label "${row% *} $lang" "$out/shots/$s/$size/${row% *}-$lang.tile.png"); done
    done
    montage "${files[@]}" -tile "${#langs[@]}x" -geometry +6+6 -pointsize 14 -background '#202020' \
      -fill '#f0f0f0' -title "$s $size" "$out/sheets/$s-$size.png"
  done
done
echo "screen_pass: sheets in $out/sheets"
