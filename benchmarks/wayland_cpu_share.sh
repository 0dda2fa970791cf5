#!/usr/bin/env bash
# CPU share of the Wayland background against the X11 saver at the same
# size: on a fresh headless sway (pixman renderer, one output of the size)
# runs `Nocturo.scr --wayland-background`, and on a fresh Xvfb screen of the
# size `Nocturo.scr s`, three times in turn, and prints the processor time
# each used as a share of one core (Mesa's software renderer threads
# included), with the compositor's own share beside the background's.
#   benchmarks/wayland_cpu_share.sh [seconds] [WxH ...]
#   (defaults: 10 seconds, 1920x1080)
# Needs sway (run as nobody when this runs as root: sway refuses root).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-10}"
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1920x1080)

saver=$PWD/build/bin/Nocturo.scr
settings=build/bin/nocturo-settings
picture=build/resources/moon_2048x1024.bmp
for needed in "$saver" "$settings" "$picture"; do
    [ -e "$needed" ] || { echo "build the project first: $needed is missing" >&2; exit 1; }
done
command -v sway >/dev/null || { echo "sway is not installed" >&2; exit 1; }

# A settings store of its own with the built Moon picture; the user's
# settings play no part and are never touched.
store=$(mktemp -d /tmp/nocturo-wayland-share-XXXXXX)
chmod 0755 "$store"
export NOCTURO_SETTINGS_DIR="$store/registry"
"$settings" set textures00 --string "$PWD/$picture" >/dev/null
"$settings" set Latitude --double 51.5 >/dev/null
"$settings" set Longitude --double 0 >/dev/null

as_nobody=()
if [ "$(id -u)" -eq 0 ]; then
    as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
server=""
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$store"
}
trap cleanup EXIT

hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# share PID [OTHER]: the CPU share of one core over `seconds`, after two
# seconds of start-up; with OTHER, that process's share too ("a b").
share() {
    local pid=$1 other=${2:-}
    sleep 2
    local start end otherStart otherEnd
    start=$(ticks "$pid")
    [ -n "$other" ] && otherStart=$(ticks "$other")
    sleep "$seconds"
    end=$(ticks "$pid")
    awk -v a="$start" -v b="$end" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.1f", 100 * (b - a) / hz / s }'
    if [ -n "$other" ]; then
        otherEnd=$(ticks "$other")
        awk -v a="$otherStart" -v b="$otherEnd" -v hz="$hz" -v s="$seconds" 'BEGIN { printf " %.1f", 100 * (b - a) / hz / s }'
    fi
    echo
}

stop() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

start_sway() {
    local size=$1
    rm -rf "$store/run" "$store/home"
    mkdir -m 0700 "$store/run" "$store/home"
    [ "$(id -u)" -eq 0 ] && chown 65534:65534 "$store/run" "$store/home"
    printf 'output HEADLESS-1 resolution %s\n' "$size" >"$store/sway.config"
    chmod 0644 "$store/sway.config"
    # setpriv and env exec, so $! is sway itself.
    "${as_nobody[@]}" env -i PATH=/usr/bin:/bin HOME="$store/home" XDG_RUNTIME_DIR="$store/run" \
        WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        sway -c "$store/sway.config" >/dev/null 2>&1 &
    server=$!
    for _ in $(seq 100); do
        ls "$store/run"/sway-ipc.* >/dev/null 2>&1 && break
        sleep 0.1
    done
    export XDG_RUNTIME_DIR="$store/run"
    WAYLAND_DISPLAY=$(cd "$store/run" && ls wayland-* | grep -v lock | head -n1)
    export WAYLAND_DISPLAY
}

start_xvfb() {
    local size=$1
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -br 3>"$store/display" >/dev/null 2>&1 &
    server=$!
    for _ in $(seq 50); do
        [ -s "$store/display" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(head -n1 "$store/display")"
}

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
for size in "${sizes[@]}"; do
    printf '%s, %d s each:\n' "$size" "$seconds"
    for run in 1 2 3; do
        start_sway "$size"
        (unset DISPLAY; exec "$saver" --wayland-background) &
        pid=$!
        # (a process substitution would change $!)
        read -r background compositor < <(share "$pid" "$server")
        stop "$pid"
        stop "$server"
        server=""
        unset WAYLAND_DISPLAY

        start_xvfb "$size"
        "$saver" s &
        x11=$(share $!)
        stop $!
        stop "$server"
        server=""
        unset DISPLAY
        printf '  run %d: --wayland-background %5s %% (sway %5s %%)   Nocturo.scr s on Xvfb %5s %% of one core\n' \
            "$run" "$background" "$compositor" "$x11"
    done
done
echo "load average afterwards $(cut -d' ' -f1-3 /proc/loadavg)"
