// What the parts of korva-mkdata's authoring share: the description's line helpers, the files
// being authored and DataAuthoring, which authors everything one description makes.
#pragma once

#include <mono/metadata/class.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "MakeData.h"
#include "MeshAuthoring.h"
#include "PictureAuthoring.h"
#include "ScriptAuthoring.h"
#include "SerializedFileWriter.h"
#include "UnitModelAuthoring.h"
#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "assets/TextAsset.h"
#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "baseclasses/GameManager.h"
#include "baseclasses/GameObject.h"
#include "camera/Camera.h"
#include "dynamics/BoxCollider.h"
#include "dynamics/CapsuleCollider.h"
#include "dynamics/CharacterController.h"
#include "dynamics/MeshCollider.h"
#include "dynamics/Rigidbody.h"
#include "dynamics/SphereCollider.h"
#include "dynamics/TerrainCollider.h"
#include "files/FileUtilities.h"
#include "files/PathUtilities.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "graphics/Transform.h"
#include "guilayer/GUIText.h"
#include "guilayer/GUITexture.h"
#include "image/Image.h"
#include "image/ImageCodecs.h"
#include "image/TextureFormat.h"
#include "imgui/GUIDrawing.h"
#include "imgui/GameSkinDescription.h"
#include "input/TimeManager.h"
#include "legacyparticles/EllipsoidParticleEmitter.h"
#include "legacyparticles/ParticleAnimator.h"
#include "legacyparticles/ParticleEmitter.h"
#include "lighting/Light.h"
#include "lighting/RenderSettings.h"
#include "mesh/Mesh.h"
#include "meshrenderers/MeshFilter.h"
#include "meshrenderers/MeshRenderer.h"
#include "meshrenderers/SkinnedMeshRenderer.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemRenderer.h"
#include "player/PreloadData.h"
#include "resources/BuiltinResourceManager.h"
#include "resources/ResourceManager.h"
#include "script/MonoBehaviour.h"
#include "script/MonoManager.h"
#include "script/MonoScript.h"
#include "script/ScriptObjectQueries.h"
#include "serialize/PersistentManager.h"
#include "settings/BuildSettings.h"
#include "settings/PlayerSettings.h"
#include "settings/TagManager.h"
#include "shaderlab/PropertyName.h"
#include "shaders/Material.h"
#include "shaders/ScriptMapper.h"
#include "shaders/Shader.h"
#include "terrain/Terrain.h"
#include "text/BakedFont.h"
#include "text/Font.h"
#include "textmesh/TextMesh.h"
#include "textures/Cubemap.h"
#include "textures/LoadImageIntoTexture.h"
#include "textures/Texture2D.h"

namespace MakeDataInternal {

// Splits a line at spaces up to a "#"; "quoted text" is one token. A quote inside a token
// (name="two words") keeps its quotes and its spaces in the token. False for an unterminated
// quote.
bool Tokenize(const std::string& line, std::vector<std::string>* out);

bool ParseFloat(const std::string& text, float* value);

// A mono 16-bit PCM WAV file of a sine tone at half of full scale, fading in and out over
// 5 ms so that it starts and ends without a click.
std::string SineWav(float frequency, float seconds, int rate = 44100);

struct AuthoredFile {
  std::string name;
  std::string diskName;  // in the output folder
  std::unique_ptr<SerializedFileWriter> writer;
  std::map<std::string, Transform*> transforms;  // by object name
  SInt32 nextLocalID = 1;
  bool isLevel = false;
  AuthoredFile* assets = this;     // where asset lines go: a level's shared-assets file
  PreloadData* preload = nullptr;  // a shared-assets file's list of what its level reads first
  RenderSettings* renderSettings = nullptr;  // a level's
};

// Comma-separated numbers, appended to out; false at the first that is no number.
bool ParseCommaSeparated(const std::string& text, std::vector<float>* out);
// "r,g,b,a" or one number.
bool ParseNumbers(const std::string& text, std::vector<float>* out);

bool ParseLocalID(const std::string& text, int* value);

// Everything one description authors, and its objects to delete once the files are written.
class DataAuthoring {
 public:
  DataAuthoring();
  ~DataAuthoring();

  AuthoredFile& AddFile(const std::string& name, const std::string& diskName = "");

  Object* Create(AuthoredFile& file, int classID);

  // The next level: its file with the global managers first for level 0, the level managers,
  // and its shared-assets file with the PreloadData.
  AuthoredFile& AddLevel(int wrongClassLocalID);

