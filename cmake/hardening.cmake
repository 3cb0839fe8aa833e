# Hardening of the programs, the protections Debian builds its packages
# with: _FORTIFY_SOURCE=2, the strong stack protector, position-independent
# executables, and a read-only GOT bound at start-up (RELRO, BIND_NOW).  The
# programs also leave out the .comment section (the compiler's name and
# version), which a package does not need.  Stripping is the package's
# (CPACK_STRIP_FILES in packaging.cmake).
#
# The one place for these flags.  They apply to GCC and Clang builds of ELF
# programs only: not to sanitizer or fuzzer builds, whose runtimes bring
# their own checks (and for which fortified calls hide faults), and not to
# Windows builds, whose linker takes none of these options.
option(GWT_HARDEN "Build the programs with the hardening flags of Debian packages" ON)

set(GWT_HARDENED FALSE)
if(GWT_HARDEN AND NOT GWT_SANITIZE AND NOT GWT_FUZZ AND NOT WIN32
   AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  set(GWT_HARDENED TRUE)
endif()

if(GWT_HARDENED)
  # Fortified calls need the optimiser; an unoptimised (Debug) build only
  # gets a warning from the C library for asking.
  add_compile_options(
    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
    -fstack-protector-strong)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()

# The programs carry their C++ run time (libstdc++ and libgcc) inside and
# link only the C library dynamically.  A batch file starts nodechk once
# per address, and the dynamic C++ start-up (loading libstdc++, binding its
# symbols now, running its initialisers) cost about as much as the whole
# lookup; with the run time inside, a one-lookup run starts like a C
# program.  Not for sanitizer or fuzzer builds, whose runtimes replace
# parts of the C++ run time.
option(GWT_STATIC_CXX_RUNTIME "Link the C++ run time into the programs" ON)

set(GWT_STATIC_CXX_RUNTIME_APPLIES FALSE)
if(GWT_STATIC_CXX_RUNTIME AND NOT GWT_SANITIZE AND NOT GWT_FUZZ AND NOT WIN32
   AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  set(GWT_STATIC_CXX_RUNTIME_APPLIES TRUE)
endif()

# Called for each program after add_executable: links the C++ run time in
# (see above) and drops the .comment section from the linked file, where
# the hardening applies and objcopy is there.
function(gwt_harden_program target)
  if(GWT_STATIC_CXX_RUNTIME_APPLIES)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  if(GWT_HARDENED AND CMAKE_OBJCOPY)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
endfunction()
