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
    cmp -s "$prefix/share/games/quorvane/countries.txt" "$sample_data" \
        || fail "share/games/quorvane/countries.txt is not the sample data"
    [ ! -e "$prefix/share/quorvane" ] || fail "the install wrote into share/quorvane, the default game folder's place"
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
    cmp -s "$prefix/share/doc/quorvane/copyright" "$source_dir/debian/copyright" || fail "the copyright file is not installed"
    zcat "$prefix/share/doc/quorvane/changelog.gz" | grep -q '^quorvane (' || fail "the changelog is missing"
    zcat "$prefix/share/man/man6/quorvane.6.gz" | grep -q '^\.TH QUORVANE 6' || fail "the manual page is missing"
    man_page=$(zcat "$prefix/share/man/man6/quorvane.6.gz")
    for section in NAME SYNOPSIS DESCRIPTION CONTROLS SHORTCUTS FILES; do
        grep -qx "\.SH $section" <<<"$man_page" || fail "the manual page has no $section"
    done
    # The prefix as roff writes it: backslashes, double quotes and hyphens escaped.
    sample_roff="$prefix/share/games/quorvane/countries.txt"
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
metainfo-languages)
    # Untranslated texts in English with French translations, and French as the language the
    # game speaks; the desktop entry says the same things the same way round.
    command -v python3 >/dev/null || exit 77
    install_tree
    python3 - "$prefix/share/metainfo/$app_id.metainfo.xml" "$(the_entry)" <<'CHECK' || fail "the metadata's languages are wrong"
import sys
import xml.etree.ElementTree as ET

LANG = "{http://www.w3.org/XML/1998/namespace}lang"
root = ET.parse(sys.argv[1]).getroot()
entry = dict(line.rstrip("\n").split("=", 1) for line in open(sys.argv[2], encoding="utf-8") if "=" in line)
errors = []
languages = sorted({e.get(LANG) for e in root.iter() if e.get(LANG) is not None})
if languages != ["fr"]:
    errors.append(f"translations into {languages}, not into French alone")
if [lang.text for lang in root.findall("languages/lang")] != ["fr"]:
    errors.append("<languages> does not name French alone")
for tag, key in (("summary", "Comment"), ("name", "Name")):
    plain = [e.text for e in root.findall(tag) if e.get(LANG) is None]
    french = [e.text for e in root.findall(tag) if e.get(LANG) == "fr"]
    if plain != [entry[key]]:
        errors.append(f"the untranslated {tag} {plain} is not the entry's {key}")
    if f"{key}[fr]" in entry and french != [entry[f"{key}[fr]"]]:
        errors.append(f"the French {tag} {french} is not the entry's {key}[fr]")
# Paragraphs, release items and keywords: each untranslated one has its French one, and the
# untranslated ones are not the French ones (which all have accented letters or French words).
for parent in root.iter():
    for tag in ("p", "li", "keyword"):
        plain = [c.text.strip() for c in parent.findall(tag) if c.get(LANG) is None]
        french = [c.text.strip() for c in parent.findall(tag) if c.get(LANG) == "fr"]
        if len(plain) != len(french):
            errors.append(f"{len(plain)} untranslated <{tag}> but {len(french)} in French under <{parent.tag}>")
        for text in plain:
            if not text.isascii() or " le " in f" {text.lower()} " or " et " in f" {text.lower()} ":
                errors.append(f"untranslated text in French: {text[:60]}")
print("\n".join(errors), file=sys.stderr)
sys.exit(1 if errors else 0)
CHECK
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
launcher-refuses-sample-folder)
    # A data home that makes the game folder the sample's own would have the game write among
    # the installed files, which the next install or a removal rewrites.
    install_tree
    stand_in_game "$prefix"
    report="$scratch/report"
    if env HOME="$scratch" XDG_DATA_HOME="$prefix/share/games" QUORVANE_STAND_IN_REPORT="$report" \
        "$prefix/$bindir/quorvane-launch" 2>"$scratch/stderr"; then
        fail "the launcher played in the sample's folder"
    fi
    [ ! -e "$report" ] || fail "the game was started in the sample's folder"
    grep -q 'XDG_DATA_HOME' "$scratch/stderr" || fail "the launcher did not say why: $(cat "$scratch/stderr")"
    cmp -s "$prefix/share/games/quorvane/countries.txt" "$sample_data" || fail "the sample data was changed"
    ;;
