/*
 * Runs the physics kit for the process and steps it in fixed increments. The scenes and SDK are
 * process-wide globals shared by the kit's callbacks and the manager object, and nearly every
 * entry point returns early while they are null. A fixed step notes old poses, simulates, writes
 * new poses into Transforms, then sends messages. The report classes only append to the manager's
 * record vectors during the simulation, and DeliverRecords turns those into messages once the
 * results are in. Between steps, Interpolate moves Transforms to smoothed poses, and
 * ResetInterpolations puts the simulated ones back before the next steps.
 */
#include "dynamics/PhysicsManager.h"

#include <algorithm>
#include <cmath>

#include "baseclasses/MessageHandler.h"
#include "core/Logging.h"
#include "core/MemoryManager.h"
#include "dynamics/CharacterController.h"
#include "dynamics/Collider.h"
#include "dynamics/Joint.h"
#include "dynamics/PhysicMaterial.h"
#include "dynamics/PhysicsConversions.h"
#include "dynamics/Rigidbody.h"
#include "graphics/Transform.h"
#include "input/TimeManager.h"
#include "physics/NxController.h"
#include "physics/NxPhysicsSDK.h"
#include "scene/GameObjectUtility.h"

namespace {

// Null until InitializeClass succeeds and again after CleanupClass; the settings accessors fall
// back to fixed values while it is null.
NxPhysicsSDK* g_SDK = nullptr;
NxScene* g_DynamicsScene = nullptr;
// Created once and kept when RecreateSceneIfEmpty replaces the dynamics scene. It is never
// simulated, which is why FixedUpdate flushes its caches explicitly.
NxScene* g_InactiveScene = nullptr;
PhysicsServices g_Services;

// The kit's output stream: warnings about approximations (206) are not the caller's errors.
class ErrorStream : public NxUserOutputStream {
 public:
  void reportError(NxErrorCode code, const char* message, const char* file, int line) override {
    // Debug warnings are dropped here; every other code, milder warnings included, is logged as an
    // error at the kit's own file and line.
    if (code == NXE_DB_WARNING) return;
    LogAt(kLogModeError, message, LogSite{file, line});
  }
  NxAssertResponse reportAssertViolation(const char* message, const char* file, int line) override {
    LogAt(kLogModeAssert, message, LogSite{file, line});
    // Continuing means a failed kit assertion leaves a log entry but does not halt the program.
    return NX_AR_CONTINUE;
  }
  void print(const char* message) override {
    LogAt(kLogModeLog, message, LogSite{"Runtime/Dynamics/PhysicsManager", 0});
  }
};

// The kit's memory: 16-byte aligned blocks under the physics label.
class NovodexAllocator : public NxUserAllocator {
 public:
  void* mallocDEBUG(size_t size, const char*, int) override { return Allocate(size); }
  void* mallocDEBUG(size_t size, const char*, int, const char*, int) override {
    return Allocate(size);
  }
  void* malloc(size_t size) override { return Allocate(size); }
  void* malloc(size_t size, int) override { return Allocate(size); }
  // Alignment and label must match Allocate, because a block may pass through malloc, realloc and
  // free in turn.
  void* realloc(void* memory, size_t size) override {
    return ReallocAlignedWithLabel(memory, size, 16, kMemPhysics, kAllocateOptionNone, __FILE__,
                                   __LINE__);
  }
  void free(void* memory) override { FreeWithLabel(memory, kMemPhysics); }
  void check() override {}

