#!/usr/bin/env bash
# Runs a command on a virtual X server of its own and ends the server after it.
#   with-xvfb.sh [--wm] COMMAND ARGS...
# --wm also starts the openbox window manager and waits until it runs.
# OKULON_XVFB_ARGS adds options to the server (e.g. "-extension MIT-SHM" for a
# server without shared memory); OKULON_XVFB_SCREEN sets its screen (WxHxDEPTH).
set -uo pipefail
wm=0
if [ "${1:-}" = --wm ]; then wm=1; shift; fi

tmp=$(mktemp -d)
cleanup() {
  [ -n "${wmpid:-}" ] && kill "$wmpid" 2>/dev/null
  [ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# -displayfd lets the server pick a free display number and tell it.
# shellcheck disable=SC2086
Xvfb -displayfd 5 -screen 0 "${OKULON_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp ${OKULON_XVFB_ARGS:-} \
  5>"$tmp/display" 2>"$tmp/xvfb.log" &
xpid=$!
for _ in $(seq 200); do
  [ -s "$tmp/display" ] && break
  sleep 0.05
done
if [ ! -s "$tmp/display" ]; then
  echo "with-xvfb: the virtual X server did not start:" >&2
  cat "$tmp/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$tmp/display")"
export QT_QPA_PLATFORM=xcb

if [ "$wm" = 1 ]; then
  # The stock configuration without its desktop menus: a click that misses a
  # window under test must not open the root menu, whose items could run,
  # restart or end the window manager.
  rc=$tmp/rc.xml
  sed '/<context name="Root">/,/<\/context>/d' /etc/xdg/openbox/rc.xml >"$rc"
  # openbox has been seen to end at once now and then on a busy machine: it
  # is started again, and a run without it fails here, saying what it said.
  for _ in 1 2 3; do
    openbox --sm-disable --config-file "$rc" >"$tmp/wm.log" 2>&1 &
    wmpid=$!
    for _ in $(seq 200); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      kill -0 "$wmpid" 2>/dev/null || break
      sleep 0.05
    done
    kill -0 "$wmpid" 2>/dev/null && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill "$wmpid" 2>/dev/null
    wait "$wmpid" 2>/dev/null
    wmpid=
    sleep 1
  done
  if [ -z "$wmpid" ]; then
    echo "with-xvfb: openbox did not start:" >&2
    cat "$tmp/wm.log" >&2
    exit 1
  fi
  # openbox announces itself before it takes windows over: a window mapped
  # in between may stay unmanaged. Only once a probe window shows up in its
  # client list does it manage new windows; the probe then goes again.
  xev -name okulon-wm-probe -geometry 1x1+0+0 >/dev/null 2>&1 &
  probe=$!
  for _ in $(seq 200); do
    xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q '0x' && break
    sleep 0.05
  done
  kill "$probe" 2>/dev/null
  wait "$probe" 2>/dev/null || true
  for _ in $(seq 200); do
    xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q '0x' || break
    sleep 0.05
  done
fi

"$@"
