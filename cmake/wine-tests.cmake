# Tests of a Windows build, run under the Wine loader of its architecture on the X display in
# DISPLAY (scripts/test.sh starts a private Xvfb and exports it): the i686 product under the
# 32-bit Wine, the x86_64 build under wine64. This is the one place that chooses the loader; every
# test gets it as WALLVANE_WINE, with the program as WALLVANE_EXE, so that each script runs against
# whatever build it is given.
#
# All of them share one Wine prefix, <build>/wineprefix, set up once by the wine_prefix fixture
# (scripts/wine-prefix.sh: a virtual desktop "shell" of 1024x768 with a taskbar, both sides of
# WoW64 where the 32-bit Wine is installed), and hold the "wine" resource lock so that no two of
# them run at the same time. The end-to-end scripts carry the label "e2e".
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(_wallvane_default_wine /usr/lib/wine/wine64)
else()
  set(_wallvane_default_wine /usr/lib/wine/wine)
endif()
set(WALLVANE_WINE ${_wallvane_default_wine} CACHE FILEPATH "Wine loader of this build's programs")
set(WALLVANE_WINE64 /usr/lib/wine/wine64 CACHE FILEPATH "64-bit Wine loader")
set(WALLVANE_WINESERVER /usr/lib/wine/wineserver64 CACHE FILEPATH "Wine server")
set(WALLVANE_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
set(WALLVANE_ARTEFACTS "${CMAKE_BINARY_DIR}/artefacts")
file(MAKE_DIRECTORY "${WALLVANE_ARTEFACTS}")

# Whether the loader runs at all here: the 32-bit one needs its package (wine32:i386) and a
# kernel that executes 32-bit programs. Where it does not, every test of this file is reported
# as skipped with the reason (scripts/skip-test.sh), never run and never passed.
execute_process(COMMAND ${WALLVANE_WINE} --version
  RESULT_VARIABLE _wallvane_wine_status OUTPUT_VARIABLE _wallvane_wine_version
  ERROR_VARIABLE _wallvane_wine_error OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
set(_wallvane_wine_guard)
if(_wallvane_wine_status EQUAL 0)
  set(WALLVANE_WINE_RUNS 1 CACHE INTERNAL "The Wine loader of this build runs here")
  message(STATUS "Windows tests under ${WALLVANE_WINE} (${_wallvane_wine_version})")
else()
  set(WALLVANE_WINE_RUNS 0 CACHE INTERNAL "The Wine loader of this build runs here")
  string(STRIP "${_wallvane_wine_status} ${_wallvane_wine_error}" _wallvane_why)
  set(_wallvane_why "${WALLVANE_WINE} does not run here (${_wallvane_why})")
  message(STATUS "Windows tests skipped: ${_wallvane_why}")
  set(_wallvane_wine_guard bash "${CMAKE_SOURCE_DIR}/scripts/skip-test.sh" "${_wallvane_why}")
endif()

set(_wallvane_wine_env
  WINEPREFIX=${WALLVANE_WINEPREFIX}
  WINEDEBUG=-all
  WALLVANE_WINE=${WALLVANE_WINE}
  WINE64=${WALLVANE_WINE64}
  WINESERVER=${WALLVANE_WINESERVER})

add_test(NAME wine_prefix
  COMMAND ${_wallvane_wine_guard} bash "${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh" "${WALLVANE_WINEPREFIX}")
set_tests_properties(wine_prefix PROPERTIES
  FIXTURES_SETUP wineprefix
  RESOURCE_LOCK wine
  ENVIRONMENT "${_wallvane_wine_env}"
  SKIP_RETURN_CODE 77
  TIMEOUT 300)

if(TARGET win32_tests)
  add_test(NAME win32_tests COMMAND ${_wallvane_wine_guard} ${WALLVANE_WINE} $<TARGET_FILE:win32_tests>)
  set_tests_properties(win32_tests PROPERTIES
    FIXTURES_REQUIRED wineprefix
    RESOURCE_LOCK wine
    ENVIRONMENT "${_wallvane_wine_env}"
    SKIP_RETURN_CODE 77
    TIMEOUT 900)
endif()

# The fetcher against a local https server (python3, openssl), which the wrapper starts before the
# tests and ends after them.
if(TARGET fetcher_tests)
  add_test(NAME fetcher_tests
    COMMAND ${_wallvane_wine_guard} bash "${CMAKE_SOURCE_DIR}/tests/win32/net/run_with_server.sh"
            "${CMAKE_BINARY_DIR}/fetch-server" ${WALLVANE_WINE} $<TARGET_FILE:fetcher_tests>)
  set_tests_properties(fetcher_tests PROPERTIES
    FIXTURES_REQUIRED wineprefix
    RESOURCE_LOCK wine
    ENVIRONMENT "${_wallvane_wine_env}"
    SKIP_RETURN_CODE 77
    TIMEOUT 300)
endif()

# Every tests/e2e/NAME.sh is the test NAME, run with bash in the build folder; lib.sh is the
# functions they share, not a test.
wallvane_glob(_wallvane_e2e_scripts "tests/e2e/*.sh")
list(FILTER _wallvane_e2e_scripts EXCLUDE REGEX "/lib\\.sh$")
foreach(_script IN LISTS _wallvane_e2e_scripts)
  get_filename_component(_name "${_script}" NAME_WE)
  add_test(NAME ${_name} COMMAND ${_wallvane_wine_guard} bash "${_script}"
           WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
  set_tests_properties(${_name} PROPERTIES
    FIXTURES_REQUIRED wineprefix
    RESOURCE_LOCK wine
    LABELS e2e
    SKIP_RETURN_CODE 77
    TIMEOUT 600
    ENVIRONMENT
      "${_wallvane_wine_env};WALLVANE_EXE=${CMAKE_BINARY_DIR}/Wallvane.exe;WALLVANE_BUILD=${CMAKE_BINARY_DIR};WALLVANE_SOURCE=${CMAKE_SOURCE_DIR};WALLVANE_ARTEFACTS=${WALLVANE_ARTEFACTS};WALLVANE_VERSION=${PROJECT_VERSION};WALLVANE_MSI_ARCH=${WALLVANE_MSI_ARCH}")
endforeach()

# long_run drives five hundred changes through the tray menu: several minutes.
if(TEST long_run)
  set_tests_properties(long_run PROPERTIES TIMEOUT 1500)
endif()
