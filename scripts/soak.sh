#!/usr/bin/env bash
# Plays the autoplay ROUNDS times (default 100), each on a fresh save and
# SIGKILLed at a random moment of the run, and checks every save it leaves:
# SQLite's integrity check is ok, the game opens it without moving it aside,
# and its cash matches its progress and purchases (each completed level pays
# 500 in the same frame as its progress key, and each garage purchase takes
# its price in the same frame as its ownership key, so a save holding one
# without the other is a split write). Uses the release build (built if
# missing).
# Usage: scripts/soak.sh [ROUNDS] [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-100}
RANDOM=${2:-$$}
busway=build/release/src/app/busway
if [ ! -x "$busway" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))" --target busway >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# How long a whole autoplay takes here, so the kills spread over all of it.
start=$(date +%s%N)
"$busway" --headless --autoplay >/dev/null 2>&1
full_us=$(( ($(date +%s%N) - start) / 1000 ))

bad=0 killed=0 saves=0
for round in $(seq 1 "$rounds"); do
  save=$work/save-$round
  delay_us=$(( (RANDOM * 32768 + RANDOM) % (full_us + 1) ))
  "$busway" --headless --autoplay --save-dir "$save" >/dev/null 2>&1 &
  pid=$!
  sleep "$(printf '0.%06d' "$delay_us")"
  if kill -9 "$pid" 2>/dev/null; then killed=$((killed + 1)); fi
  wait "$pid" 2>/dev/null || true
  [ -f "$save/prefs.sqlite3" ] || continue
  saves=$((saves + 1))
  problem=""
  check=$(sqlite3 "$save/prefs.sqlite3" "PRAGMA integrity_check" 2>&1 || true)
  [ "$check" = "ok" ] || problem="integrity_check: $check"
  hasTable=$(sqlite3 "$save/prefs.sqlite3" "SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'" 2>/dev/null || echo 0)
  if [ -z "$problem" ] && [ "$hasTable" = 1 ]; then
    read -r cash done bus texture minibus < <(sqlite3 -separator ' ' "$save/prefs.sqlite3" \
      "SELECT coalesce((SELECT value FROM prefs WHERE key = 'Total_Cash'), 0),
              (SELECT count(*) FROM prefs WHERE (key GLOB 'levels[0-9]*' OR key GLOB 'LevelsCity[0-9]*') AND value = 1),
              (SELECT count(*) FROM prefs WHERE key = 'Vehicle1' AND value = 1),
              (SELECT count(*) FROM prefs WHERE key = 'Bus02SelectedTextureIndex1' AND value = 1),
              (SELECT count(*) FROM prefs WHERE key GLOB 'LevelsCity[0-9]*' AND value = 1)")
    # What the autoplay spends in the garage: the second bus for 2000 and its
    # second body texture for 300. After them it plays city level 1 again,
    # which pays 500 without a new progress key: that replay may or may not
    # have finished before the mini-bus levels, and has once any has.
    expected=$(( done * 500 - bus * 2000 - texture * 300 ))
    if [ "$cash" -ne "$expected" ]; then
      if [ "$bus" -eq 0 ] || [ "$cash" -ne $(( expected + 500 )) ]; then
        problem="Total_Cash $cash beside $done completed levels, bus bought $bus, texture bought $texture"
      fi
    elif [ "$minibus" -gt 0 ]; then
      problem="Total_Cash $cash: the replayed city level's 500 is missing"
    fi
  fi
  if [ -z "$problem" ]; then
    "$busway" --headless --save-dir "$save" --frames 1 >/dev/null 2>"$work/open.err" || problem="reopening failed: $(cat "$work/open.err")"
    ls "$save" | grep -q corrupt && problem="the game moved the save aside"
  fi
  if [ -n "$problem" ]; then
    bad=$((bad + 1))
    echo "round $round (killed after ${delay_us} us): $problem"
  fi
  rm -rf "$save"
done
echo "soak: $rounds rounds ($killed killed mid-run, $saves left a save, autoplay $((full_us / 1000)) ms), $bad bad saves"
[ "$bad" -eq 0 ]
