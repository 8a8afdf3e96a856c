/*
 * Builds an actor's Bullet objects from its description and keeps them in step with later changes.
 * An actor has one main object, a rigid body or a plain collision object, that carries its solid
 * shapes, while each trigger shape gets a follower object of its own. RebuildCollision is the
 * centre of it: changes to the shapes or the mass frame go through it, and it takes the object out
 * of the world and puts it back. Bullet places a body at its mass frame, so poses are converted
 * with m_Frame in both directions. ApplyMassProperties and ApplyFactors then derive Bullet's
 * settings from the values the actor keeps.
 */
#include "physics/NxActor.h"

#include <algorithm>

#include "physics/BulletGlue.h"

using namespace physics_detail;

namespace {

// The collision shape of an actor without solid shapes: a point, never paired.
btEmptyShape& EmptyShape() {
  // One instance serves every actor without solid shapes, so no actor may delete it.
  static btEmptyShape shape;
  return shape;
}

// For damping 0.5, b is 1 - 0.607 = 0.393; after two seconds a velocity is down to 0.607 * 0.607 =
// 0.368 of its start, which is exp(-1).
NxReal BackEndDamping(NxReal damping) {
  // The back end scales velocities by (1 - b)^dt; exp(-d dt) needs b = 1 - exp(-d), which stays
  // below 1 for any finite damping.
  return damping <= 0 ? 0.0f : 1.0f - std::exp(-damping);
}

}  // namespace

// ---- descriptors
// ----------------------------------------------------------------------------------

bool NxBodyDesc::isValid() const {
  // A mass of 0 passes and means "not given". Negative sleep velocities and a negative
  // maxAngularVelocity pass too, since they select the SDK's defaults.
  return massLocalPose.isFinite() && massSpaceInertia.isFinite() && massSpaceInertia.x >= 0 &&
         massSpaceInertia.y >= 0 && massSpaceInertia.z >= 0 && std::isfinite(mass) && mass >= 0 &&
         linearVelocity.isFinite() && angularVelocity.isFinite() && std::isfinite(wakeUpCounter) &&
         wakeUpCounter >= 0 && std::isfinite(linearDamping) && linearDamping >= 0 &&
         std::isfinite(angularDamping) && angularDamping >= 0 &&
         std::isfinite(maxAngularVelocity) && std::isfinite(CCDMotionThreshold) &&
         CCDMotionThreshold >= 0 && std::isfinite(sleepLinearVelocity) &&
         std::isfinite(sleepAngularVelocity) && solverIterationCount >= 1 &&
         solverIterationCount <= 255;
}

bool NxActorDesc::isValid() const {
  if (!globalPose.isFinite() || !std::isfinite(density) || density < 0) return false;
  for (const NxShapeDesc* shape : shapes)
    if (!shape || !shape->isValid()) return false;
  if (body) {
    if (!body->isValid()) return false;
    // A body needs its mass from somewhere: given, or from the shapes with a density.
    if (body->mass <= 0 && (density <= 0 || shapes.empty())) return false;
    // One positive component is enough to count as a given tensor, the same test Init makes.
    const bool inertiaGiven = body->massSpaceInertia.x > 0 || body->massSpaceInertia.y > 0 ||
                              body->massSpaceInertia.z > 0;
    // A mass alone does not fix the inertia; without shapes there is nothing to derive it from.
    if (body->mass > 0 && !inertiaGiven && shapes.empty()) return false;
  }
  return true;
}

// ---- creation and release ---------------------------------------------------------------------

bool NxActor::Init(NxScene& scene, const NxActorDesc& desc) {
  // Set before anything can fail: shape creation, RebuildCollision and the destructor all reach
  // the world through the scene.
  m_Scene = &scene;
  m_Pose = desc.globalPose;
  m_Group = desc.group;
  userData = desc.userData;
  NxPhysicsSDK& sdk = scene.getPhysicsSDK();
  if (desc.body) {
    const NxBodyDesc& body = *desc.body;
    // Mass 1 and the empty shape are placeholders; RebuildCollision below sets the real shape and
    // mass properties.
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &EmptyShape());
    m_Body = new (AllocateKitObject(kPoolBodies, sizeof(btRigidBody))) btRigidBody(info);
    m_Object = m_Body;
    m_BodyFlags = body.flags;
    // The 1 holds only until updateMassFromShapes replaces it below or Init fails.
    m_MassValue = body.mass > 0 ? body.mass : 1.0f;
    m_Inertia = body.massSpaceInertia;
    m_MassLocalPose = body.massLocalPose;
    m_MaxAngularVelocity = body.maxAngularVelocity;
    m_CCDMotionThreshold = body.CCDMotionThreshold;
    m_SolverIterations = body.solverIterationCount;
    m_LinearDamping = body.linearDamping;
    m_AngularDamping = body.angularDamping;
    // The SDK parameter holds a squared velocity, hence the root; a negative value in the
    // description selects it.
    m_SleepLinear = body.sleepLinearVelocity >= 0
                        ? body.sleepLinearVelocity
                        : std::sqrt(sdk.getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED));
    m_SleepAngular = body.sleepAngularVelocity >= 0
                         ? body.sleepAngularVelocity
                         : std::sqrt(sdk.getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED));
    m_Body->setSleepingThresholds(m_SleepLinear, m_SleepAngular);
    m_Body->setDamping(BackEndDamping(m_LinearDamping), BackEndDamping(m_AngularDamping));
    if (IsKinematic())
      m_Body->setCollisionFlags(m_Body->getCollisionFlags() |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
    // The scene is told the old and the new count, with 0 standing for no body; the destructor
    // reports the reverse.
    scene.OnSolverIterationsChanged(0, m_SolverIterations);
  } else {
    // m_Body stays null for a static actor, which is how the other methods recognise one.
    m_Object = new (AllocateKitObject(kPoolObjects, sizeof(btCollisionObject))) btCollisionObject();
  }
  m_Object->setUserPointer(this);
  // The index tells ActorOf and TriggerOf what type the user pointer has, so the two must be set
  // together.
  m_Object->setUserIndex(kObjectActor);
  // Without this flag Bullet would not call the contact-added callback for contacts of this
  // object.
  m_Object->setCollisionFlags(m_Object->getCollisionFlags() |
                              btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  // On failure the shapes already made stay in m_Shapes, where the destructor releases them.
  for (const NxShapeDesc* shapeDesc : desc.shapes)
    if (!CreateShapeInternal(*shapeDesc, true)) return false;

  if (m_Body) {
    const NxBodyDesc& body = *desc.body;
    const bool inertiaGiven = m_Inertia.x > 0 || m_Inertia.y > 0 || m_Inertia.z > 0;
    if (body.mass <= 0 || !inertiaGiven) {
      // With a mass given, density goes in as 0 and the shapes only set how that mass is
      // distributed. Without one, the density decides the mass, and the computed tensor and mass
      // frame replace those of the description.
      if (!updateMassFromShapes(body.mass > 0 ? 0.0f : desc.density, body.mass)) {
        sdk.Report(NXE_INVALID_PARAMETER, "createActor: the shapes give the body no mass", __FILE__,
                   __LINE__);
        return false;
      }
    }
  }
  // Must follow the mass computation, because a body's m_Frame is copied from m_MassLocalPose
  // here.
  RebuildCollision();
  if (m_Body) {
    ApplyFactors();
    m_Body->setLinearVelocity(ToBt(desc.body->linearVelocity));
    m_Body->setAngularVelocity(ToBt(desc.body->angularVelocity));
    if (!IsKinematic()) {
      // putToSleep also clears the velocities set just above, so a counter of 0 starts the body at
      // rest whatever velocities it was given.
      if (desc.body->wakeUpCounter <= 0)
        putToSleep();
      else
        wakeUp(desc.body->wakeUpCounter);
    }
  }
  return true;
}

