#!/bin/bash
# SPDX-License-Identifier: MIT
# Takes the README's picture of the main window: runs the game on a virtual X server of its own
# in a scratch folder holding the sample data, plays a new game and a few years with the mouse,
# and saves the window alone as a PNG.
# Usage: main_window_screenshot.sh PROGRAM SAMPLE_DATA OUTPUT.png
# Needs the Debian packages xvfb, xdotool and imagemagick.
set -euo pipefail

program=$(readlink -f -- "$1")
sample=$2
output=$3

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-screenshot.XXXXXX")
server=
game=
cleanup() {
    [ -n "$game" ] && kill "$game" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null
    wait 2>/dev/null
    rm -rf -- "$scratch"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
server=$!
for _ in $(seq 200); do
    grep -q . "$scratch/display" 2>/dev/null && break
    sleep 0.05
done
export DISPLAY=":$(head -n1 "$scratch/display")"
[ "$DISPLAY" != ":" ] || { echo "Xvfb did not start" >&2; exit 1; }

cp -- "$sample" "$scratch/countries.txt"
(cd "$scratch" && QT_QPA_PLATFORM=xcb exec "$program") &
game=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quorvane$' | head -n1)
[ -n "$window" ] || { echo "the main window did not appear" >&2; exit 1; }
sleep 0.5

# The layout places controls in a client area of 486 by 280 pixels under the menu bar.
eval "$(xdotool getwindowgeometry --shell "$window")"
menu_bar=$((HEIGHT - 280))
click() { # left top width height of a control in the layout
    xdotool mousemove --window "$window" $(($1 + $3 / 2)) $((menu_bar + $2 + $4 / 2)) click 1
    sleep 0.3
}
click 344 151 81 33 # Commencement
click 96 207 57 17  # manuel pur
click 168 208 105 18 # manuel et automate
click 288 207 97 17 # automate pur
click 0 80 49 17    # Vue 1
click 129 81 177 17 # Je regarde un pays
xdotool mousemove 799 599
sleep 0.5

import -window root "$scratch/screen.png"
convert "$scratch/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$output"
echo "wrote $output (${WIDTH}x${HEIGHT})"
