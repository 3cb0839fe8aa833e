# Cross build for 64-bit Windows with Debian's mingw-w64 compilers (package
# g++-mingw-w64-x86-64-posix).  The POSIX-threads variant of the compilers
# is the one whose C++ library has std::thread and std::mutex, which
# GoogleTest needs.  Tests run under Wine through tools/wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GWT_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GWT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GWT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${GWT_MINGW_TRIPLE}-windres)

# Libraries and headers come from the cross tree only; programs (the build
# tools) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${GWT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest runs every test program, and lists a test program's tests, through
# this wrapper around wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh)
