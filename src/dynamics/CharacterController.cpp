/*
 * Drives the kit's character controllers, which one shared manager creates and which a list tracks
 * while they exist. Move lets the kit slide the capsule, gathers the hits in a shared report,
 * delivers them as messages once the kit has returned, and then writes the new position into the
 * Transform. SimpleMove adds gravity on top of Move. The manager must be created before any
 * component's Create, which otherwise does nothing. Writes to the Transform from here avoid the
 * change message, since TransformChanged would send the position straight back to the kit.
 */
#include "dynamics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "baseclasses/MessageHandler.h"
#include "dynamics/PhysicsConversions.h"
#include "dynamics/PhysicsManager.h"
#include "graphics/Transform.h"
#include "input/TimeManager.h"
#include "physics/NxController.h"
#include "physics/NxPhysicsSDK.h"

namespace {

// The controller library's memory: the system allocator.
class ControllerManagerAllocator : public NxUserAllocator {
 public:
  void* mallocDEBUG(size_t size, const char*, int) override { return std::malloc(size); }
  void* mallocDEBUG(size_t size, const char*, int, const char*, int) override {
    return std::malloc(size);
  }
  void* malloc(size_t size) override { return std::malloc(size); }
  void* malloc(size_t size, int) override { return std::malloc(size); }
  void* realloc(void* memory, size_t size) override { return std::realloc(memory, size); }
  void free(void* memory) override { std::free(memory); }
  void check() override {}
};

// Collects the shapes touched during one move, for controllers whose scene object handles
// "OnControllerColliderHit".
class ControllerHitReport : public NxUserControllerHitReport {
 public:
  // Runs inside the kit's move, so it just records the hit; Move sends the messages afterwards,
  // when a handler may release the controller. Hits are dropped at once if the scene object has no
  // handler for them.
  NxControllerAction onShapeHit(const NxControllerShapeHit& hit) override {
    auto* controller = hit.controller != nullptr
                           ? static_cast<CharacterController*>(hit.controller->getUserData())
                           : nullptr;
    if (controller == nullptr) return NX_ACTION_NONE;
    Korva::GameObject* gameObject = controller->GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->CanHandleMessage(kOnControllerColliderHit))
      return NX_ACTION_NONE;
    ControllerHitRecord record;
    record.controller = controller;
    record.collider = hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr;
    record.point = Vector3f(static_cast<float>(hit.worldPos.x), static_cast<float>(hit.worldPos.y),
                            static_cast<float>(hit.worldPos.z));
    record.normal = FromNx(hit.worldNormal);
    record.moveDirection = FromNx(hit.dir);
    record.moveLength = hit.length;
    hits.push_back(record);
    return NX_ACTION_NONE;
  }
  NxControllerAction onControllerHit(const NxControllersHit&) override { return NX_ACTION_NONE; }

  std::vector<ControllerHitRecord> hits;
};

struct ControllerManagerRecord {
  NxControllerManager* manager = nullptr;
  ControllerManagerAllocator* allocator = nullptr;
};

ControllerManagerRecord g_Manager;
ControllerHitReport g_HitReport;
// The components that hold a kit controller; Create links them and ReleaseController unlinks them.
List<CharacterController> g_Controllers;
CharacterController::HitObjectFactory g_HitFactory = nullptr;

}  // namespace

NxControllerManager* GetControllerManager() { return g_Manager.manager; }

IMPLEMENT_OBJECT_CLASS(CharacterController, false)

CharacterController::CharacterController(MemoryLabel label, ObjectCreationMode mode)
    : Collider(label, mode), m_ListNode(this) {}

// The controller goes here, before the base destructor runs: that one then finds no shape and does
// not try to release an actor that belongs to the manager.
CharacterController::~CharacterController() {
  ReleaseController();
  m_ListNode.RemoveFromList();
}

void CharacterController::SetHitObjectFactory(HitObjectFactory factory) { g_HitFactory = factory; }

void CharacterController::CreateControllerManager() {
  if (g_Manager.manager != nullptr) return;
  g_Manager.allocator = new ControllerManagerAllocator();
  g_Manager.manager = NxCreateControllerManager(g_Manager.allocator);
}

