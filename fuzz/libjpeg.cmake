# libjpeg for the fuzz configuration: built from source with this build's compiler and flags
# (cmake/build-libjpeg.sh, at configure time when missing) and used in place of the system's, so
# that the JPEG decoder is fuzzed with the library instrumented. Included before find_package(JPEG).
set(WALLVANE_DEPS_DIR "${CMAKE_SOURCE_DIR}/build/deps" CACHE PATH
    "Cache of the third-party libraries built from source")
set(_wallvane_fuzz_jpeg "${WALLVANE_DEPS_DIR}/libjpeg-fuzz")
execute_process(
  COMMAND bash "${CMAKE_SOURCE_DIR}/cmake/build-libjpeg.sh" fuzz "${WALLVANE_DEPS_DIR}"
          "${CMAKE_C_COMPILER}" "${CMAKE_C_FLAGS}"
  RESULT_VARIABLE _wallvane_fuzz_jpeg_result)
if(NOT _wallvane_fuzz_jpeg_result EQUAL 0)
  message(FATAL_ERROR "building the instrumented libjpeg failed (${_wallvane_fuzz_jpeg_result})")
endif()
set(JPEG_INCLUDE_DIR "${_wallvane_fuzz_jpeg}/include" CACHE PATH "libjpeg headers" FORCE)
# FindJPEG's imported target takes the release library.
set(JPEG_LIBRARY "${_wallvane_fuzz_jpeg}/lib/libjpeg.a" CACHE FILEPATH "libjpeg library" FORCE)
set(JPEG_LIBRARY_RELEASE "${_wallvane_fuzz_jpeg}/lib/libjpeg.a" CACHE FILEPATH "libjpeg library" FORCE)
