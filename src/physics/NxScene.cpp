/*
 * Implements a physics scene on top of Bullet: it owns the back-end world, actors, bodies,
 * materials and group filters, and turns Bullet's contacts into trigger, contact and joint break
 * reports. A step runs simulate, then PreStep, Bullet, and PostStep, which queues the events; the
 * queue is handed to the user's callbacks by fetchResults, or by the next simulate if nobody
 * fetched. Shapes are known to contact points by an id into the scene's shape table and by packed
 * traits (material, group, trigger flag), so the reports need not search for them. Bullet's global
 * callbacks filter child pairs and set friction and restitution, finding the running scene through
 * a thread-local pointer. Trigger overlaps and touching actor pairs are stamped with the step
 * count, and comparing stamps yields the enter, stay and leave events.
 */
#include "physics/NxScene.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cstring>

#include "physics/BulletGlue.h"

using namespace physics_detail;

namespace {

// The kit shape behind a back-end collision leaf: the leaf itself, or a parent of it (a triangle
// of a mesh, a child of a compound).
const NxShape* ShapeOfWrapper(const btCollisionObjectWrapper* wrap) {
  // The walk goes from the leaf outwards and stops at the first user pointer, so a compound child
  // with its own kit shape wins over anything set on the compound.
  for (const btCollisionObjectWrapper* w = wrap; w; w = w->m_parent)
    if (const void* p = w->getCollisionShape()->getUserPointer())
      return static_cast<const NxShape*>(p);
  // A shared box is only ever an object's whole shape.
  if (!wrap->m_parent && wrap->getCollisionShape()->getUserIndex() >= 0)
    return WholeShapeOf(wrap->getCollisionObject());
  return nullptr;
}

// The scene whose step runs on this thread: the contacts made in a step are its own.
thread_local NxScene* tSteppingScene = nullptr;

// The kit shape id and traits of a back-end leaf (false when it stands for no kit shape): read
// from the object when the leaf is the object's whole shape, else from the kit shape.
inline bool LeafOf(const btCollisionObjectWrapper* wrap, int& id, int& traits) {
  const btCollisionObject* object = wrap->getCollisionObject();
  // The quick path needs a wrapper without parent, since the ids on the object describe its whole
  // shape and would name the wrong shape for a child. NameWholeShape writes -1 when there is no
  // single whole shape, which sends such objects to the slower walk below.
  if (!wrap->m_parent && object->getUserIndex2() >= 0) {
    id = object->getUserIndex2();
    traits = object->getUserIndex3();
    return true;
  }
  const NxShape* shape = ShapeOfWrapper(wrap);
  id = shape ? NxShapeAccess::Id(*shape) : -1;
  traits = shape ? ShapeTraits(*shape) : 0;
  return shape != nullptr;
}

// Bullet runs this for a contact point of objects that carry the custom material callback flag. It
// labels the point for CollectEvents and replaces Bullet's combined friction and restitution with
// the kit's own combine rules.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int, int,
                    const btCollisionObjectWrapper* wrap1, int, int) {
  int traits0, traits1;
  // The contact point remembers its two shapes by id for the contact and trigger reports, and
  // their groups and trigger flags (which stay while the point does: changing them rebuilds
  // the shape's objects) for the trigger reports.
  const bool kit0 = LeafOf(wrap0, cp.m_index0, traits0);
  const bool kit1 = LeafOf(wrap1, cp.m_index1, traits1);
  // Shifting out the material bits leaves the group with the trigger flag above it.
  // TriggerManifold shifts back by the same amount before testing kTraitTrigger, so both places
  // must use the same layout.
  cp.m_partId0 = traits0 >> kTraitGroupShift;
  cp.m_partId1 = traits1 >> kTraitGroupShift;
  const bool sensor = wrap0->getCollisionObject()->getUserIndex() == kObjectTrigger ||
                      wrap1->getCollisionObject()->getUserIndex() == kObjectTrigger;
  // Trigger contacts are labelled but get no material values, as they serve only the overlap
  // reports. If either side stands for no kit shape, Bullet's own combined values stay.
  if (kit0 && kit1 && !sensor) {
    // Outside a step (a query's contact test) the scene is the shape's own.
    NxScene& scene =
        tSteppingScene ? *tSteppingScene : NxShapeAccess::SceneOf(*ShapeOfWrapper(wrap0));
    // Materials are looked up by index rather than by pointer, so a shape whose material was
    // released gets the scene's default material here.
    const NxMaterial* m0 = scene.getMaterialFromIndex(NxU16(traits0 & kTraitMaterialMask));
    const NxMaterial* m1 = scene.getMaterialFromIndex(NxU16(traits1 & kTraitMaterialMask));
    cp.m_combinedFriction = NxMaterial::CombineFriction(*m0, *m1);
    cp.m_combinedRestitution = NxMaterial::CombineRestitution(*m0, *m1);
  }
  return true;
}

// Decides whether two child shapes of compounds may collide; false drops the pair before contacts
// are made. A compound has one broadphase proxy for all its children, so the groups of single
// children can only be told apart here.
bool OnChildPair(const btCollisionShape* shape0, const btCollisionShape* shape1) {
  const NxShape* a = static_cast<const NxShape*>(shape0->getUserPointer());
  const NxShape* b = static_cast<const NxShape*>(shape1->getUserPointer());
  if (a && b) return NxScene::ShapeGroupsCollide(*a, *b);
  // A shared box (the other object's whole shape) carries its group.
  if (a && shape1->getUserIndex() >= 0)
    return a->getActor().getScene().getGroupCollisionFlag(a->getGroup(),
                                                          NxU16(shape1->getUserIndex()));
  if (b && shape0->getUserIndex() >= 0)
    return b->getActor().getScene().getGroupCollisionFlag(NxU16(shape0->getUserIndex()),
                                                          b->getGroup());
  // With neither two kit shapes nor a kit shape and a shared box, there are no two groups to
  // compare, and the pair is let through.
  return true;
}

}  // namespace