  // BuildSettings lists every level, once all are known.
  void NameLevels();

  Transform* AddSceneObject(AuthoredFile& file, const std::string& name, const Vector3f& position);

  // "name" in file, or "file:name" of an earlier file.
  Transform* FindTransform(const AuthoredFile& file, const std::string& reference) const;

  // "Parent/Child/...": a child by its name under the latest object of the first name, for the
  // objects whose name repeats under many parents (each unit's "HealthBar"); the child of a name
  // made last when several share it. Null when a step is missing.
  Transform* FindChildPath(const AuthoredFile& file, const std::string& path) const;

  int LevelCount() const { return m_LevelCount; }

  void AddMesh(const std::string& name, Mesh* mesh);
  // An asset that script references may name.
  void NameAsset(const std::string& name, Object* asset) { m_NamedAssets.emplace(name, asset); }

  // A component of classID on a scene object of file, made like the object's own and stored in
  // the object's own file: a prefab's components belong with it in the shared assets, not in the
  // level that names it (a level's file is closed after its load, and its copy of the component
  // would name an object that holds another).
  Korva::Component* AddComponent(AuthoredFile& file, Transform& transform, int classID);

  // A component attached while its object's subtree is marked inactive, so that nothing of the
  // running engine (physics shapes, audio channels, script callbacks) is made for it while
  // authoring; the marks come back afterwards.
  Korva::Component* AddQuietComponent(AuthoredFile& file, Transform& transform, int classID);

  // A camera clearing to a solid colour: "background=r,g,b,a" (default the camera's own).
  bool AddCamera(AuthoredFile& file, Transform& transform, const std::vector<std::string>& options,
                 std::string* error);

  // A light: "directional", "point" or "spot", then color=r,g,b,a, intensity=v, range=v and
  // angle=v (the spot angle in degrees), each optional.
  bool AddLight(AuthoredFile& file, Transform& transform, const std::vector<std::string>& options,
                std::string* error);

  // A particle system drawn with a material above: its defaults, or rate=, speed=, lifetime=
  // and size= (particles a second, units a second, seconds, units), duration= (seconds of one
  // cycle) and playonawake=true|false.
  bool AddParticles(AuthoredFile& file, Transform& transform, const std::string& materialName,
                    const std::vector<std::string>& options, std::string* error);

  // A mesh filter showing a mesh above and a mesh renderer drawing it with materials above.
  bool AddMeshRenderer(AuthoredFile& file, Transform& transform, const std::string& meshName,
                       const std::vector<std::string>& materials, std::string* error);

  // A skinned mesh renderer drawing with one material, without a mesh or bones yet: a sprite
  // batching manager's object, whose manager makes both at start-up.
  bool AddSkinnedMeshRenderer(AuthoredFile& file, Transform& transform,
                              const std::string& materialName, std::string* error);

  // An asset in file's asset file; a level reads it before its scene objects.
  Object* CreateAsset(AuthoredFile& file, int classID);

  // A shader asset from shader text; named by the text's shader name.
  bool AddShader(AuthoredFile& file, const std::string& text, std::string* error);

  // The built-in resources file: the primitive meshes and the default material with its
  // shader, at their local ids, under the path the engine asks for them by.
  bool AddBuiltinResources(std::string* error);

  // The built-in game skin of the built-in resources: its nine-patch pictures and the skin, a
  // script object of the engine's GUISkin class with the fields of skin/GameSkin.txt. The skin
  // needs the engine assembly; without a managed folder (or without levels, which hold the
  // script manager) only the pictures are written.
  bool AddBuiltinSkin(std::string* error);

  // A square picture of a frame ring pixels wide around a filled middle, unfiltered so that
  // its frame keeps its texels when the middle stretches; each corner's outermost texel is
  // darker, so a drawn corner shows which texels it came from.
  static void FillNinePatch(Texture2D& texture, const std::string& name, int size, int ring,
                            const ColorRGBA32& edge, const ColorRGBA32& fill);

  // r,g,b,a in 0..255.
  static bool ParseColor32(const std::string& text, ColorRGBA32* color);

  // Whether objects of T's class id are T (test programs register stand-ins for some).
  template <class T>
  static bool HasRealClass() {
    Object* probe =
        Object::CreateObjectOfClass(T::kClassID, 0, kMemBaseObject, kCreateObjectLocked);
    const bool real = dynamic_cast<T*>(probe) != nullptr;
    if (probe != nullptr) DestroyObjectNow(probe);
    return real;
  }

