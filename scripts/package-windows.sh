#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the portable Windows archive Okulon-<version>-win64.zip: installs what
# is missing, cross-builds the 64-bit program (scripts/build-windows.sh, into
# build-windows/x86_64/), and packs its install with CPack's ZIP generator.
# The last line printed is the archive's path.
#   OKULON_WINDOWS_BUILD_DIR  the Windows build folder (default: build-windows/)
#   OKULON_PACKAGE_DIR        where the archive goes (default: build-windows/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${OKULON_WINDOWS_BUILD_DIR:-$root/build-windows}
dest=${OKULON_PACKAGE_DIR:-$out}

OKULON_WINDOWS_BUILD_DIR=$out "$root/scripts/build-windows.sh" >&2
build=$out/x86_64
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
zip="$dest/Okulon-$version-win64.zip"
mkdir -p "$dest"
rm -f "$zip"
(cd "$build" && cpack -G ZIP -B "$dest" >&2)
rm -rf "$dest/_CPack_Packages"
if [ ! -f "$zip" ]; then
  echo "package-windows.sh: CPack made no $zip" >&2
  exit 1
fi
echo "$zip"
