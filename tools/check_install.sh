#!/bin/bash
# Installs the build into a scratch DESTDIR and checks what the desktop needs of it: the
# programs, the menu entry and the file handler (desktop-file-validate), the AppStream
# metadata (appstreamcli), the icon in every size, and a manual whose every link and picture
# is installed with it.
#   check_install.sh BUILD_DIR
set -u
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
root=$dest/usr
id=org.oravel.Oravel

for f in bin/oravel bin/oravel-cli; do [ -x "$root/$f" ] || fail "$f is not installed"; done
for f in share/applications/$id.desktop share/applications/$id.Import.desktop \
         share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg \
         share/oravel/help/oravel.html share/doc/oravel/scripting.md \
         share/man/man1/oravel.1.gz share/man/man1/oravel-cli.1.gz; do
    [ -s "$root/$f" ] || fail "$f is not installed"
done

desktop-file-validate "$root"/share/applications/*.desktop || fail "desktop-file-validate"
grep -q '^MimeType=.*text/calendar;' "$root/share/applications/$id.Import.desktop" &&
    grep -q '^MimeType=.*text/vcard;' "$root/share/applications/$id.Import.desktop" ||
    fail "the file handler does not take text/calendar and text/vcard"
for entry in "$root"/share/applications/*.desktop; do
    program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    [ -x "$root/bin/$program" ] || fail "$entry starts $program, which is not installed"
done
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >/dev/null ||
        fail "appstreamcli validate"
fi

# A PNG's width and height are the two big-endian words after its signature and IHDR tag.
for size in 16 22 24 32 48 64 128 256; do
    png=$root/share/icons/hicolor/${size}x${size}/apps/$id.png
    [ -s "$png" ] || { fail "no ${size}x${size} icon"; continue; }
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the ${size}x${size} icon is ${w}x${h}"
done

# Every page, picture and section that a page of the manual points at is installed with it.
help=$root/share/oravel/help
for page in "$help"/*.html; do
    while IFS= read -r link; do
        case $link in http:* | https:* | mailto:*) continue ;; esac
        file=${link%%#*}
        anchor=${link#"$file"}
        anchor=${anchor#\#}
        [ -z "$file" ] && target=$page || target=$help/$file
        if [ ! -e "$target" ]; then
            fail "$(basename "$page") links to $link, which is not installed"
        elif [ -n "$anchor" ] && ! grep -q "id=\"$anchor\"" "$target"; then
            fail "$(basename "$page") links to $link, a section its page lacks"
        fi
    done < <(grep -o -E '(href|src)="[^"]*"' "$page" | sed -E 's/^(href|src)="(.*)"$/\2/')
done

# The manual pages read without a warning from man.
for page in "$root"/share/man/man1/*.1.gz; do
    command -v man >/dev/null || break
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done

# The installed programs run from their new place.
"$root/bin/oravel-cli" --help >/dev/null || fail "the installed oravel-cli does not run"
exit $status
