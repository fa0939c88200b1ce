#!/usr/bin/env bash
# Builds the tests, the benchmarks and the fuzz targets with AddressSanitizer and
# UndefinedBehaviorSanitizer in one tree and runs the tests with ctest, after a few seconds of
# every fuzz target on its seed files. Headless: no display and no sound device are needed.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
export PLAYER_DEVICE=headless SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The tests start python3 some seventy times (the loopback HTTP servers, fixture bytes): the
# system's one, which install.sh installs. A version manager's shim ahead of it in PATH costs
# about half a second of CPU at every start; nothing else in PATH changes.
if [ -x /usr/bin/python3 ]; then
  mkdir -p build/python3
  ln -sf /usr/bin/python3 build/python3/python3
  export PATH="$PWD/build/python3:$PATH"
fi

# Line tables are all a sanitizer report needs; full debug information would cost about a
# fifth of every compile.
lines_only=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
            -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")

# Clang, which the fuzz targets need: one build of the code serves the tests, the
# benchmarks and the fuzz targets (a second tree for the fuzz targets compiled all of src/
# and tools/ again, about two fifths of the CPU of a run). Only src/, tools/ and fuzz/ carry
# the fuzzers' coverage instrumentation. Any warning fails the build.
CC=clang CXX=clang++ cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "${lines_only[@]}" -DPLAYER_TESTS=ON -DPLAYER_SANITIZE=ON -DPLAYER_BENCH=ON \
  -DPLAYER_QUICK_TESTS=ON -DPLAYER_FUZZ=ON -DPLAYER_WARNINGS_AS_ERRORS=ON
cmake --build build/test -j "$jobs"

# GCC, which the README's demo build uses, warns where clang does not, some of it only with
# its optimiser on (uninitialised values in its own AVX-512 intrinsics, overlapping copies in
# inlined string code): the files where it once did are compiled by it as the Release build
# does, warnings as errors, a benchmark among them (about 10 s of one core's time: the run
# takes some 6 to 9 s longer on two cores). The test files are only parsed, as one unit (their
# warning, an assertion under an if without braces, is the parser's).
gcc_flags=(-std=c++20 -Wall -Wextra -Wno-unused-parameter -Werror -Isrc
           $(pkg-config --cflags pixman-1 sdl2 freetype2))
gcc_checks=()
for file in src/platform/gfx_filter_gauss.cpp src/platform/gfx_filter_hsb.cpp \
    src/interpreter/commands_save.cpp src/interpreter/commands_picture.cpp \
    src/presentation/text_render.cpp; do
  g++ "${gcc_flags[@]}" -O3 -DNDEBUG -c "$file" -o /dev/null & gcc_checks+=($!)
done
g++ "${gcc_flags[@]}" -Itools -O3 -DNDEBUG -c bench/world_commands_bench.cpp -o /dev/null &
gcc_checks+=($!)
printf '#include "%s"\n' program/demo_title_movie_test.cpp platform/midi_sf2_test.cpp |
  g++ "${gcc_flags[@]}" -Wno-missing-field-initializers -Wno-subobject-linkage -Itools -Itests \
    -fsyntax-only -x c++ - & gcc_checks+=($!)
for check in "${gcc_checks[@]}"; do wait "$check"; done

fuzz_one() {  # fuzz_one TARGET: a few seconds on its seeds; prints the log on a failure
  local target=$1 name work seeds=()
  name=$(basename "$target"); name=${name#fuzz_}
  work=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  echo "fuzzing $name for ${FUZZ_SECONDS:-5} s"
  if ! ASAN_OPTIONS=detect_leaks=0 "$target" -max_total_time="${FUZZ_SECONDS:-5}" \
      -print_final_stats=0 "$work" "${seeds[@]}" 2>"$work.log"; then
    echo "fuzz target $name failed:"; tail -n 60 "$work.log"; return 1
  fi
  rm -rf "$work" "$work.log"
}

if compgen -G "fuzz/*.cpp" >/dev/null; then
  # Each target fuzzes on one core for its time: run as many at once as there are cores.
  failed=0 running=0
  for target in build/test/fuzz/fuzz_*; do
    if [ "$running" -ge "$jobs" ]; then wait -n || failed=1; running=$((running - 1)); fi
    fuzz_one "$target" & running=$((running + 1))
  done
  while [ "$running" -gt 0 ]; do wait -n || failed=1; running=$((running - 1)); done
  [ "$failed" -eq 0 ] || exit 1
fi

ctest --test-dir build/test --output-on-failure -j "$jobs"

# The sound family's race test once more, under ThreadSanitizer, which cannot share the tree
# above with AddressSanitizer: the sound files and the test alone in a tree of their own, about
# 20 s on two cores.
CC=clang CXX=clang++ cmake -S tests/sound_race -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
cmake --build build/tsan -j "$jobs"
TSAN_OPTIONS=halt_on_error=1 build/tsan/sound_race
