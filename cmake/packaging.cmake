# The Debian package: `cpack -G DEB` in a build directory makes
# gateway-tools_<version>_<arch>.deb from what `cmake --install` puts
# under /usr: the four programs, their man pages, the README, the
# copyright file, the changelog and the sample gateway; and lintian's
# overrides for the tools' fixed texts.

set(GWT_PACKAGE_NAME gateway-tools)

# Windows has a zip instead.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/packaging-windows.cmake)
  return()
endif()

# Debian keeps a package's documents in /usr/share/doc/<package>, while
# GNUInstallDirs names the directory after the project (gateway_tools).
# A DOCDIR given on the cmake command line is kept.
if("$CACHE{CMAKE_INSTALL_DOCDIR}" STREQUAL "")
  set(CMAKE_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/${GWT_PACKAGE_NAME}")
  GNUInstallDirs_get_absolute_install_dir(CMAKE_INSTALL_FULL_DOCDIR CMAKE_INSTALL_DOCDIR DOCDIR)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# What Debian asks of every package's documents, from package/: the
# machine-readable copyright file and the changelog, compressed with
# gzip -9n like the man pages (the same bytes on every build); and the
# sample gateway of samples/ as examples/gateway.
install(FILES ${PROJECT_SOURCE_DIR}/package/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
find_program(GWT_GZIP gzip)
mark_as_advanced(GWT_GZIP)
if(GWT_GZIP)
  set(gwt_changelog ${PROJECT_BINARY_DIR}/package/changelog.gz)
  add_custom_command(
    OUTPUT ${gwt_changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/package
    COMMAND ${GWT_GZIP} -9nc ${PROJECT_SOURCE_DIR}/package/changelog > ${gwt_changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/package/changelog
    COMMENT "Compressing the changelog")
  add_custom_target(changelog ALL DEPENDS ${gwt_changelog})
  install(FILES ${gwt_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${PROJECT_SOURCE_DIR}/package/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/samples/gateway
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# lintian's overrides, with the reason for each, go into the package only.
install(FILES ${PROJECT_SOURCE_DIR}/package/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME ${GWT_PACKAGE_NAME}
        COMPONENT package_only EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
# One package of everything that is installed, the package-only files too.
set(CPACK_COMPONENTS_ALL Unspecified package_only)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PACKAGE_NAME ${GWT_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Gateway tools developers <dev@gateway.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The control file's extended description; the summary above is its first
# line.
set(CPACK_PACKAGE_DESCRIPTION "\
nodechk tells whether FidoNet addresses are listed in the compiled\n\
nodelist index NODELIST.NLX, mknlx compiles FidoNet nodelists into that\n\
index, nodeinfo shows who a node is and how mail reaches it (its nodelist\n\
entry, internet addresses and route, as text or JSON), and vesk lists the\n\
jobs waiting in a UUCP spool directory with the DOS names, sizes and\n\
commands of their files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Directories 0755 whatever the umask of the one who packages.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Depends comes from dpkg-shlibdeps (package dpkg-dev, which needs `file`
# as well) where it runs; otherwise it names the libraries the programs
# link against or load, at the versions dpkg-shlibdeps gives for them on
# Debian 12.
find_program(GWT_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(GWT_FILE file)
mark_as_advanced(GWT_DPKG_SHLIBDEPS GWT_FILE)
set(gwt_shlibdeps_works FALSE)
if(GWT_DPKG_SHLIBDEPS AND GWT_FILE)
  execute_process(COMMAND ${GWT_DPKG_SHLIBDEPS} --version
    RESULT_VARIABLE gwt_shlibdeps_status OUTPUT_QUIET ERROR_QUIET)
  if(gwt_shlibdeps_status EQUAL 0)
    set(gwt_shlibdeps_works TRUE)
  endif()
endif()
if(gwt_shlibdeps_works)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # mknlx and nodeinfo open libarchive when they meet a packed list, so
  # dpkg-shlibdeps does not see it; what it finds is added to this.
  if(GWT_ARCHIVES)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libarchive13 (>= 3.0.4)")
  endif()
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  # The C++ run time is a dependency only when it is not linked in.
  set(gwt_depends "libc6 (>= 2.36)")
  if(GWT_ARCHIVES)
    string(PREPEND gwt_depends "libarchive13 (>= 3.0.4), ")
  endif()
  if(NOT GWT_STATIC_CXX_RUNTIME_APPLIES)
    string(APPEND gwt_depends ", libgcc-s1 (>= 3.0), libstdc++6 (>= 11)")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${gwt_depends}")
endif()

include(CPack)

if(GWT_TESTS)
  # Packages the built tree into a scratch directory and checks what the
  # package holds; the script refuses to run before the programs are built.
  # cpack builds nothing under Ninja.  Under a Makefile generator it first
  # runs `make preinstall`, a no-op after a full build; RUN_SERIAL keeps
  # even a stale tree from being rebuilt while other tests run programs.
  add_test(NAME debian_package_contents
           COMMAND ${PROJECT_SOURCE_DIR}/tools/check-package.sh ${PROJECT_BINARY_DIR}
                   $<TARGET_FILE:nodechk> $<TARGET_FILE:vesk> $<TARGET_FILE:mknlx>
                   $<TARGET_FILE:nodeinfo>)
  set_tests_properties(debian_package_contents PROPERTIES
    ENVIRONMENT "CPACK=${CMAKE_CPACK_COMMAND}"
    RUN_SERIAL TRUE)
endif()
