#!/usr/bin/env bash
# Installs what is missing, builds Okulon and starts it.
#
# Without arguments the program runs on the bundled demo: a folder of stored
# frames of a synthetic eye stands in for the screen, the capture frame lies
# over the eye, and the matrix of samples the demo's events take is loaded,
# so F2 (Start) recognises the blinks at once. The demo's files live in
# build/demo/run (the program's folder there holds its profile and log).
# With arguments, okulon is started with them instead.
# Without a display, the engine runs on the demo through okulon-replay and
# the key presses it decides are printed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OKULON_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"
OKULON_TARGETS="okulon okulon-replay okulon-demo" "$root/scripts/build.sh"

if [ $# -gt 0 ]; then
  exec "$build/app/okulon" "$@"
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  run="$build/demo/run"
  mkdir -p "$run"
  cp "$build/app/okulon" "$run/okulon"
  if [ ! -f "$run/okulon.ini" ]; then
    "$build/tools/replay/okulon-replay" --profile "$root/demo/okulon.ini" --events "$root/demo/events.txt" \
      --dump-matrix "$run/demo-samples.bmp" "$build/demo/frames" > /dev/null 2>&1
    sed "s|^ParameterItem51=.*|ParameterItem51=$run/demo-samples.bmp|" "$root/demo/okulon.ini" > "$run/okulon.ini"
  fi
  echo "Okulon on the demo frames: press F2 to start and stop, F3 for the settings, F10 to close."
  exec "$run/okulon" --frames "$build/demo/frames"
fi

out="$build/demo/replay.jsonl"
"$build/tools/replay/okulon-replay" --profile "$root/demo/okulon.ini" --events "$root/demo/events.txt" \
  "$build/demo/frames" > "$out"
echo
echo "No display: Okulon's engine on the demo, $(wc -l < "$out") frames of a synthetic eye (frames in $build/demo/frames)."
echo "Key messages sent to the receiving program (256 = key down, 257 = key up; key 32 = space):"
sed -n 's/^{"frame": \([0-9]*\), "mode": "\([a-z]*\)".*"keys": \(\[\[[^"]*\]\]\).*/  frame \1 (\2): \3/p' "$out"
echo "Every frame's result is in $out."
