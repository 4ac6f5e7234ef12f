# SPDX-License-Identifier: GPL-3.0-or-later
# The Linux install's documents (man pages, AppStream metainfo, the Debian
# copyright and changelog) and the Debian package, made by CPack's DEB
# generator: `cpack -G DEB` in the build folder, or scripts/package-deb.sh.
include(GNUInstallDirs)
find_program(OKULON_GZIP gzip REQUIRED)

set(okulon_doc_dir ${CMAKE_BINARY_DIR}/packaging)
set(VERSION ${PROJECT_VERSION})
set(okulon_docs)
# Compressed without names and times, so that the same sources give the same files.
function(okulon_compressed source output)
  configure_file(${source} ${output} @ONLY)
  add_custom_command(OUTPUT ${output}.gz
    COMMAND ${OKULON_GZIP} -9nkf ${output}
    DEPENDS ${output} ${source} VERBATIM)
  set(okulon_docs ${okulon_docs} ${output}.gz PARENT_SCOPE)
endfunction()

okulon_compressed(${PROJECT_SOURCE_DIR}/docs/man/okulon.1 ${okulon_doc_dir}/okulon.1)
okulon_compressed(${PROJECT_SOURCE_DIR}/docs/man/okulon-replay.1 ${okulon_doc_dir}/okulon-replay.1)
okulon_compressed(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${okulon_doc_dir}/changelog)
configure_file(${PROJECT_SOURCE_DIR}/app/resources/org.okulon.Okulon.metainfo.xml
  ${okulon_doc_dir}/org.okulon.Okulon.metainfo.xml @ONLY)
add_custom_target(okulon-docs ALL DEPENDS ${okulon_docs})

install(FILES ${okulon_doc_dir}/okulon.1.gz ${okulon_doc_dir}/okulon-replay.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${okulon_doc_dir}/org.okulon.Okulon.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${okulon_doc_dir}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/okulon)

# CPack's DEB generator rather than the Debian tools (debhelper): the package
# is made from the same install rules as `cmake --install`, from the build
# folder the tests already use, with no debian/ folder to keep in step with
# CMake. The dependencies are still computed from the binaries
# (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME okulon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Okulon developers")
set(CPACK_PACKAGE_CONTACT "The Okulon developers <maintainers@okulon.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drive an on-screen keyboard by closing or blinking an eye")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://okulon.org)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's platform plugins are loaded at run time, so no binary names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The summary is the synopsis line; this is the text under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Okulon lets a person who can move little more than the eyes drive another
program, usually an on-screen keyboard, by closing or blinking an eye. The
camera picture is shown in any viewer; Okulon watches the part of the screen
under its capture frame, matches it against samples the user has taken, and
sends a key to the receiving program when one decision lasts long enough.
.
The package holds the program, okulon-replay (the recognition on stored
pictures), a demo with a synthetic eye, a desktop entry and man pages.")
# Packing takes the build folder as it is (scripts/package-deb.sh builds it
# first), so that a test can pack the folder it runs in without building.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
