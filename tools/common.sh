# Shared by the run and test commands: packages and an X display.
# shellcheck shell=bash

# Installs the Debian packages that are missing, with apt.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    # A package of another architecture (wine32:i386) needs that architecture in dpkg first.
    local arch
    for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/^[^:]*://p' | sort -u); do
        case "$arch" in any | all | "$(dpkg --print-architecture)") continue ;; esac
        dpkg --print-foreign-architectures | grep -qx "$arch" || "${sudo[@]}" dpkg --add-architecture "$arch"
    done
    # Waits for another apt (unattended upgrades on a new machine) instead of failing.
    local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=300)
    # A failed update may still leave the lists that the install needs; the install tells.
    "${apt[@]}" update || echo "apt-get update failed; installing from the package lists there are" >&2
    "${apt[@]}" install -y --no-install-recommends "${missing[@]}" </dev/null
}

BUILD_PACKAGES=(cmake make python3 clang libclang-rt-14-dev g++ googletest zlib1g-dev
    g++-mingw-w64-i686 g++-mingw-w64-x86-64 libz-mingw-w64-dev)
# wine32 runs the shipped 32-bit build in the same prefix as the 64-bit one (WoW64).
WINE_PACKAGES=(wine wine64 wine32:i386 fonts-wine xvfb xauth fonts-liberation fonts-wqy-microhei xdotool imagemagick)
# The update test signs its fixtures with a certificate of its own.
WINE_PACKAGES+=(osslsigncode openssl)

# Starts Xvfb when there is no display; it is stopped when the shell exits.
ensure_display() {
    [ -n "${DISPLAY:-}" ] && return 0
    local n=91
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    XVFB_PID=$!
    trap 'kill "$XVFB_PID" 2>/dev/null || true' EXIT
    local i
    for i in $(seq 100); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        sleep 0.1
    done
    export DISPLAY=":$n"
}