void* NxActor::operator new(size_t size) { return AllocateKitObject(kPoolActors, size); }

NxActor::~NxActor() {
  // The world holds plain pointers to its objects and their shapes, so the main object and the
  // followers leave it before anything they use is deleted.
  RemoveFromWorld();
  for (NxShape* shape : m_Shapes) {
    if (shape->m_Follower) {
      m_Scene->m_World->world.removeCollisionObject(shape->m_Follower);
      delete shape->m_Follower;
      --m_Scene->m_TriggerShapes;
    }
    m_Scene->UnregisterShape(shape);
    delete shape;
  }
  delete m_Compound;
  // The object is deleted through its base pointer, which works for a rigid body because
  // btCollisionObject's destructor is virtual. Below, m_Body is only tested against null and not
  // followed.
  delete m_Object;
  if (m_Body) m_Scene->OnSolverIterationsChanged(m_SolverIterations, 0);
}

// Returns null when the description is refused. The body keeps its mass and inertia; call
// updateMassFromShapes for the new shape to count.
NxShape* NxActor::createShape(const NxShapeDesc& desc) {
  NxShape* shape = CreateShapeInternal(desc, true);
  if (shape) RebuildCollision();
  return shape;
}

// Makes and registers the shape but leaves the actor's Bullet object alone: the caller must run
// RebuildCollision afterwards. Init uses this to add several shapes and rebuild once.
NxShape* NxActor::CreateShapeInternal(const NxShapeDesc& desc, bool report) {
  NxPhysicsSDK& sdk = m_Scene->getPhysicsSDK();
  if (!desc.isValid()) {
    if (report)
      sdk.Report(NXE_INVALID_PARAMETER, "createShape: invalid shape description", __FILE__,
                 __LINE__);
    return nullptr;
  }
  const bool meshLike = desc.type == NX_SHAPE_MESH || desc.type == NX_SHAPE_HEIGHTFIELD;
  if (meshLike && m_Body && !IsKinematic()) {
    // A triangle surface has no volume to give a simulated body mass and inertia.
    if (report)
      sdk.Report(NXE_INVALID_OPERATION,
                 "createShape: triangle meshes and height fields need a static or kinematic actor",
                 __FILE__, __LINE__);
    return nullptr;
  }
  NxShape* shape = new NxShape();
  shape->m_Type = desc.type;
  shape->m_Actor = this;
  shape->m_LocalPose = desc.localPose;
  shape->m_Flags = desc.shapeFlags;
  shape->m_Group = desc.group;
  shape->m_Material = desc.materialIndex;
  shape->m_Density = desc.density;
  shape->m_Mass = desc.mass;
  shape->m_SkinWidth = desc.skinWidth;
  shape->userData = desc.userData;
  if (desc.ccdSkeleton) {
    shape->m_Skeleton = desc.ccdSkeleton;
    ++desc.ccdSkeleton->m_References;
  }
  // The casts rely on desc.type matching the real description class; a wrong type would read
  // fields of another class.
  switch (desc.type) {
    case NX_SHAPE_SPHERE:
      shape->m_Radius = static_cast<const NxSphereShapeDesc&>(desc).radius;
      break;
    case NX_SHAPE_BOX:
      shape->m_Dimensions = static_cast<const NxBoxShapeDesc&>(desc).dimensions;
      break;
    case NX_SHAPE_CAPSULE:
      shape->m_Radius = static_cast<const NxCapsuleShapeDesc&>(desc).radius;
      shape->m_Height = static_cast<const NxCapsuleShapeDesc&>(desc).height;
      break;
    case NX_SHAPE_CONVEX: {
      const auto& d = static_cast<const NxConvexShapeDesc&>(desc);
      shape->m_Convex = d.meshData;
      shape->m_MeshFlags = d.meshFlags;
      ++d.meshData->m_References;
      break;
    }
    case NX_SHAPE_MESH: {
      const auto& d = static_cast<const NxTriangleMeshShapeDesc&>(desc);
      shape->m_Mesh = d.meshData;
      shape->m_MeshFlags = d.meshFlags;
      ++d.meshData->m_References;
      break;
    }
    case NX_SHAPE_HEIGHTFIELD: {
      const auto& d = static_cast<const NxHeightFieldShapeDesc&>(desc);
      shape->m_HeightField = d.heightField;
      shape->m_HeightScale = d.heightScale;
      shape->m_RowScale = d.rowScale;
      shape->m_ColumnScale = d.columnScale;
      shape->m_HoleMaterial = d.holeMaterial;
      shape->m_MeshFlags = d.meshFlags;
      ++d.heightField->m_References;
      break;
    }
    default:
      if (report)
        sdk.Report(NXE_INVALID_PARAMETER, "createShape: unsupported shape type", __FILE__,
                   __LINE__);
      delete shape;
      return nullptr;
  }
  // Needs the geometry fields filled in above. Registration then gives the id by which contacts
  // name the shape.
  shape->RebuildCollisionShape();
  shape->m_Id = m_Scene->RegisterShape(shape);
  m_Shapes.push_back(shape);
  return shape;
}

