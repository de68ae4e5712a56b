# Tests of the x86_64 Windows build, run under wine64 on the X display in DISPLAY (scripts/test.sh
# starts a private Xvfb and exports it).
#
# All of them share one Wine prefix, <build>/wineprefix, set up once by the wine_prefix fixture
# (scripts/wine-prefix.sh: a virtual desktop "shell" of 1024x768 with a taskbar), and hold the
# "wine" resource lock so that no two of them run at the same time.
set(WALLVANE_WINE64 /usr/lib/wine/wine64 CACHE FILEPATH "64-bit Wine loader")
set(WALLVANE_WINESERVER /usr/lib/wine/wineserver64 CACHE FILEPATH "64-bit Wine server")
set(WALLVANE_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
set(WALLVANE_ARTEFACTS "${CMAKE_BINARY_DIR}/artefacts")
file(MAKE_DIRECTORY "${WALLVANE_ARTEFACTS}")

set(_wallvane_wine_env
  WINEPREFIX=${WALLVANE_WINEPREFIX}
  WINEDEBUG=-all
  WINE64=${WALLVANE_WINE64}
  WINESERVER=${WALLVANE_WINESERVER})

add_test(NAME wine_prefix
  COMMAND bash "${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh" "${WALLVANE_WINEPREFIX}")
set_tests_properties(wine_prefix PROPERTIES
  FIXTURES_SETUP wineprefix
  RESOURCE_LOCK wine
  ENVIRONMENT "${_wallvane_wine_env}"
  TIMEOUT 300)

if(TARGET win32_tests)
  add_test(NAME win32_tests COMMAND ${WALLVANE_WINE64} $<TARGET_FILE:win32_tests>)
  set_tests_properties(win32_tests PROPERTIES
    FIXTURES_REQUIRED wineprefix
    RESOURCE_LOCK wine
    ENVIRONMENT "${_wallvane_wine_env}"
    TIMEOUT 900)
endif()

# Every tests/e2e/NAME.sh is the test NAME, run with bash in the build folder; lib.sh is the
# functions they share, not a test.
wallvane_glob(_wallvane_e2e_scripts "tests/e2e/*.sh")
list(FILTER _wallvane_e2e_scripts EXCLUDE REGEX "/lib\\.sh$")
foreach(_script IN LISTS _wallvane_e2e_scripts)
  get_filename_component(_name "${_script}" NAME_WE)
  add_test(NAME ${_name} COMMAND bash "${_script}" WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
  set_tests_properties(${_name} PROPERTIES
    FIXTURES_REQUIRED wineprefix
    RESOURCE_LOCK wine
    TIMEOUT 600
    ENVIRONMENT
      "${_wallvane_wine_env};WALLVANE_EXE=${CMAKE_BINARY_DIR}/Wallvane.exe;WALLVANE_BUILD=${CMAKE_BINARY_DIR};WALLVANE_SOURCE=${CMAKE_SOURCE_DIR};WALLVANE_ARTEFACTS=${WALLVANE_ARTEFACTS};WALLVANE_VERSION=${PROJECT_VERSION}")
endforeach()

# long_run drives five hundred changes through the tray menu: several minutes.
if(TEST long_run)
  set_tests_properties(long_run PROPERTIES TIMEOUT 1500)
endif()
