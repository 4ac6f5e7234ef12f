#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running, packaging and testing
# Okulon need (the package's checks: lintian, desktop-file-validate,
# appstreamcli, man; its dependencies: dpkg-shlibdeps from dpkg-dev; its icons:
# rsvg-convert from librsvg2-bin).
# Only what is missing is installed; a machine that has everything is left alone.
# --fuzz adds clang and libFuzzer for the sanitizer build (scripts/build-sanitize.sh,
# which also holds the fuzz targets); --windows adds the
# mingw-w64 compilers, Wine and GoogleTest's sources for scripts/build-windows.sh.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache python3
  qt6-base-dev qt6-qpa-plugins libgl-dev qt6-multimedia-dev
  libsimpleini-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev libxext-dev libxtst-dev libxcb1-dev libxinerama-dev
  xvfb xauth openbox x11-utils xdotool imagemagick feh python3-tk
  librsvg2-bin dpkg-dev lintian desktop-file-utils appstream man-db
)
for option in "$@"; do
  case "$option" in
    --fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
    --windows) packages+=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 googletest xz-utils icoutils librsvg2-bin zip unzip) ;;
    *) echo "install-deps.sh: unknown option $option" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