// Ignores a shape that belongs to another actor. The caller's reference is dead once this returns
// for one of its own.
void NxActor::releaseShape(NxShape& shape) {
  auto it = std::find(m_Shapes.begin(), m_Shapes.end(), &shape);
  if (it == m_Shapes.end()) return;
  m_Shapes.erase(it);
  if (shape.m_Follower) {
    m_Scene->m_World->world.removeCollisionObject(shape.m_Follower);
    delete shape.m_Follower;
    shape.m_Follower = nullptr;
    --m_Scene->m_TriggerShapes;
  }
  // The shape is already out of m_Shapes, so this detaches its collision shape from the actor's
  // object before the shape is deleted.
  RebuildCollision();
  m_Scene->UnregisterShape(&shape);
  delete &shape;
}

// ---- back-end bookkeeping ---------------------------------------------------------------------

void NxActor::AddToWorld() {
  // A repeated call does nothing, which lets the rebuild and the kinematic switch call it freely.
  if (m_InWorld) return;
  btDiscreteDynamicsWorld& world = m_Scene->m_World->world;
  if (m_Body) {
    // The broad phase filters by the proxies' group and mask: the groups of the solid shapes
    // and the groups they collide with.
    world.addRigidBody(m_Body, int(m_ShapeGroups), int(m_CollidesWith));
    // Keeps Bullet from putting the kinematic body to sleep, whatever its velocity.
    if (IsKinematic())
      m_Body->forceActivationState(DISABLE_DEACTIVATION);
    else if (m_BodyFlags & NX_BF_DISABLE_GRAVITY)
      m_Body->setGravity(btVector3(0, 0, 0));
  } else {
    // A static actor without solid shapes has nothing to collide or be hit with.
    if (m_ShapeGroups == 0) return;
    world.addCollisionObject(m_Object, int(m_ShapeGroups), int(m_CollidesWith));
  }
  m_InWorld = true;
}

void NxActor::RemoveFromWorld() {
  if (!m_InWorld) return;
  btDiscreteDynamicsWorld& world = m_Scene->m_World->world;
  if (m_Body)
    world.removeRigidBody(m_Body);
  else
    world.removeCollisionObject(m_Object);
  m_InWorld = false;
}

