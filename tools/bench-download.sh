#!/usr/bin/env bash
# Benchmark, not a test: downloads a 50 MB file from the stand-in operator site
# with the launcher's own download code (under Wine) and with curl, in turns,
# several times each, and prints both medians and the launcher's rate as a
# share of curl's.
#   [BENCH_BUILD=dir] tools/bench-download.sh [rounds, default 5]
# BENCH_BUILD names the build folder whose download code is measured: by
# default build/win32, the shipped i686 build, which runs under WoW64;
# build/win64 for the x86_64 one. The script builds download_bench there, and
# configures a folder named win32 or win64 with that preset only when it has
# no configuration yet.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rounds=${1:-5}
build=${BENCH_BUILD:-build/win32}
. tools/common.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${WINE_PACKAGES[@]}" curl
if [ ! -f "$build/CMakeCache.txt" ]; then
    case "$(basename "$build")" in
    win32 | win64) cmake --preset "$(basename "$build")" -B "$build" >/dev/null ;;
    *) echo "$build is not configured; configure it with the win32 or win64 preset first" >&2 && exit 1 ;;
    esac
fi
cmake --build "$build" -j2 --target download_bench >/dev/null

# One prefix for both machines: a prefix made before 32-bit Wine was
# installed is made again by wine-prefix.sh.
export WINEPREFIX="$root/build/bench/wineprefix" HOME="$root/build/bench/home"
export WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
work=$(mktemp -d) site=""
trap 'tools/wine-prefix.sh stop; [ -z "$site" ] || kill "$site" 2>/dev/null || true; rm -rf "$work"' EXIT
# A copy taken now: a rebuild in the shared build folder cannot change it mid-run.
mkdir "$work/bin" "$work/updates"
cp "$build/bin/download_bench.exe" "$work/bin/"
bench="$work/bin/download_bench.exe"
machine=$(x86_64-w64-mingw32-objdump -f "$bench" | sed -n 's/.*file format //p')
head -c $((50 * 1024 * 1024)) /dev/urandom >"$work/updates/Morvane-9.0.0.0.exe"
/usr/bin/python3 tools/operator_site.py --port 0 --updates "$work/updates" >"$work/site.log" &
site=$!
tools/wine-prefix.sh start
for _ in $(seq 50); do grep -q "operator site on" "$work/site.log" && break; sleep 0.1; done
base=$(sed -n 's/^operator site on //p' "$work/site.log")
url="$base/download/Morvane-9.0.0.0.exe"
# The updater writes its log into the data folder's res\ when it exists.
mkdir -p "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r' | sed 's|\\|/|g; s|^C:|'"$WINEPREFIX"'/drive_c|')/kavro_2/kavro_2/res"

echo "Measuring $(realpath "$build")/bin/download_bench.exe ($machine)"
launcher=() md5=() yardstick=()
for round in $(seq "$rounds"); do
    read -r seconds hash < <(wine "$bench" "$url" </dev/null 2>/dev/null | tr -d '\r') ||
        { echo "download_bench.exe failed in round $round" >&2; exit 1; }
    launcher+=("$seconds") md5+=("$hash")
    yardstick+=("$(curl -s -o /dev/null -w '%{time_total}' "$url")")
    echo "round $round: launcher ${launcher[-1]} s (then MD5 ${md5[-1]} s), curl ${yardstick[-1]} s"
done
/usr/bin/python3 - "$machine" "${launcher[*]}" "${md5[*]}" "${yardstick[*]}" <<'PY'
import statistics, sys
machine = sys.argv[1]
launcher, md5, curl = (statistics.median(float(t) for t in arg.split()) for arg in sys.argv[2:5])
print(f"median ({machine}): launcher {launcher:.3f} s, curl {curl:.3f} s; "
      f"launcher rate = {curl / launcher:.2f} x curl's ({50 / launcher:.0f} vs {50 / curl:.0f} MB/s)")
print(f"the MD5 log line afterwards: {md5:.3f} s more; with it {curl / (launcher + md5):.2f} x curl's")
PY
