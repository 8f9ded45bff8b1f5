#!/bin/sh
# Installs the desktop integration files of a build tree into a scratch prefix and checks them
# as the desktop would use them: the menu entry and metainfo pass their validators, the show
# document's file type is found by name and by content, the icons and the thumbnailer entry
# are in place. Usage: desktop_install_test.sh CMAKE BUILD_DIR
set -eu
cmake=$1 build=$2
id=com.tolvane.Slidora
show_type=application/x-slidora-show

failures=0
work=$(mktemp -d)
# Kept when a check fails, to look at.
trap '[ "$failures" -gt 0 ] || rm -rf "$work"' EXIT
prefix=$work/prefix
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

"$cmake" --install "$build" --prefix "$prefix" --component desktop >/dev/null
share=$prefix/share

# The validators: errors and warnings fail, and so do the menu entry's hints (a missing main
# category is only a hint, yet leaves the program out of the menu's sections); AppStream's
# infos and pedantic notes do not.
validate() {
    what=$1
    shift
    if ! output=$("$@" 2>&1) || printf '%s\n' "$output" | grep -Eq '^ *[EW]: |(error|warning|hint): '; then
        fail "$what does not validate:"
        printf '%s\n' "$output" >&2
    fi
}
validate "the menu entry" desktop-file-validate "$share/applications/$id.desktop"
validate "the metainfo" appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml"
# The tree check also finds the menu entry the metainfo launches.
validate "the installed tree" appstreamcli validate-tree --no-net "$prefix"

# The file type, found through xdg-mime as a desktop without a desktop environment finds it
# (shared-mime-info's database through File::MimeInfo's `mimetype`). Nothing of the caller's
# desktop session or own MIME database may take part.
# Without `mimetype`, xdg-mime falls back to file(1), which knows no MIME packages.
command -v mimetype >/dev/null || fail "mimetype (Debian libfile-mimeinfo-perl) is missing"
XDG_DATA_DIRS="$share:/usr/share" update-mime-database "$share/mime"
mkdir -p "$work/home"
file_type() { # DATA_DIRS FILE
    env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION \
        -u GNOME_DESKTOP_SESSION_ID -u MATE_DESKTOP_SESSION_ID -u LXQT_SESSION_CONFIG \
        -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS \
        XDG_DATA_HOME="$work/home" XDG_DATA_DIRS="$1" xdg-mime query filetype "$2"
}
files=$work/files
mkdir -p "$files"
header='TOLVANE rev1.00'
printf '%s\001\000\000\000' "$header" >"$files/show.sdx"
cp "$files/show.sdx" "$files/noextension"
# The editor takes "TOLVANE" anywhere in the first 15 bytes: at offset 8 it still is a show.
printf '12345678TOLVANE\001\000' >"$files/lateheader"
printf '123456789TOLVANE\001\000' >"$files/toolateheader"
printf 'plain text, not a show\n' >"$files/other.sdx"

# FILE  EXPECTED (yes: the show type; no: another type)  why
while read -r name expected why; do
    found=$(file_type "$share:/usr/share" "$files/$name") || found="(xdg-mime failed)"
    if [ "$expected" = yes ] && [ "$found" != "$show_type" ]; then
        fail "$name ($why) is $found, not $show_type"
    elif [ "$expected" = no ] && [ "$found" = "$show_type" ]; then
        fail "$name ($why) is taken for $show_type"
    fi
done <<CASES
show.sdx yes name-and-header
noextension yes header-alone
lateheader yes header-at-offset-8
toolateheader no header-past-byte-15
other.sdx yes name-alone-wins-over-plain-text
CASES
# Without our package the same files are something else: the answers above came from it.
for name in show.sdx noextension; do
    found=$(file_type /usr/share "$files/$name") || true
    [ "$found" != "$show_type" ] || fail "$name is $show_type even without our MIME package"
done

# Icons: both designs, scalable and rendered, at their sizes.
hicolor=$share/icons/hicolor
for icon in apps/$id mimetypes/application-x-slidora-show; do
    [ -s "$hicolor/scalable/$icon.svg" ] || fail "missing $hicolor/scalable/$icon.svg"
    for size in 48 256; do
        png=$hicolor/${size}x$size/$icon.png
        case $(file -b "$png" 2>&1) in
        "PNG image data, $size x $size,"*) ;;
        *) fail "$png is not a $size x $size PNG: $(file -b "$png" 2>&1)" ;;
        esac
    done
done

# The thumbnailer entry, as the file managers' thumbnailers read it.
thumbnailer=$share/thumbnailers/$id.thumbnailer
for line in '[Thumbnailer Entry]' 'TryExec=slidora-cli' \
    'Exec=slidora-cli thumb --size %s %i %o' "MimeType=$show_type;"; do
    grep -qxF "$line" "$thumbnailer" 2>/dev/null || fail "$thumbnailer lacks the line: $line"
done

if [ "$failures" -gt 0 ]; then
    echo "$failures failed; the installed files are in $prefix" >&2
    exit 1
fi
echo "desktop files installed and checked"
