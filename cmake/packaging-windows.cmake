# The zip for Windows users: `cpack -G ZIP` in the windows build makes
# gateway-tools-<version>-windows-x64.zip, one folder with the four
# programs (statically linked: they need no DLL beyond Windows' own), the
# README and the LICENSE.  Included by packaging.cmake.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${GWT_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_SYSTEM_NAME windows-x64)
set(CPACK_STRIP_FILES ON)
include(CPack)

if(GWT_TESTS)
  # Packages the built tree into a scratch directory and checks the zip's
  # list of files.  Run by CMake itself, not under Wine.
  add_test(NAME windows_zip_contents
           COMMAND ${PROJECT_SOURCE_DIR}/tools/check-zip.sh ${PROJECT_BINARY_DIR}
                   $<TARGET_FILE:nodechk> $<TARGET_FILE:vesk> $<TARGET_FILE:mknlx>
                   $<TARGET_FILE:nodeinfo>)
  set_tests_properties(windows_zip_contents PROPERTIES
    ENVIRONMENT "CPACK=${CMAKE_CPACK_COMMAND};CMAKE=${CMAKE_COMMAND}"
    RUN_SERIAL TRUE)
endif()
