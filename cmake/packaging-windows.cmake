# The zip for Windows users: `cpack -G ZIP` in the windows build makes
# gateway-tools-<version>-windows-x64.zip, one folder of that name with
# the four programs (statically linked: they need no DLL beyond Windows'
# own), README.txt and LICENSE.txt, the man pages as text in man\, and in
# examples\ the sample gateway and weekly.bat, the weekly routine for Task
# Scheduler.  The text files have CR LF line ends (tools/windows-text.sh).
# Included by packaging.cmake.
file(GLOB gwt_man_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.1)
set(gwt_windows_text ${PROJECT_BINARY_DIR}/windows-text)
set(gwt_man_texts)
foreach(page IN LISTS gwt_man_sources)
  get_filename_component(name ${page} NAME_WE)
  list(APPEND gwt_man_texts ${gwt_windows_text}/man/${name}.txt)
endforeach()
set(gwt_windows_files ${gwt_windows_text}/README.txt ${gwt_windows_text}/LICENSE.txt
                      ${gwt_windows_text}/examples/weekly.bat)
add_custom_command(
  OUTPUT ${gwt_windows_files} ${gwt_man_texts}
  COMMAND ${PROJECT_SOURCE_DIR}/tools/windows-text.sh ${gwt_windows_text} ${PROJECT_SOURCE_DIR}
          ${gwt_man_sources}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/windows-text.sh ${PROJECT_SOURCE_DIR}/README.md
          ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/package/windows/weekly.bat
          ${gwt_man_sources}
  COMMENT "Making the Windows zip's text files (CR LF)"
  VERBATIM)
add_custom_target(windows_text ALL DEPENDS ${gwt_windows_files} ${gwt_man_texts})
install(FILES ${gwt_windows_text}/README.txt ${gwt_windows_text}/LICENSE.txt DESTINATION .)
install(FILES ${gwt_man_texts} DESTINATION man)
install(FILES ${gwt_windows_text}/examples/weekly.bat DESTINATION examples)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/samples/gateway DESTINATION examples)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${GWT_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_SYSTEM_NAME windows-x64)
set(CPACK_STRIP_FILES ON)
include(CPack)

if(GWT_TESTS)
  # Packages the built tree into a scratch directory, checks the zip's
  # files, and runs its weekly.bat under Wine (tools/wine-run.sh, which
  # check-zip.sh calls itself).
  add_test(NAME windows_zip_contents
           COMMAND ${PROJECT_SOURCE_DIR}/tools/check-zip.sh ${PROJECT_BINARY_DIR}
                   $<TARGET_FILE:nodechk> $<TARGET_FILE:vesk> $<TARGET_FILE:mknlx>
                   $<TARGET_FILE:nodeinfo>)
  set_tests_properties(windows_zip_contents PROPERTIES
    ENVIRONMENT "CPACK=${CMAKE_CPACK_COMMAND};CMAKE=${CMAKE_COMMAND};WINE_RUN=${CMAKE_CROSSCOMPILING_EMULATOR}"
    RUN_SERIAL TRUE)
endif()