 private:
  // All malloc variants end here, so each block gets the same alignment and the label that free
  // expects. The file and line the kit passes are ignored; the recorded site is this one.
  static void* Allocate(size_t size) {
    return MallocAlignedWithLabel(size, 16, kMemPhysics, kAllocateOptionNone, __FILE__, __LINE__);
  }
};

// The SDK and the cooking library keep using these two objects after start-up, so they have static
// storage and outlive both.
ErrorStream g_ErrorStream;
NovodexAllocator g_Allocator;

// A shape's userData holds its Collider. Contact points can carry a null shape, which becomes a
// null collider in the record.
Collider* ColliderOf(NxShape* shape) {
  return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

// The userData is read as a Rigidbody for dynamic actors only. A static actor gives null, and
// DeliverRecords then falls back to that side's collider as the receiver.
Rigidbody* BodyOf(NxActor* actor) {
  return actor != nullptr && actor->isDynamic() ? static_cast<Rigidbody*>(actor->userData)
                                                : nullptr;
}

// The shape count is tested before indexing, so an actor without shapes gives null.
Collider* FirstCollider(NxActor* actor) {
  return actor != nullptr && actor->getNbShapes() > 0 ? ColliderOf(actor->getShapes()[0]) : nullptr;
}

// Walks an intrusive list, reading the next node before visiting the current one.
template <class T, class Visit>
void ForEachInList(List<T>& list, Visit visit) {
  // The iterator moves on before the visit, so the visitor may unlink or destroy the current item.
  // It must not remove the following one, which the iterator already points at.
  for (auto it = list.begin(); it != list.end();) {
    T& item = **it;
    ++it;
    visit(item);
  }
}

}  // namespace

// ---- the kit's callbacks ----------------------------------------------------------------------

class TriggerMessage : public NxUserTriggerReport {
 public:
  // The vector belongs to the manager that creates this object, and must outlive it.
  explicit TriggerMessage(std::vector<TriggerRecord>* records) : m_Records(records) {}
  // Only records the event. Message handlers can create and destroy objects, and PhysX does not
  // allow the scene to be changed from inside a report, so sending waits for DeliverRecords.
  void onTrigger(NxShape& trigger, NxShape& other, NxTriggerFlag status) override {
    TriggerRecord record;
    record.status = status;
    record.trigger = ColliderOf(&trigger);
    record.other = ColliderOf(&other);
    m_Records->push_back(record);
  }

 private:
  std::vector<TriggerRecord>* m_Records;
};

class ContactMessage : public NxUserContactReport {
 public:
  explicit ContactMessage(std::vector<CollisionRecord>* records) : m_Records(records) {}
  void onContactNotify(NxContactPair& pair, NxU32 events) override {
    CollisionRecord record;
    record.events = static_cast<int>(events);
    // An actor the kit marks as deleted is treated as null from here on, so its userData, shapes
    // and velocity are never read. Its side of the record keeps null pointers.
    NxActor* actors[2] = {pair.isDeletedActor[0] ? nullptr : pair.actors[0],
                          pair.isDeletedActor[1] ? nullptr : pair.actors[1]};
    record.body0 = BodyOf(actors[0]);
    record.body1 = BodyOf(actors[1]);
    // This is the collider of the actor's first shape, not necessarily the one that touched. For a
    // compound body the touching shapes are found per contact point below.
    record.collider0 = FirstCollider(actors[0]);
    record.collider1 = FirstCollider(actors[1]);
    record.sumNormalForce = FromNx(pair.sumNormalForce);
    record.sumFrictionForce = FromNx(pair.sumFrictionForce);
    NxVec3 v0, v1;
    if (actors[0] != nullptr && actors[0]->isDynamic()) v0 = actors[0]->getLinearVelocity();
    if (actors[1] != nullptr && actors[1]->isDynamic()) v1 = actors[1]->getLinearVelocity();
    record.relativeVelocity = FromNx(v0 - v1);
    record.points.reserve(pair.pointCount);
    for (NxU32 i = 0; i < pair.pointCount; ++i) {
      const NxContactPoint& point = pair.points[i];
      ContactPointRecord p;
      p.collider0 = ColliderOf(point.shapes[0]);
      p.collider1 = ColliderOf(point.shapes[1]);
      p.point = FromNx(point.point);
      p.normal = FromNx(point.normal);
      record.points.push_back(p);
    }
    // Moved rather than copied, so the point list is handed over without a second allocation.
    m_Records->push_back(std::move(record));
  }

 private:
  std::vector<CollisionRecord>* m_Records;
};

class BrokenJointMessage : public NxUserNotify {
 public:
  explicit BrokenJointMessage(std::vector<BrokenJointRecord>* records) : m_Records(records) {}
  // The impulse is stored with the joint's instance ID instead of a pointer, because the component
  // may be gone by the time DeliverRecords runs; the ID can then be looked up and found missing.
  bool onJointBreak(NxReal impulse, NxJoint& joint) override {
    auto* component = static_cast<Korva::Joint*>(joint.userData);
    // A joint with no component has nobody to notify, but the kit is still told to release it.
    if (component == nullptr) return true;
    BrokenJointRecord record;
    record.impulse = impulse;
    record.jointInstanceID = component->GetInstanceID();
    m_Records->push_back(record);
    // The kit releases the joint on our answer: the component must not release it again.
    component->KitJointBroken();
    return true;
  }

