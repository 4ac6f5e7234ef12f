#!/usr/bin/env bash
# Runs the fuzz targets of the file and input readers.
#
#   scripts/fuzz.sh SECONDS [TARGET...]
#
# Builds the fuzz targets in the sanitizer build (scripts/build-sanitize.sh:
# clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer;
# build-sanitize/ or $OKULON_SANITIZE_BUILD_DIR) if needed, then runs each
# target (all without names; "structure" and "fuzz_structure" both name one)
# for SECONDS on a scratch copy of its seed corpus under the build folder. One line per target; the exit status is
# non-zero when any target found a crash, leak, hang or oversized allocation,
# and that line names the file holding the input. OKULON_FUZZ_JOBS=N runs N
# targets at once (default 1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OKULON_SANITIZE_BUILD_DIR:-$root/build-sanitize}
jobs=${OKULON_FUZZ_JOBS:-1}
seeds=$root/tests/fuzz

if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]] || [ "$1" -lt 1 ]; then
  echo "usage: $0 SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift

# Longest input per target: a little above the largest real file of its
# format, so that the time goes into contents rather than into length.
declare -A max_len=(
  [structure]=4096
  [calibration_script]=4096
  [profile]=8192
  [language]=16384
  [key_action]=64
  [command_line]=1024
  [matrix_file]=4096
  [sample_folder]=8192
  [replay_events]=4096
  [replay_frame]=4096
  [replay_session]=8192
)
all_targets=(structure calibration_script profile language key_action command_line matrix_file sample_folder
             replay_events replay_frame replay_session)

targets=()
for t in "${@:-${all_targets[@]}}"; do
  t=${t#fuzz_}
  if [ -z "${max_len[$t]+set}" ]; then
    echo "unknown target: $t (known: ${all_targets[*]})" >&2
    exit 2
  fi
  targets+=("$t")
done

work=$build/fuzz-run
mkdir -p "$work"
echo "== fuzz targets ($build)"
build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
if ! OKULON_SANITIZE_BUILD_DIR=$build OKULON_TARGETS="${build_targets[*]}" "$root/scripts/build-sanitize.sh" \
  >"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log"
  echo "the fuzz targets' build failed (log $work/build.log)" >&2
  exit 1
fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1
export UBSAN_OPTIONS=${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1

# Runs one target; its summary line goes to $work/<target>.line, the exit
# status is 1 on a finding.
run_one() {
  local t=$1
  local corpus=$work/corpus/$t findings=$work/findings/$t/ log=$work/$t.log
  rm -rf "$corpus"
  mkdir -p "$corpus" "$findings"
  cp "$seeds/corpus/$t"/* "$corpus"/
  local dict=()
  if [ -f "$seeds/$t.dict" ]; then dict=(-dict="$seeds/$t.dict"); fi
  local status=0
  (cd "$work" && "$build/tests/fuzz/fuzz_$t" "$corpus" "${dict[@]}" -max_total_time="$seconds" \
    -max_len="${max_len[$t]}" -timeout=1 -rss_limit_mb=2048 -malloc_limit_mb=256 -print_final_stats=1 \
    -artifact_prefix="$findings" >"$log" 2>&1) || status=$?
  local rate
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  local size
  size=$(find "$corpus" -type f | wc -l)
  local result="ok"
  if [ "$status" -ne 0 ]; then
    local input
    input=$(sed -n 's/.*[Tt]est unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
    result="FINDING (exit $status): ${input:-no input written} (log $log)"
  fi
  printf '%-20s %4ss %8s exec/s  corpus %5s  %s\n' "$t" "$seconds" "${rate:-?}" "$size" "$result" \
    >"$work/$t.line"
  [ "$status" -eq 0 ]
}

echo "== fuzzing ${#targets[@]} target(s) for ${seconds}s each, $jobs at a time"
failed=0
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run_one "$t" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
for t in "${targets[@]}"; do cat "$work/$t.line"; done
# A finding's report, so that a run whose folders are gone still tells why.
for t in "${targets[@]}"; do
  if grep -q FINDING "$work/$t.line"; then
    echo "== $t: the end of its log"
    grep -v '^libpng \|^INFO: \|^#[0-9]' "$work/$t.log" | tail -n 40
  fi
done
exit "$failed"
