// Scene queries: raycasts, capsule sweeps and overlap checks, per kit shape (so that groups,
// the raycast-exclusion flag and trigger shapes inside compound bodies are honoured).
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>

#include "physics/BulletGlue.h"
#include "physics/NxScene.h"

using namespace physics_detail;

namespace {

// RayShape asks this after the back-end ray test, where a hit at distance zero on a solid means
// that the ray started inside it. Meshes and height fields are surfaces without an inside, so they
// stay out of the list.
bool IsConvex(NxShapeType type) {
  return type == NX_SHAPE_SPHERE || type == NX_SHAPE_BOX || type == NX_SHAPE_CAPSULE ||
         type == NX_SHAPE_CONVEX;
}

// An actor counts as either dynamic or static, so a mask with neither bit set matches nothing.
bool TypeWanted(const NxActor& actor, NxU32 shapeTypes) {
  return (shapeTypes & (actor.isDynamic() ? NX_DYNAMIC_SHAPES : NX_STATIC_SHAPES)) != 0;
}

// Closest hit of a ray against one back-end shape.
struct SingleRayResult : btCollisionWorld::RayResultCallback {
  btVector3 normal{0, 0, 0};
  int triangle = -1;
  bool hit = false;
  // The back end takes the returned fraction as its new limit. Returning the old limit therefore
  // drops a hit and lets the search go on behind it, which is how a ray gets through a hole to a
  // surface further along.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorld) override {
    if (result.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    // A ray passes through the holes of a height field.
    if (m_shape && NxShapeAccess::OverHole(
                       *m_shape, m_world.inverse() * m_from.lerp(m_to, result.m_hitFraction)))
      return m_closestHitFraction;
    m_closestHitFraction = result.m_hitFraction;
    normal = normalInWorld ? result.m_hitNormalLocal : m_world.getBasis() * result.m_hitNormalLocal;
    // The shape info is null when the hit has no triangle, so -1 stands for no triangle and
    // RayShape then reports face 0.
    triangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    hit = true;
    return m_closestHitFraction;
  }
  // Pose of the tested shape. It must be set before the test, since it turns local normals into
  // world space and world points into the frame of the hole lookup.
  btTransform m_world;
  const NxShape* m_shape = nullptr;  // the height field whose holes the ray passes, else null
  btVector3 m_from{0, 0, 0}, m_to{0, 0, 0};
};

// Exact ray tests of the primitive shapes in their own frame (o origin, d unit direction). A ray
// starting inside the solid misses it. True with t (along d) and the local normal.
bool RaySphere(const btVector3& o, const btVector3& d, btScalar r, btScalar& t, btVector3& n) {
  // With d of unit length the hit solves t*t + 2*b*t + c = 0. For o = (0,0,-5), d = (0,0,1), r =
  // 1: b = -5, c = 24, disc = 1, so t = 5 - 1 = 4 and n = (0,0,-1).
  const btScalar b = o.dot(d), c = o.dot(o) - r * r;
  // c is zero or less when the origin is in the ball or on its surface. After this test a positive
  // b means that the ball lies behind the ray.
  if (c <= 0) return false;
  const btScalar disc = b * b - c;
  if (disc < 0 || b > 0) return false;
  t = -b - std::sqrt(disc);
  n = r > 0 ? (o + d * t) / r : btVector3(0, 1, 0);
  return t >= 0;
}

// Intersects the ray with the three slabs of the box, keeping the latest entry and the earliest
// exit. For h = (1,1,1), o = (-3,0,0), d = (1,0,0) the x slab gives 2 and 4 and the others set no
// limit, so t = 2 and n = (-1,0,0).
bool RayBox(const btVector3& o, const btVector3& d, const btVector3& h, btScalar& t, btVector3& n) {
  btScalar tNear = -BT_LARGE_FLOAT, tFar = BT_LARGE_FLOAT;
  int axisNear = 0;
  bool inside = true;
  for (int axis = 0; axis < 3; ++axis) {
    // Inside means strictly within all three slabs. An origin exactly on a face is outside, so a
    // ray going in from there hits at t = 0.
    if (std::fabs(o[axis]) >= h[axis]) inside = false;
    if (std::fabs(d[axis]) < 1e-12f) {
      // A ray parallel to a slab can't enter it from outside. From within, the slab sets no limit,
      // and skipping it avoids a division by almost zero.
      if (std::fabs(o[axis]) > h[axis]) return false;
      continue;
    }
    btScalar t0 = (-h[axis] - o[axis]) / d[axis], t1 = (h[axis] - o[axis]) / d[axis];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > tNear) {
      tNear = t0;
      axisNear = axis;
    }
    tFar = std::min(tFar, t1);
    if (tNear > tFar) return false;
  }
  if (inside || tNear < 0) return false;
  t = tNear;
  n = btVector3(0, 0, 0);
  // The entry face looks against the direction of travel along the axis that was entered last.
  n[axisNear] = d[axisNear] > 0 ? -1 : 1;
  return true;
}

