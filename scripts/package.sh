#!/usr/bin/env bash
# Builds the Windows sensor and packs the release archive
# dist/brennick-<version>-win64.zip (a .tar.gz when zip cannot be had):
# brennick.exe, the sample profiles and INSTALL.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build-win.sh
command -v zip >/dev/null || bash scripts/install-deps.sh --windows || true

version=$(sed -n 's/^ *std::string version = "\(.*\)";.*/\1/p' src/run/run_state.h)
[ -n "$version" ] || { echo "package: no version found in src/run/run_state.h" >&2; exit 1; }
name="brennick-$version-win64"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"

x86_64-w64-mingw32-strip -o "$stage/$name/brennick.exe" build-win/brennick.exe

# Windows texts: CR LF line ends, whatever the checkout has.
crlf() { sed 's/\r$//; s/$/\r/' "$@"; }
# The demo's sample profile, its note about the simulator replaced.
sample() {
  sed 's/\r$//; /^Sample profile:/c\
Sample profile: set IP-Addr, rack and slot of your PLC. Lines that are no keys and no "* " channel lines are ignored.' \
    examples/Plc1.Prf
}
sample | crlf > "$stage/$name/Plc1.Prf"
# Profiler mode reads Profiler.Prf; its SPS-Profile line names the profile it stands for.
{ sample | grep -v '^SPS-Profile: '; echo 'SPS-Profile: Plc1.Prf'; } | crlf \
  > "$stage/$name/Profiler.Prf"
crlf scripts/package/INSTALL.txt > "$stage/$name/INSTALL.txt"

mkdir -p dist
if command -v zip >/dev/null; then
  archive="dist/$name.zip"
  rm -f "$archive"
  (cd "$stage" && zip -q -r -X "$OLDPWD/$archive" "$name")
else
  archive="dist/$name.tar.gz"
  tar -C "$stage" -czf "$archive" "$name"
fi
echo "package: $archive"
