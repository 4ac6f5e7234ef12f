#!/usr/bin/env bash
# The Debian package as a new user meets it: made from the build folder with
# scripts/package-deb.sh, its file list and dependencies, lintian without
# errors, the desktop entry, the metainfo and the man pages clean; then
# unpacked into a scratch root and run from there with a scratch home: the
# installed demo replays, the demo's keys reach its receiver, and a plain
# start keeps its profile and log in the home's XDG folders, nothing beside
# the program; a second user at the same time gets their own profile and
# lock, and a -profile= name leading out of their folder is refused.
#   usage (on an X server with a window manager): package_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1
build_dir=$2
tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }

echo "== the package"
deb=$(OKULON_PACKAGE_BUILD_DIR=$build_dir OKULON_PACKAGE_DIR=$tmp/out \
      "$source_dir/scripts/package-deb.sh" --no-build 2>"$tmp/package.log" | tail -n1)
[ -f "$deb" ] || { cat "$tmp/package.log"; fail "package-deb.sh printed no package: '$deb'"; }
version=$(sed -n 's/^project(Okulon VERSION \([0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
[ "$(basename "$deb")" = "okulon_${version}_amd64.deb" ] || fail "the package is named $(basename "$deb")"
echo "$deb"

echo "== its files"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | sort > "$tmp/files"
for f in /usr/bin/okulon /usr/bin/okulon-replay /usr/share/okulon/Okulon.wav \
         /usr/share/okulon/demo/okulon.ini /usr/share/okulon/demo/events.txt \
         /usr/share/okulon/demo/frames/frame_000.bmp \
         /usr/share/applications/org.okulon.Okulon.desktop \
         /usr/share/icons/hicolor/scalable/apps/okulon.svg \
         /usr/share/icons/hicolor/16x16/apps/okulon.png /usr/share/icons/hicolor/48x48/apps/okulon.png \
         /usr/share/icons/hicolor/256x256/apps/okulon.png \
         /usr/share/metainfo/org.okulon.Okulon.metainfo.xml \
         /usr/share/man/man1/okulon.1.gz /usr/share/man/man1/okulon-replay.1.gz \
         /usr/share/doc/okulon/copyright /usr/share/doc/okulon/changelog.gz; do
  grep -qxF "$f" "$tmp/files" || fail "$f is not in the package"
done
# Nothing outside our own places; under /usr/bin only the two programs.
stray=$(grep -vE '^/(usr(/bin(/okulon(-replay)?)?|/share(/(okulon|applications|icons|metainfo|man|doc)(/.*)?)?)?)?$' "$tmp/files")
[ -z "$stray" ] || fail "unexpected files in the package: $stray"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for d in libc6 libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins libx11-6; do
  [[ "$depends" == *"$d"* ]] || fail "the dependencies lack $d"
done

echo "== lintian"
lintian --fail-on error --display-info "$deb" | tee "$tmp/lintian"
[ "${PIPESTATUS[0]}" = 0 ] || fail "lintian found errors"

echo "== the desktop entry, the metainfo, the man pages"
root=$tmp/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
desktop-file-validate "$root/usr/share/applications/org.okulon.Okulon.desktop" || fail "desktop-file-validate"
grep -qx 'Exec=okulon' "$root/usr/share/applications/org.okulon.Okulon.desktop" || fail "the desktop entry's command"
grep -q '^Categories=.*Accessibility;' "$root/usr/share/applications/org.okulon.Okulon.desktop" \
  || fail "the desktop entry is not under Accessibility"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.okulon.Okulon.metainfo.xml" || fail "appstreamcli validate"
for page in okulon okulon-replay; do
  text=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>"$tmp/man.err")
  [ -s "$tmp/man.err" ] && { cat "$tmp/man.err"; fail "the man page of $page renders with warnings"; }
  [[ "$text" == *"$page"* ]] || fail "the man page of $page is empty"
done
echo "man pages render"

# A new user: a home of their own, no XDG folders set.
home=$tmp/home
mkdir -p "$home" && mkdir -m 700 "$tmp/run"
# env execs the program, so that $! of a run in the background is the program.
run=(env -u XDG_CONFIG_HOME -u XDG_STATE_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME
     HOME="$home" XDG_RUNTIME_DIR="$tmp/run")

