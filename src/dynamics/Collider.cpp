/*
 * Gives a component its shape in the physics scene and keeps the two in step. A shape joins the
 * actor of the nearest active Rigidbody on its own object or a parent; without one it gets a
 * static actor to itself, and most methods branch on that difference. Subclasses fill a descriptor
 * in Create and hand it to CreateShape, which sets m_Shape; Cleanup undoes it. A null m_Shape is a
 * normal state, for inactive or disabled colliders and after a failed creation, so code here tests
 * for it before use. Messages about layers, transforms and forced re-creation enter through the
 * handlers below.
 */
#include "dynamics/Collider.h"

#include <cfloat>
#include <cmath>

#include "baseclasses/MessageHandler.h"
#include "core/Logging.h"
#include "dynamics/PhysicMaterial.h"
#include "dynamics/PhysicsConversions.h"
#include "dynamics/PhysicsManager.h"
#include "dynamics/Rigidbody.h"
#include "graphics/Transform.h"
#include "physics/NxPhysicsSDK.h"

namespace {

const char kCouldNotCreateActor[] =
    "Could not create actor. Maybe you are using too many colliders or rigidbodies in your "
    "scene?";

void HandleLayersChanged(Object* receiver, int, MessageData&) {
  auto* collider = static_cast<Collider*>(receiver);
  if (collider->GetShape() != nullptr)
    collider->GetShape()->setGroup(static_cast<NxU16>(collider->GetGameObject().GetLayer()));
}

void HandleForceRecreate(Object* receiver, int, MessageData&) {
  // A disabled collider stays without a shape: only active, enabled ones are re-created.
  static_cast<Collider*>(receiver)->CreateIgnoringRigidbody(nullptr);
}

// The integer is the change mask; the call is virtual, so subclasses refresh their own geometry.
void HandleTransformChanged(Object* receiver, int, MessageData& data) {
  static_cast<Collider*>(receiver)->TransformChanged(data.GetInt());
}

}  // namespace

IMPLEMENT_OBJECT_CLASS(Collider, true)

Collider::Collider(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode) {}

Collider::~Collider() { Collider::Cleanup(); }

void Collider::InitializeClass() {
  RegisterMessageCallback(kClassID, kOnLayersChanged, &HandleLayersChanged);
  RegisterMessageCallback(kClassID, kForceRecreateCollider, &HandleForceRecreate);
  RegisterMessageCallback(kClassID, kOnTransformChanged, &HandleTransformChanged,
                          kMessageIntParameter);
}

Transform& Collider::GetComponentTransform() {
  // The result is dereferenced unchecked: the scene object must exist and have a Transform.
  return *static_cast<Transform*>(GetGameObject().QueryComponentExact(Transform::kClassID));
}

void Collider::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  if (IsActive() && m_Enabled) {
    if (m_Shape != nullptr) {
      // The setters push their value even if it is unchanged, so passing the fields to themselves
      // brings an existing shape up to date with the loaded data.
      SetMaterial(m_Material);
      SetIsTrigger(m_IsTrigger);
    }
    CreateIfNeeded();
  } else {
    Cleanup();
  }
}

void Collider::Deactivate(int mode) {
  Cleanup();
  Super::Deactivate(mode);
}

// Starts at the collider's own object and climbs. The ignored body is passed over like an inactive
// one, so the result is the next body further up, or null for a static collider.
Rigidbody* Collider::FindNewAttachedRigidbody(Rigidbody* ignore) {
  Korva::GameObject* gameObject = GetGameObjectPtr();
  if (gameObject == nullptr) return nullptr;
  for (Transform* transform = &GetComponentTransform(); transform != nullptr;
       transform = transform->GetParent()) {
    Korva::GameObject* owner = transform->GetGameObjectPtr();
    if (owner == nullptr) continue;
    Rigidbody* body = owner->QueryComponent<Rigidbody>();
    if (body != nullptr && owner->IsActive() && body != ignore) return body;
  }
  return nullptr;
}

Rigidbody* Collider::GetAttachedRigidbody() const {
  if (m_Shape == nullptr || !m_Shape->getActor().isDynamic()) return nullptr;
  return static_cast<Rigidbody*>(m_Shape->getActor().userData);
}

UInt16 Collider::GetMaterialIndex() {
  // Without a material the index is 0, the kit's default material.
  PhysicMaterial* material = m_Material;
  // A material without its kit material yet gives 0xFFFF, which the kit refuses.
  return material != nullptr ? static_cast<UInt16>(material->GetMaterialIndex()) : 0;
}

