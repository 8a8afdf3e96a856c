#include "MakeData.h"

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

namespace {

// Splits a line at spaces up to a "#"; "quoted text" is one token. A quote inside a token
// (name="two words") keeps its quotes and its spaces in the token. False for an unterminated
// quote.
bool Tokenize(const std::string& line, std::vector<std::string>* out) {
  std::vector<std::string>& tokens = *out;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    if (line[i] == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string::npos) return false;
      tokens.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      std::string token;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
        if (line[i] == '"') {
          const size_t end = line.find('"', i + 1);
          if (end == std::string::npos) return false;
          token += line.substr(i, end - i + 1);
          i = end + 1;
        } else {
          token += line[i++];
        }
      }
      tokens.push_back(token);
    }
  }
  return true;
}

bool ParseFloat(const std::string& text, float* value) {
  char* end = nullptr;
  *value = std::strtof(text.c_str(), &end);
  return end != text.c_str() && *end == '\0';
}

// A mono 16-bit PCM WAV file of a sine tone at half of full scale, fading in and out over
// 5 ms so that it starts and ends without a click.
std::string SineWav(float frequency, float seconds, int rate = 44100) {
  const UInt32 frames = static_cast<UInt32>(seconds * static_cast<float>(rate));
  std::string bytes;
  auto put = [&bytes](UInt32 value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  bytes += "RIFF";
  put(36 + frames * 2, 4);
  bytes += "WAVEfmt ";
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(static_cast<UInt32>(rate), 4);
  put(static_cast<UInt32>(rate) * 2, 4);
  put(2, 2);
  put(16, 2);
  bytes += "data";
  put(frames * 2, 4);
  const double fade = 0.005 * rate;
  for (UInt32 i = 0; i < frames; ++i) {
    const double edge = std::min({1.0, i / fade, (frames - 1 - i) / fade});
    const double value = 0.5 * edge * std::sin(2.0 * 3.14159265358979323846 * frequency * i / rate);
    put(static_cast<UInt32>(static_cast<SInt16>(std::lround(value * 32767.0))), 2);
  }
  return bytes;
}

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

// "r,g,b,a" or one number.
bool ParseNumbers(const std::string& text, std::vector<float>* out) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    float value = 0;
    if (!ParseFloat(text.substr(start, end - start), &value)) return false;
    out->push_back(value);
    start = end + 1;
  }
  return out->size() == 1 || out->size() == 4;
}

bool ParseLocalID(const std::string& text, int* value) {
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0' || parsed < 1 || parsed > kFirstLevelManagerSlot)
    return false;
  *value = static_cast<int>(parsed);
  return true;
}

// Everything one description authors, and its objects to delete once the files are written.
class DataAuthoring {
 public:
  DataAuthoring() {
    if (GetPersistentManagerPtr() == nullptr) {
      auto manager = std::make_unique<PathNamePersistentManager>(0, 2);
      manager->ClampHighestInstanceID();
      m_OwnManager = std::move(manager);
    }
  }
  ~DataAuthoring() {
    for (auto& file : m_Files) file->writer->EndAuthoring();
    // The files keep the objects; the authored ones go, scene objects through their hierarchy.
    for (Object* object : m_Objects) {
      for (int slot = 0; slot < kManagerCount; ++slot)
        if (GetManagerFromContext(slot) == object) SetManagerInContext(slot, nullptr);
      Object::SetIsPersistent(object, false);
    }
    for (auto it = m_SceneObjects.rbegin(); it != m_SceneObjects.rend(); ++it)
      DestroyObjectNow(*it);
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
      if (std::find(m_SceneObjects.begin(), m_SceneObjects.end(), *it) == m_SceneObjects.end())
        FreeObject(*it);
  }

  AuthoredFile& AddFile(const std::string& name, const std::string& diskName = "") {
    auto file = std::make_unique<AuthoredFile>();
    file->name = name;
    file->diskName = diskName.empty() ? name : diskName;
    file->writer = std::make_unique<SerializedFileWriter>(GetPersistentManager(), name);
    m_Files.push_back(std::move(file));
    return *m_Files.back();
  }

  Object* Create(AuthoredFile& file, int classID) {
    Object* object = file.writer->CreateObject(classID, file.nextLocalID++);
    if (object != nullptr) m_Objects.push_back(object);
    return object;
  }

  // The next level: its file with the global managers first for level 0, the level managers,
  // and its shared-assets file with the PreloadData.
  AuthoredFile& AddLevel(int wrongClassLocalID) {
    const int level = m_LevelCount++;
    AuthoredFile& file = AddFile(level == 0 ? "mainData" : "level" + std::to_string(level - 1));
    file.isLevel = true;
    m_LevelFiles.push_back(&file);
    m_SceneNames.emplace_back();
    if (level == 0) {
      for (int slot = 0; slot < kFirstLevelManagerSlot; ++slot) {
        int classID = GetManagerContext().m_ManagerClassIDs[slot];
        if (slot + 1 == wrongClassLocalID) classID = TimeManager::kClassID;
        file.nextLocalID = slot + 1;
        if (classID == -1) continue;
        if (Object* manager = Create(file, classID)) manager->Reset();
        if (classID == BuildSettings::kClassID)
          m_BuildSettings = dynamic_cast<BuildSettings*>(
              Object::LookupInstanceID(file.writer->GetInstanceID(slot + 1)));
        if (classID == PlayerSettings::kClassID)
          m_PlayerSettings = dynamic_cast<PlayerSettings*>(
              Object::LookupInstanceID(file.writer->GetInstanceID(slot + 1)));
        if (classID == ScriptMapper::kClassID)
          m_ScriptMapper = dynamic_cast<ScriptMapper*>(
              Object::LookupInstanceID(file.writer->GetInstanceID(slot + 1)));
        if (classID == MonoManager::kClassID)
          m_MonoManager = dynamic_cast<MonoManager*>(
              Object::LookupInstanceID(file.writer->GetInstanceID(slot + 1)));
      }
      file.nextLocalID = kFirstLevelManagerSlot + 1;
    }
    for (int slot = kFirstLevelManagerSlot; slot < kManagerCount; ++slot) {
      const int classID = GetManagerContext().m_ManagerClassIDs[slot];
      if (classID == -1) continue;
      Object* manager = Create(file, classID);
      if (manager == nullptr) continue;
      manager->Reset();
      // A program that links the stand-in of a manager class gets the stand-in: nothing to set.
      if (classID == RenderSettings::kClassID)
        file.renderSettings = dynamic_cast<RenderSettings*>(manager);
    }
    AuthoredFile& shared = AddFile("sharedassets" + std::to_string(level) + ".assets");
    if (Object* preload = Create(shared, PreloadData::kClassID)) {
      preload->SetName("");
      shared.preload = static_cast<PreloadData*>(preload);
    }
    file.assets = &shared;
    if (level == 0) {
      m_FirstLevelAssets = &shared;
      m_MainData = &file;
    }
    return file;
  }

  // BuildSettings lists every level, once all are known.
  void NameLevels() {
    if (m_BuildSettings == nullptr) return;
    std::vector<std::string> scenes;
    for (int n = 0; n < m_LevelCount; ++n)
      scenes.push_back("Assets/" +
                       (m_SceneNames[static_cast<size_t>(n)].empty()
                            ? "Level" + std::to_string(n)
                            : m_SceneNames[static_cast<size_t>(n)]) +
                       ".unity");
    m_BuildSettings->SetLevels(scenes);
  }

  Transform* AddSceneObject(AuthoredFile& file, const std::string& name, const Vector3f& position) {
    auto* gameObject = static_cast<Korva::GameObject*>(Create(file, Korva::GameObject::kClassID));
    auto* transform = static_cast<Transform*>(Create(file, Transform::kClassID));
    m_SceneObjects.push_back(gameObject);
    m_SceneObjects.push_back(transform);
    gameObject->Reset();
    transform->Reset();
    transform->SetLocalPosition(position);
    gameObject->AttachComponent(*transform);
    gameObject->SetName(name.c_str());
    if (file.isLevel) gameObject->SetActiveFlagRecursively(true);
    file.transforms[name] = transform;
    m_Homes[gameObject] = &file;
    return transform;
  }

  // "name" in file, or "file:name" of an earlier file.
  Transform* FindTransform(const AuthoredFile& file, const std::string& reference) const {
    const size_t colon = reference.find(':');
    for (const auto& candidate : m_Files) {
      const bool match = colon == std::string::npos ? candidate.get() == &file
                                                    : candidate->name == reference.substr(0, colon);
      if (!match) continue;
      auto found = candidate->transforms.find(
          colon == std::string::npos ? reference : reference.substr(colon + 1));
      if (found != candidate->transforms.end()) return found->second;
    }
    return nullptr;
  }

  // "Parent/Child/...": a child by its name under the latest object of the first name, for the
  // objects whose name repeats under many parents (each unit's "HealthBar"); the child of a name
  // made last when several share it. Null when a step is missing.
  Transform* FindChildPath(const AuthoredFile& file, const std::string& path) const {
    size_t slash = path.find('/');
    if (slash == std::string::npos) return nullptr;
    Transform* at = FindTransform(file, path.substr(0, slash));
    while (at != nullptr && slash != std::string::npos) {
      const size_t next = path.find('/', slash + 1);
      const std::string step =
          path.substr(slash + 1, next == std::string::npos ? next : next - slash - 1);
      Transform* found = nullptr;
      for (int i = 0; i < at->GetChildrenCount(); ++i)
        if (step == at->GetChild(i).GetGameObject().GetName()) found = &at->GetChild(i);
      at = found;
      slash = next;
    }
    return at;
  }

  int LevelCount() const { return m_LevelCount; }

  void AddMesh(const std::string& name, Mesh* mesh) {
    m_Meshes[name] = mesh;
    NameAsset(name, mesh);
  }
  // An asset that script references may name.
  void NameAsset(const std::string& name, Object* asset) { m_NamedAssets.emplace(name, asset); }

  // A component of classID on a scene object of file, made like the object's own and stored in
  // the object's own file: a prefab's components belong with it in the shared assets, not in the
  // level that names it (a level's file is closed after its load, and its copy of the component
  // would name an object that holds another).
  Korva::Component* AddComponent(AuthoredFile& file, Transform& transform, int classID) {
    auto home = m_Homes.find(&transform.GetGameObject());
    auto* component = static_cast<Korva::Component*>(
        Create(home != m_Homes.end() ? *home->second : file, classID));
    if (component == nullptr) return nullptr;
    m_SceneObjects.push_back(component);
    component->Reset();
    transform.GetGameObject().AttachComponent(*component);
    return component;
  }

  // A component attached while its object's subtree is marked inactive, so that nothing of the
  // running engine (physics shapes, audio channels, script callbacks) is made for it while
  // authoring; the marks come back afterwards.
  Korva::Component* AddQuietComponent(AuthoredFile& file, Transform& transform, int classID) {
    std::vector<std::pair<Korva::GameObject*, bool>> marks;
    CollectActiveMarks(transform, &marks);
    transform.GetGameObject().SetActiveFlagRecursively(false);
    Korva::Component* component = AddComponent(file, transform, classID);
    for (const auto& [gameObject, active] : marks) gameObject->SetActiveFlagRecursively(active);
    return component;
  }

  // A camera clearing to a solid colour: "background=r,g,b,a" (default the camera's own).
  bool AddCamera(AuthoredFile& file, Transform& transform, const std::vector<std::string>& options,
                 std::string* error) {
    auto* camera = dynamic_cast<Camera*>(AddComponent(file, transform, Camera::kClassID));
    if (camera == nullptr) return Fail(error, "cannot make camera objects");
    camera->SetClearFlags(Camera::kClearSolidColor);
    for (const std::string& option : options) {
      std::vector<float> numbers;
      if (option.rfind("orthographic=", 0) == 0) {
        float size = 0;
        if (!ParseFloat(option.substr(13), &size) || size <= 0)
          return Fail(error, "expected orthographic=size (above 0), not " + option);
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(size);
        continue;
      }
      if (option.rfind("depth=", 0) == 0) {
        float depth = 0;
        if (!ParseFloat(option.substr(6), &depth)) return Fail(error, "bad camera " + option);
        camera->SetDepth(depth);
        continue;
      }
      // A perspective camera's vertical field of view in degrees, and the clip planes.
      if (option.rfind("fov=", 0) == 0) {
        float fov = 0;
        if (!ParseFloat(option.substr(4), &fov) || fov <= 0 || fov >= 180)
          return Fail(error, "expected fov=degrees (above 0, below 180), not " + option);
        camera->SetOrthographic(false);
        camera->SetFov(fov);
        continue;
      }
      if (option.rfind("near=", 0) == 0 || option.rfind("far=", 0) == 0) {
        const bool isNear = option[0] == 'n';
        float plane = 0;
        if (!ParseFloat(option.substr(isNear ? 5 : 4), &plane) || plane <= 0)
          return Fail(error, "expected " + std::string(isNear ? "near" : "far") +
                                 "=distance (above 0), not " + option);
        if (isNear)
          camera->SetNear(plane);
        else
          camera->SetFar(plane);
        continue;
      }
      // The layers the camera draws: a 32-bit mask, decimal or 0x hexadecimal.
      if (option.rfind("mask=", 0) == 0) {
        const std::string text = option.substr(5);
        char* end = nullptr;
        const unsigned long long mask = std::strtoull(text.c_str(), &end, 0);
        if (text.empty() || *end != '\0' || text[0] == '-' || mask > 0xffffffffull)
          return Fail(error, "expected mask=layers (a 32-bit mask), not " + option);
        camera->SetCullingMask(static_cast<UInt32>(mask));
        continue;
      }
      // A camera that starts switched off, for a script to switch on when its view is wanted.
      if (option == "enabled=false") {
        camera->SetEnabled(false);
        continue;
      }
      if (option == "clear=depth" || option == "clear=nothing") {
        camera->SetClearFlags(option == "clear=depth" ? Camera::kClearDepthOnly
                                                      : Camera::kClearNothing);
        continue;
      }
      if (option.rfind("background=", 0) != 0 || !ParseNumbers(option.substr(11), &numbers) ||
          numbers.size() != 4)
        return Fail(error, "expected background=r,g,b,a, not " + option);
      camera->SetBackgroundColor(ColorRGBAf(numbers[0], numbers[1], numbers[2], numbers[3]));
    }
    if (camera->GetNear() >= camera->GetFar())
      return Fail(error, "the camera's near plane must be closer than its far plane");
    return true;
  }

