#!/usr/bin/env bash
# The cost of one wallpaper refresh: nocturo-wallpaper drawing the Moon of
# now at each size with the installed picture, writing it and handing it to
# GNOME's settings (dconf on a private session bus), in a temporary home.
# Prints the processor time (user + system, Mesa's software renderer
# threads included) and the largest resident set of the median of five runs.
#   benchmarks/wallpaper_refresh.sh [WxH ...]   (default 1920x1080 3840x2160)
set -euo pipefail
cd "$(dirname "$0")/.."

sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1920x1080 3840x2160)
tool="$PWD/build/bin/nocturo-wallpaper"
picture="$PWD/build/resources/moon_2048x1024.bmp"
for needed in "$tool" "$picture"; do
    [ -e "$needed" ] || { echo "missing $needed: run scripts/build.sh first" >&2; exit 1; }
done

home=$(mktemp -d /tmp/nocturo-wallpaper-benchmark-XXXXXX)
trap 'rm -rf "$home"' EXIT
# The saver's large picture, where a per-user install puts it.
mkdir -p "$home/data/Nocturo 3D"
cp "$picture" "$home/data/Nocturo 3D/"

printf '%-10s %10s %12s\n' size "CPU (s)" "memory (MB)"
for size in "${sizes[@]}"; do
    runs=()
    for _ in 1 2 3 4 5; do
        runs+=("$(env -i PATH=/usr/bin:/bin HOME="$home" XDG_CACHE_HOME="$home/cache" \
            XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" \
            XDG_DATA_HOME="$home/data" dbus-run-session -- \
            /usr/bin/time -f '%U %S %M' "$tool" --desktop gnome --size "$size" 2>&1 \
            | awk 'NF == 3 && $1 ~ /^[0-9.]+$/ { printf "%.2f %.0f\n", $1 + $2, $3 / 1024 }')")
    done
    median=$(printf '%s\n' "${runs[@]}" | sort -n | sed -n 3p)
    printf '%-10s %10s %12s\n' "$size" ${median}
done
