#!/usr/bin/env bash
# Cross-builds the Windows sensor: build-win/brennick.exe, 64-bit, POSIX-threads
# MinGW-w64, linked statically so that it needs no DLL beyond those of Windows.
# Snap7 comes from the same pinned sources as the Linux build.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  bash scripts/install-deps.sh --windows
fi

cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DBRENNICK_TESTS=OFF
cmake --build build-win --target brennick -j "$(nproc)"

exe=build-win/brennick.exe
# DLLs that every 64-bit Windows has; anything else (libstdc++, libwinpthread,
# libgcc) would have to be shipped beside the executable.
allowed='^(kernel32|user32|advapi32|shell32|msvcrt|ws2_32|winmm)\.dll$'
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
bad=$(printf '%s\n' "$dlls" | tr '[:upper:]' '[:lower:]' | grep -Ev "$allowed" || true)
if [ -n "$bad" ]; then
  echo "build-win: $exe needs DLLs that Windows does not have: $(echo "$bad" | xargs)" >&2
  exit 1
fi
echo "build-win: $exe ($(stat -c %s "$exe") bytes), imports: $(echo "$dlls" | xargs)"