PhysicMaterial* Collider::GetMaterial() { return m_Material; }

void Collider::CreateShape(NxShapeDesc& desc, bool setMaterial, Rigidbody* ignore) {
  NxScene* scene = GetDynamicsScene();
  if (scene == nullptr) return;
  if (m_IsTrigger) {
    desc.shapeFlags |= NX_TRIGGER_ENABLE;
    if (!GetPhysicsManager().GetRaycastsHitTriggers()) desc.shapeFlags |= NX_SF_DISABLE_RAYCASTING;
  }
  Rigidbody* body = FindNewAttachedRigidbody(ignore);
  desc.userData = this;
  if (setMaterial) desc.materialIndex = GetMaterialIndex();
  desc.group = static_cast<NxU16>(GetGameObject().GetLayer());
  // Checked before any actor or skeleton is made, so an early return leaves nothing to release.
  if (!desc.isValid()) {
    LogError(
        "This collider has some illegal parameters. Choose 'Reset' in the component popup menu "
        "to fix it.",
        GetInstanceID());
    return;
  }
  if (body == nullptr) {
    // This actor holds just the one shape, which is why Cleanup may release the whole actor. It is
    // created without a pose; UpdateStaticActorPose places it afterwards.
    NxActorDesc actorDesc;
    actorDesc.shapes.push_back(&desc);
    actorDesc.userData = nullptr;
    NxActor* actor = scene->createActor(actorDesc);
    if (actor == nullptr || actor->getNbShapes() == 0) {
      LogError(kCouldNotCreateActor, GetInstanceID());
      return;
    }
    m_Shape = actor->getShapes()[0];
    UpdateStaticActorPose();
    Korva::GameObject& gameObject = GetGameObject();
    // The message mask decides the actor's group, and a new actor needs it set once here; later
    // changes arrive through SupportedMessagesDidChange.
    UInt32 mask = gameObject.GetSupportedMessages();
    if (mask == Korva::kSupportsAllMessages) mask = gameObject.CalculateSupportedMessages();
    SupportedMessagesDidChange(mask);
    return;
  }
  // For continuous collision detection the shape carries a skeleton built at half size. Subclasses
  // that return null simply go without.
  if (body->GetCollisionDetectionMode() != 0) {
    if (body->GetCollisionDetectionMode() == 2) desc.shapeFlags |= NX_SF_DYNAMIC_DYNAMIC_CCD;
    desc.ccdSkeleton = CreateCCDSkeleton(0.5f);
  }
  // Called before GetActor, since the shape is attached to the body's actor.
  body->Create(true);
  NxActor* actor = body->GetActor();
  Matrix4x4f localPose;
  if (actor == nullptr) {
    LogError(kCouldNotCreateActor, GetInstanceID());
  } else if (ComputeLocalPose(GetComponentTransform(), body->GetComponentTransform(), localPose)) {
    desc.localPose = ToNxPose(localPose);
    m_Shape = actor->createShape(desc);
  }
  if (m_Shape == nullptr) {
    // Nothing carries the skeleton made for the shape that was not created.
    if (desc.ccdSkeleton != nullptr) GetPhysicsSDK()->releaseCCDSkeleton(*desc.ccdSkeleton);
    return;
  }
  // A density of 0 with the present mass keeps the total and spreads it anew over the shapes,
  // which updates the centre of mass and inertia. Triggers must not weigh in.
  if (!m_IsTrigger) actor->updateMassFromShapes(0.0f, actor->getMass());
}

void Collider::Cleanup() {
  if (m_Shape == nullptr) return;
  NxShape* shape = m_Shape;
  // Cleared before the release, so that anything reached from here on already sees a collider
  // without a shape.
  m_Shape = nullptr;
  // Read while the shape still exists, but released after it, since the shape uses the skeleton.
  NxCCDSkeleton* skeleton = shape->getCCDSkeleton();
  NxActor& actor = shape->getActor();
  // A dynamic actor with userData belongs to a Rigidbody and may carry other colliders' shapes, so
  // only this shape is taken off it. Any other actor goes as a whole.
  if (actor.isDynamic() && actor.userData != nullptr)
    actor.releaseShape(*shape);
  else
    actor.getScene().releaseActor(actor);
  if (skeleton != nullptr && GetPhysicsSDK() != nullptr)
    GetPhysicsSDK()->releaseCCDSkeleton(*skeleton);
  if (PhysicsManager* physics = GetPhysicsManagerPtr()) physics->ForgetComponent(this);
}