  // A 32 x 32 disc, opaque at the centre and falling off smoothly to nothing at its rim, in
  // alpha (white in colour), mipmapped.
  static void FillSoftDisc(Texture2D& texture, int format, const char* name);

  // A readable, mipmapped Texture2D of a PNG or JPEG picture.
  bool AddTexture(AuthoredFile& file, const std::string& name, const std::string& bytes,
                  std::string* error);

  // A readable, mipmapped Texture2D of a painted picture.
  bool AddPictureTexture(AuthoredFile& file, const std::string& name, const Picture& picture,
                         std::string* error);

  // A unit model (UnitModelAuthoring.h) under an object: the body child with its skinned mesh
  // renderer and the bones below it, made where the object is (a prefab's in its assets, inactive).
  bool AddUnitModel(AuthoredFile& file, const std::vector<std::string>& tokens, std::string* error);

  // A readable, mipmapped Cubemap with a square PNG picture on each of its six faces.
  bool AddCubemap(AuthoredFile& file, const std::string& name, const std::string& bytes,
                  std::string* error);

  // A material of a shader with saved values: name=r,g,b,a (colour), name=v (float) or
  // name=texture.
  bool AddMaterial(AuthoredFile& file, const std::string& name, const std::string& shaderName,
                   const std::vector<std::string>& values, std::string* error);

  // --- Game scene lines ---

  // A component of a registered class by name, at its defaults ("GUILayer", "AudioListener").
  // "component Obj Class [emit=true|false]": the emit switch is a legacy particle emitter's,
  // which also takes "size=", "energy=" and "emission=" (min,max: units, seconds, particles a
  // second), "velocity=x,y,z" (its own space), "random=x,y,z" and, an ellipsoid one,
  // "ellipsoid=x,y,z"; a legacy particle renderer takes "material=Name"; a legacy particle
  // animator takes "autodestruct=true|false" and "colors=c;c;c;c;c", its five colour keys as
  // r,g,b,a in 0..255.
  bool AddNamedComponent(AuthoredFile& file, Transform& transform, const std::string& className,
                         const std::vector<std::string>& options, std::string* error);

  // "tag Name": the next user tag; "layer N Name": user layer N (8 to 31).
  bool AddTag(const std::string& name, std::string* error);
  bool AddLayer(const std::string& number, const std::string& name, std::string* error);
  // "set Obj tag=Name layer=Name|N active=true|false".
  bool SetObject(Transform& transform, const std::vector<std::string>& options, std::string* error);

  // Colliders: "box size=x,y,z center=x,y,z", "sphere radius=r center=", "capsule radius= height=
  // direction=0|1|2 center=", "mesh mesh=Name convex"; each may add "trigger".
  bool AddCollider(AuthoredFile& file, Transform& transform,
                   const std::vector<std::string>& options, std::string* error);

  // "rigidbody Obj mass=m drag=d angulardrag=d gravity=true|false kinematic".
  bool AddRigidbody(AuthoredFile& file, Transform& transform,
                    const std::vector<std::string>& options, std::string* error);

  // "charactercontroller Obj height=h radius=r center=x,y,z slope=degrees step=offset".
  bool AddCharacterController(AuthoredFile& file, Transform& transform,
                              const std::vector<std::string>& options, std::string* error);

  // "guitext Obj "text" font=Name anchor=0..8 alignment=0..2 offset=x,y size=N", placed at its
  // transform's viewport position.
  bool AddGUIText(AuthoredFile& file, Transform& transform, const std::string& text,
                  const std::vector<std::string>& options, std::string* error);

  // "guitexture Obj Texture inset=x,y,w,h color=r,g,b,a".
  bool AddGUITexture(AuthoredFile& file, Transform& transform, const std::string& textureName,
                     const std::vector<std::string>& options, std::string* error);

  // "textmesh Obj "text" font=Name size=characterSize anchor=0..8", drawn by a mesh renderer
  // with the font's material (or material=Name).
  bool AddTextMesh(AuthoredFile& file, Transform& transform, const std::string& text,
                   const std::vector<std::string>& options, std::string* error);

  // An audio clip of a WAV or Ogg Vorbis file's bytes (the audio kit decodes them), 2D unless
  // "3d".
  bool AddAudioClip(AuthoredFile& file, const std::string& name, const std::string& bytes,
                    bool is3D, std::string* error);

