#!/usr/bin/env bash
# CPU share of the full-screen saver against a peer hack in the same run: on
# a fresh Xvfb screen of each size, runs `Nocturo.scr s` and then the peer
# (`glplanet -root`, from Debian's xscreensaver-gl-extra), three times in
# turn, and prints the processor time each used as a share of one core
# (Mesa's software renderer threads included), with the share its private
# Xvfb used meanwhile (what showing the frames costs the display server) and
# the two together. With --memory it also prints the time from start to the
# saver's first frame and its resident set after a minute
# (NOCTURO_RSS_AFTER=seconds changes the wait), in parts: Mesa's compiler
# library, the rest of the GL driver, the shared-memory image the frames go
# through, the heap and other anonymous memory, and other files; and the same
# for the smallest GL program (gl_memory_floor), the part no GL program
# drawing with Mesa here escapes.
#   benchmarks/saver_cpu_share.sh [--memory] [seconds] [WxH ...]
#   (defaults: 17 seconds, 1920x1080 3840x2160; 17 s is one cycle of the
#   saver's flare, the costliest part of its frames, so that every window
#   holds one flare and the share is what the saver costs in the long run)
# The peer is only for this benchmark: apt-get install xscreensaver-gl-extra.
set -euo pipefail
cd "$(dirname "$0")/.."

memory=0
if [ "${1:-}" = "--memory" ]; then
    memory=1
    shift
fi
seconds="${1:-17}"
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1920x1080 3840x2160)

saver=build/bin/Nocturo.scr
probe=build/bin/first_frame_probe
floor=build/bin/gl_memory_floor
settings=build/bin/nocturo-settings
picture=build/resources/moon_2048x1024.bmp
peer=/usr/libexec/xscreensaver/glplanet
for needed in "$saver" "$probe" "$floor" "$settings" "$picture"; do
    [ -e "$needed" ] || { echo "build the project first: $needed is missing" >&2; exit 1; }
done
[ -x "$peer" ] || { echo "no peer: apt-get install xscreensaver-gl-extra" >&2; peer=""; }

# A settings store of its own with the built Moon picture; the user's
# settings play no part and are never touched.
store=$(mktemp -d /tmp/nocturo-cpu-share-XXXXXX)
export NOCTURO_SETTINGS_DIR="$store/registry"
"$settings" set textures00 --string "$PWD/$picture" >/dev/null
"$settings" set Latitude --double 51.5 >/dev/null
"$settings" set Longitude --double 0 >/dev/null

xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$store"
}
trap cleanup EXIT

hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# share PID: the CPU shares of one core of PID and of the X server over
# `seconds`, after a second of start-up: "program server together".
share() {
    local pid=$1
    sleep 1
    local start end serverStart serverEnd
    start=$(ticks "$pid")
    serverStart=$(ticks "$xvfb")
    sleep "$seconds"
    end=$(ticks "$pid")
    serverEnd=$(ticks "$xvfb")
    awk -v a="$start" -v b="$end" -v c="$serverStart" -v d="$serverEnd" -v hz="$hz" \
        -v s="$seconds" 'BEGIN { p = 100 * (b - a) / hz / s; x = 100 * (d - c) / hz / s;
                                printf "%.1f %.1f %.1f\n", p, x, p + x }'
}

# rss PID: its resident set in MiB, whole and in parts.
rss() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / { name = $6 }
         /^Rss:/ {
             if (name ~ /libLLVM/) part = "compiler"
             else if (name ~ /\/dri\/|libgallium|libGLX_mesa|libglapi/) part = "driver"
             else if (name ~ /^\/SYSV/) part = "shm"
             else if (name == "" || name ~ /^\[/) part = "anon"
             else part = "files"
             kb[part] += $2; all += $2
         }
         END { printf "%d MiB (compiler %d, driver %d, shared image %d, heap and anonymous %d, other files %d)\n",
                      all / 1024, kb["compiler"] / 1024, kb["driver"] / 1024, kb["shm"] / 1024,
                      kb["anon"] / 1024, kb["files"] / 1024 }' "/proc/$1/smaps"
}

stop() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
for size in "${sizes[@]}"; do
    # Xvfb picks a free display number and writes it to the pipe. It must not
    # reset when the last program leaves: the next one could not connect.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset -br 3>"$store/display" >/dev/null 2>&1 &
    xvfb=$!
    # A busy machine may take seconds to start a large screen.
    for _ in $(seq 300); do
        [ -s "$store/display" ] && break
        sleep 0.1
    done
    [ -s "$store/display" ] || { echo "Xvfb did not start at $size" >&2; exit 1; }
    export DISPLAY=":$(head -n1 "$store/display")"
    printf '%s, %d s each:\n' "$size" "$seconds"
    for run in 1 2 3; do
        "$saver" s &
        pid=$!
        read -r nocturo nocturoX nocturoAll < <(share "$pid")
        stop "$pid"
        peerShare="-" peerX="-" peerAll="-"
        if [ -n "$peer" ]; then
            "$peer" -root &
            pid=$!
            read -r peerShare peerX peerAll < <(share "$pid")
            stop "$pid"
        fi
        printf '  run %d: Nocturo.scr s %5s %% + X %5s %% = %5s %%   glplanet -root %5s %% + X %5s %% = %5s %% of one core\n' \
            "$run" "$nocturo" "$nocturoX" "$nocturoAll" "$peerShare" "$peerX" "$peerAll"
    done
    if [ "$memory" = 1 ]; then
        # The first frame paints the sky colour at the top middle of the screen.
        width=${size%x*}
        "$probe" $((width / 2)) 1 050a1e "$saver" s >"$store/first" 2>"$store/pid" || true
        pid=$(head -n1 "$store/pid")
        first=$(cat "$store/first")
        wait=${NOCTURO_RSS_AFTER:-60}
        sleep "$wait"
        resident=$(rss "$pid")
        stop "$pid"
        printf '  start to first frame %s s, resident set after %d s %s\n' \
            "${first:-(not seen)}" "$wait" "$resident"
        "$floor" >"$store/floor" &
        pid=$!
        for _ in $(seq 100); do
            grep -q ready "$store/floor" && break
            sleep 0.1
        done
        if grep -q ready "$store/floor"; then
            printf '  the smallest GL program: %s\n' "$(rss "$pid")"
        else
            echo "  the smallest GL program did not start" >&2
        fi
        stop "$pid"
    fi
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    xvfb=""
done
echo "load average afterwards $(cut -d' ' -f1-3 /proc/loadavg)"
