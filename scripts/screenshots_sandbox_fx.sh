#!/usr/bin/env bash
# Pictures of the weapon range's effects in motion, made with the program itself
# (headless, seeded, so every run gives the same frames):
#   scripts/screenshots_sandbox_fx.sh [BUILD_DIR] [OUT_DIR]
# OUT_DIR (default BUILD_DIR/screenshots_fx) gets one PNG per moment:
#   pistol_*     a shot: the gun kicks, the part flashes, "+1" rises, a mark stays, the bar chips
#   bomb_*       a grenade: the blast, the screen shake, the dummy thrown and getting up again
#   gas_*        the gas bomb's cloud tinting and shaking the dummy
#   rocket_*     a rocket's blast
#   knife_*      a knife hit: "+1", the counter counting up, the falling bar chunk
#   drag_*       a fast drag to the top of the screen (the limbs stay joined)
#   store_*      the weapon in use marked, locked boxes named, a refused purchase
#   shower_*     the coin shower over the game-over shade
#   home_hint    a first run: the first hint board above the dummy
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
bin="$build/vantorel"
out="${2:-$build/screenshots_fx}"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null

# A player past the tutorial who owns weapon $1 and has it selected, with $2 coins.
prefs() {
  local db="$tmp/$1-$2.sqlite"
  rm -f "$db"
  sqlite3 "$db" "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL); PRAGMA user_version=1;
    INSERT OR REPLACE INTO prefs VALUES('my_weapon0',1),('my_weapon$1',1),('weapon',$1),('info',1),('info2',1),('level',3),('coins',$2);"
  echo "$db"
}
# run NAME WEAPON COINS FRAMES "script lines" FRAME... : one picture per listed frame.
run() {
  local name=$1 weapon=$2 coins=$3 frames=$4 script=$5
  shift 5
  printf '%b\n' "$script" > "$tmp/$name.txt"
  local shots=()
  for f in "$@"; do shots+=(--screenshot "$f:$out/${name}_$f.png"); done
  "$bin" sandbox --headless --seed 7 --frames "$frames" --prefs "$(prefs "$weapon" "$coins")" \
    --input "$tmp/$name.txt" "${shots[@]}" --log "$tmp/$name.log"
}

# The first press after the program starts only arms the weapon; the second one fires.
arm='20 click StartGame\n40 tap 80 300'
run pistol 12 740 330 "$arm\n100 tap 80 560" 101 104 112 128 160 240
run knife 0 740 300 "$arm\n100 tap 60 470" 150 160 175 200 260
run bomb 6 740 1700 "$arm\n100 tap 300 430" 552 560 575 620 720 900 1500
run gas 9 740 1400 "$arm\n100 tap 300 430" 560 600 700 900
run rocket 10 740 400 "$arm\n100 tap 130 560" 150 160 175 200
run drag 0 740 700 "$arm\n300 down 270 600\n305 move 270 300\n310 move 270 60\n320 move 120 60\n330 move 420 60\n340 move 120 60\n500 up 120 60" 306 312 325 345 480 650
run store 3 90 420 "20 click StartGame\n60 click OpenStore\n200 click SelectPlayer 5" 190 205 215 260
# The bot with the machine gun wins a level after about half a minute; its coin
# shower falls over the game-over shade.
"$bin" sandbox --headless --seed 7 --bot --frames 9600 --prefs "$(prefs 16 740)" --log "$tmp/shower.log" \
  --screenshot "9150:$out/shower_9150.png" --screenshot "9300:$out/shower_9300.png" --screenshot "9500:$out/shower_9500.png"
rm -f "$tmp/first.sqlite"
"$bin" sandbox --headless --seed 7 --frames 80 --prefs "$tmp/first.sqlite" --input <(printf '20 click StartGame\n') \
  --screenshot "60:$out/home_hint.png" --log "$tmp/first.log"
ls -1 "$out"
