#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs all tests. Run from a fresh clone, as root.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake -S . -B build-test -DBRENNICK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-test -j "$(nproc)"
# Most system tests wait on the sensor's real pauses, so run more than one per core.
(cd build-test && ctest --output-on-failure -j "$(( $(nproc) * 3 ))" --no-tests=error)
