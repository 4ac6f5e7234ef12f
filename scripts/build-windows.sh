#!/usr/bin/env bash
# Cross-builds Okulon for Windows with Debian's mingw-w64 compilers and, with
# --test, runs the Windows build's tests under Wine.
#
#   scripts/build-windows.sh [--test [LINUX_BUILD_DIR]]
#   scripts/build-windows.sh --step qt|build|test|replay [LINUX_BUILD_DIR]
#
# Into $OKULON_WINDOWS_BUILD_DIR (build-windows/ by default):
#   x86_64/  the whole program (okulon.exe with its windows), okulon-replay.exe
#            and the tests (64-bit). Their Qt (Core, Gui, Widgets, Network and
#            the Windows platform, static) is built once from Debian's own
#            qt6-base sources, the same version as the host's Qt tools, into
#            $OKULON_WINDOWS_QT_DIR (~/.cache/okulon/ by default), and taken
#            from there afterwards.
#   i686/    the engine and the Win32 backend with their tests (32-bit x86, no Qt).
#
# --test runs the 64-bit tests under Wine on a virtual X server (okulon.exe
# from its archive among them), prints the screen-copy and key figures, and
# checks that okulon-replay.exe prints the same bytes as the Linux build's
# okulon-replay (LINUX_BUILD_DIR, build/ by default; built first when
# missing) on the demo. 32-bit programs are only built: running them needs
# Wine's 32-bit half (wine32:i386).
# --step does one part alone: qt (Qt for Windows, when it is not built yet),
# build (both builds; Qt first when it is missing), test (the tests under Wine
# and the figures) or replay (the replay's comparison), the last two on the
# builds made before.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${OKULON_WINDOWS_BUILD_DIR:-$root/build-windows}
jobs=$(nproc)

usage="usage: $0 [--test [LINUX_BUILD_DIR]] | --step qt|build|test|replay [LINUX_BUILD_DIR]"
steps=(qt build)
linux_build=$root/build
case "${1:-}" in
  "") ;;
  --test) steps=(qt build test replay); [ -n "${2:-}" ] && linux_build=$2 ;;
  --step)
    case "${2:-}" in
      qt|build|test|replay) steps=("$2") ;;
      *) echo "$usage" >&2; exit 2 ;;
    esac
    [ -n "${3:-}" ] && linux_build=$3 ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
step() { [[ " ${steps[*]} " == *" $1 "* ]]; }
# The replay runs from a folder of its own: a relative build folder would point elsewhere there.
linux_build=$(realpath -m "$linux_build")

"$root/scripts/install-deps.sh" --windows
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# ---- Qt for 64-bit Windows --------------------------------------
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)   # e.g. 6.4.2+dfsg-10
cache=${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}
# Static, and only what okulon.exe and okulon-replay.exe link (their link maps
# name no object of what is left out). Tablet events are left out: the Windows
# platform's tablet support needs wintab.h, which neither mingw-w64 nor
# Debian's Qt sources have. Accessibility stays: screen readers read the
# windows through UI Automation. Without OpenGL, the choice of an OpenGL
# library at run time (dynamicgl) must go too: the platform would still call
# into it. HarfBuzz stays: without it, scripts that need shaping (Arabic,
# Indic) would be drawn wrongly in a translated program. Fonts come from GDI,
# so FreeType is not needed. The session manager stays: through it the
# program saves the profile when Windows ends the session. Qt Test is for the
# Linux tests only. Every module is optimised with -O2, as Debian builds its
# own Qt: left to itself, Qt builds Core and Gui with -O3, which takes longer
# to compile.
qt_features=(
  -DQT_USE_DEFAULT_CMAKE_OPTIMIZATION_FLAGS=ON
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
  -DFEATURE_tabletevent=OFF -DFEATURE_accessibility=ON
  -DFEATURE_sql=OFF -DFEATURE_xml=OFF -DFEATURE_dbus=OFF -DFEATURE_ssl=OFF -DFEATURE_schannel=OFF
  -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_vulkan=OFF -DFEATURE_directwrite=OFF -DFEATURE_direct2d=OFF -DFEATURE_testlib=OFF
  -DFEATURE_icu=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
  -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_freetype=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_tuiotouch=OFF -DFEATURE_movie=OFF
  -DFEATURE_pdf=OFF -DFEATURE_textodfwriter=OFF -DFEATURE_textmarkdownreader=OFF
  -DFEATURE_textmarkdownwriter=OFF -DFEATURE_imageformat_ppm=OFF -DFEATURE_imageformat_xbm=OFF
  -DFEATURE_imageformat_jpeg=OFF -DFEATURE_systemtrayicon=OFF
  -DFEATURE_undocommand=OFF -DFEATURE_undostack=OFF -DFEATURE_undogroup=OFF -DFEATURE_undoview=OFF
  -DFEATURE_graphicsview=OFF -DFEATURE_graphicseffect=OFF -DFEATURE_mdiarea=OFF
  -DFEATURE_calendarwidget=OFF -DFEATURE_datetimeedit=OFF -DFEATURE_dial=OFF -DFEATURE_lcdnumber=OFF
  -DFEATURE_columnview=OFF -DFEATURE_splashscreen=OFF -DFEATURE_commandlinkbutton=OFF
  -DFEATURE_toolbox=OFF -DFEATURE_keysequenceedit=OFF -DFEATURE_datawidgetmapper=OFF
  -DFEATURE_fontcombobox=OFF -DFEATURE_scroller=OFF -DFEATURE_syntaxhighlighter=OFF
  -DFEATURE_http=OFF -DFEATURE_networkdiskcache=OFF -DFEATURE_dnslookup=OFF -DFEATURE_udpsocket=OFF
  -DFEATURE_networklistmanager=OFF -DFEATURE_sctp=OFF -DFEATURE_dtls=OFF -DFEATURE_ocsp=OFF
  -DFEATURE_topleveldomain=OFF -DFEATURE_gssapi=OFF -DFEATURE_sspi=OFF
)
# The folder's name carries the options, so that a Qt built with others is
# never taken for this one.
qt_options_id=$(printf '%s\n' "${qt_features[@]}" | sha1sum | cut -c1-10)
qt_dir=${OKULON_WINDOWS_QT_DIR:-$cache/okulon/qt-$qt_version-mingw64-$qt_options_id}

