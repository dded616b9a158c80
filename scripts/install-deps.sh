#!/usr/bin/env bash
# Installs what the build needs beyond g++, cmake, GoogleTest, Node.js and npm.
# Snap7 itself is fetched by the CMake configure step (npm pack, pinned).
# With --windows also the cross compiler for the Windows sensor, wine for its
# tests and zip for its release archive.
set -euo pipefail

missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v g++ >/dev/null || missing+=(g++)
[ -e /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
if [ "${1:-}" = --windows ]; then
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
  # Debian splits 64-bit wine: wine64 holds the loader and server, wine the
  # commands (wine, wineboot, wineserver). wine32 is not needed.
  if ! command -v wine >/dev/null || ! command -v wineserver >/dev/null ||
     ! [ -x /usr/lib/wine/wine64 ]; then
    missing+=(wine wine64)
  fi
  command -v zip >/dev/null || missing+=(zip)
fi
if [ "${#missing[@]}" -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
