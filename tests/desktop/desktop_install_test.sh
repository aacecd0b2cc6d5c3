#!/bin/bash
# SPDX-License-Identifier: MIT
# Installs the build into a fresh prefix whose path holds blanks and shell characters, and
# checks one thing of the installed desktop integration, named by the first argument.
# Usage: desktop_install_test.sh CASE BUILD_DIR SAMPLE_DATA SOURCE_DIR APP_ID BINDIR
# Exit 77 means skipped (a validator is not installed).
set -euo pipefail

case_name=$1
build_dir=$2
sample_data=$3
source_dir=$4
app_id=$5
bindir=$6

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane desktop.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT
prefix="$scratch/opt/it's \$a (test) prefix"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

install_tree() {
    cmake --install "$build_dir" --prefix "$prefix" >"$scratch/install.log" 2>&1 \
        || { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
}

the_entry() {
    local entries=("$prefix"/share/applications/*.desktop)
    [ "${#entries[@]}" -eq 1 ] && [ -f "${entries[0]}" ] || fail "expected one desktop entry, found: ${entries[*]}"
    printf '%s\n' "${entries[0]}"
}

# Replaces the installed game with a stand-in that reports where and how it was started, so the
# launcher can be run without a display.
stand_in_game() {
    local tree=$1
    cat >"$tree/$bindir/quorvane" <<'STAND_IN'
#!/bin/sh
{ pwd; echo "arguments: $#"; for argument in "$@"; do echo "argument: $argument"; done; } >"$QUORVANE_STAND_IN_REPORT"
STAND_IN
    chmod +x "$tree/$bindir/quorvane"
}

# Runs the launcher of tree with a fresh home; the rest of the arguments are set in its
# environment. Sets $home and $report.
run_launcher() {
    local tree=$1
    shift
    home="$scratch/home dir"
    mkdir -p "$home"
    report="$scratch/report"
    rm -f "$report"
    env -u XDG_DATA_HOME HOME="$home" QUORVANE_STAND_IN_REPORT="$report" "$@" "$tree/$bindir/quorvane-launch" \
        || fail "the launcher failed with status $?"
    [ -f "$report" ] || fail "the launcher did not start the game"
}

expect_started_in() {
    local folder=$1
    [ "$(sed -n 1p "$report")" = "$folder" ] || fail "the game ran in '$(sed -n 1p "$report")', not in '$folder'"
    [ "$(sed -n 2p "$report")" = "arguments: 0" ] || fail "the game was given arguments: $(sed -n 2p "$report")"
}

expect_seeded() {
    local folder=$1
    cmp -s "$folder/countries.txt" "$sample_data" || fail "$folder/countries.txt is not the sample data"
}

png_size() {
    # Width and height are the big-endian words at bytes 16 and 20 of a PNG file.
    od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 "x" $5*16777216 + $6*65536 + $7*256 + $8 }'
}

case $case_name in
layout)
    install_tree
    [ -x "$prefix/$bindir/quorvane" ] || fail "$bindir/quorvane is missing"
    head -c4 "$prefix/$bindir/quorvane" | grep -q ELF || fail "$bindir/quorvane is not the program"
    [ -x "$prefix/$bindir/quorvane-launch" ] || fail "$bindir/quorvane-launch is missing"
    cmp -s "$prefix/share/quorvane/countries.txt" "$sample_data" || fail "share/quorvane/countries.txt is not the sample data"
    entry=$(the_entry)
    id=$(basename "$entry" .desktop)
    [ "$id" = "$app_id" ] || fail "the entry is $id.desktop, not $app_id.desktop"
    for size in 16 22 24 32 48 64 128 256; do
        icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
        [ -f "$icon" ] || fail "the ${size}px theme icon is missing"
        [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "the ${size}px theme icon is $(png_size "$icon")"
    done
    grep -q 'shape-rendering="crispEdges"' "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg" \
        || fail "the scalable theme icon is missing or not crisp"
    for line in 'Type=Application' 'Name=Quorvane' "Icon=$app_id" 'Categories=Game;Simulation;' 'Terminal=false'; do
        grep -qxF -- "$line" "$entry" || fail "the entry lacks $line"
    done
    grep -q '^Comment=.' "$entry" || fail "the entry has no English comment"
    grep -q '^Comment\[fr\]=.' "$entry" || fail "the entry has no French comment"
    [ -f "$prefix/share/metainfo/$id.metainfo.xml" ] || fail "share/metainfo/$id.metainfo.xml is missing"
    cmp -s "$prefix/share/doc/quorvane/copyright" "$source_dir/LICENSE" || fail "the licence is not installed"
    zcat "$prefix/share/doc/quorvane/changelog.gz" | grep -q '^quorvane (' || fail "the changelog is missing"
    zcat "$prefix/share/man/man6/quorvane.6.gz" | grep -q '^\.TH QUORVANE 6' || fail "the manual page is missing"
    man_page=$(zcat "$prefix/share/man/man6/quorvane.6.gz")
    for section in NAME SYNOPSIS DESCRIPTION CONTROLS SHORTCUTS FILES; do
        grep -qx "\.SH $section" <<<"$man_page" || fail "the manual page has no $section"
    done
    # The prefix as roff writes it: backslashes, double quotes and hyphens escaped.
    sample_roff="$prefix/share/quorvane/countries.txt"
    sample_roff=${sample_roff//\\/\\e}
    sample_roff=${sample_roff//\"/\\(dq}
    sample_roff=${sample_roff//-/\\-}
    grep -qF ".I \"$sample_roff\"" <<<"$man_page" \
        || fail "the manual page does not name the sample data where it is installed"
    [ "$(zcat "$prefix/share/man/man6/quorvane-launch.6.gz")" = '.so man6/quorvane.6' ] \
        || fail "quorvane-launch(6) does not lead to quorvane(6)"
    ;;
entry-valid)
    command -v desktop-file-validate >/dev/null || exit 77
    install_tree
    desktop-file-validate "$(the_entry)" || fail "desktop-file-validate refused the entry"
    ;;
metainfo-valid)
    command -v appstreamcli >/dev/null || exit 77
    install_tree
    appstreamcli validate --pedantic --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" \
        || fail "appstreamcli refused the installed metadata"
    # The tree check also matches the metadata with its desktop entry.
    appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli refused the installed tree"
    ;;
metainfo-compose)
    # What a software centre lists: the catalogue composed from a staged /usr install.
    command -v appstreamcli >/dev/null && [ -x /usr/libexec/appstreamcli-compose ] || exit 77
    root="$scratch/staged root"
    DESTDIR="$root" cmake --install "$build_dir" --prefix /usr >"$scratch/install.log" 2>&1 \
        || { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
    out="$scratch/composed"
    appstreamcli compose --origin=quorvane --prefix=/usr --result-root="$out" --data-dir="$out/data" \
        --icons-dir="$out/icons" "$root" || fail "appstreamcli compose failed"
    catalogue="$out/data/quorvane.xml.gz"
    [ -f "$catalogue" ] || fail "compose wrote no catalogue"
    components=$(zcat "$catalogue" | grep -c '<component ' || true)
    [ "$components" -eq 1 ] || fail "the catalogue holds $components components, not 1"
    zcat "$catalogue" | grep -qF "<id>$app_id</id>" || fail "the catalogue lacks $app_id"
    zcat "$catalogue" | grep -qF "<icon type=\"cached\" width=\"64\" height=\"64\">$app_id.png</icon>" \
        || fail "the catalogue has no 64px icon"
    # Compose recompresses the icons it copies, so their size is what can be compared.
    for size in 64 128; do
        [ "$(png_size "$out/icons/${size}x${size}/$app_id.png")" = "${size}x${size}" ] \
            || fail "the catalogue has no ${size}px icon file"
    done
    if [ -d "$out/hints" ] && grep -rq 'error' "$out/hints"; then
        cat "$out/hints"/* >&2
        fail "compose reported an error"
    fi
    ;;
entry-starts-launcher)
    # A desktop's own parser reads the Exec line, quoting included.
    command -v gio >/dev/null || exit 77
    install_tree
    stand_in_game "$prefix"
    home="$scratch/home dir"
    mkdir -p "$home"
    report="$scratch/report"
    env -u XDG_DATA_HOME HOME="$home" QUORVANE_STAND_IN_REPORT="$report" gio launch "$(the_entry)" \
        || fail "gio launch failed"
    for _ in $(seq 100); do
        [ -s "$report" ] && break
        sleep 0.1
    done
    [ -s "$report" ] || fail "the entry did not start the launcher"
    expect_started_in "$home/.local/share/quorvane"
    ;;
launcher-passes-arguments)
    install_tree
    stand_in_game "$prefix"
    home="$scratch/home dir"
    mkdir -p "$home"
    report="$scratch/report"
    env -u XDG_DATA_HOME HOME="$home" QUORVANE_STAND_IN_REPORT="$report" \
        "$prefix/$bindir/quorvane-launch" --version "deux mots" '' '$HOME' \
        || fail "the launcher failed with status $?"
    [ "$(sed -n 2p "$report")" = "arguments: 4" ] || fail "the game was given $(sed -n 2p "$report")"
    [ "$(sed -n '3,6p' "$report")" = "$(printf 'argument: %s\n' --version "deux mots" '' '$HOME')" ] \
        || fail "the arguments changed on the way: $(sed -n '3,$p' "$report")"
    ;;
launcher-fresh-home)
    install_tree
    stand_in_game "$prefix"
    run_launcher "$prefix"
    expect_started_in "$home/.local/share/quorvane"
    expect_seeded "$home/.local/share/quorvane"
    ;;
launcher-keeps-user-file)
    install_tree
    stand_in_game "$prefix"
    folder="$scratch/home dir/.local/share/quorvane"
    mkdir -p "$folder"
    printf 'my own countries\r\n' >"$folder/countries.txt"
    run_launcher "$prefix"
    expect_started_in "$folder"
    [ "$(cat "$folder/countries.txt")" = $'my own countries\r' ] || fail "the user's countries.txt was changed"
    ;;
launcher-keeps-user-link)
    # A dangling link is the user's too: following it would write somewhere else.
    install_tree
    stand_in_game "$prefix"
    folder="$scratch/home dir/.local/share/quorvane"
    mkdir -p "$folder"
    ln -s "$scratch/elsewhere.txt" "$folder/countries.txt"
    run_launcher "$prefix"
    [ ! -e "$scratch/elsewhere.txt" ] || fail "the launcher wrote through the user's link"
    ;;
launcher-data-home-with-spaces)
    install_tree
    stand_in_game "$prefix"
    data_home="$scratch/data home/with  two spaces/and 'quotes' \$HOME \"*\""
    run_launcher "$prefix" XDG_DATA_HOME="$data_home"
    expect_started_in "$data_home/quorvane"
    expect_seeded "$data_home/quorvane"
    [ ! -e "$home/.local/share/quorvane" ] || fail "the default folder was made despite XDG_DATA_HOME"
    ;;
launcher-ignores-relative-data-home)
    install_tree
    stand_in_game "$prefix"
    (cd "$scratch" && run_launcher "$prefix" XDG_DATA_HOME="relative data")
    [ ! -e "$scratch/relative data" ] || fail "a relative XDG_DATA_HOME was used"
    expect_seeded "$scratch/home dir/.local/share/quorvane"
    ;;
launcher-moved-tree)
    install_tree
    moved="$scratch/moved elsewhere"
    cp -a "$prefix" "$moved"
    rm -rf "$prefix"
    stand_in_game "$moved"
    run_launcher "$moved"
    expect_seeded "$home/.local/share/quorvane"
    ;;
launcher-through-link)
    # Started from a link elsewhere, as from a personal bin folder, it still finds its game.
    install_tree
    stand_in_game "$prefix"
    mkdir -p "$scratch/my links/$bindir"
    ln -s "$prefix/$bindir/quorvane-launch" "$scratch/my links/$bindir/quorvane-launch"
    run_launcher "$scratch/my links"
    expect_seeded "$home/.local/share/quorvane"
    ;;
launcher-unusable-data-home)
    install_tree
    stand_in_game "$prefix"
    blocker="$scratch/a file"
    : >"$blocker"
    report="$scratch/report"
    if env HOME="$scratch" XDG_DATA_HOME="$blocker" QUORVANE_STAND_IN_REPORT="$report" \
        "$prefix/$bindir/quorvane-launch" 2>"$scratch/stderr"; then
        fail "the launcher succeeded without a game folder"
    fi
    [ ! -e "$report" ] || fail "the game was started without its folder"
    [ -s "$scratch/stderr" ] || fail "the launcher failed silently"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