// The capsule's axis is local y and halfHeight reaches from the middle to a cap centre, not to the
// tip. The side wall is tried first, then the two cap spheres, and the nearest hit wins.
bool RayCapsule(const btVector3& o, const btVector3& d, btScalar r, btScalar halfHeight,
                btScalar& t, btVector3& n) {
  // Nearest point of the axis segment to the origin. This test has to cover the whole capsule:
  // from the middle of one with halfHeight 2 and r 0.5, a ray along +y would otherwise hit the
  // upper cap sphere from within the solid at t = 1.5.
  const btScalar y = std::max(-halfHeight, std::min(halfHeight, o.y()));
  if ((o - btVector3(0, y, 0)).length2() <= r * r) return false;  // inside
  bool found = false;
  const btScalar a = d.x() * d.x() + d.z() * d.z();
  // A ray almost parallel to the axis can't be solved against the wall, and the caps alone decide.
  if (a > 1e-12f) {
    const btScalar b = o.x() * d.x() + o.z() * d.z();
    const btScalar c = o.x() * o.x() + o.z() * o.z() - r * r;
    const btScalar disc = b * b - a * c;
    if (disc >= 0) {
      const btScalar tc = (-b - std::sqrt(disc)) / a;
      const btScalar yc = o.y() + d.y() * tc;
      // The wall exists just between the cap centres. Beyond them the infinite cylinder of the
      // equation is not part of the surface.
      if (tc >= 0 && std::fabs(yc) <= halfHeight) {
        t = tc;
        n = btVector3(o.x() + d.x() * tc, 0, o.z() + d.z() * tc) / r;
        found = true;
      }
    }
  }
  // Half of each cap sphere is buried in the cylinder. A ray reaching that half has already
  // crossed the outer surface, so the comparison with t discards the buried hit.
  for (btScalar cap : {halfHeight, -halfHeight}) {
    btScalar ts;
    btVector3 ns;
    if (RaySphere(o - btVector3(0, cap, 0), d, r, ts, ns) && (!found || ts < t)) {
      t = ts;
      n = ns;
      found = true;
    }
  }
  return found;
}

// Handles the primitive shapes; false in handled for the others.
bool AnalyticRay(const NxShape& shape, const btTransform& world, const btVector3& from,
                 const btVector3& direction, btScalar& t, btVector3& normal, bool& handled) {
  handled = true;
  const btTransform inverse = world.inverse();
  const btVector3 o = inverse * from;
  // Only the rotation applies to a direction. It keeps the length at 1, so t is the same distance
  // in the local frame and in the world.
  const btVector3 d = inverse.getBasis() * direction;
  btVector3 n;
  bool hit = false;
  switch (shape.getType()) {
    case NX_SHAPE_SPHERE:
      hit = RaySphere(o, d, shape.getRadius(), t, n);
      break;
    case NX_SHAPE_BOX:
      hit = RayBox(o, d, ToBt(shape.getDimensions()), t, n);
      break;
    case NX_SHAPE_CAPSULE:
      hit = RayCapsule(o, d, shape.getRadius(), shape.getHeight() * 0.5f, t, n);
      break;
    default:
      handled = false;
      return false;
  }
  if (hit) normal = world.getBasis() * n;
  return hit;
}

