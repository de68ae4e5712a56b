# expat, the XML parser of the picture feeds: Debian's package natively. Debian ships no mingw
# build of it nor a 32-bit one beside the 64-bit system's, and the fuzz configuration wants it
# instrumented, so for those cmake/build-expat.sh builds Debian's own source once into
# WALLVANE_DEPS_DIR/expat-<arch> (here, at configure time, when missing). Gives the target
# wallvane::expat.
add_library(wallvane_expat INTERFACE)
add_library(wallvane::expat ALIAS wallvane_expat)
if(WIN32 OR WALLVANE_FUZZ OR CMAKE_SYSTEM_PROCESSOR STREQUAL "i386")
  include(${CMAKE_CURRENT_LIST_DIR}/deps-library.cmake)
  wallvane_build_from_source(expat _wallvane_expat_prefix)
  target_include_directories(wallvane_expat SYSTEM INTERFACE "${_wallvane_expat_prefix}/include")
  if(WIN32)
    target_compile_definitions(wallvane_expat INTERFACE XML_STATIC)
  endif()
  target_link_libraries(wallvane_expat INTERFACE "${_wallvane_expat_prefix}/lib/libexpat.a")
else()
  find_package(EXPAT REQUIRED)
  target_link_libraries(wallvane_expat INTERFACE EXPAT::EXPAT)
endif()