echo "== okulon-replay on the installed demo"
demo=$root/usr/share/okulon/demo
keys=$("${run[@]}" "$root/usr/bin/okulon-replay" --profile "$demo/okulon.ini" --events "$demo/events.txt" --keys-only \
       "$demo/frames" 2>/dev/null | grep -c '"keys"')
[ "$keys" -gt 0 ] || fail "okulon-replay sent no keys on the installed demo"
echo "$keys frames sent keys"

echo "== okulon --demo from the unpacked package"
"${run[@]}" "$root/usr/bin/okulon" --demo > "$tmp/demo.out" 2>&1 &
pid=$!; pids+=("$pid")
sleep 12
receiver=$(pgrep -P "$pid" | head -1)
kill -TERM "$pid"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the demo did not end on SIGTERM"
# The receiver follows the demo; only then is the program free to start again.
for _ in $(seq 50); do [ -n "$receiver" ] && kill -0 "$receiver" 2>/dev/null || break; sleep 0.1; done
received=$(sed -n 's/^received: [0-9:.]*  \(down\|up\) *VK_SPACE (32)$/\1/p' "$tmp/demo.out" | tr '\n' ' ')
echo "the demo receiver got: $received"
case "$received" in
  "up down up down"*) ;;
  *) cat "$tmp/demo.out"; fail "expected Space up, down, up, down, ..." ;;
esac
[ -f "$home/.local/share/OkulonPro/demo/okulon.ini" ] || fail "the demo's profile is not in the home's data folder"

echo "== okulon from the unpacked package, for two users at once"
# The second user has a home and a runtime folder of their own, and asks for
# a profile outside their profile folder, which is refused.
other=$tmp/other
mkdir -p "$other/home" && mkdir -m 700 "$other/run"
"${run[@]}" "$root/usr/bin/okulon" > "$tmp/okulon.out" 2>&1 &
pid=$!; pids+=("$pid")
env -u XDG_CONFIG_HOME -u XDG_STATE_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME \
  HOME="$other/home" XDG_RUNTIME_DIR="$other/run" "$root/usr/bin/okulon" -profile=../x.ini > "$tmp/other.out" 2>&1 &
other_pid=$!; pids+=("$other_pid")
log=$home/.local/state/Okulon/okulon.log
other_log=$other/home/.local/state/Okulon/okulon.log
for _ in $(seq 150); do grep -qs started "$log" && grep -qs started "$other_log" && break; sleep 0.1; done
sleep 1
kill -0 "$pid" 2>/dev/null || { cat "$tmp/okulon.out" "$log"; fail "okulon ended by itself"; }
kill -0 "$other_pid" 2>/dev/null || { cat "$tmp/other.out" "$other_log"; fail "the second user's okulon ended by itself"; }
kill -TERM "$pid" "$other_pid"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || kill -0 "$other_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "okulon did not end on SIGTERM"
kill -0 "$other_pid" 2>/dev/null && fail "the second user's okulon did not end on SIGTERM"
for h in "$home" "$other/home"; do
  [ -f "$h/.config/Okulon/okulon.ini" ] || { cat "$tmp/okulon.out" "$tmp/other.out"; fail "no profile in $h/.config/Okulon"; }
  l=$h/.local/state/Okulon/okulon.log
  [ -f "$l" ] || fail "no event log in $h/.local/state/Okulon"
  grep -q "The profile is kept in $h/.config/Okulon and the event log in $h/.local/state/Okulon" "$l" \
    || { cat "$l"; fail "the log does not say where the files are"; }
  grep -q "Exit" "$l" || fail "no Exit in $l"
done
grep -q '"-profile=../x.ini" was refused' "$other_log" || { cat "$other_log"; fail "-profile=../x.ini was not refused"; }
[ -e "$other/home/.config/x.ini" ] && fail "-profile=../x.ini wrote outside the profile folder"
beside=$(ls -A "$root/usr/bin" | tr '\n' ' ')
[ "$beside" = "okulon okulon-replay " ] || fail "files beside the program: $beside"
echo "profile: $(ls "$home/.config/Okulon"), log: $(ls "$home/.local/state/Okulon")"
echo "PASSED"
