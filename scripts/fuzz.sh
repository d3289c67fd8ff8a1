#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang 14 with the address
# and undefined-behaviour sanitizers) and runs each for SECONDS (default 60)
# on a seed corpus from content/ and the tests: scene files, scenarios, and
# saves. New inputs collect in build/fuzz/corpus/TARGET; a crash, a leak or
# a hang leaves its input in build/fuzz/findings/TARGET and fails the script.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]   (targets: scene scenario store)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(scene scenario store)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))" >/dev/null

out=build/fuzz
seeds() {
  local target=$1 dir=$out/seeds/$1
  rm -rf "$dir"; mkdir -p "$dir"
  case $target in
    scene) cp content/scenes/*.json "$dir"; for f in tests/*/fixtures/scenes/*.json; do cp "$f" "$dir/$(echo "$f" | tr / _)"; done ;;
    scenario) cp content/scenarios/*.scenario "$dir"; for f in $(find tests -name '*.scenario'); do cp "$f" "$dir/$(echo "$f" | tr / _)"; done ;;
    store)
      # A save as the game writes it, the same cut short, and one of each kind of value.
      sqlite3 "$dir/save" "PRAGMA journal_mode=WAL; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL);
        INSERT INTO prefs VALUES('Total_Cash', 2500), ('pic', 'image5'), ('levels0', 1), ('LastClaimTime', '2025-03-01 09:00:00');" >/dev/null
      head -c 2048 "$dir/save" > "$dir/save-cut"
      sqlite3 "$dir/kinds" "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL);
        INSERT INTO prefs VALUES('a', 1.5), ('b', x'00ff'), ('c', 99999999999), (7, 'x');" >/dev/null ;;
  esac
  echo "$dir"
}

status=0
for t in "${targets[@]}"; do
  seedDir=$(seeds "$t")
  corpus=$out/corpus/$t findings=$out/findings/$t
  mkdir -p "$corpus" "$findings"
  log=$out/fuzz_$t.log
  if "$out/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=400000 \
       -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$seedDir" >"$log" 2>&1; then
    result="no finding"
  else
    result="FINDING (see $log and $findings)"; status=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  echo "fuzz_$t: ${runs:-0} runs in $seconds s ($(( ${runs:-0} / seconds )) a second), $(ls "$corpus" | wc -l) inputs in the corpus, $result"
done
exit $status