// Gathers the solid shapes into the actor's collision shape, recomputes groups, frame and mass
// properties, and re-creates the world entries. The actor's pose is the same before and after.
void NxActor::RebuildCollision() {
  if (!m_Object) return;
  // Read before m_Frame changes: getGlobalPose undoes the frame the Bullet body was last placed
  // with, and a new one would shift the actor.
  const NxMat34 pose = m_InWorld ? getGlobalPose() : m_Pose;
  const NxU32* groupMatrix = m_Scene->m_GroupCollision;
  std::vector<NxShape*> solid;
  // Unions over the solid shapes: groups 0 and 3 give 1 | 8 = 9. A group must be below 32 for the
  // shift.
  m_ShapeGroups = 0;
  m_CollidesWith = 0;
  for (NxShape* shape : m_Shapes)
    if (shape->IsSolid()) {
      solid.push_back(shape);
      m_ShapeGroups |= 1u << shape->m_Group;
      m_CollidesWith |= groupMatrix[shape->m_Group];
    }
  // Bullet takes a body's origin as its centre of mass and its axes as the principal axes, so the
  // frame is the mass pose. A static actor is free to choose: with one solid shape it takes that
  // shape's frame, which spares it a compound.
  if (m_Body)
    m_Frame = m_MassLocalPose;
  else
    m_Frame = solid.size() == 1 ? Multiply(solid[0]->m_LocalPose, solid[0]->m_Offset) : NxMat34();
  const NxMat34 inverseFrame = Inverse(m_Frame);
  // Each shape's pose seen from m_Frame, so that frame times child gives its place in the actor.
  for (NxShape* shape : solid)
    shape->m_ChildTransform = Multiply(inverseFrame, Multiply(shape->m_LocalPose, shape->m_Offset));

  // Bullet reads the groups and the bounds when an object is added, so the changes need a removal
  // and a new entry.
  RemoveFromWorld();
  // A box that is an object's whole shape uses the scene's shared equal box; compound children
  // keep their own, which name their kit shape.
  SceneWorld& sceneWorld = *m_Scene->m_World;
  auto setWhole = [&](NxShape* shape, bool whole) {
    // The next box is acquired before the old one is released, so a shape that keeps an equal box
    // does not drop its last use in between. With null, NxShapeAccess::Whole falls back to the
    // shape's own.
    SharedBox* next = whole ? sceneWorld.AcquireBox(*shape) : nullptr;
    sceneWorld.ReleaseBox(shape->m_Shared);
    shape->m_Shared = next;
  };
  // Kept until the object points to its new shape, then deleted below.
  btCompoundShape* oldCompound = m_Compound;
  m_Compound = nullptr;
  m_WholeShape = nullptr;
  if (solid.empty()) {
    m_Object->setCollisionShape(&EmptyShape());
  } else if (solid.size() == 1 && IsIdentity(solid[0]->m_ChildTransform, 1e-5f)) {
    // Rounds the near-identity to an exact one, matching the object, which now has the shape at
    // its origin. A box whose body has its mass centre at (0, 0.5, 0) fails the test with a child
    // at (0, -0.5, 0) and goes into a compound.
    solid[0]->m_ChildTransform = NxMat34();
    setWhole(solid[0], true);
    m_WholeShape = solid[0];
    m_Object->setCollisionShape(NxShapeAccess::Whole(*solid[0]));
  } else {
    // The first argument turns on Bullet's bounding tree over the children, here from nine shapes
    // up.
    m_Compound = new btCompoundShape(solid.size() > 8, int(solid.size()));
    for (NxShape* shape : solid) {
      setWhole(shape, false);
      m_Compound->addChildShape(ToBt(shape->m_ChildTransform), shape->m_Bullet);
    }
    m_Object->setCollisionShape(m_Compound);
  }
  delete oldCompound;
  // Null for a compound or an empty actor, which marks the object as having no single shape to
  // read.
  NameWholeShape(m_Object, m_WholeShape);
  const btTransform world = ToBt(pose) * ToBt(m_Frame);
  m_Pose = pose;
  if (m_Body) {
    // Comes before ApplyMassProperties, whose updateInertiaTensor turns the inertia by the body's
    // present orientation.
    m_Body->setCenterOfMassTransform(world);
    ApplyMassProperties();
  } else {
    m_Object->setWorldTransform(world);
  }
  AddToWorld();

  // Trigger shapes get collision objects of their own.
  btDiscreteDynamicsWorld& backEnd = m_Scene->m_World->world;
  // The counts differ exactly when some shape is a trigger.
  m_HasFollowers = m_Shapes.size() != solid.size();
  for (NxShape* shape : m_Shapes) {
    if (shape->IsSolid()) {
      // A shape that was a trigger and is now solid gives up its follower, since the main object
      // carries it.
      if (shape->m_Follower) {
        backEnd.removeCollisionObject(shape->m_Follower);
        delete shape->m_Follower;
        shape->m_Follower = nullptr;
        --m_Scene->m_TriggerShapes;
      }
      continue;
    }
    // An existing follower is reused, but taken out first so that adding it below picks up its
    // current group and shape.
    if (shape->m_Follower)
      backEnd.removeCollisionObject(shape->m_Follower);
    else {
      shape->m_Follower =
          new (AllocateKitObject(kPoolObjects, sizeof(btCollisionObject))) btCollisionObject();
      ++m_Scene->m_TriggerShapes;
    }
    btCollisionObject* follower = shape->m_Follower;
    setWhole(shape, true);
    follower->setCollisionShape(NxShapeAccess::Whole(*shape));
    NameWholeShape(follower, shape);
    follower->setUserPointer(shape);
    follower->setUserIndex(kObjectTrigger);
    // Contacts with a trigger are found but push nothing. Only a static actor's follower is marked
    // static, as a body can carry its followers along.
    follower->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
                                (m_Body ? 0 : btCollisionObject::CF_STATIC_OBJECT));
    follower->forceActivationState(DISABLE_DEACTIVATION);
    // Uses the actor pose without m_Frame: a follower sits at its shape, not at the mass centre.
    follower->setWorldTransform(
        ToBt(Multiply(pose, Multiply(shape->m_LocalPose, shape->m_Offset))));
    backEnd.addCollisionObject(follower, int(1u << shape->m_Group),
                               int(groupMatrix[shape->m_Group]));
  }
}

// Bullet knows nothing of the link between a follower and its actor, so this has to run whenever
// the actor has moved.
void NxActor::UpdateFollowers() {
  for (NxShape* shape : m_Shapes)
    if (shape->m_Follower) {
      const NxMat34 pose = getGlobalPose();
      shape->m_Follower->setWorldTransform(
          ToBt(Multiply(pose, Multiply(shape->m_LocalPose, shape->m_Offset))));
    }
}

