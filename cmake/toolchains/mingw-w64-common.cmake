# What both Windows cross builds share; the including file sets
# okulon_mingw_arch (x86_64 or i686) and okulon_mingw_flags first.
# The -posix compilers: the -win32 ones have no std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${okulon_mingw_arch})
set(okulon_mingw_prefix ${okulon_mingw_arch}-w64-mingw32)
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
# GCC for Windows does not align the stack for 32-byte AVX values (and 32-bit
# Windows keeps it aligned to only 4 bytes), so its aligned moves of spilled
# vectors could fault: the assembler makes every vector move an unaligned one,
# which costs nothing on current processors.
set(CMAKE_C_FLAGS_INIT "${okulon_mingw_flags} -Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "${okulon_mingw_flags} -Wa,-muse-unaligned-vector-move")