# Debian's source packages need deb-src lines: the machine's own Debian
# sources for its release, each turned into a deb-src line, so that the source
# comes from where the binary packages came from.
write_deb_src_lines() {
  local codename list=/etc/apt/sources.list.d/okulon-deb-src.sources
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || { echo "build-windows: /etc/os-release names no release" >&2; exit 1; }
  local stanzas
  stanzas=$(
    # deb822 files: every enabled stanza of type deb for this release's main
    # component, as the same stanza of type deb-src.
    for f in /etc/apt/sources.list.d/*.sources; do
      if [ -f "$f" ] && [ "$f" != "$list" ]; then cat "$f"; echo; fi
    done | awk -v rel="$codename" '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && suites ~ ("(^| )" rel "(-updates)?( |$)") && comps ~ /(^| )main( |$)/ && enabled !~ /^no$/) {
          print "Types: deb-src"; print "URIs: " uris; print "Suites: " suites; print "Components: main"
          if (signed != "") print "Signed-By: " signed
          print ""
        }
        types = uris = suites = comps = signed = enabled = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      { key = $1; sub(/:$/, "", key); val = $0; sub(/^[^:]*:[ \t]*/, "", val)
        if (key == "Types") types = val; else if (key == "URIs") uris = val
        else if (key == "Suites") suites = val; else if (key == "Components") comps = val
        else if (key == "Signed-By") signed = val; else if (key == "Enabled") enabled = val }
      END { flush() }'
    # One-line files: "deb [options] URI SUITE COMPONENTS..." of this release with main.
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      if [ -f "$f" ]; then cat "$f"; fi
    done | awk -v rel="$codename" '
      $1 == "deb" {
        i = 2; opts = ""
        if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
        uri = $i; suite = $(i + 1); main = 0
        for (j = i + 2; j <= NF; j++) if ($j == "main") main = 1
        if (!main || (suite != rel && suite != rel "-updates")) next
        signed = ""
        if (match(opts, /signed-by=[^] ]*/)) signed = substr(opts, RSTART + 10, RLENGTH - 10)
        print "Types: deb-src"; print "URIs: " uri; print "Suites: " suite; print "Components: main"
        if (signed != "") print "Signed-By: " signed
        print ""
      }')
  if [ -z "$stanzas" ]; then
    echo "build-windows: no apt source of Debian $codename's main component to take the Qt sources from" >&2
    exit 1
  fi
  printf '%s\n' "$stanzas" | $sudo tee "$list" >/dev/null
  $sudo apt-get update -qq
}

build_qt() {
  local work=$out/qt-build
  rm -rf "$work"
  mkdir -p "$work"
  echo "== Qt $qt_version for Windows: Core, Gui, Widgets, Network and the Windows platform (once; kept in $qt_dir)"
  local started=$SECONDS
  if ! (cd "$work" && apt-get source --download-only "qt6-base=$qt_version" >/dev/null 2>&1); then
    write_deb_src_lines
    (cd "$work" && apt-get source --download-only "qt6-base=$qt_version" >/dev/null)
  fi
  tar -C "$work" -xf "$work"/qt6-base_*.orig.tar.xz
  local src
  src=$(echo "$work"/qtbase-everywhere-src-*)
  cmake -S "$src" -B "$work/build" -G Ninja "${launcher[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$qt_dir.partial" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF "${qt_features[@]}" \
    >"$work/configure.log" 2>&1 || { tail -40 "$work/configure.log" >&2; exit 1; }
  cmake --build "$work/build" --parallel "$jobs"
  rm -rf "$qt_dir.partial"
  cmake --install "$work/build" >/dev/null
  # A half-installed Qt is never taken for a whole one.
  rm -rf "$qt_dir"
  mv "$qt_dir.partial" "$qt_dir"
  rm -rf "$work"
  echo "Qt for Windows built in $((SECONDS - started)) s"
}
if (step qt || step build) && [ ! -f "$qt_dir/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" ]; then
  build_qt