void Collider::SupportedMessagesDidChange(UInt32 mask) {
  if (m_Shape == nullptr || m_Shape->getActor().isDynamic()) return;
  // Stay is tested first, so an object that handles both kinds of message gets group 2. Dynamic
  // actors are left alone here.
  const NxU16 group = (mask & Korva::kSupportsCollisionStay)        ? 2
                      : (mask & Korva::kSupportsCollisionEnterExit) ? 1
                                                                    : 0;
  m_Shape->getActor().setGroup(group);
}

void Collider::TransformChanged(int changeMask) {
  if (m_Shape == nullptr || (changeMask & kParentChanged) == 0) return;
  // Compares the body the shape hangs on with the one a fresh search finds. If they differ, the
  // shape has to be built again on the other actor.
  if (GetAttachedRigidbody() != FindNewAttachedRigidbody(nullptr)) ReCreate();
}

bool Collider::CheckLocalPose(const Matrix4x4f& pose) {
  // Looks at the upper three rows and the last element; the other three elements of the bottom row
  // are not examined.
  bool finite = std::isfinite(pose.Get(3, 3));
  for (int r = 0; r < 3 && finite; ++r)
    for (int c = 0; c < 4 && finite; ++c) finite = std::isfinite(pose.Get(r, c));
  if (!finite) LogError("Invalid parameter because it was infinity or nan.");
  return finite;
}

bool Collider::ComputeLocalPose(Transform& collider, Transform& body, Matrix4x4f& out) {
  if (&collider == &body) {
    out.SetIdentity();
    return true;
  }
  Vector3f position;
  Quaternionf rotation;
  collider.GetPositionAndRotation(position, rotation);
  Matrix4x4f world;
  world.SetTR(position, rotation);
  // The body's matrix is taken without scale, because kit poses hold just rotation and
  // translation. Scale belongs in the shape's dimensions.
  MultiplyAffineMatrices(body.GetWorldToLocalMatrixNoScale(), world, out);
  return CheckLocalPose(out);
}

bool Collider::ComputeLocalPoseWithCenter(Transform& collider, Transform& body,
                                          const Vector3f& center, Matrix4x4f& out) {
  Matrix4x4f world;
  // TransformPoint applies the scale to the centre: a centre of (1, 0, 0) under scale 2 lies two
  // units from the Transform's position.
  world.SetTR(collider.TransformPoint(center), collider.GetRotation());
  MultiplyAffineMatrices(body.GetWorldToLocalMatrixNoScale(), world, out);
  return CheckLocalPose(out);
}

void Collider::UpdateStaticActorPose() {
  if (m_Shape == nullptr) return;
  Transform& transform = GetComponentTransform();
  const NxMat34 pose = ToNxPose(transform.GetPosition(), transform.GetRotation());
  // A pose that is not finite is reported and dropped, and the shape stays where it was.
  if (!pose.isFinite()) {
    LogError("Invalid parameter because it was infinity or nan.", GetInstanceID());
    return;
  }
  m_Shape->setGlobalPose(pose);
}

void Collider::UpdateStaticActorPoseWithCenter(const Vector3f& center) {
  if (m_Shape == nullptr) return;
  Transform& transform = GetComponentTransform();
  const NxMat34 pose = ToNxPose(transform.TransformPoint(center), transform.GetRotation());
  if (!pose.isFinite()) {
    LogError("Invalid parameter because it was infinity or nan.", GetInstanceID());
    return;
  }
  m_Shape->setGlobalPose(pose);
}

NxCCDSkeleton* Collider::CreateCCDSkeleton(float) { return nullptr; }

void Collider::SetIsTrigger(bool trigger) {
  m_IsTrigger = trigger;
  if (m_Shape == nullptr) return;
  m_Shape->setFlag(NX_TRIGGER_ENABLE, trigger);
  // Ray casts are turned off just for triggers, and only if the physics manager says that rays
  // pass through them. Turning the trigger off clears both flags.
  m_Shape->setFlag(NX_SF_DISABLE_RAYCASTING,
                   trigger && !GetPhysicsManager().GetRaycastsHitTriggers());
  UpdateAttachedRigidbodyMass();
}

