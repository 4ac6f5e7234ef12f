#!/usr/bin/env bash
# Compares two builds of okulon-replay on the demo and on every scenario of
# the replay tests: each output line, the error text, the exit code, and the
# matrix of samples and the parameters written at the end, byte for byte.
#
#   scripts/replay-compare.sh OLD_REPLAY NEW_REPLAY [BUILD_DIR]
#
# BUILD_DIR (default build/) holds the replay tests, which write the
# scenarios, and the demo's frames. Prints one line per scenario and ends
# with 0 when every one is identical, 1 otherwise. OKULON_COMPARE_KEEP=1 keeps
# the scenarios and both builds' outputs and names their folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 OLD_REPLAY NEW_REPLAY [BUILD_DIR]" >&2
  exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
build=$(realpath "${3:-$root/build}")
for tool in "$old" "$new"; do
  [ -x "$tool" ] || { echo "$tool: not an executable" >&2; exit 2; }
done
[ -d "$build/demo/frames" ] || { echo "$build/demo/frames: no demo frames (build the demo first)" >&2; exit 2; }

work=$(mktemp -d)
if [ "${OKULON_COMPARE_KEEP:-0}" = 1 ]; then
  echo "scenarios and outputs kept in $work"
else
  trap 'rm -rf "$work"' EXIT
fi
scenarios=$work/scenarios
mkdir -p "$scenarios"

# The tests' scenarios, as they write them.
OKULON_KEEP_REPLAY_SCENARIOS=$scenarios QT_QPA_PLATFORM=offscreen \
  "$build/tests/replay/okulon_replay_tests" --gtest_filter='ReplayEndToEnd.*' >"$work/tests.log" 2>&1 ||
  { tail -n 20 "$work/tests.log"; echo "the replay tests failed" >&2; exit 2; }

# The demo's profile as a profile from before the output guards: without its
# [Okulon] section, which an older build ignores.
guards_off() {
  awk 'BEGIN { skip = 0 } /^\[/ { skip = ($0 ~ /^\[Okulon\]/) } !skip' "$root/demo/okulon.ini" >"$1/okulon.ini"
}

# The demo, once and three times in a row.
for repeat in 1 3; do
  d=$scenarios/demo.repeat$repeat
  mkdir -p "$d"
  guards_off "$d"
  cp "$root/demo/events.txt" "$d/"
  ln -s "$build/demo/frames" "$d/frames"
  echo "--repeat $repeat" >"$d/args"
done

# A pass of the replay soak, with settings a profile should not hold applied
# on the way: an automatic calibration, recognition over blinks, the matrix
# saved and loaded, a structure loaded, and values out of range, unreadable
# or retired set and applied (Set Current).
d=$scenarios/soak.settings
mkdir -p "$d/frames"
guards_off "$d"
printf '5 1 0 1 1 1\r\n5 4 1 1 1 1\r\n' >"$d/Eye_2S1P2M.dat"
{
  echo "20 soak structure"
  for dy in -12 -4 4 12; do for dx in -20 -10 0 10 20; do echo "$dx $dy 0"; done; done
} >"$d/structure.dat"
open_frames=(0 1 2 8 9 10 11 12)
closed_frames=(3 4 5 6 7 13 14 15)
for ((i = 0; i < 600; i++)); do
  closed=0
  for range in 220-259 280-289 320-334 400-409 480-489 540-552; do
    [ "$i" -ge "${range%-*}" ] && [ "$i" -le "${range#*-}" ] && closed=1
  done
  if [ "$closed" -eq 1 ]; then pick=${closed_frames[$((i % 8))]}; else pick=${open_frames[$((i % 8))]}; fi
  ln -s "$build/demo/frames/$(printf 'frame_%03d.bmp' "$pick")" "$d/frames/$(printf 'f%04d.bmp' "$i")"
done
cat >"$d/events.txt" <<EVENTS
0 idle
0 calibrate
350 save-matrix $d/matrix.bmp
360 structure $d/structure.dat
370 load-matrix $d/matrix.bmp
380 apply
420 set 23 9
420 set 5 abc
420 set 16 12x4
420 set 111 1
420 set 18 zz
420 set 68 7
421 apply
460 set 21 300
460 set 25 -5
460 set 13 1000
461 apply
500 set 25 140
500 set 21 120
500 set 102 S
501 apply
590 startstop
EVENTS
echo "--repeat 2" >"$d/args"

# Runs one build on one scenario into $2.
run() {
  local tool=$1 out=$2 scenario=$3
  mkdir -p "$out"
  local args=()
  read -r -a args <"$scenario/args" || true
  local events=()
  [ -f "$scenario/events.txt" ] && events=(--events "$scenario/events.txt")
  local rc=0
  (cd "$scenario" && "$tool" --profile "$scenario/okulon.ini" "${events[@]}" \
    --dump-matrix "$out/matrix.bmp" --dump-params "$out/params.txt" "${args[@]}" "$scenario/frames" \
    >"$out/stdout" 2>"$out/stderr") || rc=$?
  echo "$rc" >"$out/rc"
}

different=0
count=0
for scenario in "$scenarios"/*/; do
  scenario=${scenario%/}
  name=$(basename "$scenario")
  # The scenario's own dumps from the test run are inputs no more.
  rm -f "$scenario/params.txt"
  run "$old" "$work/old/$name" "$scenario"
  run "$new" "$work/new/$name" "$scenario"
  count=$((count + 1))
  lines=$(wc -l <"$work/new/$name/stdout")
  if diff -r "$work/old/$name" "$work/new/$name" >"$work/diff" 2>&1; then
    printf '%-60s identical (%s lines, exit %s)\n' "$name" "$lines" "$(cat "$work/new/$name/rc")"
  else
    different=$((different + 1))
    printf '%-60s DIFFERENT\n' "$name"
    head -n 20 "$work/diff"
  fi
done
echo "$((count - different)) of $count scenarios identical"
[ "$different" -eq 0 ]
