// Writes a Data folder the player boots from, or plain files of scene objects, from a small
// text description:
//
//     # comment
//     level                              # the next level of the Data folder
//     object "Player" 0 1 0              # a scene object with its Transform at a position
//     object "Gun" 0 0 1 parent "Player" # parented to an object of the same file
//     file a.assets                      # a file of scene objects only
//     object "Far" 0 5 0 parent "mainData:Player"   # or of an earlier file
//     wrong-manager-at 2                 # broken data for tests: a TimeManager stands at this
//                                        # global-manager local id of "mainData"
//     shader lit.shader                  # a Shader asset of shader text, named by its text;
//                                        # the first level's are in mainData's shader name map
//     texture "Checker" checker.png      # a readable, mipmapped Texture2D of a PNG or JPEG
//     material "Floor" "Sample/Lit" _MainTex=Checker _Color=1,0.5,0.5,1 _Shininess=0.7
//                                        # a Material of a shader above, with saved values
//     mesh "Cube" cube [compressed]      # a Mesh asset of a built-in shape (MeshAuthoring.h)
//     rotate "Gun" 0 90 0                # local rotation of an object of this file (degrees)
//     scale "Gun" 2 1 1                  # local scale
//     camera "Eye" background=0,0,0.2,1  # a camera on the object, clearing to a solid colour
//     meshrenderer "Box" "Cube" "Floor"  # a mesh filter with a mesh above and a mesh renderer
//                                        # with materials above (one per submesh)
//
// The first level is level 0, in "mainData" after the eighteen global managers (local ids 1 to
// 18, at their Reset defaults, BuildSettings listing the levels); level n > 0 is the file
// "level<n-1>". A level's file holds its level managers first, and each level n gets
// "sharedassets<n>.assets" with a PreloadData at local id 1. A scene object takes the next two
// local ids of its file, the GameObject's and its Transform's; those of a level are active.
// Assets go into the current file, or for a level into its shared-assets file; their files are
// read relative to sourceFolder.
#pragma once

#include <string>

// Writes the described files into outputFolder. The object model must be started, with the
// classes the description needs (the global and level managers and PreloadData for levels);
// the writer uses the process's persistent manager or, without one, makes its own. False, with
// the reason in error, when the description is malformed or a file cannot be written.
bool MakeDataFromDescription(const std::string& description, const std::string& outputFolder,
                             std::string* error, const std::string& sourceFolder = "");

// The Data folders tests and benchmarks boot from, as a description.
struct DataFolderOptions {
  int levelCount = 2;         // level 0 is in "mainData"
  int objectsPerLevel = 1;    // scene objects with a Transform, besides the level managers
  int wrongClassLocalID = 0;  // when not 0: a time manager stands at this local id instead
};

// Scene object k of level n is named "Level<n> Object <k>", at the origin.
std::string DescribeDataFolder(const DataFolderOptions& options);
bool WriteDataFolder(const std::string& folder, const DataFolderOptions& options,
                     std::string* error);
