#!/usr/bin/env bash
# The demo game through the real executable on the headless device: a copy of the built game
# folder runs for a fixed number of passes with a scripted walk and talk, then the exit code,
# the error log and the last frame are checked. The script ends with the gardener's second
# answer on screen, whose first words are in text colour 3.
# Usage: smoke_run.sh <player> <demo_game folder> <key script>
set -euo pipefail
player=$(realpath "$1")
game=$2
keys=$(realpath "$3")
passes=${SMOKE_PASSES:-380}

if [ ! -f "$game/Data/BasicData/Game.dat" ]; then
  echo "no demo game in $game" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$game/." "$work/"
cd "$work"

status=0
LANG=C.UTF-8 LC_ALL=C.UTF-8 PLAYER_DEVICE=headless PLAYER_HEADLESS_PASSES=$passes \
  PLAYER_HEADLESS_KEYS=$keys PLAYER_HEADLESS_SHOT=$work/last.png \
  PLAYER_HEADLESS_AUDIO=$work/mix.wav "$player" || status=$?
if [ "$status" -ne 0 ]; then
  echo "the player ended with exit status $status" >&2
  exit 1
fi
if [ -s Game_ErrorLog.txt ]; then
  echo "the error log is not empty:" >&2
  cat Game_ErrorLog.txt >&2
  exit 1
fi
if [ ! -s last.png ]; then
  echo "no last frame was written" >&2
  exit 1
fi
# A blank frame has no spread of values at all.
read -r width height deviation < <(identify -format '%w %h %[fx:standard_deviation]\n' last.png)
echo "last frame: ${width}x${height}, standard deviation $deviation"
if [ "$width" -ne 640 ] || [ "$height" -ne 480 ]; then
  echo "the last frame is not 640x480" >&2
  exit 1
fi
if awk -v d="$deviation" 'BEGIN { exit !(d < 0.02) }'; then
  echo "the last frame is blank" >&2
  exit 1
fi
# The second answer: "The trees" in text colour 3 (150, 230, 120), a colour the map lacks.
answer=$(convert last.png -alpha off -fill black +opaque 'rgb(150,230,120)' \
  -fill white -opaque 'rgb(150,230,120)' -format '%[fx:round(mean*w*h)]' info:)
echo "pixels of the second answer's colour: $answer"
if [ "$answer" -lt 20 ]; then
  echo "the gardener's second answer is not on the last frame" >&2
  exit 1
fi
# The mix: the garden's song and the lake are heard (RMS well above silence, as sox measures).
rms=$(sox "$work/mix.wav" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')
echo "RMS of the mix: $rms"
if [ -z "$rms" ] || awk -v r="$rms" 'BEGIN { exit !(r < 0.01) }'; then
  echo "the mix is silent" >&2
  exit 1
fi
