#!/usr/bin/env bash
# The Debian package, built and judged by Debian's own tools: cpack makes knot_<version>_<arch>.deb;
# lintian finds no error or warning; its dependencies come from dpkg-shlibdeps; the metainfo,
# desktop entry and manual page pass appstreamcli, desktop-file-validate and man; every option of
# knot --help is in the manual page and the bash completion; unpacked into a temporary root it
# runs with a fresh home, seeding its tables into the user's data directory once and never again.
# Usage: run_package_test.sh BUILD_DIR VERSION
set -uo pipefail
BUILD=$1
VERSION=$2
WORK=$(mktemp -d /tmp/knot-package-XXXXXX)
LINTIAN=
trap '[ -z "$LINTIAN" ] || { kill "$LINTIAN" 2>/dev/null; wait "$LINTIAN"; }; rm -rf "$WORK"' EXIT
fail() { echo "knot_package: FAILED: $*" >&2; exit 1; }
for tool in cpack lintian dpkg-deb appstreamcli desktop-file-validate man; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh)"
done
# A fixed day through libfaketime itself (not its wrapper, whose left-over semaphores fail it).
for FAKETIME_LIBRARY in /usr/lib/*/faketime/libfaketime.so.1 ""; do [ -e "$FAKETIME_LIBRARY" ] && break; done
[ -n "$FAKETIME_LIBRARY" ] || fail "libfaketime is not installed"
ON_DAY=(LD_PRELOAD="$FAKETIME_LIBRARY" FAKETIME='@2026-12-29 09:00:00' FAKETIME_DONT_FAKE_MONOTONIC=1)
export TZ=UTC LANG=C.UTF-8 LC_ALL=C.UTF-8

# 1. The package.
cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" > "$WORK/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -n 20 "$WORK/cpack.log")"
DEB="$WORK/out/knot_${VERSION}_$(dpkg --print-architecture).deb"
DDEB="$WORK/out/knot-dbgsym_${VERSION}_$(dpkg --print-architecture).ddeb"
[ -f "$DEB" ] || fail "no $DEB: $(ls "$WORK/out")"
[ -f "$DDEB" ] || fail "no debug symbols' package $DDEB: $(ls "$WORK/out")"
# lintian (the slowest judge) looks at both packages while the steps below look at their files;
# its verdict is awaited at the end.
lintian --fail-on error,warning "$DEB" "$DDEB" > "$WORK/lintian.log" 2>&1 &
LINTIAN=$!
depends=$(dpkg-deb -f "$DEB" Depends)
for lib in libqt6widgets6 libqt6dbus6 libical3 libasound2 libc6; do
    [[ $depends == *"$lib "* || $depends == *"$lib," ]] || fail "Depends has no $lib (dpkg-shlibdeps): $depends"
done

# 2. Its files.
ROOT="$WORK/root"
dpkg -x "$DEB" "$ROOT" || fail "dpkg -x failed"
APP=org.fernware.knot
MODULES="usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/knot"
for file in usr/bin/knot $MODULES/knot-window.so $MODULES/knot-exchange.so usr/share/knot/HOLIDAY.DBF usr/share/knot/HOLIDAY.DBT usr/share/knot/KNOTQ.DBF \
    usr/share/knot/KNOTAN.DBF usr/share/knot/KNOTAN.DBT usr/share/knot/KNOTDO.WAV usr/share/knot/NOKNOT.WAV \
    usr/share/knot/KNOT.HLP usr/share/applications/$APP.desktop usr/share/metainfo/$APP.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/$APP.svg usr/share/man/man1/knot.1.gz \
    usr/share/bash-completion/completions/knot usr/share/doc/knot/copyright usr/share/doc/knot/changelog.gz; do
    [ -s "$ROOT/$file" ] || fail "the package has no $file"
done
for size in 16 22 24 32 48 64 128 256; do
    png="$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/$APP.png"
    got=$(/usr/bin/python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8]==b"\x89PNG\r\n\x1a\n" else "not a PNG")' "$png" 2>&1)
    [ "$got" = "${size}x${size}" ] || fail "icon $png: $got, want ${size}x${size}"
done
appstreamcli validate --no-net "$ROOT/usr/share/metainfo/$APP.metainfo.xml" > "$WORK/as.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$WORK/as.log")"
said=$(desktop-file-validate "$ROOT/usr/share/applications/$APP.desktop" 2>&1)
[ -z "$said" ] || fail "desktop-file-validate: $said"
# The notifier's autostart entry, for every session, which a user's own entry may turn off.
AUTOSTART="$ROOT/etc/xdg/autostart/$APP-notify.desktop"
[ -s "$AUTOSTART" ] || fail "the package has no autostart entry of the notifier"
said=$(desktop-file-validate "$AUTOSTART" 2>&1)
[ -z "$said" ] || fail "desktop-file-validate (autostart): $said"
grep -qx "Exec=knot --notify" "$AUTOSTART" && grep -qx "X-GNOME-Autostart-enabled=true" "$AUTOSTART" ||
    fail "the autostart entry does not start knot --notify: $(cat "$AUTOSTART")"
grep -qx "StartupWMClass=knot" "$ROOT/usr/share/applications/$APP.desktop" || fail "the desktop entry has no StartupWMClass=knot"
# man's sandbox refuses a library preloaded into it (libfaketime, when the suite runs on a faked
# day) with a warning of its own; the page is checked the same without it.
warnings=$(MAN_DISABLE_SECCOMP=1 MANWIDTH=80 man --warnings -l "$ROOT/usr/share/man/man1/knot.1.gz" 2>&1 >"$WORK/man.txt")
[ -z "$warnings" ] || fail "man --warnings: $warnings"

# The binaries stripped, each with a debug link and its debugging information in the debug
# symbols' package under its build id, which the package names; it goes with this very version.
DEBUG_ROOT="$WORK/debug"
dpkg -x "$DDEB" "$DEBUG_ROOT" || fail "dpkg -x $DDEB failed"
[ "$(dpkg-deb -f "$DDEB" Package Depends Section Auto-Built-Package)" = "Package: knot-dbgsym
Depends: knot (= $VERSION)
Section: debug
Auto-Built-Package: debug-symbols" ] || fail "the debug symbols' package says: $(dpkg-deb -f "$DDEB")"
build_ids=" $(dpkg-deb -f "$DDEB" Build-Ids) "
for file in usr/bin/knot $MODULES/knot-window.so $MODULES/knot-exchange.so; do
    sections=$(readelf -S "$ROOT/$file")
    grep -q '\.debug_info' <<<"$sections" && fail "$file keeps its debugging information"
    grep -q '\.gnu_debuglink' <<<"$sections" || fail "$file has no debug link"
    id=$(readelf -n "$ROOT/$file" | sed -n 's/.*Build ID: //p')
    [ -n "$id" ] || fail "$file has no build id"
    [[ $build_ids == *" $id "* ]] || fail "the debug symbols' package names no build id $id of $file:$build_ids"
    debug="$DEBUG_ROOT/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
    [ -s "$debug" ] && readelf -S "$debug" | grep -q '\.debug_info' || fail "no debugging information for $file ($debug)"
done

# 3. Every option of knot --help in the manual page and the completion.
options=$("$ROOT/usr/bin/knot" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || fail "knot --help names no option"
manpage=$(zcat "$ROOT/usr/share/man/man1/knot.1.gz")
completion=$(cat "$ROOT/usr/share/bash-completion/completions/knot")
for option in $options; do
    escaped=$(printf '%s' "$option" | sed 's/-/\\\\-/g')
    grep -q -- "$escaped" <<<"$manpage" || fail "the manual page does not name $option"
    grep -qw -- "$option" <<<"$completion" || fail "the bash completion does not offer $option"
done
grep -q '^\.SH FILES' <<<"$manpage" && grep -q '^\.SH ENVIRONMENT' <<<"$manpage" || fail "the manual page has no FILES or ENVIRONMENT"
offered=$(bash -c 'source "$1"; COMP_WORDS=(knot --no); COMP_CWORD=1; _knot; echo "${COMPREPLY[*]}"' _ \
    "$ROOT/usr/share/bash-completion/completions/knot")
[ "$offered" = "--notify" ] || fail "completing 'knot --no' offers '$offered'"

# 4. Run where it was unpacked, with a fresh home: the tables are seeded into ~/.local/share/knot.
before=$(cd "$ROOT" && find . -printf '%p %s %T@\n' | sort)
run() { env -i PATH=/usr/bin:/bin HOME="$WORK/home" TZ=UTC LANG=C.UTF-8 "$@"; }
mkdir -p "$WORK/home"
listing=$(run "${ON_DAY[@]}" "$ROOT/usr/bin/knot" --list 2>&1) || fail "knot --list failed: $listing"
grep -qx 'Tuesday, 12/29/2026  09:00am' <<<"$listing" || fail "knot --list printed: $listing"
grep -q "Coming In The Next 21 days" <<<"$listing" || fail "knot --list printed no list: $listing"
tables="$WORK/home/.local/share/knot"
for table in HOLIDAY.DBF HOLIDAY.DBT KNOTQ.DBF KNOTAN.DBF KNOTAN.DBT; do
    cmp -s "$tables/$table" "$ROOT/usr/share/knot/$table" || fail "$table was not seeded into $tables"
done
# New Year's Day comes from the seeded holiday table.
grep -q "01/01  New Year's Day" <<<"$listing" || fail "no holiday in the listing: $listing"
after=$(cd "$ROOT" && find . -printf '%p %s %T@\n' | sort)
[ "$before" = "$after" ] || fail "running knot changed the unpacked tree: $(diff <(echo "$before") <(echo "$after"))"
# The user's own events are never replaced by the supplied ones.
cp "$BUILD/program/KNOTAN.DBF" "$BUILD/program/KNOTAN.DBT" "$tables/" || fail "no demonstration events in $BUILD/program"
listing=$(run "${ON_DAY[@]}" "$ROOT/usr/bin/knot" --list 2>&1) || fail "knot --list failed: $listing"
grep -q "12/29  Trash Day" <<<"$listing" || fail "the user's events were not listed: $listing"
# (the list build may mark or roll over its rows, so the table keeps its size, not every byte)
[ "$(stat -c %s "$tables/KNOTAN.DBF")" = "$(stat -c %s "$BUILD/program/KNOTAN.DBF")" ] ||
    fail "the user's KNOTAN.DBF was replaced"
# XDG_DATA_HOME names the directory.
run XDG_DATA_HOME="$WORK/xdg" "$ROOT/usr/bin/knot" --list > /dev/null 2>&1 || fail "knot --list failed with XDG_DATA_HOME"
[ -f "$WORK/xdg/knot/HOLIDAY.DBF" ] || fail "the tables were not seeded into \$XDG_DATA_HOME/knot"
# The modules, found from the program's place in the unpacked tree; under gdb with the debug
# symbols' package, a breakpoint in libical names the module's source lines.
run "$ROOT/usr/bin/knot" --export-ics "$WORK/all.ics" > "$WORK/export.log" 2>&1 || fail "knot --export-ics failed: $(cat "$WORK/export.log")"
grep -q '^BEGIN:VEVENT' "$WORK/all.ics" || fail "knot --export-ics wrote no events"
if command -v gdb >/dev/null; then
    run "$(command -v gdb)" -batch -nx -ex 'set debuginfod enabled off' -iex "set debug-file-directory $DEBUG_ROOT/usr/lib/debug" \
        -ex 'set breakpoint pending on' -ex 'break icalcomponent_new' -ex run -ex bt -ex kill \
        --args "$ROOT/usr/bin/knot" --export-ics "$WORK/gdb.ics" > "$WORK/gdb.log" 2>&1
    grep -q '^#[0-9].* knot::RunExportCommand .* at .*cli/ExchangeCommand\.cpp:[0-9]' "$WORK/gdb.log" &&
        grep -q '^#[0-9].* main .* at .*cli/main\.cpp:[0-9]' "$WORK/gdb.log" ||
        fail "gdb with the debug symbols named no source lines: $(grep '^#' "$WORK/gdb.log")"
fi
wait "$LINTIAN" || { LINTIAN=; fail "lintian: $(cat "$WORK/lintian.log")"; }
LINTIAN=
echo "knot_package: passed ($(basename "$DEB"), $(basename "$DDEB"))"
