/*
 * Moves upright capsules through a scene by sweeping them instead of simulating them. A manager
 * creates each controller with a kinematic actor as its body in the scene and frees both together.
 * move splits a displacement into an up, a side and a down pass, each starting where the previous
 * one ended, and stores the result in m_Position. The actor does not follow until
 * updateControllers hands it that position, so call it after the moves and before the scene's next
 * step.
 */
#include "physics/NxController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "physics/NxPhysicsSDK.h"

namespace {

// Motion still left after this many contacts is dropped, which bounds the work in tight corners.
constexpr int kMaxSlideIterations = 6;
constexpr NxU32 kMaxSweepHits = 32;
constexpr NxReal kContactGap = 1e-4f;  // kept between the inflated capsule and obstacles

// The pass decides which collision flags a contact raises and how steep or walkable surfaces
// deflect the motion.
enum Pass { kPassUp, kPassSide, kPassDown };

NxVec3 ToVec(const NxExtendedVec3& p) { return NxVec3(NxReal(p.x), NxReal(p.y), NxReal(p.z)); }

bool Finite(NxReal v) { return std::isfinite(v); }

}  // namespace

// The slope limit lies in 0..1 because it is compared with the y component of a contact normal. A
// height of 0 is allowed and leaves a sphere, since height is the distance between the centres of
// the two caps.
bool NxCapsuleControllerDesc::isValid() const {
  return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z) &&
         Finite(slopeLimit) && slopeLimit >= 0 && slopeLimit <= 1 && Finite(skinWidth) &&
         skinWidth >= 0 && Finite(stepOffset) && stepOffset >= 0 && Finite(radius) && radius > 0 &&
         Finite(height) && height >= 0;
}

// ---- manager
// --------------------------------------------------------------------------------------

NxControllerManager* NxCreateControllerManager(NxUserAllocator* allocator) {
  NxControllerManager* manager = new NxControllerManager();
  manager->m_Allocator = allocator;
  return manager;
}

void NxReleaseControllerManager(NxControllerManager* manager) { delete manager; }

// Releasing the controllers gives their actors back to their scenes, so those scenes must still
// exist here.
NxControllerManager::~NxControllerManager() { purgeControllers(); }

NxController* NxControllerManager::createController(NxScene* scene,
                                                    const NxCapsuleControllerDesc& desc) {
  if (!scene || !desc.isValid()) {
    // The report goes through the scene's SDK, so a null scene fails silently.
    if (scene)
      scene->getPhysicsSDK().Report(NXE_INVALID_PARAMETER,
                                    "createController: invalid controller description", __FILE__,
                                    __LINE__);
    return nullptr;
  }
  // The controller's own kinematic capsule: what other bodies, rays and triggers meet.
  NxCapsuleShapeDesc capsule;
  capsule.radius = desc.radius;
  capsule.height = desc.height;
  NxBodyDesc body;
  body.flags = NX_BF_KINEMATIC;
  body.mass = 1;
  body.massSpaceInertia = NxVec3(1, 1, 1);
  NxActorDesc actorDesc;
  // The descriptions hold only pointers to these locals, which must outlive createActor. The
  // capsule is the sole entry, so setRadius and setHeight can reach it as shape 0.
  actorDesc.shapes = {&capsule};
  actorDesc.body = &body;
  actorDesc.globalPose.t = ToVec(desc.position);
  NxActor* actor = scene->createActor(actorDesc);
  // The controller is allocated only once the actor exists, so a failure leaves nothing to undo.
  if (!actor) return nullptr;
  NxController* controller = new NxController();
  controller->m_Scene = scene;
  controller->m_Actor = actor;
  controller->m_Desc = desc;
  controller->m_Position = desc.position;
  controller->m_Manager = this;
  m_Controllers.push_back(controller);
  return controller;
}

void NxControllerManager::releaseController(NxController& controller) {
  auto it = std::find(m_Controllers.begin(), m_Controllers.end(), &controller);
  // A controller that is not in this manager's list is left alone.
  if (it == m_Controllers.end()) return;
  m_Controllers.erase(it);
  if (controller.m_Actor) controller.m_Scene->releaseActor(*controller.m_Actor);
  delete &controller;
}

void NxControllerManager::purgeControllers() {
  while (!m_Controllers.empty()) releaseController(*m_Controllers.back());
}

void NxControllerManager::updateControllers() {
  for (NxController* controller : m_Controllers)
    if (controller->m_Actor) controller->m_Actor->moveGlobalPosition(ToVec(controller->m_Position));
}

