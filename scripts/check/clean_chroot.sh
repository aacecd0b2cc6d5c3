#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the source package as on a clean Debian 12: a minimal bookworm chroot from the archive
# this machine's apt uses, the build dependencies of the .dsc installed there by apt, and
# dpkg-buildpackage -b run by an ordinary user without network; then lintian on the source and
# the binary packages, piuparts (install, purge) and the package's autopkgtest, each in a fresh
# copy of the same chroot, side by side.
# The chroot's tarball and the packages apt downloads are kept in a cache folder outside the
# build tree (QUORVANE_CHECK_CACHE, /var/cache/quorvane-check by default), so that a second run
# neither bootstraps nor downloads them again. The logs and packages of the run are left in
# build/clean-chroot/.
# Usage: clean_chroot.sh [JOBS]
# What cannot run here (not root, a tool missing, the archive out of reach) is said and skipped.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
jobs=${1:-4}
suite=bookworm
cache=${QUORVANE_CHECK_CACHE:-/var/cache/quorvane-check}
results="$top/build/clean-chroot"
started=$SECONDS

say() { echo "== clean chroot: $*"; }
skip() {
    say "skipped ($*)"
    exit 0
}
fail() {
    say "FAILED: $*" >&2
    exit 1
}
elapsed() { echo "$((SECONDS - $1)) s"; }

[ "$(id -u)" -eq 0 ] || skip "debootstrap and chroot need root"
for tool in debootstrap dpkg-source dpkg-parsechangelog lintian unshare wget flock git; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
arch=$(dpkg --print-architecture)

# The archive of this machine's apt for the suite and its updates, as apt itself reads its
# sources (one-line and deb822 files alike).
archive_of() {
    apt-get indextargets --no-release-info --format '$(REPO_URI)' 'Identifier: Packages' "Release: $1" \
        'Component: main' 2>/dev/null | head -n 1
}
mirror=$(archive_of "$suite")
[ -n "$mirror" ] || skip "this machine's apt has no $suite main archive"
sources=("deb $mirror $suite main")
for updates in "$suite-updates" "$suite-security"; do
    uri=$(archive_of "$updates")
    [ -z "$uri" ] || sources+=("deb $uri $updates main")
done

# A cached chroot still needs the archive for its upgrade and the build dependencies.
if ! wget -q -T 20 -t 2 -O /dev/null "${mirror%/}/dists/$suite/Release"; then
    skip "the archive ${mirror} cannot be reached"
fi

