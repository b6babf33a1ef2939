#!/usr/bin/env bash
# Benchmark, not a test: how long the launcher takes from exec to its login
# window on screen, and to its login popup (what the player waits for: the
# popup holds the login page), against a bare Win32 window of the login
# window's size built with the same compiler and flags
# (tools/bench/bare_window.c); then the memory of both and of the signed-in
# frame, and the sizes of the executables. The shipped i686 build and its
# bare window run under WoW64, the x86_64 pair beside them, in one Wine
# prefix and one run, all starts taking turns.
#   [BENCH_BUILD32=dir] [BENCH_BUILD64=dir] [BENCH_BEFORE=dir] tools/bench-start.sh [pairs, default 15]
# BENCH_BUILD32 and BENCH_BUILD64 name the i686 and x86_64 build folders to
# measure (default build/win32 and build/win64); the script builds Morvane and
# frame_gallery in them, and configures a folder with the win32 or win64
# preset only when it has no configuration yet. BENCH_BEFORE names an earlier
# build to compare in the same run: a folder with win32/ and win64/, each with
# bin/Morvane.exe and bin/frame_gallery.exe (the README tells how to make
# one); its starts take turns with the others, and its memory and sizes are
# printed beside.
#
# The launcher's compiled-in login page and version server are left refused:
# that ends the login page's first load and the version check as fast as the
# stand-in site's 404 would, and no other program's site can answer; the run
# stops when something listens there. Nothing is served with 200, so Wine's
# HTML engine installer never starts, and no update is offered.
#
# Each start runs in one prefix whose services already run, starts are timed
# by tools/bench/first_map.c from exec to the X map of the program's first
# (and for the launcher second) top-level window, and each program is killed
# and gone before the next starts. Every start waits until the machine has
# been idle for half a second, as a player's start would find it. The
# launcher's first start (the warm-up) installs it; the timed ones are the
# player's ordinary start after that. The programs are copied at the start of
# the run, so a rebuild in a shared build folder meanwhile changes nothing.
# With BENCH_BEFORE, the median of the per-pair differences (launcher minus
# earlier build) is printed too: both starts of a pair find the machine at
# nearly the same pace, which drifts over a run.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
pairs=${1:-15}
. tools/common.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${WINE_PACKAGES[@]}" gcc libx11-dev

archs=(i686 x86_64)
declare -A preset=([i686]=win32 [x86_64]=win64)
declare -A pe_format=([i686]=pei-i386 [x86_64]=pei-x86-64)
declare -A build=([i686]=${BENCH_BUILD32:-build/win32} [x86_64]=${BENCH_BUILD64:-build/win64})
declare -A launcher gallery before before_gallery bare_exe
for arch in "${archs[@]}"; do
    dir=${build[$arch]}
    [ -f "$dir/CMakeCache.txt" ] || cmake --preset "${preset[$arch]}" -B "$dir" >/dev/null
    if grep -qx 'LAUNCHER_TESTS:BOOL=OFF' "$dir/CMakeCache.txt"; then
        echo "$dir is configured with LAUNCHER_TESTS=OFF: it has no frame_gallery to measure the frame" >&2
        exit 1
    fi
    cmake --build "$dir" -j2 --target Morvane frame_gallery >/dev/null
done

work=$(mktemp -d /tmp/bench-start.XXXXXX)
export WINEPREFIX="$work/wineprefix" HOME="$work/home"
export WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
# A display of its own, with no window manager and no other program's windows.
unset DISPLAY
ensure_display
trap 'tools/wine-prefix.sh stop; [ -z "${XVFB_PID:-}" ] || kill "$XVFB_PID" 2>/dev/null || true; rm -rf "$work"' EXIT

