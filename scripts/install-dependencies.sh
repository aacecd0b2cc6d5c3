#!/usr/bin/env bash
# Installs the Debian packages a set of the project's commands needs, only when some are
# missing, so that a second run costs nothing.
# Usage: install-dependencies.sh play|test [--list]
# With --list it prints the packages, one a line, and installs nothing.
# Root installs at once, anyone else through sudo; where sudo is missing or wants a password
# that no one can type, it prints the lines to run as root and fails.
#
# The build's own packages are read from debian/control, so that this list and the source
# package's never drift apart:
#   play: the Build-Depends a build without the tests needs, and the package's Depends (the
#         window's fonts) and Recommends (Qt's Wayland platform, Qt's own translations);
#   test: those, the Build-Depends of the tests (<!nocheck>), debhelper for the package build,
#         and the tools of scripts/check.sh below.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
control=$top/debian/control

# The check's own tools: sanitizers, fuzzing, benchmarks, format and lint checks, git (the
# copies of the sources, the files to check), the virtual X server and the window managers of the
# program tests (KWin with its usual Breeze frame and Mesa's software renderer to composite with,
# Mutter and six others), the desktop and AppStream validators, the Debian package tools (the
# clean chroot's too: debootstrap, piuparts, autopkgtest), the accessibility bus a screen reader
# listens on, the Orca screen reader with speech-dispatcher and the French locale's sources it is
# heard in, and what the soak drives the real program with (xdotool, wmctrl, ImageMagick's
# screenshots).
check_tools=(libbenchmark-dev clang libclang-rt-14-dev clang-format clang-tidy git xvfb openbox fluxbox libx11-dev
             desktop-file-utils appstream appstream-compose libglib2.0-bin dpkg-dev lintian
             debootstrap piuparts autopkgtest
             dbus-daemon at-spi2-core gir1.2-atspi-2.0 python3-gi x11-utils
             python3 xdotool wmctrl imagemagick orca speech-dispatcher locales procps
             kwin-x11 kwin-style-breeze libgl1-mesa-dri mutter fvwm icewm xfwm4 metacity)
# The cross builds of the model tests, run under qemu-user, from an amd64 machine: the cross
# compilers, the emulators, and MPFR and GMP for arm64, armhf and i386 (which need dpkg's
# architecture of each). s390x's cannot be installed beside this machine's C library:
# scripts/check/cross_architectures.sh unpacks their .deb files with apt-get download.
# qemu-user's qemu-x86_64 also runs the model tests under emulated x86-64 processors.
host_architecture=$(dpkg --print-architecture 2>/dev/null || echo unknown)
if [ "$host_architecture" = amd64 ]; then
  check_tools+=(g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-i686-linux-gnu g++-s390x-linux-gnu qemu-user
                libmpfr-dev:arm64 libgmp-dev:arm64 libmpfr-dev:armhf libgmp-dev:armhf
                libmpfr-dev:i386 libgmp-dev:i386)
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
runtime=$(control_field 2 Depends | relation_packages; control_field 2 Recommends | relation_packages)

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
done <<<"$runtime"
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

# Architectures the packages are named for (as "name:arch") that dpkg does not know yet.
known_architectures=" $host_architecture $(dpkg --print-foreign-architectures 2>/dev/null | tr '\n' ' ')"
new_architectures=()
for package in "${missing[@]}"; do
  architecture=${package##*:}
  [ "$architecture" != "$package" ] || continue
  case " any native ${new_architectures[*]}$known_architectures" in
    *" $architecture "*) ;;
    *) new_architectures+=("$architecture") ;;
  esac
done

install_command=(apt-get install -y --no-install-recommends "${missing[@]}")
# What root must run, one command a line, for the user to copy.
print_root_lines() {
  local architecture
  for architecture in "${new_architectures[@]}"; do
    echo "  dpkg --add-architecture $architecture"
  done
  echo "  apt-get update"
  echo "  ${install_command[*]}"
}

if [ "$(id -u)" -eq 0 ]; then
  as_root=no
elif ! command -v sudo >/dev/null; then
  echo "$0: missing Debian packages, and sudo is not installed. Run as root:" >&2
  print_root_lines >&2
  exit 1
elif sudo -n true 2>/dev/null; then
  as_root=sudo
elif [ -t 0 ]; then
  # sudo will ask for a password; the lines are there for whoever cannot give one.
  echo "$0: missing Debian packages; sudo asks for a password. Otherwise, run as root:" >&2
  print_root_lines >&2
  as_root=sudo
else
  echo "$0: missing Debian packages, and sudo cannot run without a password here. Run as root:" >&2
  print_root_lines >&2
  exit 1
fi
# A command as root, after any VAR=value settings: sudo takes them on its command line, since it
# does not pass the caller's environment on.
run_as_root() {
  if [ "$as_root" = sudo ]; then
    sudo "$@"
  else
    env "$@"
  fi
}
echo "Installing: ${missing[*]}"
for architecture in "${new_architectures[@]}"; do
  run_as_root dpkg --add-architecture "$architecture"
done
run_as_root apt-get update -qq
run_as_root DEBIAN_FRONTEND=noninteractive "${install_command[@]}" -o DPkg::Lock::Timeout=900 -qq >/dev/null
