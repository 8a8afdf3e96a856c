/*
 * Turns one constant table of class records into registration callbacks, object factories and
 * message handlers, stamped out by templates on the row index or class id because the callback
 * signatures have no room to say which class they serve. The callbacks are recorded first, merged
 * by id with those of the real classes. When a registration callback runs later, it makes sure its
 * base class is registered before itself. Message handlers are attached by a second callback,
 * given just to classes that have handlers, and they all forward to one shared observer. Callbacks
 * are found by table row, so the callback array and the table must stay parallel.
 */
#include "baseclasses/StubClassKit.h"

#include <array>
#include <utility>

#include "baseclasses/NotificationManager.h"

namespace {

// Rows must stay ascending with unique ids, because RegisterClassesInIdOrder merges them in this
// order. The third column is the parent in the class registry, while the last picks the C++ type:
// Shader has parent 49 (TextAsset) but is built as a NamedObject stub. A parent may have a higher
// id than its child, as 88 has for 15. Parents without a row here, such as 2, 6, 8 and 130, must
// be registered from outside the table.
constexpr StubClassRecord kStubClasses[] = {
    {4, "Transform", 2, false, kStubComponent},
    {5, "TimeManager", 6, false, kStubGlobalManager},
    {11, "AudioManager", 6, false, kStubGlobalManager},
    {12, "ParticleAnimator", 2, false, kStubComponent},
    {13, "InputManager", 6, false, kStubGlobalManager},
    {15, "EllipsoidParticleEmitter", 88, false, kStubComponent},
    {20, "Camera", 8, false, kStubBehaviour},
    {21, "Material", 130, false, kStubNamedObject},
    {23, "MeshRenderer", 25, false, kStubComponent},
    {25, "Renderer", 2, true, kStubComponent},
    {26, "ParticleRenderer", 25, false, kStubComponent},
    {27, "Texture", 130, true, kStubNamedObject},
    {28, "Texture2D", 27, false, kStubNamedObject},
    {29, "Scene", 3, false, kStubLevelManager},
    {30, "RenderManager", 6, false, kStubGlobalManager},
    {33, "MeshFilter", 2, false, kStubComponent},
    {43, "Mesh", 130, false, kStubNamedObject},
    {45, "Skybox", 8, false, kStubBehaviour},
    {47, "QualitySettings", 6, false, kStubGlobalManager},
    {48, "Shader", 49, false, kStubNamedObject},
    {49, "TextAsset", 130, false, kStubNamedObject},
    {54, "Rigidbody", 2, false, kStubComponent},
    {55, "PhysicsManager", 6, false, kStubGlobalManager},
    {56, "Collider", 2, true, kStubComponent},
    {57, "Joint", 2, true, kStubComponent},
    {59, "HingeJoint", 57, false, kStubComponent},
    {64, "MeshCollider", 56, false, kStubComponent},
    {65, "BoxCollider", 56, false, kStubComponent},
    {71, "AnimationManager", 6, false, kStubGlobalManager},
    {74, "AnimationClip", 130, false, kStubNamedObject},
    {75, "ConstantForce", 8, false, kStubBehaviour},
    {76, "WorldParticleCollider", 2, false, kStubComponent},
    {78, "TagManager", 6, false, kStubGlobalManager},
    {81, "AudioListener", 180, false, kStubBehaviour},
    {82, "AudioSource", 180, false, kStubBehaviour},
    {83, "AudioClip", 130, false, kStubNamedObject},
    {84, "RenderTexture", 27, false, kStubNamedObject},
    {88, "ParticleEmitter", 2, true, kStubComponent},
    {89, "Cubemap", 28, false, kStubNamedObject},
    {92, "GUILayer", 8, false, kStubBehaviour},
    {94, "ScriptMapper", 6, false, kStubGlobalManager},
    {96, "TrailRenderer", 25, false, kStubComponent},
    {98, "DelayedCallManager", 6, false, kStubGlobalManager},
    {102, "TextMesh", 2, false, kStubComponent},
    {104, "RenderSettings", 3, false, kStubLevelManager},
    {108, "Light", 8, false, kStubBehaviour},
    {111, "Animation", 8, false, kStubBehaviour},
    {114, "MonoBehaviour", 8, false, kStubBehaviour},
    {115, "MonoScript", 49, false, kStubNamedObject},
    {116, "MonoManager", 6, false, kStubGlobalManager},
    {124, "FlareLayer", 8, false, kStubBehaviour},
    {126, "NavMeshLayers", 6, false, kStubGlobalManager},
    {127, "HaloManager", 3, false, kStubLevelManager},
    {128, "Font", 130, false, kStubNamedObject},
    {129, "PlayerSettings", 6, false, kStubGlobalManager},
    {131, "GUITexture", 133, false, kStubBehaviour},
    {132, "GUIText", 133, false, kStubBehaviour},
    {133, "GUIElement", 8, true, kStubBehaviour},
    {134, "PhysicMaterial", 130, false, kStubNamedObject},
    {135, "SphereCollider", 56, false, kStubComponent},
    {136, "CapsuleCollider", 56, false, kStubComponent},
    {137, "SkinnedMeshRenderer", 25, false, kStubComponent},
    {141, "BuildSettings", 6, false, kStubGlobalManager},
    {142, "AssetBundle", 130, false, kStubNamedObject},
    {143, "CharacterController", 56, false, kStubComponent},
    {145, "SpringJoint", 57, false, kStubComponent},
    {147, "ResourceManager", 6, false, kStubGlobalManager},
    {148, "NetworkView", 8, false, kStubBehaviour},
    {149, "NetworkManager", 6, false, kStubGlobalManager},
    {150, "PreloadData", 130, false, kStubNamedObject},
    {154, "TerrainCollider", 56, false, kStubComponent},
    {155, "MasterServerInterface", 6, false, kStubGlobalManager},
    {156, "TerrainData", 130, false, kStubNamedObject},
    {157, "LightmapSettings", 3, false, kStubLevelManager},
    {180, "AudioBehaviour", 8, true, kStubBehaviour},
    {196, "NavMeshSettings", 3, false, kStubLevelManager},
    {198, "ParticleSystem", 2, false, kStubComponent},
    {199, "ParticleSystemRenderer", 25, false, kStubComponent},
    {205, "LODGroup", 2, false, kStubComponent},
    {218, "Terrain", 8, false, kStubBehaviour},
};
constexpr size_t kStubClassCount = sizeof(kStubClasses) / sizeof(kStubClasses[0]);

// The native handlers of the stubbed classes, as their classes register them.
struct StubHandlerRecord {
  // Must also appear in the id list of HasStubHandlers, or the row is never registered.
  int classID;
  MessageIdentifier* message;
  int parameterKind;
};
// A class may have several rows. The same message can carry a different parameter kind per class:
// kOnTransformChanged has 0 for class 20 and kMessageIntParameter for class 23.
const StubHandlerRecord kStubHandlers[] = {
    {20, &kOnTransformChanged, 0},
    {23, &kOnTransformChanged, kMessageIntParameter},
    {23, &kOnDidModifyMeshBounds, 0},
    {23, &kOnDidModifyMeshDelete, 0},
    {23, &kOnDidModifyMesh, 0},
    {25, &kOnTransformChanged, 0},
    {25, &kOnLayersChanged, 0},
    {33, &kOnDidAddComponent, 0},
    {54, &kOnTransformChanged, kMessageIntParameter},
    {56, &kOnLayersChanged, 0},
    {56, &kForceRecreateCollider, 0},
    {56, &kOnTransformChanged, kMessageIntParameter},
    {64, &kOnDidModifyMeshDelete, 0},
    {81, &kOnDidAddComponent, 0},
    {82, &kOnDidAddComponent, 0},
    {96, &kOnTransformChanged, 0},
    {102, &kOnDidAddComponent, 0},
    {108, &kOnTransformChanged, 0},
    {137, &kOnBecameVisible, 0},
    {137, &kOnBecameInvisible, 0},
    {137, &kOnDidModifyMeshDelete, 0},
    {137, &kOnDidModifyMesh, 0},
    {154, &kOnTerrainChanged, kMessageIntParameter},
    {198, &kOnDidModifyMeshDelete, 0},
    {198, &kOnDidModifyMesh, 0},
    {205, &kOnTransformChanged, kMessageIntParameter},
};

StubMessageObserver g_StubMessageObserver = nullptr;

// The class id is a template argument so that each registering class gets its own function, which
// can then report that id; the receiver alone would not tell which class registered the handler.
template <int ClassID>
void StubMessageHandler(Object* receiver, int messageID, MessageData&) {
  if (g_StubMessageObserver != nullptr) g_StubMessageObserver(receiver, ClassID, messageID);
}

// Size and alignment come from StubClass<Base>, not Base, since the stub adds a field for its
// class id. That id is what the object reports as its dynamic class, so one C++ type serves many
// classes.
template <class Base>
Object* NewStub(MemoryLabel label, ObjectCreationMode mode, int classID) {
  void* memory = AllocateObjectMemory(sizeof(StubClass<Base>), alignof(StubClass<Base>), label);
  return new (memory) StubClass<Base>(label, mode, classID);
}

// Must name the same C++ type for each kind as ProduceStub creates, because this size is what the
// registry is told about the class.
int StubObjectSize(StubBaseKind kind) {
  switch (kind) {
    case kStubComponent:
      return sizeof(StubClass<Korva::Component>);
    case kStubBehaviour:
      return sizeof(StubClass<Behaviour>);
    case kStubGlobalManager:
      return sizeof(StubClass<GlobalGameManager>);
    case kStubLevelManager:
      return sizeof(StubClass<LevelGameManager>);
    case kStubNamedObject:
      return sizeof(StubClass<NamedObject>);
    case kStubEditorExtension:
      return sizeof(StubClass<EditorExtension>);
  }
  return 0;
}

// The factory receives no class id, so the row index is compiled into it.
template <size_t I>
Object* ProduceStub(MemoryLabel label, ObjectCreationMode mode) {
  constexpr StubClassRecord record = kStubClasses[I];
  // Abstract rows still get a factory, but it yields null and creates nothing.
  if constexpr (record.isAbstract) {
    return nullptr;
  } else {
    switch (record.kind) {
      case kStubComponent:
        return NewStub<Korva::Component>(label, mode, record.classID);
      case kStubBehaviour:
        return NewStub<Behaviour>(label, mode, record.classID);
      case kStubGlobalManager:
        return NewStub<GlobalGameManager>(label, mode, record.classID);
      case kStubLevelManager:
        return NewStub<LevelGameManager>(label, mode, record.classID);
      case kStubNamedObject:
        return NewStub<NamedObject>(label, mode, record.classID);
      case kStubEditorExtension:
        return NewStub<EditorExtension>(label, mode, record.classID);
    }
    return nullptr;
  }
}

// The register function of the class under the id: its recorded callback, else (for classes
// without callbacks of their own) the kit's.
void EnsureRegistered(int classID);

template <size_t I>
void RegisterStub() {
  constexpr StubClassRecord record = kStubClasses[I];
  // Registration can reach a child before its parent. For row 15 the parent is 88, so 88 is
  // registered here first, which in turn ensures its own parent 2. The check skips parents that
  // already have an entry.
  if (Object::GetClassInfo(record.baseClassID) == nullptr) EnsureRegistered(record.baseClassID);
  Object::RegisterClassInfo(record.classID, record.baseClassID, record.name,
                            StubObjectSize(record.kind), &ProduceStub<I>, record.isAbstract);
}

template <size_t I>
void InitializeStub() {
  constexpr int classID = kStubClasses[I].classID;
  // Scans the whole handler table and registers each match; class 23 matches four rows, class 33
  // one.
  for (const StubHandlerRecord& handler : kStubHandlers)
    if (handler.classID == classID)
      RegisterMessageCallback(classID, *handler.message, &StubMessageHandler<classID>,
                              handler.parameterKind);
}

// Decides at compile time whether a row gets an initialize callback. The ids are repeated by hand
// from kStubHandlers, which is not constexpr and so cannot be read here; a class added there must
// be added to this list too.
template <size_t I>
constexpr bool HasStubHandlers() {
  constexpr int classID = kStubClasses[I].classID;
  for (const int id : {20, 23, 25, 33, 54, 56, 64, 81, 82, 96, 102, 108, 137, 154, 198, 205})
    if (id == classID) return true;
  return false;
}

// The two callbacks of one table row; initializeClass is null when the class has no handlers, as
// for class 4.
struct StubCallbacks {
  Object::ClassCallback* registerClass;
  Object::ClassCallback* initializeClass;
};

// Expands to one entry per index, so entry i belongs to kStubClasses[i]. EnsureRegistered and
// IsStubClass rely on that match.
template <size_t... I>
constexpr auto MakeStubCallbacks(std::index_sequence<I...>) {
  return std::array<StubCallbacks, sizeof...(I)>{
      StubCallbacks{&RegisterStub<I>, HasStubHandlers<I>() ? &InitializeStub<I> : nullptr}...};
}

const auto kStubCallbacks = MakeStubCallbacks(std::make_index_sequence<kStubClassCount>());

// Defined after kStubCallbacks because it reads that array, whose RegisterStub functions call back
// into this one; the earlier declaration closes the loop.
void EnsureRegistered(int classID) {
  const std::vector<Object::ClassCallbacks>& callbacks = Object::GetClassCallbacks();
  if (classID >= 0 && static_cast<size_t>(classID) < callbacks.size() &&
      callbacks[classID].registerClass != nullptr) {
    callbacks[classID].registerClass();
    return;
  }
  switch (classID) {
    case 0:
      Object::RegisterClass();
      return;
    case GlobalGameManager::kClassID:
      GlobalGameManager::RegisterClass();
      return;
    default:
      break;
  }
  // Ids are unique, so at most one callback runs; an id found nowhere leaves the registry
  // unchanged.
  for (size_t i = 0; i < kStubClassCount; ++i)
    if (kStubClasses[i].classID == classID) kStubCallbacks[i].registerClass();
}

}  // namespace