# The run measures copies taken now: a build folder is shared, and a rebuild
# there during the run would otherwise change the program between starts.
take() {  # arch, program, folder to copy it into
    [ -f "$2" ] || { echo "No $2" >&2; exit 1; }
    # A program of the wrong machine would make the comparison meaningless.
    x86_64-w64-mingw32-objdump -f "$2" | grep -q "file format ${pe_format[$1]}\$" ||
        { echo "$2 is not an $1 executable" >&2; exit 1; }
    mkdir -p "$3"
    cp "$2" "$3/"
}
for arch in "${archs[@]}"; do
    for program in Morvane frame_gallery; do
        take "$arch" "${build[$arch]}/bin/$program.exe" "$work/$arch/launcher"
        [ -z "${BENCH_BEFORE:-}" ] || take "$arch" "$BENCH_BEFORE/${preset[$arch]}/bin/$program.exe" "$work/$arch/before"
    done
    launcher[$arch]="$work/$arch/launcher/Morvane.exe"
    gallery[$arch]="$work/$arch/launcher/frame_gallery.exe"
    if [ -n "${BENCH_BEFORE:-}" ]; then
        before[$arch]="$work/$arch/before/Morvane.exe"
        before_gallery[$arch]="$work/$arch/before/frame_gallery.exe"
    fi
done

# The yardsticks get the launcher's compiler and flags (cmake/mingw-*.cmake, CMakeLists.txt).
for arch in "${archs[@]}"; do
    mkdir -p "$work/$arch"
    bare_exe[$arch]="$work/$arch/bare_window.exe"
    codegen=(-fno-exceptions)
    [ "$arch" = x86_64 ] || codegen+=(-fno-asynchronous-unwind-tables)
    "$arch-w64-mingw32-gcc-posix" -Os -DNDEBUG -ffunction-sections -fdata-sections "${codegen[@]}" \
        -Wall -Wextra -Werror -mwindows -static -static-libgcc -static-libstdc++ -municode -s -Wl,--gc-sections \
        -o "${bare_exe[$arch]}" tools/bench/bare_window.c
done
gcc -O2 -Wall -Wextra -Werror -o "$work/first_map" tools/bench/first_map.c -lX11

# The loopback addresses compiled into the programs as UTF-16 strings: login
# page, version server and the gallery's game page.
mapfile -t servers < <(/usr/bin/python3 - "${launcher[@]}" "${gallery[@]}" "${before[@]}" "${before_gallery[@]}" <<'PY'
import re, sys
found = set()
for name in sys.argv[1:]:
    for m in re.finditer(rb"h\0t\0t\0p\0:\0/\0/\0((?:[0-9.:]\0)+)", open(name, "rb").read()):
        found.add(m.group(1).decode("utf-16-le"))
print("\n".join(sorted(found)))
PY
)
check_servers() {
    local server
    for server in "${servers[@]}"; do
        if /usr/bin/python3 -c 'import socket, sys; h, p = sys.argv[1].rsplit(":", 1); socket.create_connection((h, int(p)), 1)' \
            "$server" 2>/dev/null; then
            echo "Something answers on $server, which the programs talk to: the figures would not be the launcher's own." >&2
            exit 1
        fi
    done
}
check_servers
tools/wine-prefix.sh start
[ -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ] ||
    { echo "The prefix has no 32-bit system folder: is wine32:i386 installed?" >&2; exit 1; }

# Waits until, over half a second, all cores together are at most 10 % busy
# (15 s at most). A start that follows the previous one at once is some 30 ms
# slower, whichever program came before, and so would mostly hide the
# launcher's own cost behind a cost both programs share. A start that never
# found the machine idle is counted, and the summary says how many there were.
cpu_jiffies() {  # prints: idle total
    awk '/^cpu / { print $5 + $6, $2 + $3 + $4 + $5 + $6 + $7 + $8 + $9 }' /proc/stat
}
settle() {
    local idle0 total0 idle1 total1
    for _ in $(seq 30); do
        read -r idle0 total0 < <(cpu_jiffies)
        sleep 0.5
        read -r idle1 total1 < <(cpu_jiffies)
        if [ $(((total1 - total0) - (idle1 - idle0))) -le $(((total1 - total0) / 10)) ]; then
            return 0
        fi
    done
    echo busy >>"$work/busy-starts"
}

# One start on an idle machine; prints a line a window mapped:
# ms pid comm size rss_kB private_kB (first_map.c).
start() {  # [first_map options] exe [args]
    local lines
    settle
    lines=$("$work/first_map" -t 120 "$@" 2>&1) || { echo "start of $* failed: $lines" >&2; exit 1; }
    echo "$lines"
}
# A start of the named program, whose windows must all be owned by it.
start_of() {  # name, then as for start
    local name=$1 lines comm
    shift
    lines=$(start "$@")
    while read -r _ _ comm _; do
        # The kernel keeps 15 characters of a process name.
        if [ "$comm" != "${name:0:15}" ]; then
            echo "a window mapped belongs to $comm, not $name (Wine's crash dialog belongs to winedbg.exe or conhost.exe)" >&2
            exit 1
        fi
    done <<<"$lines"
    echo "$lines"
}
bare() { start_of bare_window.exe "$@" wine "${bare_exe[$arch]}"; }

