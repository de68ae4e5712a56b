# expat, the XML parser of the picture feeds: Debian's package natively. Debian ships no mingw
# build of it nor a 32-bit one beside the 64-bit system's, and the fuzz configuration wants it
# instrumented, so for those cmake/build-expat.sh builds Debian's own source once into
# WALLVANE_DEPS_DIR/expat-<arch> (here, at configure time, when missing). Gives the target
# wallvane::expat.
add_library(wallvane_expat INTERFACE)
add_library(wallvane::expat ALIAS wallvane_expat)
if(WIN32 OR WALLVANE_FUZZ OR CMAKE_SYSTEM_PROCESSOR STREQUAL "i386")
  set(WALLVANE_DEPS_DIR "${CMAKE_SOURCE_DIR}/build/deps" CACHE PATH
      "Cache of the third-party libraries built from source")
  if(WIN32 OR CMAKE_SYSTEM_PROCESSOR STREQUAL "i386")
    set(_wallvane_expat_args ${CMAKE_SYSTEM_PROCESSOR} "${WALLVANE_DEPS_DIR}")
    set(_wallvane_expat_prefix "${WALLVANE_DEPS_DIR}/expat-${CMAKE_SYSTEM_PROCESSOR}")
  else()
    set(_wallvane_expat_args fuzz "${WALLVANE_DEPS_DIR}" "${CMAKE_C_COMPILER}" "${CMAKE_C_FLAGS}")
    set(_wallvane_expat_prefix "${WALLVANE_DEPS_DIR}/expat-fuzz")
  endif()
  # The script returns at once when its build is there already.
  execute_process(
    COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/build-expat.sh" ${_wallvane_expat_args}
    RESULT_VARIABLE _wallvane_expat_result)
  if(NOT _wallvane_expat_result EQUAL 0)
    message(FATAL_ERROR "building expat failed (${_wallvane_expat_result})")
  endif()
  target_include_directories(wallvane_expat SYSTEM INTERFACE "${_wallvane_expat_prefix}/include")
  if(WIN32)
    target_compile_definitions(wallvane_expat INTERFACE XML_STATIC)
  endif()
  target_link_libraries(wallvane_expat INTERFACE "${_wallvane_expat_prefix}/lib/libexpat.a")
else()
  find_package(EXPAT REQUIRED)
  target_link_libraries(wallvane_expat INTERFACE EXPAT::EXPAT)
endif()
