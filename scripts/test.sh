#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through ctest;
# then builds the program and its tests a second time with AddressSanitizer and
# UndefinedBehaviorSanitizer (no benchmarks) and runs every test again there;
# then runs every fuzz target for a few seconds (scripts/fuzz.sh); last,
# cross-builds for Windows and runs the Windows build's tests under Wine
# (scripts/build-windows.sh --test).
# The second build goes to $OKULON_BUILD_DIR-sanitize (build-sanitize/ by default),
# the fuzz build to $OKULON_BUILD_DIR-fuzz; OKULON_SANITIZE_BUILD_DIR and
# OKULON_FUZZ_BUILD_DIR choose other folders.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OKULON_BUILD_DIR:-$root/build}
sanitize_build=${OKULON_SANITIZE_BUILD_DIR:-$build-sanitize}
fuzz_build=${OKULON_FUZZ_BUILD_DIR:-$build-fuzz}
fuzz_seconds=10

"$root/scripts/install-deps.sh"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

echo "== build and tests"
OKULON_BUILD_DIR=$build "$root/scripts/build.sh"
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600)

echo "== build and tests under AddressSanitizer + UndefinedBehaviorSanitizer"
OKULON_BUILD_DIR=$sanitize_build "$root/scripts/build.sh" -DOKULON_SANITIZE=ON -DOKULON_BUILD_BENCH=OFF
# Any finding ends the test process with an error, so the test and the run fail.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}halt_on_error=1:abort_on_error=0:exitcode=1:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}halt_on_error=1:print_stacktrace=1:exitcode=1
(cd "$sanitize_build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 900)

echo "== a short run of every fuzz target"
# The fuzzer sets its own sanitizer options.
(unset ASAN_OPTIONS UBSAN_OPTIONS; OKULON_FUZZ_BUILD_DIR=$fuzz_build "$root/scripts/fuzz.sh" "$fuzz_seconds")

echo "== the Windows cross build and its tests under Wine"
"$root/scripts/build-windows.sh" --test "$build"
