# SPDX-License-Identifier: GPL-3.0-or-later
# The portable Windows archive, Okulon-<version>-win64.zip, made by CPack's ZIP
# generator (`cpack -G ZIP` in the Windows build folder, or
# scripts/package-windows.sh): the programs, the files they ship with, a short
# README.txt, the licence and the notices of what is linked in. Unpacked
# anywhere writable, the program keeps its profile and log beside itself.

# The notices come from the build machine's own packages: the Debian copyright
# files of the sources the programs are built from (Qt with the libraries it
# bundles, SimpleIni, the mingw-w64 runtime linked in) and the licence texts.
set(okulon_notices
  "Qt.txt=/usr/share/doc/libqt6core6/copyright"
  "LGPL-3.0.txt=/usr/share/common-licenses/LGPL-3"
  "GPL-3.0.txt=/usr/share/common-licenses/GPL-3"
  "SimpleIni.txt=/usr/share/doc/libsimpleini-dev/copyright"
  "mingw-w64-runtime.txt=/usr/share/doc/mingw-w64-x86-64-dev/copyright"
  "GCC-runtime.txt=/usr/share/doc/gcc-mingw-w64-base/copyright")
set(okulon_notice_dir ${CMAKE_BINARY_DIR}/packaging/licenses)
foreach(notice ${okulon_notices})
  string(REPLACE "=" ";" pair "${notice}")
  list(GET pair 0 name)
  list(GET pair 1 source)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "The Windows archive needs ${source} (its notice ${name}): install the package that holds it")
  endif()
  configure_file(${source} ${okulon_notice_dir}/${name} COPYONLY)
  install(FILES ${okulon_notice_dir}/${name} DESTINATION licenses)
endforeach()

set(VERSION ${PROJECT_VERSION})
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in ${CMAKE_BINARY_DIR}/packaging/README.txt @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/THIRD-PARTY.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Okulon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Okulon developers")
set(CPACK_PACKAGE_FILE_NAME Okulon-${PROJECT_VERSION}-win64)
# One folder in the archive, named as the archive: unpacking never scatters files.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
include(CPack)
