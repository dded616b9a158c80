#!/usr/bin/env bash
# Installs what the build needs beyond g++, cmake, GoogleTest, Node.js and npm.
# Snap7 itself is fetched by the CMake configure step (npm pack, pinned).
set -euo pipefail

missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v g++ >/dev/null || missing+=(g++)
[ -e /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
if [ "${#missing[@]}" -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
