// Cooking: meshes into the kit's own byte format, and reading that format back. The format is
// little-endian:
//   u32 magic ("KVTM" triangle mesh, "KVCX" convex mesh), u32 version (1),
//   u32 vertex count, u32 triangle count,
//   vertex count x 3 floats, triangle count x 3 u32 indices,
//   u32 FNV-1a checksum of everything before it, u32 end marker ("KEND").
// Streams are untrusted when read: magic, version, counts, checksum, end marker, finite
// vertices and index ranges are all checked.
#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "physics/BulletGlue.h"
#include "physics/NxPhysicsSDK.h"

using namespace physics_detail;

namespace {

constexpr NxU32 kTriangleMagic = 0x4D54564B;  // "KVTM"
constexpr NxU32 kConvexMagic = 0x5843564B;    // "KVCX"
constexpr NxU32 kEndMarker = 0x444E454B;      // "KEND"
constexpr NxU32 kCookedVersion = 1;
// Far above any mesh the engine cooks (16-bit indices), low enough that a forged header
// cannot ask for an absurd allocation.
constexpr NxU32 kMaxCookedVertices = 1u << 21;
constexpr NxU32 kMaxCookedTriangles = 1u << 21;

std::atomic<NxUserOutputStream*> gCookingOutput{nullptr};

void CookingReport(NxErrorCode code, const char* message, int line) {
  if (NxUserOutputStream* out = gCookingOutput.load())
    out->reportError(code, message, __FILE__, line);
}

void PutU32(std::vector<NxU8>& out, NxU32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(NxU8(v >> (8 * i)));
}
void PutFloat(std::vector<NxU8>& out, float f) {
  NxU32 v;
  std::memcpy(&v, &f, 4);
  PutU32(out, v);
}
NxU32 GetU32(const NxU8* p) {
  return NxU32(p[0]) | NxU32(p[1]) << 8 | NxU32(p[2]) << 16 | NxU32(p[3]) << 24;
}
float GetFloat(const NxU8* p) {
  const NxU32 v = GetU32(p);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

NxU32 Fnv1a(const NxU8* data, size_t size) {
  NxU32 hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash;
}

bool WriteCooked(NxU32 magic, const std::vector<float>& vertices, const std::vector<NxU32>& indices,
                 NxStream& stream) {
  std::vector<NxU8> out;
  out.reserve(24 + vertices.size() * 4 + indices.size() * 4);
  PutU32(out, magic);
  PutU32(out, kCookedVersion);
  PutU32(out, NxU32(vertices.size() / 3));
  PutU32(out, NxU32(indices.size() / 3));
  for (float f : vertices) PutFloat(out, f);
  for (NxU32 i : indices) PutU32(out, i);
  PutU32(out, Fnv1a(out.data(), out.size()));
  PutU32(out, kEndMarker);
  stream.storeBuffer(out.data(), NxU32(out.size()));
  return true;
}

bool ReadCooked(NxU32 magic, const NxStream& stream, std::vector<float>& vertices,
                std::vector<NxU32>& indices, const NxPhysicsSDK* sdk, bool needTriangles) {
  auto fail = [&](const char* message) {
    if (sdk) sdk->Report(NXE_INVALID_PARAMETER, message, __FILE__, __LINE__);
    return false;
  };
  NxU8 header[16] = {};
  stream.readBuffer(header, sizeof(header));
  if (GetU32(header) != magic) return fail("Cooked mesh: wrong magic number");
  if (GetU32(header + 4) != kCookedVersion) return fail("Cooked mesh: unsupported version");
  const NxU32 vertexCount = GetU32(header + 8);
  const NxU32 triangleCount = GetU32(header + 12);
  if (vertexCount == 0 || vertexCount > kMaxCookedVertices || triangleCount > kMaxCookedTriangles ||
      (needTriangles && triangleCount == 0))
    return fail("Cooked mesh: vertex or triangle count out of range");
  const size_t payload = size_t(vertexCount) * 12 + size_t(triangleCount) * 12;
  std::vector<NxU8> data(16 + payload + 8, 0);
  std::memcpy(data.data(), header, 16);
  stream.readBuffer(data.data() + 16, NxU32(payload + 8));
  const NxU8* tail = data.data() + 16 + payload;
  if (GetU32(tail + 4) != kEndMarker) return fail("Cooked mesh: truncated data");
  if (GetU32(tail) != Fnv1a(data.data(), 16 + payload)) return fail("Cooked mesh: bad checksum");
  vertices.resize(size_t(vertexCount) * 3);
  const NxU8* p = data.data() + 16;
  for (size_t i = 0; i < vertices.size(); ++i, p += 4) {
    vertices[i] = GetFloat(p);
    if (!std::isfinite(vertices[i])) return fail("Cooked mesh: non-finite vertex");
  }
  indices.resize(size_t(triangleCount) * 3);
  for (size_t i = 0; i < indices.size(); ++i, p += 4) {
    indices[i] = GetU32(p);
    if (indices[i] >= vertexCount) return fail("Cooked mesh: index out of range");
  }
  return true;
}

NxVec3 PointAt(const NxSimpleTriangleMesh& mesh, NxU32 i) {
  const float* p = reinterpret_cast<const float*>(static_cast<const char*>(mesh.points) +
                                                  size_t(i) * mesh.pointStrideBytes);
  return NxVec3(p[0], p[1], p[2]);
}

// The mesh's points as x, y, z floats, one after the other.
std::vector<float> FlatPoints(const NxSimpleTriangleMesh& mesh) {
  std::vector<float> points;
  points.reserve(size_t(mesh.numVertices) * 3);
  for (NxU32 i = 0; i < mesh.numVertices; ++i) {
    const NxVec3 p = PointAt(mesh, i);
    points.insert(points.end(), {p.x, p.y, p.z});
  }
  return points;
}

NxU32 IndexAt(const NxSimpleTriangleMesh& mesh, NxU32 t, int c) {
  const char* base =
      static_cast<const char*>(mesh.triangles) + size_t(t) * mesh.triangleStrideBytes;
  if (mesh.flags & NX_MF_16_BIT_INDICES) {
    NxU16 v;
    std::memcpy(&v, base + 2 * c, 2);
    return v;
  }
  NxU32 v;
  std::memcpy(&v, base + 4 * c, 4);
  return v;
}

// Hull of the points: vertices and a triangle fan per face.
bool ComputeHull(const std::vector<float>& points, std::vector<float>& vertices,
                 std::vector<NxU32>& indices) {
  btConvexHullComputer hull;
  hull.compute(points.data(), 3 * sizeof(float), int(points.size() / 3), 0, 0);
  if (hull.vertices.size() < 3) return false;
  vertices.clear();
  indices.clear();
  for (int i = 0; i < hull.vertices.size(); ++i) {
    vertices.push_back(hull.vertices[i].x());
    vertices.push_back(hull.vertices[i].y());
    vertices.push_back(hull.vertices[i].z());
  }
  for (int f = 0; f < hull.faces.size(); ++f) {
    std::vector<NxU32> loop;
    const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
    const btConvexHullComputer::Edge* edge = first;
    do {
      loop.push_back(NxU32(edge->getSourceVertex()));
      edge = edge->getNextEdgeOfFace();
    } while (edge != first && loop.size() <= size_t(hull.vertices.size()));
    for (size_t i = 1; i + 1 < loop.size(); ++i) {
      indices.push_back(loop[0]);
      indices.push_back(loop[i]);
      indices.push_back(loop[i + 1]);
    }
  }
  return true;
}

// The support points of a hull's vertices in the reducer's fixed directions, hulled again by
// the reducer: the vertices a hull above the vertex cap is cut down to.
std::vector<float> ReducedHullPoints(const std::vector<float>& vertices) {
  btConvexHullShape full(vertices.data(), int(vertices.size() / 3), 3 * sizeof(float));
  full.setMargin(0);
  btShapeHull reduced(&full);
  reduced.buildHull(0);
  std::vector<float> fewer;
  for (int i = 0; i < reduced.numVertices(); ++i) {
    const btVector3& v = reduced.getVertexPointer()[i];
    fewer.insert(fewer.end(), {v.x(), v.y(), v.z()});
  }
  return fewer;
}

std::vector<float> ReversedPoints(const std::vector<float>& points) {
  std::vector<float> reversed;
  reversed.reserve(points.size());
  for (size_t i = points.size(); i >= 3; i -= 3)
    reversed.insert(reversed.end(), points.begin() + std::ptrdiff_t(i - 3),
                    points.begin() + std::ptrdiff_t(i));
  return reversed;
}

// Clouds this large spend most of their hull time on interior points.
constexpr size_t kDropInteriorFrom = 1024;

}  // namespace

namespace physics_detail {

// The points of a large cloud without those strictly inside a ball that lies, with a margin,
// inside the hull of the cloud's extreme points in fixed directions: no such point can be a
// vertex of the cloud's hull, nor an extreme of its bounding box, so the hull's vertices and
// their quantized coordinates stay those of the whole cloud. The kept points keep their order.
// Empty when nothing would be dropped.
std::vector<float> WithoutDeepInterior(const std::vector<float>& points) {
  constexpr int kDirections = 64;
  static const std::vector<btVector3> directions = [] {
    // A golden-angle spiral over the sphere.
    std::vector<btVector3> made;
    for (int i = 0; i < kDirections; ++i) {
      const double y = 1.0 - 2.0 * (i + 0.5) / kDirections;
      const double r = std::sqrt(1.0 - y * y), a = 2.399963229728653 * i;
      made.emplace_back(btScalar(r * std::cos(a)), btScalar(y), btScalar(r * std::sin(a)));
    }
    return made;
  }();
  const size_t count = points.size() / 3;
  float best[kDirections];
  size_t extreme[kDirections] = {};
  std::fill(best, best + kDirections, -std::numeric_limits<float>::infinity());
  float low[3] = {points[0], points[1], points[2]}, high[3] = {points[0], points[1], points[2]};
  for (size_t i = 0; i < count; ++i) {
    const float* p = &points[3 * i];
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], p[axis]);
      high[axis] = std::max(high[axis], p[axis]);
    }
    for (int d = 0; d < kDirections; ++d) {
      const float dot =
          p[0] * directions[d].x() + p[1] * directions[d].y() + p[2] * directions[d].z();
      if (dot > best[d]) {
        best[d] = dot;
        extreme[d] = i;
      }
    }
  }
  std::vector<size_t> chosen(extreme, extreme + kDirections);
  std::sort(chosen.begin(), chosen.end());
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  std::vector<float> corners;
  for (size_t i : chosen) corners.insert(corners.end(), &points[3 * i], &points[3 * i + 3]);
  btConvexHullComputer hull;
  hull.compute(corners.data(), 3 * sizeof(float), int(chosen.size()), 0, 0);
  if (hull.vertices.size() < 4 || hull.faces.size() < 4) return {};

  // The ball about the corners' mean that every face plane of their hull clears.
  double centre[3] = {0, 0, 0};
  for (size_t i = 0; i < chosen.size(); ++i)
    for (int axis = 0; axis < 3; ++axis) centre[axis] += corners[3 * i + axis];
  for (double& c : centre) c /= double(chosen.size());
  double inner = std::numeric_limits<double>::infinity();
  for (int f = 0; f < hull.faces.size(); ++f) {
    // Newell's normal and the mean of the face's loop.
    double normal[3] = {0, 0, 0}, middle[3] = {0, 0, 0};
    int corners_in_loop = 0;
    const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
    const btConvexHullComputer::Edge* edge = first;
    do {
      const btVector3& a = hull.vertices[edge->getSourceVertex()];
      const btVector3& b = hull.vertices[edge->getTargetVertex()];
      normal[0] += (double(a.y()) - b.y()) * (double(a.z()) + b.z());
      normal[1] += (double(a.z()) - b.z()) * (double(a.x()) + b.x());
      normal[2] += (double(a.x()) - b.x()) * (double(a.y()) + b.y());
      for (int axis = 0; axis < 3; ++axis) middle[axis] += a[axis];
      ++corners_in_loop;
      edge = edge->getNextEdgeOfFace();
    } while (edge != first && corners_in_loop <= hull.vertices.size());
    const double length =
        std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (!(length > 0) || corners_in_loop < 3) return {};
    double distance = 0;
    for (int axis = 0; axis < 3; ++axis)
      distance += normal[axis] / length * (middle[axis] / corners_in_loop - centre[axis]);
    inner = std::min(inner, std::fabs(distance));
  }
  double extent = 0;
  for (int axis = 0; axis < 3; ++axis) extent = std::max(extent, double(high[axis]) - low[axis]);
  // Far above the rounding of the hulls' coordinates and of the tests below.
  const double radius = inner - 1e-4 * extent;
  if (!(radius > 0) || !std::isfinite(radius)) return {};
  const double limit = radius * radius;
  std::vector<float> kept;
  kept.reserve(points.size());
  for (size_t i = 0; i < count; ++i) {
    const float* p = &points[3 * i];
    const double dx = p[0] - centre[0], dy = p[1] - centre[1], dz = p[2] - centre[2];
    if (dx * dx + dy * dy + dz * dz >= limit) kept.insert(kept.end(), p, p + 3);
  }
  if (kept.size() == points.size()) return {};
  return kept;
}