  // A light: "directional", "point" or "spot", then color=r,g,b,a, intensity=v, range=v and
  // angle=v (the spot angle in degrees), each optional.
  bool AddLight(AuthoredFile& file, Transform& transform, const std::vector<std::string>& options,
                std::string* error) {
    static const std::map<std::string, int> kKinds = {{"directional", kLightKindDirectional},
                                                      {"point", kLightKindPoint},
                                                      {"spot", kLightKindSpot}};
    auto kind = kKinds.find(options.empty() ? "" : options[0]);
    if (kind == kKinds.end())
      return Fail(error, "expected directional, point or spot, not " +
                             (options.empty() ? std::string("nothing") : options[0]));
    auto* light = dynamic_cast<Light*>(AddComponent(file, transform, Light::kClassID));
    if (light == nullptr) return Fail(error, "cannot make light objects");
    light->SetType(kind->second);
    for (size_t i = 1; i < options.size(); ++i) {
      const std::string& option = options[i];
      const size_t equals = option.find('=');
      const std::string name = option.substr(0, equals);
      std::vector<float> numbers;
      if (equals == std::string::npos || !ParseNumbers(option.substr(equals + 1), &numbers))
        return Fail(error, "expected name=value, not " + option);
      if (name == "color" && numbers.size() == 4)
        light->SetColor(ColorRGBAf(numbers[0], numbers[1], numbers[2], numbers[3]));
      else if (name == "intensity" && numbers.size() == 1)
        light->SetIntensity(numbers[0]);
      else if (name == "range" && numbers.size() == 1 && numbers[0] > 0)
        light->SetRange(numbers[0]);
      else if (name == "angle" && numbers.size() == 1 && numbers[0] > 0 && numbers[0] < 180)
        light->SetSpotAngle(numbers[0]);
      else
        return Fail(error, "bad light setting " + option);
    }
    return true;
  }

  // A particle system drawn with a material above: its defaults, or rate=, speed=, lifetime=
  // and size= (particles a second, units a second, seconds, units), duration= (seconds of one
  // cycle) and playonawake=true|false.
  bool AddParticles(AuthoredFile& file, Transform& transform, const std::string& materialName,
                    const std::vector<std::string>& options, std::string* error) {
    auto material = m_Materials.find(materialName);
    if (material == m_Materials.end()) return Fail(error, "unknown material " + materialName);
    // The renderer first: a particle system without one would add its own, outside the file.
    auto* renderer = dynamic_cast<ParticleSystemRenderer*>(
        AddComponent(file, transform, ParticleSystemRenderer::kClassID));
    auto* system =
        dynamic_cast<ParticleSystem*>(AddComponent(file, transform, ParticleSystem::kClassID));
    if (renderer == nullptr || system == nullptr)
      return Fail(error, "cannot make particle system objects");
    renderer->SetMaterialCount(1);
    renderer->SetMaterialPPtr(0, PPtr<Korva::Material>(material->second));
    InitialModule& initial = system->GetInitialModule();
    const std::map<std::string, MinMaxCurve*> curves = {{"rate", &system->GetEmissionModule().rate},
                                                        {"speed", &initial.speed},
                                                        {"lifetime", &initial.lifetime},
                                                        {"size", &initial.size}};
    ParticleSystemReadOnlyState& settings = system->GetReadOnlyState();
    for (const std::string& option : options) {
      const size_t equals = option.find('=');
      const std::string key = option.substr(0, equals);
      if (equals != std::string::npos && (key == "playonawake" || key == "loop")) {
        const std::string flag = option.substr(equals + 1);
        if (flag != "true" && flag != "false")
          return Fail(error, "bad particles setting " + option);
        (key == "loop" ? settings.looping : settings.playOnAwake) = flag == "true";
        continue;
      }
      if (equals != std::string::npos && key == "duration") {
        float seconds = 0;
        if (!ParseFloat(option.substr(equals + 1), &seconds) || !(seconds > 0))
          return Fail(error, "bad particles setting " + option);
        settings.lengthInSec = seconds;
        continue;
      }
      auto curve = curves.find(key);
      float value = 0;
      if (equals == std::string::npos || curve == curves.end() ||
          !ParseFloat(option.substr(equals + 1), &value) || value < 0)
        return Fail(error, "bad particles setting " + option);
      curve->second->SetScalar(value);
    }
    return true;
  }

  // A mesh filter showing a mesh above and a mesh renderer drawing it with materials above.
  bool AddMeshRenderer(AuthoredFile& file, Transform& transform, const std::string& meshName,
                       const std::vector<std::string>& materials, std::string* error) {
    auto mesh = m_Meshes.find(meshName);
    if (mesh == m_Meshes.end()) return Fail(error, "unknown mesh " + meshName);
    std::vector<Korva::Material*> found;
    for (const std::string& name : materials) {
      auto material = m_Materials.find(name);
      if (material == m_Materials.end()) return Fail(error, "unknown material " + name);
      found.push_back(material->second);
    }
    auto* filter = dynamic_cast<MeshFilter*>(AddComponent(file, transform, MeshFilter::kClassID));
    auto* renderer =
        dynamic_cast<MeshRenderer*>(AddComponent(file, transform, MeshRenderer::kClassID));
    if (filter == nullptr || renderer == nullptr)
      return Fail(error, "cannot make mesh renderer objects");
    filter->SetSharedMesh(PPtr<Mesh>(mesh->second));
    renderer->SetMaterialCount(static_cast<int>(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
      renderer->SetMaterialPPtr(static_cast<int>(i), PPtr<Korva::Material>(found[i]));
    return true;
  }

  // A skinned mesh renderer drawing with one material, without a mesh or bones yet: a sprite
  // batching manager's object, whose manager makes both at start-up.
  bool AddSkinnedMeshRenderer(AuthoredFile& file, Transform& transform,
                              const std::string& materialName, std::string* error) {
    auto material = m_Materials.find(materialName);
    if (material == m_Materials.end()) return Fail(error, "unknown material " + materialName);
    auto* renderer = dynamic_cast<SkinnedMeshRenderer*>(
        AddComponent(file, transform, SkinnedMeshRenderer::kClassID));
    if (renderer == nullptr) return Fail(error, "cannot make skinned mesh renderer objects");
    renderer->SetMaterialCount(1);
    renderer->SetMaterialPPtr(0, PPtr<Korva::Material>(material->second));
    return true;
  }

  // An asset in file's asset file; a level reads it before its scene objects.
  Object* CreateAsset(AuthoredFile& file, int classID) {
    Object* object = Create(*file.assets, classID);
    if (object != nullptr && file.assets->preload != nullptr)
      file.assets->preload->m_Assets.push_back(PPtr<Object>(object));
    return object;
  }

  // A shader asset from shader text; named by the text's shader name.
  bool AddShader(AuthoredFile& file, const std::string& text, std::string* error) {
    auto* shader = static_cast<Shader*>(CreateAsset(file, Shader::kClassID));
    if (shader == nullptr) return Fail(error, "cannot make shader objects");
    shader->Reset();
    if (!shader->SetScriptText(text)) return Fail(error, "the shader text does not parse");
    if (m_Shaders.count(shader->GetName()) != 0)
      return Fail(error, std::string("shader \"") + shader->GetName() + "\" twice");
    m_Shaders[shader->GetName()] = shader;
    NameAsset(shader->GetName(), shader);
    // The first level's shaders are read with it before anything asks for a shader by name:
    // the name map lists them.
    if (m_ScriptMapper != nullptr && file.assets == m_FirstLevelAssets)
      m_ScriptMapper->AddShader(shader);
    return true;
  }

  // The built-in resources file: the primitive meshes and the default material with its
  // shader, at their local ids, under the path the engine asks for them by.
  bool AddBuiltinResources(std::string* error) {
    if (m_HasBuiltinResources) return Fail(error, "builtin-resources twice");
    m_HasBuiltinResources = true;
    AuthoredFile& file = AddFile(kBuiltinResourcesFilePath, "korva default resources");
    m_BuiltinFile = &file;
    for (const BuiltinResourceRow& row : GetBuiltinResourceRows("Mesh")) {
      // "New-Sphere.fbx" and "Sphere.fbx" are both the sphere.
      std::string shape = row.name;
      if (shape.rfind("New-", 0) == 0) shape = shape.substr(4);
      const std::string name = shape.substr(0, shape.find('.'));
      for (char& c : shape) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      shape = shape.substr(0, shape.find('.'));
      file.nextLocalID = row.fileID;
      auto* mesh = static_cast<Mesh*>(Create(file, Mesh::kClassID));
      if (mesh == nullptr) return Fail(error, "cannot make mesh objects");
      if (!AuthorMeshShape(name, shape, false, *mesh, error)) return false;
    }
    std::map<std::string, Shader*> shaders;
    auto addShader = [&](const char* name, const char* text) {
      file.nextLocalID = BuiltinFileID("Shader", name);
      auto* shader = static_cast<Shader*>(Create(file, Shader::kClassID));
      if (shader == nullptr) return Fail(error, "cannot make shader objects");
      shader->Reset();
      if (!shader->SetScriptText(text)) return Fail(error, std::string(name) + " does not parse");
      shaders[name] = shader;
      return true;
    };
    for (const auto& [name, text] : kBuiltinShaders)
      if (!addShader(name, text)) return false;
    // The engine's own texts of the shaders it otherwise parses at run time.
    if (!addShader("Font.shader", kFontShaderText) ||
        !addShader("Internal-GUITexture.shader", kGUITextureShaderText))
      return false;
    // The immediate-mode GUI's shaders, which clip by the GUI clip texture.
    for (const GUIShaderText& gui : kGUIShaderTexts)
      if (!addShader(gui.name, gui.text)) return false;
    auto addMaterial = [&](const char* name, const char* objectName, const char* shader) {
      file.nextLocalID = BuiltinFileID("Material", name);
      auto* material = dynamic_cast<Korva::Material*>(Create(file, Korva::Material::kClassID));
      if (material != nullptr) {
        material->Reset();
        material->SetName(objectName);
        material->SetShader(shaders[shader]);
      }
      return material;
    };
    auto addTexture = [&](const char* name) {
      file.nextLocalID = BuiltinFileID("Texture2D", name);
      auto* texture = dynamic_cast<Texture2D*>(Create(file, Texture2D::kClassID));
      if (texture != nullptr) texture->Reset();
      return texture;
    };
    Korva::Material* diffuse =
        addMaterial("Default-Diffuse.mat", "Default-Diffuse", "Normal-Diffuse.shader");
    // The text font: the baked face's atlas, glyphs and material, under the names scripts and
    // text components ask for (a program whose Font class is a stand-in writes none).
    Texture2D* fontTexture = nullptr;
    Korva::Material* fontMaterial = nullptr;
    Font* font = nullptr;
    const bool withFont = HasRealClass<Font>();
    if (withFont) {
      fontTexture = addTexture("Arial.ttf");
      fontMaterial = addMaterial("Arial.ttf", "Font Material", "Font.shader");
      file.nextLocalID = BuiltinFileID("Font", "Arial.ttf");
      font = dynamic_cast<Font*>(Create(file, Font::kClassID));
    }
    // Soft round falloffs: the default spot-light cookie and the default particle.
    Texture2D* soft = addTexture("Soft.psd");
    Texture2D* particle = addTexture("Default-Particle.psd");
    Korva::Material* particleMaterial =
        addMaterial("Default-Particle.mat", "Default-Particle", "Particle Alpha Blend.shader");
    if (diffuse == nullptr || soft == nullptr || particle == nullptr ||
        particleMaterial == nullptr ||
        (withFont && (fontTexture == nullptr || fontMaterial == nullptr || font == nullptr)))
      return Fail(error, "cannot make the built-in resources");
    // Authoring has no device: the textures only have to fit one.
    const int deviceLimit = gGraphicsCaps.maxTextureSize;
    if (!IsGfxDevice()) gGraphicsCaps.maxTextureSize = 4096;
    if (withFont) FillBakedFont(*font, *fontTexture, fontMaterial);
    FillSoftDisc(*soft, kTexFormatAlpha8, "Soft");
    FillSoftDisc(*particle, kTexFormatRGBA32, "Default-Particle");
    gGraphicsCaps.maxTextureSize = deviceLimit;
    particleMaterial->GetSavedProperties()
        .m_TexEnvs[FastPropertyName(ShaderLab::PropertyName("_MainTex"))]
        .m_Texture = PPtr<Texture>(particle);
    return true;
  }

  // The built-in game skin of the built-in resources: its nine-patch pictures and the skin, a
  // script object of the engine's GUISkin class with the fields of skin/GameSkin.txt. The skin
  // needs the engine assembly; without a managed folder (or without levels, which hold the
  // script manager) only the pictures are written.
  bool AddBuiltinSkin(std::string* error) {
    if (!m_HasBuiltinResources) return true;
    AuthoredFile* file = m_BuiltinFile;
    std::vector<std::pair<std::string, std::string>> fields;
    std::map<std::string, Texture2D*> pictures;
    std::istringstream lines(GetGameSkinDescription());
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
      return Fail(error, "GameSkin.txt line " + std::to_string(lineNumber) + ": " + why);
    };
    while (std::getline(lines, line)) {
      ++lineNumber;
      std::vector<std::string> tokens;
      if (!Tokenize(line, &tokens)) return fail("unterminated quote");
      if (tokens.empty() || tokens[0][0] == '#') continue;
      if (tokens[0] == "picture" && tokens.size() == 6) {
        int size = 0, ring = 0;
        ColorRGBA32 edge, fill;
        if (!ParseIntIn(tokens[2], 2, 256, &size) || !ParseIntIn(tokens[3], 0, size / 2, &ring) ||
            !ParseColor32(tokens[4], &edge) || !ParseColor32(tokens[5], &fill))
          return fail("bad picture");
        file->nextLocalID = BuiltinFileID("Texture2D", tokens[1].c_str());
        if (file->nextLocalID == 0) return fail("no built-in texture " + tokens[1]);
        auto* texture = dynamic_cast<Texture2D*>(Create(*file, Texture2D::kClassID));
        if (texture == nullptr) return fail("cannot make texture objects");
        texture->Reset();
        FillNinePatch(*texture, tokens[1], size, ring, edge, fill);
        pictures[tokens[1]] = texture;
      } else if (tokens[0] == "field" && tokens.size() >= 2) {
        // The value runs to the end of the line: picture names hold spaces.
        fields.emplace_back(line.substr(line.find("field") + 6), "");
      } else if (tokens[0] == "offsets" && tokens.size() == 6) {
        const char* edges[] = {"m_Left", "m_Right", "m_Top", "m_Bottom"};
        for (int i = 0; i < 4; ++i)
          fields.emplace_back(tokens[1] + "." + edges[i] + "=" + tokens[2 + i], "");
      } else {
        return fail("cannot read \"" + line + "\"");
      }
    }
    if (m_MonoManager == nullptr || m_ManagedFolder.empty()) return true;
    if (!StartScripts(error)) return false;
    MonoClass* klass = m_MonoManager->GetEngineClass("GUISkin", true);
    if (klass == nullptr) return Fail(error, "the engine assembly has no GUISkin");
    file->nextLocalID = BuiltinFileID("MonoScript", "GUISkin");
    auto* script = dynamic_cast<MonoScript*>(Create(*file, MonoScript::kClassID));
    file->nextLocalID = BuiltinFileID("MonoBehaviour", "GameSkin/GameSkin.guiskin");
    auto* skin = dynamic_cast<MonoBehaviour*>(Create(*file, MonoBehaviour::kClassID));
    if (script == nullptr || skin == nullptr) return Fail(error, "cannot make the game skin");
    script->Reset();
    script->Init(mono_class_get_name(klass), mono_class_get_namespace(klass), kEngineAssembly);
    script->SetName(mono_class_get_name(klass));
    script->ResolveScriptClass();
    skin->Reset();
    skin->SetName("GameSkin");
    skin->SetScript(PPtr<MonoScript>(script));
    if (skin->GetInstance() == nullptr) return Fail(error, "cannot make the game skin's instance");
    const ScriptReferenceResolver resolve = [&pictures](const std::string& name, MonoClass*,
                                                        std::string* why) -> Object* {
      auto found = pictures.find(name);
      if (found == pictures.end()) *why = "no skin picture " + name;
      return found != pictures.end() ? found->second : nullptr;
    };
    for (const auto& field : fields) {
      std::string why;
      if (!SetScriptField(*skin, field.first, resolve, &why))
        return Fail(error, "GameSkin.txt: " + field.first + ": " + why);
    }
    // The skin's script names the engine assembly, which every program with scripts lists: a
    // description without assemblies keeps listing none and ships no Managed folder.
    if (m_AssemblyNames.empty()) {
      m_MonoManager->SetAssemblyNames({});
      std::error_code ignored;
      std::filesystem::remove_all(std::filesystem::path(m_Staging) / "Managed", ignored);
    }
    return true;
  }

  // A square picture of a frame ring pixels wide around a filled middle, unfiltered so that
  // its frame keeps its texels when the middle stretches; each corner's outermost texel is
  // darker, so a drawn corner shows which texels it came from.
  static void FillNinePatch(Texture2D& texture, const std::string& name, int size, int ring,
                            const ColorRGBA32& edge, const ColorRGBA32& fill) {
    const int deviceLimit = gGraphicsCaps.maxTextureSize;
    if (!IsGfxDevice()) gGraphicsCaps.maxTextureSize = 4096;
    texture.SetName(name.c_str());
    texture.InitTexture(size, size, kTexFormatRGBA32, 0);
    texture.GetSettings().m_FilterMode = 0;  // point
    gGraphicsCaps.maxTextureSize = deviceLimit;
    uint8_t* pixels = texture.GetRawImageData();
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const bool frame = x < ring || y < ring || x >= size - ring || y >= size - ring;
        ColorRGBA32 c = frame ? edge : fill;
        const bool corner = (x == 0 || x == size - 1) && (y == 0 || y == size - 1);
        if (corner)
          c = ColorRGBA32(static_cast<uint8_t>(c.r / 2), static_cast<uint8_t>(c.g / 2),
                          static_cast<uint8_t>(c.b / 2), c.a);
        uint8_t* p = pixels + (static_cast<size_t>(y) * size + x) * 4;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
      }
  }

