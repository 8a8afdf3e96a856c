# korva_managed_assembly(<Name> SOURCES file.cs... | ALL_SOURCES [SOURCE_DIRS dir...]
#                        [REFERENCES Name-or-system.dll...] [TARGET library|exe])
# Compiles C# with Debian's mcs into ${KORVA_MANAGED_DIR}/<Name>.dll (with .mdb debug info),
# as the custom target managed_<Name>. ALL_SOURCES takes every .cs file under the assembly's
# folder, so a new class is one new file and no shared list. REFERENCES are other assemblies of
# ours (by Name) or framework assemblies (ending in .dll). SOURCE_DIRS (with ALL_SOURCES) adds
# every .cs file under further folders, relative to this one: one assembly built from several
# script folders, as the game is. GENERATED adds C# files (absolute paths) that a custom command
# of the same folder writes. FOLDER_SOURCES adds C# files (absolute paths) that another script
# folder declared for this assembly (the platform services for the game's). With ALL_SOURCES, a test assembly under managed/tests/ also takes the
# benchmark loops at its mirrored path under managed/bench/ (korva_managed_bench_mirror).

find_program(MCS_PROGRAM mcs REQUIRED)
set(KORVA_MANAGED_DIR ${CMAKE_BINARY_DIR}/managed)

