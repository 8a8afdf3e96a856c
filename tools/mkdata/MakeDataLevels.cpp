// The data description's files, levels, scene objects and prefabs, its script assemblies and
// script fields, and the writing of every file (DataAuthoring).
#include "MakeDataInternal.h"

namespace MakeDataInternal {

DataAuthoring::DataAuthoring() {
  if (GetPersistentManagerPtr() == nullptr) {
    auto manager = std::make_unique<PathNamePersistentManager>(0, 2);
    manager->ClampHighestInstanceID();
    m_OwnManager = std::move(manager);
  }
}

DataAuthoring::~DataAuthoring() {
  for (auto& file : m_Files) file->writer->EndAuthoring();
  // The files keep the objects; the authored ones go, scene objects through their hierarchy.
  for (Object* object : m_Objects) {
    for (int slot = 0; slot < kManagerCount; ++slot)
      if (GetManagerFromContext(slot) == object) SetManagerInContext(slot, nullptr);
    Object::SetIsPersistent(object, false);
  }
  for (auto it = m_SceneObjects.rbegin(); it != m_SceneObjects.rend(); ++it) DestroyObjectNow(*it);
  for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
    if (std::find(m_SceneObjects.begin(), m_SceneObjects.end(), *it) == m_SceneObjects.end())
      FreeObject(*it);
}

AuthoredFile& DataAuthoring::AddFile(const std::string& name, const std::string& diskName) {
  auto file = std::make_unique<AuthoredFile>();
  file->name = name;
  file->diskName = diskName.empty() ? name : diskName;
  file->writer = std::make_unique<SerializedFileWriter>(GetPersistentManager(), name);
  m_Files.push_back(std::move(file));
  return *m_Files.back();
}

Object* DataAuthoring::Create(AuthoredFile& file, int classID) {
  Object* object = file.writer->CreateObject(classID, file.nextLocalID++);
  if (object != nullptr) m_Objects.push_back(object);
  return object;
}

// The next level: its file with the global managers first for level 0, the level managers,
// and its shared-assets file with the PreloadData.
AuthoredFile& DataAuthoring::AddLevel(int wrongClassLocalID) {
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
void DataAuthoring::NameLevels() {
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

Transform* DataAuthoring::AddSceneObject(AuthoredFile& file, const std::string& name,
                                         const Vector3f& position) {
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
Transform* DataAuthoring::FindTransform(const AuthoredFile& file,
                                        const std::string& reference) const {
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
Transform* DataAuthoring::FindChildPath(const AuthoredFile& file, const std::string& path) const {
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

void DataAuthoring::AddMesh(const std::string& name, Mesh* mesh) {
  m_Meshes[name] = mesh;
  NameAsset(name, mesh);
}

// A component of classID on a scene object of file, made like the object's own and stored in
// the object's own file: a prefab's components belong with it in the shared assets, not in the
// level that names it (a level's file is closed after its load, and its copy of the component
// would name an object that holds another).
Korva::Component* DataAuthoring::AddComponent(AuthoredFile& file, Transform& transform,
                                              int classID) {
  auto home = m_Homes.find(&transform.GetGameObject());
  auto* component =
      static_cast<Korva::Component*>(Create(home != m_Homes.end() ? *home->second : file, classID));
  if (component == nullptr) return nullptr;
  m_SceneObjects.push_back(component);
  component->Reset();
  transform.GetGameObject().AttachComponent(*component);
  return component;
}

// A component attached while its object's subtree is marked inactive, so that nothing of the
// running engine (physics shapes, audio channels, script callbacks) is made for it while
// authoring; the marks come back afterwards.
Korva::Component* DataAuthoring::AddQuietComponent(AuthoredFile& file, Transform& transform,
                                                   int classID) {
  std::vector<std::pair<Korva::GameObject*, bool>> marks;
  CollectActiveMarks(transform, &marks);
  transform.GetGameObject().SetActiveFlagRecursively(false);
  Korva::Component* component = AddComponent(file, transform, classID);
  for (const auto& [gameObject, active] : marks) gameObject->SetActiveFlagRecursively(active);
  return component;
}

// "resource path Name": Resources.Load(path) finds the named asset (of any class).
bool DataAuthoring::AddResource(const std::string& path, const std::string& name,
                                std::string* error) {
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
bool DataAuthoring::NameScene(const AuthoredFile& file, const std::string& name,
                              std::string* error) {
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
Transform* DataAuthoring::AddPrefab(AuthoredFile& file, const std::string& name,
                                    const Vector3f& position) {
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
Transform* DataAuthoring::FindPrefab(const AuthoredFile& file, const std::string& name) const {
  auto found = file.assets->transforms.find(name);
  return found != file.assets->transforms.end() ? found->second : nullptr;
}

// A script assembly: listed in the main data after the engine assembly and the editor's slot
// (which a player never loads), copied into Managed. path is the file; assemblies named
// without a folder that are not beside the description come from managedFolder.
bool DataAuthoring::AddAssembly(const std::string& path, std::string* error) {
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

// The screen's colour buffer: 8 bits a channel, or the device's default 5-6-5.
bool DataAuthoring::SetDisplayBuffer(bool use32) {
  if (m_PlayerSettings == nullptr) return false;
  m_PlayerSettings->SetUse32BitDisplayBuffer(use32);
  return true;
}

// The orientations the player may take (kAutorotateTo*Bit values).
bool DataAuthoring::SetAllowedOrientations(int bits) {
  if (m_PlayerSettings == nullptr) return false;
  m_PlayerSettings->SetAllowedOrientationBits(bits);
  return true;
}

// A script component of a class of the listed assemblies on a scene object. Its field values
// are set once every line is read, so that they may name objects of later lines.
bool DataAuthoring::AddScript(AuthoredFile& file, Transform& transform,
                              const std::string& className, const std::vector<std::string>& fields,
                              int line, std::string* error) {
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
bool DataAuthoring::ApplyScriptFields(std::string* error) {
  for (const PendingFields& pending : m_PendingFields) {
    for (const std::string& assignment : pending.fields) {
      std::string why;
      const ScriptReferenceResolver resolve = [this, &pending](const std::string& name,
                                                               MonoClass* klass, std::string* why) {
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
bool DataAuthoring::WriteAll(const std::string& outputFolder, std::string* error) {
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

// The global manager of the class in the main data.
Object* DataAuthoring::GetManagerFromContextOfFile(int classID) const {
  for (Object* object : m_Objects)
    if (object->GetClassIDVirtual() == classID) return object;
  return nullptr;
}

bool DataAuthoring::ParseIntIn(const std::string& text, int low, int high, int* value) {
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || parsed < low || parsed > high) return false;
  *value = static_cast<int>(parsed);
  return true;
}

bool DataAuthoring::ParseList(const std::string& text, size_t count, std::vector<float>* numbers) {
  return ParseCommaSeparated(text, numbers) && numbers->size() == count;
}

bool DataAuthoring::ParseWrapMode(const std::string& text, int* mode) {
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

bool DataAuthoring::ParseVector(const std::string& text, Vector3f* v) {
  std::vector<float> numbers;
  if (!ParseList(text, 3, &numbers)) return false;
  *v = Vector3f(numbers[0], numbers[1], numbers[2]);
  return true;
}

// The active marks of a subtree, parents before children (the order to restore them in).
void DataAuthoring::CollectActiveMarks(Transform& transform,
                                       std::vector<std::pair<Korva::GameObject*, bool>>* marks) {
  marks->emplace_back(&transform.GetGameObject(), transform.GetGameObject().IsActive());
  for (int i = 0; i < transform.GetChildrenCount(); ++i)
    CollectActiveMarks(transform.GetChild(i), marks);
}

std::vector<std::string> DataAuthoring::AllAssemblyNames() const {
  std::vector<std::string> names = {kEngineAssembly, kEditorAssembly};
  names.insert(names.end(), m_AssemblyNames.begin(), m_AssemblyNames.end());
  return names;
}

// An assembly file (with its debug symbols when there are any) into the staging Managed
// folder: path beside the description when it is there, else in the managed folder.
bool DataAuthoring::CopyAssembly(const std::string& path, const std::string& name,
                                 std::string* error) {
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
bool DataAuthoring::StartScripts(std::string* error) {
  if (m_ScriptsStarted) return true;
  if (!CopyAssembly(kEngineAssembly, kEngineAssembly, error)) return false;
  m_ScriptsStarted = true;
  m_MonoManager->SetAssemblyNames(AllAssemblyNames());
  m_MonoManager->SetBaseFolder(m_Staging);
  return StartScriptAssemblies(*m_MonoManager, error);
}

// The main data's MonoScript of the class, made and listed by the manager on first use.
MonoScript* DataAuthoring::FindOrAddScript(const std::string& className, std::string* error) {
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
Object* DataAuthoring::ResolveReference(const AuthoredFile& file, const std::string& name,
                                        MonoClass* klass, std::string* why) {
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

bool DataAuthoring::Fail(std::string* error, const std::string& why) {
  *error = why;
  return false;
}

}  // namespace MakeDataInternal