void NxActor::ApplyMassProperties() {
  if (!m_Body) return;
  if (IsKinematic()) {
    // Mass 0 makes Bullet treat the body as immovable by forces. m_MassValue and m_Inertia keep
    // the real values for when it becomes dynamic again.
    m_Body->setMassProps(0, btVector3(0, 0, 0));
  } else {
    // Bullet reads a zero inertia component as infinite, so the body does not turn about that axis
    // under torques.
    m_Body->setMassProps(m_MassValue, ToBt(m_Inertia));
  }
  m_Body->updateInertiaTensor();
  // The back end's own flag keeps world gravity changes off bodies without gravity.
  const bool noGravity = (m_BodyFlags & NX_BF_DISABLE_GRAVITY) != 0;
  m_Body->setFlags(noGravity ? (m_Body->getFlags() | BT_DISABLE_WORLD_GRAVITY)
                             : (m_Body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY));
  // Must follow setMassProps, because Bullet stores gravity as a force computed from the current
  // mass.
  m_Body->setGravity(noGravity ? btVector3(0, 0, 0) : ToBt(m_Scene->m_Gravity));
  // Continuous collision: a swept sphere inside the body's skeletons, when the SDK has it on.
  NxReal radius = 0;
  if (m_Scene->getPhysicsSDK().getParameter(NX_CONTINUOUS_CD) >= 1.0f) {
    for (NxShape* shape : m_Shapes)
      if (shape->m_Skeleton && shape->IsSolid()) {
        const NxReal r = shape->m_Skeleton->getInnerRadius();
        // The smallest radius wins, with 0 meaning none found yet: 0.5 and 0.2 give 0.2.
        radius = radius == 0 ? r : std::min(radius, r);
      }
  }
  // An unset threshold takes the radius itself. Without a skeleton both values are 0, which turns
  // Bullet's swept test off.
  const NxReal threshold =
      radius > 0 ? (m_CCDMotionThreshold > 0 ? m_CCDMotionThreshold : radius) : 0;
  m_Body->setCcdMotionThreshold(threshold);
  m_Body->setCcdSweptSphereRadius(radius);
}

void NxActor::ApplyFactors() {
  if (!m_Body) return;
  const NxU32 f = m_BodyFlags;
  // A factor of 0 cancels forces and impulses along that world axis; 1 leaves them whole.
  m_Body->setLinearFactor(btVector3(f & NX_BF_FROZEN_POS_X ? 0 : 1, f & NX_BF_FROZEN_POS_Y ? 0 : 1,
                                    f & NX_BF_FROZEN_POS_Z ? 0 : 1));
  m_Body->setAngularFactor(btVector3(f & NX_BF_FROZEN_ROT_X ? 0 : 1, f & NX_BF_FROZEN_ROT_Y ? 0 : 1,
                                     f & NX_BF_FROZEN_ROT_Z ? 0 : 1));
}

void NxActor::ApplyKinematicState() {
  if (!m_Body) return;
  // Bullet sorts bodies into moving and static ones when they are added, so the switch is made
  // outside the world.
  RemoveFromWorld();
  int flags = m_Body->getCollisionFlags();
  if (IsKinematic())
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  else
    flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
  m_Body->setCollisionFlags(flags);
  ApplyMassProperties();
  // A pending move target has no meaning after the mode changes.
  m_HasTarget = false;
  AddToWorld();
  if (IsKinematic()) {
    m_Body->setLinearVelocity(btVector3(0, 0, 0));
    m_Body->setAngularVelocity(btVector3(0, 0, 0));
    m_Body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // The state must be forced: Bullet's setActivationState has no effect on a body in
    // DISABLE_DEACTIVATION, which it has while kinematic.
    m_Body->forceActivationState(ACTIVE_TAG);
    m_Body->setDeactivationTime(0);
  }
}

// ---- pose
// -------------------------------------------------------------------------------------------

NxMat34 NxActor::getGlobalPose() const {
  if (!m_Body) return m_Pose;
  // Undoes pose * m_Frame. With the mass centre at (0, 1, 0) and an unturned body at (5, 3, 0),
  // the actor is at (5, 2, 0).
  return ToNx(m_Body->getCenterOfMassTransform() * ToBt(m_Frame).inverse());
}

// Places the object and its followers without touching velocities or the sleep state of a body.
// With teleport, Bullet also refreshes its interpolation state and world inertia; without it only
// the transform changes.
void NxActor::SetBackEndPose(const NxMat34& pose, bool teleport) {
  // Bodies resting on a moved static actor must notice that their support moved: wake those
  // around its old and its new place.
  if (!m_Body) WakeTouching();
  m_Pose = pose;
  const btTransform world = ToBt(pose) * ToBt(m_Frame);
  if (m_Body) {
    if (teleport)
      m_Body->setCenterOfMassTransform(world);
    else
      m_Body->setWorldTransform(world);
  } else {
    m_Object->setWorldTransform(world);
  }
  // Refreshes the bounds at once so that queries find the object in its new place; an object
  // outside the world has no bounds to refresh.
  if (m_InWorld) m_Scene->m_World->world.updateSingleAabb(m_Object);
  UpdateFollowers();
  if (!m_Body) WakeTouching();
}

void NxActor::setGlobalPose(const NxMat34& pose) {
  if (!pose.isFinite()) {
    m_Scene->getPhysicsSDK().Report(NXE_INVALID_PARAMETER, "setGlobalPose: non-finite pose",
                                    __FILE__, __LINE__);
    return;
  }
  // An older move target would otherwise pull a kinematic actor away from the pose given here.
  m_HasTarget = false;
  SetBackEndPose(pose, true);
  // A sleeping body put somewhere else must look at its new surroundings.
  if (isSleeping()) wakeUp();
}

void NxActor::setGlobalPosition(const NxVec3& position) {
  // Keeps the present rotation and replaces only the position; setGlobalPose then makes the finite
  // check.
  NxMat34 pose = getGlobalPose();
  pose.t = position;
  setGlobalPose(pose);
}

void NxActor::setGlobalOrientation(const NxMat33& rotation) {
  NxMat34 pose = getGlobalPose();
  pose.M = rotation;
  setGlobalPose(pose);
}

void NxActor::setGlobalOrientationQuat(const NxQuat& rotation) {
  NxMat34 pose = getGlobalPose();
  pose.M.fromQuat(rotation);
  setGlobalPose(pose);
}

// Only records the target, and a later call overwrites it; the pose does not change here. A
// non-finite pose is dropped without a report.
void NxActor::moveGlobalPose(const NxMat34& pose) {
  if (!m_Body || !IsKinematic()) {
    m_Scene->getPhysicsSDK().Report(
        NXE_INVALID_OPERATION, "moveGlobalPose: the actor is not kinematic", __FILE__, __LINE__);
    return;
  }
  if (!pose.isFinite()) return;
  m_Target = pose;
  m_HasTarget = true;
}