 private:
  std::vector<BrokenJointRecord>* m_Records;
};

// ---- process-wide state -----------------------------------------------------------------------

IMPLEMENT_OBJECT_CLASS(PhysicsManager, false)

PhysicsManager* GetPhysicsManagerPtr() {
  return static_cast<PhysicsManager*>(GetManagerFromContext(kPhysicsManagerSlot));
}
// Dereferences without a test, so callers need a manager in its slot; use GetPhysicsManagerPtr
// where there may be none.
PhysicsManager& GetPhysicsManager() { return *GetPhysicsManagerPtr(); }
NxPhysicsSDK* GetPhysicsSDK() { return g_SDK; }
NxScene* GetDynamicsScene() { return g_DynamicsScene; }
NxScene* GetInactiveScene() { return g_InactiveScene; }
PhysicsServices& GetPhysicsServices() { return g_Services; }

// The order matters: cooking and scenes need the SDK, and the controller manager is created last,
// after the scenes exist. A second call while the SDK lives does nothing.
void PhysicsManager::InitializeClass() {
  if (g_SDK != nullptr) return;
  g_SDK =
      NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &g_Allocator, &g_ErrorStream, NxPhysicsSDKDesc());
  if (g_SDK == nullptr) {
    LogAt(kLogModeFatal, "Couldn't load physics", LogSite{"Runtime/Dynamics/PhysicsManager", 0});
    return;  // nothing below works without the SDK
  }
  // Unlike a missing SDK, a cooking failure is logged and start-up goes on, so the scenes are
  // still created.
  if (!NxInitCooking(&g_Allocator, &g_ErrorStream))
    LogAt(kLogModeFatal, "Couldn't load physics ", LogSite{"Runtime/Dynamics/PhysicsManager", 0});
  g_SDK->setParameter(NX_IMPROVED_SPRING_SOLVER, 0.0f);
  CreateScenes();
  CharacterController::CreateControllerManager();
}

// Takes things down in the reverse direction of start-up: controllers first, then material
// pointers and callbacks, then scenes, cooking and the SDK. The globals end up null, so later
// calls into the manager return early and a new InitializeClass can start afresh.
void PhysicsManager::CleanupClass() {
  if (g_SDK == nullptr) return;
  CharacterController::ReleaseControllerManager();
  std::vector<Object*> materials;
  Object::FindObjectsOfType(PhysicMaterial::kClassID, &materials, false);
  // Kit materials belong to the scene and go with it, so the components must let go of them before
  // the scenes are released.
  for (Object* object : materials) static_cast<PhysicMaterial*>(object)->SetKitMaterial(nullptr);
  if (PhysicsManager* manager = GetPhysicsManagerPtr()) manager->ReleaseCallbacks();
  g_SDK->releaseScene(*g_DynamicsScene);
  g_SDK->releaseScene(*g_InactiveScene);
  g_DynamicsScene = g_InactiveScene = nullptr;
  NxCloseCooking();
  NxReleasePhysicsSDK(g_SDK);
  g_SDK = nullptr;
}

void PhysicsManager::CreateScenes() {
  NxSceneDesc desc;
  desc.flags = 0;  // never a separate simulation thread
  // Called at start-up and again from RecreateSceneIfEmpty; on the second path the inactive scene
  // already exists and is kept.
  if (g_InactiveScene == nullptr) g_InactiveScene = g_SDK->createScene(desc);
  g_DynamicsScene = g_SDK->createScene(desc);
  NxScene& scene = *g_DynamicsScene;
  scene.setGravity(NxVec3(0.0f, -9.81f, 0.0f));
  // With the variable time step each simulate call advances by the time it is given as one step,
  // so the fixed delta is not divided further by the kit.
  scene.setTiming(1.0f, 8, NX_TIMESTEP_VARIABLE);
  // Contact reporting by actor group: group 0 asks for nothing, group 1 for start and end of
  // touch, group 2 also for continued touch. A pair gets the union of both sides, so 0 with 0
  // reports nothing, 0 with 1 gives 2 | 4 = 6, and 1 with 2 gives 6 | 14 = 14.
  const NxU32 groupFlags[3] = {
      0, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH,
      NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH};
  for (NxU16 a = 0; a < 3; ++a)
    for (NxU16 b = 0; b < 3; ++b) scene.setActorGroupPairFlags(a, b, groupFlags[a] | groupFlags[b]);
  // This holds only until SetLayerCollisionMatrix runs, which rewrites every pair, 3 with 3
  // included, from the manager's matrix.
  scene.setGroupCollisionFlag(3, 3, false);
  scene.createMaterial(NxMaterialDesc());
  NxMaterialDesc noFriction;
  noFriction.flags |= NX_MF_DISABLE_FRICTION;
  scene.createMaterial(noFriction);
}

