# Cross build for Windows (x86_64) with Debian's mingw-w64 compilers. The
# -posix variants: the -win32 ones have no std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(okulon_mingw_prefix x86_64-w64-mingw32)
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
# GCC for Windows does not align the stack for 32-byte AVX values, and its
# aligned vector moves of spilled values can then fault: the assembler makes
# every vector move an unaligned one, which costs nothing on current processors.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
