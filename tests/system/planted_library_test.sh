#!/bin/bash
# SPDX-License-Identifier: MIT
# No program loads a library from the folder it is started in: no run path of the build tree
# holds an empty entry (which the dynamic loader reads as the current folder) or a relative one,
# the installed programs carry none at all, and the game, built or installed, started from a
# folder that holds a library under the name of each one it loads, takes none of them.
# Usage: planted_library_test.sh CASE BUILD_DIR PROGRAM PLANTED_LIBRARY VERSION
#   CASE: build-tree, built-program or installed-program
# Exit 77 means skipped (readelf or ldd is not installed).
set -euo pipefail

case_name=$1
build_dir=$2
program=$3
planted=$4
version=$5

for tool in readelf ldd; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-planted.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The run path entries (RUNPATH and RPATH) of an ELF file, one a line and each between brackets,
# so that an empty entry shows as "[]"; nothing if it has no run path.
run_path_entries() {
    readelf -d "$1" 2>/dev/null | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]$/\2/p' |
        awk -F: '{ if (NF == 0) print "[]"; for (i = 1; i <= NF; i++) print "[" $i "]" }'
}

# Every ELF file under a folder.
elf_files() {
    find "$1" -type f -print0 | while IFS= read -r -d '' file; do
        [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] && printf '%s\n' "$file"
    done
}

check_no_folder_relative_entries() {
    local file entry checked=0
    while IFS= read -r file; do
        checked=$((checked + 1))
        while IFS= read -r entry; do
            case $entry in
              \[/*) ;;
              *) fail "$file has the run path entry $entry: $(readelf -d "$file" | grep -E 'RUNPATH|RPATH')" ;;
            esac
        done < <(run_path_entries "$file")
    done < <(elf_files "$1")
    [ "$checked" -gt 0 ] || fail "no ELF file found under $1"
    echo "ok: $checked ELF files under $1, no empty or relative run path entry"
}

check_no_run_path() {
    local file
    while IFS= read -r file; do
        ! readelf -d "$file" | grep -qE '\((RUNPATH|RPATH)\)' \
            || fail "the installed $file carries a run path: $(readelf -d "$file" | grep -E 'RUNPATH|RPATH')"
    done < <(elf_files "$1")
    echo "ok: no installed file under $1 carries a run path"
}

# Runs the game's --version from a folder holding the planted library under the name of every
# library the game loads.
check_takes_no_planted_library() {
    local game=$1 folder="$scratch/partie" name output
    mkdir -p "$folder"
    local names=()
    while read -r name; do
        names+=("$name")
        cp "$planted" "$folder/$name"
    done < <(ldd "$game" | awk '$2 == "=>" { print $1 }')
    [ "${#names[@]}" -gt 3 ] || fail "ldd named only ${names[*]} for $game"
    output=$(cd "$folder" && env -u LD_LIBRARY_PATH -u LD_PRELOAD "$game" --version 2>&1) \
        || fail "$game --version, started among the planted libraries, failed: $(head -n 3 <<<"$output")"
    [ ! -e "$folder/planted-library-loaded" ] || fail "$game loaded a library from the folder it was started in"
    [ "$output" = "quorvane $version" ] || fail "$game --version said: $output"
    echo "ok: $game, started among ${#names[@]} planted libraries (${names[*]}), loaded none"
}

# The planted library itself is loaded when asked for by path, so a run that loads none means
# something.
check_planted_library_says_so() {
    local folder="$scratch/probe"
    mkdir -p "$folder"
    (cd "$folder" && LD_PRELOAD="$planted" /bin/true)
    [ -e "$folder/planted-library-loaded" ] || fail "the planted library leaves no file when it is loaded"
}

case $case_name in
  build-tree)
    check_no_folder_relative_entries "$build_dir"
    ;;
  built-program)
    check_planted_library_says_so
    check_takes_no_planted_library "$program"
    ;;
  installed-program)
    check_planted_library_says_so
    prefix="$scratch/prefix"
    cmake --install "$build_dir" --prefix "$prefix" >"$scratch/install.log" 2>&1 \
        || { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
    check_no_run_path "$prefix"
    installed=$(find "$prefix" -type f -name quorvane -perm -u+x | head -n 1)
    [ -n "$installed" ] || fail "no quorvane program in the installed tree"
    check_takes_no_planted_library "$installed"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