// Ray against one kit shape. fraction in/out: hits beyond it are ignored.
bool RayShape(const NxShape& shape, const btVector3& from, const btVector3& to, btScalar length,
              btScalar& fraction, NxRaycastHit& out) {
  const btTransform world = NxShapeAccess::ShapeWorld(shape);
  {
    btScalar t = 0;
    btVector3 normal;
    bool handled = false;
    // A ray of zero length has no direction. An arbitrary unit vector avoids the division by zero,
    // and the distance check below still limits hits to t = 0.
    const btVector3 direction = length > 0 ? (to - from) / length : btVector3(0, 0, 1);
    const bool hit = AnalyticRay(shape, world, from, direction, t, normal, handled);
    if (handled) {
      // The limit is a fraction of the ray while t is a distance. With fraction 0.5 on a ray of
      // length 10, a hit at t = 6 is dropped and one at t = 4 sets the fraction to 0.4.
      if (!hit || t > fraction * length) return false;
      fraction = length > 0 ? t / length : 0;
      out.shape = const_cast<NxShape*>(&shape);
      out.worldImpact = ToNx(from + direction * t);
      out.worldNormal = ToNx(normal);
      out.distance = t;
      out.faceID = out.internalFaceID = 0;
      out.materialIndex = shape.getMaterial();
      out.u = out.v = 0;
      return true;
    }
  }
  // The object just accompanies the test. The shape and its pose are passed separately, so this
  // one kit shape is tested even when the actor's body is a compound of several.
  btCollisionObject* object = NxShapeAccess::Follower(shape);
  if (!object) object = NxShapeAccess::Object(shape.getActor());
  SingleRayResult result;
  result.m_world = world;
  // Starting from the caller's limit makes the back end discard hits beyond the best one found so
  // far.
  result.m_closestHitFraction = fraction;
  // Only a height field can have holes: other shapes skip the per-hit test.
  if (shape.getType() == NX_SHAPE_HEIGHTFIELD) result.m_shape = &shape;
  result.m_from = from;
  result.m_to = to;
  // Selects Bullet's GJK convex cast for convex shapes in place of its default sub-simplex test.
  // The flag is added so that others already set are kept.
  result.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  btTransform rayFrom, rayTo;
  rayFrom.setIdentity();
  rayTo.setIdentity();
  rayFrom.setOrigin(from);
  rayTo.setOrigin(to);
  btCollisionWorld::rayTestSingle(rayFrom, rayTo, object, NxShapeAccess::Bullet(shape), world,
                                  result);
  if (!result.hit) return false;
  // A ray that starts inside (or on) a solid convex shape leaves it: no hit.
  if (IsConvex(shape.getType()) && result.m_closestHitFraction * length <= 1e-6f) return false;
  fraction = result.m_closestHitFraction;
  const btVector3 point = from.lerp(to, fraction);
  out.shape = const_cast<NxShape*>(&shape);
  out.worldImpact = ToNx(point);
  btVector3 n = result.normal;
  if (n.length2() > 0) n.normalize();
  if (n.dot(to - from) > 0) n = -n;  // the normal faces the ray
  out.worldNormal = ToNx(n);
  out.distance = fraction * length;
  out.faceID = out.internalFaceID = result.triangle >= 0 ? NxU32(result.triangle) : 0;
  out.materialIndex = shape.getMaterial();
  out.u = out.v = 0;
  const NxTriangleMesh* mesh = NxShapeAccess::Mesh(shape);
  // The index is checked against the mesh before it is used to read the triangle array.
  if (mesh && result.triangle >= 0 && NxU32(result.triangle) < mesh->getNbTriangles()) {
    // Barycentric coordinates of the impact in the hit triangle.
    const NxU32* t = mesh->getTriangles() + 3 * result.triangle;
    const float* v = mesh->getVertices();
    const btVector3 a = world * btVector3(v[3 * t[0]], v[3 * t[0] + 1], v[3 * t[0] + 2]);
    const btVector3 b = world * btVector3(v[3 * t[1]], v[3 * t[1] + 1], v[3 * t[1] + 2]);
    const btVector3 c = world * btVector3(v[3 * t[2]], v[3 * t[2] + 1], v[3 * t[2] + 2]);
    // Solves p = u * e1 + v * e2 by least squares, so the impact is (1-u-v)*a + u*b + v*c. For a =
    // (0,0,0), b = (2,0,0), c = (0,2,0) and the point (1,0.5,0): d11 = d22 = 4, d12 = 0, p1 = 2,
    // p2 = 1, det = 16, giving u = 0.5 and v = 0.25.
    const btVector3 e1 = b - a, e2 = c - a, p = point - a;
    const btScalar d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2);
    const btScalar p1 = p.dot(e1), p2 = p.dot(e2);
    const btScalar det = d11 * d22 - d12 * d12;
    // A triangle without area has no such coordinates, and u and v stay 0.
    if (std::fabs(det) > 1e-20f) {
      out.u = (d22 * p1 - d12 * p2) / det;
      out.v = (d11 * p2 - d12 * p1) / det;
    }
  }
  return true;
}