  // "audiosource Obj Clip loop volume=v pitch=p playonawake=true|false mindistance=d
  // maxdistance=d": the distances bound a 3D clip's roll-off (the gain is 1 up to mindistance).
  bool AddAudioSource(AuthoredFile& file, Transform& transform, const std::string& clipName,
                      const std::vector<std::string>& options, std::string* error);

  // "terrain Obj WIDTH HEIGHT SX,SY,SZ wave=A,PX,B,PZ": the object becomes a terrain: a
  // terrain data asset of WIDTH x HEIGHT samples spaced SX and SZ apart, SY high at its top,
  // whose heights are the generated waves 0.5 + A sin(2 pi x / PX) + B sin(2 pi z / PZ) (clamped
  // to 0 - 1; flat at 0 without wave=), with the terrain component and its collider.
  bool AddTerrain(AuthoredFile& file, Transform& transform, const std::vector<std::string>& options,
                  std::string* error);

  // A text asset of a file's bytes.
  bool AddTextAsset(AuthoredFile& file, const std::string& name, const std::string& bytes,
                    std::string* error);

  // "font Name Texture Material columns=16 rows=16 start=32 spacing=0.1 kerning=1": a grid
  // bitmap font, one character per cell in code order from start, top row first.
  bool AddFont(AuthoredFile& file, const std::string& name, const std::string& textureName,
               const std::string& materialName, const std::vector<std::string>& options,
               std::string* error);

  // "animclip Name wrap=default|once|loop|pingpong|clampforever [like=Clip]": an animation clip
  // whose curves the key lines fill; like= starts it with a copy of an earlier clip's curves (and
  // its wrap mode unless wrap= is given), for a clip the units play under another name.
  bool AddAnimationClip(AuthoredFile& file, const std::string& name,
                        const std::vector<std::string>& options, std::string* error);

  // "key Clip path position|scale|rotation time x,y,z" (rotation in degrees) or "key Clip path
  // float Class attribute time value": one key of a transform's or a component property's
  // curve, of the object at path below the animated one ("" for itself), smoothed.
  bool AddAnimationKey(const std::vector<std::string>& tokens, std::string* error);

  // "animation Obj Clip[;Clip...] wrap=... play=false": an Animation component with the clips
  // (the first is its default clip), playing it automatically unless play=false.
  bool AddAnimation(AuthoredFile& file, Transform& transform, const std::string& clipNames,
                    const std::vector<std::string>& options, std::string* error);

  // "resource path Name": Resources.Load(path) finds the named asset (of any class).
  bool AddResource(const std::string& path, const std::string& name, std::string* error);

  // "scene Name": the current level's name in the build list (default Level<n>).
  bool NameScene(const AuthoredFile& file, const std::string& name, std::string* error);

  // "prefab Name x y z": an inactive scene object in the level's shared assets (or the file),
  // part of no scene: scripts reach it only through references, to instantiate it.
  Transform* AddPrefab(AuthoredFile& file, const std::string& name, const Vector3f& position);

  // A prefab of the file's assets by name; null for any other object.
  Transform* FindPrefab(const AuthoredFile& file, const std::string& name) const;

  // The folder the files are written to before they move into the output folder.
  void SetStagingFolder(const std::string& folder) { m_Staging = folder; }

  // A script assembly: listed in the main data after the engine assembly and the editor's slot
  // (which a player never loads), copied into Managed. path is the file; assemblies named
  // without a folder that are not beside the description come from managedFolder.
  bool AddAssembly(const std::string& path, std::string* error);

  void SetManagedFolder(const std::string& folder) { m_ManagedFolder = folder; }
  // The screen's colour buffer: 8 bits a channel, or the device's default 5-6-5.
  bool SetDisplayBuffer(bool use32);
  bool SetAllowedOrientations(int bits);

  void SetSourceFolder(const std::string& folder) { m_SourceFolder = folder; }
  const std::string& GetSourceFolder() const { return m_SourceFolder; }

  // A script component of a class of the listed assemblies on a scene object. Its field values
  // are set once every line is read, so that they may name objects of later lines.
  bool AddScript(AuthoredFile& file, Transform& transform, const std::string& className,
                 const std::vector<std::string>& fields, int line, std::string* error);

  // The pending field values; an error names the line of its script.
  bool ApplyScriptFields(std::string* error);

