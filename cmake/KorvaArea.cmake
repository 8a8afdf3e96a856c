# Helpers that keep every engine area, its tests and its benchmarks declared the same way.
#
# korva_area(<name> [DEPS area...] [LIBS lib...] [PKG pkg-config-module...])
#   Builds src/<name>/*.cpp into the static library korva_<name>. DEPS names other areas; an
#   area may include headers only of itself and of the areas it depends on (checked by the
#   area-includes test). LIBS are further link libraries, PKG pkg-config modules.
#
# korva_area_tests(<name> [DEPS area...] [LIBS lib...])
#   Builds tests/<name>/*.cpp into one GoogleTest binary, korva_<name>_tests, linked with the
#   area itself and the test kit, and registers its tests with ctest.
#
# korva_benchmark(<name> SOURCES file... [DEPS area...] [LIBS lib...])
#   A Google Benchmark binary, built only by `make bench`.
#
# korva_jumbo(<target>)
#   Compiles the target's sources KORVA_JUMBO_SIZE at a time as one translation unit (done for
#   every area and test binary above; call it for other targets with several sources).

set_property(GLOBAL PROPERTY KORVA_AREAS "")

function(korva_area name)
  cmake_parse_arguments(A "" "" "DEPS;LIBS;PKG" ${ARGN})
  # The area's folder is src/<name>, or src/<wing>/<name> for an area of a wing (the SDK's
  # areas under src/sdk/); its headers are included as "<name>/..." either way.
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*/*.cpp)
  # A program's main() belongs to its executable, not to the area library.
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(target korva_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${CMAKE_SOURCE_DIR}/src)
  get_filename_component(parent ${folder} DIRECTORY)
  if(NOT parent STREQUAL "${CMAKE_SOURCE_DIR}/src")
    target_include_directories(${target} ${scope} ${parent})
  endif()
  foreach(dep ${A_DEPS})
    target_link_libraries(${target} ${scope} korva_${dep})
  endforeach()
  foreach(pkg ${A_PKG})
    string(MAKE_C_IDENTIFIER ${pkg} id)
    pkg_check_modules(KORVA_PKG_${id} REQUIRED IMPORTED_TARGET ${pkg})
    target_link_libraries(${target} ${scope} PkgConfig::KORVA_PKG_${id})
  endforeach()
  if(A_LIBS)
    target_link_libraries(${target} ${scope} ${A_LIBS})
  endif()
  if(sources)
    korva_jumbo(${target})
  endif()
  set_property(GLOBAL APPEND PROPERTY KORVA_AREAS ${name})
  set_property(GLOBAL PROPERTY KORVA_AREA_DEPS_${name} "${A_DEPS}")
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR}/src ${folder})
  set_property(GLOBAL PROPERTY KORVA_AREA_FOLDER_${name} "${relative}")
endfunction()

function(korva_area_tests name)
  cmake_parse_arguments(A "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target korva_${name}_tests)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE korva_${name} korva_testkit GTest::gtest GTest::gtest_main
                                          GTest::gmock)
  foreach(dep ${A_DEPS})
    target_link_libraries(${target} PRIVATE korva_${dep})
  endforeach()
  if(A_LIBS)
    target_link_libraries(${target} PRIVATE ${A_LIBS})
  endif()
  korva_jumbo(${target})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS ${name})
endfunction()

# Jumbo units. Most of a unit's compile time is the standard, GoogleTest and engine headers it
# parses, the same for every source of an area, so a few sources compiled as one unit cost about
# a third of compiling them one by one. Each jumbo unit is a generated file that includes its
# sources by their path from the source root (never an absolute path: ccache then hits across
# checkouts, and __FILE__ reads as it does for a single source). Sources with options of their
# own, generated sources, sources outside the checkout and sources marked
# SKIP_UNITY_BUILD_INCLUSION stay single units. Sources of one
# unit share its file scope: names at file scope, anonymous namespaces included, must not clash
# within an area (see docs/build-times.md). KORVA_JUMBO_SIZE=1 compiles every source on its own.
set(KORVA_JUMBO_SIZE 8 CACHE STRING "Sources compiled together as one jumbo unit (1: none)")

function(korva_jumbo target)
  if(KORVA_JUMBO_SIZE GREATER 1)
    # Deferred to the end of the folder, after its own target_sources and source properties.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL korva_jumbo_sources [[${target}]])")
  endif()
endfunction()

function(korva_jumbo_sources target)
  get_target_property(sources ${target} SOURCES)
  set(single "")
  set(batched "")
  foreach(source ${sources})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    string(FIND "${path}" "${CMAKE_SOURCE_DIR}/" in_checkout)
    string(FIND "${path}" "${CMAKE_BINARY_DIR}/" in_build)
    set(own_options "")
    foreach(property COMPILE_OPTIONS COMPILE_FLAGS COMPILE_DEFINITIONS INCLUDE_DIRECTORIES
                     GENERATED SKIP_UNITY_BUILD_INCLUSION)
      get_source_file_property(value ${path} ${property})
      if(value)
        set(own_options ${property})
      endif()
    endforeach()
    if(path MATCHES "\\.cpp$" AND in_checkout EQUAL 0 AND NOT in_build EQUAL 0
       AND NOT own_options)
      list(APPEND batched ${path})
    else()
      list(APPEND single ${source})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  # A source's unit is a hash of its path over a power-of-two number of units, so adding a
  # source recompiles only the unit it joins (the count doubles only as the target grows).
  math(EXPR wanted "(${count} + ${KORVA_JUMBO_SIZE} - 1) / ${KORVA_JUMBO_SIZE}")
  set(unit_count 1)
  while(unit_count LESS wanted)
    math(EXPR unit_count "${unit_count} * 2")
  endwhile()
  list(SORT batched)
  foreach(path ${batched})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
    string(MD5 hash "${relative}")
    string(SUBSTRING ${hash} 0 7 hash)
    math(EXPR index "0x${hash} % ${unit_count}")
    string(APPEND text_${index} "#include \"${relative}\"\n")
  endforeach()
  set(units "")
  math(EXPR last "${unit_count} - 1")
  foreach(index RANGE ${last})
    if(DEFINED text_${index})
      korva_write_jumbo_unit(${target} ${index} "${text_${index}}" units)
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${single} ${units})
endfunction()

function(korva_write_jumbo_unit target index text units_var)
  set(unit ${CMAKE_CURRENT_BINARY_DIR}/jumbo/${target}-${index}.cpp)
  # file(CONFIGURE) rewrites the file only when its text changes, so a configure run does not
  # make the unit recompile.
  file(CONFIGURE OUTPUT ${unit} CONTENT "// Generated by korva_jumbo: these sources compile as one unit.\n${text}" @ONLY)
  # The checkout comes last on the include path: it only finds the sources named above.
  set_source_files_properties(${unit} PROPERTIES COMPILE_OPTIONS "-idirafter;${CMAKE_SOURCE_DIR}")
  set(${units_var} ${${units_var}} ${unit} PARENT_SCOPE)
endfunction()

function(korva_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LIBS" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/bin)
  target_link_libraries(${name} PRIVATE benchmark::benchmark)
  foreach(dep ${A_DEPS})
    target_link_libraries(${name} PRIVATE korva_${dep})
  endforeach()
  if(A_LIBS)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
  endif()
  add_dependencies(benchmarks ${name})
endfunction()

# A benchmark that boots the whole engine as korva-testhost does and times the loops of managed
# bench assemblies (bench/support/ManagedBenchHost.h); ASSEMBLIES are the managed targets it
# loads, without their "managed_" prefix.
function(korva_managed_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;ASSEMBLIES" ${ARGN})
  korva_benchmark(${name}
                  SOURCES ${A_SOURCES} ${CMAKE_SOURCE_DIR}/bench/support/ManagedBenchHost.cpp
                          ${CMAKE_SOURCE_DIR}/bench/support/BenchLoopErrors.cpp
                          ${CMAKE_SOURCE_DIR}/tests/script/testhost/EngineTestHost.cpp
                  DEPS player)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/script/testhost
                             ${CMAKE_SOURCE_DIR}/bench/support)
  target_link_options(${name} PRIVATE -rdynamic)
  foreach(assembly ${A_ASSEMBLIES})
    add_dependencies(${name} managed_${assembly})
  endforeach()
  add_dependencies(${name} managed_KorvaTestHost korva-mkdata)
  target_compile_definitions(${name} PRIVATE KORVA_MANAGED_FOLDER="${CMAKE_BINARY_DIR}/managed"
                             KORVA_MKDATA_PROGRAM="$<TARGET_FILE:korva-mkdata>")
endfunction()

# A managed benchmark on a test level of its own: korva-mkdata writes the scene text LEVEL into a
# bundle beside the benchmark, whose folder the benchmark is given as the definition DEFINE.
# ASSEMBLIES as above; the level's scripts come from them.
function(korva_level_benchmark name)
  cmake_parse_arguments(A "" "LEVEL;DEFINE;COMMENT" "SOURCES;ASSEMBLIES" ${ARGN})
  korva_managed_benchmark(${name} SOURCES ${A_SOURCES} ASSEMBLIES ${A_ASSEMBLIES})
  set(bundle ${CMAKE_CURRENT_BINARY_DIR}/${name}-bundle)
  set(assemblies)
  foreach(assembly ${A_ASSEMBLIES})
    list(APPEND assemblies managed_${assembly} ${KORVA_MANAGED_DIR}/${assembly}.dll)
  endforeach()
  # Made again only when the tool, an assembly or a file beside the level (or the sample's
  # shaders and textures it reads) changed.
  get_filename_component(level_folder ${A_LEVEL} DIRECTORY)
  file(GLOB level_files CONFIGURE_DEPENDS ${level_folder}/*.txt ${CMAKE_SOURCE_DIR}/content/sample/*)
  add_custom_command(
    OUTPUT ${bundle}/Data/mainData
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${bundle}
    COMMAND korva-mkdata --managed ${KORVA_MANAGED_DIR} ${A_LEVEL} ${bundle}/Data
    DEPENDS korva-mkdata ${assemblies} ${A_LEVEL} ${level_files}
    COMMENT "${A_COMMENT}"
    VERBATIM)
  add_custom_target(${name}_data DEPENDS ${bundle}/Data/mainData)
  add_dependencies(${name} ${name}_data)
  target_compile_definitions(${name} PRIVATE ${A_DEFINE}="${bundle}")
endfunction()

# A managed benchmark on the whole game: the game's generated build list with the benchmark's
# own ASSEMBLY in it (and the scene texts APPEND after the game's), written into a bundle beside
# the benchmark, whose folder the benchmark is given as the definition DEFINE.
function(korva_game_benchmark name)
  cmake_parse_arguments(A "" "ASSEMBLY;DEFINE;COMMENT" "SOURCES;APPEND" ${ARGN})
  korva_managed_benchmark(${name} SOURCES ${A_SOURCES} ASSEMBLIES ${A_ASSEMBLY} Assembly-CSharp)
  set(bundle ${CMAKE_CURRENT_BINARY_DIR}/game-bundle)
  korva_game_bundle(${name}_bundle BUNDLE ${bundle} ASSEMBLIES ${A_ASSEMBLY}.dll APPEND ${A_APPEND}
    DEPENDS managed_${A_ASSEMBLY} ${KORVA_MANAGED_DIR}/${A_ASSEMBLY}.dll COMMENT "${A_COMMENT}")
  add_dependencies(${name} ${name}_bundle)
  target_compile_definitions(${name} PRIVATE ${A_DEFINE}="${bundle}")
endfunction()

# A benchmark that times the loops of managed bench assemblies on the script runtime alone,
# without the engine (bench/support/ScriptBenchRuntime.h); ASSEMBLIES as above.
function(korva_script_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;ASSEMBLIES" ${ARGN})
  korva_benchmark(${name}
                  SOURCES ${A_SOURCES} ${CMAKE_SOURCE_DIR}/bench/support/ScriptBenchRuntime.cpp
                          ${CMAKE_SOURCE_DIR}/bench/support/BenchLoopErrors.cpp
                  DEPS script ${A_DEPS} LIBS korva_testpaths)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench/support)
  foreach(assembly ${A_ASSEMBLIES})
    add_dependencies(${name} managed_${assembly})
  endforeach()
endfunction()

# Writes build/area-graph.txt: one line per area, "<area>: <areas it may include, itself first>".
function(korva_write_area_graph)
  get_property(areas GLOBAL PROPERTY KORVA_AREAS)
  set(text "")
  set(folders "")
  foreach(area ${areas})
    set(closure ${area})
    set(queue ${area})
    while(queue)
      list(POP_FRONT queue current)
      get_property(deps GLOBAL PROPERTY KORVA_AREA_DEPS_${current})
      foreach(dep ${deps})
        if(NOT dep IN_LIST closure)
          list(APPEND closure ${dep})
          list(APPEND queue ${dep})
        endif()
      endforeach()
    endwhile()
    list(JOIN closure " " joined)
    get_property(folder GLOBAL PROPERTY KORVA_AREA_FOLDER_${area})
    string(APPEND text "${area}: ${joined}\n")
    string(APPEND folders "${area} ${folder}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/area-graph.txt "${text}")
  # Where each area's folder is, relative to src/ (an area of a wing is not at src/<area>).
  file(WRITE ${CMAKE_BINARY_DIR}/area-folders.txt "${folders}")
endfunction()

# Joins the fragment files `<dir>/*.inc` (sorted by name, case-insensitive) into one generated
# header that includes each of them, so that a list several engineers add to is a folder of
# files rather than one shared file. The header is rewritten only when the set of fragments
# changes. `include_prefix` is how the fragments are named from the generated header.
function(korva_join_fragments dir include_prefix output)
  file(GLOB fragments CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.inc)
  list(SORT fragments CASE INSENSITIVE)
  file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${dir})
  set(content "// Generated from ${shown}/*.inc.\n")
  foreach(fragment ${fragments})
    string(APPEND content "#include \"${include_prefix}/${fragment}\"\n")
  endforeach()
  file(CONFIGURE OUTPUT ${output} CONTENT "${content}")
endfunction()