// Any stops at the first hit, closest narrows the limit with each hit, and all passes every hit on
// until the report declines more.
enum RayMode { kRayAny, kRayClosest, kRayAll };

// The broad phase walks its trees along the unit direction up to the ray's length.
void SetupRayCallback(btBroadphaseRayCallback& callback, const btVector3& from,
                      const btVector3& to) {
  btVector3 direction = to - from;
  const btScalar length = direction.length();
  if (length > 0) direction /= length;
  // A zero component gets a huge finite inverse. An infinite one could be multiplied by zero in
  // the box test and yield NaN.
  for (int axis = 0; axis < 3; ++axis)
    callback.m_rayDirectionInverse[axis] =
        direction[axis] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[axis];
  // Each sign tells the box test which of the two bounds on that axis the ray meets first.
  callback.m_signs[0] = callback.m_rayDirectionInverse[0] < 0;
  callback.m_signs[1] = callback.m_rayDirectionInverse[1] < 0;
  callback.m_signs[2] = callback.m_rayDirectionInverse[2] < 0;
  callback.m_lambda_max = length;
}

// State of one query. The public raycast sets the mode and filters, RunRay fills in the segment,
// and the broad phase then calls process for each object near the ray. Use a fresh one per query,
// because the results accumulate.
struct RayQuery : btBroadphaseRayCallback {
  RayMode mode = kRayClosest;
  btVector3 from, to;
  btScalar length = 0;
  NxU32 groups = 0xFFFFFFFF;
  NxU32 shapeTypes = NX_ALL_SHAPES;
  NxUserRaycastReport* report = nullptr;
  bool done = false;
  bool found = false;
  btScalar bestFraction = 1;
  NxRaycastHit best;
  // In closest mode this counts improvements of the best hit, not shapes along the ray. Only
  // raycastAllShapes returns it.
  NxU32 count = 0;

  void TestShape(const NxShape& shape) {
    if (done || !(groups >> shape.getGroup() & 1) || (shape.getFlags() & NX_SF_DISABLE_RAYCASTING))
      return;
    // In closest mode the best fraction so far is the limit, so a hit from RayShape is at least as
    // near as the stored one. The other modes test the full ray.
    btScalar fraction = mode == kRayClosest ? bestFraction : btScalar(1);
    NxRaycastHit hit;
    if (!RayShape(shape, from, to, length, fraction, hit)) return;
    found = true;
    ++count;
    switch (mode) {
      case kRayAny:
        done = true;
        break;
      case kRayClosest:
        bestFraction = fraction;
        best = hit;
        break;
      case kRayAll:
        // The report ends the query by returning false. The hit it was just given has been counted
        // already.
        if (report && !report->onHit(hit)) done = true;
        break;
    }
  }

  // A trigger has its own collision object, while an actor's object stands for all its solid
  // shapes. Triggers are therefore skipped in the actor's list, or they would be tested under the
  // wrong object. Once done is set, neither further objects nor further shapes of the same actor
  // get a narrow test.
  bool process(const btBroadphaseProxy* proxy) override {
    if (done) return false;
    const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (const NxShape* trigger = TriggerOf(object)) {
      if (TypeWanted(trigger->getActor(), shapeTypes)) TestShape(*trigger);
    } else if (const NxActor* actor = ActorOf(object)) {
      if (!TypeWanted(*actor, shapeTypes) || NxShapeAccess::ShapeGroups(*actor) == 0) return true;
      for (const NxShape* shape : NxShapeAccess::Shapes(*actor))
        if (!shape->isTrigger()) TestShape(*shape);
    }
    return true;
  }
};

