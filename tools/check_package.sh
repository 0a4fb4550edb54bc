#!/bin/bash
# Builds the Debian package of the build in a scratch directory and checks it: it declares the
# libraries the programs link, installs only under /usr, holds what the desktop needs, passes
# lintian (when installed), and unpacks to programs that run.
#   check_package.sh BUILD_DIR
set -u
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$scratch"/out/oravel_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "FAIL: no package was made"; exit 1; }

[ "$(dpkg-deb -f "$deb" Package)" = oravel ] || fail "the package is not named oravel"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6dbus6 libqt6printsupport6 libsqlite3-0 libsodium23 libcsv3; do
    grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
outside=$(grep -v '^\./usr/' <<<"$files" | grep -v '^\./$')
[ -z "$outside" ] || fail "files outside /usr: $outside"
for f in ./usr/bin/oravel ./usr/bin/oravel-cli ./usr/share/applications/org.oravel.Oravel.desktop \
         ./usr/share/applications/org.oravel.Oravel.Import.desktop \
         ./usr/share/metainfo/org.oravel.Oravel.metainfo.xml \
         ./usr/share/icons/hicolor/48x48/apps/org.oravel.Oravel.png ./usr/share/oravel/help/oravel.html \
         ./usr/share/man/man1/oravel.1.gz; do
    grep -qx -- "$f" <<<"$files" || fail "the package lacks $f"
done

# Debian's own checker, where it is installed: no error and no warning.
if command -v lintian >/dev/null; then
    report=$(lintian --fail-on error,warning "$deb" 2>&1) || fail "lintian: $report"
fi

# Unpacked, the programs find their libraries; a stripped program that lost them would not run.
dpkg-deb -x "$deb" "$scratch/root"
"$scratch/root/usr/bin/oravel-cli" --help >/dev/null || fail "the packaged oravel-cli does not run"
missing=$(ldd "$scratch/root/usr/bin/oravel" | grep 'not found')
[ -z "$missing" ] || fail "the packaged oravel lacks libraries: $missing"
exit $status
