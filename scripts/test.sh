#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, in stages:
#
#   installs         the Debian packages of every stage, in one go
#   Qt for Windows   built once from Debian's sources and kept
#                    (scripts/build-windows.sh)
#   Windows build    the 64-bit and the 32-bit cross builds
#   Wine tests       the Windows tests under Wine
#   Linux build      build/: the program, okulon-replay, the demo and the
#                    benchmarks, as released (RelWithDebInfo, no sanitizer)
#   Linux tests      the checks that need that build: the Debian package as a
#                    new user meets it, the soak's memory growth, --help and
#                    --version
#   replay compare   okulon-replay.exe under Wine against the Linux build's
#                    okulon-replay on the demo: the same bytes
#   sanitizer build  build-sanitize/: clang with AddressSanitizer and
#                    UndefinedBehaviorSanitizer, the program, every test and,
#                    from the same objects, the fuzz targets
#   sanitizer tests  the whole suite (ctest); any finding fails its test
#   fuzz             every fuzz target for 10 s
#
# The Windows stages come first: Qt for Windows is the longest build of a new
# machine, and every Windows stage waits for it. The two Linux builds run
# beside them from the start, at the lowest priority, so that they take what
# the Windows stages leave idle; every test runs at the normal priority.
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
  echo "== stages (start from the beginning of the run, wall time; * beside the others, at the lowest priority)"
  printf '%-18s %7s %7s\n' stage start wall
  local i
  for i in "${!stage_names[@]}"; do
    printf '%s|%s|%s\n' "${stage_starts[$i]}" "${stage_names[$i]}" "${stage_walls[$i]}"
  done | sort -t'|' -k1,1n -s | while IFS='|' read -r start name wall; do
    printf '%-18s %7s %7s\n' "$name" "$(clock "$start")" "$(clock "$wall")"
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

linux_lane=
stop_linux_lane() {
  if [ -n "$linux_lane" ] && kill -0 "$linux_lane" 2>/dev/null; then
    kill -- -"$linux_lane" 2>/dev/null || kill "$linux_lane" 2>/dev/null
    wait "$linux_lane" 2>/dev/null
  fi
}
trap stop_linux_lane EXIT

fail() {  # STAGE DETAIL...
  local stage=$1
  shift
  stop_linux_lane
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

# The Linux builds need nothing from the Windows stages: they run beside
# them, at the lowest priority, as a process group of their own (job
# control), so that a failure elsewhere can end them whole. Each writes its
# start, end and status.
set -m
(
  lane() {  # NAME COMMAND...
    local name=$1 started
    shift
    started=$(date +%s)
    nice -n 19 "$@" >"$logs/${name// /-}.log" 2>&1
    local status=$?
    echo "$name|$started|$(date +%s)|$status" >>"$logs/linux-lane"
    return "$status"
  }
  lane "Linux build" env OKULON_BUILD_DIR="$build" "$root/scripts/build.sh" -DOKULON_TEST_SUITE=OFF &&
    lane "sanitizer build" "$root/scripts/build-sanitize.sh"
) &
linux_lane=$!
set +m
touch "$logs/linux-lane"

# Waits until the lane has done NAME, then shows its output and its time.
await() {  # NAME
  local name=$1 line
  echo "== waiting for the $name"
  while ! line=$(grep -m1 "^$name|" "$logs/linux-lane"); do
    if ! kill -0 "$linux_lane" 2>/dev/null && ! grep -q "^$name|" "$logs/linux-lane"; then
      fail "$name" "it did not run"
    fi
    sleep 2
  done
  local started ended status log=$logs/${name// /-}.log
  IFS='|' read -r _ started ended status <<<"$line"
  record "$name *" "$started" "$ended"
  echo "== $name (beside the stages before)"
  cat "$log"
  [ "$status" -eq 0 ] || fail "$name" "$(failure_detail "$log")"
}

stage "Qt for Windows" - "$root/scripts/build-windows.sh" --step qt
stage "Windows build" - "$root/scripts/build-windows.sh" --step build
stage "Wine tests" "$windows_build/x86_64" "$root/scripts/build-windows.sh" --step test

await "Linux build"
stage "Linux tests" "$build" ctest --test-dir "$build" --output-on-failure --timeout 900
stage "replay compare" - "$root/scripts/build-windows.sh" --step replay "$build"

await "sanitizer build"
linux_lane=
# Any finding ends the test process with an error, so the test and the run fail.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}halt_on_error=1:abort_on_error=0:exitcode=1:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}halt_on_error=1:print_stacktrace=1:exitcode=1
stage "sanitizer tests" "$sanitize_build" \
  ctest --test-dir "$sanitize_build" --output-on-failure --parallel "$(nproc)" --timeout 900
# The fuzzer sets its own sanitizer options.
stage fuzz - env -u ASAN_OPTIONS -u UBSAN_OPTIONS OKULON_FUZZ_JOBS=2 "$root/scripts/fuzz.sh" "$fuzz_seconds"

print_table
