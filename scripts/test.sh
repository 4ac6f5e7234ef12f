#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, in stages:
#
#   installs         the Debian packages of every stage, in one go
#   Linux build      build/: the program, okulon-replay, the demo and the
#                    benchmarks, as released (RelWithDebInfo, no sanitizer)
#   Linux tests      the checks that need that build: the Debian package as a
#                    new user meets it, the soak's memory growth, --help and
#                    --version
#   sanitizer build  build-sanitize/: clang with AddressSanitizer and
#                    UndefinedBehaviorSanitizer, the program, every test and,
#                    from the same objects, the fuzz targets
#   sanitizer tests  the whole suite (ctest); any finding fails its test
#   fuzz             every fuzz target for 10 s
#   Qt for Windows   built once from Debian's sources and kept
#                    (scripts/build-windows.sh), in the background from the
#                    start, at a lower priority
#   Windows build    the 64-bit and the 32-bit cross builds, in the background
#                    after it
#   Wine tests       the Windows tests under Wine, and okulon-replay.exe
#                    against the Linux build's okulon-replay on the demo
#
# It ends with a table of the stages: when each began (from the start of the
# run) and its wall time. A stage that fails ends the run: the last lines
# before the table name it and its failing tests; each stage's whole output is
# in build/test-logs/.
#
# Every build goes through ccache, whose folder (~/.cache/ccache, or
# $CCACHE_DIR) outlives the build folders, so a new clone in another folder
# compiles from the cache. OKULON_BUILD_DIR, OKULON_SANITIZE_BUILD_DIR and
# OKULON_WINDOWS_BUILD_DIR choose other build folders (the second defaults to
# $OKULON_BUILD_DIR-sanitize).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OKULON_BUILD_DIR:-$root/build}
export OKULON_SANITIZE_BUILD_DIR=${OKULON_SANITIZE_BUILD_DIR:-$build-sanitize}
sanitize_build=$OKULON_SANITIZE_BUILD_DIR
windows_build=${OKULON_WINDOWS_BUILD_DIR:-$root/build-windows}
fuzz_seconds=10
logs=$build/test-logs

# The cache is shared by every clone: paths below the clone's root are hashed
# relative to it, and the build folder's own path not at all.
export CCACHE_BASEDIR=$root
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-10G}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

rm -rf "$logs"
mkdir -p "$logs"
run_started=$(date +%s)
stage_names=()
stage_starts=()
stage_walls=()

clock() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

print_table() {
  echo "== stages (start from the beginning of the run, wall time; * beside the others, in the background)"
  printf '%-18s %7s %7s\n' stage start wall
  local i
  for i in "${!stage_names[@]}"; do
    printf '%-18s %7s %7s\n' "${stage_names[$i]}" "$(clock "${stage_starts[$i]}")" "$(clock "${stage_walls[$i]}")"
  done
  printf '%-18s %7s %7s\n' total "" "$(clock $(($(date +%s) - run_started)))"
  if command -v ccache >/dev/null 2>&1; then
    ccache --print-stats 2>/dev/null | awk -F'\t' '
      $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hits += $2 }
      $1 == "cache_miss" { misses += $2 }
      END { printf "ccache: %d of %d compilations taken from the cache\n", hits, hits + misses }'
  fi
}

record() {  # NAME START_EPOCH END_EPOCH
  stage_names+=("$1")
  stage_starts+=($(($2 - run_started)))
  stage_walls+=($(($3 - $2)))
}

# The tests a stage's ctest found failing, a fuzz target's finding, a
# compiler's errors, or else the log's last lines.
failure_detail() {  # LOG [CTEST_BUILD_DIR]
  local failed=${2:+$2/Testing/Temporary/LastTestsFailed.log}
  if [ -n "$failed" ] && [ -s "$failed" ]; then
    echo "failing tests: $(cut -d: -f2- "$failed" | paste -sd ' ')"
  elif grep -q FINDING "$1" 2>/dev/null; then
    grep FINDING "$1"
  elif grep -q '^FAILED: \|error:' "$1" 2>/dev/null; then
    grep '^FAILED: \|error:' "$1" | head -n 20
  else
    echo "its last lines (all in $1):"
    tail -n 15 "$1"
  fi
}

