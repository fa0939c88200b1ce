#!/usr/bin/env bash
# Benchmarks clean up what they make: runs the benchmarks that write files, briefly, with a
# temporary folder of their own, and fails when anything is left in it.
# usage: leaves_no_files.sh PLAYER_BENCH
set -euo pipefail
bench=$1
export TMPDIR=$(mktemp -d)
trap 'rm -rf "$TMPDIR"' EXIT
"$bench" --benchmark_filter='BM_LoadLargeMap|LoadCommonEventDat' --benchmark_min_time=0.001 \
  >/dev/null
left=$(ls -A "$TMPDIR")
if [ -n "$left" ]; then
  echo "left in the temporary folder: $left"
  exit 1
fi