// Clips a ray to the scene's bounds so that huge lengths keep their precision. False when the
// ray misses the bounds.
bool ClipRay(const btDbvtBroadphase& broadphase, const NxRay& ray, NxReal maxDist,
             btScalar& length) {
  btVector3 lo, hi;
  broadphase.getBroadphaseAabb(lo, hi);
  // Inverted bounds contain nothing that could be hit.
  if (lo.x() > hi.x()) return false;
  // The margin keeps shapes on the border from being cut off by rounding and gives flat bounds
  // some thickness.
  lo -= btVector3(1, 1, 1);
  hi += btVector3(1, 1, 1);
  btScalar tNear = 0, tFar = maxDist;
  const btVector3 o = ToBt(ray.orig), d = ToBt(ray.dir);
  for (int axis = 0; axis < 3; ++axis) {
    if (std::fabs(d[axis]) < 1e-12f) {
      if (o[axis] < lo[axis] || o[axis] > hi[axis]) return false;
      continue;
    }
    btScalar t0 = (lo[axis] - o[axis]) / d[axis], t1 = (hi[axis] - o[axis]) / d[axis];
    if (t0 > t1) std::swap(t0, t1);
    tNear = std::max(tNear, t0);
    tFar = std::min(tFar, t1);
    if (tNear > tFar) return false;
  }
  // Only the far end is clipped; the start stays at the origin, so distances need no correction.
  // With widened x bounds of -11 to 11, an origin at x = -20 and direction +x, the slab gives 9
  // and 31 and the ray becomes 31 long.
  length = tFar;
  return length > 0;
}

bool RunRay(const NxScene& scene, RayQuery& query, const NxRay& ray, NxReal maxDist) {
  // Written as a negated comparison so that a NaN distance is refused along with zero and negative
  // ones.
  if (!ray.orig.isFinite() || !ray.dir.isFinite() || !(maxDist > 0)) return false;
  btDiscreteDynamicsWorld& world = *scene.getBackEndWorld();
  // The cast is unchecked and relies on the world being built with a btDbvtBroadphase. Another
  // broad phase would need another source for the bounds used in ClipRay.
  const btDbvtBroadphase& broadphase = static_cast<const btDbvtBroadphase&>(*world.getBroadphase());
  btScalar length = 0;
  if (!ClipRay(broadphase, ray, std::min(maxDist, NX_MAX_F32), length)) return false;
  query.length = length;
  query.from = ToBt(ray.orig);
  // The direction is not normalised here. Callers must pass a unit vector, since RayShape and the
  // reported distances treat length as world units.
  query.to = query.from + ToBt(ray.dir) * length;
  SetupRayCallback(query, query.from, query.to);
  world.getBroadphase()->rayTest(query.from, query.to, query);
  return query.found;
}

}  // namespace

namespace physics_detail {

// Tests a single shape directly, without the broad phase, the group mask or the raycast-exclusion
// flag.
bool RaycastShape(const NxShape& shape, const NxRay& ray, NxReal maxDist, NxRaycastHit& hit) {
  if (!ray.orig.isFinite() || !ray.dir.isFinite() || !(maxDist > 0)) return false;
  // The shape's own bounds limit the ray's length.
  NxBounds3 bounds;
  shape.getWorldBounds(bounds);
  NxReal reach = 0;
  for (const NxVec3& corner : {bounds.min, bounds.max})
    reach = std::max(reach, (corner - ray.orig).magnitude());
  // Any point of the bounds is within one diagonal of a corner, so this length reaches past the
  // shape while staying short enough for precision. For bounds (0,0,0) to (1,1,1) seen from
  // (-10,0,0): 11.09 + 1.73 + 1 = 13.82.
  const btScalar length = std::min(maxDist, reach + (bounds.max - bounds.min).magnitude() + 1.0f);
  btScalar fraction = 1;
  const btVector3 from = ToBt(ray.orig), to = from + ToBt(ray.dir) * length;
  return RayShape(shape, from, to, length, fraction, hit);
}

}  // namespace physics_detail

