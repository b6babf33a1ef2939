#!/usr/bin/env bash
# Builds everything and runs every test: the plain code natively under
# AddressSanitizer and UBSan (with short fuzz runs), then the Windows suite
# under Wine on both builds: the i686 shipping build under WoW64 and the
# x86_64 build, each in a Wine prefix of its own inside its build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/common.sh

# Seconds since the start, for the summary of what each part took.
timings=()
lap() {
    timings+=("$(printf '%-28s %5d s' "$1" "$SECONDS")")
}

ensure_packages "${BUILD_PACKAGES[@]}" "${WINE_PACKAGES[@]}"
lap "packages"
ensure_display
# Replaces ensure_display's trap: the summary, then Xvfb stopped when this script started it.
trap 'printf "%s\n" "" "Time taken, cumulative:" "${timings[@]}"; [ -z "${XVFB_PID:-}" ] || kill "$XVFB_PID" 2>/dev/null || true' EXIT

cmake --preset native
cmake --build --preset native
ctest --preset native
lap "native build and tests"

cmake --preset win32
cmake --build --preset win32
cmake --preset win64
cmake --build --preset win64
lap "Windows builds"

ctest --preset win32
lap "i686 suite (WoW64)"
ctest --preset win64
lap "x86_64 suite"
