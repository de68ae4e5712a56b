# How the 32-bit Linux test programs run on this machine, found out once at configure time by
# running a small static 32-bit program: directly where the kernel runs 32-bit programs, under
# qemu-i386-static where it does not ("Exec format error"), and not at all where neither works;
# then every test of the configuration is reported as skipped with the reason
# (scripts/skip-test.sh), never run and never passed. Sets WALLVANE_I386_RUNNER to native, qemu
# or none, and the emulator that ctest puts before each test program.
set(_wallvane_probe "${CMAKE_BINARY_DIR}/i386-probe")
file(WRITE "${_wallvane_probe}/probe.c" "int main(void) { return 0; }\n")
try_compile(_wallvane_probe_built "${_wallvane_probe}/build"
  SOURCES "${_wallvane_probe}/probe.c"
  COPY_FILE "${_wallvane_probe}/probe"
  OUTPUT_VARIABLE _wallvane_probe_output)
if(NOT _wallvane_probe_built)
  message(FATAL_ERROR "Could not build a 32-bit program (is g++-multilib installed?):\n"
                      "${_wallvane_probe_output}")
endif()

execute_process(COMMAND "${_wallvane_probe}/probe" RESULT_VARIABLE _wallvane_native
  OUTPUT_QUIET ERROR_QUIET)
set(CMAKE_CROSSCOMPILING_EMULATOR "")
if(_wallvane_native EQUAL 0)
  set(WALLVANE_I386_RUNNER native)
  message(STATUS "32-bit programs run directly on this kernel")
else()
  find_program(WALLVANE_QEMU_I386 qemu-i386-static)
  set(_wallvane_emulated 1)
  if(WALLVANE_QEMU_I386)
    execute_process(COMMAND "${WALLVANE_QEMU_I386}" "${_wallvane_probe}/probe"
      RESULT_VARIABLE _wallvane_emulated OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(_wallvane_emulated EQUAL 0)
    set(WALLVANE_I386_RUNNER qemu)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${WALLVANE_QEMU_I386}")
    message(STATUS "32-bit programs run under ${WALLVANE_QEMU_I386} (the kernel: ${_wallvane_native})")
  else()
    set(WALLVANE_I386_RUNNER none)
    set(CMAKE_CROSSCOMPILING_EMULATOR bash "${CMAKE_SOURCE_DIR}/scripts/skip-test.sh"
      "32-bit programs cannot run on this machine: the kernel answers \"${_wallvane_native}\" and qemu-i386-static is missing or fails")
    message(STATUS "32-bit programs cannot run here: their tests are skipped")
  endif()
endif()
set(WALLVANE_I386_RUNNER ${WALLVANE_I386_RUNNER} CACHE INTERNAL "How the 32-bit test programs run")