  // r,g,b,a in 0..255.
  static bool ParseColor32(const std::string& text, ColorRGBA32* color) {
    int parts[4];
    std::istringstream in(text);
    std::string part;
    for (int i = 0; i < 4; ++i) {
      if (!std::getline(in, part, ',') || !ParseIntIn(part, 0, 255, &parts[i])) return false;
    }
    *color = ColorRGBA32(static_cast<uint8_t>(parts[0]), static_cast<uint8_t>(parts[1]),
                         static_cast<uint8_t>(parts[2]), static_cast<uint8_t>(parts[3]));
    return in.peek() == EOF;
  }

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
  static void FillSoftDisc(Texture2D& texture, int format, const char* name) {
    constexpr int kSide = 32;
    texture.SetName(name);
    texture.InitTexture(kSide, kSide, format, Texture2D::kInitMipMap);
    const int bytes = GetBytesPerPixel(format);
    uint8_t* pixels = texture.GetRawImageData();
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const float dx = (x + 0.5f) / kSide * 2.0f - 1.0f, dy = (y + 0.5f) / kSide * 2.0f - 1.0f;
        const float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
        const float falloff = (1.0f - r) * (1.0f - r) * (1.0f + 2.0f * r);  // smoothstep down
        uint8_t* p = pixels + (static_cast<size_t>(y) * kSide + x) * bytes;
        for (int c = 0; c + 1 < bytes; ++c) p[c] = 255;
        p[bytes - 1] = static_cast<uint8_t>(std::lround(falloff * 255.0f));
      }
    texture.RebuildMipMap();
  }

  // A readable, mipmapped Texture2D of a PNG or JPEG picture.
  bool AddTexture(AuthoredFile& file, const std::string& name, const std::string& bytes,
                  std::string* error) {
    auto* texture = static_cast<Texture2D*>(CreateAsset(file, Texture2D::kClassID));
    if (texture == nullptr) return Fail(error, "cannot make texture objects");
    texture->Reset();
    texture->SetName(name.c_str());
    // Authoring has no device: the picture only has to fit a texture.
    const int deviceLimit = gGraphicsCaps.maxTextureSize;
    if (!IsGfxDevice()) gGraphicsCaps.maxTextureSize = 4096;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const bool decoded = DecodePNGIntoTexture(*texture, data, bytes.size()) ||
                         DecodeJPEGIntoTexture(*texture, data, bytes.size());
    gGraphicsCaps.maxTextureSize = deviceLimit;
    if (!decoded) return Fail(error, "not a PNG or JPEG picture");
    texture->RebuildMipMap();
    m_Textures[name] = texture;
    NameAsset(name, texture);
    return true;
  }

  // A readable, mipmapped Texture2D of a painted picture.
  bool AddPictureTexture(AuthoredFile& file, const std::string& name, const Picture& picture,
                         std::string* error) {
    auto* texture = static_cast<Texture2D*>(CreateAsset(file, Texture2D::kClassID));
    if (texture == nullptr) return Fail(error, "cannot make texture objects");
    texture->Reset();
    texture->SetName(name.c_str());
    if (!texture->InitTexture(picture.width, picture.height, kTexFormatRGBA32,
                              Texture2D::kInitMipMap))
      return Fail(error, "cannot make a texture of " + std::to_string(picture.width) + "x" +
                             std::to_string(picture.height));
    std::memcpy(texture->GetRawImageData(), picture.rgba.data(), picture.rgba.size());
    texture->RebuildMipMap();
    m_Textures[name] = texture;
    NameAsset(name, texture);
    return true;
  }

  // A unit model (UnitModelAuthoring.h) under an object: the body child with its skinned mesh
  // renderer and the bones below it, made where the object is (a prefab's in its assets, inactive).
  bool AddUnitModel(AuthoredFile& file, const std::vector<std::string>& tokens,
                    std::string* error) {
    Transform* owner = FindTransform(file, tokens[1]);
    if (owner == nullptr) return Fail(error, "unknown object " + tokens[1]);
    auto material = m_Materials.find(tokens[3]);
    if (material == m_Materials.end()) return Fail(error, "unknown material " + tokens[3]);
    float height = 2.0f;
    std::string bodyName = "Body";
    for (size_t i = 4; i < tokens.size(); ++i) {
      if (tokens[i].rfind("height=", 0) == 0 && ParseFloat(tokens[i].substr(7), &height) &&
          height > 0) {
      } else if (tokens[i].rfind("body=", 0) == 0 && tokens[i].size() > 5) {
        bodyName = tokens[i].substr(5);
      } else {
        return Fail(error, "bad unitmodel setting " + tokens[i]);
      }
    }
    UnitModelPlan plan;
    if (!PlanUnitModel(tokens[2], height, &plan))
      return Fail(error, "unknown unit model kind " + tokens[2]);
    const bool prefab = FindPrefab(file, tokens[1]) == owner;
    auto makeChild = [&](const std::string& name, const Vector3f& at, Transform* parent) {
      Transform* child = prefab ? AddPrefab(file, name, at) : AddSceneObject(file, name, at);
      child->SetParent(parent);
      return child;
    };
    Transform* body = makeChild(bodyName, Vector3f(0, 0, 0), owner);
    std::vector<Transform*> bones;
    std::vector<PPtr<Transform>> bonePointers;
    for (const UnitBone& bone : plan.bones) {
      Transform* parent = bone.parent < 0 ? body : bones[static_cast<size_t>(bone.parent)];
      bones.push_back(makeChild(bone.name, bone.localPosition, parent));
      bonePointers.push_back(PPtr<Transform>(bones.back()));
    }
    auto* mesh = static_cast<Mesh*>(CreateAsset(file, Mesh::kClassID));
    if (mesh == nullptr) return Fail(error, "cannot make mesh objects");
    AuthorUnitMesh(tokens[1] + " " + tokens[2], plan, *mesh);
    auto* renderer = dynamic_cast<SkinnedMeshRenderer*>(
        AddQuietComponent(file, *body, SkinnedMeshRenderer::kClassID));
    if (renderer == nullptr) return Fail(error, "cannot make skinned mesh renderer objects");
    renderer->SetMaterialCount(1);
    renderer->SetMaterialPPtr(0, PPtr<Korva::Material>(material->second));
    renderer->SetSharedMesh(PPtr<Mesh>(mesh));
    renderer->SetBones(bonePointers);
    renderer->SetUpdateWhenOffscreen(true);
    return true;
  }

  // A readable, mipmapped Cubemap with a square PNG picture on each of its six faces.
  bool AddCubemap(AuthoredFile& file, const std::string& name, const std::string& bytes,
                  std::string* error) {
    auto* cubemap = static_cast<Cubemap*>(CreateAsset(file, Cubemap::kClassID));
    if (cubemap == nullptr) return Fail(error, "cannot make cubemap objects");
    cubemap->Reset();
    cubemap->SetName(name.c_str());
    // The picture decodes into the first face; the others are copies of it.
    auto target = [cubemap](int width, int height, int format, ImageView* view) {
      if (width != height || !cubemap->InitTexture(width, height, format, Texture2D::kInitMipMap))
        return false;
      *view = ImageView(width, height, width * GetBytesPerPixel(format), format,
                        cubemap->GetRawImageData());
      return true;
    };
    if (!DecodePNG(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), target))
      return Fail(error, "not a PNG picture with square power-of-two sides");
    uint8_t* faces = cubemap->GetRawImageData();
    const size_t face = static_cast<size_t>(cubemap->GetCompleteImageSize());
    for (int i = 1; i < cubemap->GetImageCount(); ++i) std::memcpy(faces + i * face, faces, face);
    cubemap->RebuildMipMap();
    m_Textures[name] = cubemap;
    NameAsset(name, cubemap);
    return true;
  }

  // A material of a shader with saved values: name=r,g,b,a (colour), name=v (float) or
  // name=texture.
  bool AddMaterial(AuthoredFile& file, const std::string& name, const std::string& shaderName,
                   const std::vector<std::string>& values, std::string* error) {
    auto shader = m_Shaders.find(shaderName);
    if (shader == m_Shaders.end()) return Fail(error, "unknown shader " + shaderName);
    auto* material = static_cast<Korva::Material*>(CreateAsset(file, Korva::Material::kClassID));
    if (material == nullptr) return Fail(error, "cannot make material objects");
    material->Reset();
    material->SetName(name.c_str());
    material->SetShader(shader->second);
    m_Materials[name] = material;
    NameAsset(name, material);
    KorvaPropertySheet& saved = material->GetSavedProperties();
    for (const std::string& value : values) {
      const size_t equals = value.find('=');
      if (equals == std::string::npos || equals == 0)
        return Fail(error, "expected name=value, not " + value);
      const FastPropertyName property(ShaderLab::PropertyName(value.substr(0, equals).c_str()));
      const std::string text = value.substr(equals + 1);
      std::vector<float> numbers;
      auto texture = m_Textures.find(text);
      if (texture != m_Textures.end()) {
        saved.m_TexEnvs[property].m_Texture = PPtr<Texture>(texture->second);
      } else if (ParseNumbers(text, &numbers)) {
        if (numbers.size() == 1)
          saved.m_Floats[property] = numbers[0];
        else
          saved.m_Colors[property] = ColorRGBAf(numbers[0], numbers[1], numbers[2], numbers[3]);
      } else {
        return Fail(error, "unknown texture " + text);
      }
    }
    return true;
  }

  // --- Game scene lines ---

  // A component of a registered class by name, at its defaults ("GUILayer", "AudioListener").
  // "component Obj Class [emit=true|false]": the emit switch is a legacy particle emitter's,
  // which also takes "size=", "energy=" and "emission=" (min,max: units, seconds, particles a
  // second), "velocity=x,y,z" (its own space), "random=x,y,z" and, an ellipsoid one,
  // "ellipsoid=x,y,z"; a legacy particle renderer takes "material=Name"; a legacy particle
  // animator takes "autodestruct=true|false" and "colors=c;c;c;c;c", its five colour keys as
  // r,g,b,a in 0..255.
  bool AddNamedComponent(AuthoredFile& file, Transform& transform, const std::string& className,
                         const std::vector<std::string>& options, std::string* error) {
    const int classID = Object::StringToClassID(className);
    if (classID < 0 || !Object::IsDerivedFromClassID(classID, Korva::Component::kClassID) ||
        classID == Transform::kClassID || classID == MonoBehaviour::kClassID)
      return Fail(error, "no component class " + className);
    const bool emitter = Object::IsDerivedFromClassID(classID, ParticleEmitter::kClassID);
    const bool ellipsoid = classID == EllipsoidParticleEmitter::kClassID;
    const bool animator = classID == ParticleAnimator::kClassID;
    const bool particleRenderer = className == "ParticleRenderer";
    bool emit = true;
    int autodestruct = -1;
    std::vector<ColorRGBA32> colors;
    std::map<std::string, std::vector<float>> ranges;
    std::map<std::string, Vector3f> vectors;
    Korva::Material* material = nullptr;
    for (const std::string& option : options) {
      const std::string key = option.substr(0, option.find('='));
      const std::string value = option.size() > key.size() ? option.substr(key.size() + 1) : "";
      if (emitter && (option == "emit=true" || option == "emit=false")) {
        emit = option == "emit=true";
      } else if (emitter && (key == "size" || key == "energy" || key == "emission")) {
        std::vector<float>& range = ranges[key];
        const size_t comma = value.find(',');
        float low = 0, high = 0;
        const bool parsed = comma != std::string::npos &&
                            ParseFloat(value.substr(0, comma), &low) &&
                            ParseFloat(value.substr(comma + 1), &high);
        range = {low, high};
        if (!parsed || low < 0 || high < low)
          return Fail(error, "expected " + key + "=min,max, not " + option);
      } else if ((emitter && (key == "velocity" || key == "random")) ||
                 (ellipsoid && key == "ellipsoid")) {
        if (!ParseVector(value, &vectors[key]))
          return Fail(error, "expected " + key + "=x,y,z, not " + option);
      } else if (particleRenderer && key == "material") {
        auto found = m_Materials.find(value);
        if (found == m_Materials.end()) return Fail(error, "unknown material " + value);
        material = found->second;
      } else if (animator && (option == "autodestruct=true" || option == "autodestruct=false")) {
        autodestruct = option == "autodestruct=true" ? 1 : 0;
      } else if (animator && option.compare(0, 7, "colors=") == 0) {
        std::istringstream in(option.substr(7));
        std::string key;
        ColorRGBA32 color;
        colors.clear();
        while (std::getline(in, key, ';')) {
          if (!ParseColor32(key, &color)) return Fail(error, "bad colour " + key + " in " + option);
          colors.push_back(color);
        }
        if (colors.size() != ParticleAnimator::kColorKeys)
          return Fail(error, "a particle animator has five colour keys, not " +
                                 std::to_string(colors.size()));
      } else {
        return Fail(error, "unknown component option " + option);
      }
    }
    Korva::Component* made = AddQuietComponent(file, transform, classID);
    if (made == nullptr) return Fail(error, "cannot make " + className + " objects");
    if (emitter) {
      auto* particles = static_cast<ParticleEmitter*>(made);
      particles->SetEmit(emit);
      if (ranges.count("size")) {
        particles->SetMinSize(ranges["size"][0]);
        particles->SetMaxSize(ranges["size"][1]);
      }
      if (ranges.count("energy")) {
        particles->m_MinEnergy = ranges["energy"][0];
        particles->m_MaxEnergy = ranges["energy"][1];
      }
      if (ranges.count("emission")) {
        particles->m_MinEmission = ranges["emission"][0];
        particles->m_MaxEmission = ranges["emission"][1];
      }
      if (vectors.count("velocity")) particles->m_LocalVelocity = vectors["velocity"];
      if (vectors.count("random")) particles->m_RndVelocity = vectors["random"];
      if (vectors.count("ellipsoid"))
        static_cast<EllipsoidParticleEmitter*>(made)->m_Ellipsoid = vectors["ellipsoid"];
    }
    if (material != nullptr) {
      auto* drawn = static_cast<Renderer*>(made);
      drawn->SetMaterialCount(1);
      drawn->SetMaterialPPtr(0, PPtr<Korva::Material>(material));
    }
    if (animator) {
      ParticleAnimator* keys = static_cast<ParticleAnimator*>(made);
      if (autodestruct >= 0) keys->SetAutodestruct(autodestruct == 1);
      for (size_t i = 0; i < colors.size(); ++i) keys->m_ColorAnimation[i] = colors[i];
    }
    return true;
  }

  // "tag Name": the next user tag; "layer N Name": user layer N (8 to 31).
  bool AddTag(const std::string& name, std::string* error) {
    if (StringToTag(name) >= 0) return Fail(error, "tag " + name + " twice");
    RegisterTag(kFirstUserTag + static_cast<UInt32>(m_TagCount++), name);
    return true;
  }
  bool AddLayer(const std::string& number, const std::string& name, std::string* error) {
    int layer = 0;
    if (!ParseIntIn(number, kFirstUserLayer, kLayerCount - 1, &layer))
      return Fail(error, "expected a user layer from 8 to 31, not " + number);
    if (!LayerToString(layer).empty()) return Fail(error, "layer " + number + " twice");
    RegisterLayer(static_cast<UInt32>(layer), name);
    return true;
  }
  // "set Obj tag=Name layer=Name|N active=true|false".
  bool SetObject(Transform& transform, const std::vector<std::string>& options,
                 std::string* error) {
    Korva::GameObject& gameObject = transform.GetGameObject();
    for (const std::string& option : options) {
      const size_t equals = option.find('=');
      const std::string key = option.substr(0, equals == std::string::npos ? 0 : equals);
      const std::string value = equals == std::string::npos ? "" : option.substr(equals + 1);
      if (key == "tag") {
        const int tag = StringToTag(value);
        if (tag < 0) return Fail(error, "unknown tag " + value);
        gameObject.SetTag(static_cast<UInt32>(tag));
      } else if (key == "layer") {
        int layer = StringToLayer(value);
        if (layer < 0 && !ParseIntIn(value, 0, kLayerCount - 1, &layer))
          return Fail(error, "unknown layer " + value);
        gameObject.SetLayer(layer);
      } else if (key == "active" && (value == "true" || value == "false")) {
        gameObject.SetActiveFlagRecursively(value == "true");
      } else {
        return Fail(error, "expected tag=, layer= or active=, not " + option);
      }
    }
    return true;
  }

  // Colliders: "box size=x,y,z center=x,y,z", "sphere radius=r center=", "capsule radius= height=
  // direction=0|1|2 center=", "mesh mesh=Name convex"; each may add "trigger".
  bool AddCollider(AuthoredFile& file, Transform& transform,
                   const std::vector<std::string>& options, std::string* error) {
    static const std::map<std::string, int> kKinds = {{"box", BoxCollider::kClassID},
                                                      {"sphere", SphereCollider::kClassID},
                                                      {"capsule", CapsuleCollider::kClassID},
                                                      {"mesh", MeshCollider::kClassID}};
    auto kind = kKinds.find(options.empty() ? "" : options[0]);
    if (kind == kKinds.end())
      return Fail(error, "expected box, sphere, capsule or mesh, not " +
                             (options.empty() ? std::string("nothing") : options[0]));
    auto* collider = dynamic_cast<Collider*>(AddQuietComponent(file, transform, kind->second));
    if (collider == nullptr) return Fail(error, "cannot make collider objects");
    for (size_t i = 1; i < options.size(); ++i) {
      const std::string& option = options[i];
      const size_t equals = option.find('=');
      const std::string key =
          option.substr(0, equals == std::string::npos ? option.size() : equals);
      const std::string value = equals == std::string::npos ? "" : option.substr(equals + 1);
      Vector3f v;
      float f = 0;
      int n = 0;
      bool ok = true;
      if (key == "trigger" && equals == std::string::npos) {
        collider->SetIsTrigger(true);
      } else if (key == "center" && ParseVector(value, &v)) {
        if (auto* box = dynamic_cast<BoxCollider*>(collider))
          box->SetCenter(v);
        else if (auto* sphere = dynamic_cast<SphereCollider*>(collider))
          sphere->SetCenter(v);
        else if (auto* capsule = dynamic_cast<CapsuleCollider*>(collider))
          capsule->SetCenter(v);
        else
          ok = false;
      } else if (key == "size" && ParseVector(value, &v)) {
        auto* box = dynamic_cast<BoxCollider*>(collider);
        ok = box != nullptr;
        if (ok) box->SetSize(v);
      } else if (key == "radius" && ParseFloat(value, &f) && f > 0) {
        if (auto* sphere = dynamic_cast<SphereCollider*>(collider))
          sphere->SetRadius(f);
        else if (auto* capsule = dynamic_cast<CapsuleCollider*>(collider))
          capsule->SetRadius(f);
        else
          ok = false;
      } else if (key == "height" && ParseFloat(value, &f) && f > 0) {
        auto* capsule = dynamic_cast<CapsuleCollider*>(collider);
        ok = capsule != nullptr;
        if (ok) capsule->SetHeight(f);
      } else if (key == "direction" && ParseIntIn(value, 0, 2, &n)) {
        auto* capsule = dynamic_cast<CapsuleCollider*>(collider);
        ok = capsule != nullptr;
        if (ok) capsule->SetDirection(n);
      } else if (key == "mesh") {
        auto* meshCollider = dynamic_cast<MeshCollider*>(collider);
        auto mesh = m_Meshes.find(value);
        if (meshCollider == nullptr)
          ok = false;
        else if (mesh == m_Meshes.end())
          return Fail(error, "unknown mesh " + value);
        else
          meshCollider->SetSharedMesh(mesh->second);
      } else if (key == "convex" && equals == std::string::npos) {
        auto* meshCollider = dynamic_cast<MeshCollider*>(collider);
        ok = meshCollider != nullptr;
        if (ok) meshCollider->SetConvex(true);
      } else {
        ok = false;
      }
      if (!ok) return Fail(error, "bad " + options[0] + " collider setting " + option);
    }
    return true;
  }

  // "rigidbody Obj mass=m drag=d angulardrag=d gravity=true|false kinematic".
  bool AddRigidbody(AuthoredFile& file, Transform& transform,
                    const std::vector<std::string>& options, std::string* error) {
    auto* body = dynamic_cast<Rigidbody*>(AddQuietComponent(file, transform, Rigidbody::kClassID));
    if (body == nullptr) return Fail(error, "cannot make rigidbody objects");
    for (const std::string& option : options) {
      const size_t equals = option.find('=');
      const std::string key =
          option.substr(0, equals == std::string::npos ? option.size() : equals);
      const std::string value = equals == std::string::npos ? "" : option.substr(equals + 1);
      float f = 0;
      if (key == "mass" && ParseFloat(value, &f) && f > 0)
        body->SetMass(f);
      else if (key == "drag" && ParseFloat(value, &f) && f >= 0)
        body->SetDrag(f);
      else if (key == "angulardrag" && ParseFloat(value, &f) && f >= 0)
        body->SetAngularDrag(f);
      else if (key == "gravity" && (value == "true" || value == "false"))
        body->SetUseGravity(value == "true");
      else if (option == "kinematic")
        body->SetIsKinematic(true);
      else
        return Fail(error, "bad rigidbody setting " + option);
    }
    return true;
  }

  // "charactercontroller Obj height=h radius=r center=x,y,z slope=degrees step=offset".
  bool AddCharacterController(AuthoredFile& file, Transform& transform,
                              const std::vector<std::string>& options, std::string* error) {
    auto* controller = dynamic_cast<CharacterController*>(
        AddQuietComponent(file, transform, CharacterController::kClassID));
    if (controller == nullptr) return Fail(error, "cannot make character controller objects");
    for (const std::string& option : options) {
      const size_t equals = option.find('=');
      const std::string key =
          option.substr(0, equals == std::string::npos ? option.size() : equals);
      const std::string value = equals == std::string::npos ? "" : option.substr(equals + 1);
      float f = 0;
      Vector3f v;
      if (key == "height" && ParseFloat(value, &f) && f > 0)
        controller->SetHeight(f);
      else if (key == "radius" && ParseFloat(value, &f) && f > 0)
        controller->SetRadius(f);
      else if (key == "center" && ParseVector(value, &v))
        controller->SetCenter(v);
      else if (key == "slope" && ParseFloat(value, &f))
        controller->SetSlopeLimit(f);
      else if (key == "step" && ParseFloat(value, &f) && f >= 0)
        controller->SetStepOffset(f);
      else
        return Fail(error, "bad character controller setting " + option);
    }
    return true;
  }

  // "guitext Obj "text" font=Name anchor=0..8 alignment=0..2 offset=x,y size=N", placed at its
  // transform's viewport position.
  bool AddGUIText(AuthoredFile& file, Transform& transform, const std::string& text,
                  const std::vector<std::string>& options, std::string* error) {
    auto* element = dynamic_cast<GUIText*>(AddQuietComponent(file, transform, GUIText::kClassID));
    if (element == nullptr) return Fail(error, "cannot make GUI text objects");
    element->SetText(text);
    for (const std::string& option : options) {
      const size_t equals = option.find('=');
      const std::string key =
          option.substr(0, equals == std::string::npos ? option.size() : equals);
      const std::string value = equals == std::string::npos ? "" : option.substr(equals + 1);
      int n = 0;
      std::vector<float> numbers;
      if (key == "font") {
        Font* font = FindAsset<Font>(value);
        if (font == nullptr) return Fail(error, "unknown font " + value);
        element->m_Font = PPtr<Font>(font);
      } else if (key == "material") {
        auto* material = FindAsset<Korva::Material>(value);
        if (material == nullptr) return Fail(error, "unknown material " + value);
        element->m_Material = PPtr<Korva::Material>(material);
      } else if (key == "anchor" && ParseIntIn(value, 0, 8, &n)) {
        element->m_Anchor = static_cast<int16_t>(n);
      } else if (key == "alignment" && ParseIntIn(value, 0, 2, &n)) {
        element->m_Alignment = static_cast<int16_t>(n);
      } else if (key == "size" && ParseIntIn(value, 0, 1000, &n)) {
        element->m_FontSize = n;
      } else if (key == "offset" && ParseList(value, 2, &numbers)) {
        element->m_PixelOffset = Vector2f(numbers[0], numbers[1]);
      } else {
        return Fail(error, "bad guitext setting " + option);
      }
    }
    return true;
  }

  // "guitexture Obj Texture inset=x,y,w,h color=r,g,b,a".
  bool AddGUITexture(AuthoredFile& file, Transform& transform, const std::string& textureName,
                     const std::vector<std::string>& options, std::string* error) {
    auto* texture = FindAsset<Texture>(textureName);
    if (texture == nullptr) return Fail(error, "unknown texture " + textureName);
    auto* element =
        dynamic_cast<GUITexture*>(AddQuietComponent(file, transform, GUITexture::kClassID));
    if (element == nullptr) return Fail(error, "cannot make GUI texture objects");
    element->m_Texture = PPtr<Texture>(texture);
    for (const std::string& option : options) {
      std::vector<float> numbers;
      if (option.rfind("inset=", 0) == 0 && ParseList(option.substr(6), 4, &numbers))
        element->m_PixelInset = Rectf(numbers[0], numbers[1], numbers[2], numbers[3]);
      else if (option.rfind("color=", 0) == 0 && ParseList(option.substr(6), 4, &numbers))
        element->m_Color = ColorRGBAf(numbers[0], numbers[1], numbers[2], numbers[3]);
      else
        return Fail(error, "bad guitexture setting " + option);
    }
    return true;
  }

  // "textmesh Obj "text" font=Name size=characterSize anchor=0..8", drawn by a mesh renderer
  // with the font's material (or material=Name).
  bool AddTextMesh(AuthoredFile& file, Transform& transform, const std::string& text,
                   const std::vector<std::string>& options, std::string* error) {
    auto* mesh = dynamic_cast<TextMesh*>(AddQuietComponent(file, transform, TextMesh::kClassID));
    if (mesh == nullptr) return Fail(error, "cannot make text mesh objects");
    mesh->m_Text = text;
    Korva::Material* material = nullptr;
    for (const std::string& option : options) {
      const size_t equals = option.find('=');
      const std::string key =
          option.substr(0, equals == std::string::npos ? option.size() : equals);
      const std::string value = equals == std::string::npos ? "" : option.substr(equals + 1);
      float f = 0;
      int n = 0;
      if (key == "font") {
        Font* font = FindAsset<Font>(value);
        if (font == nullptr) return Fail(error, "unknown font " + value);
        mesh->m_Font = PPtr<Font>(font);
        if (material == nullptr) material = font->m_DefaultMaterial;
      } else if (key == "material") {
        material = FindAsset<Korva::Material>(value);
        if (material == nullptr) return Fail(error, "unknown material " + value);
      } else if (key == "size" && ParseFloat(value, &f) && f > 0) {
        mesh->m_CharacterSize = f;
      } else if (key == "anchor" && ParseIntIn(value, 0, 8, &n)) {
        mesh->m_Anchor = static_cast<int16_t>(n);
      } else {
        return Fail(error, "bad textmesh setting " + option);
      }
    }
    auto* renderer =
        dynamic_cast<MeshRenderer*>(AddQuietComponent(file, transform, MeshRenderer::kClassID));
    if (renderer == nullptr) return Fail(error, "cannot make mesh renderer objects");
    if (material != nullptr) {
      renderer->SetMaterialCount(1);
      renderer->SetMaterialPPtr(0, PPtr<Korva::Material>(material));
    }
    return true;
  }

  // An audio clip of a WAV or Ogg Vorbis file's bytes (the audio kit decodes them), 2D unless
  // "3d".
  bool AddAudioClip(AuthoredFile& file, const std::string& name, const std::string& bytes,
                    bool is3D, std::string* error) {
    if (!(bytes.size() > 12 && bytes.compare(0, 4, "RIFF") == 0 &&
          bytes.compare(8, 4, "WAVE") == 0) &&
        !(bytes.size() > 4 && bytes.compare(0, 4, "OggS") == 0))
      return Fail(error, "not a WAV or Ogg file");
    auto* clip = static_cast<AudioClip*>(CreateAsset(file, AudioClip::kClassID));
    if (clip == nullptr) return Fail(error, "cannot make audio clip objects");
    clip->Reset();
    clip->SetName(name.c_str());
    clip->Set3D(is3D);
    clip->GetAudioData().assign(reinterpret_cast<const UInt8*>(bytes.data()),
                                reinterpret_cast<const UInt8*>(bytes.data()) + bytes.size());
    NameAsset(name, clip);
    return true;
  }

  // "audiosource Obj Clip loop volume=v pitch=p playonawake=true|false mindistance=d
  // maxdistance=d": the distances bound a 3D clip's roll-off (the gain is 1 up to mindistance).
  bool AddAudioSource(AuthoredFile& file, Transform& transform, const std::string& clipName,
                      const std::vector<std::string>& options, std::string* error) {
    auto* clip = FindAsset<AudioClip>(clipName);
    if (clip == nullptr) return Fail(error, "unknown audio clip " + clipName);
    auto* source =
        dynamic_cast<AudioSource*>(AddQuietComponent(file, transform, AudioSource::kClassID));
    if (source == nullptr) return Fail(error, "cannot make audio source objects");
    source->SetAudioClip(clip);
    for (const std::string& option : options) {
      const size_t equals = option.find('=');
      const std::string key =
          option.substr(0, equals == std::string::npos ? option.size() : equals);
      const std::string value = equals == std::string::npos ? "" : option.substr(equals + 1);
      float f = 0;
      if (option == "loop")
        source->SetLoop(true);
      else if (key == "volume" && ParseFloat(value, &f) && f >= 0 && f <= 1)
        source->SetVolume(f);
      else if (key == "pitch" && ParseFloat(value, &f))
        source->SetPitch(f);
      else if (key == "playonawake" && (value == "true" || value == "false"))
        source->SetPlayOnAwake(value == "true");
      else if (key == "mindistance" && ParseFloat(value, &f) && f >= 0 &&
               f < source->GetMaxDistance())
        source->SetMinDistance(f);
      else if (key == "maxdistance" && ParseFloat(value, &f) && f > source->GetMinDistance())
        source->SetMaxDistance(f);
      else
        return Fail(error, "bad audio source setting " + option);
    }
    return true;
  }

  // "terrain Obj WIDTH HEIGHT SX,SY,SZ wave=A,PX,B,PZ": the object becomes a terrain: a
  // terrain data asset of WIDTH x HEIGHT samples spaced SX and SZ apart, SY high at its top,
  // whose heights are the generated waves 0.5 + A sin(2 pi x / PX) + B sin(2 pi z / PZ) (clamped
  // to 0 - 1; flat at 0 without wave=), with the terrain component and its collider.
  bool AddTerrain(AuthoredFile& file, Transform& transform, const std::vector<std::string>& options,
                  std::string* error) {
    int width = 0, height = 0;
    Vector3f scale;
    if (options.size() < 3 || !ParseIntIn(options[0], 2, 4097, &width) ||
        !ParseIntIn(options[1], 2, 4097, &height) || !ParseVector(options[2], &scale) ||
        !(scale.x > 0 && scale.y > 0 && scale.z > 0))
      return Fail(error, "expected terrain Obj WIDTH HEIGHT SX,SY,SZ with sizes from 2 to 4097");
    std::vector<float> wave;
    for (size_t i = 3; i < options.size(); ++i) {
      if (options[i].compare(0, 5, "wave=") != 0 || !ParseList(options[i].substr(5), 4, &wave) ||
          !(wave[1] != 0 && wave[3] != 0))
        return Fail(error, "expected wave=A,PX,B,PZ with periods other than 0, not " + options[i]);
    }
    auto* data = static_cast<TerrainData*>(CreateAsset(file, TerrainData::kClassID));
    if (data == nullptr) return Fail(error, "cannot make terrain data objects");
    data->SetName((std::string(transform.GetGameObject().GetName()) + " Data").c_str());
    Heightmap& heightmap = data->GetHeightmap();
    heightmap.SetResolution(width, height);
    heightmap.SetScale(scale);
    constexpr double kTwoPi = 6.283185307179586;
    for (int x = 0; x < width; ++x)
      for (int z = 0; z < height; ++z) {
        double h = 0.0;
        if (!wave.empty())
          h = 0.5 + wave[0] * std::sin(kTwoPi * x / wave[1]) +
              wave[2] * std::sin(kTwoPi * z / wave[3]);
        h = std::min(1.0, std::max(0.0, h));
        heightmap.SetHeight(x, z, static_cast<int16_t>(std::lround(h * Heightmap::kMaxHeight)));
      }
    auto* terrain = dynamic_cast<Terrain*>(AddQuietComponent(file, transform, Terrain::kClassID));
    auto* collider = dynamic_cast<TerrainCollider*>(
        AddQuietComponent(file, transform, TerrainCollider::kClassID));
    if (terrain == nullptr || collider == nullptr)
      return Fail(error, "cannot make terrain objects");
    terrain->SetTerrainData(data);
    collider->SetTerrainData(data);
    return true;
  }

  // A text asset of a file's bytes.
  bool AddTextAsset(AuthoredFile& file, const std::string& name, const std::string& bytes,
                    std::string* error) {
    auto* asset = static_cast<TextAsset*>(CreateAsset(file, TextAsset::kClassID));
    if (asset == nullptr) return Fail(error, "cannot make text asset objects");
    asset->Reset();
    asset->SetName(name.c_str());
    asset->SetScriptText(bytes, true);
    NameAsset(name, asset);
    return true;
  }

  // "font Name Texture Material columns=16 rows=16 start=32 spacing=0.1 kerning=1": a grid
  // bitmap font, one character per cell in code order from start, top row first.
  bool AddFont(AuthoredFile& file, const std::string& name, const std::string& textureName,
               const std::string& materialName, const std::vector<std::string>& options,
               std::string* error) {
    auto* texture = FindAsset<Texture>(textureName);
    if (texture == nullptr) return Fail(error, "unknown texture " + textureName);
    auto* material = FindAsset<Korva::Material>(materialName);
    if (material == nullptr) return Fail(error, "unknown material " + materialName);
    auto* font = static_cast<Font*>(CreateAsset(file, Font::kClassID));
    if (font == nullptr) return Fail(error, "cannot make font objects");
    font->Reset();
    font->SetName(name.c_str());
    font->m_Texture = PPtr<Texture>(texture);
    font->m_DefaultMaterial = PPtr<Korva::Material>(material);
    font->m_GridFont = true;
    for (const std::string& option : options) {
      const size_t equals = option.find('=');
      const std::string key =
          option.substr(0, equals == std::string::npos ? option.size() : equals);
      const std::string value = equals == std::string::npos ? "" : option.substr(equals + 1);
      int n = 0;
      float f = 0;
      if (key == "columns" && ParseIntIn(value, 1, 256, &n))
        font->m_FontCountX = n;
      else if (key == "rows" && ParseIntIn(value, 1, 256, &n))
        font->m_FontCountY = n;
      else if (key == "start" && ParseIntIn(value, 0, 255, &n))
        font->m_AsciiStartOffset = n;
      else if (key == "spacing" && ParseFloat(value, &f))
        font->m_LineSpacing = f;
      else if (key == "kerning" && ParseFloat(value, &f))
        font->m_Kerning = f;
      else
        return Fail(error, "bad font setting " + option);
    }
    NameAsset(name, font);
    return true;
  }

  // "animclip Name wrap=default|once|loop|pingpong|clampforever [like=Clip]": an animation clip
  // whose curves the key lines fill; like= starts it with a copy of an earlier clip's curves (and
  // its wrap mode unless wrap= is given), for a clip the units play under another name.
  bool AddAnimationClip(AuthoredFile& file, const std::string& name,
                        const std::vector<std::string>& options, std::string* error) {
    int wrap = kWrapDefault;
    bool wrapGiven = false;
    AnimationClip* like = nullptr;
    for (const std::string& option : options) {
      if (option.rfind("like=", 0) == 0) {
        like = FindClip(option.substr(5));
        if (like == nullptr) return Fail(error, "unknown animation clip " + option.substr(5));
      } else if (option.rfind("wrap=", 0) != 0 || !ParseWrapMode(option.substr(5), &wrap)) {
        return Fail(
            error,
            "expected wrap=default|once|loop|pingpong|clampforever or like=Clip, not " + option);
      } else {
        wrapGiven = true;
      }
    }
    // A level may name a clip as an earlier file does (the screens' own figure's cheer); the
    // lines after it mean its own.
    auto earlier = m_Clips.find(name);
    if (earlier != m_Clips.end() && earlier->second.first == &file)
      return Fail(error, "animation clip " + name + " twice");
    auto* clip = static_cast<AnimationClip*>(CreateAsset(file, AnimationClip::kClassID));
    if (clip == nullptr) return Fail(error, "cannot make animation clip objects");
    clip->Reset();
    clip->SetName(name.c_str());
    if (like != nullptr) {
      clip->GetRotationCurves() = like->GetRotationCurves();
      clip->GetPositionCurves() = like->GetPositionCurves();
      clip->GetScaleCurves() = like->GetScaleCurves();
      clip->GetFloatCurves() = like->GetFloatCurves();
      if (!wrapGiven) wrap = like->GetWrapMode();
      clip->ClearCachedRange();
    }
    clip->SetWrapMode(wrap);
    NameAsset(name, clip);
    m_Clips[name] = {&file, clip};
    return true;
  }

  // "key Clip path position|scale|rotation time x,y,z" (rotation in degrees) or "key Clip path
  // float Class attribute time value": one key of a transform's or a component property's
  // curve, of the object at path below the animated one ("" for itself), smoothed.
  bool AddAnimationKey(const std::vector<std::string>& tokens, std::string* error) {
    auto* clip = FindClip(tokens[1]);
    if (clip == nullptr) return Fail(error, "unknown animation clip " + tokens[1]);
    const std::string& path = tokens[2];
    const std::string& kind = tokens[3];
    const bool isFloat = kind == "float";
    if (tokens.size() != (isFloat ? 8u : 6u))
      return Fail(error, isFloat ? "expected key Clip path float Class attribute time value"
                                 : "expected key Clip path position|scale|rotation time x,y,z");
    float time = 0;
    if (!ParseFloat(tokens[isFloat ? 6 : 4], &time) || time < 0)
      return Fail(error, "bad key time " + tokens[isFloat ? 6 : 4]);
    if (isFloat) {
      const int classID = Object::StringToClassID(tokens[4]);
      float value = 0;
      if (classID < 0) return Fail(error, "no class " + tokens[4]);
      if (!ParseFloat(tokens[7], &value)) return Fail(error, "bad key value " + tokens[7]);
      AnimationClip::FloatCurves& curves = clip->GetFloatCurves();
      auto curve = std::find_if(curves.begin(), curves.end(), [&](const FloatCurve& c) {
        return c.path == path && c.attribute == tokens[5] && c.classID == classID;
      });
      if (curve == curves.end()) {
        curves.emplace_back();
        curve = curves.end() - 1;
        curve->path = path;
        curve->attribute = tokens[5];
        curve->classID = classID;
      }
      if (curve->curve.AddKeyAndSmooth(time, value) < 0)
        return Fail(error, "a key at that time twice");
      return true;
    }
    Vector3f v;
    if (!ParseVector(tokens[5], &v)) return Fail(error, "expected x,y,z, not " + tokens[5]);
    if (kind == "rotation") {
      AnimationClip::QuaternionCurves& curves = clip->GetRotationCurves();
      auto curve = std::find_if(curves.begin(), curves.end(),
                                [&](const QuaternionCurve& c) { return c.path == path; });
      if (curve == curves.end()) {
        curves.emplace_back();
        curve = curves.end() - 1;
        curve->path = path;
      }
      const float toRadians = 3.14159265358979323846f / 180.0f;
      if (curve->curve.AddKeyAndSmooth(time, EulerToQuaternion(v * toRadians)) < 0)
        return Fail(error, "a key at that time twice");
      return true;
    }
    if (kind != "position" && kind != "scale")
      return Fail(error, "expected position, scale, rotation or float, not " + kind);
    AnimationClip::Vector3Curves& curves =
        kind == "position" ? clip->GetPositionCurves() : clip->GetScaleCurves();
    auto curve = std::find_if(curves.begin(), curves.end(),
                              [&](const Vector3Curve& c) { return c.path == path; });
    if (curve == curves.end()) {
      curves.emplace_back();
      curve = curves.end() - 1;
      curve->path = path;
    }
    if (curve->curve.AddKeyAndSmooth(time, v) < 0) return Fail(error, "a key at that time twice");
    return true;
  }

  // "animation Obj Clip[;Clip...] wrap=... play=false": an Animation component with the clips
  // (the first is its default clip), playing it automatically unless play=false.
  bool AddAnimation(AuthoredFile& file, Transform& transform, const std::string& clipNames,
                    const std::vector<std::string>& options, std::string* error) {
    Animation::Clips clips;
    AnimationClip* first = nullptr;
    size_t start = 0;
    while (start <= clipNames.size()) {
      size_t end = clipNames.find(';', start);
      if (end == std::string::npos) end = clipNames.size();
      const std::string name = clipNames.substr(start, end - start);
      auto* clip = FindClip(name);
      if (clip == nullptr) return Fail(error, "unknown animation clip " + name);
      clips.push_back(PPtr<AnimationClip>(clip));
      if (first == nullptr) first = clip;
      start = end + 1;
    }
    auto* animation =
        dynamic_cast<Animation*>(AddQuietComponent(file, transform, Animation::kClassID));
    if (animation == nullptr) return Fail(error, "cannot make animation objects");
    animation->SetClips(clips);
    animation->SetClip(first);
    for (const std::string& option : options) {
      int wrap = 0;
      if (option.rfind("wrap=", 0) == 0 && ParseWrapMode(option.substr(5), &wrap))
        animation->SetWrapMode(wrap);
      else if (option == "play=false" || option == "play=true")
        animation->SetPlayAutomatically(option == "play=true");
      else
        return Fail(error, "bad animation setting " + option);
    }
    return true;
  }

  // "resource path Name": Resources.Load(path) finds the named asset (of any class).
  bool AddResource(const std::string& path, const std::string& name, std::string* error) {
    auto* resources =
        dynamic_cast<ResourceManager*>(GetManagerFromContextOfFile(ResourceManager::kClassID));
    if (resources == nullptr) return Fail(error, "resource before the first level");
    auto range = m_NamedAssets.equal_range(name);
    if (range.first == range.second) return Fail(error, "unknown asset " + name);
    std::string key = path;
    for (char& c : key)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (auto it = range.first; it != range.second; ++it)
      resources->GetContainer().emplace(key, PPtr<Object>(it->second));
    return true;
  }

  // "scene Name": the current level's name in the build list (default Level<n>).
  bool NameScene(const AuthoredFile& file, const std::string& name, std::string* error) {
    for (size_t n = 0; n < m_LevelFiles.size(); ++n) {
      if (m_LevelFiles[n] != &file) continue;
      if (std::find(m_SceneNames.begin(), m_SceneNames.end(), name) != m_SceneNames.end())
        return Fail(error, "scene " + name + " twice");
      m_SceneNames[n] = name;
      return true;
    }
    return Fail(error, "scene outside a level");
  }

  // "prefab Name x y z": an inactive scene object in the level's shared assets (or the file),
  // part of no scene: scripts reach it only through references, to instantiate it.
  Transform* AddPrefab(AuthoredFile& file, const std::string& name, const Vector3f& position) {
    AuthoredFile& home = *file.assets;
    Transform* transform = AddSceneObject(home, name, position);
    transform->GetGameObject().SetActiveFlagRecursively(false);
    // The latest object of a name is the one later lines mean, as for scene objects.
    if (&home != &file) file.transforms[name] = transform;
    // A resource line may name it, so that Resources.Load finds the prefab's object.
    NameAsset(name, &transform->GetGameObject());
    return transform;
  }

  // A prefab of the file's assets by name; null for any other object.
  Transform* FindPrefab(const AuthoredFile& file, const std::string& name) const {
    auto found = file.assets->transforms.find(name);
    return found != file.assets->transforms.end() ? found->second : nullptr;
  }

  // The folder the files are written to before they move into the output folder.
  void SetStagingFolder(const std::string& folder) { m_Staging = folder; }

  // A script assembly: listed in the main data after the engine assembly and the editor's slot
  // (which a player never loads), copied into Managed. path is the file; assemblies named
  // without a folder that are not beside the description come from managedFolder.
  bool AddAssembly(const std::string& path, std::string* error) {
    if (m_ScriptsStarted) return Fail(error, "assembly after the first script");
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.size() < 5 || name.substr(name.size() - 4) != ".dll")
      return Fail(error, "expected an assembly file name ending in .dll, not " + path);
    if (name == kEngineAssembly || name == kEditorAssembly ||
        std::find(m_AssemblyNames.begin(), m_AssemblyNames.end(), name) != m_AssemblyNames.end())
      return Fail(error, "assembly " + name + " twice");
    if (!CopyAssembly(path, name, error)) return false;
    m_AssemblyNames.push_back(name);
    return true;
  }

  void SetManagedFolder(const std::string& folder) { m_ManagedFolder = folder; }
  // The screen's colour buffer: 8 bits a channel, or the device's default 5-6-5.
  bool SetDisplayBuffer(bool use32) {
    if (m_PlayerSettings == nullptr) return false;
    m_PlayerSettings->SetUse32BitDisplayBuffer(use32);
    return true;
  }

  void SetSourceFolder(const std::string& folder) { m_SourceFolder = folder; }
  const std::string& GetSourceFolder() const { return m_SourceFolder; }

  // A script component of a class of the listed assemblies on a scene object. Its field values
  // are set once every line is read, so that they may name objects of later lines.
  bool AddScript(AuthoredFile& file, Transform& transform, const std::string& className,
                 const std::vector<std::string>& fields, int line, std::string* error) {
    if (m_MainData == nullptr || m_MonoManager == nullptr)
      return Fail(error, "script before the first level (the main data holds the scripts)");
    if (!StartScripts(error)) return false;
    MonoScript* script = FindOrAddScript(className, error);
    if (script == nullptr) return false;
    // No script code runs while authoring: the behaviour is not awoken (AddQuietComponent).
    auto* behaviour =
        dynamic_cast<MonoBehaviour*>(AddQuietComponent(file, transform, MonoBehaviour::kClassID));
    if (behaviour == nullptr) return Fail(error, "cannot make script objects");
    behaviour->SetScript(PPtr<MonoScript>(script));
    if (behaviour->GetInstance() == nullptr)
      return Fail(error, "class " + className + " is not a MonoBehaviour that can be made");
    m_PendingFields.push_back({behaviour, &file, fields, line});
    return true;
  }

  // The pending field values; an error names the line of its script.
  bool ApplyScriptFields(std::string* error) {
    for (const PendingFields& pending : m_PendingFields) {
      for (const std::string& assignment : pending.fields) {
        std::string why;
        const ScriptReferenceResolver resolve =
            [this, &pending](const std::string& name, MonoClass* klass, std::string* why) {
              return ResolveReference(*pending.file, name, klass, why);
            };
        if (!SetScriptField(*pending.behaviour, assignment, resolve, &why))
          return Fail(error, "line " + std::to_string(pending.line) + ": " + why);
      }
    }
    return true;
  }

  // Every object exists before any file is written, so references between files in either
  // direction (a parent in an earlier file has the child in its children) become externals.
  // The files go to the staging folder first and move into the output folder only once all of
  // them are written, so a failure leaves the output folder as it was.
  bool WriteAll(const std::string& outputFolder, std::string* error) {
    if (m_MonoManager != nullptr && !m_AssemblyNames.empty() && !m_ScriptsStarted) {
      std::string why;
      if (!CopyAssembly(kEngineAssembly, kEngineAssembly, &why)) return Fail(error, why);
      m_MonoManager->SetAssemblyNames(AllAssemblyNames());
    }
    for (auto& file : m_Files) {
      const std::string path = JoinPath(m_Staging, file->diskName);
      if (!file->writer->WriteToFile(path)) return Fail(error, "cannot write " + file->diskName);
    }
    std::error_code failed;
    const std::filesystem::path staging(m_Staging);
    for (auto it = std::filesystem::recursive_directory_iterator(staging, failed);
         !failed && it != std::filesystem::recursive_directory_iterator(); it.increment(failed)) {
      const std::filesystem::path target =
          std::filesystem::path(outputFolder) / std::filesystem::relative(it->path(), staging);
      if (it->is_directory()) {
        std::filesystem::create_directories(target, failed);
      } else {
        std::filesystem::create_directories(target.parent_path(), failed);
        if (!failed) std::filesystem::rename(it->path(), target, failed);
      }
      if (failed) return Fail(error, "cannot write " + target.string() + ": " + failed.message());
    }
    if (failed) return Fail(error, "cannot write " + outputFolder + ": " + failed.message());
    return true;
  }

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
  AnimationClip* FindClip(const std::string& name) const {
    auto clip = m_Clips.find(name);
    return clip != m_Clips.end() ? clip->second.second : nullptr;
  }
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
  Object* GetManagerFromContextOfFile(int classID) const {
    for (Object* object : m_Objects)
      if (object->GetClassIDVirtual() == classID) return object;
    return nullptr;
  }

  static bool ParseIntIn(const std::string& text, int low, int high, int* value) {
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || parsed < low || parsed > high) return false;
    *value = static_cast<int>(parsed);
    return true;
  }
  static bool ParseList(const std::string& text, size_t count, std::vector<float>* numbers) {
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find(',', start);
      if (end == std::string::npos) end = text.size();
      float value = 0;
      if (!ParseFloat(text.substr(start, end - start), &value)) return false;
      numbers->push_back(value);
      start = end + 1;
    }
    return numbers->size() == count;
  }
  static bool ParseWrapMode(const std::string& text, int* mode) {
    static const std::map<std::string, int> kModes = {{"default", kWrapDefault},
                                                      {"once", kWrapOnce},
                                                      {"loop", kWrapLoop},
                                                      {"pingpong", kWrapPingPong},
                                                      {"clampforever", kWrapClampForever}};
    auto found = kModes.find(text);
    if (found == kModes.end()) return false;
    *mode = found->second;
    return true;
  }
  static bool ParseVector(const std::string& text, Vector3f* v) {
    std::vector<float> numbers;
    if (!ParseList(text, 3, &numbers)) return false;
    *v = Vector3f(numbers[0], numbers[1], numbers[2]);
    return true;
  }

  // The active marks of a subtree, parents before children (the order to restore them in).
  static void CollectActiveMarks(Transform& transform,
                                 std::vector<std::pair<Korva::GameObject*, bool>>* marks) {
    marks->emplace_back(&transform.GetGameObject(), transform.GetGameObject().IsActive());
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
      CollectActiveMarks(transform.GetChild(i), marks);
  }

  std::vector<std::string> AllAssemblyNames() const {
    std::vector<std::string> names = {kEngineAssembly, kEditorAssembly};
    names.insert(names.end(), m_AssemblyNames.begin(), m_AssemblyNames.end());
    return names;
  }

  // An assembly file (with its debug symbols when there are any) into the staging Managed
  // folder: path beside the description when it is there, else in the managed folder.
  bool CopyAssembly(const std::string& path, const std::string& name, std::string* error) {
    std::string source = m_SourceFolder.empty() ? path : JoinPath(m_SourceFolder, path);
    if (!std::filesystem::is_regular_file(source) && !m_ManagedFolder.empty() &&
        path.find('/') == std::string::npos)
      source = JoinPath(m_ManagedFolder, path);
    const std::filesystem::path managed = std::filesystem::path(m_Staging) / "Managed";
    std::error_code failed;
    std::filesystem::create_directories(managed, failed);
    if (!failed)
      std::filesystem::copy_file(source, managed / name,
                                 std::filesystem::copy_options::overwrite_existing, failed);
    if (failed) return Fail(error, "cannot copy assembly " + path + ": " + failed.message());
    if (std::filesystem::is_regular_file(source + ".mdb"))
      std::filesystem::copy_file(source + ".mdb", managed / (name + ".mdb"),
                                 std::filesystem::copy_options::overwrite_existing, failed);
    return true;
  }

  // Loads the engine assembly and the listed ones into the runtime, once.
  bool StartScripts(std::string* error) {
    if (m_ScriptsStarted) return true;
    if (!CopyAssembly(kEngineAssembly, kEngineAssembly, error)) return false;
    m_ScriptsStarted = true;
    m_MonoManager->SetAssemblyNames(AllAssemblyNames());
    m_MonoManager->SetBaseFolder(m_Staging);
    return StartScriptAssemblies(*m_MonoManager, error);
  }

  // The main data's MonoScript of the class, made and listed by the manager on first use.
  MonoScript* FindOrAddScript(const std::string& className, std::string* error) {
    auto found = m_Scripts.find(className);
    if (found != m_Scripts.end()) return found->second;
    std::string assembly;
    MonoClass* klass = FindScriptClass(*m_MonoManager, className, &assembly);
    if (klass == nullptr) {
      Fail(error, "no class " + className + " in the listed assemblies");
      return nullptr;
    }
    auto* script = static_cast<MonoScript*>(Create(*m_MainData, MonoScript::kClassID));
    if (script == nullptr) {
      Fail(error, "cannot make script objects");
      return nullptr;
    }
    script->Reset();
    script->Init(mono_class_get_name(klass), mono_class_get_namespace(klass), assembly);
    script->SetName(mono_class_get_name(klass));
    script->ResolveScriptClass();
    m_MonoManager->AddScript(script);
    m_Scripts[className] = script;
    return script;
  }

  // What a reference field of klass names: a scene object (GameObject), one of its components
  // (the first of the field's class; scripts by their class) or an asset of the field's class.
  Object* ResolveReference(const AuthoredFile& file, const std::string& name, MonoClass* klass,
                           std::string* why) {
    const int classID = GetClassIDForManagedClass(klass);
    if (classID < 0) {
      *why = "not an engine object class";
      return nullptr;
    }
    if (classID == Korva::GameObject::kClassID ||
        Object::IsDerivedFromClassID(classID, Korva::Component::kClassID)) {
      Transform* transform = FindTransform(file, name);
      if (transform == nullptr) transform = FindChildPath(file, name);
      if (transform == nullptr) return nullptr;
      Korva::GameObject& gameObject = transform->GetGameObject();
      if (classID == Korva::GameObject::kClassID) return &gameObject;
      for (int i = 0; i < gameObject.GetComponentCount(); ++i) {
        Korva::Component& component = gameObject.GetComponentAtIndex(i);
        if (!Object::IsDerivedFromClassID(component.GetClassIDVirtual(), classID)) continue;
        if (classID == MonoBehaviour::kClassID) {
          MonoClass* behaviourClass = static_cast<MonoBehaviour&>(component).GetClass();
          if (behaviourClass == nullptr || !mono_class_is_subclass_of(behaviourClass, klass, 0))
            continue;
        }
        return &component;
      }
      *why = "the object has no such component";
      return nullptr;
    }
    auto range = m_NamedAssets.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
      if (Object::IsDerivedFromClassID(it->second->GetClassIDVirtual(), classID)) return it->second;
    return nullptr;
  }

  static SInt32 BuiltinFileID(const char* className, const std::string& name) {
    for (const BuiltinResourceRow& row : GetBuiltinResourceRows(className))
      if (name == row.name) return row.fileID;
    return 0;
  }
  // The built-in shaders written from here: what primitives draw with (lit by vertex lights,
  // tinted by its colour), the halos' additive camera-facing discs, the lens flares' additive
  // elements, the image filters' plain copy and the default particle's alpha blend.
  static constexpr std::pair<const char*, const char*> kBuiltinShaders[] = {
      {"Normal-Diffuse.shader",
       "Shader \"Diffuse\" {\n"
       "  Properties {\n"
       "    _Color (\"Main Color\", Color) = (1, 1, 1, 1)\n"
       "    _MainTex (\"Base (RGB)\", 2D) = \"white\" {}\n"
       "  }\n"
       "  SubShader {\n"
       "    Tags { \"RenderType\" = \"Opaque\" }\n"
       "    Pass {\n"
       "      Tags { \"LightMode\" = \"Vertex\" }\n"
       "      Material { Diffuse [_Color] Ambient [_Color] }\n"
       "      Lighting On\n"
       "      SetTexture [_MainTex] { combine texture * primary }\n"
       "    }\n"
       "  }\n"
       "}\n"},
      {"Internal-Halo.shader",
       "Shader \"Hidden/Internal-Halo\" {\n"
       "  SubShader {\n"
       "    Tags { \"RenderType\" = \"Overlay\" }\n"
       "    Pass {\n"
       "      ZWrite Off Cull Off Blend One One\n"
       "      BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color "
       "Bind \"TexCoord\", texcoord }\n"
       "      SetTexture [_HaloFalloff] { combine texture * primary }\n"
       "    }\n"
       "  }\n"
       "}\n"},
      {"Internal-Flare.shader",
       "Shader \"Hidden/Internal-Flare\" {\n"
       "  SubShader {\n"
       "    Tags { \"RenderType\" = \"Overlay\" }\n"
       "    Pass {\n"
       "      ZWrite Off ZTest Always Cull Off Fog { Mode Off } Blend One One\n"
       "      BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color "
       "Bind \"TexCoord\", texcoord }\n"
       "      SetTexture [_FlareTexture] { combine texture * primary, texture * primary }\n"
       "    }\n"
       "  }\n"
       "}\n"},
      {"Internal-BlitCopy.shader",
       "Shader \"Hidden/BlitCopy\" {\n"
       "  Properties { _MainTex (\"Texture\", any) = \"\" {} }\n"
       "  SubShader {\n"
       "    Pass {\n"
       "      ZTest Always Cull Off ZWrite Off Fog { Mode Off }\n"
       "      BindChannels { Bind \"Vertex\", vertex Bind \"TexCoord\", texcoord }\n"
       "      SetTexture [_MainTex] { combine texture }\n"
       "    }\n"
       "  }\n"
       "}\n"},
      {"Particle Alpha Blend.shader",
       "Shader \"Particles/Alpha Blended\" {\n"
       "  Properties {\n"
       "    _TintColor (\"Tint Color\", Color) = (0.5, 0.5, 0.5, 0.5)\n"
       "    _MainTex (\"Particle Texture\", 2D) = \"white\" {}\n"
       "  }\n"
       "  SubShader {\n"
       "    Tags { \"Queue\" = \"Transparent\" \"IgnoreProjector\" = \"True\" "
       "\"RenderType\" = \"Transparent\" }\n"
       "    Pass {\n"
       "      Lighting Off Cull Off ZWrite Off Fog { Color (0, 0, 0, 0) }\n"
       "      Blend SrcAlpha OneMinusSrcAlpha\n"
       "      BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color "
       "Bind \"TexCoord\", texcoord }\n"
       "      SetTexture [_MainTex] { constantColor [_TintColor] "
       "combine constant * primary double }\n"
       "      SetTexture [_MainTex] { combine texture * previous }\n"
       "    }\n"
       "  }\n"
       "}\n"},
  };

  static bool Fail(std::string* error, const std::string& why) {
    *error = why;
    return false;
  }
};

}  // namespace

