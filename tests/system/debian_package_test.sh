#!/bin/bash
# SPDX-License-Identifier: MIT
# Builds the Debian package of a build with CPack, and checks that it holds the same files as
# `cmake --install`, declares what a games package must, carries the licence as its copyright
# file, names the sample data where the package puts it, and passes lintian without an error or
# a warning.
# Usage: debian_package_test.sh BUILD_DIR SOURCE_DIR VERSION
# Exit 77 means skipped (a Debian tool is not installed).
set -euo pipefail

build_dir=$1
source_dir=$2
version=$3

for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-package.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/packages" >"$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
packages=("$scratch/packages"/*.deb)
[ "${#packages[@]}" -eq 1 ] && [ -f "${packages[0]}" ] || fail "expected one package, found: ${packages[*]}"
package=${packages[0]}

# The files and links of the package against those of an install under /usr.
dpkg-deb -c "$package" | awk '$1 !~ /^d/ { sub(/^\.\//, "/", $6); print $6 }' | sort >"$scratch/packaged"
DESTDIR="$scratch/staged" cmake --install "$build_dir" --prefix /usr >"$scratch/install.log" 2>&1 \
    || { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
(cd "$scratch/staged" && find . ! -type d | sed 's/^\.//' | sort) >"$scratch/installed"
diff -u "$scratch/installed" "$scratch/packaged" || fail "the package does not hold the installed files"
grep -qx /usr/games/quorvane "$scratch/packaged" || fail "the game is not in /usr/games"

field() { dpkg-deb -f "$package" "$1"; }
[ "$(field Package)" = quorvane ] || fail "the package is named $(field Package)"
[ "$(field Version)" = "$version" ] || fail "the package's version is $(field Version), not $version"
[ "$(field Section)" = games ] || fail "the package's section is $(field Section), not games"
# Worked out by dpkg-shlibdeps from the program's shared libraries.
for library in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6; do
    field Depends | grep -q "\b$library\b" || fail "the package does not depend on $library: $(field Depends)"
done

# Written once, in debian/control, for this package and the one dpkg-buildpackage makes.
one_line() { tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
control_value() {
    perl -MDpkg::Control::Info -e '
        my $info = Dpkg::Control::Info->new($ARGV[0]);
        my $value = ($info->get_packages)[0]->{$ARGV[1]} // $info->get_source->{$ARGV[1]};
        print $value' "$source_dir/debian/control" "$1" | one_line
}
if perl -MDpkg::Control::Info -e 1 2>/dev/null; then
    for name in Section Recommends Description; do
        [ "$(field "$name" | one_line)" = "$(control_value "$name")" ] \
            || fail "the package's $name is not debian/control's: $(field "$name")"
    done
    # The packages debian/control names besides debhelper's substitution variables.
    for name in $(control_value Depends | tr ',' '\n' | grep -v '\${' | awk '{ print $1 }'); do
        field Depends | grep -q "\b$name\b" || fail "the package does not depend on $name: $(field Depends)"
    done
fi

dpkg-deb -x "$package" "$scratch/unpacked"
# Debian wants no run path in a package: the libraries come from the system's folders only.
while IFS= read -r -d '' file; do
    if [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] && readelf -d "$file" | grep -qE '\((RUNPATH|RPATH)\)'; then
        fail "the package's ${file#"$scratch/unpacked"} carries a run path: $(readelf -d "$file" | grep -E 'RUNPATH|RPATH')"
    fi
done < <(find "$scratch/unpacked" -type f -print0)
cmp -s "$scratch/unpacked/usr/share/doc/quorvane/copyright" "$source_dir/debian/copyright" \
    || fail "the package's copyright file is not debian/copyright"
zcat "$scratch/unpacked/usr/share/man/man6/quorvane.6.gz" | grep -qF '.I "/usr/share/games/quorvane/countries.txt"' \
    || fail "the package's manual page does not name /usr/share/games/quorvane/countries.txt"

status=0
lintian --fail-on error,warning --tag-display-limit 0 --display-level '>=warning' "$package" >"$scratch/lintian.log" 2>&1 \
    || status=$?
grep -v '^running with root privileges' "$scratch/lintian.log" || true
[ "$status" -eq 0 ] || fail "lintian found errors or warnings (status $status)"
echo "ok: $(basename "$package"), lintian without error or warning"