mkdir -p "$cache/archives" "$results"
rm -rf -- "${results:?}"/*
work=$(mktemp -d "$cache/run.XXXXXX")

# Removes a chroot once nothing is mounted inside it any more; a tree that stays mounted is left
# where it is rather than deleted through its mounts.
remove_tree() {
    local tree
    tree=$(realpath -- "$1")
    mounts_under() { awk -v tree="$tree" '$5 == tree || index($5, tree "/") == 1 { print $5 }' /proc/self/mountinfo; }
    mounts_under | sort -r | while read -r mount_point; do
        umount "$mount_point" 2>/dev/null || umount -l "$mount_point" || true
    done
    if [ -n "$(mounts_under)" ]; then
        echo "clean chroot: $tree is still mounted; left in place" >&2
        return 1
    fi
    rm -rf --one-file-system -- "$tree"
}
trap 'remove_tree "$work"' EXIT

# The cached tarball: debootstrap's minimal system, with this machine's archives as its apt
# sources and no recommended packages (as buildds install them). It is made again when the
# archive changes or once a week, so that the upgrade of a reused copy stays small.
tarball="$cache/$suite-$arch-minbase.tar.gz"
make_tarball() {
    local root="$work/bootstrap"
    debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$results/debootstrap.log" 2>&1 ||
        { tail -n 20 "$results/debootstrap.log" >&2; fail "debootstrap failed (log: $results/debootstrap.log)"; }
    printf '%s\n' "${sources[@]}" >"$root/etc/apt/sources.list"
    printf '%s\n' 'APT::Install-Recommends "false";' 'Acquire::Languages "none";' \
        >"$root/etc/apt/apt.conf.d/90clean-chroot"
    rm -f "$root"/var/cache/apt/archives/*.deb
    # Without owner names, so that each file keeps the chroot's own numbers wherever it is unpacked.
    tar --numeric-owner -C "$root" -czf "$tarball.new" .
    printf '%s\n' "${sources[@]}" >"$tarball.sources"
    mv "$tarball.new" "$tarball"
    # The packages of the old chroot's week go with it, so that the cache does not grow.
    find "$cache/archives" -maxdepth 1 -name '*.deb' -delete
    remove_tree "$root"
}
step=$SECONDS
exec 9>"$cache/lock"
flock 9
if [ -f "$tarball" ] && [ -z "$(find "$tarball" -mtime +6)" ] &&
    [ "$(cat "$tarball.sources" 2>/dev/null)" = "$(printf '%s\n' "${sources[@]}")" ]; then
    say "chroot from the cached $tarball"
else
    say "debootstrap --variant=minbase $suite from $mirror"
    make_tarball
    say "chroot made and cached in $tarball in $(elapsed "$step")"
fi
flock -u 9

# The source package, from what a clean clone holds: the committed files and the working tree's
# changes and new files that git does not ignore.
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
mkdir -p "$work/source/quorvane-$version"
git -C "$top" ls-files -z --cached --others --exclude-standard |
    (cd "$top" && xargs -0 cp -P --parents -t "$work/source/quorvane-$version" 2>/dev/null || true)
(cd "$work/source" && dpkg-source -b "quorvane-$version") >"$results/source.log" 2>&1 ||
    { cat "$results/source.log" >&2; fail "dpkg-source -b failed"; }
dsc="quorvane_$version.dsc"
cp "$work/source/$dsc" "$work/source/quorvane_$version".tar.* "$results/"

# A fresh copy of the cached chroot, with its own /proc, shared memory and pseudo-terminals (as
# sbuild gives), the host's name servers and the packages downloaded by earlier runs.
unpack_chroot() {
    local root=$1
    mkdir -p "$root"
    tar --numeric-owner -C "$root" -xzf "$tarball"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    mount -t proc proc "$root/proc"
    mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$root/dev/pts"
    find "$cache/archives" -name '*.deb' -exec cp -l -t "$root/var/cache/apt/archives" {} + 2>/dev/null || true
}
in_chroot() {
    local root=$1
    shift
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

root="$work/build"
step=$SECONDS
unpack_chroot "$root"
mkdir "$root/build"
cp "$work/source/$dsc" "$work/source/quorvane_$version".tar.* "$root/build/"
{
    in_chroot "$root" apt-get update &&
        in_chroot "$root" apt-get -y dist-upgrade &&
        in_chroot "$root" sh -c "cd /build && apt-get -y build-dep ./$dsc" &&
        in_chroot "$root" useradd --create-home builder &&
        in_chroot "$root" chown -R builder:builder /build
} >"$results/build-dependencies.log" 2>&1 ||
    { tail -n 30 "$results/build-dependencies.log" >&2; fail "the build dependencies of $dsc did not install"; }
find "$root/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -exec cp -l -n -t "$cache/archives" {} +
say "build dependencies of $dsc installed in $(elapsed "$step")"

# As buildds build: an ordinary user, no network (only a loopback of its own) where this machine
# lets a network namespace be made.
offline=(unshare --net -- sh -c 'ip link set lo up 2>/dev/null || true; exec "$@"' sh)
if ! unshare --net true 2>/dev/null; then
    say "the build has the network: no network namespace can be made here"
    offline=()
fi
step=$SECONDS
build_status=0
"${offline[@]}" chroot --userspec=builder:builder "$root" env -i PATH=/usr/bin:/bin HOME=/home/builder LC_ALL=C.UTF-8 \
    DEB_BUILD_OPTIONS="parallel=$jobs" sh -c "cd /build && dpkg-source -x $dsc quorvane && cd quorvane &&
        dpkg-buildpackage -us -uc -b" >"$results/build.log" 2>&1 || build_status=$?
if [ "$build_status" -ne 0 ]; then
    tail -n 60 "$results/build.log" >&2
    fail "dpkg-buildpackage -b failed in the clean chroot (log: $results/build.log)"
fi
changes="quorvane_${version}_$arch.changes"
cp "$root/build/$changes" "$root/build/"*.deb "$root/build/"*.buildinfo "$results/"
say "dpkg-buildpackage -b in $(elapsed "$step")"
remove_tree "$root"

# lintian, piuparts and autopkgtest side by side, each with its log; then their outcomes in turn.
# Every tag, the experimental ones too; no error or warning, and each note left is one that
# docs/packaging.md explains.
run_lintian() {
    local status=0
    lintian --pedantic --display-info --display-experimental --tag-display-limit 0 --fail-on error,warning \
        "$results/$dsc" "$results/$changes" >"$work/lintian.out" 2>&1 || status=$?
    cat "$work/lintian.out"
    [ "$status" -eq 0 ] || return "$status"
    # "I: quorvane: tag …" for a binary package, "I: quorvane source: tag …" for the source.
    awk '/^[IPX]: / { for (i = 2; i < NF; i++) if ($i ~ /:$/) { print $(i + 1); break } }' "$work/lintian.out" |
        sort -u | while read -r tag; do
        grep -qF -- "\`$tag\`" "$top/docs/packaging.md" || { echo "docs/packaging.md does not explain lintian's $tag"; exit 1; }
    done
}
run_piuparts() {
    mkdir -p "$work/piuparts"
    piuparts --basetgz="$tarball" --keep-sources-list --distribution="$suite" --tmpdir="$work/piuparts" \
        "$results/quorvane_${version}_$arch.deb"
}
# In a copy of the chroot of its own, through autopkgtest's chroot server: its unshare server
# would need subordinate ids for root in /etc/subuid, and the null one would install the package
# on this machine.
run_autopkgtest() {
    unpack_chroot "$work/autopkgtest-root"
    autopkgtest --no-built-binaries --output-dir "$work/autopkgtest" \
        "$results/quorvane_${version}_$arch.deb" "$results/$dsc" -- chroot "$work/autopkgtest-root"
}
checks=(lintian)
command -v piuparts >/dev/null && checks+=(piuparts) || say "piuparts: skipped (piuparts is not installed)"
command -v autopkgtest >/dev/null && checks+=(autopkgtest) || say "autopkgtest: skipped (autopkgtest is not installed)"
declare -A pids starts
for check in "${checks[@]}"; do
    starts[$check]=$SECONDS
    "run_$check" >"$results/$check.log" 2>&1 &
    pids[$check]=$!
done
failed=()
for check in "${checks[@]}"; do
    status=0
    wait "${pids[$check]}" || status=$?
    if [ "$status" -eq 0 ]; then
        say "$check passed in $(elapsed "${starts[$check]}") (log: $results/$check.log)"
    else
        tail -n 40 "$results/$check.log" >&2
        say "$check FAILED (status $status, log: $results/$check.log)" >&2
        failed+=("$check")
    fi
done
grep -E '^[EWIPX]: ' "$results/lintian.log" || true
[ "${#failed[@]}" -eq 0 ] || fail "${failed[*]}"
say "all passed in $(elapsed "$started")"
