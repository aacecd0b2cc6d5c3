#!/usr/bin/env bash
# Installs the Debian packages a set of the project's commands needs, only when some are
# missing, so that a second run costs nothing.
# Usage: install-dependencies.sh play|test [--list]
# With --list it prints the packages, one a line, and installs nothing.
#
# The build's own packages are read from debian/control, so that this list and the source
# package's never drift apart:
#   play: the Build-Depends a build without the tests needs, and the package's Recommends
#         (Qt's Wayland platform, Qt's own translations, the window font and the chart's bar
#         glyphs);
#   test: those, the Build-Depends of the tests (<!nocheck>), debhelper for the package build,
#         and the tools of scripts/check.sh below.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
control=$top/debian/control

# The check's own tools: sanitizers, fuzzing, benchmarks, format and lint checks, the virtual X
# server and window manager of the program tests, the desktop and AppStream validators, the
# Debian package tools, the accessibility bus a screen reader listens on, the Orca screen reader
# with speech-dispatcher and the French locale's sources it is heard in, and what the soak
# drives the real program with (xdotool, wmctrl, ImageMagick's screenshots); git, which names
# the sources that the checks copy, lint and format.
check_tools=(git libbenchmark-dev clang libclang-rt-14-dev clang-format clang-tidy xvfb openbox fluxbox libx11-dev
             desktop-file-utils appstream appstream-compose libglib2.0-bin dpkg-dev lintian
             dbus-daemon at-spi2-core gir1.2-atspi-2.0 python3-gi x11-utils libmpfr-dev
             python3 xdotool wmctrl imagemagick orca speech-dispatcher locales procps)
# The arm64 cross build of the model tests, run under qemu-aarch64, from an amd64 machine: the
# cross compiler, the emulator, and MPFR and GMP for arm64 (which need dpkg's arm64 architecture).
# qemu-user's qemu-x86_64 also runs the model tests under emulated x86-64 processors.
host_architecture=$(dpkg --print-architecture 2>/dev/null || echo unknown)
if [ "$host_architecture" = amd64 ]; then
  check_tools+=(g++-aarch64-linux-gnu qemu-user libmpfr-dev:arm64 libgmp-dev:arm64)
fi

# The value of a field of the control file's stanza number N (1 is the source's), with its
# continuation lines.
control_field() {
    local stanza=$1 field=$2
    awk -v stanza="$stanza" -v field="$field" '
        /^[ \t]*$/ { if (seen) { n++; seen = 0 } in_field = 0; next }
        /^#/ { next }
        { if (!seen) { seen = 1; if (n == 0) n = 1 } }
        n != stanza { next }
        /^[^ \t]/ {
            name = substr($0, 1, index($0, ":") - 1)
            in_field = (tolower(name) == tolower(field))
            if (in_field) print substr($0, index($0, ":") + 1)
            next
        }
        in_field { print }
    ' "$control"
}

# Whether an architecture list such as "[!amd64 !i386]" or "[arm64]" takes in this machine.
architecture_listed() {
    local list=$1 name negated=no listed=no
    for name in $list; do
        case $name in
          !*) negated=yes; [ "${name#!}" = "$host_architecture" ] && return 1 ;;
          *) [ "$name" = "$host_architecture" ] && listed=yes ;;
        esac
    done
    [ $negated = yes ] || [ $listed = yes ]
}

# Package names of a relationship field, one a line, as "name" or "name test" for those built
# only with the tests (the <!nocheck> profile). Of alternatives, the first; those whose
# architecture list leaves this machine out are skipped; versions and qualifiers are dropped;
# substitution variables are skipped.
relation_packages() {
    { tr "\n" " "; echo; } | tr "," "\n" | while IFS= read -r relation; do
        first=${relation%%|*}
        if [[ $first =~ \[([^]]*)\] ]] && ! architecture_listed "${BASH_REMATCH[1]}"; then
            continue
        fi
        test_only=
        [[ $first == *'<!nocheck>'* ]] && test_only=' test'
        first=$(sed -e 's/([^)]*)//g' -e 's/\[[^]]*\]//g' -e 's/<[^>]*>//g' <<<"$first")
        name=$(tr -d ' \t' <<<"$first")
        name=${name%%:*}
        [ -n "$name" ] && [[ $name != '${'* ]] || continue
        printf '%s%s\n' "$name" "$test_only"
    done
}

[ -f "$control" ] || { echo "$0: $control is missing" >&2; exit 2; }
build_depends=$(control_field 1 Build-Depends | relation_packages)
recommends=$(control_field 2 Recommends | relation_packages)

# debhelper-compat is the debhelper of a package build, which play does not make.
play_packages=(build-essential)
test_packages=(build-essential debhelper)
while read -r name test_only; do
    [ "$name" = debhelper-compat ] && continue
    [ -z "$test_only" ] && play_packages+=("$name")
    test_packages+=("$name")
done <<<"$build_depends"
while read -r name _; do
    play_packages+=("$name")
    test_packages+=("$name")
done <<<"$recommends"
test_packages+=("${check_tools[@]}")

case "${1:-}" in
  play) wanted=("${play_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  *) echo "usage: $0 play|test [--list]" >&2; exit 2 ;;
esac
# Each package once, in the order first named.
mapfile -t wanted < <(printf '%s\n' "${wanted[@]}" | awk '!seen[$0]++')

if [ "${2:-}" = --list ]; then
  printf '%s\n' "${wanted[@]}"
  exit 0
fi

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

install_command=(apt-get install -y --no-install-recommends "${missing[@]}")
# The foreign architectures that missing packages such as "libgmp-dev:arm64" need and dpkg
# does not know yet: without them apt cannot find those packages.
mapfile -t new_architectures < <(printf '%s\n' "${missing[@]}" | sed -n 's/^[^:]*:\(.*\)$/\1/p' | awk '!seen[$0]++')
if [ ${#new_architectures[@]} -gt 0 ]; then
  mapfile -t new_architectures < <(printf '%s\n' "${new_architectures[@]}" |
    grep -vxF -f <(dpkg --print-foreign-architectures; echo "$host_architecture") || true)
fi
add_architectures=
for architecture in "${new_architectures[@]}"; do
  add_architectures+="dpkg --add-architecture $architecture && "
done
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null; then
  as_root=(sudo)
else
  echo "$0: missing Debian packages, and sudo is not installed. Run as root:" >&2
  echo "  ${add_architectures}apt-get update && ${install_command[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
for architecture in "${new_architectures[@]}"; do
  "${as_root[@]}" dpkg --add-architecture "$architecture"
done
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" "${install_command[@]}" -qq >/dev/null
