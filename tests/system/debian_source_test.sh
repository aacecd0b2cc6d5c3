#!/bin/bash
# SPDX-License-Identifier: MIT
# Checks one thing of the Debian source folder against the rest of the project, named by the
# first argument: its changelog against NEWS, its copyright file against LICENSE, the package
# lists of scripts/install-dependencies.sh against debian/control (read by dpkg's own parser),
# and the dependency script's answer to a user who cannot install.
# Usage: debian_source_test.sh CASE SOURCE_DIR VERSION
# Exit 77 means skipped (a Debian tool is not installed).
set -euo pipefail

case_name=$1
source_dir=$2
version=$3

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane debian.XXXXXX")
chmod 755 "$scratch"
trap 'rm -rf -- "$scratch"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The packages of a relationship field of a control file as dpkg reads it, one a line: the
# first of alternatives; with "play", only those a build without the tests needs.
dpkg_packages() {
    local control=$1 stanza=$2 field=$3 profile=${4:-}
    perl -MDpkg::Control::Info -MDpkg::Deps -e '
        my ($file, $stanza, $field, $profile) = @ARGV;
        my $info = Dpkg::Control::Info->new($file);
        my $paragraph = $stanza eq "source" ? $info->get_source : ($info->get_packages)[0];
        my $text = $paragraph->{$field} // "";
        $text =~ s/\$\{[^}]*\}//g;
        $text =~ s/,\s*(?=,)|^\s*,|,\s*$//g;
        my @profiles = $profile eq "play" ? ("nocheck") : ();
        my $deps = deps_parse($text, build_dep => ($stanza eq "source"), reduce_restrictions => 1,
                              build_profiles => \@profiles) or die "cannot parse $field\n";
        for my $dep ($deps->get_deps) {
            my @alternatives = $dep->isa("Dpkg::Deps::OR") ? $dep->get_deps : ($dep);
            print $alternatives[0]->{package}, "\n";
        }' "$control" "$stanza" "$field" "$profile"
}

# Checks the script's lists for the control file of its tree against dpkg's reading of it.
expect_lists_follow_control() {
    local tree=$1
    local control="$tree/debian/control"
    local script="$tree/scripts/install-dependencies.sh"
    {
        echo build-essential
        dpkg_packages "$control" source Build-Depends play | grep -vx debhelper-compat
        dpkg_packages "$control" binary Recommends
    } | sort -u >"$scratch/play.expected"
    {
        echo build-essential
        dpkg_packages "$control" source Build-Depends | sed 's/^debhelper-compat$/debhelper/'
        dpkg_packages "$control" binary Recommends
    } | sort -u >"$scratch/test.expected"
    bash "$script" play --list | sort >"$scratch/play.listed"
    bash "$script" test --list | sort >"$scratch/test.listed"
    diff -u "$scratch/play.expected" "$scratch/play.listed" || fail "the play list is not debian/control's"
    # The test list adds the check's own tools to the control file's packages.
    comm -23 "$scratch/test.expected" "$scratch/test.listed" >"$scratch/test.lacking"
    [ ! -s "$scratch/test.lacking" ] || fail "the test list lacks $(tr '\n' ' ' <"$scratch/test.lacking")"
    [ "$(bash "$script" test --list | sort | uniq -d)" = "" ] || fail "the test list names a package twice"
}

# A copy of the dependency script in a tree of its own, with the given control file.
script_tree() {
    local tree=$1
    mkdir -p "$tree/scripts" "$tree/debian"
    cp "$source_dir/scripts/install-dependencies.sh" "$tree/scripts/"
    cat >"$tree/debian/control"
}

case $case_name in
changelog)
    # The package's changelog is the one the install makes from NEWS, signed by its maintainer.
    maintainer=$(sed -n 's/^Maintainer: *//p' "$source_dir/debian/control")
    cmake -DNEWS="$source_dir/NEWS" -DNEWS_SCRIPT="$source_dir/desktop_integration/news.cmake" -DVERSION="$version" \
        -DMAINTAINER="$maintainer" -DOUTPUT="$scratch/changelog" -P "$source_dir/tests/system/news_changelog.cmake" \
        || fail "could not make the changelog from NEWS"
    diff -u "$scratch/changelog" "$source_dir/debian/changelog" || fail "debian/changelog is not NEWS's"
    if command -v dpkg-parsechangelog >/dev/null; then
        [ "$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)" = "$version" ] \
            || fail "debian/changelog's version is not $version"
    fi
    ;;
