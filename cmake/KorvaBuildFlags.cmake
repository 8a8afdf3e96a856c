# Compiler flags shared by every target.
#
# The math of the engine is pinned bit for bit, so floating point contraction, fast-math and
# host-specific instruction sets are off everywhere.

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithAsserts CACHE STRING "Build type" FORCE)
endif()
set(CMAKE_CXX_FLAGS_RELWITHASSERTS "-O2" CACHE STRING "Optimised build that keeps assertions")
set(CMAKE_C_FLAGS_RELWITHASSERTS "-O2" CACHE STRING "Optimised build that keeps assertions")
set(CMAKE_EXE_LINKER_FLAGS_RELWITHASSERTS "" CACHE STRING "")
set(CMAKE_SHARED_LINKER_FLAGS_RELWITHASSERTS "" CACHE STRING "")

# Every build treats warnings as errors, as CI always has: a warning that appears in a
# developer's tree fails there first. (A newer compiler's new warning can be let through for one
# build with CMAKE_CXX_FLAGS=-Wno-error=<name>.)
add_compile_options(-Wall -Wextra -Werror -ffp-contract=off -fno-fast-math)

# ccache with the source root as its base directory, whatever the caller's environment: the
# compiler then sees paths relative to the build folder, so checkouts of the same tree in
# different folders share their compilations, and __FILE__ (the file text of log messages)
# reads "../src/<area>/File.cpp" in every checkout. Each build logs its own hits and misses to
# ccache-stats.log in the build folder (`CCACHE_STATSLOG=<build>/ccache-stats.log ccache
# --show-log-stats`); the cache itself is shared by every checkout on the machine. -Werror is left
# out of the hash since it changes no object (and, on in every build, a compile that warns fails
# and is not stored).
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(korva_ccache ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
                   CCACHE_STATSLOG=${CMAKE_BINARY_DIR}/ccache-stats.log
                   CCACHE_IGNOREOPTIONS=-Werror ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${korva_ccache})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${korva_ccache})
endif()

set(KORVA_SANITIZE "" CACHE STRING "Sanitizer build: address, thread, undefined or fuzzer")
if(KORVA_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address)
  # ASan keeps its own SIGSEGV handler (Mono installs one that would swallow the report) and
  # checks no leaks (the runtime and the class registry keep what they allocate until exit).
  set(KORVA_TEST_ENVIRONMENT "ASAN_OPTIONS=allow_user_segv_handler=0:detect_leaks=0")
elseif(KORVA_SANITIZE STREQUAL "thread")
  # The sanitizer does not model stand-alone fences (GCC warns of each); where the code has them
  # (the loading thread's hand-over) a semaphore it does see orders the two threads as well.
  add_compile_options(-fsanitize=thread -Wno-tsan)
  add_link_options(-fsanitize=thread)
  set(KORVA_TEST_ENVIRONMENT
      "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/ThreadSanitizerSuppressions.txt")
elseif(KORVA_SANITIZE STREQUAL "undefined")
  # Out-of-range float to integer conversions are undefined too, but not part of the group.
  add_compile_options(-fsanitize=undefined,float-cast-overflow -fno-sanitize-recover=all)
  add_link_options(-fsanitize=undefined,float-cast-overflow)
  # A finding stops the process (nothing is recovered from) and prints the stack it came from.
  set(KORVA_TEST_ENVIRONMENT "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
elseif(KORVA_SANITIZE STREQUAL "fuzzer")
  # libFuzzer targets (tools/fuzz): coverage for the fuzzer, with ASan and UBSan; clang only.
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KORVA_SANITIZE=fuzzer needs clang (CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(NOT KORVA_SANITIZE STREQUAL "")
  message(FATAL_ERROR
          "KORVA_SANITIZE must be address, thread, undefined or fuzzer, not '${KORVA_SANITIZE}'")
endif()
if(KORVA_SANITIZE)
  add_compile_definitions(KORVA_SANITIZE_${KORVA_SANITIZE}=1)
endif()

# The sanitizer's options for every test (KORVA_TEST_ENVIRONMENT: NAME=OPTIONS entries). ctest
# reads this file before any test folder, so every test of the build, and every run that lists a
# test binary's cases, inherits them; options already in the caller's environment come last and
# win.
if(KORVA_TEST_ENVIRONMENT)
  set(korva_test_environment_script "")
  foreach(entry ${KORVA_TEST_ENVIRONMENT})
    string(REGEX MATCH "^[A-Z_]+" name "${entry}")
    string(LENGTH "${name}=" prefix)
    string(SUBSTRING "${entry}" ${prefix} -1 options)
    string(APPEND korva_test_environment_script
           "set(ENV{${name}} \"${options}:\$ENV{${name}}\")\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/SanitizerTestEnvironment.cmake "${korva_test_environment_script}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
               ${CMAKE_BINARY_DIR}/SanitizerTestEnvironment.cmake)
endif()