namespace physics_detail {

namespace {
bool gShareBoxShapes = true;
}

// Takes effect for scenes created afterwards: SceneWorld copies the flag in its constructor, and
// AcquireBox reads that copy.
void SetShareBoxShapes(bool share) { gShareBoxShapes = share; }
bool ShareBoxShapes() { return gShareBoxShapes; }

// Packs the material index in the low bits, the group above it and the trigger flag as a bit of
// its own. The material index must fit below kTraitGroupShift, or it would run into the group.
// Contact code unpacks this without touching the shape.
int ShapeTraits(const NxShape& shape) {
  return int(shape.getMaterial()) | int(shape.getGroup()) << kTraitGroupShift |
         (shape.isTrigger() ? kTraitTrigger : 0);
}

// The traits are a snapshot of the shape's material, group and trigger flag, so a change to one of
// them shows in contacts only after the object is named again. Null marks an object that has no
// single whole shape.
void NameWholeShape(btCollisionObject* object, const NxShape* shape) {
  object->setUserIndex2(shape ? NxShapeAccess::Id(*shape) : -1);
  object->setUserIndex3(shape ? ShapeTraits(*shape) : -1);
}

const NxShape* WholeShapeOf(const btCollisionObject* object) {
  if (const NxShape* trigger = TriggerOf(object)) return trigger;
  if (const NxActor* actor = ActorOf(object)) return NxShapeAccess::WholeShape(*actor);
  return nullptr;
}

// Returns a box collision shape shared by all box shapes of the same size, margin and group in
// this scene, or null when the shape must keep its own. Each successful call adds one use and
// needs one ReleaseBox.
SharedBox* SceneWorld::AcquireBox(const NxShape& shape) {
  if (!shareBoxes || shape.getType() != NX_SHAPE_BOX) return nullptr;
  const btCollisionShape& own = *NxShapeAccess::Bullet(shape);
  const NxVec3 half = shape.getDimensions();
  const float margin = own.getMargin();
  SharedBox::Key key;
  // The key holds the raw bits of the floats, so only exactly equal sizes share a box; half
  // extents of 0.5 and 0.5000001 give two boxes. Nothing is rounded, which keeps results the same
  // as with separate boxes.
  std::memcpy(&key[0], &half.x, 4);
  std::memcpy(&key[1], &half.y, 4);
  std::memcpy(&key[2], &half.z, 4);
  std::memcpy(&key[3], &margin, 4);
  // The group is part of the key because OnChildPair reads it from the box's user index; boxes of
  // equal size in different groups cannot share one.
  key[4] = shape.getGroup();
  SharedBox& box = sharedBoxes[key];
  if (!box.shape) {
    // Made as the shape's own box is, so that both give the same results.
    box.shape = new btBoxShape(ToBt(half));
    box.shape->setMargin(margin);
    box.shape->setUserIndex(int(shape.getGroup()));
    box.key = key;
  }
  ++box.uses;
  return &box;
}

void SceneWorld::ReleaseBox(SharedBox* box) {
  // Null is accepted, so the null AcquireBox returns for unshared shapes can be passed straight
  // back. The collision shape is deleted with its last use, so no collision object may still point
  // at it by then.
  if (!box || --box->uses > 0) return;
  delete box->shape;
  sharedBoxes.erase(box->key);
}

// The callbacks are Bullet globals, shared by all scenes of the process, so they are installed
// once. They find their scene through the shapes or tSteppingScene.
void InstallBackEndHooks() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  InstallBackEndAllocator();
  gContactAddedCallback = OnContactAdded;
  gCompoundChildShapePairCallback = OnChildPair;
  gCompoundCompoundChildShapePairCallback = OnChildPair;
}

SceneWorld::SceneWorld(NxScene& scene)
    : owner(scene),
      dispatcher(&configuration),
      world(&dispatcher, &broadphase, &solver, &configuration) {
  filter.scene = &scene;
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // Four iterations is also the floor in OnSolverIterationsChanged; the two values belong
  // together.
  world.getSolverInfo().m_numIterations = 4;
  shareBoxes = ShareBoxShapes();
}

SceneWorld::~SceneWorld() {
  for (auto& entry : sharedBoxes) delete entry.second.shape;
}

// Called for every overlapping pair of moving proxies each step, so it reads only the proxies
// and their objects' flags: the proxies carry the shape groups and the groups those collide
// with (the matrix is symmetric, one direction decides).
bool SceneWorld::PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                                     btBroadphaseProxy* proxy1) const {
  // Group filtering comes first because it is the cheapest test and needs only the two proxies.
  if ((proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) == 0) return false;
  const btCollisionObject* o0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
  const btCollisionObject* o1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
  const bool trigger0 = o0->getUserIndex() == kObjectTrigger;
  const bool trigger1 = o1->getUserIndex() == kObjectTrigger;
  if (!trigger0 && !trigger1)  // two actors: at least one simulated
    return !(o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject());
  if (trigger0 && trigger1) return false;  // triggers never meet triggers
  // From here exactly one side is a trigger, so the pair can be sorted into trigger and other once
  // and the remaining tests written for one order.
  const btCollisionObject* triggerObject = trigger0 ? o0 : o1;
  const btCollisionObject* other = trigger0 ? o1 : o0;
  if (other->getUserIndex() != kObjectActor) return false;
  // Never the trigger's own actor: an actor's object points back at the actor, so the owner is
  // compared without reading it.
  const NxActor& owner = static_cast<const NxShape*>(triggerObject->getUserPointer())->getActor();
  if (other->getUserPointer() == &owner) return false;
  // At least one of the two actors moves; kinematic bodies count.
  auto moves = [](const btCollisionObject* o) {
    return !o->isStaticObject() || o->isKinematicObject();
  };
  return moves(triggerObject) || moves(other);
}

}  // namespace physics_detail

// ---- materials
// ------------------------------------------------------------------------------------

