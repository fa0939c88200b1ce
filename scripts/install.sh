#!/usr/bin/env bash
# Installs everything the player, its tests, its fuzz targets and the demo need on a
# fresh Debian 12 machine. Safe to run again. Runs as root (or through sudo when present).
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1; then SUDO="sudo"; fi

PACKAGES=(
  # toolchain
  build-essential g++ cmake ninja-build pkg-config clang libclang-rt-14-dev git
  # platform layer
  libsdl2-dev libpixman-1-dev libfreetype-dev libfontconfig-dev
  libpng-dev libjpeg-dev libtiff-dev zlib1g-dev
  libogg-dev libvorbis-dev libopus-dev libopusfile-dev libtheora-dev libspeexdsp-dev
  libsndfile1-dev libfluidsynth-dev fluid-soundfont-gm libcurl4-openssl-dev libssl-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-dejavu-core
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  imagemagick sox vorbis-tools opus-tools ffmpeg fluidsynth python3 xvfb xauth x11-utils xdotool openbox openssl curl libx11-dev
  time
)

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${PACKAGES[@]}"
