#!/usr/bin/env bash
# Makes the README's screenshots with the program itself (headless), so they
# always show the game as it is:   scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build}/vantorel"
out=docs/screenshots
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
settings="$tmp/settings.json"
echo '{"ads": {"load_seconds": 0.5}}' > "$settings"
shot() {  # name game frames script-lines...
  local name=$1 game=$2 frames=$3; shift 3
  printf '%s\n' "$@" > "$tmp/$name.txt"
  rm -f "$tmp/$name.sqlite"
  "$bin" $game --headless --seed 7 --frames $((frames + 1)) --prefs "$tmp/$name.sqlite" --settings "$settings" \
    --input "$tmp/$name.txt" --screenshot "$frames:$out/$name.png" --log "$tmp/$name.log"
}
shotbot() {  # name game frames [weapon]
  rm -f "$tmp/$1.sqlite"
  if [ -n "${4:-}" ]; then  # a player past the weapon range's tutorial, owning this weapon
    sqlite3 "$tmp/$1.sqlite" "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL); PRAGMA user_version=1;
      INSERT INTO prefs VALUES('my_weapon0',1),('my_weapon$4',1),('weapon',$4),('info',1),('info2',1),('level',3),('coins',740);"
  fi
  "$bin" $2 --headless --seed 7 --bot --frames $(($3 + 1)) --prefs "$tmp/$1.sqlite" --settings "$settings" \
    --screenshot "$3:$out/$1.png" --log "$tmp/$1.log"
}
shot chooser "" 30 "# nothing"
shot knife_home knife 30 "# nothing"
shot knife_store knife 90 "20 click Store"
shotbot knife_play knife 230
shot sandbox_home sandbox 30 "# nothing"
shot sandbox_store sandbox 200 "20 click StartGame" "60 click OpenStore"
shotbot sandbox_play sandbox 1500 15
ls -1 "$out"