// ---- the manager object -----------------------------------------------------------------------

PhysicsManager::PhysicsManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_LayerCollisionMatrix(32, 0xFFFFFFFFu) {
  // Without the SDK the object keeps its plain settings but installs no callbacks and leaves the
  // collider class list empty, so toggling transform messages touches no class.
  if (g_SDK == nullptr) return;
  g_SDK->setParameter(NX_SKIN_WIDTH, kDefaultSkinWidth);
  g_SDK->setParameter(NX_CONTINUOUS_CD, 1.0f);
  g_SDK->setParameter(NX_CCD_EPSILON, 0.01f);
  ApplyDefaultMaterial();
  InstallCallbacks();
  // SetTransformMessageEnabled walks this list to switch the message for each concrete collider
  // class.
  Object::FindAllDerivedClasses(Collider::kClassID, &m_ColliderClasses, true);
}

PhysicsManager::~PhysicsManager() {
  ReleaseCallbacks();
  m_Interpolations.clear();
  for (List<Rigidbody>& list : m_BodyOrdering) list.clear();
}

void PhysicsManager::InstallCallbacks() {
  // Drops an earlier set first, so calling this twice neither leaks the old report objects nor
  // leaves the scene pointing at them.
  ReleaseCallbacks();
  if (g_DynamicsScene == nullptr) return;
  m_TriggerMessage = new TriggerMessage(&m_TriggerRecords);
  m_ContactMessage = new ContactMessage(&m_CollisionRecords);
  m_BrokenJointMessage = new BrokenJointMessage(&m_BrokenJointRecords);
  g_DynamicsScene->setUserTriggerReport(m_TriggerMessage);
  g_DynamicsScene->setUserContactReport(m_ContactMessage);
  g_DynamicsScene->setUserNotify(m_BrokenJointMessage);
}

// The scene is detached before the objects are deleted, otherwise it would keep dangling report
// pointers. Repeated calls are harmless: the members are null afterwards, and deleting null does
// nothing.
void PhysicsManager::ReleaseCallbacks() {
  // Another manager object may have installed its own since: only ours are taken away.
  if (g_DynamicsScene != nullptr) {
    if (g_DynamicsScene->getUserTriggerReport() == m_TriggerMessage)
      g_DynamicsScene->setUserTriggerReport(nullptr);
    if (g_DynamicsScene->getUserContactReport() == m_ContactMessage)
      g_DynamicsScene->setUserContactReport(nullptr);
    if (g_DynamicsScene->getUserNotify() == m_BrokenJointMessage)
      g_DynamicsScene->setUserNotify(nullptr);
  }
  delete m_TriggerMessage;
  delete m_ContactMessage;
  delete m_BrokenJointMessage;
  m_TriggerMessage = nullptr;
  m_ContactMessage = nullptr;
  m_BrokenJointMessage = nullptr;
}

// Pushes the loaded gravity and layer matrix into the current scene. RecreateSceneIfEmpty also
// calls it to bring a fresh scene up to the project's settings.
void PhysicsManager::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  if (g_DynamicsScene == nullptr) return;
  g_DynamicsScene->setGravity(ToNx(m_Gravity));
  SetLayerCollisionMatrix();
  // The default material is applied only by the manager in the slot, so a second manager object
  // being loaded does not overwrite it.
  if (GetPhysicsManagerPtr() == this) ApplyDefaultMaterial();
}

// Of the values restored here only the skin width goes straight to the kit; gravity and the matrix
// reach the scene through AwakeFromLoad.
void PhysicsManager::Reset() {
  Super::Reset();
  if (g_SDK == nullptr) return;
  m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
  m_LayerCollisionMatrix.assign(32, 0xFFFFFFFFu);
  m_SolverIterationCount = 6;
  g_SDK->setParameter(NX_SKIN_WIDTH, kDefaultSkinWidth);
}

void PhysicsManager::SetGravity(const Vector3f& gravity) {
  m_Gravity = gravity;
  if (g_DynamicsScene != nullptr) g_DynamicsScene->setGravity(ToNx(gravity));
}

