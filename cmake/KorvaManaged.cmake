# korva_managed_assembly(<Name> SOURCES file.cs... | ALL_SOURCES
#                        [REFERENCES Name-or-system.dll...] [TARGET library|exe])
# Compiles C# with Debian's mcs into ${KORVA_MANAGED_DIR}/<Name>.dll (with .mdb debug info),
# as the custom target managed_<Name>. ALL_SOURCES takes every .cs file under the assembly's
# folder, so a new class is one new file and no shared list. REFERENCES are other assemblies of
# ours (by Name) or framework assemblies (ending in .dll).

find_program(MCS_PROGRAM mcs REQUIRED)
set(KORVA_MANAGED_DIR ${CMAKE_BINARY_DIR}/managed)

function(korva_managed_assembly name)
  cmake_parse_arguments(A "ALL_SOURCES" "TARGET" "SOURCES;REFERENCES" ${ARGN})
  if(A_ALL_SOURCES)
    file(GLOB_RECURSE A_SOURCES CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cs)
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
  set(sources "")
  foreach(src ${A_SOURCES})
    list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${src})
  endforeach()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVA_MANAGED_DIR}
    COMMAND ${MCS_PROGRAM} -nologo -warnaserror+ -debug -sdk:4.5 -target:${A_TARGET}
            -out:${output} ${refs} ${sources}
    DEPENDS ${sources} ${ref_deps}
    COMMENT "Compiling managed assembly ${name}"
    VERBATIM)
  add_custom_target(managed_${name} ALL DEPENDS ${output})
endfunction()
