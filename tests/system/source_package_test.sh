#!/bin/bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from debian/ twice, with dpkg-buildpackage from two copies of the
# sources in different folders, as from a clean clone, and checks that:
# - the two builds give bit-identical .deb files (SOURCE_DATE_EPOCH from the changelog, as
#   dpkg-buildpackage sets it);
# - the package holds the same files as `cmake --install` and as the CPack package of BUILD_DIR;
# - it is hardened as dpkg-buildflags asks (bindnow, PIE, stack protector) and recommends Qt's
#   translations and Wayland platform;
# - lintian --pedantic finds no error and no warning in the .changes and the .deb files, and
#   every note it leaves is named in docs/packaging.md.
# Usage: source_package_test.sh SOURCE_DIR BUILD_DIR [JOBS]
# Exit 77 means skipped (a Debian tool or a build dependency is not installed).
set -euo pipefail

source_dir=$1
build_dir=$2
jobs=${3:-4}

for tool in dpkg-buildpackage dpkg-checkbuilddeps dpkg-deb dpkg-parsechangelog lintian cpack git readelf; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
(cd "$source_dir" && dpkg-checkbuilddeps) || { echo "skipped: build dependencies are missing"; exit 77; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-source-package.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# What a clean clone holds: the committed files, with the working tree's changes and new files
# that git does not ignore.
# Outside a git checkout, everything but the build folders.
copy_sources() {
    local to=$1
    mkdir -p "$to"
    if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
        git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
            (cd "$source_dir" && xargs -0 cp -P --parents -t "$to" 2>/dev/null || true)
    else
        tar -C "$source_dir" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$to" -xf -
    fi
    [ -f "$to/debian/rules" ] || fail "could not copy the sources to $to"
}

# Builds in folder/quorvane; the results land in folder.
build_package() {
    local folder=$1
    copy_sources "$folder/quorvane"
    local started=$SECONDS
    (cd "$folder/quorvane" &&
        env -u SOURCE_DATE_EPOCH DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b) \
        >"$folder/build.log" 2>&1 || { tail -n 60 "$folder/build.log" >&2; fail "dpkg-buildpackage failed in $folder"; }
    echo "built in $folder in $((SECONDS - started)) s"
}

# Two folders of different depths and names: a path that leaks into the package shows up.
first="$scratch/first"
second="$scratch/second/elsewhere/with-a-longer-name"
build_package "$first"
build_package "$second"

version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
changes="$first/quorvane_${version}_${arch}.changes"
[ -f "$changes" ] || fail "no $(basename "$changes")"

# Reproducible: the same bytes from both folders, the debug symbols included.
mapfile -t debs < <(cd "$first" && ls -- *.deb)
[ "${#debs[@]}" -ge 1 ] || fail "the build made no .deb"
for deb in "${debs[@]}"; do
    [ -f "$second/$deb" ] || fail "the second build made no $deb"
    if ! cmp -s "$first/$deb" "$second/$deb"; then
        diff <(dpkg-deb -c "$first/$deb") <(dpkg-deb -c "$second/$deb") >&2 || true
        fail "$deb differs between the two builds"
    fi
done
package="$first/quorvane_${version}_${arch}.deb"
[ -f "$package" ] || fail "no $(basename "$package")"

# Every file's time is the changelog's, which dpkg-buildpackage took as SOURCE_DATE_EPOCH.
changelog_time=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Timestamp)
newest=$(dpkg-deb --fsys-tarfile "$package" | tar -tv --full-time | awk '{ print $4 " " $5 }' | sort | tail -n1)
[ "$(date -u -d "$newest" +%s)" -le "$changelog_time" ] || fail "a file of the package is newer than the changelog: $newest"

# The same files as an install under /usr and as the CPack package.
list_package() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { sub(/^\.\//, "/", $6); print $6 }' | sort; }
list_package "$package" >"$scratch/dh-files"
DESTDIR="$scratch/staged" cmake --install "$build_dir" --prefix /usr >"$scratch/install.log" 2>&1 \
    || { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
(cd "$scratch/staged" && find . ! -type d | sed 's/^\.//' | sort) >"$scratch/installed-files"
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/cpack" >"$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
cpack_debs=("$scratch/cpack"/*.deb)
[ "${#cpack_debs[@]}" -eq 1 ] && [ -f "${cpack_debs[0]}" ] || fail "expected one CPack package, found: ${cpack_debs[*]}"
list_package "${cpack_debs[0]}" >"$scratch/cpack-files"
diff -u "$scratch/installed-files" "$scratch/dh-files" || fail "the Debian build does not hold the installed files"
diff -u "$scratch/cpack-files" "$scratch/dh-files" || fail "the Debian build and the CPack package differ"

# Hardened: bound at load time, position independent, stack protected.
dpkg-deb -x "$package" "$scratch/unpacked"
program="$scratch/unpacked/usr/games/quorvane"
dynamic=$(readelf -d "$program")
symbols=$(readelf --dyn-syms -W "$program")
grep -q 'BIND_NOW' <<<"$dynamic" || fail "the program is not bound at load time"
grep -q 'Flags:.*PIE' <<<"$dynamic" || fail "the program is not position independent"
grep -q '__stack_chk_fail' <<<"$symbols" || fail "the program has no stack protector"

field() { dpkg-deb -f "$package" "$1"; }
for needed in fonts-liberation fonts-dejavu-core; do
    field Depends | grep -q "\b$needed\b" || fail "the package does not depend on $needed: $(field Depends)"
done
for recommended in qt6-translations-l10n qt6-wayland; do
    field Recommends | grep -q "\b$recommended\b" || fail "the package does not recommend $recommended: $(field Recommends)"
done
[ "$(field Section)" = games ] || fail "the package's section is $(field Section)"

status=0
lintian --pedantic --display-info --tag-display-limit 0 --fail-on error,warning "$changes" \
    >"$scratch/lintian.log" 2>&1 || status=$?
grep -v '^running with root privileges' "$scratch/lintian.log" || true
[ "$status" -eq 0 ] || fail "lintian found errors or warnings (status $status)"
# The notes left, each of which docs/packaging.md explains.
while read -r tag; do
    grep -qF -- "\`$tag\`" "$source_dir/docs/packaging.md" || fail "docs/packaging.md does not explain lintian's $tag"
done < <(awk '/^[IPX]: / { print $3 }' "$scratch/lintian.log" | sort -u)
echo "ok: ${debs[*]} bit-identical from two folders, same files as the install and CPack, lintian clean"