// The kit keeps this threshold as a negative velocity while the setting is positive, so both
// accessors flip the sign: setting 2 stores -2 and reads back as 2.
float PhysicsManager::GetBounceThreshold() const {
  return g_SDK != nullptr ? -g_SDK->getParameter(NX_BOUNCE_THRESHOLD) : 0.0f;
}
void PhysicsManager::SetBounceThreshold(float value) {
  if (g_SDK != nullptr) g_SDK->setParameter(NX_BOUNCE_THRESHOLD, -value);
}
// The kit stores the square of the speed. Setting 0.5 stores 0.25 and the root gives 0.5 again; a
// negative input loses its sign on the way.
float PhysicsManager::GetSleepVelocity() const {
  return g_SDK != nullptr ? std::sqrt(g_SDK->getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED)) : 0.0f;
}
void PhysicsManager::SetSleepVelocity(float value) {
  if (g_SDK != nullptr) g_SDK->setParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED, value * value);
}
float PhysicsManager::GetSleepAngularVelocity() const {
  return g_SDK != nullptr ? std::sqrt(g_SDK->getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED)) : 0.0f;
}
void PhysicsManager::SetSleepAngularVelocity(float value) {
  if (g_SDK != nullptr) g_SDK->setParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED, value * value);
}
float PhysicsManager::GetMaxAngularVelocity() const {
  return g_SDK != nullptr ? g_SDK->getParameter(NX_MAX_ANGULAR_VELOCITY) : 0.0f;
}
void PhysicsManager::SetMaxAngularVelocity(float value) {
  if (g_SDK != nullptr) g_SDK->setParameter(NX_MAX_ANGULAR_VELOCITY, value);
}
float PhysicsManager::GetMinPenetrationForPenalty() const {
  return g_SDK != nullptr ? g_SDK->getParameter(NX_SKIN_WIDTH) : 1.0f;
}
void PhysicsManager::SetMinPenetrationForPenalty(float value) {
  if (g_SDK != nullptr) g_SDK->setParameter(NX_SKIN_WIDTH, value);
}
void PhysicsManager::SetSolverIterationCount(int count) {
  m_SolverIterationCount = std::clamp(count, 1, 100);
}

void PhysicsManager::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  // Masking with 31 keeps both the row index and the shift within 0 to 31. For layers 8 and 3, low
  // is 3 and high is 8, so bit 8 of row 3 changes, then bit 3 of row 8.
  const int low = std::min(layer1, layer2) & 31, high = std::max(layer1, layer2) & 31;
  if (ignore)
    m_LayerCollisionMatrix[low] &= ~(1u << high);
  else
    m_LayerCollisionMatrix[low] |= 1u << high;
  // Keep the mirror entry too, so that a layer's row is its full collision mask.
  if (ignore)
    m_LayerCollisionMatrix[high] &= ~(1u << low);
  else
    m_LayerCollisionMatrix[high] |= 1u << low;
  SetLayerCollisionMatrix();
}

bool PhysicsManager::GetIgnoreLayerCollision(int layer1, int layer2) const {
  const int low = std::min(layer1, layer2) & 31, high = std::max(layer1, layer2) & 31;
  // Reads the same entry that IgnoreLayerCollision writes for this pair, in either argument order;
  // a cleared bit means ignored.
  return (m_LayerCollisionMatrix[low] & (1u << high)) == 0;
}

void PhysicsManager::SetLayerCollisionMatrix() {
  if (g_DynamicsScene == nullptr) return;
  // The loops below index 32 rows, so a shorter matrix is filled up with rows that collide with
  // everything. Only pairs with j at or above i are read, so for an asymmetric matrix the
  // lower-numbered layer's row decides.
  m_LayerCollisionMatrix.resize(32, 0xFFFFFFFFu);
  for (int i = 0; i < 32; ++i)
    for (int j = i; j < 32; ++j)
      g_DynamicsScene->setGroupCollisionFlag(static_cast<NxU16>(i), static_cast<NxU16>(j),
                                             (m_LayerCollisionMatrix[i] >> j) & 1u);
}

// The reference is resolved anew on each call; the cached pointer is merely the latest result and
// does not shorten the lookup.
PhysicMaterial* PhysicsManager::GetDefaultMaterial() {
  m_DefaultMaterialCache = m_DefaultMaterial;
  return m_DefaultMaterialCache;
}

void PhysicsManager::SetDefaultMaterial(PhysicMaterial* material) {
  m_DefaultMaterial = material;
  ApplyDefaultMaterial();
}

void PhysicsManager::ApplyDefaultMaterial() {
  if (g_DynamicsScene == nullptr) return;
  if (PhysicMaterial* material = GetDefaultMaterial()) {
    material->CopyToDefaultMaterial();
    return;
  }
  // With no project material, material 0, the scene's own default, gets friction 0.6 for both
  // kinds and the descriptor's defaults for the rest.
  NxMaterialDesc desc;
  desc.dynamicFriction = 0.6f;
  desc.staticFriction = 0.6f;
  g_DynamicsScene->getMaterialFromIndex(0)->loadFromDesc(desc);
}