bool CookConvexPoints(const std::vector<float>& points, bool dropDeepInterior, NxStream& stream) {
  std::vector<float> vertices;
  std::vector<NxU32> indices;
  std::vector<float> fewer;
  bool reduce = false;
  // Without its deep interior a large cloud has the same hull vertices. When they are more
  // than the cap, only their support points in fixed directions are cooked: those are the same
  // whatever the vertices' order unless two vertices tie in a direction, which reading them in
  // both orders shows. A hull within the cap is cooked in the order its vertices were found,
  // which does depend on the interior: then the whole cloud is hulled.
  if (dropDeepInterior && points.size() / 3 >= kDropInteriorFrom) {
    const std::vector<float> outer = WithoutDeepInterior(points);
    if (!outer.empty() && ComputeHull(outer, vertices, indices) &&
        vertices.size() / 3 > kNxMaxHullVertices) {
      fewer = ReducedHullPoints(vertices);
      reduce = fewer == ReducedHullPoints(ReversedPoints(vertices));
    }
  }
  if (!reduce) {
    // The hull is always computed: its faces give the mass properties, and points that are
    // already a hull come back unchanged.
    if (!ComputeHull(points, vertices, indices)) {
      CookingReport(NXE_INVALID_PARAMETER, "Cooking: the points have no convex hull", __LINE__);
      return false;
    }
    if (vertices.size() / 3 > kNxMaxHullVertices) {
      fewer = ReducedHullPoints(vertices);
      reduce = true;
    }
  }
  if (reduce) {
    // Reduce to the support points in a fixed set of directions, then take their hull.
    if (!ComputeHull(fewer, vertices, indices) || vertices.size() / 3 > kNxMaxHullVertices) {
      CookingReport(NXE_INVALID_PARAMETER, "Cooking: hull reduction failed", __LINE__);
      return false;
    }
  }
  return WriteCooked(kConvexMagic, vertices, indices, stream);
}

