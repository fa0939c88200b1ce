#!/usr/bin/env bash
# Builds the player (Release) with the demo game and runs it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)"
cd build/release/demo_game
exec ../player "$@"
