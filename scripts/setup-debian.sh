#!/usr/bin/env bash
# Installs the Debian packages the project builds, runs and tests with.
# Safe to run again: only missing packages are installed.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev ccache
    libgtest-dev libgmock-dev libbenchmark-dev liberfa-dev tzdata
    libx11-dev libxrandr-dev libxinerama-dev libgl-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libegl-mesa0
    libfreetype-dev libfontconfig-dev fonts-liberation libpng-dev libjpeg-dev
    libxdamage-dev xvfb xserver-xephyr xauth xdotool x11-utils procps
    libgtk-3-dev imagemagick xdg-utils python3
    # The Wayland back end, and the headless compositors (weston: one without the
    # layer shell) and screenshots its tests use.
    libwayland-dev wayland-protocols libwayland-bin libwayland-egl1 sway grim wayland-utils weston
    # The desktop programs the saver runs under, and the Debian package's tools.
    xscreensaver xscreensaver-data xsecurelock x11-xserver-utils
    dpkg-dev fakeroot lintian file desktop-file-utils binutils
    # nocturo-wallpaper and the desktops' services its tests run.
    libglib2.0-dev libjson-glib-dev dbus dconf-service dconf-gsettings-backend
    gsettings-desktop-schemas cinnamon-desktop-data mate-desktop-common xfconf
    x11-apps python3-dbus python3-gi systemd util-linux
    # The display test that moves the saver's clock.
    faketime
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
