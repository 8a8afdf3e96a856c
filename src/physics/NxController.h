// Character controllers: upright capsules moved by collide-and-slide through a scene, climbing
// steps up to a height, refusing slopes steeper than a limit, and reporting the shapes they
// touch. Each controller owns a kinematic actor with one capsule shape that follows it when the
// manager updates the controllers.
#pragma once

#include <vector>

#include "physics/NxTypes.h"

class NxController;

// Positions of controllers are kept in double precision.
struct NxExtendedVec3 {
  double x = 0, y = 0, z = 0;
  NxExtendedVec3() = default;
  constexpr NxExtendedVec3(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
};

enum NxControllerFlag : NxU32 {
  NXCC_COLLISION_SIDES = 1,
  NXCC_COLLISION_UP = 2,
  NXCC_COLLISION_DOWN = 4
};

enum NxCCTInteractionFlag {
  NXIF_INTERACTION_INCLUDE = 0,
  NXIF_INTERACTION_EXCLUDE = 1,
  NXIF_INTERACTION_USE_FILTER = 2
};

enum NxControllerAction { NX_ACTION_NONE = 0, NX_ACTION_PUSH = 1 };

struct NxControllerShapeHit {
  NxController* controller = nullptr;
  NxShape* shape = nullptr;
  NxExtendedVec3 worldPos;
  NxVec3 worldNormal;
  NxU32 id = 0;
  NxVec3 dir;         // unit direction of the motion that touched the shape
  NxReal length = 0;  // length of that motion
};

struct NxControllersHit {
  NxController* controller = nullptr;
  NxController* other = nullptr;
};

// Called during move(), once per touched shape and move.
class NxUserControllerHitReport {
 public:
  virtual ~NxUserControllerHitReport() = default;
  virtual NxControllerAction onShapeHit(const NxControllerShapeHit& hit) = 0;
  virtual NxControllerAction onControllerHit(const NxControllersHit& hit) = 0;
};

// Valid when finite, radius > 0, height >= 0, skin width >= 0, step offset >= 0 and the slope
// limit (a cosine; 0 = any slope) in 0..1.
struct NxCapsuleControllerDesc {
  bool isValid() const;
  NxExtendedVec3 position;  // capsule centre
  NxReal slopeLimit = 0.707f;
  NxReal skinWidth = 0.1f;
  NxReal stepOffset = 0.5f;
  NxReal radius = 0.5f;
  NxReal height = 1.0f;  // cylinder part, without the caps
  NxUserControllerHitReport* callback = nullptr;
  NxCCTInteractionFlag interactionFlag = NXIF_INTERACTION_INCLUDE;
  void* userData = nullptr;
};

class NxController : public NxKitAllocated {
 public:
  // Moves by disp, sliding along the shapes of activeGroups; moves shorter than minDist are not
  // performed. collisionFlags receives NxControllerFlag bits. sharpness is accepted for the
  // interface; positions are not filtered.
  void move(const NxVec3& disp, NxU32 activeGroups, NxReal minDist, NxU32& collisionFlags,
            NxReal sharpness = 1.0f);
  bool setPosition(const NxExtendedVec3& position);  // no collision test
  const NxExtendedVec3& getPosition() const { return m_Position; }
  const NxExtendedVec3& getFilteredPosition() const { return m_Position; }
  NxActor* getActor() const { return m_Actor; }
  bool setRadius(NxReal radius);
  NxReal getRadius() const { return m_Desc.radius; }
  bool setHeight(NxReal height);
  NxReal getHeight() const { return m_Desc.height; }
  void setStepOffset(NxReal offset) { m_Desc.stepOffset = offset; }
  NxReal getStepOffset() const { return m_Desc.stepOffset; }
  NxReal getSlopeLimit() const { return m_Desc.slopeLimit; }
  NxReal getSkinWidth() const { return m_Desc.skinWidth; }
  // With collision off, moves go straight through everything.
  void setCollision(bool enabled) { m_Collision = enabled; }
  void reportSceneChanged() {}
  void* getUserData() const { return m_Desc.userData; }
  NxScene& getScene() const { return *m_Scene; }

 private:
  friend class NxControllerManager;
  NxController() = default;
  NxVec3 Slide(const NxVec3& start, const NxVec3& motion, NxU32 activeGroups, NxReal minDist,
               int pass, NxU32& flags, std::vector<NxControllerShapeHit>& touched);
  bool Walkable(const NxVec3& normal) const;
  NxCapsule CapsuleAt(const NxVec3& centre, NxReal extraRadius) const;

  NxScene* m_Scene = nullptr;
  NxActor* m_Actor = nullptr;
  NxCapsuleControllerDesc m_Desc;
  NxExtendedVec3 m_Position;
  bool m_Collision = true;
  class NxControllerManager* m_Manager = nullptr;
};

class NxControllerManager : public NxKitAllocated {
 public:
  NxController* createController(NxScene* scene, const NxCapsuleControllerDesc& desc);
  void releaseController(NxController& controller);
  NxU32 getNbControllers() const { return NxU32(m_Controllers.size()); }
  NxController* getController(NxU32 index) const {
    return index < m_Controllers.size() ? m_Controllers[index] : nullptr;
  }
  void purgeControllers();
  // The kinematic actors follow their controllers (reached at the next scene step).
  void updateControllers();
  NxController* FindByActor(const NxActor* actor) const;

 private:
  friend NxControllerManager* NxCreateControllerManager(NxUserAllocator*);
  friend void NxReleaseControllerManager(NxControllerManager*);
  NxControllerManager() = default;
  ~NxControllerManager();
  std::vector<NxController*> m_Controllers;
  NxUserAllocator* m_Allocator = nullptr;
};

NxControllerManager* NxCreateControllerManager(NxUserAllocator* allocator);
void NxReleaseControllerManager(NxControllerManager* manager);