// Affects collider classes only; other components still hear of transform changes. The state is a
// plain switch, not a counter, so an inner off and on pair would turn the messages back on for the
// outer one.
void PhysicsManager::SetTransformMessageEnabled(bool enabled) {
  MessageHandler& handler = GetMessageHandler();
  for (int classID : m_ColliderClasses)
    handler.SetMessageEnabled(classID, kOnTransformChanged.messageID, enabled);
  m_TransformMessagesEnabled = enabled;
}

// Files the body under its Transform's depth, so that WritePosesBack reaches parents before
// children. Depths 0 to 62 have a list each and everything deeper shares the last: depth 62 goes
// to list 62, depth 70 to list 63, where parent and child order is no longer assured.
void PhysicsManager::AddBodyToOrdering(Rigidbody& body) {
  int depth = body.GetComponentTransform().GetDepth();
  if (depth > 62) {
    LogAt(kLogModeError,
          "Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look "
          "strange",
          LogSite{"Runtime/Dynamics/PhysicsManager", 0}, body.GetInstanceID());
    depth = kOrderingDepths - 1;
  }
  m_BodyOrdering[depth].push_back(body.GetOrderingNode());
}

// ---- stepping ---------------------------------------------------------------------------------

void PhysicsManager::FixedUpdate() {
  if (g_DynamicsScene == nullptr) return;
  // Must run before simulate: it stores the pose Interpolate later blends from. When several steps
  // run in one frame, the last one's start pose remains.
  ForEachInList(m_Interpolations, [&](InterpolationEntry& entry) {
    // New entries start disabled and have no stored pose, so Interpolate leaves them alone until
    // one step has passed here.
    entry.disabled = false;
    if (entry.body->GetInterpolation() == Rigidbody::kInterpolate && entry.body->GetActor()) {
      NxActor* actor = entry.body->GetActor();
      entry.position = FromNx(actor->getGlobalPosition());
      entry.rotation = FromNx(actor->getGlobalOrientationQuat());
    }
  });
  g_InactiveScene->flushCaches();
  const TimeManager* time = GetTimeManagerPtr();
  g_DynamicsScene->simulate(time != nullptr ? time->GetFixedDeltaTime() : 0.02f);
  g_DynamicsScene->flushStream();
  // Waits for the step to finish. Poses are then written before the records are delivered, so
  // message handlers see Transforms as they stand after the step.
  g_DynamicsScene->fetchResults(NX_RIGID_BODY_FINISHED, true);
  WritePosesBack();
  DeliverRecords();
}

void PhysicsManager::WritePosesBack() {
  // The poses come from the kit itself, so colliders must not be told of them and send them back
  // as outside moves.
  SetTransformMessageEnabled(false);
  // Shallow lists come first because moving a parent Transform carries its children along; a
  // nested body's own world pose is written afterwards and so prevails.
  for (List<Rigidbody>& list : m_BodyOrdering) {
    for (auto it = list.begin(); it != list.end();) {
      Rigidbody& body = **it;
      ++it;
      NxActor* actor = body.GetActor();
      if (actor == nullptr || actor->isSleeping() || body.IsTransformDriven()) continue;
      body.GetComponentTransform().SetPositionAndRotation(
          FromNx(actor->getGlobalPosition()), FromNx(actor->getGlobalOrientationQuat()));
    }
  }
  SetTransformMessageEnabled(true);
}

// Clears pointers but keeps the records. If a trigger's collider goes away, the other side still
// gets its message, with a null collider as data. Joint records need no pass, since they hold
// instance IDs.
void PhysicsManager::ForgetComponent(const Korva::Component* gone) {
  if (gone == nullptr) return;
  for (TriggerRecord& record : m_TriggerRecords) {
    if (record.trigger == gone) record.trigger = nullptr;
    if (record.other == gone) record.other = nullptr;
  }
  for (CollisionRecord& record : m_CollisionRecords) {
    if (record.body0 == gone) record.body0 = nullptr;
    if (record.body1 == gone) record.body1 = nullptr;
    if (record.collider0 == gone) record.collider0 = nullptr;
    if (record.collider1 == gone) record.collider1 = nullptr;
    for (ContactPointRecord& point : record.points) {
      if (point.collider0 == gone) point.collider0 = nullptr;
      if (point.collider1 == gone) point.collider1 = nullptr;
    }
  }
}

