#!/usr/bin/env bash
# knot and KNOT.EXE under gdb: a breakpoint in libical stops knot --export-ics, one in Qt stops the
# window's start, and the backtrace names every frame from there down to main, the module's among
# them. knot loads its modules as files; KNOT.EXE from its memory files, by a name gdb opens too.
# Usage: modules_in_gdb.sh PROGRAM_DIR KNOT.EXE
set -uo pipefail
program_dir=$1
dist_program=$2
command -v gdb >/dev/null || { echo "gdb is not installed (scripts/install-deps.sh)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program" "$work/dist" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
cp "$program_dir/knot" "$program_dir/knot-window.so" "$program_dir/knot-exchange.so" "$program_dir/KNOTAN.DBF" \
   "$program_dir/KNOTAN.DBT" "$work/program/"
cp "$dist_program" "$program_dir/KNOTAN.DBF" "$program_dir/KNOTAN.DBT" "$work/dist/"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen TZ=UTC LANG=C.UTF-8
failures=0

# One row a run: the program, the breakpoint, the frames the backtrace must name (in order, from
# the breakpoint down), then the arguments.
rows=(
  "program/knot|icalcomponent_new|icalcomponent_new knot::RunExportCommand KnotModuleRun knot::RunInModule knot::KnotMain main|--export-ics $work/out.ics"
  "program/knot|QGuiApplicationPrivate::createPlatformIntegration|QGuiApplicationPrivate::createPlatformIntegration QApplicationPrivate::init knot::RunWindowedProgram KnotModuleRun knot::RunInModule knot::KnotMain main|"
  "dist/KNOT.EXE|icalcomponent_new|icalcomponent_new knot::RunExportCommand KnotModuleRun knot::RunInModule knot::KnotMain main|--export-ics $work/out.ics"
  "dist/KNOT.EXE|QGuiApplicationPrivate::createPlatformIntegration|QGuiApplicationPrivate::createPlatformIntegration QApplicationPrivate::init knot::RunWindowedProgram KnotModuleRun knot::RunInModule knot::KnotMain main|"
)
for row in "${rows[@]}"; do
  IFS='|' read -r program breakpoint frames args <<<"$row"
  name="$(basename "$program") ${args:-(the window)} at $breakpoint"
  # shellcheck disable=SC2086
  timeout 120 gdb -batch -nx -ex 'set debuginfod enabled off' -ex 'set breakpoint pending on' \
      -ex "break $breakpoint" -ex run -ex bt -ex kill --args "$work/$program" $args >"$work/gdb.out" 2>&1
  status=$?
  trace=$(grep '^#[0-9]' "$work/gdb.out")
  if [ $status -ne 0 ] || ! grep -q "^Breakpoint 1[.,]" "$work/gdb.out" || [ -z "$trace" ]; then
    echo "FAIL: $name: gdb (status $status) did not stop at the breakpoint:"; tail -n 20 "$work/gdb.out"
    failures=$((failures + 1))
    continue
  fi
  # Every frame named: "#n  [0x... in] NAME...", never "??", and the last one main.
  unnamed=$(grep -v '^#[0-9]*  *\(0x[0-9a-f]* in \)\?[A-Za-z_]' <<<"$trace")
  grep -q '?? (' <<<"$trace" && unnamed+=$(grep '?? (' <<<"$trace")
  [ -z "$unnamed" ] || { echo "FAIL: $name: frames without a name:"; echo "$unnamed"; failures=$((failures + 1)); }
  last=$(tail -n 1 <<<"$trace")
  [[ $last == *" main ("* ]] || { echo "FAIL: $name: the backtrace ends at $last, not main"; failures=$((failures + 1)); }
  # The frames asked for, in their order.
  at=0
  for frame in $frames; do
    line=$(awk -v from="$at" -v f="$frame" 'NR > from && (index($0, " " f " (") || index($0, " " f "(")) { print NR; exit }' <<<"$trace")
    [ -n "$line" ] || { echo "FAIL: $name: no frame $frame after frame line $at:"; echo "$trace"; failures=$((failures + 1)); break; }
    at=$line
  done
  echo "$name: $(wc -l <<<"$trace") frames:"
  sed 's/^/  /' <<<"$trace" | cut -c1-160
done
exit $((failures > 0))
