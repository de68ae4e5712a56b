# What a Windows user downloads, made by every Windows build from its Wallvane.exe:
#   Wallvane-<version>-<arch>.msi           the Windows Installer package (packaging/wallvane.wxs)
#   Wallvane-<version>-<arch>-portable.zip  Wallvane.exe and README.txt
# The win32 build's pair is the product; scripts/package.sh copies it to build/dist/.
find_program(WALLVANE_WIXL wixl REQUIRED)
find_program(WALLVANE_MSIBUILD msibuild REQUIRED)

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(WALLVANE_MSI_ARCH x64)
else()
  set(WALLVANE_MSI_ARCH x86)
endif()
set(WALLVANE_PACKAGE_STEM "Wallvane-${PROJECT_VERSION}-${WALLVANE_MSI_ARCH}")
set(WALLVANE_MSI "${CMAKE_BINARY_DIR}/${WALLVANE_PACKAGE_STEM}.msi")
set(WALLVANE_ZIP "${CMAKE_BINARY_DIR}/${WALLVANE_PACKAGE_STEM}-portable.zip")

add_custom_command(OUTPUT "${WALLVANE_MSI}"
  COMMAND bash "${CMAKE_SOURCE_DIR}/packaging/build-msi.sh" ${WALLVANE_MSI_ARCH}
          "$<TARGET_FILE:Wallvane>" "${PROJECT_VERSION}" "${WALLVANE_WEBSITE}" "${WALLVANE_MSI}"
  DEPENDS Wallvane "${CMAKE_SOURCE_DIR}/packaging/build-msi.sh"
          "${CMAKE_SOURCE_DIR}/packaging/wallvane.wxs" "${CMAKE_SOURCE_DIR}/src/res/wallvane.ico"
  COMMENT "Packaging ${WALLVANE_PACKAGE_STEM}.msi"
  VERBATIM)

# The read-me with Windows line ends, for Notepad.
set(_portable "${CMAKE_BINARY_DIR}/portable")
configure_file(packaging/README.txt "${_portable}/README.txt" @ONLY NEWLINE_STYLE CRLF)
add_custom_command(OUTPUT "${WALLVANE_ZIP}"
  COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:Wallvane>" "${_portable}/Wallvane.exe"
  COMMAND ${CMAKE_COMMAND} -E rm -f "${WALLVANE_ZIP}"
  COMMAND ${CMAKE_COMMAND} -E tar cf "${WALLVANE_ZIP}" --format=zip Wallvane.exe README.txt
  WORKING_DIRECTORY "${_portable}"
  DEPENDS Wallvane "${_portable}/README.txt"
  COMMENT "Packaging ${WALLVANE_PACKAGE_STEM}-portable.zip"
  VERBATIM)

add_custom_target(packages ALL DEPENDS "${WALLVANE_MSI}" "${WALLVANE_ZIP}")

# The package's tables and the zip's contents, read back with msitools and Python's zipfile.
add_test(NAME packages
  COMMAND bash "${CMAKE_SOURCE_DIR}/tests/packaging/packages.sh" "${WALLVANE_MSI}" "${WALLVANE_ZIP}"
          "$<TARGET_FILE:Wallvane>" ${WALLVANE_MSI_ARCH} "${PROJECT_VERSION}" "${WALLVANE_WEBSITE}")
