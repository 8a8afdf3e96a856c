/*
 * Validates shape descriptors, builds the Bullet collision shape behind each live shape and works
 * out its volume, centre and inertia. Setters check their input, store it in the shape's fields
 * and then refresh what depends on them: size changes go through RebuildCollisionShape, which
 * replaces m_Bullet and has the actor rebuild its collision, while pose, group and trigger changes
 * go straight to the actor. Height fields with a hole material get a filtering Bullet shape that
 * asks NxShapeAccess::OverHole about each triangle. ShapeWorld gives the world transform that goes
 * with m_Bullet, and getWorldBounds relies on it.
 */
#include "physics/NxShape.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>

#include "physics/BulletGlue.h"

using namespace physics_detail;

namespace {

bool FiniteShapeValue(NxReal v) { return std::isfinite(v); }

// A height field whose hole triangles never reach contacts or sweeps: every triangle the back
// end hands out passes a filter on the material of the cell half it lies in. (Rays take another
// path in the back end; the scene's ray results apply the same test to the hit point.)
class HoledHeightfieldShape : public btHeightfieldTerrainShape {
 public:
  // The height limits span the full signed 16-bit range whatever the samples hold, so Bullet's
  // vertical centre is fixed at -0.5 sample units. RebuildCollisionShape counts on that for
  // m_Offset and passes the same limits for a field without holes. The height scale stays 1 here
  // because the real scales follow through setLocalScaling.
  HoledHeightfieldShape(const NxShape& owner, int rows, int columns, const void* samples, bool flip)
      : btHeightfieldTerrainShape(rows, columns, samples, 1.0f, -32768.0f, 32767.0f, 1, PHY_SHORT,
                                  flip),
        m_Owner(owner) {}

  // Wraps the caller's callback in a filter on the stack and lets the base class enumerate the
  // triangles, so the callback sees the usual part and index numbers with the hole triangles left
  // out.
  void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                           const btVector3& aabbMax) const override {
    struct Filter : btTriangleCallback {
      const NxShape* owner;
      btTriangleCallback* inner;
      void processTriangle(btVector3* triangle, int part, int index) override {
        // The centroid lies well inside its cell half, so rounding cannot push it over the
        // diagonal. Corners would be ambiguous, since neighbouring triangles share them.
        const btVector3 centre = (triangle[0] + triangle[1] + triangle[2]) / btScalar(3);
        if (!NxShapeAccess::OverHole(*owner, centre)) inner->processTriangle(triangle, part, index);
      }
    } filter;
    filter.owner = &m_Owner;
    filter.inner = callback;
    btHeightfieldTerrainShape::processAllTriangles(&filter, aabbMin, aabbMax);
  }

 private:
  const NxShape& m_Owner;
};

}  // namespace

// Takes a point in the centred, scaled frame of the Bullet shape and tells whether the cell half
// under it has the hole material. Height is ignored. Hole material 0 marks no holes, so such
// fields return early.
bool NxShapeAccess::OverHole(const NxShape& s, const btVector3& local) {
  const NxHeightField* field = s.m_HeightField;
  if (s.m_Type != NX_SHAPE_HEIGHTFIELD || !field || s.m_HoleMaterial == 0) return false;
  if (s.m_RowScale == 0 || s.m_ColumnScale == 0) return false;
  // The back end centres the grid on the shape's origin.
  const double gx = double(local.x()) / s.m_RowScale + 0.5 * double(field->m_Rows - 1);
  // With 5 rows and a row scale of 2, a local x of -3 gives -1.5 + 2 = 0.5, which is halfway
  // across row cell 0.
  const double gz = double(local.z()) / s.m_ColumnScale + 0.5 * double(field->m_Columns - 1);
  // Written as a negated test so that a NaN coordinate also counts as outside, before the
  // conversion to an unsigned index.
  if (!(gx >= 0 && gz >= 0 && gx <= double(field->m_Rows - 1) &&
        gz <= double(field->m_Columns - 1)))
    return false;
  // A point exactly on the far edge belongs to the last cell. With 5 rows, gx = 4 gives row 3 and
  // fx = 1 rather than a cell past the end.
  const NxU32 row = std::min(NxU32(gx), field->m_Rows - 2);
  const NxU32 column = std::min(NxU32(gz), field->m_Columns - 2);
  const double fx = gx - row, fz = gz - column;
  // The tessellation flag picks which diagonal splits the cell, and it must agree with the flip
  // argument given to Bullet. Without it the split is fx + fz = 1: centroid (1/3, 1/3) falls in
  // triangle 0 and (2/3, 2/3) in triangle 1.
  const int triangle = field->m_Tessellated ? (fx > fz ? 0 : 1) : (fx + fz < 1 ? 0 : 1);
  return field->getTriangleMaterial(row, column, triangle) == s.m_HoleMaterial;
}

