#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs all tests, those of the Windows executable under wine included. Run
# from a fresh clone, as root.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --windows
bash scripts/build-win.sh

cmake -S . -B build-test -DBRENNICK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DBRENNICK_BENCH=ON \
  -DBRENNICK_WIN_EXE="$PWD/build-win/brennick.exe"
cmake --build build-test -j "$(nproc)"
# The wine tests keep a wine server for their prefix alive a minute past the
# last run; stop it when the tests are done.
trap 'WINEPREFIX="$PWD/build-test/wineprefix" wineserver -k 2>/dev/null || true' EXIT
# Most system tests wait on the sensor's real pauses, so run more than one per core.
(cd build-test && ctest --output-on-failure -j "$(( $(nproc) * 3 ))" --no-tests=error)
