#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, installs it with dpkg
# into a scratch root (its own dpkg database, a copy of this machine's, so
# dpkg itself checks that Depends is met and nothing on the machine is
# touched) and plays the installed program from there: its autoplay passes,
# it draws through its window module, every file it opens comes from the
# package or from what its Depends bring in, its saves go to the XDG data
# folder apart from its data, nothing is written beside the installed files,
# and a purge leaves nothing behind.
#   PackageTest.sh BUILD_DIR VERSION ICON_SIZES (comma-separated)
set -euo pipefail
build=$(realpath "$1") version=$2 icon_sizes=$3
here=$(dirname "$(realpath "$0")")
work=$build/package-test
rm -rf "$work"
mkdir -p "$work"/{out,root,admin/info,admin/updates,admin/triggers,home,data,tmp,cwd,lonely}
root=$work/root admin=$work/admin
bin=$root/usr/games/busway
data=$root/usr/share/games/busway
module=$root/usr/lib/games/busway/busway-window.so

# Output is always captured into a variable before it is searched: under
# pipefail a `cmd | grep -q` fails whenever grep stops reading early and cmd
# dies of SIGPIPE.
fail() { echo "FAIL: $*" >&2; exit 1; }
has() { grep -q "$@"; }
# The program as a player's desktop starts it: a clean environment, an
# unrelated working folder, homes inside the scratch folder.
# (Mesa keeps its shader cache in the account's home, not HOME, unless told.)
run() { (cd "$work/cwd" && env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" TMPDIR="$work/tmp" "$@"); }
snapshot() { (cd "$root" && find . -printf '%p %y %s %m %T@\n' | LC_ALL=C sort); }
mydpkg() { PATH=/usr/sbin:/usr/bin:/sbin:/bin dpkg --admindir="$admin" --instdir="$root" "$@"; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package in $work/out"
deb=${debs[0]}
for field in Package=busway Version="$version" Section=games; do
    [ "$(dpkg-deb -f "$deb" "${field%%=*}")" = "${field#*=}" ] || fail "control field ${field%%=*} is not '${field#*=}'"
done
scripts=$(dpkg-deb -I "$deb")
if has -E '^ +[0-9]+ bytes, +[0-9]+ lines +\* +(pre|post)(inst|rm)' <<<"$scripts"; then
    fail "the package has maintainer scripts, though it needs none: $scripts"
fi

# Debian's own checks: no error and no warning.
lintian --pedantic --display-info --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian reports errors or warnings"; }

# Installed into the scratch root by dpkg, which refuses when a dependency is
# missing here.
cp /var/lib/dpkg/status "$admin/status"
touch "$admin/available"
# (Empty file lists for the packages of the copied database, which keep
# dpkg from warning that it has none.)
(cd "$admin/info" && dpkg-query -W -f='${binary:Package}.list\n' | xargs touch)
mydpkg --force-not-root --force-bad-path --no-triggers -i "$deb" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log" >&2; fail "dpkg could not install the package into $root"; }
[ "$(dpkg-query --admindir="$admin" -W -f='${Status}' busway)" = "install ok installed" ] ||
    fail "dpkg does not record busway as installed"

# The layout of Debian's games, with the changelog and the copyright file.
for file in "$bin" "$data/content/build.json" "$module" "$root/usr/share/doc/busway/copyright" \
    "$root/usr/share/doc/busway/changelog.gz"; do
    [ -f "$file" ] || fail "the package has no ${file#"$root"}"
done
changelog=$(gzip -dc "$root/usr/share/doc/busway/changelog.gz")
has -x "busway ($version) unstable; urgency=medium" <<<"${changelog%%$'\n'*}" ||
    fail "the changelog's newest entry is not for $version: ${changelog%%$'\n'*}"
has -x 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$root/usr/share/doc/busway/copyright" ||
    fail "the copyright file is not machine-readable"

# Stripped and built with the hardening flags: position-independent, its
# relocations read-only and bound at start, the checked string and memory
# calls in use.
for elf in "$bin" "$module"; do
    info=$(file -b "$elf")
    has ', stripped' <<<"$info" || fail "${elf#"$root"} is not stripped: $info"
    headers=$(readelf -lW "$elf") dynamic=$(readelf -dW "$elf")
    has 'GNU_RELRO' <<<"$headers" || fail "${elf#"$root"} has no read-only relocations"
    has -E 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "${elf#"$root"} is not bound at start (-z now)"
done
has 'pie executable' <<<"$(file -b "$bin")" || fail "the program is not a position-independent executable"
has -E '__[a-z_]+_chk' <<<"$(readelf --dyn-syms -W "$bin")" || fail "the program uses no checked calls (_FORTIFY_SOURCE)"

# The program links none of the window's libraries; its window module does.
[ -n "$(ldd "$module")" ] && has 'libSDL2' <<<"$(ldd "$module")" || fail "ldd finds no SDL2 for the window module"
if has -E 'libSDL2|libepoxy|libstb|libimgui' <<<"$(ldd "$bin")"; then fail "the program itself links the window's libraries"; fi

# The desktop entry starts busway from the Game category with an icon of each size.
entry=$root/usr/share/applications/busway.desktop
desktop-file-validate "$entry" || fail "the desktop entry is not valid"
has -x 'Exec=busway' "$entry" || fail "the desktop entry does not run busway"
has -E '^Categories=(.*;)?Game;' "$entry" || fail "the desktop entry is not in the Game category"
has -x 'Icon=busway' "$entry" || fail "the desktop entry does not name the busway icon"
for size in ${icon_sizes//,/ }; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/busway.png
    has "^PNG image data, $size x $size, 8-bit/color RGBA" <<<"$(file -b "$icon")" || fail "$icon is not a $size-pixel PNG"
done

# The manual page describes every option the program offers.
manual=$(gzip -dc "$root/usr/share/man/man6/busway.6.gz" | sed 's/\\-/-/g')
has "^\.TH BUSWAY 6 .*Busway $version" <<<"$manual" || fail "the manual page's title lacks the version"
help=$(run "$bin" --help)
for option in $(grep -Eo -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
    has -F -- "$option" <<<"$manual" || fail "the manual page does not describe $option"
done

before=$(snapshot)
[ "$(run "$bin" --version)" = "busway $version" ] || fail "--version does not print 'busway $version'"
run "$bin" --headless --autoplay >"$work/autoplay.out" 2>"$work/autoplay.err" ||
    { tail -n 20 "$work/autoplay.out" "$work/autoplay.err" >&2; fail "the installed program's autoplay failed"; }
has '^scenario passed: ' <<<"$(tail -n 1 "$work/autoplay.out")" || fail "the autoplay did not report a pass"
[ -z "$(ls -A "$work/tmp")" ] || fail "the autoplay's fresh save folder was left in TMPDIR"
# A plain run and a screenshot drawn through the installed window module
# (offscreen: there is no display), every file they open recorded.
run strace -f -z -qq -e trace=open,openat,execve -o "$work/run.strace" "$bin" --headless --frames 600 2>"$work/run.err" ||
    { cat "$work/run.err" >&2; fail "a plain run failed"; }
[ -s "$work/data/busway/prefs.sqlite3" ] || fail "the save is not in \$XDG_DATA_HOME/busway"
run strace -f -z -qq -e trace=open,openat,execve -o "$work/shot.strace" \
    "$bin" --headless --frames 2 --window 320x180 --screenshot "$work/shot.png" 2>"$work/shot.err" ||
    { cat "$work/shot.err" >&2; fail "the installed program could not draw a screenshot"; }
has '^PNG image data, 320 x 180' <<<"$(file -b "$work/shot.png")" || fail "the screenshot is not a 320 x 180 PNG"
has -F "$module" "$work/shot.strace" || fail "the screenshot was not drawn through $module"
python3 "$here/RunTimeNeeds.py" "$deb" "$root" "$work" "$work/run.strace" "$work/shot.strace" -- "$bin" "$module" ||
    fail "the installed program used files that neither the package nor its Depends provide"
# A relative XDG_DATA_HOME is ignored: the saves go to the home folder.
(cd "$work/cwd" && env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_DATA_HOME=data XDG_CACHE_HOME="$work/cache" "$bin" --headless --frames 2) ||
    fail "a run with a relative XDG_DATA_HOME failed"
[ -s "$work/home/.local/share/busway/prefs.sqlite3" ] || fail "with a relative XDG_DATA_HOME the save is not in ~/.local/share/busway"
[ "$(snapshot)" = "$before" ] || { diff <(echo "$before") <(snapshot) >&2; fail "files beside the installed ones changed"; }
[ -z "$(ls -A "$work/cwd")" ] || fail "the program wrote into its working folder: $(ls -A "$work/cwd")"

# Copied away from its content, the program says where it looked.
cp "$bin" "$work/lonely/busway"
code=0
run "$work/lonely/busway" --headless 2>"$work/lonely.err" || code=$?
[ "$code" -eq 2 ] || fail "a program without content exited $code, not 2"
[ "$(wc -l <"$work/lonely.err")" -eq 1 ] && has -F "'$work/lonely/content'" "$work/lonely.err" ||
    fail "a program without content did not say where it looked: $(cat "$work/lonely.err")"

# Purged, the package leaves no file and no record; the saves stay.
mydpkg --force-not-root --force-bad-path --no-triggers --purge busway >"$work/purge.log" 2>&1 ||
    { cat "$work/purge.log" >&2; fail "dpkg could not purge the package"; }
left=$(find "$root" -mindepth 1 -not -type d)
[ -z "$left" ] || fail "the purge left files behind: $left"
[ -z "$(dpkg-query --admindir="$admin" -W -f='${Status}' busway 2>/dev/null)" ] || fail "dpkg still records busway after the purge"
[ -s "$work/data/busway/prefs.sqlite3" ] || fail "the purge removed the saves"
echo "package $(basename "$deb") installed, played and purged"
