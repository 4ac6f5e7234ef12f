#!/usr/bin/env bash
# Configures and builds the sanitizer build: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer, the whole program, its tests and, from the same
# objects, the libFuzzer targets of the file readers (no benchmarks).
#
#   scripts/build-sanitize.sh [CMAKE_ARGS...]
#
# Into $OKULON_SANITIZE_BUILD_DIR (build-sanitize/ by default); OKULON_TARGETS
# (blank-separated) limits the build to those targets, as scripts/build.sh.
# Installs clang and its runtimes when they are missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OKULON_SANITIZE_BUILD_DIR:-$root/build-sanitize}

# clang and libFuzzer come from Debian's clang 14.
compiler=$(command -v clang++-14 || true)
if [ -z "$compiler" ] || ! ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  "$root/scripts/install-deps.sh" --fuzz
  compiler=$(command -v clang++-14)
fi

# A cache made with another compiler would be reset by cmake without our
# options; start such a build folder afresh.
if [ -f "$build/CMakeCache.txt" ] &&
   ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$compiler" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi

# Line tables are all a sanitizer's report needs to name files and lines; full
# debug information would only make the build slower. Floating-point
# expressions are not contracted, as GCC does not contract them in ISO C++.
OKULON_BUILD_DIR=$build "$root/scripts/build.sh" \
  -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-ffp-contract=off \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
  -DOKULON_SANITIZE=ON -DOKULON_FUZZ=ON -DOKULON_BUILD_BENCH=OFF "$@"
