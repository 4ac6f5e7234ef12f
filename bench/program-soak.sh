#!/usr/bin/env bash
# Runs bench/program_soak.py on a virtual X server of its own, large enough for
# every window of the program beside the viewer and the receiver. Arguments go
# to the tool (for example --seconds 600); the build is build/ or $OKULON_BUILD_DIR.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OKULON_BUILD_DIR:-$root/build}
export OKULON_XVFB_SCREEN=${OKULON_XVFB_SCREEN:-2560x1440x24}
exec "$root/scripts/with-xvfb.sh" --wm python3 "$root/bench/program_soak.py" \
  "$build/app/okulon" "$build/tools/replay/okulon-replay" "$root/demo" "$build/demo/frames" "$@"