bool NxMaterialDesc::isValid() const {
  // The isfinite tests refuse NaN and infinity. Friction may exceed 1, while restitution must lie
  // between 0 and 1. The combine modes are range checked as integers because a description can
  // hold a value outside the enum.
  return std::isfinite(dynamicFriction) && dynamicFriction >= 0 && std::isfinite(staticFriction) &&
         staticFriction >= 0 && std::isfinite(restitution) && restitution >= 0 &&
         restitution <= 1 && std::isfinite(dynamicFrictionV) && dynamicFrictionV >= 0 &&
         std::isfinite(staticFrictionV) && staticFrictionV >= 0 && dirOfAnisotropy.isFinite() &&
         int(frictionCombineMode) >= 0 && int(frictionCombineMode) <= 3 &&
         int(restitutionCombineMode) >= 0 && int(restitutionCombineMode) <= 3;
}

// An invalid description leaves the material as it was. Contact points copy the combined values
// when OnContactAdded runs for them, so a change here reaches points handled after it.
void NxMaterial::loadFromDesc(const NxMaterialDesc& desc) {
  if (!desc.isValid()) {
    if (m_Scene)
      m_Scene->getPhysicsSDK().Report(
          NXE_INVALID_PARAMETER, "loadFromDesc: invalid material description", __FILE__, __LINE__);
    return;
  }
  m_Desc = desc;
}

namespace {

// When the two materials ask for different modes, the one with the larger enum value wins, so the
// order of the materials does not matter. For values 0.5 and 0.8, minimum gives 0.5, multiply 0.4,
// maximum 0.8, and the default average 0.65.
NxReal Combine(NxCombineMode a, NxCombineMode b, NxReal x, NxReal y) {
  switch (std::max(a, b)) {
    case NX_CM_MIN:
      return std::min(x, y);
    case NX_CM_MULTIPLY:
      return x * y;
    case NX_CM_MAX:
      return std::max(x, y);
    default:
      return 0.5f * (x + y);
  }
}

// Reduces a material to the one friction value a Bullet contact point takes. An anisotropic
// material counts with the larger of its two dynamic values; static friction and the anisotropy
// direction play no part.
NxReal EffectiveFriction(const NxMaterialDesc& d) {
  if (d.flags & NX_MF_ANISOTROPIC) return std::max(d.dynamicFriction, d.dynamicFrictionV);
  return d.dynamicFriction;
}

}  // namespace

// One material with friction disabled is enough to make the contact frictionless, whatever the
// other asks for.
NxReal NxMaterial::CombineFriction(const NxMaterial& a, const NxMaterial& b) {
  if ((a.m_Desc.flags | b.m_Desc.flags) & NX_MF_DISABLE_FRICTION) return 0;
  return Combine(a.m_Desc.frictionCombineMode, b.m_Desc.frictionCombineMode,
                 EffectiveFriction(a.m_Desc), EffectiveFriction(b.m_Desc));
}

NxReal NxMaterial::CombineRestitution(const NxMaterial& a, const NxMaterial& b) {
  return Combine(a.m_Desc.restitutionCombineMode, b.m_Desc.restitutionCombineMode,
                 a.m_Desc.restitution, b.m_Desc.restitution);
}

// ---- scene life
// -------------------------------------------------------------------------------------

bool NxScene::Init(NxPhysicsSDK& sdk, const NxSceneDesc& desc) {
  // The SDK and the world must be set before the setters below run: setGravity reports through the
  // one and writes into the other.
  m_SDK = &sdk;
  userData = desc.userData;
  m_World = std::make_unique<SceneWorld>(*this);
  // Each row holds one bit per group, so all ones lets every group collide with every other until
  // setGroupCollisionFlag clears a bit.
  for (NxU32& row : m_GroupCollision) row = 0xFFFFFFFF;
  setGravity(desc.gravity);
  setTiming(desc.maxTimestep, desc.maxIter, desc.timeStepMethod);
  // Index 0 holds the default material for the scene's whole life. getMaterialFromIndex falls back
  // to it and releaseMaterial refuses it, so that slot is not null while the scene is in use.
  NxMaterial* defaultMaterial = new NxMaterial();
  defaultMaterial->m_Scene = this;
  defaultMaterial->m_Index = 0;
  m_Materials.push_back(defaultMaterial);
  return true;
}

// Joints go before the actors they connect, and actors before the materials. The world is a
// member, so it outlives this body and is still there while the actors are released. Both loops
// rely on the release calls shortening the lists.
NxScene::~NxScene() {
  while (!m_Joints.empty()) releaseJoint(*m_Joints.back());
  while (!m_Actors.empty()) releaseActor(*m_Actors.back());
  // Slots of released materials are null, which delete accepts.
  for (NxMaterial* m : m_Materials) delete m;
}

void NxScene::setGravity(const NxVec3& gravity) {
  if (!gravity.isFinite()) {
    m_SDK->Report(NXE_INVALID_PARAMETER, "setGravity: the gravity must be finite; it is unchanged",
                  __FILE__, __LINE__);
    return;
  }
  m_Gravity = gravity;
  // Bullet's world passes new gravity on only to bodies that are awake, so the loop below sets it
  // on each body itself, leaving out kinematic ones and those with gravity disabled.
  m_World->world.setGravity(ToBt(gravity));
  // Sleeping bodies take the new gravity too.
  for (NxActor* actor : m_Bodies)
    if (!actor->IsKinematic() && !(actor->m_BodyFlags & NX_BF_DISABLE_GRAVITY))
      actor->m_Body->setGravity(ToBt(gravity));
}

void NxScene::setTiming(NxReal maxTimestep, NxU32 maxIter, NxTimeStepMethod method) {
  // Written as a negated comparison so that NaN is refused too. Bad values keep the previous
  // timing without a report.
  if (!(maxTimestep > 0) || maxIter == 0) return;
  m_MaxTimestep = maxTimestep;
  m_MaxIter = maxIter;
  m_Method = method;
}

void NxScene::getTiming(NxReal& maxTimestep, NxU32& maxIter, NxTimeStepMethod& method) const {
  maxTimestep = m_MaxTimestep;
  maxIter = m_MaxIter;
  method = m_Method;
}

btDiscreteDynamicsWorld* NxScene::getBackEndWorld() const { return &m_World->world; }

