#include "MakeData.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "MeshAuthoring.h"
#include "SerializedFileWriter.h"
#include "baseclasses/GameManager.h"
#include "baseclasses/GameObject.h"
#include "camera/Camera.h"
#include "files/FileUtilities.h"
#include "files/PathUtilities.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "graphics/Transform.h"
#include "input/TimeManager.h"
#include "lighting/Light.h"
#include "lighting/RenderSettings.h"
#include "mesh/Mesh.h"
#include "meshrenderers/MeshFilter.h"
#include "meshrenderers/MeshRenderer.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemRenderer.h"
#include "player/PreloadData.h"
#include "resources/BuiltinResourceManager.h"
#include "serialize/PersistentManager.h"
#include "settings/BuildSettings.h"
#include "shaderlab/PropertyName.h"
#include "shaders/Material.h"
#include "shaders/ScriptMapper.h"
#include "shaders/Shader.h"
#include "textures/LoadImageIntoTexture.h"
#include "textures/Texture2D.h"

namespace {

// Splits a line at spaces up to a "#"; "quoted text" is one token. False for an unterminated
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
      size_t end = line.find_first_of(" \t", i);
      if (end == std::string::npos) end = line.size();
      tokens.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return true;
}

bool ParseFloat(const std::string& text, float* value) {
  char* end = nullptr;
  *value = std::strtof(text.c_str(), &end);
  return end != text.c_str() && *end == '\0';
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
        if (classID == ScriptMapper::kClassID)
          m_ScriptMapper = dynamic_cast<ScriptMapper*>(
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
    if (level == 0) m_FirstLevelAssets = &shared;
    return file;
  }

  // BuildSettings lists every level, once all are known.
  void NameLevels() {
    if (m_BuildSettings == nullptr) return;
    std::vector<std::string> scenes;
    for (int n = 0; n < m_LevelCount; ++n)
      scenes.push_back("Assets/Level" + std::to_string(n) + ".unity");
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

  int LevelCount() const { return m_LevelCount; }

  void AddMesh(const std::string& name, Mesh* mesh) { m_Meshes[name] = mesh; }

  // A component of classID on a scene object of file, made like the object's own.
  Korva::Component* AddComponent(AuthoredFile& file, Transform& transform, int classID) {
    auto* component = static_cast<Korva::Component*>(Create(file, classID));
    if (component == nullptr) return nullptr;
    m_SceneObjects.push_back(component);
    component->Reset();
    transform.GetGameObject().AttachComponent(*component);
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
      if (option.rfind("background=", 0) != 0 || !ParseNumbers(option.substr(11), &numbers) ||
          numbers.size() != 4)
        return Fail(error, "expected background=r,g,b,a, not " + option);
      camera->SetBackgroundColor(ColorRGBAf(numbers[0], numbers[1], numbers[2], numbers[3]));
    }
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

  // A particle system playing on awake, drawn with a material above: its defaults, or
  // rate=, speed=, lifetime= and size= (particles a second, units a second, seconds, units).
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
    for (const std::string& option : options) {
      const size_t equals = option.find('=');
      auto curve = curves.find(option.substr(0, equals));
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
    Shader* diffuse = nullptr;
    for (const auto& [name, text] : kBuiltinShaders) {
      file.nextLocalID = BuiltinFileID("Shader", name);
      auto* shader = static_cast<Shader*>(Create(file, Shader::kClassID));
      if (shader == nullptr) return Fail(error, "cannot make shader objects");
      shader->Reset();
      if (!shader->SetScriptText(text)) return Fail(error, std::string(name) + " does not parse");
      if (diffuse == nullptr) diffuse = shader;
    }
    file.nextLocalID = BuiltinFileID("Material", "Default-Diffuse.mat");
    auto* material = static_cast<Korva::Material*>(Create(file, Korva::Material::kClassID));
    if (material == nullptr) return Fail(error, "cannot make material objects");
    material->Reset();
    material->SetName("Default-Diffuse");
    material->SetShader(diffuse);
    return true;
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

  // Every object exists before any file is written, so references between files in either
  // direction (a parent in an earlier file has the child in its children) become externals.
  bool WriteAll(const std::string& outputFolder, std::string* error) {
    CreateDirectoryRecursive(outputFolder);
    for (auto& file : m_Files) {
      const std::string path = JoinPath(outputFolder, file->diskName);
      if (!file->writer->WriteToFile(path)) {
        *error = "cannot write " + path;
        return false;
      }
    }
    return true;
  }

 private:
  std::unique_ptr<PersistentManager> m_OwnManager;
  std::vector<std::unique_ptr<AuthoredFile>> m_Files;
  std::vector<Object*> m_Objects;
  std::vector<Object*> m_SceneObjects;
  BuildSettings* m_BuildSettings = nullptr;
  ScriptMapper* m_ScriptMapper = nullptr;
  AuthoredFile* m_FirstLevelAssets = nullptr;
  int m_LevelCount = 0;
  bool m_HasBuiltinResources = false;
  std::map<std::string, Shader*> m_Shaders;             // by shader name
  std::map<std::string, Texture2D*> m_Textures;         // by object name
  std::map<std::string, Korva::Material*> m_Materials;  // by object name
  std::map<std::string, Mesh*> m_Meshes;                // by object name

  static SInt32 BuiltinFileID(const char* className, const std::string& name) {
    for (const BuiltinResourceRow& row : GetBuiltinResourceRows(className))
      if (name == row.name) return row.fileID;
    return 0;
  }
  // The built-in shaders written: what primitives draw with (lit by vertex lights, tinted by
  // its colour; first) and the halos' additive camera-facing discs.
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
  };

  static bool Fail(std::string* error, const std::string& why) {
    *error = why;
    return false;
  }
};

}  // namespace

bool MakeDataFromDescription(const std::string& description, const std::string& outputFolder,
                             std::string* error, const std::string& sourceFolder) {
  DataAuthoring authoring;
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
    } else if ((tokens[0] == "shader" || tokens[0] == "texture") &&
               tokens.size() == (tokens[0] == "shader" ? 2u : 3u)) {
      if (current == nullptr) return fail(tokens[0] + " before any file");
      const std::string& source = tokens.back();
      std::string bytes, why;
      if (!ReadStringFromFile(&bytes,
                              sourceFolder.empty() ? source : JoinPath(sourceFolder, source)))
        return fail("cannot read " + source);
      const bool made = tokens[0] == "shader"
                            ? authoring.AddShader(*current, bytes, &why)
                            : authoring.AddTexture(*current, tokens[1], bytes, &why);
      if (!made) return fail(source + ": " + why);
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
    } else {
      return fail("cannot read \"" + line + "\"");
    }
  }
  authoring.NameLevels();
  return authoring.WriteAll(outputFolder, error);
}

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
