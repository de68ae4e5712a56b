# libspng (with zlib), the PNG decoder: Debian's package natively. Debian ships no mingw build of
# it, and the fuzz configuration wants it instrumented, so for those cmake/build-libspng.sh builds
# Debian's own source once into WALLVANE_DEPS_DIR/libspng-<arch> (here, at configure time, when
# missing). Gives the target wallvane::spng, zlib included (the tests' PNG fixtures use it).
add_library(wallvane_spng INTERFACE)
add_library(wallvane::spng ALIAS wallvane_spng)
if(WIN32 OR WALLVANE_FUZZ OR CMAKE_SYSTEM_PROCESSOR STREQUAL "i386")
  include(${CMAKE_CURRENT_LIST_DIR}/deps-library.cmake)
  wallvane_build_from_source(libspng _wallvane_spng_prefix)
  target_include_directories(wallvane_spng SYSTEM INTERFACE "${_wallvane_spng_prefix}/include")
  target_compile_definitions(wallvane_spng INTERFACE SPNG_STATIC)
  target_link_libraries(wallvane_spng INTERFACE
    "${_wallvane_spng_prefix}/lib/libspng.a" "${_wallvane_spng_prefix}/lib/libz.a")
  if(NOT WIN32)
    target_link_libraries(wallvane_spng INTERFACE m)
  endif()
else()
  find_path(SPNG_INCLUDE_DIR spng.h REQUIRED)
  find_library(SPNG_LIBRARY spng REQUIRED)
  find_package(ZLIB REQUIRED)
  target_include_directories(wallvane_spng SYSTEM INTERFACE "${SPNG_INCLUDE_DIR}")
  target_link_libraries(wallvane_spng INTERFACE "${SPNG_LIBRARY}" ZLIB::ZLIB)
endif()
