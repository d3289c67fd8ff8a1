#!/usr/bin/env bash
# Runs one headless command line with the native program and with the web
# build under node, each on a fresh save folder at the same path, and fails
# unless both give the same exit code, the same output and error streams
# byte for byte, and the same save (the preferences database dumped as SQL,
# the other files as they are).
#
#   headless-compare.sh NATIVE_BUSWAY NODE WEB_BUSWAY_JS [ARG...]
set -uo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 NATIVE_BUSWAY NODE WEB_BUSWAY_JS [ARG...]" >&2
  exit 2
fi
for f in "$1" "$3"; do
  if [ ! -f "$f" ]; then
    echo "headless-compare: $f is missing (the native program comes from the release preset: cmake --build --preset release)" >&2
    exit 1
  fi
done
# Both run in a folder of their own, so the programs are named absolutely.
native=$(realpath "$1") node=$2 web=$(realpath "$3")
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
save=$work/save

# run NAME PROGRAM...: runs it with the arguments on an empty save folder and
# keeps its exit code, streams, save and time under $work/NAME.
run() {
  local name=$1
  shift
  rm -rf "$save" && mkdir "$save"
  local t0 t1
  t0=$(date +%s%N)
  (cd "$work" && "$@" "${args[@]}" --save-dir "$save" >"$work/$name.out" 2>"$work/$name.err")
  echo $? >"$work/$name.rc"
  t1=$(date +%s%N)
  echo "$name: $(( (t1 - t0) / 1000000 )) ms" >>"$work/times"
  : >"$work/$name.save"
  local f
  for f in $(cd "$save" && find . -type f | LC_ALL=C sort); do
    echo "== $f" >>"$work/$name.save"
    case $f in
      *.sqlite3) sqlite3 "$save/$f" .dump >>"$work/$name.save" ;;
      *) cat "$save/$f" >>"$work/$name.save" ;;
    esac
  done
}
args=("$@")
run native "$native"
run web "$node" --no-experimental-fetch "$web"
cat "$work/times"

failed=0
for part in rc out err save; do
  if ! cmp -s "$work/native.$part" "$work/web.$part"; then
    echo "headless-compare: the web build's $part differs from the native one's (--- native, +++ web):"
    diff -u "$work/native.$part" "$work/web.$part" | head -40
    failed=1
  fi
done
[ $failed -eq 0 ] && echo "same exit code ($(cat "$work/native.rc")), output ($(wc -l <"$work/native.out") lines), errors ($(wc -l <"$work/native.err") lines) and save"
exit $failed