fi

if step build; then
  # SimpleIni is a header of its own: taken alone, so that no other Linux header
  # comes into the Windows build.
  mkdir -p "$out/include"
  cp /usr/include/SimpleIni.h "$out/include/"

  # ---- the two builds ------------------------------------------------------------
  echo "== Windows x86_64: okulon.exe, okulon-replay.exe, tests"
  cmake -S "$root" -B "$out/x86_64" -G Ninja "${launcher[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DOKULON_WINDOWS_QT="$qt_dir" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DSIMPLEINI_INCLUDE_DIR="$out/include" -DOKULON_BUILD_BENCH=OFF \
    -DCMAKE_CROSSCOMPILING_EMULATOR=wine >/dev/null
  cmake --build "$out/x86_64" --parallel "$jobs"

  echo "== Windows i686: engine, backend, tests"
  cmake -S "$root" -B "$out/i686" -G Ninja "${launcher[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-i686.cmake" \
    -DOKULON_QT=OFF -DOKULON_WIDGETS=OFF -DOKULON_BUILD_BENCH=OFF >/dev/null
  cmake --build "$out/i686" --parallel "$jobs"
fi

(step test || step replay) || exit 0
if [ ! -f "$out/x86_64/CTestTestfile.cmake" ]; then
  echo "build-windows: no Windows build in $out/x86_64 to test: build it first" >&2
  exit 1
fi

# ---- tests under Wine ------------------------------------------------------------
export WINEPREFIX=$out/wine
export WINEDEBUG=-all
# No .NET and no HTML engine: Wine would offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== a Wine prefix in $WINEPREFIX"
  "$root/scripts/with-xvfb.sh" sh -c 'wineboot -i && wineserver -w'
fi

if step test; then
  echo "== Windows tests under Wine"
  # One Wine server for the whole run, ready before the first test: started
  # anew for every program it would cost seconds each. The first program of a
  # session also starts Wine's services, which would hold that test's output
  # open (and ctest waiting) until the server ends: a program of no interest
  # takes that part.
  "$root/scripts/with-xvfb.sh" sh -c "
    wineserver -p && wine cmd /c exit && cd '$out/x86_64' &&
    ctest --output-on-failure --timeout 600 && wine tests/win32/okulon-win32-figures.exe
    status=\$?; wineserver -k; exit \$status"
fi

step replay || exit 0
echo "== okulon-replay.exe against the Linux build on the demo"
if [ ! -x "$linux_build/tools/replay/okulon-replay" ] || [ ! -f "$linux_build/demo/frames/frame_000.bmp" ]; then
  OKULON_BUILD_DIR=$linux_build OKULON_TARGETS="okulon-replay okulon-demo" "$root/scripts/build.sh"
fi
compare=$out/replay-compare
rm -rf "$compare"
mkdir -p "$compare"
# The same relative paths for both: a path that shows in the output is the same text.
cp -r "$linux_build/demo/frames" "$compare/frames"
cp "$root/demo/okulon.ini" "$root/demo/events.txt" "$compare/"
replay_failed() {
  echo "build-windows: $1 failed on the demo:" >&2
  cat "$2" >&2
  exit 1
}
(cd "$compare" && mkdir linux windows &&
  cp okulon.ini linux/ && cp okulon.ini windows/ &&
  "$linux_build/tools/replay/okulon-replay" --profile linux/okulon.ini --events events.txt \
    --dump-matrix linux/matrix.txt --dump-params linux/params.txt frames >linux/stdout.txt 2>linux/stderr.txt) ||
  replay_failed "the Linux build's okulon-replay" "$compare/linux/stderr.txt"
"$root/scripts/with-xvfb.sh" sh -c "
  cd '$compare' && wine '$out/x86_64/tools/replay/okulon-replay.exe' --profile windows/okulon.ini \
    --events events.txt --dump-matrix windows/matrix.txt --dump-params windows/params.txt frames \
    >windows/stdout.txt 2>windows/stderr.txt; status=\$?; wineserver -k; exit \$status" ||
  replay_failed okulon-replay.exe "$compare/windows/stderr.txt"
for f in stdout.txt matrix.txt params.txt okulon.ini; do
  if ! cmp "$compare/linux/$f" "$compare/windows/$f"; then
    echo "build-windows: okulon-replay.exe wrote another $f than the Linux build (see $compare)" >&2
    exit 1
  fi
done
echo "okulon-replay.exe: $(wc -l <"$compare/linux/stdout.txt") frames, stdout, matrix, parameters and profile byte-identical to Linux"
