# 32-bit Windows build: the product.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(WALLVANE_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# The product's own code uses SSE2 (every x86 processor since 2003 has it, Windows 8 and later
# require it; see README.md): vector code in the resampler and SSE arithmetic instead of the x87
# unit for floating point. Windows keeps a 32-bit program's stack aligned to 4 bytes only, so
# functions that keep 16-byte vectors on the stack realign it (a thread's or callback's entry
# included).
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
