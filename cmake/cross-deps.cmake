# Dependencies of the cross-built configurations (the Windows builds, and the 32-bit Linux build of
# the core's tests).
#
# libjpeg: Debian ships no mingw build of it, nor a 32-bit one next to the 64-bit system's, so
# cmake/build-libjpeg.sh cross-builds Debian's own source once per machine into
# WALLVANE_DEPS_DIR/libjpeg-<processor> (done here at configure time when missing).
set(WALLVANE_DEPS_DIR "${CMAKE_SOURCE_DIR}/build/deps" CACHE PATH
    "Cache of the cross-built third-party libraries")
set(_wallvane_jpeg_prefix "${WALLVANE_DEPS_DIR}/libjpeg-${CMAKE_SYSTEM_PROCESSOR}")
set(JPEG_INCLUDE_DIR "${_wallvane_jpeg_prefix}/include" CACHE PATH "libjpeg headers")
set(JPEG_LIBRARY "${_wallvane_jpeg_prefix}/lib/libjpeg.a" CACHE FILEPATH "libjpeg static library")

if(NOT EXISTS "${_wallvane_jpeg_prefix}/.complete")
  message(STATUS "Cross-building libjpeg for ${CMAKE_SYSTEM_PROCESSOR} into ${_wallvane_jpeg_prefix}")
  execute_process(
    COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/build-libjpeg.sh" ${CMAKE_SYSTEM_PROCESSOR}
            "${WALLVANE_DEPS_DIR}"
    RESULT_VARIABLE _wallvane_jpeg_result)
  if(NOT _wallvane_jpeg_result EQUAL 0)
    message(FATAL_ERROR "cross-building libjpeg failed (${_wallvane_jpeg_result})")
  endif()
endif()

# GoogleTest: compiled from Debian's sources (package googletest) with the same compiler, inside
# this build, so its objects match the code under test.
set(WALLVANE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
if(NOT EXISTS "${WALLVANE_GTEST_SOURCE}/CMakeLists.txt")
  message(FATAL_ERROR "GoogleTest sources not found in ${WALLVANE_GTEST_SOURCE} (package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory("${WALLVANE_GTEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
foreach(_wallvane_gtest_target gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${_wallvane_gtest_target})
    add_library(GTest::${_wallvane_gtest_target} ALIAS ${_wallvane_gtest_target})
  endif()
endforeach()