// The two unnamed parameters have no effect: the hit is filled in completely whatever they are.
bool NxShape::raycast(const NxRay& ray, NxReal maxDist, NxU32, NxRaycastHit& hit, bool) const {
  return RaycastShape(*this, ray, maxDist, hit);
}

bool NxScene::raycastAnyShape(const NxRay& ray, NxShapesType shapeType, NxU32 groups,
                              NxReal maxDist) const {
  RayQuery query;
  query.mode = kRayAny;
  query.groups = groups;
  query.shapeTypes = shapeType;
  return RunRay(*this, query, ray, maxDist);
}

NxShape* NxScene::raycastClosestShape(const NxRay& ray, NxShapesType shapeType, NxRaycastHit& hit,
                                      NxU32 groups, NxReal maxDist) const {
  RayQuery query;
  query.mode = kRayClosest;
  query.groups = groups;
  query.shapeTypes = shapeType;
  // On a miss the caller's hit is left untouched.
  if (!RunRay(*this, query, ray, maxDist)) return nullptr;
  hit = query.best;
  return hit.shape;
}

NxU32 NxScene::raycastAllShapes(const NxRay& ray, NxUserRaycastReport& report,
                                NxShapesType shapeType, NxU32 groups, NxReal maxDist) const {
  RayQuery query;
  query.mode = kRayAll;
  query.groups = groups;
  query.shapeTypes = shapeType;
  query.report = &report;
  // The result can be ignored, because the count stays 0 when the ray is refused or misses the
  // bounds.
  RunRay(*this, query, ray, maxDist);
  return query.count;
}

// ---- sweeps and overlaps ------------------------------------------------------------------------

namespace {

// The back-end capsule of a kit capsule (segment p0-p1, radius) and its pose.
struct QueryCapsule {
  // Bullet's capsule lies along local y and its height is the distance between the cap centres,
  // which is the length of p0-p1. The tiny minimum radius keeps the shape from degenerating into a
  // bare line.
  explicit QueryCapsule(const NxCapsule& capsule)
      : shape(std::max(capsule.radius, 1e-5f), (capsule.p1 - capsule.p0).magnitude()) {
    const btVector3 p0 = ToBt(capsule.p0), p1 = ToBt(capsule.p1);
    pose.setIdentity();
    pose.setOrigin((p0 + p1) * 0.5f);
    const btVector3 axis = p1 - p0;
    // With p0 and p1 together there is no axis to align, and the identity rotation serves because
    // the capsule is then a ball.
    if (axis.length2() > 1e-12f) {
      const btVector3 up(0, 1, 0);
      pose.setRotation(shortestArcQuatNormalize2(up, axis.normalized()));
    }
  }
  static btQuaternion shortestArcQuatNormalize2(const btVector3& a, const btVector3& b) {
    // For opposite vectors the shortest arc has no unique axis, so a half turn about x is used.
    // This happens for a capsule given from top to bottom, such as p0 = (0,2,0), p1 = (0,0,0).
    if (a.dot(b) < -0.9999f) return btQuaternion(btVector3(1, 0, 0), SIMD_PI);
    return shortestArcQuat(a, b);
  }
  // Collision objects keep a pointer to this shape, so the QueryCapsule must outlive the query
  // that uses it.
  btCapsuleShape shape;
  btTransform pose;
};

// Deepest contact between a query object and one kit shape; false when they are apart.
struct OverlapResult : btCollisionWorld::ContactResultCallback {
  bool overlap = false;
  btScalar deepest = 0;
  btVector3 normal{0, 1, 0}, point{0, 0, 0};
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    // Contacts may be reported while a gap is still open, so positive distances are dropped and 0
    // counts as touching. Of several contacts the most negative is kept: -0.05 replaces -0.01.
    if (cp.getDistance() <= 0 && (!overlap || cp.getDistance() < deepest)) {
      overlap = true;
      deepest = cp.getDistance();
      normal = cp.m_normalWorldOnB;  // from the kit shape (B) towards the query (A)
      point = cp.getPositionWorldOnB();
    }
    return 0;
  }
};

