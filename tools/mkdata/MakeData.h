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
//     cubemap "Sky" checker.png          # a readable, mipmapped Cubemap: the square PNG on
//                                        # each of its six faces
//     material "Floor" "Sample/Lit" _MainTex=Checker _Color=1,0.5,0.5,1 _Shininess=0.7
//                                        # a Material of a shader above, with saved values
//     mesh "Cube" cube [compressed]      # a Mesh asset of a built-in shape (MeshAuthoring.h)
//     rotate "Gun" 0 90 0                # local rotation of an object of this file (degrees)
//     scale "Gun" 2 1 1                  # local scale
//     camera "Eye" background=0,0,0.2,1  # a camera on the object, clearing to a solid colour
//     meshrenderer "Box" "Cube" "Floor"  # a mesh filter with a mesh above and a mesh renderer
//                                        # with materials above (one per submesh)
//     skinnedmeshrenderer "Batch" "Atlas"  # a skinned mesh renderer with a material above and
//                                        # no mesh (a sprite batching manager makes it)
//     assembly Assembly-CSharp.dll       # a script assembly, copied into Managed/ and listed
//                                        # in mainData after KorvaEngine.dll and the editor's
//                                        # slot (KorvaEditor.dll, never loaded); a bare name not
//                                        # beside the description comes from the managed folder
//     script "Box" Game.Spinner speed=2.5 axis=0,1,0 tint=1,0,0,1 mode=Fast label="a b"
//            target=Box rigid=Box ring=[Box;Gun] costs=[1;2;3] skin=Checker
//                                        # a MonoBehaviour of a class of those assemblies (its
//                                        # MonoScript in mainData, listed by the MonoManager),
//                                        # with stored field values as ScriptAuthoring.h reads
//                                        # them; a reference names a scene object, a component
//                                        # of the field's class on one, or an asset (texture,
//                                        # material, mesh, shader, ...), also of a later line;
//                                        # "Unit/HealthBar" names a child by its parent
//     script "Finder" PathFinder graphStore.savedData=@level.graphs
//                                        # a byte-array field holding a file's bytes (read
//                                        # beside the description)
//     tag Enemy                          # a user tag (20000 on, in line order)
//     layer 8 Ground                     # the name of user layer 8 to 31
//     set "Box" tag=Enemy layer=Ground active=false   # an object's tag, layer, active mark
//     display 32bit                      # the screen's colour buffer (after the first level
//                                        # line): 32bit, or the default 16bit (5-6-5)
//     autorotate landscapeleft,landscaperight  # the orientations the player may take (after
//                                        # the first level line; portrait, portraitupsidedown,
//                                        # landscapeleft, landscaperight; default all four)
//     scene Menu                         # the current level's name in the build list
//                                        # (default Level<n>), for loads by name
//     camera "Eye" orthographic=5 depth=1 clear=depth # also: an orthographic camera, its
//                                        # depth and what it clears
//     camera "Eye" mask=0x100            # the layers it draws (default all)
//     camera "Eye" enabled=false         # a camera that starts switched off
//     picture "Look" palette c;c;...     # a Texture2D painted by the tool: solid, palette,
//                                        # ground, blot, pond, road, river or ring
//                                        # (PictureAuthoring.h)
//     unitmodel "Soldier" soldier "Look" height=6.5   # a skinned low-polygon unit model with
//                                        # its bones under the object (UnitModelAuthoring.h)
//     camera "Eye" fov=40 near=0.5 far=200  # a perspective camera's field of view (degrees)
//                                        # and clip planes
//     light "Sun" directional color=1,1,1,1 intensity=1 range=10 angle=30
//                                        # a light on the object: directional, point or spot
//     ambient 0.2,0.2,0.2,1              # the current level's ambient light
//     component "Eye" GUILayer           # a component of a class by name, at its defaults
//     component "Glow" EllipsoidParticleEmitter emit=false   # a legacy emitter starting off
//     component "Glow" ParticleAnimator autodestruct=true colors=255,255,255,255;...  # and its
//                                        # animator: destroys the object after a burst, five
//                                        # colour keys r,g,b,a in 0..255
//     collider "Box" box size=1,1,1 center=0,0,0 [trigger]   # or sphere radius=, capsule
//                                        # radius= height= direction=0|1|2, mesh mesh=Name
//                                        # [convex]
//     rigidbody "Box" mass=2 drag=0 angulardrag=0.05 gravity=false [kinematic]
//     terrain "Ground" 129 65 0.5,6,1.5 wave=0.2,64,0.05,32  # samples, spacing x,height,z:
//                                        # terrain data of the heights 0.5 + A sin(2 pi x / PX)
//                                        # + B sin(2 pi z / PZ), the terrain, its collider
//     charactercontroller "Hero" height=2 radius=0.4 center=0,1,0 slope=45 step=0.3
//     guitext "Label" "Score" font=Name anchor=0..8 alignment=0..2 offset=x,y size=N
//     guitexture "Icon" Checker inset=x,y,w,h color=r,g,b,a
//     textmesh "Sign" "Hi" font=Name size=0.5 anchor=0..8 [material=Name]  # with a renderer
//     font "Grid" Checker Material columns=16 rows=16 start=32 spacing=0.1 kerning=1
//                                        # a grid bitmap font of a texture above
//     audioclip "Music" music.ogg [3d]   # an AudioClip of a WAV or Ogg Vorbis file (2D)
//     tone "Beep" 440 1.5                # an AudioClip of a generated sine (Hz, seconds)
//     audiosource "Eye" Beep [loop] volume=0.8 pitch=1 playonawake=false
//                 mindistance=1 maxdistance=500  # where a 3D clip's roll-off starts and ends
//     textasset "Notes" notes.txt        # a TextAsset of a file's bytes
//     resource "sounds/beep" Beep        # Resources.Load("sounds/beep") finds the asset (or a
//                                        # prefab below: its object)
//     animclip "Bob" wrap=loop           # an AnimationClip (wrap default, once, loop,
//                                        # pingpong or clampforever) for the key lines
//     key "Bob" "Arm" rotation 0.5 0,90,0       # a smoothed key of the clip's position, scale
//     key "Bob" "" float Light m_Intensity 1 2  # or rotation (degrees) curve of the object at
//                                        # a path below the animated one ("" itself), or of a
//                                        # component property's float curve
//     animation "Box" Bob;Spin wrap=once play=false   # an Animation with the clips (the first
//                                        # is its clip), playing automatically unless play=false
//     particles "Smoke" "Puff" rate=10 lifetime=2 duration=1.5 playonawake=false loop=false
//                                        # a particle system drawn with a material above
//                                        # (looping unless loop=false)
//     prefab "Bullet" 0 0 0              # an inactive object in the level's shared assets,
//                                        # in no scene: reached by references, to Instantiate
//     prefab "Barrel" 0 1 0 parent "Bullet"   # a child of a prefab above, part of its copies
//
// Components of the game-scene lines and scripts are attached while their object is marked
// inactive, so no engine state (physics shapes, channels, script callbacks) is made for them
// while authoring.
//
// A line that cannot be read fails the whole description with its line number and the reason;
// the files are written to a folder beside the output folder and move into it only when every
// one is written, so a failure writes nothing.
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

struct MakeDataOptions {
  std::string sourceFolder;   // where the description's files are read from
  std::string managedFolder;  // KorvaEngine.dll, and script assemblies named without a folder
};
bool MakeData(const std::string& description, const std::string& outputFolder,
              const MakeDataOptions& options, std::string* error);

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