void CharacterController::ReleaseControllerManager() {
  if (g_Manager.manager == nullptr) return;
  // Components still holding controllers forget them: the manager releases them all.
  for (auto it = g_Controllers.begin(); it != g_Controllers.end();) {
    CharacterController& controller = **it;
    // Step on before RemoveFromList unlinks the node the iterator stands on.
    ++it;
    controller.m_Controller = nullptr;
    controller.SetShape(nullptr);
    controller.m_ListNode.RemoveFromList();
  }
  // The manager frees its memory through the allocator, so the allocator must be deleted after it.
  NxReleaseControllerManager(g_Manager.manager);
  delete g_Manager.allocator;
  g_Manager = ControllerManagerRecord();
  g_HitReport.hits.clear();
  g_HitReport.hits.shrink_to_fit();
}

void CharacterController::AwakeFromLoad(int mode) {
  // Builds the controller anew from the loaded fields, even if one exists. The base then finds a
  // shape and creates no second one, or cleans up again if the component is disabled.
  if (IsActive()) Create(nullptr);
  Super::AwakeFromLoad(mode);
}

void CharacterController::Reset() {
  Super::Reset();
  m_MinMoveDistance = 0.0f;
  m_SkinWidth = 0.08f;
  m_SlopeLimit = 45.0f;
  m_StepOffset = 0.3f;
  m_Height = 2.0f;
  m_Radius = 0.3f;
  m_Center = Vector3f::kZero;
}

void CharacterController::ResetWithContext(int context) {
  Super::ResetWithContext(context);
  AABB bounds;
  if (CalculateLocalBounds(&bounds)) {
    const Vector3f& c = bounds.m_Center;
    const Vector3f& e = bounds.m_Extent;
    // Both sizes are measured from the local origin to the box's positive faces, as the centre is
    // not set here: c.y 0.5 and e.y 0.5 put the top at 1 and give a height of 2.
    SetRadius(std::max(c.x + e.x, c.z + e.z));
    SetHeight((c.y + e.y) * 2.0f);
  } else {
    SetRadius(0.5f);
    SetHeight(2.0f);
  }
}

// Height 2 and radius 0.3 at scale 1 give a cylinder of 2 - 0.6 = 1.4. The subtraction uses the
// radius after its floor was applied.
void CharacterController::GetScaledDimensions(float* radius, float* height) {
  const Vector3f s = GetComponentTransform().GetWorldScaleLossy();
  *radius = std::max(m_Radius * std::max(std::fabs(s.x), std::fabs(s.z)), 1e-5f);
  *height = std::max(std::max(std::fabs(m_Height * s.y), 1e-5f) - 2.0f * *radius, 1e-5f);
}

float CharacterController::GetKitSlopeLimit() const {
  // A limit of 60 degrees becomes 0.5; 120 degrees would give -0.5 and is raised to 0.
  return std::max(std::cos(m_SlopeLimit * (3.1415927f / 180.0f)), 0.0f);
}

void CharacterController::Create(Rigidbody*) {
  NxScene* scene = GetDynamicsScene();
  // Without a scene or manager an existing controller is left as it is, because the release comes
  // further down.
  if (scene == nullptr || g_Manager.manager == nullptr) return;
  NxCapsuleControllerDesc desc;
  desc.slopeLimit = GetKitSlopeLimit();
  desc.skinWidth = m_SkinWidth;
  desc.stepOffset = m_StepOffset;
  GetScaledDimensions(&desc.radius, &desc.height);
  desc.callback = &g_HitReport;
  desc.interactionFlag = NXIF_INTERACTION_USE_FILTER;
  desc.userData = this;
  const Vector3f position = GetComponentTransform().TransformPoint(m_Center);
  desc.position = NxExtendedVec3(position.x, position.y, position.z);
  // This also unlinks the list node, so the push at the end never links a component twice.
  ReleaseController();
  m_Controller = g_Manager.manager->createController(scene, desc);
  if (m_Controller == nullptr) return;
  NxActor* actor = m_Controller->getActor();
  if (actor != nullptr && actor->getNbShapes() > 0) {
    // The controller's own actor supplies the collider's shape. With userData and group set,
    // queries that return the shape lead back to this component and its layer.
    NxShape* shape = actor->getShapes()[0];
    SetShape(shape);
    shape->userData = this;
    shape->setGroup(static_cast<NxU16>(GetGameObject().GetLayer()));
  }
  // The descriptor is not given this setting, so it has to be applied again to every new
  // controller.
  m_Controller->setCollision(m_DetectCollisions);
  g_Controllers.push_back(m_ListNode);
}

