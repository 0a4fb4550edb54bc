#!/usr/bin/env bash
# Runs every fuzz target in a build directory for a number of seconds each and prints the
# number of executions libFuzzer reports.  Usage: run-all.sh BUILD_DIR SECONDS
set -euo pipefail
dir=$1
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
for target in "$dir"/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$here/corpus-$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$here/seeds/$name" ] && seeds=("$here/seeds/$name")
  log=$(mktemp)
  if ! "$target" -max_total_time="$seconds" -print_final_stats=1 "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "$name: FAILED (see the report above)"
    exit 1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  echo "$name: $runs executions in ${seconds}s, no crash"
  rm -f "$log"
done
