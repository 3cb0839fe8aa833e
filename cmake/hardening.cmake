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

# Called for each program after add_executable: drops the .comment section
# from the linked file, where the hardening applies and objcopy is there.
function(gwt_harden_program target)
  if(GWT_HARDENED AND CMAKE_OBJCOPY)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
endfunction()
