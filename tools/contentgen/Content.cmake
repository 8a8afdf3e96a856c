# The content generator (tools/contentgen, one Python package run as `python3 tools/contentgen
# COMMAND ...`): KORVA_CONTENTGEN is the command line that runs it, KORVA_CONTENTGEN_FILES its
# sources, which every generated asset depends on.
find_program(KORVA_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(KORVA_CONTENTGEN ${KORVA_DEBIAN_PYTHON} ${CMAKE_SOURCE_DIR}/tools/contentgen)
file(GLOB KORVA_CONTENTGEN_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/contentgen/*.py)
