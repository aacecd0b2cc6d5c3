#!/usr/bin/env bash
# Builds the game and starts it in a folder that holds the shipped sample "countries.txt".
set -euo pipefail
# The game needs a graphical session; say so before a build that would be of no use.
if [ -z "${DISPLAY-}" ] && [ -z "${WAYLAND_DISPLAY-}" ]; then
  echo "quorvane : ce jeu a besoin d'une session graphique (X11 ou Wayland) ; aucun affichage n'est accessible (DISPLAY, WAYLAND_DISPLAY)." >&2
  exit 1
fi
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-dependencies.sh" play

build="$top/build/play"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build"

# The game reads "countries.txt" from, and writes "transmis.txt" to, its working directory.
play_dir="$build/partie"
mkdir -p "$play_dir"
[ -e "$play_dir/countries.txt" ] || cp "$top/data/countries.txt" "$play_dir/countries.txt"
cd "$play_dir"
exec "$build/app/quorvane"
