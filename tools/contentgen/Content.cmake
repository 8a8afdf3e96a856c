# Every asset made from the game's content (the text under content/), with the inputs it is made
# from, so that a change to one input remakes only what depends on it. The content generator is
# tools/contentgen, one Python package run as `python3 tools/contentgen COMMAND ...`; the other
# build files only depend on the targets and files declared here, or call the functions below for
# a test's or a benchmark's own copy of an asset.
#
#   target                    output                                        made from
#   game_literals             managed/Game/GameLiterals.Missions.cs         content/game literals, build list
#   image_effect_shaders      image-effects/shaders                         content/shaders/effects.shaders
#   scene_effect_shaders      scene-effects/shaders                         content/shaders/{scene-effects,water}.shaders
#   player_services_theme     themes/korva.lantreltheme                     content/theme
#   sample_data               sample/Data                                   content/sample
#   survival_data             levels/survival (grid baked in)               content/{survival,sample,sounds}
#   game_data                 levels/game (missions' grid baked in)         content/{game,sample,sounds,music,survival}
#
# Included from the top-level CMakeLists.txt before the managed code, whose game assembly
# compiles the literals; the targets named here (korva-mkdata, the managed assemblies) are
# declared later and resolved when the build is generated.
find_program(KORVA_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(KORVA_CONTENT ${CMAKE_SOURCE_DIR}/content)
set(contentgen_dir ${CMAKE_SOURCE_DIR}/tools/contentgen)
# The command line that runs the generator; with the Debian python, which has numpy and Pillow.
set(KORVA_CONTENTGEN ${KORVA_DEBIAN_PYTHON} ${contentgen_dir})
# The generator's sources, by step: each asset depends on the entry point and the steps it runs.
set(contentgen_entry ${contentgen_dir}/__main__.py ${contentgen_dir}/__init__.py ${contentgen_dir}/cli.py
    ${contentgen_dir}/common.py)
set(KORVA_CONTENTGEN_SHADERS ${contentgen_entry} ${contentgen_dir}/shaders.py)
set(KORVA_CONTENTGEN_SOUNDS ${contentgen_entry} ${contentgen_dir}/sounds.py)
set(KORVA_CONTENTGEN_THEME ${contentgen_entry} ${contentgen_dir}/theme.py)
set(KORVA_CONTENTGEN_LITERALS ${contentgen_entry} ${contentgen_dir}/literals.py)
set(KORVA_CONTENTGEN_SCENES ${contentgen_entry} ${contentgen_dir}/literals.py ${contentgen_dir}/scenes.py
    ${contentgen_dir}/missions.py ${contentgen_dir}/placement.py ${contentgen_dir}/training.py ${contentgen_dir}/ground.py
    ${contentgen_dir}/pictures.py ${contentgen_dir}/art.py ${contentgen_dir}/sounds.py ${contentgen_dir}/music.py
    ${contentgen_dir}/bundles.py)

file(GLOB KORVA_GAME_CONTENT_FILES CONFIGURE_DEPENDS ${KORVA_CONTENT}/game/*)
file(GLOB KORVA_SAMPLE_FILES CONFIGURE_DEPENDS ${KORVA_CONTENT}/sample/*)
file(GLOB KORVA_SURVIVAL_FILES CONFIGURE_DEPENDS ${KORVA_CONTENT}/survival/*)
set(KORVA_SOUND_FILES ${KORVA_CONTENT}/sounds/sounds.txt)
set(KORVA_MUSIC_FILES ${KORVA_CONTENT}/music/music.txt)

# korva_content_shaders(<target> DEFINITIONS <file> FOLDER <folder> LIST <file> COMMENT <text> [ALL]):
# the effect shaders of a definitions text written into FOLDER, every program checked by
# glslangValidator first, and the names of the files written into LIST.
function(korva_content_shaders target)
  cmake_parse_arguments(A "ALL" "DEFINITIONS;FOLDER;LIST;COMMENT" "" ${ARGN})
  add_custom_command(
    OUTPUT ${A_LIST}
    COMMAND ${KORVA_CONTENTGEN} shaders ${A_DEFINITIONS} ${A_FOLDER} ${A_LIST}
    DEPENDS ${KORVA_CONTENTGEN_SHADERS} ${A_DEFINITIONS}
    COMMENT "${A_COMMENT}"
    VERBATIM)
  if(target)
    if(A_ALL)
      add_custom_target(${target} ALL DEPENDS ${A_LIST})
    else()
      add_custom_target(${target} DEPENDS ${A_LIST})
    endif()
  endif()
endfunction()

# korva_game_step_options(<out>): the game step's options for a bundle's own assemblies and scenes,
# from the caller's parsed ASSEMBLIES, FIRST and APPEND lists.
macro(korva_game_step_options out)
  set(${out})
  foreach(assembly ${A_ASSEMBLIES})
    list(APPEND ${out} --assembly ${assembly})
  endforeach()
  foreach(scene ${A_FIRST})
    list(APPEND ${out} --first ${scene})
  endforeach()
  foreach(scene ${A_APPEND})
    list(APPEND ${out} --append ${scene})
  endforeach()
endmacro()

# korva_game_bundle(<target> BUNDLE <folder> [GRID <file>] [ALL] [ASSEMBLIES <dll>...] [FIRST <scene>...]
#                   [APPEND <scene>...] [DEPENDS <target or file>...] [LOG <file>] [COMMENT <text>]):
# the whole game's bundle made by the generator's game step: the build list of content/game
# described into <folder>-src (with a test's or a benchmark's own --assembly, --first and --append
# files) and written by korva-mkdata into <folder>/Data; with GRID the missions' path grid is
# baked into that file and carried. The game's own bundle is game_data below; a copy's own
# assemblies go into DEPENDS.
function(korva_game_bundle target)
  cmake_parse_arguments(A "ALL" "BUNDLE;GRID;COMMENT;LOG" "ASSEMBLIES;FIRST;APPEND;DEPENDS" ${ARGN})
  korva_game_step_options(options)
  set(grid_tools)
  if(A_GRID)
    list(APPEND options --grid ${A_GRID})
    set(grid_tools korva-testhost managed_LevelTools ${KORVA_MANAGED_DIR}/LevelTools.dll ${contentgen_dir}/bake-grid.sh)
  endif()
  if(NOT A_LOG)
    set(A_LOG ${A_BUNDLE}-mkdata.log)
  endif()
  add_custom_command(
    OUTPUT ${A_BUNDLE}/Data/mainData
    BYPRODUCTS ${A_LOG} ${A_GRID}
    COMMAND ${KORVA_CONTENTGEN} game ${A_BUNDLE} --bin $<TARGET_FILE_DIR:korva-mkdata> --managed ${KORVA_MANAGED_DIR}
            --log ${A_LOG} ${options}
    DEPENDS korva-mkdata korva-atlasgen managed_KorvaEngine managed_Assembly-CSharp-firstpass managed_Assembly-CSharp
            ${KORVA_MANAGED_DIR}/KorvaEngine.dll ${KORVA_MANAGED_DIR}/Assembly-CSharp-firstpass.dll
            ${KORVA_MANAGED_DIR}/Assembly-CSharp.dll ${grid_tools} ${A_DEPENDS} ${A_FIRST} ${A_APPEND}
            ${KORVA_GAME_CONTENT_FILES} ${KORVA_SAMPLE_FILES} ${KORVA_SOUND_FILES} ${KORVA_MUSIC_FILES}
            ${KORVA_CONTENT}/survival/survival.txt ${KORVA_CONTENTGEN_SCENES}
    COMMENT "${A_COMMENT}"
    VERBATIM)
  if(A_ALL)
    add_custom_target(${target} ALL DEPENDS ${A_BUNDLE}/Data/mainData)
  else()
    add_custom_target(${target} DEPENDS ${A_BUNDLE}/Data/mainData)
  endif()
endfunction()

# korva_game_copy_test(<test> FOLDER <folder> [GRID] [ASSEMBLIES <dll>...] [FIRST <scene>...]
#                      [APPEND <scene>...]): a test (a fixture's setup, usually) that makes a test's
# copy of the game the same way when it runs: <folder>/bundle from <folder>/src, korva-mkdata's
# output in <folder>/mkdata.log, with GRID the missions' grid baked into <folder>.
function(korva_game_copy_test name)
  cmake_parse_arguments(A "GRID" "FOLDER" "ASSEMBLIES;FIRST;APPEND" ${ARGN})
  korva_game_step_options(options)
  if(A_GRID)
    list(APPEND options --grid ${A_FOLDER}/mission-grid.settings)
  endif()
  add_test(NAME ${name}
           COMMAND ${KORVA_CONTENTGEN} game ${A_FOLDER}/bundle --src ${A_FOLDER}/src --log ${A_FOLDER}/mkdata.log
                   --bin $<TARGET_FILE_DIR:korva-mkdata> --managed ${KORVA_MANAGED_DIR} ${options})
endfunction()

# The missions' and screens' literals the game assembly compiles (managed/Game), from the text that
# also fills the game's scenes.
set(KORVA_GAME_LITERALS_CS ${CMAKE_BINARY_DIR}/managed/Game/GameLiterals.Missions.cs)
add_custom_command(
  OUTPUT ${KORVA_GAME_LITERALS_CS}
  COMMAND ${KORVA_CONTENTGEN} cs ${KORVA_CONTENT}/game/literals.txt ${KORVA_CONTENT}/game/buildlist.txt
          ${KORVA_GAME_LITERALS_CS}
  DEPENDS ${KORVA_CONTENTGEN_LITERALS} ${KORVA_CONTENT}/game/literals.txt ${KORVA_CONTENT}/game/buildlist.txt
  COMMENT "Generating the missions' literals"
  VERBATIM)
add_custom_target(game_literals DEPENDS ${KORVA_GAME_LITERALS_CS})

# The image effects' shaders (managed/EngineScripts' camera effects); scenes that use the effects
# read them from KORVA_IMAGE_EFFECT_SHADERS.
find_program(KORVA_GLSLANG glslangValidator REQUIRED)
set(KORVA_IMAGE_EFFECT_SHADERS ${CMAKE_BINARY_DIR}/image-effects/shaders)
korva_content_shaders(image_effect_shaders ALL DEFINITIONS ${KORVA_CONTENT}/shaders/effects.shaders
  FOLDER ${KORVA_IMAGE_EFFECT_SHADERS} LIST ${KORVA_IMAGE_EFFECT_SHADERS}/shaders.list
  COMMENT "Writing the image effects' shaders")

# The scene effects' shaders (the game's camera effects and water surfaces), read from
# KORVA_SCENE_EFFECT_SHADERS.
set(KORVA_SCENE_EFFECT_SHADERS ${CMAKE_BINARY_DIR}/scene-effects/shaders)
korva_content_shaders("" DEFINITIONS ${KORVA_CONTENT}/shaders/scene-effects.shaders
  FOLDER ${KORVA_SCENE_EFFECT_SHADERS} LIST ${KORVA_SCENE_EFFECT_SHADERS}/shaders.list
  COMMENT "Writing the scene effects' shaders")
korva_content_shaders("" DEFINITIONS ${KORVA_CONTENT}/shaders/water.shaders
  FOLDER ${KORVA_SCENE_EFFECT_SHADERS} LIST ${KORVA_SCENE_EFFECT_SHADERS}/water.list
  COMMENT "Writing the water surfaces' shaders")
add_custom_target(scene_effect_shaders ALL DEPENDS ${KORVA_SCENE_EFFECT_SHADERS}/shaders.list
                                                   ${KORVA_SCENE_EFFECT_SHADERS}/water.list)

# The player-services theme the game ships, drawn and zipped from content/theme (skins/ and
# images.txt).
file(GLOB_RECURSE theme_skins CONFIGURE_DEPENDS ${KORVA_CONTENT}/theme/skins/*.ctd)
set(KORVA_THEME_FILE ${CMAKE_BINARY_DIR}/themes/korva.lantreltheme)
add_custom_command(OUTPUT ${KORVA_THEME_FILE}
  COMMAND ${KORVA_CONTENTGEN} theme ${KORVA_THEME_FILE}
  DEPENDS ${KORVA_CONTENTGEN_THEME} ${KORVA_CONTENT}/theme/images.txt ${theme_skins}
  COMMENT "Drawing the player-services theme")
add_custom_target(player_services_theme ALL DEPENDS ${KORVA_THEME_FILE})

# The sample bundle: build/sample with its Data folder.
set(KORVA_SAMPLE_DESCRIPTION ${KORVA_CONTENT}/sample/sample.txt)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/sample/Data/mainData
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/sample/Data/Managed
  COMMAND korva-mkdata --managed ${KORVA_MANAGED_DIR} ${KORVA_SAMPLE_DESCRIPTION} ${CMAKE_BINARY_DIR}/sample/Data
  DEPENDS korva-mkdata managed_KorvaEngine managed_Assembly-CSharp-firstpass managed_SampleScripts
          ${KORVA_MANAGED_DIR}/KorvaEngine.dll ${KORVA_MANAGED_DIR}/Assembly-CSharp-firstpass.dll
          ${KORVA_MANAGED_DIR}/SampleScripts.dll ${KORVA_SAMPLE_FILES}
  COMMENT "Making the sample bundle"
  VERBATIM)
add_custom_target(sample_data ALL DEPENDS ${CMAKE_BINARY_DIR}/sample/Data/mainData)

# The survival level korva-player plays (and `make run`): build/levels/survival with its Data folder
# and the grid its units walk on, baked by korva-testhost from the level itself (make-level.sh).
set(KORVA_SURVIVAL_DESCRIPTION ${KORVA_CONTENT}/survival/survival.txt)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/levels/survival/Data/mainData
  BYPRODUCTS ${CMAKE_BINARY_DIR}/levels/survival-src/survival/survival.settings
  COMMAND sh ${contentgen_dir}/make-level.sh $<TARGET_FILE:korva-mkdata> ${KORVA_MANAGED_DIR}
          ${KORVA_CONTENT} $<TARGET_FILE:korva-testhost> ${CMAKE_BINARY_DIR}/levels
  DEPENDS korva-mkdata korva-testhost managed_KorvaEngine managed_Assembly-CSharp-firstpass managed_Assembly-CSharp
          managed_LevelTools ${KORVA_MANAGED_DIR}/KorvaEngine.dll ${KORVA_MANAGED_DIR}/Assembly-CSharp-firstpass.dll
          ${KORVA_MANAGED_DIR}/Assembly-CSharp.dll ${KORVA_MANAGED_DIR}/LevelTools.dll
          ${KORVA_SURVIVAL_FILES} ${KORVA_SAMPLE_FILES} ${KORVA_SOUND_FILES} ${KORVA_CONTENTGEN_SOUNDS}
          ${contentgen_dir}/make-level.sh
  COMMENT "Making the survival level"
  VERBATIM)
add_custom_target(survival_data ALL DEPENDS ${CMAKE_BINARY_DIR}/levels/survival/Data/mainData)

# The game: build/levels/game with its Data folder, the missions' grid baked in; `make play` plays
# it, `make run-game` and the game's tests make copies of it with their own scenes.
korva_game_bundle(game_data ALL BUNDLE ${CMAKE_BINARY_DIR}/levels/game GRID ${CMAKE_BINARY_DIR}/levels/mission-grid.settings
  LOG ${CMAKE_BINARY_DIR}/levels-game.log DEPENDS managed_LevelTools ${KORVA_MANAGED_DIR}/LevelTools.dll
  COMMENT "Making the game's scenes")