// ---- descriptors
// ----------------------------------------------------------------------------------

bool NxShapeDesc::isValid() const {
  // Mass and skin width may be negative, since their default of -1 means density and the SDK's
  // skin width are used instead. Only density has to be non-negative.
  return localPose.isFinite() && group < 32 && materialIndex != 0xFFFF &&
         FiniteShapeValue(density) && FiniteShapeValue(mass) && FiniteShapeValue(skinWidth) &&
         density >= 0;
}

bool NxSphereShapeDesc::isValid() const {
  return NxShapeDesc::isValid() && FiniteShapeValue(radius) && radius >= 0;
}

bool NxBoxShapeDesc::isValid() const {
  return NxShapeDesc::isValid() && dimensions.isFinite() && dimensions.x >= 0 &&
         dimensions.y >= 0 && dimensions.z >= 0;
}

bool NxCapsuleShapeDesc::isValid() const {
  return NxShapeDesc::isValid() && FiniteShapeValue(radius) && FiniteShapeValue(height) &&
         radius >= 0 && height >= 0;
}

bool NxConvexShapeDesc::isValid() const { return NxShapeDesc::isValid() && meshData; }

bool NxTriangleMeshShapeDesc::isValid() const { return NxShapeDesc::isValid() && meshData; }

bool NxHeightFieldShapeDesc::isValid() const {
  // Negative scales pass, but zero does not: OverHole divides by the row and column scales.
  return NxShapeDesc::isValid() && heightField && FiniteShapeValue(heightScale) &&
         FiniteShapeValue(rowScale) && FiniteShapeValue(columnScale) && heightScale != 0 &&
         rowScale != 0 && columnScale != 0;
}

// ---- back-end shape
// -------------------------------------------------------------------------------

void* NxShape::operator new(size_t size) { return AllocateKitObject(kPoolShapes, size); }

NxShape::~NxShape() {
  // The shared box goes back through the actor's scene, so actor, scene and world must still be
  // alive here.
  if (m_Shared) m_Actor->m_Scene->m_World->ReleaseBox(m_Shared);
  // The Bullet shape is deleted before the references drop because mesh and height-field shapes
  // read the mesh's own data in place. The meshes themselves are only counted here, not freed.
  delete m_Bullet;
  if (m_Convex) --m_Convex->m_References;
  if (m_Mesh) --m_Mesh->m_References;
  if (m_HeightField) --m_HeightField->m_References;
  if (m_Skeleton) --m_Skeleton->m_References;
}

