# wallvane_build_from_source(LIBRARY PREFIX_VAR): runs cmake/build-LIBRARY.sh for this
# configuration, which builds a third-party library from Debian's source once into
# WALLVANE_DEPS_DIR/LIBRARY-<arch> (the Windows and native32 builds: cross-built for the
# processor; the fuzz build: compiled with its compiler and flags), and sets PREFIX_VAR to that
# folder. The script returns at once when its build is there already.
include_guard(GLOBAL)
set(WALLVANE_DEPS_DIR "${CMAKE_SOURCE_DIR}/build/deps" CACHE PATH
    "Cache of the third-party libraries built from source")
function(wallvane_build_from_source library prefix_var)
  if(WIN32 OR CMAKE_SYSTEM_PROCESSOR STREQUAL "i386")
    set(args ${CMAKE_SYSTEM_PROCESSOR} "${WALLVANE_DEPS_DIR}")
    set(prefix "${WALLVANE_DEPS_DIR}/${library}-${CMAKE_SYSTEM_PROCESSOR}")
  else()
    set(args fuzz "${WALLVANE_DEPS_DIR}" "${CMAKE_C_COMPILER}" "${CMAKE_C_FLAGS}")
    set(prefix "${WALLVANE_DEPS_DIR}/${library}-fuzz")
  endif()
  execute_process(
    COMMAND bash "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/build-${library}.sh" ${args}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "building ${library} failed (${result})")
  endif()
  set(${prefix_var} "${prefix}" PARENT_SCOPE)
endfunction()