// Keeps a histogram of how many bodies ask for each iteration count, so the scene's maximum can
// drop again when the most demanding body goes. A count of 0 stands for no entry: pass it as the
// old count for a new body and as the new count for one that leaves. Counts of 256 and above are
// not recorded.
void NxScene::OnSolverIterationsChanged(NxU32 oldCount, NxU32 newCount) {
  if (oldCount > 0 && oldCount < 256 && m_SolverCounts[oldCount] > 0) --m_SolverCounts[oldCount];
  if (newCount > 0 && newCount < 256) ++m_SolverCounts[newCount];
  // One iteration count serves the whole scene: the largest any body asks for.
  int highest = 4;
  // Searching downwards finds the largest count in use. With bodies asking for 8 and 20 the scene
  // runs 20 iterations; once the second is gone it runs 8. A body asking for 2 alone lowers it to
  // 2, as 4 applies only when no count is recorded.
  for (int i = 255; i > 0; --i)
    if (m_SolverCounts[i]) {
      highest = i;
      break;
    }
  m_World->world.getSolverInfo().m_numIterations = highest;
}

// ---- actors, joints, materials
// ----------------------------------------------------------------------

NxActor* NxScene::createActor(const NxActorDesc& desc) {
  if (!desc.isValid()) {
    m_SDK->Report(NXE_INVALID_PARAMETER, "createActor: invalid actor description", __FILE__,
                  __LINE__);
    return nullptr;
  }
  // The serial is shared by all scenes and is not reused when an actor is released.
  // ContactManifold builds its pair keys from it, so a new actor cannot be mistaken for an old one
  // at the same address.
  static NxU32 serial = 0;
  NxActor* actor = new NxActor();
  actor->m_Serial = ++serial;
  // The actor enters the lists only after Init succeeds, so a failed one can be deleted without
  // undoing any bookkeeping here.
  if (!actor->Init(*this, desc)) {
    delete actor;
    return nullptr;
  }
  actor->m_SceneIndex = m_Actors.size();
  m_Actors.push_back(actor);
  if (actor->m_Body) {
    actor->m_BodyIndex = m_Bodies.size();
    m_Bodies.push_back(actor);
  }
  return actor;
}

// The index check makes sure the actor is really listed in this scene; otherwise the call does
// nothing.
void NxScene::releaseActor(NxActor& actor) {
  if (actor.m_Scene != this || actor.m_SceneIndex >= m_Actors.size() ||
      m_Actors[actor.m_SceneIndex] != &actor)
    return;
  // Joints survive their actor: they are unbound and stay in the scene's list until released
  // themselves. This must come before the delete, while their actor pointers are still valid.
  for (NxJoint* joint : m_Joints) {
    NxJointDesc& common = joint->Common();
    if (common.actor[0] == &actor || common.actor[1] == &actor) joint->Unbind();
  }
  ForgetActor(&actor);
  // The last actor moves into the freed slot, so release costs the same in a large scene but
  // changes the list's order. Its stored index must follow the move. When the actor is itself the
  // last, it is written onto its own slot and then popped.
  NxActor* last = m_Actors.back();
  m_Actors[actor.m_SceneIndex] = last;
  last->m_SceneIndex = actor.m_SceneIndex;
  m_Actors.pop_back();
  if (actor.m_Body) {
    NxActor* lastBody = m_Bodies.back();
    m_Bodies[actor.m_BodyIndex] = lastBody;
    lastBody->m_BodyIndex = actor.m_BodyIndex;
    m_Bodies.pop_back();
  }
  delete &actor;
}

void NxScene::ForgetActor(NxActor* actor) {
  // Pairs of a released actor end silently: a report would name an actor that is gone.
  for (auto it = m_ContactPairs.begin(); it != m_ContactPairs.end();)
    if (it->second.actors[0] == actor || it->second.actors[1] == actor)
      it = m_ContactPairs.erase(it);
    else
      ++it;
  // Only the contact entries go; their points stay in m_PendingPoints, because removing them would
  // shift the pointStart offsets of the remaining contacts.
  m_PendingContacts.erase(std::remove_if(m_PendingContacts.begin(), m_PendingContacts.end(),
                                         [&](const PendingContact& c) {
                                           return c.pair.actors[0] == actor ||
                                                  c.pair.actors[1] == actor;
                                         }),
                          m_PendingContacts.end());
}

NxU32 NxScene::getNbStaticShapes() const {
  NxU32 count = 0;
  for (const NxActor* actor : m_Actors)
    if (!actor->isDynamic()) count += actor->getNbShapes();
  return count;
}

NxU32 NxScene::getNbDynamicShapes() const {
  NxU32 count = 0;
  for (const NxActor* actor : m_Actors)
    if (actor->isDynamic()) count += actor->getNbShapes();
  return count;
}

// Gives the shape a small id that serves as its index in the shape table. The most recently freed
// id is used first, so the table grows only when no slot is free.
int NxScene::RegisterShape(NxShape* shape) {
  if (!m_FreeShapeIds.empty()) {
    const int id = m_FreeShapeIds.back();
    m_FreeShapeIds.pop_back();
    m_ShapeTable[size_t(id)] = shape;
    return id;
  }
  m_ShapeTable.push_back(shape);
  return int(m_ShapeTable.size() - 1);
}