void NxActor::moveGlobalPosition(const NxVec3& position) {
  // Starts from the pending target if there is one, so a position and an orientation given one
  // after the other both take effect.
  NxMat34 pose = m_HasTarget ? m_Target : getGlobalPose();
  pose.t = position;
  moveGlobalPose(pose);
}

void NxActor::moveGlobalOrientation(const NxMat33& rotation) {
  NxMat34 pose = m_HasTarget ? m_Target : getGlobalPose();
  pose.M = rotation;
  moveGlobalPose(pose);
}

void NxActor::moveGlobalOrientationQuat(const NxQuat& rotation) {
  NxMat33 m;
  m.fromQuat(rotation);
  moveGlobalOrientation(m);
}

namespace {

struct WakeCallback : btBroadphaseAabbCallback {
  bool process(const btBroadphaseProxy* proxy) override {
    btCollisionObject* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    // ActorOf returns null for a trigger's object, whose user pointer is a shape and not an actor.
    if (NxActor* actor = ActorOf(object))
      if (actor->isDynamic() && actor->isSleeping()) actor->wakeUp();
    return true;
  }
};

}  // namespace

void NxActor::WakeTouching() {
  if (!m_InWorld) return;
  btVector3 lo, hi;
  m_Object->getCollisionShape()->getAabb(m_Object->getWorldTransform(), lo, hi);
  // Resting bodies can be a small gap away, so the box grows by 0.05 on each side.
  const btVector3 margin(0.05f, 0.05f, 0.05f);
  WakeCallback callback;
  m_Scene->m_World->broadphase.aabbTest(lo - margin, hi + margin, callback);
}

// ---- mass
// -------------------------------------------------------------------------------------------

void NxActor::setMass(NxReal mass) {
  // Invalid values are ignored silently. The inertia is not rescaled, so a heavier body keeps its
  // old resistance to turning.
  if (!m_Body || !std::isfinite(mass) || mass <= 0) return;
  m_MassValue = mass;
  ApplyMassProperties();
}

void NxActor::setMassSpaceInertiaTensor(const NxVec3& inertia) {
  if (!m_Body || !inertia.isFinite() || inertia.x < 0 || inertia.y < 0 || inertia.z < 0) return;
  m_Inertia = inertia;
  ApplyMassProperties();
}

void NxActor::setCMassOffsetLocalPose(const NxMat34& pose) {
  if (!m_Body || !pose.isFinite()) return;
  // Saved across the rebuild and put back as they were, the linear one now applying to the new
  // centre.
  const btVector3 linear = m_Body->getLinearVelocity(), angular = m_Body->getAngularVelocity();
  m_MassLocalPose = pose;
  RebuildCollision();
  m_Body->setLinearVelocity(linear);
  m_Body->setAngularVelocity(angular);
}

void NxActor::setCMassOffsetLocalPosition(const NxVec3& position) {
  NxMat34 pose = m_MassLocalPose;
  pose.t = position;
  setCMassOffsetLocalPose(pose);
}

NxVec3 NxActor::getCMassGlobalPosition() const { return getGlobalPose() * m_MassLocalPose.t; }

// Works out mass, centre and principal inertia from the solid shapes. A density multiplies each
// shape's own, and a total rescales the sum, overriding the density's effect on it. Volumes 1 and
// 3 with shape density 1 and density 2 weigh 2 and 6; a total of 4 scales them by 0.5 to 1 and 3.
bool NxActor::updateMassFromShapes(NxReal density, NxReal totalMass) {
  if (!m_Body || !std::isfinite(density) || !std::isfinite(totalMass) || density < 0 ||
      totalMass < 0 || (density == 0 && totalMass == 0))
    return false;
  struct Part {
    NxReal mass;
    btVector3 centre;
    btMatrix3x3 inertia;  // about the part's centre, actor frame
  };
  std::vector<Part> parts;
  NxReal sum = 0;
  for (const NxShape* shape : m_Shapes) {
    if (!shape->IsSolid()) continue;
    ShapeMass shapeMass;
    // Shapes that yield no mass properties are left out; if none remains, the call fails before
    // changing the body.
    if (!ComputeShapeMass(*shape, shapeMass)) continue;
    NxReal mass = shape->m_Mass > 0
                      ? shape->m_Mass
                      : shape->m_Density * shapeMass.volume * (density > 0 ? density : 1);
    // A tiny mass keeps weightless shapes in the sum so that a total can still be shared out: two
    // equal ones with a total of 5 end up at 2.5 each.
    if (!(mass > 0)) mass = 1e-7f;
    const btTransform local = ToBt(shape->m_LocalPose);
    const btMatrix3x3& r = local.getBasis();
    // r * I * transpose(r) turns the shape's tensor into the actor's axes, so that the parts can
    // be added.
    parts.push_back(
        {mass, local * shapeMass.centre, r * (shapeMass.inertiaPerMass * mass) * r.transpose()});
    sum += mass;
  }
  if (parts.empty() || !(sum > 0)) return false;
  const NxReal scale = totalMass > 0 ? totalMass / sum : 1.0f;
  btVector3 centre(0, 0, 0);
  for (const Part& p : parts) centre += p.centre * (p.mass * scale);
  const NxReal mass = sum * scale;
  centre /= mass;
  btMatrix3x3 inertia(0, 0, 0, 0, 0, 0, 0, 0, 0);
  for (const Part& p : parts) {
    const btVector3 d = p.centre - centre;
    const NxReal m = p.mass * scale;
    // Parallel axis theorem: a mass away from the common centre adds m * (|d|^2 * identity - d *
    // transpose(d)). For d = (2, 0, 0) and m = 3 that is 0, 12 and 12 on the diagonal.
    const btMatrix3x3 shift(d.dot(d) - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(),
                            -d.y() * d.x(), d.dot(d) - d.y() * d.y(), -d.y() * d.z(),
                            -d.z() * d.x(), -d.z() * d.y(), d.dot(d) - d.z() * d.z());
    for (int i = 0; i < 3; ++i) inertia[i] += p.inertia[i] * scale + shift[i] * m;
  }
  btMatrix3x3 rotation;
  rotation.setIdentity();
  btMatrix3x3 diagonal = inertia;
  // Bullet bodies store only a diagonal inertia, so the tensor is reduced to one. The rotation
  // that goes with it becomes the orientation of the mass frame.
  diagonal.diagonalize(rotation, 1e-6f, 32);
  m_MassValue = mass;
  // The floor keeps a vanishing component from reaching Bullet as 0, which would mean infinite
  // inertia.
  m_Inertia = NxVec3(std::max(diagonal[0][0], 1e-9f), std::max(diagonal[1][1], 1e-9f),
                     std::max(diagonal[2][2], 1e-9f));
  m_MassLocalPose.M = ToNx(rotation);
  m_MassLocalPose.t = ToNx(centre);
  // During Init the actor is not in the world yet and Init rebuilds by itself; later calls must
  // rebuild here to move the body to its new mass frame.
  if (m_InWorld) {
    const btVector3 linear = m_Body->getLinearVelocity(), angular = m_Body->getAngularVelocity();
    RebuildCollision();
    m_Body->setLinearVelocity(linear);
    m_Body->setAngularVelocity(angular);
  }
  return true;
}

