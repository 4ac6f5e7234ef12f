#!/usr/bin/env bash
# Installs what is missing, builds Okulon and starts it.
#
# Without arguments it starts the demo (okulon --demo): a synthetic eye in a
# viewer window, the capture frame over it, the samples taken by the demo
# itself, and a receiver window that lists the keys Okulon sends it as the
# eye blinks. With arguments, okulon is started with them instead.
# Without a display the same demo runs for a few seconds on a virtual X
# server; a screenshot is saved and the keys the receiver got are printed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OKULON_BUILD_DIR:-$root/build}
# How long the demo runs without a display, in seconds.
headless_seconds=${OKULON_DEMO_SECONDS:-14}

"$root/scripts/install-deps.sh"
OKULON_TARGETS="okulon" "$root/scripts/build.sh"
okulon="$build/app/okulon"

if [ $# -gt 0 ]; then
  exec "$okulon" "$@"
fi

if [ -n "${DISPLAY:-}" ]; then
  echo "Okulon demo: watch the eye blink and the keys arrive in the receiver window. F10 in Okulon's main window ends it."
  exec "$okulon" --demo
fi

shot="$build/demo/okulon-demo.png"
mkdir -p "$build/demo"
out=$(mktemp)
echo "No display: running the demo for $headless_seconds s on a virtual X server..."
# The demo's own folder is kept apart from a real one, and starts afresh.
OKULON_DEMO_SECONDS=$headless_seconds SHOT=$shot OKULON=$okulon \
  "$root/scripts/with-xvfb.sh" --wm bash -c '
    XDG_DATA_HOME=$(mktemp -d) "$OKULON" --demo > "$0" 2>&1 &
    pid=$!
    sleep "$OKULON_DEMO_SECONDS"
    import -window root "$SHOT" 2>/dev/null || true
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true' "$out"
echo
echo "Keys the demo receiver window got from Okulon (down = key press, up = key release):"
grep '^received: ' "$out" | sed 's/^received: /  /' || echo "  (none)"
echo "Screenshot: $shot"
echo "On a desktop (an X11 session), ./scripts/run.sh opens the same demo in windows you can watch."
rm -f "$out"
