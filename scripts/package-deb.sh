#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package okulon_<version>_amd64.deb: installs what is
# missing, builds the program for release into build-package/, and packs the
# install with CPack's DEB generator, which computes the dependencies from
# the binaries (dpkg-shlibdeps). The last line printed is the package's path.
#   OKULON_PACKAGE_BUILD_DIR  the build folder (default: build-package/)
#   OKULON_PACKAGE_DIR        where the package goes (default: the build folder)
#   --no-build                pack an existing build folder as it is (the tests
#                             pack the folder they were built in)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OKULON_PACKAGE_BUILD_DIR:-$root/build-package}
out=${OKULON_PACKAGE_DIR:-$build}
rebuild=1
for option in "$@"; do
  case "$option" in
    --no-build) rebuild=0 ;;
    *) echo "package-deb.sh: unknown option $option" >&2; exit 2 ;;
  esac
done

"$root/scripts/install-deps.sh" >&2
if [ "$rebuild" = 1 ]; then
  # Debian's hardening flags, all of them (fortified functions, read-only
  # relocations bound at start, position-independent code).
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  OKULON_BUILD_DIR=$build "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release \
    -DOKULON_BUILD_TESTS=OFF -DOKULON_BUILD_BENCH=OFF \
    "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" >&2
fi
mkdir -p "$out"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$out/okulon_${version}_$(dpkg --print-architecture).deb"
rm -f "$deb"
(cd "$build" && cpack -G DEB -B "$out" >&2)
if [ ! -f "$deb" ]; then
  echo "package-deb.sh: CPack made no $deb" >&2
  exit 1
fi
echo "$deb"