void PhysicsManager::DeliverRecords() {
  // Remembered so the caller's setting is restored at the end; handlers run with immediate
  // destruction blocked.
  const bool wasBlocked = Object::IsImmediateDestroyBlocked();
  Object::SetImmediateDestroyBlocked(true);

  // Indexed loops: a handler may make the kit report nothing new, but the vectors are only
  // read here, and their elements stay where they are.
  for (size_t i = 0; i < m_TriggerRecords.size(); ++i) {
    const TriggerRecord record = m_TriggerRecords[i];
    const MessageIdentifier& message = record.status == NX_STATUS_ENTER   ? kOnTriggerEnter
                                       : record.status == NX_STATUS_LEAVE ? kOnTriggerExit
                                                                          : kOnTriggerStay;
    // The trigger collider gets the message itself, whereas the other side's goes to its attached
    // rigidbody when it has one. Either side may have been nulled by ForgetComponent.
    if (record.trigger != nullptr) {
      MessageData data = MessageData::Pointer(record.other, Collider::kClassID);
      record.trigger->SendMessage(message, data);
    }
    if (record.other != nullptr) {
      Korva::Component* receiver = record.other->GetAttachedRigidbody();
      if (receiver == nullptr) receiver = record.other;
      MessageData data = MessageData::Pointer(record.trigger, Collider::kClassID);
      receiver->SendMessage(message, data);
    }
  }
  m_TriggerRecords.clear();

  for (size_t i = 0; i < m_CollisionRecords.size(); ++i) {
    CollisionRecord& record = m_CollisionRecords[i];
    Korva::Component* side0 = record.body0;
    if (side0 == nullptr) side0 = record.collider0;
    Korva::Component* side1 = record.body1;
    if (side1 == nullptr) side1 = record.collider1;
    const MessageIdentifier* messages[3] = {
        (record.events & NX_NOTIFY_ON_START_TOUCH) ? &kOnCollisionEnter : nullptr,
        (record.events & NX_NOTIFY_ON_END_TOUCH) ? &kOnCollisionExit : nullptr,
        (record.events & NX_NOTIFY_ON_TOUCH) ? &kOnCollisionStay : nullptr};
    // One record may carry several events, sent in the order enter, exit, stay. Events of 10 (2 +
    // 8) give an enter to side 0 and side 1, then a stay to both.
    for (const MessageIdentifier* message : messages) {
      if (message == nullptr) continue;
      // An actor without shapes and without a body has no receiver: that side is skipped.
      MessageData data = MessageData::Pointer(&record, kMessageCollisionParameter);
      // The message carries a pointer to this record, not a copy, so flipped has to be set before
      // each send, and the data is gone once the vector is cleared.
      record.flipped = 0;
      if (side0 != nullptr) side0->SendMessage(*message, data);
      record.flipped = 1;
      if (side1 != nullptr) side1->SendMessage(*message, data);
    }
  }
  m_CollisionRecords.clear();

  for (size_t i = 0; i < m_BrokenJointRecords.size(); ++i) {
    const BrokenJointRecord record = m_BrokenJointRecords[i];
    // Looked up by ID because the joint may have been destroyed since it broke. An inactive joint
    // gets no message but is still removed below.
    PPtr<Korva::Joint> reference(record.jointInstanceID);
    Korva::Joint* joint = reference;
    if (joint == nullptr) continue;
    if (joint->IsActive()) {
      MessageData data = MessageData::Float(record.impulse);
      joint->SendMessage(kOnJointBreak, data);
    }
    // Resolved a second time because the handler just called may have destroyed the joint.
    joint = reference;
    if (joint != nullptr && joint->GetGameObjectPtr() != nullptr) {
      // The block is lifted only around this one destruction and set again before the next
      // record's handler runs.
      Object::SetImmediateDestroyBlocked(false);
      DestroyObjectImmediate(joint);
      Object::SetImmediateDestroyBlocked(true);
    }
  }
  m_BrokenJointRecords.clear();

  Object::SetImmediateDestroyBlocked(wasBlocked);
}