# What the summary reads, one tab-separated line a figure: "start", the
# architecture, a name and a time; "mem", the architecture, a name, resident
# and private kB and the window's size; "size", the architecture, a name, the
# file's bytes and its resources' bytes.
results="$work/results"
touch "$work/busy-starts"
# A timed start of a launcher: its login window, which must have the bare
# window's size, then its popup.
launcher_start() {  # arch label exe
    local lines login popup login_size popup_size
    lines=$(start_of "$(basename "$3")" -n 2 wine "$3")
    {
        read -r login _ _ login_size _
        read -r popup _ _ popup_size _
    } <<<"$lines"
    if [ "$login_size" != "$bare_size" ] || [ "$popup_size" = "$bare_size" ]; then
        echo "$3 mapped $login_size and then $popup_size, not its login window and then its popup" >&2
        exit 1
    fi
    printf 'start\t%s\t%s, login window\t%s\nstart\t%s\t%s, popup\t%s\n' "$1" "$2" "$login" "$1" "$2" "$popup" >>"$results"
    progress+=", $2 $login/$popup"
}
echo "Warm-up: the launcher's first start installs it."
for arch in "${archs[@]}"; do
    line=$(bare)
    read -r _ _ _ bare_size _ <<<"$line"
    [ -z "${before[$arch]:-}" ] || start_of Morvane.exe -n 2 wine "${before[$arch]}" >/dev/null
    start_of Morvane.exe -n 2 wine "${launcher[$arch]}" >/dev/null
done
for pair in $(seq "$pairs"); do
    progress="pair $pair (ms; launchers: login window/popup)"
    for arch in "${archs[@]}"; do
        line=$(bare)
        ms=${line%% *}
        printf 'start\t%s\tbare window\t%s\n' "$arch" "$ms" >>"$results"
        progress+="; $arch: bare $ms"
        # The earlier build goes first in odd pairs and second in even ones,
        # so that neither gains from its place in the turn.
        if [ -n "${before[$arch]:-}" ] && [ $((pair % 2)) = 1 ]; then
            launcher_start "$arch" before "${before[$arch]}"
            launcher_start "$arch" launcher "${launcher[$arch]}"
        elif [ -n "${before[$arch]:-}" ]; then
            launcher_start "$arch" launcher "${launcher[$arch]}"
            launcher_start "$arch" before "${before[$arch]}"
        else
            launcher_start "$arch" launcher "${launcher[$arch]}"
        fi
    done
    echo "$progress"
done

# Memory 3 s after the window is mapped. The frame comes after the login
# window, and it is the first one wider: frame_gallery runs the real start and
# signs in by itself (tests/gallery/frame_gallery.cpp).
memory() {  # name, then a start command's output
    local rss private size
    read -r _ _ _ size rss private <<<"$2"
    printf 'mem\t%s\t%s\t%s %s %s\n' "$arch" "$1" "$rss" "$private" "$size" >>"$results"
}
for arch in "${archs[@]}"; do
    memory "bare window" "$(bare -s 3)"
    [ -z "${before[$arch]:-}" ] || memory "before, login window" "$(start_of Morvane.exe -s 3 wine "${before[$arch]}")"
    memory "launcher, login window" "$(start_of Morvane.exe -s 3 wine "${launcher[$arch]}")"
    [ -z "${before[$arch]:-}" ] ||
        memory "before, signed-in frame" "$(start_of frame_gallery.exe -w 1211 -s 3 wine "${before_gallery[$arch]}" maximised)"
    memory "launcher, signed-in frame" "$(start_of frame_gallery.exe -w 1211 -s 3 wine "${gallery[$arch]}" maximised)"
done

check_servers
# Neither an update hand-over nor Wine's HTML engine installer may have run.
for proc in /proc/[0-9]*; do
    grep -qzx "WINEPREFIX=$WINEPREFIX" "$proc/environ" 2>/dev/null || continue
    case "$(cat "$proc/comm" 2>/dev/null)" in
    quvaqlndtmp.exe | control.exe | rundll32.exe)
        echo "$(cat "$proc/comm") ran in the prefix: the figures are spoilt" >&2
        exit 1
        ;;
    esac
