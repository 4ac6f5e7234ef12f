#!/usr/bin/env bash
# okulon --demo on an X server: within a few seconds the demo takes its
# samples and the eye's blinks reach the demo receiver, a process of its own,
# as Space key events through the X server; SIGTERM then ends the demo and
# its receiver.   usage: demo_test.sh OKULON
set -uo pipefail
okulon=$1
seconds=12
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
XDG_DATA_HOME=$tmp/data XDG_RUNTIME_DIR=$tmp "$okulon" --demo > "$tmp/out" 2>&1 &
pid=$!
sleep "$seconds"
receiver=$(pgrep -P "$pid" | head -1)
kill -TERM "$pid"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAILED: the demo did not end on SIGTERM"; kill -9 "$pid"; exit 1
fi
keys=$(sed -n 's/^received: [0-9:.]*  \(down\|up\) *VK_SPACE (32)$/\1/p' "$tmp/out" | tr '\n' ' ')
echo "the demo receiver got: $keys"
# The open eye's sample releases, the closed eye's presses; then they alternate.
case "$keys" in
  "up down up down"*) ;;
  *) echo "FAILED: expected Space up, down, up, down, ... in $seconds s"; cat "$tmp/out"; exit 1 ;;
esac
if [ -z "$receiver" ]; then
  echo "FAILED: the demo started no receiver"; exit 1
fi
sleep 0.5
if kill -0 "$receiver" 2>/dev/null; then
  echo "FAILED: the receiver outlived the demo"; kill -9 "$receiver"; exit 1
fi
log=$(find "$tmp/data" -name okulon.log | head -1)
grep -q "Exit" "$log" || { echo "FAILED: no Exit in the demo's log"; cat "$log"; exit 1; }
echo "PASSED"
