#!/bin/bash
# SPDX-License-Identifier: MIT
# Checks one thing of the Debian source folder against the rest of the project, named by the
# first argument: its changelog against NEWS, its copyright file against LICENSE, the package
# lists of scripts/install-dependencies.sh against debian/control (read by dpkg's own parser),
# and the commands the dependency script runs, or prints for root, for every kind of user.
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
        exit 0 unless $text =~ /\S/;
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
        dpkg_packages "$control" binary Depends
        dpkg_packages "$control" binary Recommends
    } | sort -u >"$scratch/play.expected"
    {
        echo build-essential
        dpkg_packages "$control" source Build-Depends | sed 's/^debhelper-compat$/debhelper/'
        dpkg_packages "$control" binary Depends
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
Depends: ${misc:Depends}, ${shlibs:Depends}, runtime-needed
Recommends: runtime-a,
 runtime-b (>= 1) | runtime-c,
 ${misc:Recommends}
Description: an example
 of a package
CONTROL
    expect_lists_follow_control "$scratch/tree"
    # dpkg and the script could agree on a misreading; these names must be there.
    for name in tool-a tool-b first-choice plain-c runtime-needed runtime-a runtime-b; do
        grep -qx "$name" "$scratch/play.listed" || fail "the play list lacks $name"
    done
    for name in test-only-a test-only-b second-choice not-read debhelper-compat; do
        grep -qx "$name" "$scratch/play.listed" && fail "the play list names $name"
    done
    grep -qx test-only-b "$scratch/test.listed" || fail "the test list lacks test-only-b"
    ;;
install-commands)
    # What the script runs, or tells root to run, when every package of the test list is missing
    # on an amd64 machine that knows no other architecture: as root; through a sudo that needs no
    # password; with a sudo that asks for one, where it prints the lines, then, at a terminal,
    # lets sudo ask; and without sudo, where it only prints the lines.
    # dpkg, dpkg-query, id, apt-get and sudo are stand-ins that note how they were called.
    mkdir "$scratch/tools"
    for tool in bash awk sed tr grep sort dirname cat env; do
        ln -s "$(command -v "$tool")" "$scratch/tools/$tool"
    done
    # Never written through a link to the real tool: the name is made anew.
    stand_in() {
        local folder=$1 name=$2 body=$3
        rm -f -- "$folder/$name"
        printf '#!/bin/bash\n%s\n' "$body" >"$folder/$name"
        chmod +x "$folder/$name"
    }
    stand_in "$scratch/tools" dpkg 'case $1 in
  --print-architecture) echo amd64 ;;
  --print-foreign-architectures) ;;
  *) echo "dpkg $*" >>"$CALLS" ;;
esac'
    stand_in "$scratch/tools" dpkg-query 'exit 1'
    stand_in "$scratch/tools" apt-get 'echo "${DEBIAN_FRONTEND:+DEBIAN_FRONTEND=$DEBIAN_FRONTEND }apt-get $*" >>"$CALLS"'
    mkdir -p "$scratch/tree/scripts" "$scratch/tree/debian"
    cp "$source_dir/scripts/install-dependencies.sh" "$scratch/tree/scripts/"
    cp "$source_dir/debian/control" "$scratch/tree/debian/"

    script=("$scratch/tools/bash" "$scratch/tree/scripts/install-dependencies.sh" test)
    mapfile -t packages < <(env PATH="$scratch/tools" "${script[@]}" --list)
    architectures=()
    for package in "${packages[@]}"; do
        [[ $package == *:* ]] && architectures+=("${package##*:}")
    done
    mapfile -t architectures < <(printf '%s\n' "${architectures[@]}" | awk 'NF && !seen[$0]++')
    [ "${#architectures[@]}" -ge 1 ] || fail "the test list names no package of another architecture"
    install="apt-get install -y --no-install-recommends ${packages[*]}"
    {
        for architecture in "${architectures[@]}"; do echo "  dpkg --add-architecture $architecture"; done
        echo "  apt-get update"
        echo "  $install"
    } >"$scratch/root-lines"
    for architecture in "${architectures[@]}"; do echo "dpkg --add-architecture $architecture"; done >"$scratch/add-architectures"

    # The commands run as root, after sudo's own check when there is a sudo.
    expect_calls() {
        local prefix=$1
        [ -z "$prefix" ] || echo "sudo -n true"
        sed "s/^/$prefix/" "$scratch/add-architectures"
        echo "${prefix}apt-get update -qq"
        echo "${prefix}DEBIAN_FRONTEND=noninteractive $install -o DPkg::Lock::Timeout=900 -qq"
    }
    # The lines for root, together and in order.
    expect_root_lines() {
        local way=$1
        grep -A "$(($(wc -l <"$scratch/root-lines") - 1))" -xF "$(head -n1 "$scratch/root-lines")" \
            "$scratch/out-$way" >"$scratch/printed-$way" || true
        diff -u "$scratch/root-lines" "$scratch/printed-$way" || fail "$way: not the lines to run as root: $(cat "$scratch/out-$way")"
    }
    ways=(root sudo password-sudo password-sudo-at-a-terminal no-sudo)
    # A build chroot may have no pseudo-terminals to give.
    if ! script -qec true /dev/null </dev/null >/dev/null 2>&1; then
        echo "password-sudo-at-a-terminal: skipped (script cannot make a pseudo-terminal here)"
        ways=(root sudo password-sudo no-sudo)
    fi
    for way in "${ways[@]}"; do
        bin="$scratch/bin-$way"
        calls="$scratch/calls-$way"
        cp -a "$scratch/tools" "$bin"
        : >"$calls"
        [ "$way" = root ] && user_id=0 || user_id=1000
        stand_in "$bin" id "[ \"\$1\" = -u ] && echo $user_id"
        case $way in
        sudo) stand_in "$bin" sudo 'echo "sudo $*" >>"$CALLS"' ;;
        # Asked for a password, the user types it at the terminal.
        password-sudo*) stand_in "$bin" sudo 'echo "sudo $*" >>"$CALLS"
[ "$1" != -n ] && exit 0
echo "sudo: a password is required" >&2
exit 1' ;;
        esac
        run=(env -i PATH="$bin" CALLS="$calls" "${script[@]}")
        status=0
        if [ "$way" = password-sudo-at-a-terminal ]; then
            script -qec "$(printf '%q ' "${run[@]}")" /dev/null </dev/null >"$scratch/out-$way" 2>&1 || status=$?
            sed -i 's/\r$//' "$scratch/out-$way"
        else
            "${run[@]}" </dev/null >"$scratch/out-$way" 2>&1 || status=$?
        fi
        grep -q 'command not found' "$scratch/out-$way" && fail "$way: a command that is not there: $(cat "$scratch/out-$way")"
        case $way in
        root | sudo | password-sudo-at-a-terminal)
            [ "$status" -eq 0 ] || fail "$way: the script failed: $(cat "$scratch/out-$way")"
            [ "$way" = root ] && expect_calls "" >"$scratch/expected-$way" || expect_calls "sudo " >"$scratch/expected-$way"
            diff -u "$scratch/expected-$way" "$calls" || fail "$way: not the commands expected"
            [ "$way" = password-sudo-at-a-terminal ] && expect_root_lines "$way"
            ;;
        password-sudo | no-sudo)
            [ "$status" -ne 0 ] || fail "$way: the script succeeded without installing"
            expect_root_lines "$way"
            [ "$way" = no-sudo ] && expected_calls= || expected_calls='sudo -n true'
            [ "$(cat "$calls")" = "$expected_calls" ] || fail "$way: the script ran $(cat "$calls")"
            ;;
        esac
    done
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
