#!/usr/bin/env bash
# Which shared libraries each command of knot loads, as the dynamic loader reports them
# (LD_DEBUG=libs): the command-line commands no Qt library, --list, --version and --help no
# libical either; the calendar exchange loads libical and --print loads Qt, each only then;
# --import-vcard and --sync-vdir run in the exchange module, without Qt. Every run has one C++
# runtime (the shared one), and every symbol a module takes from the program is there
# (LD_BIND_NOW binds them all when the module is loaded). The same for KNOT.EXE, which carries its modules inside itself.
# Usage: libraries_loaded.sh PROGRAM_DIR KNOT.EXE
set -uo pipefail
program_dir=$1
dist_program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program" "$work/dist" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
cp "$program_dir/knot" "$program_dir/knot-window.so" "$program_dir/knot-exchange.so" "$work/program/"
cp "$dist_program" "$work/dist/KNOT.EXE"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen
failures=0
mkdir -p "$work/vdir"
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nBDAY:1980-03-04\r\nEND:VCARD\r\n' > "$work/contacts.vcf"

# One row a command: its arguments, then the libraries it must load (+name) and must not
# load (-name), matched against the paths of the files loaded.
rows=(
  "--version|-libQt6 -libical -knot-"
  "--help|-libQt6 -libical -knot-"
  "--list|-libQt6 -libical -knot-"
  "--export-ics $work/out.ics|-libQt6 +libical +knot-exchange"
  "--import-ics $work/out.ics|-libQt6 +libical +knot-exchange"
  "--import-vcard $work/contacts.vcf|-libQt6 +knot-exchange"
  "--sync-vdir $work/vdir|-libQt6 +libical +knot-exchange"
  "--print --output $work/out.pdf|+libQt6Gui +knot-window"
)
for knot in "$work/program/knot" "$work/dist/KNOT.EXE"; do
  rm -f "$work/out.pdf"
  for row in "${rows[@]}"; do
    args=${row%%|*}
    expect=${row#*|}
    # KNOT.EXE's modules are its memory files, loaded by their /proc/<pid>/fd/<n> names.
    if [ "$knot" = "$work/dist/KNOT.EXE" ]; then
      expect=${expect//+knot-exchange/+^/proc/[0-9]*/fd/[0-9]*\$}
      expect=${expect//+knot-window/+^/proc/[0-9]*/fd/[0-9]*\$}
    fi
    # shellcheck disable=SC2086
    LD_BIND_NOW=1 LD_DEBUG=libs "$knot" $args >"$work/stdout" 2>"$work/stderr"
    status=$?
    loaded=$(grep -o 'calling init: .*' "$work/stderr" | sed 's/calling init: //')
    name="$(basename "$knot") $args"
    if [ $status -ne 0 ]; then
      echo "FAIL: $name ended with status $status"
      grep -v 'calling \|find library\|search path\|trying file\|^ *[0-9]*:\s*$' "$work/stderr" | head -5
      failures=$((failures + 1))
    fi
    for want in $expect; do
      lib=${want:1}
      if [ "${want:0:1}" = "-" ] && grep -q "$lib" <<<"$loaded"; then
        echo "FAIL: $name loads $(grep "$lib" <<<"$loaded" | head -1)"
        failures=$((failures + 1))
      elif [ "${want:0:1}" = "+" ] && ! grep -q "$lib" <<<"$loaded"; then
        echo "FAIL: $name does not load $lib"
        failures=$((failures + 1))
      fi
    done
    runtimes=$(grep -c 'libstdc++' <<<"$loaded")
    [ "$runtimes" = 1 ] || { echo "FAIL: $name loads $runtimes shared C++ runtimes"; failures=$((failures + 1)); }
    echo "$name: $(wc -l <<<"$loaded") libraries: $(basename -a $loaded | tr '\n' ' ')"
  done
  [ -s "$work/out.pdf" ] || { echo "FAIL: $(basename "$knot") --print wrote no PDF"; failures=$((failures + 1)); }
done

# No C++ runtime linked into the program or a module: each needs the shared one.
for file in "$work/program/knot" "$work/dist/KNOT.EXE" "$work/program/knot-window.so" "$work/program/knot-exchange.so"; do
  needed=$(readelf -d "$file")
  grep -q 'NEEDED.*libstdc++\.so' <<<"$needed" || { echo "FAIL: $file does not use the shared C++ runtime"; failures=$((failures + 1)); }
  defined=$(nm -D --defined-only "$file" 2>/dev/null)
  if grep -q ' _ZNSt8ios_base4InitC[12]Ev$' <<<"$defined"; then
    echo "FAIL: $file holds a C++ runtime of its own"; failures=$((failures + 1))
  fi
done
# The layers below the modules live in the program alone: no function of the program's own
# (T) is in a module again, and the modules take the program's.
nm -D --defined-only "$work/program/knot" | awk '$2 == "T" { print $3 }' | sort -u > "$work/program.symbols"
grep -q '^_ZN8platform19ExecutableDirectory' "$work/program.symbols" || { echo "FAIL: knot exports no platform layer"; failures=$((failures + 1)); }
for module in "$work/program/knot-window.so" "$work/program/knot-exchange.so"; do
  again=$(nm --defined-only "$module" | awk '$2 == "T" { print $3 }' | sort -u | comm -12 - "$work/program.symbols")
  [ -z "$again" ] || { echo "FAIL: $(basename "$module") holds its own copy of $(wc -l <<<"$again") of the program's functions, e.g. $(head -3 <<<"$again" | tr '\n' ' ')"; failures=$((failures + 1)); }
  taken=$(nm -D --undefined-only "$module")
  grep -q '_ZN8platform\|_ZN4knot' <<<"$taken" || { echo "FAIL: $(basename "$module") takes nothing from the program"; failures=$((failures + 1)); }
done
exit $((failures > 0))
