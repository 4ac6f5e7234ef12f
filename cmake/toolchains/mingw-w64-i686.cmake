# Cross build for Windows (i686) with Debian's mingw-w64 compilers. The
# -posix variants: the -win32 ones have no std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(okulon_mingw_prefix i686-w64-mingw32)
set(CMAKE_C_COMPILER ${okulon_mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${okulon_mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${okulon_mingw_prefix}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${okulon_mingw_prefix})
# A Qt built for this target (scripts/build-windows.sh makes one): found as
# its own root, as Qt's toolchain file does it.
if(OKULON_WINDOWS_QT)
  list(PREPEND CMAKE_PREFIX_PATH "${OKULON_WINDOWS_QT}")
  list(PREPEND CMAKE_FIND_ROOT_PATH "${OKULON_WINDOWS_QT}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Programs that need no DLL of the compiler next to them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Every processor Windows 8 and later runs on has SSE2; the engine's kernels
# use it, and SSE arithmetic (not the x87's extended precision) gives the
# same floating-point results as the 64-bit build. 32-bit Windows keeps the
# stack aligned to only 4 bytes, so GCC's aligned moves of spilled vectors
# could fault: the assembler makes every vector move an unaligned one.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -Wa,-muse-unaligned-vector-move")