NxController* NxControllerManager::FindByActor(const NxActor* actor) const {
  for (NxController* controller : m_Controllers)
    if (controller->m_Actor == actor) return controller;
  return nullptr;
}

// ---- controller
// -------------------------------------------------------------------------------------

bool NxController::setPosition(const NxExtendedVec3& position) {
  // Nothing is swept here, so the new position may overlap obstacles. On failure the old one
  // stays.
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
    return false;
  m_Position = position;
  return true;
}

bool NxController::setRadius(NxReal radius) {
  if (!Finite(radius) || radius <= 0) return false;
  m_Desc.radius = radius;
  if (m_Actor) m_Actor->getShapes()[0]->setRadius(radius);
  return true;
}

// The centre stays put, so the capsule grows at both ends: going from height 1 to 2 lowers its
// bottom by 0.5.
bool NxController::setHeight(NxReal height) {
  if (!Finite(height) || height < 0) return false;
  m_Desc.height = height;
  if (m_Actor) m_Actor->getShapes()[0]->setHeight(height);
  return true;
}

bool NxController::Walkable(const NxVec3& normal) const {
  // The limit is the cosine of the steepest slope: 0.707 accepts about 45 degrees, while a normal
  // with y = 0.6 is refused. A limit of 0 accepts practically every surface that faces upwards.
  return m_Desc.slopeLimit > 0 ? normal.y >= m_Desc.slopeLimit : normal.y > 1e-3f;
}

NxCapsule NxController::CapsuleAt(const NxVec3& centre, NxReal extraRadius) const {
  NxCapsule capsule;
  capsule.radius = m_Desc.radius + extraRadius;
  capsule.p0 = centre - NxVec3(0, m_Desc.height * 0.5f, 0);
  capsule.p1 = centre + NxVec3(0, m_Desc.height * 0.5f, 0);
  return capsule;
}

// One collide-and-slide pass: moves the capsule (inflated by the skin width) along motion,
// stopping at obstacles and sliding along them.
NxVec3 NxController::Slide(const NxVec3& start, const NxVec3& motion, NxU32 activeGroups, NxReal,
                           int pass, NxU32& flags, std::vector<NxControllerShapeHit>& touched) {
  NxVec3 position = start;
  NxVec3 remaining = motion;
  const NxReal passLength = motion.magnitude();
  if (passLength < 1e-6f) return position;
  const NxVec3 passDirection = motion * (1.0f / passLength);
  NxSweepQueryHit hits[kMaxSweepHits];
  for (int iteration = 0; iteration < kMaxSlideIterations; ++iteration) {
    const NxReal length = remaining.magnitude();
    if (length < 1e-5f) break;
    const NxVec3 direction = remaining * (1.0f / length);
    // Sweeping with the skin width added keeps the capsule proper about that far from obstacles.
    const NxU32 count =
        m_Scene->linearCapsuleSweep(CapsuleAt(position, m_Desc.skinWidth), remaining,
                                    NX_SF_STATICS | NX_SF_DYNAMICS | NX_SF_ALL_HITS, nullptr,
                                    kMaxSweepHits, hits, activeGroups, m_Actor);
    const NxSweepQueryHit* blocking = nullptr;
    // Hits whose normal does not oppose the motion are skipped, so the capsule can slide along a
    // surface or move away from it. The first opposing hit is taken, which relies on the hits
    // being ordered nearest first.
    for (NxU32 i = 0; i < count && !blocking; ++i)
      if (hits[i].normal.dot(direction) < -1e-4f) blocking = &hits[i];
    if (!blocking) {
      position += remaining;
      break;
    }
    // t is a fraction of the sweep: t = 0.5 over a length of 0.2 travels 0.0999. The clamp
    // prevents a step backwards when the obstacle is closer than the gap.
    const NxReal travel = std::max(0.0f, blocking->t * length - kContactGap);
    position += direction * travel;
    const NxVec3 normal = blocking->normal;
    NxShape* shape = blocking->hitShape;
    // touched is shared by the passes, so a shape met again keeps the data of its first contact.
    const bool known = std::any_of(touched.begin(), touched.end(),
                                   [&](const NxControllerShapeHit& h) { return h.shape == shape; });
    if (!known) {
      NxControllerShapeHit hit;
      hit.controller = this;
      hit.shape = shape;
      hit.worldPos = NxExtendedVec3(blocking->point.x, blocking->point.y, blocking->point.z);
      hit.worldNormal = normal;
      hit.dir = passDirection;
      hit.length = passLength;
      touched.push_back(hit);
    }
    const bool walkable = Walkable(normal);
    if (pass == kPassUp) flags |= NXCC_COLLISION_UP;
    // Surfaces too steep to stand on touch the capsule's sides, whichever pass meets them.
    if (pass != kPassUp && !walkable) flags |= NXCC_COLLISION_SIDES;
    if (pass == kPassDown && walkable) {
      flags |= NXCC_COLLISION_DOWN;
      break;  // standing: no sliding down a walkable slope
    }
    NxVec3 left = remaining - direction * travel;
    NxVec3 plane = normal;
    if (pass == kPassSide && !walkable) {
      // A wall or a too steep slope: slide along it horizontally, never up it.
      plane.y = 0;
      const NxReal m = plane.magnitude();
      plane = m > 1e-6f ? plane * (1.0f / m) : normal;
    }
    // Removes the part of the motion that runs into the surface. With (0.4, 0, 0.3) left and a
    // wall normal of (-1, 0, 0), (0, 0, 0.3) remains. In the side pass a walkable normal keeps its
    // y, so (1, 0, 0) against (-0.6, 0.8, 0) becomes (0.64, 0.48, 0) and climbs the slope.
    left -= plane * left.dot(plane);
    remaining = left;
  }
  return position;
}