# Adds every folder below the current one that has a CMakeLists.txt (the wings of managed/). A
# folder without one is looked through, so a test folder that mirrors a script folder of no test
# assembly of its own (managed/tests/GameTests/PathGenerators) still brings in the assemblies
# below it; a folder with one adds its own subfolders.
function(korva_managed_subdirectories)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARGC GREATER 0)
    set(dir ${ARGV0})
  endif()
  file(GLOB subdirs LIST_DIRECTORIES true ${dir}/*)
  foreach(subdir ${subdirs})
    if(NOT IS_DIRECTORY ${subdir})
      continue()
    endif()
    if(EXISTS ${subdir}/CMakeLists.txt)
      add_subdirectory(${subdir})
    else()
      korva_managed_subdirectories(${subdir})
    endif()
  endforeach()
endfunction()

# The benchmark loops of a test assembly sit at the mirrored path under managed/bench/ (for
# managed/tests/GameTests/Units, managed/bench/GameTests/Units) and compile into the test
# assembly, whose test level the benchmark boots. Sets <out_var> to that folder relative to the
# current one, or to nothing.
function(korva_managed_bench_mirror out_var)
  set(tests_root ${CMAKE_SOURCE_DIR}/managed/tests)
  set(mirror "")
  string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${tests_root}/" at)
  if(at EQUAL 0)
    file(RELATIVE_PATH relative ${tests_root} ${CMAKE_CURRENT_SOURCE_DIR})
    set(bench ${CMAKE_SOURCE_DIR}/managed/bench/${relative})
    if(relative AND IS_DIRECTORY ${bench})
      file(RELATIVE_PATH mirror ${CMAKE_CURRENT_SOURCE_DIR} ${bench})
    endif()
  endif()
  set(${out_var} "${mirror}" PARENT_SCOPE)
endfunction()

# A test folder mirrors a script folder and may hold further test assemblies in subfolders of
# its own (managed/tests/GameTests/Units/Combat inside GameTests/Units). Drops from <sources_var>
# (paths relative to the current folder) every file under such a subfolder, whether it sits below
# the current folder or below its benchmark mirror <bench_loops>.
function(korva_managed_drop_nested sources_var bench_loops)
  set(kept "")
  foreach(src ${${sources_var}})
    set(rest ${src})
    set(at -1)
    if(bench_loops)
      string(FIND "${src}" "${bench_loops}/" at)
    endif()
    if(at EQUAL 0)
      string(LENGTH "${bench_loops}/" skip)
      string(SUBSTRING "${src}" ${skip} -1 rest)
    elseif(src MATCHES "^\\.\\./")
      # A further source folder (SOURCE_DIRS) outside this one.
      list(APPEND kept ${src})
      continue()
    endif()
    get_filename_component(dir ${rest} DIRECTORY)
    set(nested FALSE)
    while(dir)
      if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
        set(nested TRUE)
        break()
      endif()
      get_filename_component(dir ${dir} DIRECTORY)
    endwhile()
    if(NOT nested)
      list(APPEND kept ${src})
    endif()
  endforeach()
  set(${sources_var} "${kept}" PARENT_SCOPE)
endfunction()

# UNSAFE compiles the assembly with -unsafe: its sources may read through pointers.
function(korva_managed_assembly name)
  cmake_parse_arguments(A "ALL_SOURCES;UNSAFE" "TARGET" "SOURCES;REFERENCES;SOURCE_DIRS;GENERATED;FOLDER_SOURCES" ${ARGN})
  if(A_ALL_SOURCES)
    korva_managed_bench_mirror(bench_loops)
    list(APPEND A_SOURCE_DIRS ${bench_loops})
    set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cs)
    foreach(dir ${A_SOURCE_DIRS})
      list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cs)
    endforeach()
    file(GLOB_RECURSE A_SOURCES CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${globs})
    korva_managed_drop_nested(A_SOURCES "${bench_loops}")
    list(SORT A_SOURCES)
  endif()
  if(NOT A_TARGET)
    set(A_TARGET library)
  endif()
  set(suffix dll)
  if(A_TARGET STREQUAL "exe")
    set(suffix exe)
  endif()
  set(output ${KORVA_MANAGED_DIR}/${name}.${suffix})
  set(refs "")
  set(ref_deps "")
  foreach(ref ${A_REFERENCES})
    if(ref MATCHES "\\.dll$")
      list(APPEND refs -r:${ref})
    else()
      list(APPEND refs -r:${KORVA_MANAGED_DIR}/${ref}.dll)
      list(APPEND ref_deps ${KORVA_MANAGED_DIR}/${ref}.dll managed_${ref})
    endif()
  endforeach()
  set(sources ${A_FOLDER_SOURCES})
  foreach(src ${A_SOURCES})
    list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${src})
  endforeach()
  list(APPEND sources ${A_GENERATED})
  set(flags "")
  if(A_UNSAFE)
    set(flags -unsafe)
  endif()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVA_MANAGED_DIR}
    COMMAND ${MCS_PROGRAM} -nologo -warnaserror+ -debug -sdk:4.5 -target:${A_TARGET}
            ${flags} -out:${output} ${refs} ${sources}
    DEPENDS ${sources} ${ref_deps}
    COMMENT "Compiling managed assembly ${name}"
    VERBATIM)
  add_custom_target(managed_${name} ALL DEPENDS ${output})
  # Recorded for build/managed-graph.txt (korva_write_managed_graph).
  set(ours "")
  foreach(ref ${A_REFERENCES})
    if(NOT ref MATCHES "\\.dll$")
      list(APPEND ours ${ref})
    endif()
  endforeach()
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY KORVA_MANAGED_ASSEMBLIES ${name})
  set_property(GLOBAL PROPERTY KORVA_MANAGED_FOLDER_${name} ${folder})
  set_property(GLOBAL PROPERTY KORVA_MANAGED_REFS_${name} "${ours}")
endfunction()

# Writes build/managed-graph.txt: one line per managed assembly of ours, "<name> <folder from the
# source root>: <assemblies of ours it references>", read by the ManagedReferences test.
function(korva_write_managed_graph)
  get_property(assemblies GLOBAL PROPERTY KORVA_MANAGED_ASSEMBLIES)
  set(text "")
  foreach(name ${assemblies})
    get_property(folder GLOBAL PROPERTY KORVA_MANAGED_FOLDER_${name})
    get_property(refs GLOBAL PROPERTY KORVA_MANAGED_REFS_${name})
    list(JOIN refs " " joined)
    string(APPEND text "${name} ${folder}: ${joined}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/managed-graph.txt "${text}")
endfunction()

# korva_managed_tests(<Name> [REFERENCES ...] [HOST_ARGS ...] [SOURCE_DIRS ...] [BUNDLE description.txt]):
# an NUnit assembly of every .cs file under the folder (and the SOURCE_DIRS, relative to it), run by korva-testhost as one ctest test (one host
# process per assembly). HOST_ARGS go to the host before the managed folder (--no-bundle for the
# whole engine on empty levels). BUNDLE adds the test <Name>.Bundle: korva-mkdata writes a bundle
# from the description (relative to the folder), then the host boots it (--bundle) and runs the
# same assembly on it.
function(korva_managed_tests name)
  cmake_parse_arguments(A "" "BUNDLE;FIXTURE_NAMESPACE" "REFERENCES;HOST_ARGS;SOURCE_DIRS" ${ARGN})
  korva_managed_assembly(${name} ALL_SOURCES SOURCE_DIRS ${A_SOURCE_DIRS}
    REFERENCES KorvaEngine ${A_REFERENCES}
               /usr/lib/cli/nunit.framework-2.6.3/nunit.framework.dll)
  if(A_FIXTURE_NAMESPACE)
    # One host process per fixture (a file named after its fixture class, ending in "Tests"), so
    # that no one test runs long.
    file(GLOB fixture_sources RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*Tests.cs)
    foreach(source ${fixture_sources})
      string(REPLACE ".cs" "" fixture ${source})
      add_test(NAME ${name}.${fixture}
               COMMAND korva-testhost ${A_HOST_ARGS} ${KORVA_MANAGED_DIR} ${KORVA_MANAGED_DIR}/${name}.dll
                       -run=${A_FIXTURE_NAMESPACE}.${fixture})
      set_tests_properties(${name}.${fixture} PROPERTIES LABELS managed)
    endforeach()
  else()
    add_test(NAME ${name}
             COMMAND korva-testhost ${A_HOST_ARGS} ${KORVA_MANAGED_DIR} ${KORVA_MANAGED_DIR}/${name}.dll)
    set_tests_properties(${name} PROPERTIES LABELS managed)
  endif()
  if(A_BUNDLE)
    set(bundle ${CMAKE_CURRENT_BINARY_DIR}/${name}-bundle)
    add_test(NAME ${name}.Bundle
             COMMAND sh -c "rm -rf \"$2\" && \"$0\" --managed \"$3\" \"$1\" \"$2/Data\" && exec \"$4\" --bundle \"$2\" \"$3\" \"$3/$5.dll\""
                     $<TARGET_FILE:korva-mkdata> ${CMAKE_CURRENT_SOURCE_DIR}/${A_BUNDLE} ${bundle}
                     ${KORVA_MANAGED_DIR} $<TARGET_FILE:korva-testhost> ${name})
    set_tests_properties(${name}.Bundle PROPERTIES LABELS managed)
  endif()
endfunction()

# korva_shader_bundle_tests(<Name> SHADERS <folder> [REFERENCES ...]): an NUnit assembly of
# every .cs file under the folder run on a bundle of game shaders: the shaders the build wrote
# into <folder> (target scene_effect_shaders) and the test shaders the folder's test.shaders
# defines are copied beside its scene.txt, korva-mkdata writes the bundle and the host boots it
# on the OpenGL ES 2.0 device (ctest test <Name>.Bundle). The test shaders are written into
# <binary folder>/test-shaders (target <Name>_test_shaders), for benchmarks' bundles too.
function(korva_shader_bundle_tests name)
  cmake_parse_arguments(A "" "SHADERS" "REFERENCES" ${ARGN})
  korva_managed_assembly(${name} ALL_SOURCES
    REFERENCES KorvaEngine ${A_REFERENCES} KorvaTestHost
               /usr/lib/cli/nunit.framework-2.6.3/nunit.framework.dll)
  add_dependencies(managed_${name} scene_effect_shaders)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/test-shaders)
  korva_content_shaders(${name}_test_shaders ALL DEFINITIONS ${CMAKE_CURRENT_SOURCE_DIR}/test.shaders
    FOLDER ${folder} LIST ${folder}/test.list COMMENT "Writing the test shaders of ${name}")
  set(bundle ${CMAKE_CURRENT_BINARY_DIR}/bundle)
  add_test(NAME ${name}.Bundle
           COMMAND sh -c "sh \"$0\" \"$1\" \"$2\" \"$3\" \"$4\" \"$5\" \"$6\" && exec \"$7\" --bundle \"$6/bundle\" \"$2\" \"$2/$8.dll\""
                   ${CMAKE_SOURCE_DIR}/managed/tests/PlatformServicesTests/SceneBehaviours/SceneEffects/make-bundle.sh $<TARGET_FILE:korva-mkdata>
                   ${KORVA_MANAGED_DIR} ${CMAKE_CURRENT_SOURCE_DIR} ${A_SHADERS} ${folder} ${bundle}
                   $<TARGET_FILE:korva-testhost> ${name})
  set_tests_properties(${name}.Bundle PROPERTIES LABELS managed ENVIRONMENT KORVA_FORCE_API=2)
endfunction()