done

sizes() {  # name exe: its file size and .rsrc size, in bytes
    local rsrc
    rsrc=$(x86_64-w64-mingw32-objdump -h "$2" | awk '$2 == ".rsrc" { print $3 }')
    printf 'size\t%s\t%s\t%s %s\n' "$arch" "$1" "$(stat -c %s "$2")" "$((16#${rsrc:-0}))" >>"$results"
}
for arch in "${archs[@]}"; do
    [ -z "${before[$arch]:-}" ] || sizes "before" "${before[$arch]}"
    sizes "launcher" "${launcher[$arch]}"
    sizes "bare window" "${bare_exe[$arch]}"
done
busy=$(wc -l <"$work/busy-starts")
/usr/bin/python3 - "$results" "$busy" "${archs[@]}" <<'PY'
import statistics, sys
busy, archs = int(sys.argv[2]), sys.argv[3:]
rows = {"start": {}, "mem": {}, "size": {}}
for line in open(sys.argv[1]):
    kind, arch, name, values = line.rstrip("\n").split("\t")
    rows[kind].setdefault(name, {}).setdefault(arch, []).append(values.split())
if any(int(kb) <= 0 for by_arch in rows["mem"].values() for m in by_arch.values() for kb in m[0][:2]):
    sys.exit(f"memory could not be read: {rows['mem']}")

def header(title, columns, width):
    print(f"\n{title}")
    print((f"{'':<24}" + "".join(f"{arch + (' (WoW64)' if arch == 'i686' else ''):^{width}}" for arch in archs)).rstrip())
    print((f"{'':<24}" + "".join(columns * len(archs))).rstrip())

starts = {name: {arch: [float(v[0]) for v in values] for arch, values in by_arch.items()}
          for name, by_arch in rows["start"].items()}
count = len(starts["bare window"][archs[0]])
header(f"Start, exec to the window's map ({count} pairs, ms; / bare: ratio of the medians)",
       f"{'median':>8}{'min':>6}{'max':>6}{'/ bare':>8}  ", 30)
order = ["bare window"] + sorted(n for n in starts if n.endswith("login window")) + \
    sorted(n for n in starts if n.endswith("popup"))
for name in order:
    line = f"{name:<24}"
    for arch in archs:
        times, bare = starts[name][arch], statistics.median(starts["bare window"][arch])
        line += f"{statistics.median(times):>8.0f}{min(times):>6.0f}{max(times):>6.0f}" \
                f"{statistics.median(times) / bare:>8.2f}  "
    print(line.rstrip())
# Launcher minus the earlier build within each pair: the machine's pace,
# which drifts over a run, is nearly the same for both starts of a pair.
for window in ("login window", "popup"):
    if f"before, {window}" in starts:
        for arch in archs:
            differences = [now - then for now, then in
                           zip(starts[f"launcher, {window}"][arch], starts[f"before, {window}"][arch])]
            print(f"launcher - before, {window}, {arch}: median of the pairs' differences "
                  f"{round(statistics.median(differences)):+d} ms, launcher faster in "
                  f"{sum(d < 0 for d in differences)} of {len(differences)} pairs")
if busy:
    print(f"{busy} start(s) found the machine busy for 15 s and went ahead: something else ran, the figures are spoilt")

header("Memory 3 s after the map (MiB)", f"{'resident':>10}{'private':>10}{'':10}", 30)
for name, by_arch in rows["mem"].items():
    line, window = f"{name:<24}", ""
    for arch in archs:
        rss, private, size = by_arch[arch][0]
        line += f"{int(rss) / 1024:>10.1f}{int(private) / 1024:>10.1f}{'':10}"
        window = f"  (window {size})" if "frame" in name else ""
    print(line.rstrip() + window)

header("Executable (bytes)", f"{'file':>12}{'.rsrc':>10}{'share':>7}{'':1}", 30)
for name, by_arch in rows["size"].items():
    line = f"{name:<24}"
    for arch in archs:
        total, rsrc = (int(v) for v in by_arch[arch][0])
        line += f"{total:>12,}{rsrc:>10,}{100 * rsrc / total:>6.0f}%{'':1}"
    print(line.rstrip())
PY