void PhysicsManager::Interpolate() {
  if (g_DynamicsScene == nullptr) return;
  const TimeManager* time = GetTimeManagerPtr();
  if (time == nullptr) return;
  // Time elapsed since the last fixed step. With a frame time of 1.03, a fixed time of 1.02 and a
  // delta of 0.02, t is 0.01 and f is 0.5, halfway from the old pose to the new.
  const float t =
      static_cast<float>(time->GetFrameTime().m_CurTime - time->GetFixedTime().m_CurTime);
  const float fixedDelta = time->GetFixedDeltaTime();
  // The clamp keeps interpolation between the two known poses; a zero delta shows the newest one.
  const float f = fixedDelta > 0.0f ? std::clamp(t / fixedDelta, 0.0f, 1.0f) : 1.0f;
  SetTransformMessageEnabled(false);
  ForEachInList(m_Interpolations, [&](InterpolationEntry& entry) {
    NxActor* actor = entry.body->GetActor();
    if (entry.disabled || actor == nullptr || actor->isSleeping()) return;
    const Vector3f position = FromNx(actor->getGlobalPosition());
    const Quaternionf rotation = FromNx(actor->getGlobalOrientationQuat());
    Vector3f p;
    Quaternionf q;
    if (entry.body->GetInterpolation() == Rigidbody::kInterpolate) {
      p = Lerp(entry.position, position, f);
      q = Slerp(entry.rotation, rotation, f);
    } else {
      // Extrapolation runs ahead from the newest pose by t itself, unclamped: at 3 units per
      // second and t of 0.01 the body is shown 0.03 further on.
      p = position + FromNx(actor->getLinearVelocity()) * t;
      const Vector3f w = FromNx(actor->getAngularVelocity()) * t;
      const float angle = Magnitude(w);
      // The rotation vector's length is the angle, and dividing by it gives the axis. Below the
      // threshold the division would be unstable or by zero, so the rotation is kept.
      q = angle > 1e-5f ? AxisAngleToQuaternion(w / angle, angle) * rotation : rotation;
    }
    entry.body->GetComponentTransform().SetPositionAndRotation(p, q);
  });
  SetTransformMessageEnabled(true);
}

// Undoes the smoothed poses before the fixed steps, so that code running in them reads where the
// bodies really are. Sleeping bodies are skipped here, as in Interpolate.
void PhysicsManager::ResetInterpolations() {
  if (g_DynamicsScene == nullptr) return;
  ForEachInList(m_Interpolations, [&](InterpolationEntry& entry) {
    NxActor* actor = entry.body->GetActor();
    if (actor == nullptr || actor->isSleeping()) return;
    entry.body->GetComponentTransform().SetPositionAndRotationWithoutNotification(
        FromNx(actor->getGlobalPosition()), FromNx(actor->getGlobalOrientationQuat()));
  });
}

// Advances no time and writes no poses. Events reported here are not delivered at once but wait in
// the record vectors for the next FixedUpdate.
void PhysicsManager::SimulateZero() {
  if (g_DynamicsScene == nullptr) return;
  g_DynamicsScene->simulate(0.0f);
  g_DynamicsScene->flushStream();
  g_DynamicsScene->fetchResults(NX_RIGID_BODY_FINISHED, true);
}

void PhysicsManager::UpdateControllers() {
  if (g_DynamicsScene == nullptr) return;
  CharacterController::UpdateControllers();
}

void PhysicsManager::RecreateSceneIfEmpty() {
  if (g_DynamicsScene == nullptr) return;
  NxScene& scene = *g_DynamicsScene;
  // Any remaining actor, static shape or joint would be destroyed with the scene, so its presence
  // cancels the rebuild.
  if (scene.getNbActors() != 0 || scene.getNbStaticShapes() != 0 || scene.getNbJoints() != 0)
    return;
  // Pairs a material component with a copy of its kit settings, which must be taken while the old
  // scene still holds the kit material.
  struct Saved {
    PhysicMaterial* material;
    NxMaterialDesc desc;
  };
  std::vector<Saved> saved;
  std::vector<Object*> materials;
  Object::FindObjectsOfType(PhysicMaterial::kClassID, &materials, false);
  for (Object* object : materials) {
    auto* material = static_cast<PhysicMaterial*>(object);
    if (material->GetKitMaterial() == nullptr) continue;
    Saved entry{material, NxMaterialDesc()};
    material->GetKitMaterial()->saveToDesc(entry.desc);
    saved.push_back(entry);
    material->SetKitMaterial(nullptr);
  }
  // Has to precede releaseScene, since detaching the reports calls into the scene.
  ReleaseCallbacks();
  g_SDK->releaseScene(scene);
  g_DynamicsScene = nullptr;
  CreateScenes();
  InstallCallbacks();
  for (Saved& entry : saved) {
    // The new scene has none of the old materials, so each component gets one rebuilt from its
    // saved descriptor.
    entry.material->SetKitMaterial(g_DynamicsScene->createMaterial(entry.desc));
    entry.material->AwakeFromLoad(0);
  }
  // CreateScenes sets fixed gravity and group flags; this replaces them with the project's
  // settings and reapplies the default material.
  AwakeFromLoad(0);
}
