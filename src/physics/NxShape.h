// Shapes of the physics kit: their descriptors (with the validity rules the engine's "illegal
// parameters" message depends on) and the live shape on an actor.
#pragma once

#include <memory>
#include <vector>

#include "physics/NxTypes.h"

class btCollisionShape;
class btCollisionObject;
namespace physics_detail {
struct SharedBox;
}

// Common shape description. Valid when the pose is finite, group < 32, the material index is
// not 0xFFFF and density, mass and skin width are finite.
struct NxShapeDesc {
  explicit NxShapeDesc(NxShapeType t) : type(t) {}
  virtual ~NxShapeDesc() = default;
  virtual bool isValid() const;
  NxShapeType getType() const { return type; }

  NxShapeType type;
  NxMat34 localPose;
  NxU32 shapeFlags = 0;
  NxU16 group = 0;
  NxU16 materialIndex = 0;
  NxCCDSkeleton* ccdSkeleton = nullptr;
  NxReal density = 1.0f;
  NxReal mass = -1.0f;       // > 0 overrides density in mass computation
  NxReal skinWidth = -1.0f;  // < 0: the SDK's skin width
  void* userData = nullptr;
};

struct NxSphereShapeDesc : NxShapeDesc {
  NxSphereShapeDesc() : NxShapeDesc(NX_SHAPE_SPHERE) {}
  bool isValid() const override;  // radius finite and >= 0
  NxReal radius = 1.0f;
};

struct NxBoxShapeDesc : NxShapeDesc {
  NxBoxShapeDesc() : NxShapeDesc(NX_SHAPE_BOX) {}
  bool isValid() const override;  // half extents finite and >= 0
  NxVec3 dimensions{1, 1, 1};     // half extents
};

// Capsule along the local Y axis; height is the cylinder part without the two caps.
struct NxCapsuleShapeDesc : NxShapeDesc {
  NxCapsuleShapeDesc() : NxShapeDesc(NX_SHAPE_CAPSULE) {}
  bool isValid() const override;
  NxReal radius = 1.0f;
  NxReal height = 1.0f;
  NxU32 flags = 0;
};

struct NxConvexShapeDesc : NxShapeDesc {
  NxConvexShapeDesc() : NxShapeDesc(NX_SHAPE_CONVEX) {}
  bool isValid() const override;  // a mesh is present
  NxConvexMesh* meshData = nullptr;
  NxU32 meshFlags = 0;  // NX_MESH_SMOOTH_SPHERE_COLLISIONS
};

struct NxTriangleMeshShapeDesc : NxShapeDesc {
  NxTriangleMeshShapeDesc() : NxShapeDesc(NX_SHAPE_MESH) {}
  bool isValid() const override;  // a mesh is present
  NxTriangleMesh* meshData = nullptr;
  NxU32 meshFlags = 0;
  NxU32 meshPagingMode = 0;
};

// Height field with rows along local X and columns along local Z, its first sample at the
// shape's origin; height = sample * heightScale.
struct NxHeightFieldShapeDesc : NxShapeDesc {
  NxHeightFieldShapeDesc() : NxShapeDesc(NX_SHAPE_HEIGHTFIELD) {}
  bool isValid() const override;
  NxHeightField* heightField = nullptr;
  NxReal heightScale = 1.0f;
  NxReal rowScale = 1.0f;
  NxReal columnScale = 1.0f;
  NxU16 materialIndexHighBits = 0;
  NxU16 holeMaterial = 0;
  NxU32 meshFlags = 0;
};

// A shape on an actor. Sizes change in place; the owning body's mass is recomputed only when
// the caller asks (updateMassFromShapes).
class NxShape : public NxKitAllocated {
 public:
  NxShapeType getType() const { return m_Type; }
  NxActor& getActor() const { return *m_Actor; }

  void setGroup(NxU16 group);  // 0..31
  NxU16 getGroup() const { return m_Group; }
  void setFlag(NxShapeFlag flag, bool value);  // flag may be a combination (e.g. 7)
  bool getFlag(NxShapeFlag flag) const { return (m_Flags & flag) == NxU32(flag); }
  NxU32 getFlags() const { return m_Flags; }
  void setMaterial(NxU16 materialIndex);
  NxU16 getMaterial() const { return m_Material; }
  bool isTrigger() const { return (m_Flags & NX_TRIGGER_ENABLE) != 0; }

