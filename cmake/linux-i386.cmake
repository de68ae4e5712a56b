# 32-bit x86 Linux: the portable core and its tests built with the host's gcc in 32-bit mode
# (package g++-multilib) and linked statically, so that they run directly where the kernel runs
# 32-bit programs and under qemu-i386-static (package qemu-user-static) where it cannot
# (cmake/i386-runner.cmake finds out). The product is a 32-bit program; here every size
# computation of the core runs with a 32-bit size_t as it does there.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i386)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# With SSE2, as the product (cmake/mingw-i686.cmake): the same vector code and SSE arithmetic.
set(CMAKE_C_FLAGS_INIT "-m32 -msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-m32 -msse2 -mfpmath=sse")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -static")