// Takes the shape out of everything in the scene that names it: the id table, the overlap lists,
// the queued trigger events and the collected contact points.
void NxScene::UnregisterShape(NxShape* shape) {
  const int id = shape->m_Id;
  // A second call for the same shape stops here, as its slot no longer holds it; without this the
  // id would enter the free list twice and be given to two shapes.
  if (id < 0 || size_t(id) >= m_ShapeTable.size() || m_ShapeTable[size_t(id)] != shape) return;
  m_ShapeTable[size_t(id)] = nullptr;
  m_FreeShapeIds.push_back(id);
  // Trigger pairs of a released shape end silently; contact points name it as null.
  if (shape->m_InTriggerList) {
    m_OverlappedTriggers.erase(
        std::find(m_OverlappedTriggers.begin(), m_OverlappedTriggers.end(), shape));
    shape->m_InTriggerList = false;
  }
  shape->m_Overlaps.clear();
  // A trigger whose overlap list becomes empty here stays in m_OverlappedTriggers; the next
  // FinishTriggers takes it out.
  for (NxShape* trigger : m_OverlappedTriggers) {
    auto& overlaps = trigger->m_Overlaps;
    overlaps.erase(std::remove_if(overlaps.begin(), overlaps.end(),
                                  [&](const NxShape::Overlap& o) { return o.other == shape; }),
                   overlaps.end());
  }
  m_PendingTriggers.erase(std::remove_if(m_PendingTriggers.begin(), m_PendingTriggers.end(),
                                         [&](const PendingTrigger& t) {
                                           return t.trigger == shape || t.other == shape;
                                         }),
                          m_PendingTriggers.end());
  for (NxContactPoint& point : m_PendingPoints)
    for (NxShape*& s : point.shapes)
      if (s == shape) s = nullptr;
  for (auto& entry : m_ContactPairs)
    for (NxContactPoint& point : entry.second.points)
      for (NxShape*& s : point.shapes)
        if (s == shape) s = nullptr;
}

NxMaterial* NxScene::createMaterial(const NxMaterialDesc& desc) {
  if (!desc.isValid()) {
    m_SDK->Report(NXE_INVALID_PARAMETER, "createMaterial: invalid material description", __FILE__,
                  __LINE__);
    return nullptr;
  }
  NxMaterial* material = new NxMaterial();
  material->m_Scene = this;
  material->m_Desc = desc;
  // The search starts at 1 because 0 is the default material, and takes the first slot freed by
  // releaseMaterial before the list grows. The limit keeps the index within NxU16.
  size_t index = 1;
  while (index < m_Materials.size() && m_Materials[index]) ++index;
  if (index >= 0xFFFF) {
    delete material;
    m_SDK->Report(NXE_OUT_OF_MEMORY, "createMaterial: too many materials", __FILE__, __LINE__);
    return nullptr;
  }
  if (index == m_Materials.size()) m_Materials.push_back(nullptr);
  material->m_Index = NxU16(index);
  m_Materials[index] = material;
  return material;
}

// Clears the slot without moving the others, since shapes refer to materials by index. Shapes
// still using this index get the default material, until createMaterial fills the slot again and
// they get the new one.
void NxScene::releaseMaterial(NxMaterial& material) {
  if (material.m_Index == 0 || material.m_Index >= m_Materials.size() ||
      m_Materials[material.m_Index] != &material)
    return;
  m_Materials[material.m_Index] = nullptr;
  delete &material;
}

NxMaterial* NxScene::getMaterialFromIndex(NxU16 index) {
  if (index < m_Materials.size() && m_Materials[index]) return m_Materials[index];
  return m_Materials[0];
}

NxU32 NxScene::getNbMaterials() const {
  return NxU32(std::count_if(m_Materials.begin(), m_Materials.end(),
                             [](const NxMaterial* m) { return m != nullptr; }));
}

// ---- filtering
// --------------------------------------------------------------------------------------

void NxScene::setGroupCollisionFlag(NxU16 group1, NxU16 group2, bool enable) {
  // Both directions are written together, which lets the broadphase and the triggers test just
  // one. For groups 3 and 5, bit 5 of row 3 and bit 3 of row 5 change. Groups from 32 on have no
  // bit and are ignored.
  if (group1 >= 32 || group2 >= 32) return;
  if (enable) {
    m_GroupCollision[group1] |= 1u << group2;
    m_GroupCollision[group2] |= 1u << group1;
  } else {
    m_GroupCollision[group1] &= ~(1u << group2);
    m_GroupCollision[group2] &= ~(1u << group1);
  }
  // Existing pairs are filtered again before the next step; the engine sets the whole matrix
  // at once, so this is done once, not per flag.
  m_FilterDirty = true;
}

bool NxScene::getGroupCollisionFlag(NxU16 group1, NxU16 group2) const {
  if (group1 >= 32 || group2 >= 32) return false;
  return (m_GroupCollision[group1] >> group2 & 1) != 0;
}

// Reads the matrix without a range check, so it needs both shape groups below 32 and both shapes
// in the same scene.
bool NxScene::ShapeGroupsCollide(const NxShape& a, const NxShape& b) {
  const NxScene& scene = a.getActor().getScene();
  return (scene.m_GroupCollision[a.getGroup()] >> b.getGroup() & 1) != 0;
}

void NxScene::setActorGroupPairFlags(NxU16 group1, NxU16 group2, NxU32 flags) {
  // This function sets the mark and does not take it back when the flags are cleared, so a scene
  // that once asked for contact reports goes on walking the manifolds.
  if (flags & (NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH))
    m_AnyPairFlags = true;
  // Pairs of small groups live in a flat table written in both orders, so the lookup made for each
  // contact manifold needs no map search.
  if (group1 < 8 && group2 < 8) {
    m_SmallGroupPairFlags[group1][group2] = flags;
    m_SmallGroupPairFlags[group2][group1] = flags;
    return;
  }
  // Larger groups are stored once under an ordered key, so both argument orders meet the same
  // entry: groups 12 and 2 give 2 << 16 | 12, which is 131084.
  const NxU16 lo = std::min(group1, group2), hi = std::max(group1, group2);
  m_GroupPairFlags[NxU32(lo) << 16 | hi] = flags;
}

NxU32 NxScene::getActorGroupPairFlags(NxU16 group1, NxU16 group2) const {
  if (group1 < 8 && group2 < 8) return m_SmallGroupPairFlags[group1][group2];
  const NxU16 lo = std::min(group1, group2), hi = std::max(group1, group2);
  auto it = m_GroupPairFlags.find(NxU32(lo) << 16 | hi);
  return it == m_GroupPairFlags.end() ? 0 : it->second;
}

// ---- stepping
// ---------------------------------------------------------------------------------------