// The count pointer must not be null. The returned table is static: the caller does not own it.
const StubClassRecord* GetStubClassRecords(int* count) {
  *count = static_cast<int>(kStubClassCount);
  return kStubClasses;
}

bool IsStubClass(int classID) {
  const std::vector<Object::ClassCallbacks>& callbacks = Object::GetClassCallbacks();
  for (size_t i = 0; i < kStubClassCount; ++i) {
    if (kStubClasses[i].classID != classID) continue;
    // Being in the table is not enough: the recorded callback must still be the kit's. Once a real
    // class has put its own callback under the id, or before anything is recorded there, the
    // answer is false.
    return static_cast<size_t>(classID) < callbacks.size() &&
           callbacks[classID].registerClass == kStubCallbacks[i].registerClass;
  }
  return false;
}

// Replaces the previous observer; passing null turns reporting off.
void SetStubMessageObserver(StubMessageObserver observer) { g_StubMessageObserver = observer; }

void RegisterClassesInIdOrder(const RealClassCallbacks* real, size_t count) {
  size_t r = 0;
  for (size_t s = 0; s <= kStubClassCount; ++s) {
    int stubID = s < kStubClassCount ? kStubClasses[s].classID : 1 << 30;
    // With real ids 2, 3, 6 and 8, the round for stub 4 first records 2 and 3, and the round for
    // stub 11 records 6 and 8. The input must be ascending, since a large id holds back the
    // smaller ones behind it. With a count of 0 the array is not read.
    for (; r < count && real[r].classID < stubID; ++r)
      Object::RegisterClassCallbacks(real[r].classID, real[r].registerClass, nullptr, nullptr);
    if (s < kStubClassCount)
      Object::RegisterClassCallbacks(stubID, kStubCallbacks[s].registerClass,
                                     kStubCallbacks[s].initializeClass, nullptr);
  }
}