// May be called repeatedly. The manager releases the controller together with its actor, so the
// shape pointer is merely forgotten.
void CharacterController::ReleaseController() {
  if (m_Controller != nullptr && g_Manager.manager != nullptr)
    g_Manager.manager->releaseController(*m_Controller);
  m_Controller = nullptr;
  m_ListNode.RemoveFromList();
  SetShape(nullptr);
}

// Replaces the base version, which would release the shape or actor itself instead of going
// through the manager.
void CharacterController::Cleanup() { ReleaseController(); }

void CharacterController::ScaleChanged() {
  if (m_Controller == nullptr) return;
  float radius, height;
  GetScaledDimensions(&radius, &height);
  m_Controller->setRadius(radius);
  m_Controller->setHeight(height);
}

void CharacterController::SetRadius(float radius) {
  m_Radius = radius;
  ScaleChanged();
}

void CharacterController::SetHeight(float height) {
  m_Height = height;
  ScaleChanged();
}

void CharacterController::SetCenter(const Vector3f& center) {
  m_Center = center;
  if (m_Controller == nullptr) return;
  const Vector3f p = GetComponentTransform().TransformPoint(m_Center);
  m_Controller->setPosition(NxExtendedVec3(p.x, p.y, p.z));
}

void CharacterController::SetStepOffset(float offset) {
  m_StepOffset = offset;
  if (m_Controller != nullptr) m_Controller->setStepOffset(offset);
}

void CharacterController::SetDetectCollisions(bool detect) {
  m_DetectCollisions = detect;
  if (m_Controller != nullptr) m_Controller->setCollision(detect);
}

void CharacterController::TransformChanged(int changeMask) {
  Collider::TransformChanged(changeMask);
  // Tested after the base call, which may recreate the controller when the parent changes.
  if (m_Controller == nullptr) return;
  if (changeMask & kScaleChanged) ScaleChanged();
  if (changeMask & kPositionChanged) {
    const Vector3f p = GetComponentTransform().TransformPoint(m_Center);
    m_Controller->setPosition(NxExtendedVec3(p.x, p.y, p.z));
  }
}

AABB CharacterController::GetBounds() {
  if (GetShape() == nullptr) return Collider::GetBounds();
  Transform& transform = GetComponentTransform();
  const Vector3f s = Abs(transform.GetWorldScaleLossy());
  const float r = std::max(std::fabs(m_Radius * std::max(s.x, std::max(s.y, s.z))), 1e-5f);
  return AABB(transform.TransformPoint(m_Center), Vector3f(r, r, r));
}