copyright)
    # The licence of the copyright file, as Debian indents it, is LICENSE's word for word.
    copyright="$source_dir/debian/copyright"
    head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
        || fail "debian/copyright is not in the machine-readable format"
    awk '/^License: Expat$/ { n++ } n == 2 && /^ / { line = substr($0, 2); print (line == "." ? "" : line) }' \
        "$copyright" >"$scratch/licence"
    sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE" >"$scratch/licence.expected"
    diff -u "$scratch/licence.expected" "$scratch/licence" || fail "the licence of debian/copyright is not LICENSE's"
    holder=$(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")
    grep -qx "Copyright: $holder" "$copyright" || fail "debian/copyright does not name $holder"
    ;;
dependency-lists)
    command -v perl >/dev/null && perl -MDpkg::Deps -e 1 2>/dev/null || exit 77
    expect_lists_follow_control "$source_dir"
    ;;
dependency-syntax)
    # What a control file may hold: versions, architecture lists, qualifiers, alternatives, build
    # profiles, substitution variables, comments and continuation lines.
    command -v perl >/dev/null && perl -MDpkg::Deps -e 1 2>/dev/null || exit 77
    script_tree "$scratch/tree" <<'CONTROL'
Source: example
Maintainer: Someone <someone@example.invalid>
Build-Depends: debhelper-compat (= 13),
               tool-a (>= 1.2) [amd64 arm64],
               tool-b:native,
# a comment inside the field
               first-choice | second-choice (<< 3),
               test-only-a <!nocheck>,
               test-only-b (>= 2) <!nocheck>, plain-c
Build-Depends-Indep: not-read
Standards-Version: 4.6.2


Package: example
Architecture: any
Depends: ${misc:Depends}, ${shlibs:Depends}
Recommends: runtime-a,
 runtime-b (>= 1) | runtime-c,
 ${misc:Recommends}
Description: an example
 of a package
CONTROL
    expect_lists_follow_control "$scratch/tree"
    # dpkg and the script could agree on a misreading; these names must be there.
    for name in tool-a tool-b first-choice plain-c runtime-a runtime-b; do
        grep -qx "$name" "$scratch/play.listed" || fail "the play list lacks $name"
    done
    for name in test-only-a test-only-b second-choice not-read debhelper-compat; do
        grep -qx "$name" "$scratch/play.listed" && fail "the play list names $name"
    done
    grep -qx test-only-b "$scratch/test.listed" || fail "the test list lacks test-only-b"
    ;;
without-sudo)
    # An ordinary user without sudo is told the one command to run as root, and the script fails.
    script_tree "$scratch/tree" <<'CONTROL'
Source: example
Build-Depends: quorvane-no-such-package-a, quorvane-no-such-package-b (>= 1)

Package: example
Recommends: quorvane-no-such-package-c
CONTROL
    # A PATH of the tools the script uses, without sudo.
    mkdir "$scratch/bin"
    for tool in bash awk sed tr grep sort id dpkg-query dirname cat env; do
        ln -s "$(command -v "$tool")" "$scratch/bin/$tool"
    done
    run=(env PATH="$scratch/bin" bash "$scratch/tree/scripts/install-dependencies.sh" play)
    if [ "$(id -u)" -eq 0 ]; then
        # nobody is on every Debian system; its home folder need not exist.
        run=(setpriv --reuid=nobody --regid=nogroup --clear-groups -- "${run[@]}")
    fi
    status=0
    "${run[@]}" >"$scratch/out" 2>&1 || status=$?
    [ "$status" -ne 0 ] || fail "the script succeeded without installing"
    grep -q 'command not found' "$scratch/out" && fail "the script ran a command that is not there: $(cat "$scratch/out")"
    expected='apt-get install -y --no-install-recommends build-essential quorvane-no-such-package-a quorvane-no-such-package-b quorvane-no-such-package-c'
    dpkg-query -W -f='${Status}' build-essential 2>/dev/null | grep -q 'install ok installed' \
        && expected=${expected/build-essential /}
    grep -qF "$expected" "$scratch/out" || fail "the script did not give the command to run: $(cat "$scratch/out")"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
