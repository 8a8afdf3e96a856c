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

set_property(GLOBAL PROPERTY KORVA_AREAS "")

function(korva_area name)
  cmake_parse_arguments(A "" "" "DEPS;LIBS;PKG" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp
                                      ${CMAKE_SOURCE_DIR}/src/${name}/*/*.cpp)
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
  set_property(GLOBAL APPEND PROPERTY KORVA_AREAS ${name})
  set_property(GLOBAL PROPERTY KORVA_AREA_DEPS_${name} "${A_DEPS}")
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
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS ${name})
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

# Writes build/area-graph.txt: one line per area, "<area>: <areas it may include, itself first>".
function(korva_write_area_graph)
  get_property(areas GLOBAL PROPERTY KORVA_AREAS)
  set(text "")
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
    string(APPEND text "${area}: ${joined}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/area-graph.txt "${text}")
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
