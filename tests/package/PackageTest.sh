#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch folder (nothing is
# installed on this machine) and plays the unpacked program from there as an
# installed game: its autoplay passes, it draws through its window module,
# its saves go to the XDG data folder and nothing is written beside the
# installed files.
#   PackageTest.sh BUILD_DIR VERSION ICON_SIZES (comma-separated)
set -euo pipefail
build=$(realpath "$1") version=$2 icon_sizes=$3
work=$build/package-test
rm -rf "$work"
mkdir -p "$work"/{out,root,home,data,tmp,cwd,lonely}
root=$work/root
bin=$root/usr/bin/busway

fail() { echo "FAIL: $*" >&2; exit 1; }
# The program as a player's desktop starts it: a clean environment, an
# unrelated working folder, homes inside the scratch folder.
run() { (cd "$work/cwd" && env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_DATA_HOME="$work/data" TMPDIR="$work/tmp" "$@"); }
snapshot() { (cd "$root" && find . -printf '%p %y %s %m %T@\n' | LC_ALL=C sort); }
# The package that owns a library, whichever side of the /usr merge dpkg knows it by.
owner() {
    local path
    for path in "$1" "/usr$1" "${1#/usr}" "$(realpath "$1")"; do
        dpkg -S "$path" 2>/dev/null | head -n1 | cut -d: -f1 && return 0
    done
    return 1
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package in $work/out"
deb=${debs[0]}
for field in Package=busway Version="$version" Section=games; do
    [ "$(dpkg-deb -f "$deb" "${field%%=*}")" = "${field#*=}" ] || fail "control field ${field%%=*} is not '${field#*=}'"
done
dpkg-deb -x "$deb" "$root"

# The window module is in the library folder, where the program looks.
modules=($(find "$root/usr/lib" -name busway-window.so))
[ ${#modules[@]} -eq 1 ] || fail "expected one busway-window.so under $root/usr/lib, found ${#modules[@]}"
module=${modules[0]}

# Every shared library the program and its window module load comes from a
# package it depends on, directly or through those packages' own
# dependencies (the window's SDL brings the sound and display libraries it
# loads).
depends=$(dpkg-deb -f "$deb" Depends)
names() { tr ',|' '\n\n' | awk 'NF { sub(/:.*/, "", $1); print $1 }'; }
depended=$(echo "$depends" | names | sort -u)
frontier=$depended
while [ -n "$frontier" ]; do
    next=$(for p in $frontier; do dpkg-query -W -f='${Depends},${Pre-Depends}\n' "$p" 2>/dev/null || true; done | names | sort -u |
        comm -23 - <(echo "$depended"))
    depended=$(printf '%s\n%s\n' "$depended" "$next" | sed '/^$/d' | sort -u)
    frontier=$next
done
libs=$(ldd "$bin" "$module" | awk '$2 == "=>" && $3 ~ /^\// { print $3 }' | sort -u)
[ -n "$libs" ] || fail "ldd found no libraries for $bin"
ldd "$module" | grep -q 'libSDL2' || fail "ldd finds no SDL2 for $module"
if ldd "$bin" | grep -Eq 'libSDL2|libepoxy|libstb|libimgui'; then fail "the program itself links the window's libraries"; fi
for lib in $libs; do
    pkg=$(owner "$lib") || fail "no installed package owns $lib"
    echo "$depended" | grep -qxF "$pkg" || fail "Depends lacks $pkg (for $lib): $depends"
done

# The desktop entry starts busway from the Game category with an icon of each size.
entry=$root/usr/share/applications/busway.desktop
desktop-file-validate "$entry" || fail "the desktop entry is not valid"
grep -qx 'Exec=busway' "$entry" || fail "the desktop entry does not run busway"
grep -Eq '^Categories=(.*;)?Game;' "$entry" || fail "the desktop entry is not in the Game category"
grep -qx 'Icon=busway' "$entry" || fail "the desktop entry does not name the busway icon"
for size in ${icon_sizes//,/ }; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/busway.png
    file -b "$icon" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" || fail "$icon is not a $size-pixel PNG"
done

# The manual page describes every option the program offers.
manual=$(gzip -dc "$root/usr/share/man/man6/busway.6.gz" | sed 's/\\-/-/g')
echo "$manual" | grep -q "^\.TH BUSWAY 6 .*Busway $version" || fail "the manual page's title lacks the version"
for option in $(run "$bin" --help | grep -Eo -- '--[a-z][a-z-]*' | sort -u); do
    echo "$manual" | grep -qF -- "$option" || fail "the manual page does not describe $option"
done

before=$(snapshot)
[ "$(run "$bin" --version)" = "busway $version" ] || fail "--version does not print 'busway $version'"
run "$bin" --headless --autoplay >"$work/autoplay.out" 2>"$work/autoplay.err" ||
    { tail -n 20 "$work/autoplay.out" "$work/autoplay.err" >&2; fail "the unpacked program's autoplay failed"; }
tail -n 1 "$work/autoplay.out" | grep -q '^scenario passed: ' || fail "the autoplay did not report a pass"
[ -z "$(ls -A "$work/tmp")" ] || fail "the autoplay's fresh save folder was left in TMPDIR"
run "$bin" --headless --frames 600 2>"$work/run.err" || { cat "$work/run.err" >&2; fail "a plain run failed"; }
[ -s "$work/data/busway/prefs.sqlite3" ] || fail "the save is not in \$XDG_DATA_HOME/busway"
# It draws through the installed window module (offscreen: there is no display).
run "$bin" --headless --frames 2 --window 320x180 --screenshot "$work/shot.png" 2>"$work/shot.err" ||
    { cat "$work/shot.err" >&2; fail "the unpacked program could not draw a screenshot"; }
file -b "$work/shot.png" | grep -q '^PNG image data, 320 x 180' || fail "the screenshot is not a 320 x 180 PNG"
[ "$(snapshot)" = "$before" ] || { diff <(echo "$before") <(snapshot) >&2; fail "files beside the installed ones changed"; }
[ -z "$(ls -A "$work/cwd")" ] || fail "the program wrote into its working folder: $(ls -A "$work/cwd")"

# Copied away from its content, the program says where it looked.
cp "$bin" "$work/lonely/busway"
code=0
run "$work/lonely/busway" --headless 2>"$work/lonely.err" || code=$?
[ "$code" -eq 2 ] || fail "a program without content exited $code, not 2"
[ "$(wc -l <"$work/lonely.err")" -eq 1 ] && grep -qF "'$work/lonely/content'" "$work/lonely.err" ||
    fail "a program without content did not say where it looked: $(cat "$work/lonely.err")"
echo "package $(basename "$deb") unpacked and played"