void NxScene::PreStep(NxReal dt) {
  btContactSolverInfo& info = m_World->world.getSolverInfo();
  // No restitution below the bounce threshold (stored negative).
  info.m_restitutionVelocityThreshold = std::max(0.0f, -m_SDK->getParameter(NX_BOUNCE_THRESHOLD));
  // Rebuilding comes before the bodies are moved and stepped, so that this step already works with
  // the new groups.
  if (m_FilterDirty) {
    m_FilterDirty = false;
    for (NxActor* actor : m_Actors) actor->RebuildCollision();
  }
  // The SDK parameter is compared with the value of the last step, so mass properties are applied
  // again only in the step after it changed.
  const NxReal ccd = m_SDK->getParameter(NX_CONTINUOUS_CD);
  const bool ccdChanged = ccd != m_LastCCD;
  m_LastCCD = ccd;
  for (NxActor* actor : m_Bodies) {
    if (ccdChanged) actor->ApplyMassProperties();
    if (actor->m_HasTarget) {
      // The back end derives the kinematic velocity from the pose change over the step.
      actor->m_Pose = actor->m_Target;
      // The target is the actor's pose, while Bullet wants the pose of the body; m_Frame leads
      // from one to the other. A target is used up by one step.
      actor->m_Body->setWorldTransform(ToBt(actor->m_Target) * ToBt(actor->m_Frame));
      actor->m_HasTarget = false;
    }
    // Followers are updated after the target pose has been taken over, so they start the step at
    // the actor's new place. PostStep does it again once the body has moved.
    if (actor->m_HasFollowers) actor->UpdateFollowers();
  }
  for (NxJoint* joint : m_Joints) joint->ApplySpringForces(dt);
}

// Runs the whole step before returning and leaves the events queued. A time of 0 is allowed: it
// only detects collisions, so overlaps and touches are brought up to date without motion.
void NxScene::simulate(NxReal elapsedTime) {
  if (!std::isfinite(elapsedTime) || elapsedTime < 0) {
    m_SDK->Report(NXE_INVALID_PARAMETER, "simulate: invalid time", __FILE__, __LINE__);
    return;
  }
  // Events of a step that nobody fetched are delivered before the new step adds its own.
  if (m_ResultsPending) DeliverReports();
  PreStep(elapsedTime);
  btDiscreteDynamicsWorld& world = m_World->world;
  // The previous value is put back afterwards rather than null, so a step nested in another
  // scene's step on this thread leaves the outer scene in place for OnContactAdded.
  NxScene* const outer = tSteppingScene;
  tSteppingScene = this;
  if (elapsedTime > 0) {
    // With zero substeps Bullet advances by exactly the given time. Otherwise it runs fixed steps,
    // at most m_MaxIter, and carries the remainder over: 0.11 s with a 0.02 s step makes five due
    // and 0.01 s left; with a limit of 3, three run and the other two are lost.
    if (m_Method == NX_TIMESTEP_VARIABLE)
      world.stepSimulation(elapsedTime, 0);
    else
      world.stepSimulation(elapsedTime, int(m_MaxIter), m_MaxTimestep);
  } else {
    world.performDiscreteCollisionDetection();
  }
  tSteppingScene = outer;
  PostStep(elapsedTime);
}

void NxScene::PostStep(NxReal dt) {
  // The count goes up before events are collected, as it is the stamp that marks overlaps and
  // pairs as seen in this step.
  ++m_StepCount;
  const NxReal sdkMaxAngular = m_SDK->getParameter(NX_MAX_ANGULAR_VELOCITY);
  for (NxActor* actor : m_Bodies) {
    btRigidBody* body = actor->m_Body;
    if (!body->isActive()) continue;
    // A negative limit on the actor means the SDK's value applies; a negative SDK value then means
    // no limit. The clamp keeps the spin axis: a speed of 14 against a limit of 7 is scaled by
    // 0.5.
    const NxReal maxAngular =
        actor->m_MaxAngularVelocity >= 0 ? actor->m_MaxAngularVelocity : sdkMaxAngular;
    const btVector3 w = body->getAngularVelocity();
    if (maxAngular >= 0 && w.length2() > maxAngular * maxAngular)
      body->setAngularVelocity(w * (maxAngular / w.length()));
    if (actor->m_HasFollowers) actor->UpdateFollowers();
  }
  CollectEvents(dt);
  CheckJoints(dt);
  m_ResultsPending = true;
}

// The step has already finished inside simulate, so there is nothing to wait for and the status
// and blocking arguments are not used. A second call without a new step delivers nothing.
bool NxScene::fetchResults(NxSimulationStatus, bool, NxU32* errorState) {
  if (errorState) *errorState = 0;
  if (m_ResultsPending) DeliverReports();
  return true;
}

bool NxScene::checkResults(NxSimulationStatus, bool) const { return true; }

void NxScene::CollectEvents(NxReal dt) {
  // One pass over the contact manifolds serves trigger and contact reports; scenes that need
  // neither skip it.
  const bool triggers = m_TriggerShapes > 0 || !m_OverlappedTriggers.empty();
  // Pairs still on record keep the pass going even if no flags are wanted any more, so they can
  // age out in FinishContacts.
  const bool contacts = m_AnyPairFlags || !m_ContactPairs.empty();
  if (triggers || contacts) {
    const NxReal touchDistance = std::max(0.0f, m_SDK->getParameter(NX_SKIN_WIDTH));
    // Turns impulses into forces. With no time elapsed it is 0, which gives zero forces instead of
    // a division by zero.
    const NxReal inverseDt = dt > 0 ? 1.0f / dt : 0.0f;
    btCollisionDispatcher& dispatcher = m_World->dispatcher;
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
      const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
      // Bullet keeps a manifold while the bounds of two objects overlap, so one without points
      // means near, not touching.
      if (manifold->getNumContacts() == 0) continue;
      const btCollisionObject* o0 = manifold->getBody0();
      const btCollisionObject* o1 = manifold->getBody1();
      if (o0->getUserIndex() == kObjectTrigger || o1->getUserIndex() == kObjectTrigger) {
        if (triggers) TriggerManifold(*manifold, TriggerOf(o0), TriggerOf(o1));
      } else if (contacts) {
        NxActor* a0 = ActorOf(o0);
        NxActor* a1 = ActorOf(o1);
        if (a0 && a1) ContactManifold(*manifold, a0, a1, touchDistance, inverseDt);
      }
    }
  }
  // These run after all manifolds have been stamped; only then does an old stamp mean that an
  // overlap or touch has ended.
  if (!m_OverlappedTriggers.empty()) FinishTriggers();
  if (!m_ContactPairs.empty()) FinishContacts();
}

