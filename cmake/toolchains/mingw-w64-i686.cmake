# Cross build for 32-bit x86 Windows with Debian's mingw-w64 compilers.
set(okulon_mingw_arch i686)
# Every processor Windows 8 and later runs on has SSE2; the engine's kernels
# use it, and SSE arithmetic (not the x87's extended precision) gives the
# same floating-point results as the 64-bit build.
set(okulon_mingw_flags "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