  // Every object exists before any file is written, so references between files in either
  // direction (a parent in an earlier file has the child in its children) become externals.
  // The files go to the staging folder first and move into the output folder only once all of
  // them are written, so a failure leaves the output folder as it was.
  bool WriteAll(const std::string& outputFolder, std::string* error);

 private:
  struct PendingFields {
    MonoBehaviour* behaviour;
    const AuthoredFile* file;
    std::vector<std::string> fields;
    int line;
  };

  std::unique_ptr<PersistentManager> m_OwnManager;
  std::vector<std::unique_ptr<AuthoredFile>> m_Files;
  std::vector<Object*> m_Objects;
  std::vector<Object*> m_SceneObjects;
  // The file each scene object and prefab is stored in; its components go there too.
  std::map<const Korva::GameObject*, AuthoredFile*> m_Homes;
  BuildSettings* m_BuildSettings = nullptr;
  PlayerSettings* m_PlayerSettings = nullptr;
  ScriptMapper* m_ScriptMapper = nullptr;
  MonoManager* m_MonoManager = nullptr;
  AuthoredFile* m_MainData = nullptr;
  std::string m_Staging;
  std::string m_SourceFolder;
  std::string m_ManagedFolder;
  std::vector<std::string> m_AssemblyNames;  // the description's, after the engine's two
  bool m_ScriptsStarted = false;
  std::map<std::string, MonoScript*> m_Scripts;  // by the class name the description used
  std::vector<PendingFields> m_PendingFields;
  std::multimap<std::string, Object*> m_NamedAssets;  // what references may name
  // The latest animation clip of each name and the file it was made in.
  std::map<std::string, std::pair<const AuthoredFile*, AnimationClip*>> m_Clips;
  AnimationClip* FindClip(const std::string& name) const;
  int m_TagCount = 0;
  std::vector<AuthoredFile*> m_LevelFiles;  // by level index
  std::vector<std::string> m_SceneNames;    // by level index; "" for Level<n>
  AuthoredFile* m_FirstLevelAssets = nullptr;
  int m_LevelCount = 0;
  bool m_HasBuiltinResources = false;
  AuthoredFile* m_BuiltinFile = nullptr;
  std::map<std::string, Shader*> m_Shaders;             // by shader name
  std::map<std::string, Texture2D*> m_Textures;         // by object name
  std::map<std::string, Korva::Material*> m_Materials;  // by object name
  std::map<std::string, Mesh*> m_Meshes;                // by object name

  static constexpr const char* kEngineAssembly = "KorvaEngine.dll";
  static constexpr const char* kEditorAssembly = "KorvaEditor.dll";

  template <class T>
  T* FindAsset(const std::string& name) const {
    auto range = m_NamedAssets.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
      if (Object::IsDerivedFromClassID(it->second->GetClassIDVirtual(), T::kClassID))
        return static_cast<T*>(it->second);
    return nullptr;
  }

  // The global manager of the class in the main data.
  Object* GetManagerFromContextOfFile(int classID) const;

  static bool ParseIntIn(const std::string& text, int low, int high, int* value);
  static bool ParseList(const std::string& text, size_t count, std::vector<float>* numbers);
  static bool ParseWrapMode(const std::string& text, int* mode);
  static bool ParseVector(const std::string& text, Vector3f* v);

  // The active marks of a subtree, parents before children (the order to restore them in).
  static void CollectActiveMarks(Transform& transform,
                                 std::vector<std::pair<Korva::GameObject*, bool>>* marks);

  std::vector<std::string> AllAssemblyNames() const;

  // An assembly file (with its debug symbols when there are any) into the staging Managed
  // folder: path beside the description when it is there, else in the managed folder.
  bool CopyAssembly(const std::string& path, const std::string& name, std::string* error);

  // Loads the engine assembly and the listed ones into the runtime, once.
  bool StartScripts(std::string* error);

  // The main data's MonoScript of the class, made and listed by the manager on first use.
  MonoScript* FindOrAddScript(const std::string& className, std::string* error);

  // What a reference field of klass names: a scene object (GameObject), one of its components
  // (the first of the field's class; scripts by their class) or an asset of the field's class.
  Object* ResolveReference(const AuthoredFile& file, const std::string& name, MonoClass* klass,
                           std::string* why);

  static SInt32 BuiltinFileID(const char* className, const std::string& name);

  static bool Fail(std::string* error, const std::string& why);
};

}  // namespace MakeDataInternal
