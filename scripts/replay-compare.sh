#!/usr/bin/env bash
# Compares two builds of okulon-replay on the demo and on every scenario of
# the replay tests: each output line, the error text, the exit code, and the
# matrix of samples and the parameters written at the end, byte for byte.
#
#   scripts/replay-compare.sh OLD_REPLAY NEW_REPLAY [BUILD_DIR]
#
# BUILD_DIR (default build/) holds the replay tests, which write the
# scenarios, and the demo's frames. Prints one line per scenario and ends
# with 0 when every one is identical, 1 otherwise.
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
trap 'rm -rf "$work"' EXIT
scenarios=$work/scenarios
mkdir -p "$scenarios"

# The tests' scenarios, as they write them.
OKULON_KEEP_REPLAY_SCENARIOS=$scenarios QT_QPA_PLATFORM=offscreen \
  "$build/tests/replay/okulon_replay_tests" --gtest_filter='ReplayEndToEnd.*' >"$work/tests.log" 2>&1 ||
  { tail -n 20 "$work/tests.log"; echo "the replay tests failed" >&2; exit 2; }

# The demo, once and three times in a row.
for repeat in 1 3; do
  d=$scenarios/demo.repeat$repeat
  mkdir -p "$d"
  cp "$root/demo/okulon.ini" "$root/demo/events.txt" "$d/"
  ln -s "$build/demo/frames" "$d/frames"
  echo "--repeat $repeat" >"$d/args"
done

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