// Builds a new Bullet shape from the current fields and swaps it in. On the first build there is
// no old shape and the actor is not told, so the caller has to attach the result.
void NxShape::RebuildCollisionShape() {
  btCollisionShape* shape = nullptr;
  m_Offset = NxMat34();
  // A negative skin width falls back to the SDK parameter. Only the convex case below uses the
  // result.
  const NxReal skin = m_SkinWidth >= 0
                          ? m_SkinWidth
                          : m_Actor->getScene().getPhysicsSDK().getParameter(NX_SKIN_WIDTH);
  switch (m_Type) {
    case NX_SHAPE_SPHERE:
      shape = new btSphereShape(m_Radius);
      break;
    case NX_SHAPE_BOX: {
      btBoxShape* box = new btBoxShape(ToBt(m_Dimensions));
      const NxReal smallest = std::min({m_Dimensions.x, m_Dimensions.y, m_Dimensions.z});
      // The margin is at most half the smallest half extent, so it cannot swallow a thin box: a
      // half extent of 0.05 gives 0.025, while 1 gives the cap of 0.04.
      box->setMargin(std::max(0.0f, std::min(0.04f, smallest * 0.5f)));
      shape = box;
      break;
    }
    case NX_SHAPE_CAPSULE:
      shape = new btCapsuleShape(m_Radius, m_Height);
      break;
    case NX_SHAPE_CONVEX: {
      btConvexHullShape* hull = new btConvexHullShape(
          m_Convex->m_Vertices.data(), int(m_Convex->getNbVertices()), 3 * sizeof(float));
      // Bullet adds a hull's margin outside its points, so the skin width is capped at 0.04 to
      // limit how far the shape grows.
      hull->setMargin(std::max(0.0f, std::min(skin, 0.04f)));
      hull->optimizeConvexHull();
      shape = hull;
      break;
    }
    case NX_SHAPE_MESH:
      // The wrapper refers to the mesh's own Bullet shape without owning it, so several shapes can
      // use one mesh and deleting the wrapper leaves the mesh intact.
      shape = new btScaledBvhTriangleMeshShape(m_Mesh->m_Shape, btVector3(1, 1, 1));
      break;
    case NX_SHAPE_HEIGHTFIELD: {
      btHeightfieldTerrainShape* field =
          m_HoleMaterial != 0
              ? new HoledHeightfieldShape(
                    *this, int(m_HeightField->m_Rows), int(m_HeightField->m_Columns),
                    m_HeightField->m_Samples.data(), m_HeightField->m_Tessellated)
              : new btHeightfieldTerrainShape(int(m_HeightField->m_Rows),
                                              int(m_HeightField->m_Columns),
                                              m_HeightField->m_Samples.data(), 1.0f, -32768.0f,
                                              32767.0f, 1, PHY_SHORT, m_HeightField->m_Tessellated);
      field->setLocalScaling(btVector3(m_RowScale, m_HeightScale, m_ColumnScale));
      // The back end centres the field on its bounds; the kit's field starts at the origin.
      m_Offset.t =
          NxVec3(0.5f * NxReal(m_HeightField->m_Rows - 1) * m_RowScale, -0.5f * m_HeightScale,
                 0.5f * NxReal(m_HeightField->m_Columns - 1) * m_ColumnScale);
      shape = field;
      break;
    }
    default:
      break;
  }
  // Leads from a Bullet shape back to its NxShape.
  if (shape) shape->setUserPointer(this);
  btCollisionShape* old = m_Bullet;
  m_Bullet = shape;
  // The old shape is deleted only after the actor has rebuilt, because its collision object may
  // point at the old shape until then.
  if (old) m_Actor->RebuildCollision();
  delete old;
}

// Yields the frame of the back-end shape, not the pose of getGlobalPose. A trigger's own collision
// object comes first. A shape that is the object's whole shape, directly or through the shared
// box, has the object's transform, and otherwise the child transform is applied on top.
btTransform NxShapeAccess::ShapeWorld(const NxShape& s) {
  if (s.m_Follower) return s.m_Follower->getWorldTransform();
  const btCollisionObject* object = s.m_Actor->m_Object;
  if (object->getCollisionShape() == s.m_Bullet ||
      (s.m_Shared && object->getCollisionShape() == s.m_Shared->shape))
    return object->getWorldTransform();
  return object->getWorldTransform() * ToBt(s.m_ChildTransform);
}