// Pass a fresh result for each shape: the return value is its overlap flag, and an earlier success
// would carry over.
bool Overlaps(btCollisionWorld& world, btCollisionObject& query, const NxShape& shape,
              OverlapResult& result) {
  // A temporary object holding just this shape, not added to the world, limits the test to it
  // instead of the actor's whole body.
  btCollisionObject other;
  other.setCollisionShape(NxShapeAccess::Bullet(shape));
  other.setWorldTransform(NxShapeAccess::ShapeWorld(shape));
  world.contactPairTest(&query, &other, result);
  return result.overlap;
}

// Collects kit shapes whose bounds meet a box or a swept box.
struct CandidateCollector : btBroadphaseRayCallback {
  NxU32 groups = 0xFFFFFFFF;
  NxU32 shapeTypes = NX_ALL_SHAPES;
  // The sweep and the overlap checks leave this at false, which is what keeps triggers out of
  // their results.
  bool includeTriggers = false;
  const NxActor* ignore = nullptr;
  std::vector<const NxShape*> shapes;
  // Only gathers candidates by filter. The exact tests run after the broad phase has finished its
  // walk.
  bool process(const btBroadphaseProxy* proxy) override {
    const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (const NxShape* trigger = TriggerOf(object)) {
      if (includeTriggers && &trigger->getActor() != ignore &&
          (groups >> trigger->getGroup() & 1) && TypeWanted(trigger->getActor(), shapeTypes))
        shapes.push_back(trigger);
    } else if (const NxActor* actor = ActorOf(object)) {
      if (actor == ignore || !TypeWanted(*actor, shapeTypes)) return true;
      for (const NxShape* shape : NxShapeAccess::Shapes(*actor))
        if (!shape->isTrigger() && (groups >> shape->getGroup() & 1)) shapes.push_back(shape);
    }
    return true;
  }
};

// The box query of the broad phase wants a different callback type, so this forwards to the same
// filter. The collector pointer must be set before use.
struct AabbCollector : btBroadphaseAabbCallback {
  CandidateCollector* collector;
  bool process(const btBroadphaseProxy* proxy) override { return collector->process(proxy); }
};

}  // namespace

NxU32 NxScene::linearCapsuleSweep(const NxCapsule& capsule, const NxVec3& motion, NxU32 flags,
                                  void* userData, NxU32 maxShapes, NxSweepQueryHit* hits,
                                  NxU32 activeGroups, const NxActor* ignoreActor) const {
  if (!capsule.p0.isFinite() || !capsule.p1.isFinite() || !motion.isFinite() ||
      !std::isfinite(capsule.radius) || maxShapes == 0 || !hits)
    return 0;
  btDiscreteDynamicsWorld& world = *getBackEndWorld();
  QueryCapsule query(capsule);
  const btTransform start = query.pose;
  btTransform end = query.pose;
  end.setOrigin(start.getOrigin() + ToBt(motion));
  CandidateCollector candidates;
  candidates.groups = activeGroups;
  candidates.shapeTypes = (flags & NX_SF_STATICS ? NX_STATIC_SHAPES : 0) |
                          (flags & NX_SF_DYNAMICS ? NX_DYNAMIC_SHAPES : 0);
  candidates.ignore = ignoreActor;
  // Without the statics or the dynamics flag no actor could qualify.
  if (candidates.shapeTypes == 0) return 0;
  btVector3 lo, hi;
  // The box is taken with the rotation but without the position, because the broad phase wants
  // extents relative to the moving ray point.
  query.shape.getAabb(btTransform(start.getBasis()), lo, hi);
  const btVector3 from = start.getOrigin(), to = end.getOrigin();
  const btVector3 direction = to - from;
  SetupRayCallback(candidates, from, to);
  world.getBroadphase()->rayTest(from, to, candidates, lo, hi);

  btCollisionObject queryObject;
  queryObject.setCollisionShape(&query.shape);
  queryObject.setWorldTransform(start);
  std::vector<NxSweepQueryHit> found;
  for (const NxShape* shape : candidates.shapes) {
    NxSweepQueryHit hit;
    hit.hitShape = const_cast<NxShape*>(shape);
    hit.userData = userData;
    OverlapResult overlap;
    // Checked before the cast so that a capsule already in contact gets the deepest contact's
    // point and normal.
    if (Overlaps(world, queryObject, *shape, overlap)) {
      // Already touching at the start: a hit at t = 0 pushing the capsule out.
      hit.t = 0;
      hit.normal = ToNx(overlap.normal);
      hit.point = ToNx(overlap.point);
      found.push_back(hit);
      continue;
    }
    // Without motion there is nothing to cast, and the call reports just the initial overlaps.
    if (direction.length2() == 0) continue;
    btCollisionWorld::ClosestConvexResultCallback result(from, to);
    btCollisionObject* object = NxShapeAccess::Follower(*shape);
    if (!object) object = NxShapeAccess::Object(shape->getActor());
    btCollisionWorld::objectQuerySingle(&query.shape, start, end, object,
                                        NxShapeAccess::Bullet(*shape),
                                        NxShapeAccess::ShapeWorld(*shape), result, 0);
    if (!result.hasHit()) continue;
    // t is a fraction of the motion, not a distance: contact after 1 unit of a 4 unit motion gives
    // 0.25.
    hit.t = result.m_closestHitFraction;
    hit.normal = ToNx(result.m_hitNormalWorld.length2() > 0 ? result.m_hitNormalWorld.normalized()
                                                            : result.m_hitNormalWorld);
    hit.point = ToNx(result.m_hitPointWorld);
    found.push_back(hit);
  }
  // Sorting comes before the cut so that the nearest hits survive it. Overlaps at t = 0 lead, and
  // equal times keep the order in which the candidates were found.
  std::stable_sort(found.begin(), found.end(),
                   [](const NxSweepQueryHit& a, const NxSweepQueryHit& b) { return a.t < b.t; });
  // With 5 hits found and room for 3, the all-hits flag writes 3; without the flag 1 is written.
  const size_t limit = (flags & NX_SF_ALL_HITS) ? std::min<size_t>(maxShapes, found.size())
                                                : std::min<size_t>(1, found.size());
  std::copy(found.begin(), found.begin() + ptrdiff_t(limit), hits);
  return NxU32(limit);
}

