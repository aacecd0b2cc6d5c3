#!/usr/bin/env bash
# Installs the Debian packages a set of the project's commands needs, only when some are
# missing, so that a second run costs nothing. Usage: install-dependencies.sh play|test
set -euo pipefail

# qt6-wayland lets the game run natively in a Wayland session; qt6-translations-l10n gives Qt's own
# texts in the desktop's language; libxcb1-dev lets the window ask for its frame before it is shown.
play_packages=(build-essential cmake ninja-build qt6-base-dev qt6-wayland libxcb1-dev fonts-liberation
               qt6-translations-l10n)
test_packages=("${play_packages[@]}" libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
               clang-format clang-tidy xvfb openbox libx11-dev desktop-file-utils appstream appstream-compose
               libglib2.0-bin dpkg-dev lintian)
# The soak (tests/soak) drives the program with xdotool and wmctrl, reads its windows with
# x11-utils and compares their pictures with ImageMagick's import.
test_packages+=(python3 xdotool wmctrl x11-utils imagemagick)

case "${1:-}" in
  play) wanted=("${play_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  *) echo "usage: $0 play|test" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