int CharacterController::Move(const Vector3f& motion) {
  if (m_Controller == nullptr) return 0;
  const NxExtendedVec3 start = m_Controller->getPosition();
  // Makes the kit drop the surroundings it has cached, so that this move sees shapes that were
  // moved since the last one.
  m_Controller->reportSceneChanged();
  PhysicsManager* manager = GetPhysicsManagerPtr();
  // The layers this object collides with, as a bit mask; without a physics manager it collides
  // with all of them.
  const NxU32 groups =
      manager != nullptr ? manager->GetLayerCollisionMask(GetGameObject().GetLayer()) : ~0u;
  NxU32 flags = 0;
  g_HitReport.hits.clear();
  m_Controller->move(ToNx(motion), groups, m_MinMoveDistance, flags, 1.0f);

  // The old value is saved because Move can be called from a handler of another Move, whose block
  // must stay in force. Both ways out below restore it.
  const bool wasBlocked = Object::IsImmediateDestroyBlocked();
  Object::SetImmediateDestroyBlocked(true);
  std::vector<ControllerHitRecord> hits;
  // A handler may call Move again, which clears the shared list, so the loop runs over a local
  // one.
  hits.swap(g_HitReport.hits);
  for (const ControllerHitRecord& record : hits) {
    void* hitObject = g_HitFactory != nullptr ? g_HitFactory(record) : nullptr;
    MessageData data =
        MessageData::Pointer(hitObject != nullptr ? hitObject : static_cast<const void*>(&record),
                             kMessageControllerHitParameter);
    SendMessage(kOnControllerColliderHit, data);
    // Leaving here keeps the previous collision flags, velocity and Transform position, although
    // the new flags are returned.
    if (m_Controller == nullptr) {
      // A handler switched the controller off: the rest of the move is dropped.
      Object::SetImmediateDestroyBlocked(wasBlocked);
      return static_cast<int>(flags);
    }
  }
  Object::SetImmediateDestroyBlocked(wasBlocked);

  m_CollisionFlags = static_cast<int>(flags);
  // Landing ends the fall; otherwise the speed would go on growing while the controller stands on
  // the ground.
  if ((flags & kCollidedBelow) != 0 && m_FallSpeed < 0.0f) m_FallSpeed = 0.0f;
  const NxExtendedVec3 end = m_Controller->getPosition();
  const Vector3f p0(static_cast<float>(start.x), static_cast<float>(start.y),
                    static_cast<float>(start.z));
  const Vector3f p1(static_cast<float>(end.x), static_cast<float>(end.y),
                    static_cast<float>(end.z));
  const TimeManager* time = GetTimeManagerPtr();
  // Uses the distance really covered, so a blocked move gives a lower speed than was asked for:
  // 0.1 units in a 0.02 s frame are 5 per second.
  m_Velocity = (p1 - p0) * (time != nullptr ? time->GetInvDeltaTime() : 1.0f);
  Transform& transform = GetComponentTransform();
  // The kit's position is that of the capsule's centre. With m_Center (0, 1, 0), no rotation and
  // unit scale, a centre at Y 3 puts the Transform at Y 2.
  const Vector3f offset = transform.TransformPoint(m_Center) - transform.GetPosition();
  transform.SetPositionWithoutNotification(p1 - offset);
  transform.InvalidateCachedMatrices();
  return static_cast<int>(flags);
}

bool CharacterController::SimpleMove(const Vector3f& speed) {
  const TimeManager* time = GetTimeManagerPtr();
  const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
  PhysicsManager* manager = GetPhysicsManagerPtr();
  const float gravity = manager != nullptr ? manager->GetGravity().y : -9.81f;
  // Time enters twice, here for the speed and below for the distance. From rest with dt 0.02 and
  // gravity -9.81, the speed becomes -0.1962 and the step about -0.0039; on the ground this small
  // push keeps the contact below alive.
  m_FallSpeed += dt * gravity;
  Vector3f motion;
  // This answer comes from the previous Move, the one returned at the end from the new Move. The
  // vertical part of speed is ignored in both cases.
  if (IsGrounded()) {
    motion = Vector3f(speed.x, m_FallSpeed, speed.z);
    m_LastHorizontalSpeed = Vector3f(speed.x, 0.0f, speed.z);
  } else {
    motion = Vector3f(m_LastHorizontalSpeed.x, m_FallSpeed, m_LastHorizontalSpeed.z);
  }
  Move(motion * dt);
  return IsGrounded();
}

void CharacterController::UpdateControllers() {
  if (g_Manager.manager == nullptr) return;
  MessageHandler& handler = GetMessageHandler();
  // Setting positions below would otherwise call TransformChanged and push them back into the
  // controllers. The message must be enabled again before returning.
  handler.SetMessageEnabled(kClassID, kOnTransformChanged.messageID, false);
  g_Manager.manager->updateControllers();
  for (auto it = g_Controllers.begin(); it != g_Controllers.end(); ++it) {
    CharacterController& controller = **it;
    if (controller.m_Controller == nullptr) continue;
    const NxExtendedVec3 p = controller.m_Controller->getPosition();
    Transform& transform = controller.GetComponentTransform();
    const Vector3f position(static_cast<float>(p.x), static_cast<float>(p.y),
                            static_cast<float>(p.z));
    // The bracket is the scaled and rotated -m_Center, which leads from the capsule's centre back
    // to the Transform's position.
    transform.SetPosition(
        position + (transform.TransformPoint(-controller.m_Center) - transform.GetPosition()));
  }
  handler.SetMessageEnabled(kClassID, kOnTransformChanged.messageID, true);
}
