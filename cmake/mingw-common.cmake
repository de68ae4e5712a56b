# Shared part of the mingw-w64 toolchain files. The including file sets WALLVANE_MINGW_TRIPLE and
# CMAKE_SYSTEM_PROCESSOR first.
#
# The -posix compilers are used because the default -win32 thread model has no std::mutex, which
# GoogleTest needs. Everything is linked statically so the programs need no mingw runtime DLLs.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${WALLVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WALLVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${WALLVANE_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${WALLVANE_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "archiver")
set(CMAKE_RANLIB ${WALLVANE_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "ranlib")
set(CMAKE_OBJDUMP ${WALLVANE_MINGW_TRIPLE}-objdump CACHE FILEPATH "objdump")

set(CMAKE_FIND_ROOT_PATH /usr/${WALLVANE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
