#!/usr/bin/env bash
# The Debian package of a build tree: made with cpack into a temporary
# folder, its file list exactly the intended one, no lintian errors, a valid
# menu entry, nothing invented or build-made in what it installs, and an
# install (whose settings dialog finds the city lists) and a removal in a
# throw-away dpkg root that leave nothing behind.
#   package_test.sh BUILD_DIR EXPECTED_CONTENTS
set -euo pipefail
build=$1
expected=$2
work=$(mktemp -d /tmp/nocturo-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Made as someone with DEBFULLNAME and DEBEMAIL set, which the package's
# maintainer and changelog lines then name.
(cd "$build" && DEBFULLNAME="Package Test" DEBEMAIL=package.test@nocturo.test \
    cpack -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/nocturo_*_amd64.deb)
[ "$(basename "$deb")" = "nocturo_$(dpkg-deb -f "$deb" Version)_amd64.deb" ] || fail "name $deb"

# Exactly the intended files (names, link targets), nothing else.
dpkg-deb --contents "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' \
    | sort > "$work/contents.txt"
sort "$expected" | diff -u - "$work/contents.txt" || fail "the package's files differ"

# The dependencies come from the linked libraries; xscreensaver is recommended.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libx11-6 libpng16-16 libfreetype6 libfontconfig1; do
    [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Recommends)" = xscreensaver ] || fail "Recommends"

# No lintian errors.
lintian --no-tag-display-limit "$deb" > "$work/lintian.txt" 2>&1 || true
if grep -q '^E:' "$work/lintian.txt"; then
    cat "$work/lintian.txt" >&2
    fail "lintian errors"
fi

# Everything installed, unpacked: the menu entry valid, no invented
# address a person could read, no path of the build tree anywhere.
unpacked="$work/unpacked"
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/nocturo-settings.desktop" \
    || fail "the menu entry does not validate"
grep -q '^Exec=Nocturo.scr c$' "$unpacked/usr/share/applications/nocturo-settings.desktop" \
    || fail "the menu entry does not open the settings"
for side in 16 24 32 48 64 128 256; do
    file "$unpacked/usr/share/icons/hicolor/${side}x${side}/apps/nocturo.png" \
        | grep -q "PNG image data, $side x $side, 8-bit/color RGBA" || fail "the $side px icon"
done
maintainer=$(dpkg-deb -f "$deb" Maintainer)
build_tree=$(cd "$build" && pwd -P)
source_tree=$(cd "$(dirname "$0")/../.." && pwd -P)
while IFS= read -r -d '' installed; do
    text="$work/text"
    case "$installed" in
        *.gz) gzip -dc "$installed" > "$text" ;;
        *) strings -a "$installed" > "$text" ;;
    esac
    if grep -q 'example\.\(org\|com\|net\)' "$text"; then
        fail "an invented address in ${installed#"$unpacked"}"
    fi
    if grep -qF -e "$build_tree" -e "$source_tree" "$text"; then
        fail "a path of the build tree in ${installed#"$unpacked"}"
    fi
done < <(find "$unpacked" -type f -print0)
[ "$maintainer" = "Package Test <package.test@nocturo.test>" ] || fail "Maintainer: $maintainer"
gzip -dc "$unpacked/usr/share/doc/nocturo/changelog.gz" \
    | grep -q '^ -- Package Test <package.test@nocturo.test>  ' || fail "the changelog's sign-off"

# Install and remove in a throw-away root with its own dpkg database; the
# libraries are this machine's, so their packages are not asked for there.
target="$work/root"
mkdir -p "$target/var/lib/dpkg/info" "$target/var/lib/dpkg/updates"
touch "$target/var/lib/dpkg/status"
find "$target" | sort > "$work/before.txt"
dpkg --root="$target" --force-depends --force-script-chrootless -i "$deb" >"$work/dpkg.txt" 2>&1 \
    || { cat "$work/dpkg.txt" >&2; fail "dpkg -i"; }
[ -x "$target/usr/libexec/xscreensaver/nocturo" ] || fail "the saver is not installed"
"$target/usr/bin/Nocturo.scr" --version | grep -q "$(dpkg-deb -f "$deb" Version)" \
    || fail "the installed saver does not run"
"$target/usr/bin/nocturo" --help | grep -q -- --use-in-xscreensaver \
    || fail "nocturo --help does not name --use-in-xscreensaver"

# The settings dialog of the installed files (the headless host, placed
# beside the installed programs so that it reads the system folder there)
# lists every city of both languages, with no settings of the user's.
cp "$build/bin/nocturo-dialog" "$target/usr/bin/"
home="$work/home"
mkdir -p "$home"
printf 'state\nlanguage ru\nstate\ncancel\n' \
    | env -i HOME="$home" PATH=/usr/bin:/bin TZ=Europe/Moscow "$target/usr/bin/nocturo-dialog" \
    > "$work/dialog.json" || true
# OK stores the place; the installed programs then show that same place.
printf 'ok\n' | env -i HOME="$home" PATH=/usr/bin:/bin TZ=Europe/Moscow \
    "$target/usr/bin/nocturo-dialog" > /dev/null || true
env -i HOME="$home" PATH=/usr/bin:/bin TZ=Europe/Moscow "$target/usr/bin/nocturo-sky" \
    > "$work/sky.txt" 2>&1 || true
grep -q '55\.75' "$work/sky.txt" && grep -q '37\.61' "$work/sky.txt" \
    || fail "the installed programs do not show Moscow: $(head -3 "$work/sky.txt")"
rm "$target/usr/bin/nocturo-dialog"
cities() {  # the number of names in the city list of the Nth state
    sed -n "${1}p" "$work/dialog.json" | grep -o '"kind":"combolist"[^]]*]' \
        | grep -o '"items":\[.*\]' | grep -o '","' | wc -l
}
[ "$(( $(cities 1) + 1 ))" = 1292 ] || fail "English cities: $(( $(cities 1) + 1 ))"
[ "$(( $(cities 3) + 1 ))" = 448 ] || fail "Russian cities: $(( $(cities 3) + 1 ))"
# It opens on the city of the machine's zone, selected in the list.
sed -n 1p "$work/dialog.json" | grep -q '"kind":"combolist","text":"Moscow","selection":[0-9]' \
    || fail "the dialog does not open on the zone's city"
dpkg --root="$target" --force-script-chrootless --purge nocturo >/dev/null
# dpkg keeps its own bookkeeping files; everything else must be gone.
find "$target" | grep -v "^$target/var/lib/dpkg" | sort > "$work/after.txt"
grep -v "^$target/var/lib/dpkg" "$work/before.txt" | diff -u - "$work/after.txt" \
    || fail "the removal left files behind"
echo "package $(basename "$deb"): contents, lintian, install and removal good"