windows_lane=
stop_windows_lane() {
  if [ -n "$windows_lane" ] && kill -0 "$windows_lane" 2>/dev/null; then
    kill -- -"$windows_lane" 2>/dev/null || kill "$windows_lane" 2>/dev/null
    wait "$windows_lane" 2>/dev/null
  fi
}
trap stop_windows_lane EXIT

fail() {  # STAGE DETAIL...
  local stage=$1
  shift
  stop_windows_lane
  echo
  echo "== FAILED: the stage \"$stage\""
  printf '%s\n' "$@"
  print_table
  exit 1
}

# Runs one stage in the foreground; its output goes to the terminal and to
# its log. A ctest stage names its build folder so that a failure can name
# the tests.
stage() {  # NAME CTEST_BUILD_DIR|- COMMAND...
  local name=$1 ctest_dir=$2
  shift 2
  local log=$logs/${name// /-}.log
  echo "== $name"
  if [ "$ctest_dir" != - ]; then rm -f "$ctest_dir/Testing/Temporary/LastTestsFailed.log"; fi
  local started
  started=$(date +%s)
  "$@" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  record "$name" "$started" "$(date +%s)"
  if [ "$status" -ne 0 ]; then
    [ "$ctest_dir" = - ] && ctest_dir=
    fail "$name" "$(failure_detail "$log" "$ctest_dir")"
  fi
}

stage installs - "$root/scripts/install-deps.sh" --fuzz --windows
ccache --zero-stats >/dev/null

# Qt for Windows and the Windows builds need nothing from the Linux stages:
# they run beside them, at a lower priority, so that they take what the
# tests leave idle. Each writes its start, end and status.
# The lane is a process group of its own (job control), so that a failure
# elsewhere can end it whole.
set -m
(
  lane() {  # NAME SLUG STEP
    local started
    started=$(date +%s)
    nice -n 19 "$root/scripts/build-windows.sh" --step "$3" >"$logs/$2.log" 2>&1
    local status=$?
    echo "$1|$started|$(date +%s)|$status" >>"$logs/windows-lane"
    return "$status"
  }
  lane "Qt for Windows" Qt-for-Windows qt && lane "Windows build" Windows-build build
) &
windows_lane=$!
set +m

stage "Linux build" - env OKULON_BUILD_DIR="$build" "$root/scripts/build.sh" -DOKULON_TEST_SUITE=OFF
stage "Linux tests" "$build" ctest --test-dir "$build" --output-on-failure --timeout 900

stage "sanitizer build" - "$root/scripts/build-sanitize.sh"
# Any finding ends the test process with an error, so the test and the run fail.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}halt_on_error=1:abort_on_error=0:exitcode=1:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}halt_on_error=1:print_stacktrace=1:exitcode=1
stage "sanitizer tests" "$sanitize_build" \
  ctest --test-dir "$sanitize_build" --output-on-failure --parallel "$(nproc)" --timeout 900
# The fuzzer sets its own sanitizer options.
stage fuzz - env -u ASAN_OPTIONS -u UBSAN_OPTIONS OKULON_FUZZ_JOBS=2 "$root/scripts/fuzz.sh" "$fuzz_seconds"

echo "== waiting for the Windows stages"
wait "$windows_lane"
windows_lane=
while IFS='|' read -r name started ended status; do
  record "$name *" "$started" "$ended"
  log=$logs/${name// /-}.log
  echo "== $name (in the background)"
  cat "$log"
  if [ "$status" -ne 0 ]; then
    fail "$name" "$(failure_detail "$log")"
  fi
done <"$logs/windows-lane"
if ! grep -q '^Windows build|' "$logs/windows-lane"; then
  fail "Windows build" "it did not run"
fi

stage "Wine tests" "$windows_build/x86_64" "$root/scripts/build-windows.sh" --step test "$build"

print_table
