#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs them with
# ctest, after a few seconds of every fuzz target on its seed files. Headless: no display
# and no sound device are needed.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
export PLAYER_DEVICE=headless SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPLAYER_TESTS=ON -DPLAYER_SANITIZE=ON -DPLAYER_BENCH=ON -DPLAYER_QUICK_TESTS=ON
cmake --build build/test -j "$jobs"

if compgen -G "fuzz/*.cpp" >/dev/null; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLAYER_FUZZ=ON
  cmake --build build/fuzz -j "$jobs"
  for target in build/fuzz/fuzz/fuzz_*; do
    name=$(basename "$target"); name=${name#fuzz_}
    work=$(mktemp -d)
    seeds=(); [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
    echo "fuzzing $name for ${FUZZ_SECONDS:-5} s"
    ASAN_OPTIONS=detect_leaks=0 "$target" -max_total_time="${FUZZ_SECONDS:-5}" -print_final_stats=0 \
      "$work" "${seeds[@]}" 2>"$work.log" || { tail -n 60 "$work.log"; exit 1; }
    rm -rf "$work" "$work.log"
  done
fi

ctest --test-dir build/test --output-on-failure -j "$jobs"