// ---- motion
// -------------------------------------------------------------------------------------------

void NxActor::setLinearDamping(NxReal damping) {
  if (!m_Body || !std::isfinite(damping) || damping < 0) return;
  m_LinearDamping = damping;
  // Bullet sets both dampings in one call, so the unchanged one is sent again.
  m_Body->setDamping(BackEndDamping(m_LinearDamping), BackEndDamping(m_AngularDamping));
}

void NxActor::setAngularDamping(NxReal damping) {
  if (!m_Body || !std::isfinite(damping) || damping < 0) return;
  m_AngularDamping = damping;
  m_Body->setDamping(BackEndDamping(m_LinearDamping), BackEndDamping(m_AngularDamping));
}

NxReal NxActor::getMaxAngularVelocity() const {
  // A negative value defers to the SDK parameter, read at each call, so a later change of it takes
  // effect.
  return m_MaxAngularVelocity >= 0 ? m_MaxAngularVelocity
                                   : m_Scene->getPhysicsSDK().getParameter(NX_MAX_ANGULAR_VELOCITY);
}

// A velocity given to a sleeping body wakes it; the back end would keep it frozen otherwise.
void NxActor::setLinearVelocity(const NxVec3& velocity) {
  if (!m_Body || !velocity.isFinite()) return;
  m_Body->setLinearVelocity(ToBt(velocity));
  // A zero velocity leaves a sleeping body asleep.
  if (isSleeping() && velocity.magnitudeSquared() > 0) wakeUp();
}

NxVec3 NxActor::getLinearVelocity() const {
  return m_Body ? ToNx(m_Body->getLinearVelocity()) : NxVec3();
}

void NxActor::setAngularVelocity(const NxVec3& velocity) {
  if (!m_Body || !velocity.isFinite()) return;
  m_Body->setAngularVelocity(ToBt(velocity));
  if (isSleeping() && velocity.magnitudeSquared() > 0) wakeUp();
}

NxVec3 NxActor::getAngularVelocity() const {
  return m_Body ? ToNx(m_Body->getAngularVelocity()) : NxVec3();
}

NxVec3 NxActor::getPointVelocity(const NxVec3& worldPoint) const {
  if (!m_Body) return NxVec3();
  return ToNx(
      m_Body->getVelocityInLocalPoint(ToBt(worldPoint) - m_Body->getCenterOfMassPosition()));
}

void NxActor::addForce(const NxVec3& force, NxForceMode mode, bool wakeup) {
  if (!m_Body || IsKinematic() || !force.isFinite()) return;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case NX_FORCE:
      m_Body->applyCentralForce(f);
      break;
    case NX_IMPULSE:
    case NX_SMOOTH_IMPULSE:
      m_Body->applyCentralImpulse(f);
      break;
    case NX_VELOCITY_CHANGE:
    case NX_SMOOTH_VELOCITY_CHANGE:
      // Multiplying by the mass cancels Bullet's division by it: with mass 4 and a change of 3,
      // the impulse is 12 and the velocity gains 3.
      m_Body->applyCentralImpulse(f * m_MassValue);
      break;
    case NX_ACCELERATION:
      // Like a force, this acts over the coming step, scaled so that the mass drops out.
      m_Body->applyCentralForce(f * m_MassValue);
      break;
  }
  if (wakeup) wakeUp();
}

void NxActor::addLocalForce(const NxVec3& force, NxForceMode mode, bool wakeup) {
  // Turned by the actor's rotation, not by that of the mass frame.
  addForce(getGlobalPose().M * force, mode, wakeup);
}

