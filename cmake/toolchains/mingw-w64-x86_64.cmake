# Cross build for 64-bit Windows with Debian's mingw-w64 compilers.
set(okulon_mingw_arch x86_64)
set(okulon_mingw_flags "")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