void Collider::SetMaterial(PhysicMaterial* material) {
  if (PPtr<PhysicMaterial>(material) != m_Material) m_Material = material;
  if (m_Shape != nullptr) m_Shape->setMaterial(GetMaterialIndex());
}

void Collider::SetEnabled(bool enabled) {
  if (enabled == m_Enabled) return;
  m_Enabled = enabled;
  // Both directions share this path: after disabling, CreateIfNeeded sees m_Enabled false and
  // creates nothing.
  Cleanup();
  CreateIfNeeded();
}

void Collider::CreateIfNeeded() {
  if (m_Shape == nullptr && IsActive() && m_Enabled) Create(nullptr);
}

void Collider::CreateIgnoringRigidbody(Rigidbody* ignore) {
  // Unlike CreateIfNeeded this does not stop at an existing shape, so Create has to release the
  // old one itself.
  if (IsActive() && m_Enabled) Create(ignore);
}

void Collider::ReCreate() {
  // A collider without a shape stays without one, so this never brings a disabled collider back.
  if (m_Shape == nullptr) return;
  Cleanup();
  Create(nullptr);
}

void Collider::UpdateAttachedRigidbodyMass() {
  if (Rigidbody* body = GetAttachedRigidbody()) body->UpdateMassFromShapes();
}

AABB Collider::GetBounds() {
  if (m_Shape == nullptr) return AABB(GetComponentTransform().GetPosition(), Vector3f::kZero);
  NxBounds3 bounds;
  m_Shape->getWorldBounds(bounds);
  const Vector3f min = FromNx(bounds.min), max = FromNx(bounds.max);
  return AABB((min + max) * 0.5f, (max - min) * 0.5f);
}

Vector3f Collider::ClosestPointOnBounds(const Vector3f& position, float* squaredDistance) {
  Vector3f point;
  if (m_Shape != nullptr) {
    const AABB bounds = GetBounds();
    // Clamps each coordinate to the box. For a box from 0 to 1, (3, 0.5, 0.5) gives (1, 0.5, 0.5)
    // and a squared distance of 4; a point inside gives itself and 0.
    point = Min(Max(position, bounds.GetMin()), bounds.GetMax());
  } else {
    point = GetComponentTransform().GetPosition();
  }
  if (squaredDistance != nullptr) *squaredDistance = SqrMagnitude(point - position);
  return point;
}

bool Collider::Raycast(const Vector3f& origin, const Vector3f& direction, float distance,
                       RaycastHit* hit) {
  // An infinite length is replaced by the largest finite float before it reaches the kit.
  if (std::isinf(distance)) distance = FLT_MAX;
  if (m_Shape == nullptr) return false;
  NxRay ray;
  ray.orig = ToNx(origin);
  ray.dir = ToNx(direction);
  NxRaycastHit kitHit;
  // The mask admits all groups. On a miss *hit keeps its old contents.
  if (!m_Shape->raycast(ray, distance, 0xFFFFFFFFu, kitHit, false)) return false;
  if (hit != nullptr) *hit = ToRaycastHit(kitHit);
  return true;
}

void Collider::UpdateShapeAfterTransformChange(int changeMask) {
  if (m_Shape != nullptr) {
    // On a body the shape needs a pose relative to it; a static collider's actor is moved in world
    // space. If the relative pose is not finite, the old one stays.
    if (Rigidbody* body = GetAttachedRigidbody()) {
      Matrix4x4f pose;
      if (ComputeLocalPose(GetComponentTransform(), body->GetComponentTransform(), pose))
        m_Shape->setLocalPose(ToNxPose(pose));
      // A collider on another object than its body can shift against it and so change the mass
      // distribution. On the body's own object this is refreshed only if one of the tested bits is
      // set.
      if (body->GetGameObjectPtr() != GetGameObjectPtr() ||
          (static_cast<UInt32>(changeMask) & 0x80000008u) != 0)
        UpdateAttachedRigidbodyMass();
    } else {
      UpdateStaticActorPose();
    }
  }
  // Poses carry no scale, so a scale change must also resize the shape.
  if ((changeMask & kScaleChanged) != 0 && m_Shape != nullptr) ScaleChanged();
}

bool Collider::CalculateLocalBounds(AABB* bounds) {
  PhysicsServices& services = GetPhysicsServices();
  // Returns false if no such service is installed, and the ResetWithContext methods then use their
  // default sizes.
  return services.calculateLocalAABB != nullptr &&
         services.calculateLocalAABB(GetGameObject(), bounds);
}