void NxActor::addTorque(const NxVec3& torque, NxForceMode mode, bool wakeup) {
  if (!m_Body || IsKinematic() || !torque.isFinite()) return;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case NX_FORCE:
      m_Body->applyTorque(t);
      break;
    case NX_IMPULSE:
    case NX_SMOOTH_IMPULSE:
      m_Body->applyTorqueImpulse(t);
      break;
    case NX_VELOCITY_CHANGE:
    case NX_SMOOTH_VELOCITY_CHANGE:
      // Added straight to the velocity, since no single number cancels the inertia. The angular
      // factor is applied by hand because setAngularVelocity ignores it, and frozen axes would
      // start to turn.
      m_Body->setAngularVelocity(m_Body->getAngularVelocity() + t * m_Body->getAngularFactor());
      break;
    case NX_ACCELERATION: {
      const btMatrix3x3& r = m_Body->getCenterOfMassTransform().getBasis();
      // The world inertia, R * diagonal * transpose(R). Multiplying the wanted acceleration by it
      // gives the torque that Bullet's inverse inertia turns back into t.
      const btMatrix3x3 inertia = r.scaled(ToBt(m_Inertia)) * r.transpose();
      m_Body->applyTorque(inertia * t);
      break;
    }
  }
  if (wakeup) wakeUp();
}

void NxActor::addLocalTorque(const NxVec3& torque, NxForceMode mode, bool wakeup) {
  addTorque(getGlobalPose().M * torque, mode, wakeup);
}

void NxActor::raiseBodyFlag(NxBodyFlag flag) {
  if (!m_Body) return;
  const NxU32 before = m_BodyFlags;
  m_BodyFlags |= flag;
  // The XOR leaves only bits that really changed, so raising a flag that is already set does no
  // work.
  if ((before ^ m_BodyFlags) & NX_BF_KINEMATIC) ApplyKinematicState();
  if ((before ^ m_BodyFlags) & NX_BF_DISABLE_GRAVITY) ApplyMassProperties();
  if ((before ^ m_BodyFlags) & NX_BF_FROZEN) ApplyFactors();
}

void NxActor::clearBodyFlag(NxBodyFlag flag) {
  if (!m_Body) return;
  const NxU32 before = m_BodyFlags;
  m_BodyFlags &= ~NxU32(flag);
  if ((before ^ m_BodyFlags) & NX_BF_KINEMATIC) {
    for (NxShape* shape : m_Shapes)
      if (shape->m_Type == NX_SHAPE_MESH || shape->m_Type == NX_SHAPE_HEIGHTFIELD) {
        m_Scene->getPhysicsSDK().Report(
            NXE_INVALID_OPERATION, "clearBodyFlag: a body with a triangle mesh stays kinematic",
            __FILE__, __LINE__);
        // The bit goes back before ApplyKinematicState has run, so the Bullet body has not changed
        // at all.
        m_BodyFlags |= NX_BF_KINEMATIC;
        return;
      }
    ApplyKinematicState();
  }
  if ((before ^ m_BodyFlags) & NX_BF_DISABLE_GRAVITY) {
    ApplyMassProperties();
  }
  if ((before ^ m_BodyFlags) & NX_BF_FROZEN) ApplyFactors();
}

// ---- sleep
// --------------------------------------------------------------------------------------------

void NxActor::wakeUp(NxReal wakeCounter) {
  if (!m_Body || IsKinematic()) return;
  m_Body->activate(true);
  // Bullet's timer counts up while a body is slow, whereas wakeCounter is time left, hence the
  // difference. A counter of a quarter of the interval starts the timer at three quarters, and one
  // above the interval starts it at 0. This must follow activate, which resets the timer.
  m_Body->setDeactivationTime(std::max(0.0f, NX_SLEEP_INTERVAL - wakeCounter));
}

void NxActor::putToSleep() {
  if (!m_Body || IsKinematic()) return;
  // Motion and stored forces are cleared first, so that the body does not resume them when it
  // wakes.
  m_Body->setLinearVelocity(btVector3(0, 0, 0));
  m_Body->setAngularVelocity(btVector3(0, 0, 0));
  m_Body->clearForces();
  m_Body->forceActivationState(ISLAND_SLEEPING);
}

bool NxActor::isSleeping() const {
  // Static and kinematic actors never count as sleeping.
  return m_Body && !IsKinematic() && m_Body->getActivationState() == ISLAND_SLEEPING;
}

void NxActor::setSolverIterationCount(NxU32 count) {
  if (!m_Body || count < 1 || count > 255) return;
  // Needs the old count, so it comes before the assignment.
  m_Scene->OnSolverIterationsChanged(m_SolverIterations, count);
  m_SolverIterations = count;
}

void NxActor::setCCDMotionThreshold(NxReal threshold) {
  if (!m_Body || !std::isfinite(threshold) || threshold < 0) return;
  m_CCDMotionThreshold = threshold;
  // ApplyMassProperties also derives Bullet's motion threshold from this value.
  ApplyMassProperties();
}

bool NxActor::saveBodyToDesc(NxBodyDesc& desc) const {
  if (!m_Body) return false;
  desc.massLocalPose = m_MassLocalPose;
  desc.massSpaceInertia = m_Inertia;
  desc.mass = m_MassValue;
  desc.linearVelocity = getLinearVelocity();
  desc.angularVelocity = getAngularVelocity();
  desc.wakeUpCounter =
      isSleeping() ? 0.0f : std::max(0.0f, NX_SLEEP_INTERVAL - m_Body->getDeactivationTime());
  // Init takes a counter of 0 as asleep, so an awake body whose time has run out is saved with a
  // small positive one.
  if (!isSleeping() && desc.wakeUpCounter <= 0) desc.wakeUpCounter = 1e-3f;
  desc.linearDamping = m_LinearDamping;
  desc.angularDamping = m_AngularDamping;
  desc.maxAngularVelocity = m_MaxAngularVelocity;
  desc.CCDMotionThreshold = m_CCDMotionThreshold;
  desc.flags = m_BodyFlags;
  // These are the resolved values, so a body made from this description no longer follows the
  // SDK's defaults.
  desc.sleepLinearVelocity = m_SleepLinear;
  desc.sleepAngularVelocity = m_SleepAngular;
  desc.solverIterationCount = m_SolverIterations;
  return true;
}
