#!/usr/bin/env bash
# Which shared libraries each command of knot loads, as the dynamic loader reports them
# (LD_DEBUG=libs): the command-line commands no Qt library, --list, --version and --help no
# libical either; the calendar exchange loads libical and --print loads Qt, each only then;
# --import-vcard runs in the exchange module, without Qt.
# Usage: libraries_loaded.sh KNOT
set -uo pipefail
knot=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program" "$work/config"
cp "$knot" "$work/program/knot"
export XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen
failures=0
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nBDAY:1980-03-04\r\nEND:VCARD\r\n' > "$work/contacts.vcf"

# One row a command: its arguments, then the libraries it must load (+name) and must not
# load (-name), matched against the paths of the files loaded.
rows=(
  "--version|-libQt6 -libical"
  "--help|-libQt6 -libical"
  "--list|-libQt6 -libical"
  "--export-ics $work/out.ics|-libQt6 +libical"
  "--import-ics $work/out.ics|-libQt6 +libical"
  "--import-vcard $work/contacts.vcf|-libQt6"
  "--print --output $work/out.pdf|+libQt6Gui"
)
for row in "${rows[@]}"; do
  args=${row%%|*}
  expect=${row#*|}
  # shellcheck disable=SC2086
  LD_DEBUG=libs "$work/program/knot" $args >"$work/stdout" 2>"$work/stderr"
  status=$?
  loaded=$(grep -o 'calling init: .*' "$work/stderr" | sed 's/calling init: //')
  if [ $status -ne 0 ]; then
    echo "FAIL: knot $args ended with status $status"
    grep -v 'calling \|find library\|search path\|trying file\|^ *[0-9]*:\s*$' "$work/stderr" | head -5
    failures=$((failures + 1))
  fi
  for want in $expect; do
    name=${want:1}
    if [ "${want:0:1}" = "-" ] && grep -q "$name" <<<"$loaded"; then
      echo "FAIL: knot $args loads $(grep "$name" <<<"$loaded" | head -1)"
      failures=$((failures + 1))
    elif [ "${want:0:1}" = "+" ] && ! grep -q "$name" <<<"$loaded"; then
      echo "FAIL: knot $args does not load $name"
      failures=$((failures + 1))
    fi
  done
  echo "knot $args: $(wc -l <<<"$loaded") libraries: $(basename -a $loaded | tr '\n' ' ')"
done
[ -s "$work/out.pdf" ] || { echo "FAIL: --print wrote no PDF"; failures=$((failures + 1)); }
exit $((failures > 0))