  // Pose relative to the actor, and in the world.
  void setLocalPose(const NxMat34& pose);
  const NxMat34& getLocalPose() const { return m_LocalPose; }
  void setGlobalPose(const NxMat34& pose);  // keeps the actor, changes the local pose
  NxMat34 getGlobalPose() const;
  void getWorldBounds(NxBounds3& bounds) const;

  // Single-shape ray test: true and the hit when the shape is hit within maxDist.
  bool raycast(const NxRay& ray, NxReal maxDist, NxU32 hintFlags, NxRaycastHit& hit,
               bool firstHit) const;

  NxCCDSkeleton* getCCDSkeleton() const { return m_Skeleton; }
  void setCCDSkeleton(NxCCDSkeleton* skeleton);

  // Box half extents.
  void setDimensions(const NxVec3& halfExtents);
  NxVec3 getDimensions() const { return m_Dimensions; }
  // Sphere and capsule radius.
  void setRadius(NxReal radius);
  NxReal getRadius() const { return m_Radius; }
  // Capsule cylinder height.
  void setHeight(NxReal height);
  NxReal getHeight() const { return m_Height; }
  // Convex, triangle-mesh and height-field shapes.
  NxConvexMesh* getConvexMesh() const { return m_Convex; }
  NxTriangleMesh* getTriangleMesh() const { return m_Mesh; }
  NxHeightField* getHeightField() const { return m_HeightField; }
  void saveToDesc(NxConvexShapeDesc& desc) const;
  void saveToDesc(NxTriangleMeshShapeDesc& desc) const;

  void* userData = nullptr;

 private:
  friend class NxActor;
  friend class NxScene;
  friend struct NxShapeAccess;
  NxShape() = default;
  // From the kit's slots of its kind (see AllocateKitObject); freed as any kit object.
  static void* operator new(size_t size);
  ~NxShape();
  NxShape(const NxShape&) = delete;
  NxShape& operator=(const NxShape&) = delete;

  void RebuildCollisionShape();  // after a dimension change
  bool IsSolid() const { return !isTrigger(); }

  // Shapes overlapping this trigger shape: the step they were last seen, the high bit set in
  // the step they entered.
  struct Overlap {
    NxShape* other;
    NxU32 step;
  };

  // What each step's contact and trigger gathering reads of a shape comes first, in one line.
  NxShapeType m_Type = NX_SHAPE_SPHERE;
  NxU32 m_Flags = 0;
  NxActor* m_Actor = nullptr;
  NxU16 m_Group = 0;
  NxU16 m_Material = 0;
  int m_Id = -1;  // slot in the scene's shape table, written into contact points
  std::vector<Overlap> m_Overlaps;
  bool m_InTriggerList = false;  // in the scene's list of triggers with overlaps
  NxMat34 m_LocalPose;
  NxMat34 m_Offset;          // shape frame to back-end shape frame (height fields are centred)
  NxMat34 m_ChildTransform;  // back-end body frame to back-end shape frame
  NxReal m_Density = 1.0f;
  NxReal m_Mass = -1.0f;
  NxReal m_SkinWidth = -1.0f;
  NxCCDSkeleton* m_Skeleton = nullptr;
  NxVec3 m_Dimensions;
  NxReal m_Radius = 0;
  NxReal m_Height = 0;
  NxConvexMesh* m_Convex = nullptr;
  NxTriangleMesh* m_Mesh = nullptr;
  NxHeightField* m_HeightField = nullptr;
  NxReal m_HeightScale = 1, m_RowScale = 1, m_ColumnScale = 1;
  // Height-field triangles of this 7-bit material are holes; 0 (the default material) marks none.
  NxU16 m_HoleMaterial = 0;
  NxU32 m_MeshFlags = 0;
  btCollisionShape* m_Bullet = nullptr;
  // The scene's shared box equal to m_Bullet, while this box is an object's whole shape.
  physics_detail::SharedBox* m_Shared = nullptr;
  btCollisionObject* m_Follower = nullptr;  // own collision object of a trigger shape
};