// Records which shapes the trigger overlaps in this step. No events are queued here, because a
// shape can show up in several points and manifolds; FinishTriggers decides once per shape.
void NxScene::TriggerManifold(const btPersistentManifold& manifold, const NxShape* t0,
                              const NxShape* t1) {
  const NxU32 step = m_StepCount;
  // Exactly one side must be a trigger.
  if ((!t0 && !t1) || (t0 && t1)) return;
  NxShape* trigger = const_cast<NxShape*>(t0 ? t0 : t1);
  int lastId = -1;
  for (int p = 0; p < manifold.getNumContacts(); ++p) {
    const btManifoldPoint& point = manifold.getContactPoint(p);
    const int otherId = t0 ? point.m_index1 : point.m_index0;
    if (otherId == lastId) continue;  // the points of one manifold mostly share their shape
    // Triggers need real contact and do not use the skin width. The test comes before lastId is
    // set, so a separated point does not hide a later touching point of the same shape.
    if (point.getDistance() > 0) continue;
    lastId = otherId;
    if (otherId < 0 || size_t(otherId) >= m_ShapeTable.size() || !m_ShapeTable[size_t(otherId)])
      continue;
    NxShape* other = m_ShapeTable[size_t(otherId)];
    // The other shape's group and trigger flag as the point keeps them: the shape itself is
    // not visited.
    const int traits = (t0 ? point.m_partId1 : point.m_partId0) << kTraitGroupShift;
    const NxU32 otherGroup = NxU32(traits >> kTraitGroupShift) & 31u;
    if ((traits & kTraitTrigger) || !(m_GroupCollision[trigger->m_Group] >> otherGroup & 1))
      continue;
    auto& overlaps = trigger->m_Overlaps;
    auto it = std::find_if(overlaps.begin(), overlaps.end(),
                           [&](const NxShape::Overlap& o) { return o.other == other; });
    if (it == overlaps.end()) {
      // The top bit marks a new overlap and the low 31 bits hold the step. An entry in step 7 is
      // stored as 0x80000007 and reduced to 7 by FinishTriggers. Touched again in step 8 it
      // becomes 8 and counts as staying; untouched in step 9, 8 no longer matches and it counts as
      // left.
      overlaps.push_back({other, step | 0x80000000u});  // entered this step
      if (!trigger->m_InTriggerList) {
        trigger->m_InTriggerList = true;
        m_OverlappedTriggers.push_back(trigger);
      }
    } else if ((it->step & 0x7FFFFFFFu) != step) {
      // Reached only on the first sighting in a later step. Further points in the entry step skip
      // it, as writing the plain step there would erase the entered mark.
      it->step = step;
    }
  }
}

// Turns the stamps into enter, stay and leave events according to the trigger's flags, and drops
// what has ended. The bookkeeping is done whether or not an event is wanted, so flags changed
// later meet a correct state.
void NxScene::FinishTriggers() {
  const NxU32 step = m_StepCount;
  for (size_t t = 0; t < m_OverlappedTriggers.size();) {
    NxShape* trigger = m_OverlappedTriggers[t];
    const NxU32 flags = trigger->getFlags();
    auto& overlaps = trigger->m_Overlaps;
    for (size_t i = 0; i < overlaps.size();) {
      NxShape::Overlap& overlap = overlaps[i];
      const bool entered = (overlap.step & 0x80000000u) != 0;
      const bool present = (overlap.step & 0x7FFFFFFFu) == step;
      if (!present) {
        if (flags & NX_TRIGGER_ON_LEAVE)
          m_PendingTriggers.push_back({trigger, overlap.other, NX_STATUS_LEAVE});
        // The last overlap fills the gap and the index stays put, so the moved entry is looked at
        // next. The event has to be queued first, as this overwrites the entry.
        overlap = overlaps.back();
        overlaps.pop_back();
        continue;
      }
      if (entered) {
        if (flags & NX_TRIGGER_ON_ENTER)
          m_PendingTriggers.push_back({trigger, overlap.other, NX_STATUS_ENTER});
        overlap.step = step;
      } else if (flags & NX_TRIGGER_ON_STAY) {
        m_PendingTriggers.push_back({trigger, overlap.other, NX_STATUS_STAY});
      }
      ++i;
    }
    if (overlaps.empty()) {
      trigger->m_InTriggerList = false;
      m_OverlappedTriggers[t] = m_OverlappedTriggers.back();
      m_OverlappedTriggers.pop_back();
      continue;
    }
    ++t;
  }
}