void NxController::move(const NxVec3& disp, NxU32 activeGroups, NxReal minDist,
                        NxU32& collisionFlags, NxReal) {
  collisionFlags = 0;
  // A displacement below minDist changes nothing and triggers no callbacks.
  if (!disp.isFinite() || disp.magnitude() < minDist) return;
  const NxVec3 start = ToVec(m_Position);
  if (!m_Collision) {
    const NxVec3 end = start + disp;
    m_Position = NxExtendedVec3(end.x, end.y, end.z);
    return;
  }
  std::vector<NxControllerShapeHit> touched;
  const NxReal up = std::max(disp.y, 0.0f);
  const NxReal down = std::max(-disp.y, 0.0f);
  const NxVec3 side(disp.x, 0, disp.z);
  const bool sideways = side.magnitude() > 1e-6f;
  auto run = [&](NxReal stepOffset, NxU32& flags) {
    // Kept apart from flags because a ceiling that merely shortens the step lift is no collision
    // for the caller. With up = 0 and a lift of 0.3 cut to 0.1 nothing is flagged; with up = 0.2 a
    // rise of 0.1 is.
    NxU32 upFlags = 0;
    const NxVec3 raised = Slide(start, NxVec3(0, up + stepOffset, 0), activeGroups, minDist,
                                kPassUp, upFlags, touched);
    const NxReal risen = raised.y - start.y;
    if (upFlags && risen < up - 1e-4f) flags |= NXCC_COLLISION_UP;
    // The lift beyond the requested rise, which the down pass takes back. With a step of 0.3 and
    // down = 0.1 the capsule rises 0.3, then sinks by up to 0.4, a net 0.1 in free space.
    const NxReal climbed = std::max(0.0f, risen - up);
    const NxVec3 moved = Slide(raised, side, activeGroups, minDist, kPassSide, flags, touched);
    NxU32 downFlags = 0;
    const NxVec3 end = Slide(moved, NxVec3(0, -(down + climbed), 0), activeGroups, minDist,
                             kPassDown, downFlags, touched);
    flags |= downFlags;
    return std::make_pair(end, end.y - start.y > 1e-4f && climbed > 0);
  };
  NxU32 flags = 0;
  // The step lift applies only to sideways motion, so a purely vertical move is never raised by
  // it.
  std::pair<NxVec3, bool> result = run(sideways ? m_Desc.stepOffset : 0.0f, flags);
  if (result.second && !(flags & NXCC_COLLISION_DOWN)) {
    // The step offset lifted the capsule onto something it cannot stand on: move again
    // without climbing.
    flags = 0;
    // Contacts from the discarded attempt must not reach the callbacks.
    touched.clear();
    result = run(0.0f, flags);
  }
  collisionFlags = flags;
  // Stored before the callbacks run, so they already see the final position.
  m_Position = NxExtendedVec3(result.first.x, result.first.y, result.first.z);
  // One report per touched shape; other controllers' capsules are controller hits.
  if (m_Desc.callback)
    for (const NxControllerShapeHit& hit : touched) {
      // Each shape is dereferenced on its turn, so a callback must not release shapes still
      // waiting in the list.
      if (NxController* other =
              m_Manager ? m_Manager->FindByActor(&hit.shape->getActor()) : nullptr) {
        NxControllersHit controllers;
        controllers.controller = this;
        controllers.other = other;
        m_Desc.callback->onControllerHit(controllers);
      } else {
        m_Desc.callback->onShapeHit(hit);
      }
    }
}
