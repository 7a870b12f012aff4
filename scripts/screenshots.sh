#!/usr/bin/env bash
# Every screen of the chooser and both games, made with the program itself
# (headless), at four window shapes: portrait 540x960, landscape 960x540,
# square 1080x1080 and a 16:9 fullscreen 1920x1080.
#
#   scripts/screenshots.sh [BUILD_DIR] [OUT_DIR]
#
# writes OUT_DIR/WxH/SCREEN.png (OUT_DIR defaults to BUILD_DIR/screenshots),
# then copies the README's pictures into docs/screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
bin="$build/vantorel"
out="${2:-$build/screenshots}"
sizes=${VT_SHOT_SIZES:-"540x960 960x540 1080x1080 1920x1080"}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
echo '{"ads": {"load_seconds": 0.5}}' > "$tmp/settings.json"
# Full-screen ads that never open: a won or lost level's panel stays up.
echo '{"ads": {"load_seconds": 0.5, "fail_show": true}}' > "$tmp/stay.json"

# A preference file with the given rows ('key',value pairs).
prefs() {  # file rows
  rm -f "$1"
  sqlite3 "$1" "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL); PRAGMA user_version=1;
    ${2:+INSERT OR REPLACE INTO prefs VALUES $2;}"
}
# A player past the weapon range's tutorial, owning weapon W (and weapon 0).
ranger() { echo "('my_weapon0',1),('my_weapon$1',1),('weapon',$1),('info',1),('info2',1),('level',3),('coins',${2:-740})"; }

# shot SIZE NAME GAME FRAME SETTINGS PREFROWS [program options...] -- script lines...
shot() {
  local size=$1 name=$2 game=$3 frame=$4 settings=$5 rows=$6
  shift 6
  local opts=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do opts+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  printf '%s\n' "# $name" "$@" > "$tmp/$name.txt"
  prefs "$tmp/$name.sqlite" "$rows"
  mkdir -p "$out/$size"
  "$bin" $game --headless --window "$size" --seed 7 --frames $((frame + 1)) --prefs "$tmp/$name.sqlite" \
    --settings "$tmp/$settings" --input "$tmp/$name.txt" --screenshot "$frame:$out/$size/$name.png" \
    --log "$tmp/$name.log" "${opts[@]}"
}

# Taps every 40 frames from frame 300 on: on level 4 a knife soon hits a knife.
mapfile -t throws < <(echo "10 click StartGame"; for f in $(seq 300 40 1400); do echo "$f tap 270 700"; done)

for size in $sizes; do
  shot "$size" chooser "" 30 settings.json ""
  shot "$size" knife_home knife 30 settings.json "('apple',100)"
  shot "$size" knife_play knife 230 settings.json "" --bot
  shot "$size" knife_win knife 1200 stay.json "" --bot
  shot "$size" knife_over knife 1500 stay.json "('level',3)" -- "${throws[@]}"
  shot "$size" knife_store knife 90 settings.json "('apple',100)" -- "20 click Store"
  shot "$size" knife_pause knife 160 settings.json "('apple',1234567890)" -- "20 click StartGame" "100 key escape"
  shot "$size" sandbox_home sandbox 30 settings.json ""
  shot "$size" sandbox_play sandbox 1500 settings.json "$(ranger 15)" --bot
  shot "$size" sandbox_store sandbox 200 settings.json "$(ranger 0 1234567)" -- "20 click StartGame" "60 click OpenStore"
  shot "$size" sandbox_over sandbox 9000 settings.json "$(ranger 16)" --bot
  shot "$size" sandbox_pause sandbox 160 settings.json "$(ranger 0 1234567890)" -- "20 click StartGame" "100 key escape"
done

readme=docs/screenshots
mkdir -p "$readme"
for name in chooser knife_home knife_play knife_store sandbox_home sandbox_store sandbox_play; do
  [ -f "$out/540x960/$name.png" ] && cp "$out/540x960/$name.png" "$readme/$name.png"
done
for name in knife_pause sandbox_play; do
  [ -f "$out/1920x1080/$name.png" ] && cp "$out/1920x1080/$name.png" "$readme/${name}_wide.png"
done
[ -f "$out/1080x1080/sandbox_pause.png" ] && cp "$out/1080x1080/sandbox_pause.png" "$readme/sandbox_pause_square.png"
ls -1 "$readme"