// Adds one manifold to the state of its actor pair. Two actors can share several manifolds, so
// points and forces are summed over the step and FinishContacts reports the pair once.
void NxScene::ContactManifold(const btPersistentManifold& manifold, NxActor* a0, NxActor* a1,
                              NxReal touchDistance, NxReal inverseDt) {
  const NxU32 step = m_StepCount;
  const int points = manifold.getNumContacts();
  const NxU32 flags = getActorGroupPairFlags(a0->m_Group, a1->m_Group);
  if (!(flags & (NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH))) return;
  bool touching = false;
  for (int p = 0; p < points && !touching; ++p)
    touching = manifold.getContactPoint(p).getDistance() <= touchDistance;
  if (!touching) return;
  const bool ordered = a0->m_Serial < a1->m_Serial;
  // The lower serial goes into the high half, so both orders of the bodies give the same key:
  // serials 9 and 3 give 3 << 32 | 9 either way.
  const uint64_t key = ordered ? uint64_t(a0->m_Serial) << 32 | a1->m_Serial
                               : uint64_t(a1->m_Serial) << 32 | a0->m_Serial;
  ContactPairState& pair = m_ContactPairs[key];
  if (!pair.actors[0]) {
    pair.actors[0] = ordered ? a0 : a1;
    pair.actors[1] = ordered ? a1 : a0;
  }
  // The first touching manifold of a step clears the sums of the previous one; later manifolds of
  // the same step add to them.
  if (pair.lastStep != step) {
    pair.lastStep = step;
    pair.points.clear();
    pair.normalForce = NxVec3();
    pair.frictionForce = NxVec3();
  }
  // Bullet may list the bodies in the other order than the pair does. Shapes are then swapped and
  // directions negated, so the normal points from actors[1] towards actors[0] in either case.
  const bool flipped = pair.actors[0] != a0;
  const NxReal sign = flipped ? -1.0f : 1.0f;
  for (int p = 0; p < points; ++p) {
    const btManifoldPoint& point = manifold.getContactPoint(p);
    // The skin width applies to each point too: at a skin width of 0.025 a point 0.02 apart is
    // reported and one 0.03 apart is left out, even if others in the manifold touch.
    if (point.getDistance() > touchDistance) continue;
    NxContactPoint out;
    const int id0 = flipped ? point.m_index1 : point.m_index0;
    const int id1 = flipped ? point.m_index0 : point.m_index1;
    out.shapes[0] =
        id0 >= 0 && size_t(id0) < m_ShapeTable.size() ? m_ShapeTable[size_t(id0)] : nullptr;
    out.shapes[1] =
        id1 >= 0 && size_t(id1) < m_ShapeTable.size() ? m_ShapeTable[size_t(id1)] : nullptr;
    out.point = ToNx((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
    out.normal = ToNx(point.m_normalWorldOnB * sign);
    out.separation = point.getDistance();
    pair.points.push_back(out);
    pair.normalForce +=
        ToNx(point.m_normalWorldOnB * (point.getAppliedImpulse() * inverseDt * sign));
    pair.frictionForce += ToNx((point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2) *
                               (inverseDt * sign));
  }
}

// Compares each pair's stamp with this step and its touching flag from the last one. New contact
// gives start and touch together, lasting contact gives touch, and a stale stamp gives end, after
// which the pair is forgotten.
void NxScene::FinishContacts() {
  const NxU32 step = m_StepCount;
  for (auto it = m_ContactPairs.begin(); it != m_ContactPairs.end();) {
    ContactPairState& pair = it->second;
    const NxU32 flags = getActorGroupPairFlags(pair.actors[0]->m_Group, pair.actors[1]->m_Group);
    const bool now = pair.lastStep == step;
    NxU32 events = 0;
    if (now && !pair.touching) events |= NX_NOTIFY_ON_START_TOUCH;
    if (now) events |= NX_NOTIFY_ON_TOUCH;
    if (!now && pair.touching) events |= NX_NOTIFY_ON_END_TOUCH;
    // The flags are read again here, so the events follow the groups the actors have now.
    events &= flags;
    if (events) {
      PendingContact contact;
      contact.pair.actors[0] = pair.actors[0];
      contact.pair.actors[1] = pair.actors[1];
      contact.events = events;
      // An offset is kept rather than a pointer, because m_PendingPoints may move in memory as it
      // grows. DeliverReports makes the pointer once the list is complete.
      contact.pointStart = NxU32(m_PendingPoints.size());
      if (now) {
        contact.pair.sumNormalForce = pair.normalForce;
        contact.pair.sumFrictionForce = pair.frictionForce;
        contact.pair.pointCount = NxU32(pair.points.size());
        m_PendingPoints.insert(m_PendingPoints.end(), pair.points.begin(), pair.points.end());
      }
      m_PendingContacts.push_back(contact);
    }
    if (!now) {
      it = m_ContactPairs.erase(it);
    } else {
      pair.touching = true;
      ++it;
    }
  }
}

// Breaks are only queued here; the joint stays in the scene until DeliverReports has asked the
// user.
void NxScene::CheckJoints(NxReal dt) {
  for (NxJoint* joint : m_Joints) {
    NxReal value = 0;
    if (joint->CheckBreak(dt, value)) m_PendingBreaks.push_back({joint, value});
  }
}

void NxScene::DeliverReports() {
  // Cleared before the callbacks run, so a callback that calls fetchResults does not start a
  // second delivery. The queues are swapped into locals for the same reason: a step started in a
  // callback fills fresh lists, not the ones being walked.
  m_ResultsPending = false;
  std::vector<PendingTrigger> triggers;
  std::vector<PendingContact> contacts;
  std::vector<NxContactPoint> points;
  std::vector<PendingBreak> breaks;
  triggers.swap(m_PendingTriggers);
  contacts.swap(m_PendingContacts);
  points.swap(m_PendingPoints);
  breaks.swap(m_PendingBreaks);
  if (m_TriggerReport)
    for (const PendingTrigger& t : triggers)
      m_TriggerReport->onTrigger(*t.trigger, *t.other, t.status);
  if (m_ContactReport)
    for (PendingContact& c : contacts) {
      c.pair.points = c.pair.pointCount ? points.data() + c.pointStart : nullptr;
      m_ContactReport->onContactNotify(c.pair, c.events);
    }
  for (const PendingBreak& b : breaks) {
    // An earlier callback may have released the joint, so its pointer is looked up in the list
    // before it is used.
    if (std::find(m_Joints.begin(), m_Joints.end(), b.joint) == m_Joints.end()) continue;
    // The joint is released only if the user's callback returns true; with no callback set it
    // stays.
    if (m_Notify && m_Notify->onJointBreak(b.value, *b.joint)) releaseJoint(*b.joint);
  }
  // Keep the buffers' capacity for the next step.
  triggers.clear();
  contacts.clear();
  points.clear();
  breaks.clear();
  // The emptied buffers go back only where the member is still empty, so events queued during the
  // callbacks are not lost.
  if (m_PendingTriggers.empty()) m_PendingTriggers.swap(triggers);
  if (m_PendingContacts.empty()) m_PendingContacts.swap(contacts);
  if (m_PendingPoints.empty()) m_PendingPoints.swap(points);
  if (m_PendingBreaks.empty()) m_PendingBreaks.swap(breaks);
}
