#!/usr/bin/env bash
# The Debian package as a user gets it: `cpack -G DEB` makes
# voxaline_VERSION_ARCH.deb with dependencies read off the program's shared
# libraries; lintian finds no error in it; installed in a throwaway root it
# puts everything under /usr, and removed again it leaves nothing behind.
# Usage: debian_package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/voxaline-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$work/cpack.log")"
deb="$work/out/voxaline_${version}_$(dpkg --print-architecture).deb"
[[ -f $deb ]] || fail "no $deb: $(ls "$work/out")"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6core6 libqt6widgets6 libpulse0 libc6; do
    grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

# lintian's exit code counts warnings too; errors are what fail here.
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log" >&2
grep -q '^E:' "$work/lintian.log" && fail "lintian reports errors"
grep -qi 'error\|traceback' "$work/lintian.log" && ! grep -q '^[WIPNX]:' "$work/lintian.log" &&
    fail "lintian did not run"

# A root of its own with an empty package database: nothing of this machine
# is touched, and what the package leaves is easy to see.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
outside_db() { (cd "$root" && find . -path ./var/lib/dpkg -prune -o -print | sort); }
outside_db >"$work/before"

# Its dependencies are this machine's packages, not the empty root's.
dpkg --root="$root" --force-depends --force-not-root -i "$deb" >"$work/dpkg-i.log" 2>&1 ||
    fail "dpkg -i failed: $(cat "$work/dpkg-i.log")"
dpkg --root="$root" -L voxaline >"$work/files"
while read -r f; do
    [[ $f == /. || $f == /usr || $f == /usr/* ]] || fail "installed outside /usr: $f"
done <"$work/files"
for f in bin/voxaline share/applications/org.example.voxaline.desktop \
    share/metainfo/org.example.voxaline.metainfo.xml share/man/man1/voxaline.1.gz \
    share/icons/hicolor/16x16/apps/voxaline.png share/icons/hicolor/scalable/apps/voxaline.svg \
    share/doc/voxaline/copyright; do
    [[ -f $root/usr/$f ]] || fail "the package did not install /usr/$f"
done
[[ -x $root/usr/bin/voxaline ]] || fail "/usr/bin/voxaline is not executable"
"$root/usr/bin/voxaline" --help | grep -q -- --autostart || fail "the installed program does not run"

dpkg --root="$root" --force-not-root --purge voxaline >"$work/dpkg-r.log" 2>&1 ||
    fail "dpkg --purge failed: $(cat "$work/dpkg-r.log")"
outside_db >"$work/after"
diff "$work/before" "$work/after" >&2 || fail "the removed package left files behind"
echo "voxaline_${version}: $(wc -l <"$work/files") paths installed and removed; Depends: $depends"