bool MakeDataFromDescription(const std::string& description, const std::string& outputFolder,
                             std::string* error, const std::string& sourceFolder) {
  MakeDataOptions options;
  options.sourceFolder = sourceFolder;
  return MakeData(description, outputFolder, options, error);
}

namespace {

// A fresh folder beside the output folder (so that its files move into place by renaming),
// removed with whatever is left in it.
class StagingFolder {
 public:
  explicit StagingFolder(const std::string& outputFolder) {
    std::filesystem::path output = std::filesystem::absolute(outputFolder).lexically_normal();
    if (!output.has_filename()) output = output.parent_path();
    std::error_code failed;
    std::filesystem::create_directories(output.parent_path(), failed);
    std::string pattern =
        (output.parent_path() / ("." + output.filename().string() + ".mkdata-XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) m_Path = pattern;
  }
  ~StagingFolder() {
    std::error_code failed;
    if (!m_Path.empty()) std::filesystem::remove_all(m_Path, failed);
  }
  const std::string& Path() const { return m_Path; }

 private:
  std::string m_Path;
};

bool ParseDescription(const std::string& description, DataAuthoring& authoring, std::string* error);

}  // namespace

bool MakeData(const std::string& description, const std::string& outputFolder,
              const MakeDataOptions& options, std::string* error) {
  StagingFolder staging(outputFolder);
  if (staging.Path().empty()) {
    *error = "cannot make a folder beside " + outputFolder;
    return false;
  }
  DataAuthoring authoring;
  authoring.SetStagingFolder(staging.Path());
  authoring.SetSourceFolder(options.sourceFolder);
  authoring.SetManagedFolder(options.managedFolder);
  if (!ParseDescription(description, authoring, error)) return false;
  authoring.NameLevels();
  return authoring.WriteAll(outputFolder, error);
}

namespace {

bool ParseDescription(const std::string& description, DataAuthoring& authoring,
                      std::string* error) {
  const std::string& sourceFolder = authoring.GetSourceFolder();
  AuthoredFile* current = nullptr;
  int wrongClassLocalID = 0;
  std::istringstream lines(description);
  std::string line;
  int lineNumber = 0;
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(lineNumber) + ": " + why;
    return false;
  };
  while (std::getline(lines, line)) {
    ++lineNumber;
    std::vector<std::string> tokens;
    if (!Tokenize(line, &tokens)) return fail("unterminated quote");
    if (tokens.empty()) continue;
    if (tokens[0] == "file" && tokens.size() == 2) {
      current = &authoring.AddFile(tokens[1]);
    } else if (tokens[0] == "level" && tokens.size() == 1) {
      current = &authoring.AddLevel(wrongClassLocalID);
    } else if (tokens[0] == "wrong-manager-at" && tokens.size() == 2) {
      if (authoring.LevelCount() > 0) return fail("wrong-manager-at after the first level");
      if (!ParseLocalID(tokens[1], &wrongClassLocalID)) return fail("bad local id " + tokens[1]);
    } else if (tokens[0] == "object" && (tokens.size() == 5 || tokens.size() == 7)) {
      if (current == nullptr) return fail("object before any file");
      Vector3f position;
      if (!ParseFloat(tokens[2], &position.x) || !ParseFloat(tokens[3], &position.y) ||
          !ParseFloat(tokens[4], &position.z))
        return fail("bad position");
      Transform* transform = authoring.AddSceneObject(*current, tokens[1], position);
      if (tokens.size() == 7) {
        if (tokens[5] != "parent") return fail("expected parent");
        Transform* parent = authoring.FindTransform(*current, tokens[6]);
        if (parent == nullptr || !transform->SetParent(parent))
          return fail("unknown parent " + tokens[6]);
      }
    } else if ((tokens[0] == "shader" || tokens[0] == "texture" || tokens[0] == "cubemap") &&
               tokens.size() == (tokens[0] == "shader" ? 2u : 3u)) {
      if (current == nullptr) return fail(tokens[0] + " before any file");
      const std::string& source = tokens.back();
      std::string bytes, why;
      if (!ReadStringFromFile(&bytes,
                              sourceFolder.empty() ? source : JoinPath(sourceFolder, source)))
        return fail("cannot read " + source);
      const bool made = tokens[0] == "shader" ? authoring.AddShader(*current, bytes, &why)
                        : tokens[0] == "cubemap"
                            ? authoring.AddCubemap(*current, tokens[1], bytes, &why)
                            : authoring.AddTexture(*current, tokens[1], bytes, &why);
      if (!made) return fail(source + ": " + why);
    } else if (IsPictureCommand(tokens)) {
      if (current == nullptr) return fail("picture before any file");
      Picture picture;
      std::string why;
      if (!PaintPicture(tokens, &picture, &why) ||
          !authoring.AddPictureTexture(*current, tokens[1], picture, &why))
        return fail(why);
    } else if (tokens[0] == "unitmodel" && tokens.size() >= 4) {
      if (current == nullptr) return fail("unitmodel before any file");
      std::string why;
      if (!authoring.AddUnitModel(*current, tokens, &why)) return fail(why);
    } else if (IsMeshCommand(tokens)) {
      if (current == nullptr) return fail("mesh before any file");
      auto* mesh = static_cast<Mesh*>(authoring.CreateAsset(*current, Mesh::kClassID));
      if (mesh == nullptr) return fail("cannot make mesh objects");
      std::string why;
      if (!AuthorMesh(tokens, *mesh, &why)) return fail(why);
      authoring.AddMesh(tokens[1], mesh);
    } else if (tokens[0] == "builtin-resources" && tokens.size() == 1) {
      std::string why;
      if (!authoring.AddBuiltinResources(&why)) return fail(why);
    } else if (tokens[0] == "display" && tokens.size() == 2) {
      if (tokens[1] != "32bit" && tokens[1] != "16bit")
        return fail("expected display 32bit or 16bit, not " + tokens[1]);
      if (!authoring.SetDisplayBuffer(tokens[1] == "32bit"))
        return fail("display before the first level");
    } else if (tokens[0] == "ambient" && tokens.size() == 2) {
      std::vector<float> numbers;
      if (current == nullptr || current->renderSettings == nullptr)
        return fail("ambient outside a level");
      if (!ParseNumbers(tokens[1], &numbers) || numbers.size() != 4)
        return fail("expected ambient r,g,b,a, not " + tokens[1]);
      current->renderSettings->SetAmbientLight(
          ColorRGBAf(numbers[0], numbers[1], numbers[2], numbers[3]));
    } else if ((tokens[0] == "camera" && tokens.size() >= 2) ||
               (tokens[0] == "light" && tokens.size() >= 2) ||
               (tokens[0] == "particles" && tokens.size() >= 3) ||
               (tokens[0] == "meshrenderer" && tokens.size() >= 4) ||
               (tokens[0] == "skinnedmeshrenderer" && tokens.size() == 3) ||
               ((tokens[0] == "rotate" || tokens[0] == "scale") && tokens.size() == 5)) {
      if (current == nullptr) return fail(tokens[0] + " before any file");
      Transform* transform = authoring.FindTransform(*current, tokens[1]);
      if (transform == nullptr) return fail("unknown object " + tokens[1]);
      std::string why;
      const std::vector<std::string> options(tokens.begin() + 2, tokens.end());
      if (tokens[0] == "particles") {
        if (!authoring.AddParticles(*current, *transform, tokens[2],
                                    std::vector<std::string>(tokens.begin() + 3, tokens.end()),
                                    &why))
          return fail(why);
      } else if (tokens[0] == "light") {
        if (!authoring.AddLight(*current, *transform, options, &why)) return fail(why);
      } else if (tokens[0] == "camera") {
        if (!authoring.AddCamera(*current, *transform, options, &why)) return fail(why);
      } else if (tokens[0] == "skinnedmeshrenderer") {
        if (!authoring.AddSkinnedMeshRenderer(*current, *transform, tokens[2], &why))
          return fail(why);
      } else if (tokens[0] == "meshrenderer") {
        if (!authoring.AddMeshRenderer(*current, *transform, tokens[2],
                                       std::vector<std::string>(tokens.begin() + 3, tokens.end()),
                                       &why))
          return fail(why);
      } else {
        Vector3f v;
        if (!ParseFloat(tokens[2], &v.x) || !ParseFloat(tokens[3], &v.y) ||
            !ParseFloat(tokens[4], &v.z))
          return fail("bad " + tokens[0]);
        if (tokens[0] == "rotate")
          transform->SetLocalEulerAngles(v);
        else
          transform->SetLocalScale(v);
      }
    } else if (tokens[0] == "material" && tokens.size() >= 3) {
      if (current == nullptr) return fail("material before any file");
      std::string why;
      if (!authoring.AddMaterial(*current, tokens[1], tokens[2],
                                 std::vector<std::string>(tokens.begin() + 3, tokens.end()), &why))
        return fail(why);
    } else if (tokens[0] == "tag" && tokens.size() == 2) {
      std::string why;
      if (!authoring.AddTag(tokens[1], &why)) return fail(why);
    } else if (tokens[0] == "layer" && tokens.size() == 3) {
      std::string why;
      if (!authoring.AddLayer(tokens[1], tokens[2], &why)) return fail(why);
    } else if (tokens[0] == "scene" && tokens.size() == 2) {
      std::string why;
      if (current == nullptr || !authoring.NameScene(*current, tokens[1], &why))
        return fail(why.empty() ? "scene outside a level" : why);
    } else if (tokens[0] == "prefab" && (tokens.size() == 5 || tokens.size() == 7)) {
      if (current == nullptr) return fail("prefab before any file");
      Vector3f position;
      if (!ParseFloat(tokens[2], &position.x) || !ParseFloat(tokens[3], &position.y) ||
          !ParseFloat(tokens[4], &position.z))
        return fail("bad position");
      Transform* parent = nullptr;
      if (tokens.size() == 7) {
        if (tokens[5] != "parent") return fail("expected parent");
        parent = authoring.FindPrefab(*current, tokens[6]);
        if (parent == nullptr) return fail("unknown prefab " + tokens[6]);
      }
      Transform* prefab = authoring.AddPrefab(*current, tokens[1], position);
      if (parent != nullptr && !prefab->SetParent(parent))
        return fail("cannot parent " + tokens[1]);
    } else if ((tokens[0] == "audioclip" && (tokens.size() == 3 || tokens.size() == 4)) ||
               (tokens[0] == "textasset" && tokens.size() == 3)) {
      if (current == nullptr) return fail(tokens[0] + " before any file");
      const std::string& source = tokens[2];
      std::string bytes, why;
      if (!ReadStringFromFile(&bytes,
                              sourceFolder.empty() ? source : JoinPath(sourceFolder, source)))
        return fail("cannot read " + source);
      if (tokens[0] == "audioclip" && tokens.size() == 4 && tokens[3] != "3d")
        return fail("expected 3d, not " + tokens[3]);
      const bool made =
          tokens[0] == "audioclip"
              ? authoring.AddAudioClip(*current, tokens[1], bytes, tokens.size() == 4, &why)
              : authoring.AddTextAsset(*current, tokens[1], bytes, &why);
      if (!made) return fail(source + ": " + why);
    } else if (tokens[0] == "tone" && tokens.size() == 4) {
      if (current == nullptr) return fail("tone before any file");
      float frequency = 0, seconds = 0;
      if (!ParseFloat(tokens[2], &frequency) || frequency <= 0 || frequency >= 22050 ||
          !ParseFloat(tokens[3], &seconds) || seconds <= 0 || seconds > 600)
        return fail("expected tone \"Name\" hertz seconds");
      std::string why;
      if (!authoring.AddAudioClip(*current, tokens[1], SineWav(frequency, seconds), false, &why))
        return fail(why);
    } else if (tokens[0] == "font" && tokens.size() >= 4) {
      if (current == nullptr) return fail("font before any file");
      std::string why;
      if (!authoring.AddFont(*current, tokens[1], tokens[2], tokens[3],
                             std::vector<std::string>(tokens.begin() + 4, tokens.end()), &why))
        return fail(why);
    } else if (tokens[0] == "animclip" && tokens.size() >= 2) {
      if (current == nullptr) return fail("animclip before any file");
      std::string why;
      if (!authoring.AddAnimationClip(*current, tokens[1],
                                      std::vector<std::string>(tokens.begin() + 2, tokens.end()),
                                      &why))
        return fail(why);
    } else if (tokens[0] == "key" && tokens.size() >= 6) {
      std::string why;
      if (!authoring.AddAnimationKey(tokens, &why)) return fail(why);
    } else if (tokens[0] == "resource" && tokens.size() == 3) {
      std::string why;
      if (!authoring.AddResource(tokens[1], tokens[2], &why)) return fail(why);
    } else if ((tokens[0] == "component" && tokens.size() >= 3) ||
               (tokens[0] == "set" && tokens.size() >= 3) ||
               (tokens[0] == "collider" && tokens.size() >= 3) ||
               (tokens[0] == "terrain" && tokens.size() >= 5) ||
               (tokens[0] == "rigidbody" && tokens.size() >= 2) ||
               (tokens[0] == "charactercontroller" && tokens.size() >= 2) ||
               (tokens[0] == "guitext" && tokens.size() >= 3) ||
               (tokens[0] == "guitexture" && tokens.size() >= 3) ||
               (tokens[0] == "textmesh" && tokens.size() >= 3) ||
               (tokens[0] == "audiosource" && tokens.size() >= 3) ||
               (tokens[0] == "animation" && tokens.size() >= 3)) {
      if (current == nullptr) return fail(tokens[0] + " before any file");
      Transform* transform = authoring.FindTransform(*current, tokens[1]);
      if (transform == nullptr) return fail("unknown object " + tokens[1]);
      std::string why;
      const std::vector<std::string> rest(tokens.begin() + 2, tokens.end());
      const std::vector<std::string> after(tokens.begin() + 3, tokens.end());
      bool made = false;
      if (tokens[0] == "component")
        made = authoring.AddNamedComponent(*current, *transform, tokens[2], after, &why);
      else if (tokens[0] == "set")
        made = authoring.SetObject(*transform, rest, &why);
      else if (tokens[0] == "collider")
        made = authoring.AddCollider(*current, *transform, rest, &why);
      else if (tokens[0] == "terrain")
        made = authoring.AddTerrain(*current, *transform, rest, &why);
      else if (tokens[0] == "rigidbody")
        made = authoring.AddRigidbody(*current, *transform, rest, &why);
      else if (tokens[0] == "charactercontroller")
        made = authoring.AddCharacterController(*current, *transform, rest, &why);
      else if (tokens[0] == "guitext")
        made = authoring.AddGUIText(*current, *transform, tokens[2], after, &why);
      else if (tokens[0] == "guitexture")
        made = authoring.AddGUITexture(*current, *transform, tokens[2], after, &why);
      else if (tokens[0] == "textmesh")
        made = authoring.AddTextMesh(*current, *transform, tokens[2], after, &why);
      else if (tokens[0] == "animation")
        made = authoring.AddAnimation(*current, *transform, tokens[2], after, &why);
      else
        made = authoring.AddAudioSource(*current, *transform, tokens[2], after, &why);
      if (!made) return fail(why);
    } else if (tokens[0] == "assembly" && tokens.size() == 2) {
      std::string why;
      if (!authoring.AddAssembly(tokens[1], &why)) return fail(why);
    } else if (tokens[0] == "script" && tokens.size() >= 3) {
      if (current == nullptr) return fail("script before any file");
      Transform* transform = authoring.FindTransform(*current, tokens[1]);
      if (transform == nullptr) return fail("unknown object " + tokens[1]);
      // A value "@file" is the bytes of a file beside the description, as a byte array.
      std::vector<std::string> fields(tokens.begin() + 3, tokens.end());
      for (std::string& field : fields) {
        const size_t equals = field.find('=');
        if (equals == std::string::npos || equals + 1 >= field.size() || field[equals + 1] != '@')
          continue;
        const std::string source = field.substr(equals + 2);
        std::string bytes;
        if (source.empty() ||
            !ReadStringFromFile(&bytes,
                                sourceFolder.empty() ? source : JoinPath(sourceFolder, source)))
          return fail("cannot read " + source);
        std::string list = "[";
        for (size_t i = 0; i < bytes.size(); ++i) {
          if (i > 0) list += ';';
          list += std::to_string(static_cast<unsigned char>(bytes[i]));
        }
        field = field.substr(0, equals + 1) + list + "]";
      }
      std::string why;
      if (!authoring.AddScript(*current, *transform, tokens[2], fields, lineNumber, &why))
        return fail(why);
    } else {
      return fail("cannot read \"" + line + "\"");
    }
  }
  return authoring.AddBuiltinSkin(error) && authoring.ApplyScriptFields(error);
}

}  // namespace

std::string DescribeDataFolder(const DataFolderOptions& options) {
  std::string description;
  if (options.wrongClassLocalID != 0)
    description += "wrong-manager-at " + std::to_string(options.wrongClassLocalID) + "\n";
  for (int level = 0; level < options.levelCount; ++level) {
    description += "level\n";
    for (int k = 0; k < options.objectsPerLevel; ++k)
      description +=
          "object \"Level" + std::to_string(level) + " Object " + std::to_string(k) + "\" 0 0 0\n";
  }
  return description;
}

bool WriteDataFolder(const std::string& folder, const DataFolderOptions& options,
                     std::string* error) {
  return MakeDataFromDescription(DescribeDataFolder(options), folder, error);
}