reinstall-keeps-player-files)
    # The README's own commands, run as written: an install to ~/.local, the launcher once, a
    # game's files edited and written there, an install again, then the removal.
    home="$scratch/home"
    work="$scratch/work"
    mkdir -p "$home" "$work/build"
    ln -s "$build_dir" "$work/build/play"
    readme_commands="$scratch/readme-commands"
    awk '/^## Installing/ { on = 1; next } /^##/ { on = 0 } on && /^    [^ ]/ { sub(/^    /, ""); print }' \
        "$source_dir/README.md" >"$readme_commands"
    install_command=$(grep -m1 '^cmake --install build/play --prefix ~/.local$' "$readme_commands") \
        || fail "the README gives no install to ~/.local"
    mapfile -t removal < <(grep -A1 '^cp build/play/install_manifest.txt ' "$readme_commands")
    [ "${#removal[@]}" -eq 2 ] && [[ ${removal[1]} == "xargs "* ]] || fail "the README gives no removal: ${removal[*]}"
    as_player() { (cd "$work" && env -u XDG_DATA_HOME HOME="$home" bash -euc "$1") >>"$scratch/commands.log" 2>&1; }
    as_player "$install_command" || { cat "$scratch/commands.log" >&2; fail "$install_command failed"; }
    stand_in_game "$home/.local"
    env -u XDG_DATA_HOME HOME="$home" QUORVANE_STAND_IN_REPORT="$scratch/report" "$home/.local/$bindir/quorvane-launch" \
        || fail "the launcher failed"
    folder="$home/.local/share/quorvane"
    expect_seeded "$folder"
    printf 'Afrique du Sud (mes chiffres)\r\n1 2 3 4 5 6 7 8 9 10 11 12\r\n' >>"$folder/countries.txt"
    for figure in 1 22 333 4444 -5 0 7 8 9 10; do printf '%s\r\n' "$figure"; done >"$folder/transmis.txt"
    cp "$folder/countries.txt" "$scratch/countries.kept"
    cp "$folder/transmis.txt" "$scratch/transmis.kept"
    as_player "$install_command" || { cat "$scratch/commands.log" >&2; fail "the second install failed"; }
    cmp "$folder/countries.txt" "$scratch/countries.kept" || fail "the second install changed the player's countries.txt"
    grep -qF "$folder/" "$build_dir/install_manifest.txt" && fail "the install lists a file of the game folder"
    cp "$build_dir/install_manifest.txt" "$scratch/installed"
    for command in "${removal[@]}"; do
        as_player "$command" || { cat "$scratch/commands.log" >&2; fail "$command failed"; }
    done
    while IFS= read -r file; do
        [ ! -e "$file" ] || fail "the removal left $file"
    done <"$scratch/installed"
    [ -s "$scratch/installed" ] || fail "the install listed no file"
    cmp "$folder/countries.txt" "$scratch/countries.kept" || fail "the removal changed the player's countries.txt"
    cmp "$folder/transmis.txt" "$scratch/transmis.kept" || fail "the removal changed the player's transmis.txt"
    ;;
build-folder-untouched)
    # Everything in the build folder, with its inode and owner: an install run as root that made
    # or replaced a file there would leave a root-owned file the builder cannot remove. The
    # manifest CMake writes is rewritten in place. CTest's own logs are left out.
    snapshot() {
        find "$build_dir" -path "$build_dir/Testing" -prune -o -printf '%i %u:%g %y %p\n' | sort -k4
    }
    snapshot >"$scratch/before"
    install_tree
    snapshot >"$scratch/after"
    diff "$scratch/before" "$scratch/after" >&2 || fail "the install made, replaced or changed the owner of files in the build folder"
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