namespace {

// Gathers the shapes whose bounds meet the volume's box, then tests them exactly until one
// overlaps. Order doesn't matter, as a single overlap settles the answer.
bool OverlapAny(const NxScene& scene, btCollisionShape& shape, const btTransform& pose,
                NxU32 shapeTypes, NxU32 groups, const NxActor* ignore) {
  btDiscreteDynamicsWorld& world = *scene.getBackEndWorld();
  btVector3 lo, hi;
  shape.getAabb(pose, lo, hi);
  CandidateCollector candidates;
  candidates.groups = groups;
  candidates.shapeTypes = shapeTypes;
  candidates.ignore = ignore;
  AabbCollector collector;
  collector.collector = &candidates;
  world.getBroadphase()->aabbTest(lo, hi, collector);
  btCollisionObject query;
  query.setCollisionShape(&shape);
  query.setWorldTransform(pose);
  for (const NxShape* candidate : candidates.shapes) {
    OverlapResult result;
    if (Overlaps(world, query, *candidate, result)) return true;
  }
  return false;
}

}  // namespace

bool NxScene::checkOverlapSphere(const NxSphere& sphere, NxShapesType shapeType,
                                 NxU32 activeGroups) const {
  if (!sphere.center.isFinite() || !std::isfinite(sphere.radius)) return false;
  // A negative radius is treated as a point at the centre.
  btSphereShape shape(std::max(sphere.radius, 0.0f));
  btTransform pose;
  pose.setIdentity();
  pose.setOrigin(ToBt(sphere.center));
  return OverlapAny(*this, shape, pose, shapeType, activeGroups, nullptr);
}

bool NxScene::checkOverlapCapsule(const NxCapsule& capsule, NxShapesType shapeType,
                                  NxU32 activeGroups, const NxActor* ignoreActor) const {
  if (!capsule.p0.isFinite() || !capsule.p1.isFinite() || !std::isfinite(capsule.radius))
    return false;
  // Shares the capsule conversion with the sweep, including its minimum radius, so both queries
  // see the same volume.
  QueryCapsule query(capsule);
  return OverlapAny(*this, query.shape, query.pose, shapeType, activeGroups, ignoreActor);
}