bool ReadCookedTriangleMesh(const NxStream& stream, std::vector<float>& vertices,
                            std::vector<NxU32>& indices, const NxPhysicsSDK* sdk) {
  return ReadCooked(kTriangleMagic, stream, vertices, indices, sdk, true);
}

bool ReadCookedConvexMesh(const NxStream& stream, std::vector<float>& vertices,
                          std::vector<NxU32>& indices, const NxPhysicsSDK* sdk) {
  return ReadCooked(kConvexMagic, stream, vertices, indices, sdk, false);
}

}  // namespace physics_detail

bool NxInitCooking(NxUserAllocator*, NxUserOutputStream* output) {
  gCookingOutput.store(output);
  return true;
}

void NxCloseCooking() { gCookingOutput.store(nullptr); }

bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream) {
  if (!desc.isValid() || desc.numTriangles == 0) {
    CookingReport(NXE_INVALID_PARAMETER, "Cooking: invalid triangle mesh description", __LINE__);
    return false;
  }
  const std::vector<float> vertices = FlatPoints(desc);
  // Triangles keep their order: a face index reported by a raycast is the triangle's position
  // in the description.
  std::vector<NxU32> indices;
  indices.reserve(size_t(desc.numTriangles) * 3);
  const bool flip = (desc.flags & NX_MF_FLIPNORMALS) != 0;
  for (NxU32 t = 0; t < desc.numTriangles; ++t) {
    indices.push_back(IndexAt(desc, t, 0));
    indices.push_back(IndexAt(desc, t, flip ? 2 : 1));
    indices.push_back(IndexAt(desc, t, flip ? 1 : 2));
  }
  return WriteCooked(kTriangleMagic, vertices, indices, stream);
}

bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream) {
  if (!desc.isValid() || desc.numVertices < 4) {
    CookingReport(NXE_INVALID_PARAMETER, "Cooking: invalid convex mesh description", __LINE__);
    return false;
  }
  return CookConvexPoints(FlatPoints(desc), true, stream);
}