// ---- mass
// -----------------------------------------------------------------------------------------

namespace physics_detail {

// Fills in volume, centre and inertia per unit mass, so a caller can scale by either density or a
// given mass. Returns false for types without a volume.
bool ComputeShapeMass(const NxShape& shape, ShapeMass& out) {
  out = ShapeMass();
  const float pi = 3.14159265358979f;
  switch (shape.getType()) {
    case NX_SHAPE_SPHERE: {
      const float r = shape.getRadius();
      out.volume = 4.0f / 3.0f * pi * r * r * r;
      const float i = 0.4f * r * r;
      out.inertiaPerMass = btMatrix3x3(i, 0, 0, 0, i, 0, 0, 0, i);
      return true;
    }
    case NX_SHAPE_BOX: {
      const NxVec3 d = shape.getDimensions();
      out.volume = 8.0f * d.x * d.y * d.z;
      // Dimensions are half extents, hence the division by 3 instead of 12. Half extents (1, 2, 3)
      // give a volume of 48 and an x entry of 13/3.
      out.inertiaPerMass =
          btMatrix3x3((d.y * d.y + d.z * d.z) / 3, 0, 0, 0, (d.x * d.x + d.z * d.z) / 3, 0, 0, 0,
                      (d.x * d.x + d.y * d.y) / 3);
      return true;
    }
    case NX_SHAPE_CAPSULE: {
      const float r = shape.getRadius(), h = shape.getHeight();
      const float vc = pi * r * r * h, vs = 4.0f / 3.0f * pi * r * r * r;
      out.volume = vc + vs;
      // A zero radius leaves no volume, so this returns before the mass fractions would divide by
      // zero.
      if (out.volume <= 0) return true;
      const float mc = vc / out.volume, ms = vs / out.volume;
      const float axial = mc * r * r * 0.5f + ms * 0.4f * r * r;
      // The caps sit h/2 from the centre, and the 0.375 term comes from a hemisphere's centroid
      // lying 3r/8 from its flat face. For r = 1 and h = 2 the fractions are 0.6 and 0.4, giving
      // axial 0.46 and side 1.21.
      const float side = mc * (r * r * 0.25f + h * h / 12.0f) +
                         ms * (0.4f * r * r + h * h * 0.25f + 0.375f * r * h);
      out.inertiaPerMass = btMatrix3x3(side, 0, 0, 0, axial, 0, 0, 0, side);
      return true;
    }
    case NX_SHAPE_CONVEX: {
      // Signed tetrahedra from the origin over the hull's triangles.
      const NxConvexMesh& mesh = *shape.getConvexMesh();
      const float* v = mesh.getVertices();
      const NxU32* t = mesh.getTriangles();
      double volume = 0, c[3] = {0, 0, 0};
      double moments[6] = {0, 0, 0, 0, 0, 0};  // xx yy zz xy yz zx integrals
      for (NxU32 i = 0; i < mesh.getNbTriangles(); ++i) {
        const float* a = v + 3 * t[3 * i];
        const float* b = v + 3 * t[3 * i + 1];
        const float* d = v + 3 * t[3 * i + 2];
        // Six times the signed volume of the tetrahedron. Triangles facing the origin count
        // negative, so the sum is right wherever the origin lies. Corners (1,0,0), (0,1,0),
        // (0,0,1) give det 1, volume 1/6 and an xx integral of 2/120.
        const double det = a[0] * (b[1] * d[2] - b[2] * d[1]) - a[1] * (b[0] * d[2] - b[2] * d[0]) +
                           a[2] * (b[0] * d[1] - b[1] * d[0]);
        const double tetra = det / 6.0;
        volume += tetra;
        for (int k = 0; k < 3; ++k) c[k] += tetra * (a[k] + b[k] + d[k]) / 4.0;
        // Second moments of the tetrahedron (0, a, b, d).
        auto second = [&](int p, int q) {
          return det / 120.0 *
                 (2 * (a[p] * a[q] + b[p] * b[q] + d[p] * d[q]) + a[p] * b[q] + a[q] * b[p] +
                  a[p] * d[q] + a[q] * d[p] + b[p] * d[q] + b[q] * d[p]);
        };
        moments[0] += second(0, 0);
        moments[1] += second(1, 1);
        moments[2] += second(2, 2);
        moments[3] += second(0, 1);
        moments[4] += second(1, 2);
        moments[5] += second(2, 0);
      }
      // Must come before the divisions by volume below, which a flat hull would turn into
      // infinities or NaN.
      if (std::fabs(volume) < 1e-12) {
        // A flat hull: a thin box around its points.
        btVector3 lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
        for (NxU32 i = 0; i < mesh.getNbVertices(); ++i) {
          const btVector3 p(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
          lo.setMin(p);
          hi.setMax(p);
        }
        // The extra 0.001 keeps each side above zero. A flat 2 by 2 square gets half extents
        // 1.001, 1.001 and 0.001, a volume of about 0.008.
        const btVector3 half = ((hi - lo) * 0.5f).absolute() + btVector3(1e-3f, 1e-3f, 1e-3f);
        out.centre = (lo + hi) * 0.5f;
        out.volume = 8 * half.x() * half.y() * half.z();
        out.inertiaPerMass = btMatrix3x3((half.y() * half.y() + half.z() * half.z()) / 3, 0, 0, 0,
                                         (half.x() * half.x() + half.z() * half.z()) / 3, 0, 0, 0,
                                         (half.x() * half.x() + half.y() * half.y()) / 3);
        return true;
      }
      for (double& m : moments) m /= volume;  // per unit mass; the sign cancels
      for (double& k : c) k /= volume;
      out.volume = float(std::fabs(volume));
      out.centre = btVector3(float(c[0]), float(c[1]), float(c[2]));
      // About the centre: subtract the parallel-axis part.
      const double xx = moments[0] - c[0] * c[0], yy = moments[1] - c[1] * c[1],
                   zz = moments[2] - c[2] * c[2];
      const double xy = moments[3] - c[0] * c[1], yz = moments[4] - c[1] * c[2],
                   zx = moments[5] - c[2] * c[0];
      // Turns the centred second moments into an inertia tensor: each diagonal entry sums the
      // other two axes, and products enter negated.
      out.inertiaPerMass =
          btMatrix3x3(float(yy + zz), float(-xy), float(-zx), float(-xy), float(xx + zz),
                      float(-yz), float(-zx), float(-yz), float(xx + yy));
      return true;
    }
    default:
      return false;  // triangle meshes and height fields have no volume
  }
}

}  // namespace physics_detail

// ---- shape operations
// -----------------------------------------------------------------------------

void NxShape::setGroup(NxU16 group) {
  // Out-of-range groups are ignored without a report, and an unchanged group avoids a needless
  // rebuild.
  if (group >= 32 || group == m_Group) return;
  m_Group = group;
  m_Actor->RebuildCollision();
}

void NxShape::setFlag(NxShapeFlag flag, bool value) {
  const bool wasTrigger = isTrigger();
  if (value)
    m_Flags |= flag;
  else
    m_Flags &= ~NxU32(flag);
  // Only a change in trigger state alters the collision setup; other flags are just stored.
  if (wasTrigger != isTrigger()) m_Actor->RebuildCollision();
}

void NxShape::setMaterial(NxU16 materialIndex) {
  if (materialIndex == 0xFFFF) {
    m_Actor->getScene().getPhysicsSDK().Report(
        NXE_INVALID_PARAMETER, "setMaterial: invalid material index", __FILE__, __LINE__);
    return;
  }
  // Stored before the naming calls, which are handed this shape. No rebuild is needed for a
  // material change.
  m_Material = materialIndex;
  if (m_Follower) NameWholeShape(m_Follower, this);
  if (m_Actor->m_WholeShape == this) NameWholeShape(m_Actor->m_Object, this);
  // Contacts pick up the new material as their points are renewed.
}

void NxShape::setLocalPose(const NxMat34& pose) {
  if (!pose.isFinite()) {
    m_Actor->getScene().getPhysicsSDK().Report(NXE_INVALID_PARAMETER,
                                               "setLocalPose: non-finite pose", __FILE__, __LINE__);
    return;
  }
  m_LocalPose = pose;
  m_Actor->RebuildCollision();
}

NxMat34 NxShape::getGlobalPose() const { return Multiply(m_Actor->getGlobalPose(), m_LocalPose); }

void NxShape::setGlobalPose(const NxMat34& pose) {
  // Solves actor pose * local pose = pose for the local pose. With an unrotated actor at x = 10, a
  // target of x = 12 stores a local x of 2.
  setLocalPose(Multiply(Inverse(m_Actor->getGlobalPose()), pose));
}

void NxShape::getWorldBounds(NxBounds3& bounds) const {
  btVector3 lo, hi;
  // Needs a built m_Bullet. ShapeWorld matches its frame, including the centring of height fields.
  m_Bullet->getAabb(NxShapeAccess::ShapeWorld(*this), lo, hi);
  bounds.min = ToNx(lo);
  bounds.max = ToNx(hi);
}

void NxShape::setCCDSkeleton(NxCCDSkeleton* skeleton) {
  // The new reference is taken before the old one is dropped, so setting the same skeleton again
  // never lets its count dip. Null just clears it.
  if (skeleton) ++skeleton->m_References;
  if (m_Skeleton) --m_Skeleton->m_References;
  m_Skeleton = skeleton;
  m_Actor->ApplyMassProperties();
}

void NxShape::setDimensions(const NxVec3& halfExtents) {
  // Wrong type, non-finite or negative input leaves the box untouched without a report. Zero is
  // accepted, as in the descriptor.
  if (m_Type != NX_SHAPE_BOX || !halfExtents.isFinite() || halfExtents.x < 0 || halfExtents.y < 0 ||
      halfExtents.z < 0)
    return;
  m_Dimensions = halfExtents;
  RebuildCollisionShape();
}

void NxShape::setRadius(NxReal radius) {
  // Spheres and capsules share m_Radius, so both types are accepted.
  if ((m_Type != NX_SHAPE_SPHERE && m_Type != NX_SHAPE_CAPSULE) || !FiniteShapeValue(radius) ||
      radius < 0)
    return;
  m_Radius = radius;
  RebuildCollisionShape();
}

void NxShape::setHeight(NxReal height) {
  if (m_Type != NX_SHAPE_CAPSULE || !FiniteShapeValue(height) || height < 0) return;
  m_Height = height;
  RebuildCollisionShape();
}

void NxShape::saveToDesc(NxConvexShapeDesc& desc) const {
  desc.localPose = m_LocalPose;
  desc.shapeFlags = m_Flags;
  desc.group = m_Group;
  desc.materialIndex = m_Material;
  desc.ccdSkeleton = m_Skeleton;
  desc.userData = userData;
  // The descriptor borrows the mesh pointer; its reference count does not change.
  desc.meshData = m_Convex;
  desc.meshFlags = m_MeshFlags;
}

void NxShape::saveToDesc(NxTriangleMeshShapeDesc& desc) const {
  desc.localPose = m_LocalPose;
  desc.shapeFlags = m_Flags;
  desc.group = m_Group;
  desc.materialIndex = m_Material;
  desc.ccdSkeleton = m_Skeleton;
  desc.userData = userData;
  desc.meshData = m_Mesh;
  desc.meshFlags = m_MeshFlags;
  desc.meshPagingMode = 0;
}
