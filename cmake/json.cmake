# JSON output (nodeinfo, vesk --json) through nlohmann/json, header-only
# (Debian nlohmann-json3-dev).  One target, gwt_json, for every build.
#
# The cross build searches only the mingw tree, and the build machine's
# /usr/include must not be on its include path (a header that mingw lacks
# would be taken from glibc's): the library's own header folder is copied
# into the build tree instead.
if(CMAKE_CROSSCOMPILING)
  find_path(GWT_JSON_INCLUDE_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
            NO_DEFAULT_PATH)
  if(NOT GWT_JSON_INCLUDE_DIR)
    message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev")
  endif()
  file(COPY ${GWT_JSON_INCLUDE_DIR}/nlohmann DESTINATION ${PROJECT_BINARY_DIR}/deps/json)
  add_library(gwt_json INTERFACE)
  target_include_directories(gwt_json SYSTEM INTERFACE ${PROJECT_BINARY_DIR}/deps/json)
else()
  find_package(nlohmann_json 3 REQUIRED)
  add_library(gwt_json INTERFACE)
  target_link_libraries(gwt_json INTERFACE nlohmann_json::nlohmann_json)
endif()
