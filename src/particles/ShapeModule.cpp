/*
 * Places new particles on or in a shape and points their velocity along it. Start draws a local
 * position and direction for each particle, or leaves that to StartOnMesh, and Finish applies the
 * matrix and writes the result. For meshes, SetMesh resolves the mesh and links to it, and
 * RebuildTriangles prepares the area table that StartOnMesh picks from. The draws share m_Random,
 * so their number and order decide what a given seed produces.
 */
#include "particles/ShapeModule.h"

#include <algorithm>
#include <cmath>

#include "baseclasses/Object.h"
#include "math/ColorRGBA.h"
#include "math/Vector2f.h"
#include "mesh/Mesh.h"
#include "particles/InitialModule.h"
#include "particles/MinMaxGradient.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemParticles.h"
#include "particles/ParticleSystemState.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

float Draw(Rand& r) { return ParticleRandomFromInt(r.Get()); }

}  // namespace

Vector3f ParticleRandomUnitVector(Rand& r) {
  const float u1 = Draw(r);
  const float u2 = Draw(r);
  const float z = 1.0f - 2.0f * u1;
  const float a = (1.0f - u2) * kTwoPi;
  // Rounding could push 1 - z * z just below zero, and the square root would then be NaN.
  const float s = std::sqrt(std::max(1.0f - z * z, 0.0f));
  return Vector3f(s * std::cos(a), s * std::sin(a), z);
}

Vector3f ParticleRandomPointInUnitBall(Rand& r) {
  const Vector3f v = ParticleRandomUnitVector(r);
  // Volume grows with the cube of the radius, so the cube root keeps points from crowding the
  // centre: a draw of 0.125 gives radius 0.5, and an eighth of the volume lies within that.
  return v * std::pow(Draw(r), 0.33333334f);
}

Vector2f ParticleRandomPointInUnitDisc(Rand& r) {
  const float a = (1.0f - Draw(r)) * kTwoPi;
  // The square root evens out the density over the disc's area: 0.25 under the root gives radius
  // 0.5, which encloses a quarter of the disc.
  const float radius = std::sqrt(1.0f - Draw(r));
  return Vector2f(radius * std::cos(a), radius * std::sin(a));
}

ShapeModule::ShapeModule() : ParticleSystemModule(true), m_MeshUser(nullptr) {}

// Unlinks the node from the mesh's user list, which would otherwise still refer to a destroyed
// member.
ShapeModule::~ShapeModule() { m_MeshUser.RemoveFromList(); }

void ShapeModule::CheckConsistency() {
  // Comes first because the switch below picks the limits by type.
  type = ClampInt(type, kShapeSphere, kShapeMesh);
  switch (type) {
    case kShapeMesh:
      placementMode = ClampInt(placementMode, kPlacementVertex, kPlacementTriangle);
      break;
    case kShapeCone:
      angle = ClampFloat(angle, 0.0f, 90.0f);
      radius = std::max(radius, 0.0f);
      break;
    case kShapeBox:
      boxX = std::max(boxX, 0.0f);
      boxY = std::max(boxY, 0.0f);
      boxZ = std::max(boxZ, 0.0f);
      break;
    default:
      // Sphere and hemisphere shapes take their direction from the position, so the radius may not
      // shrink to zero. A cone may have radius 0, as its direction comes from the angle.
      radius = std::max(radius, 0.01f);
      break;
  }
}

void ShapeModule::AwakeFromLoad(ParticleSystem* system, const ParticleSystemReadOnlyState& ro) {
  SetMesh(system);
  // A nonzero system seed makes the emission repeatable; zero asks for a fresh seed instead.
  m_Random.SetSeed(ro.randomSeed != 0 ? ro.randomSeed : NextShapeModuleSeed());
}

// Drops the old link before the mesh is resolved again, so the node is in one user list at most.
// The system is stored as the node's data, and without a system the mesh is still used but not
// linked.
void ShapeModule::SetMesh(ParticleSystem* system) {
  m_MeshUser.RemoveFromList();
  m_MeshUser.SetData(system);
  m_ResolvedMesh = m_Mesh.Dereference();
  if (m_ResolvedMesh && system) m_ResolvedMesh->AddUser(m_MeshUser);
  RebuildTriangles();
}

// Leaves m_Mesh itself alone, so a later SetMesh can resolve it again. Until then StartOnMesh
// finds no mesh and returns.
void ShapeModule::ClearMesh() {
  m_MeshUser.RemoveFromList();
  m_ResolvedMesh = nullptr;
  m_Triangles.clear();
  m_TotalArea = 0.0f;
}

// Uses submesh 0 only. The table is emptied first, so each early return leaves no triangles and a
// total area of zero.
void ShapeModule::RebuildTriangles() {
  m_Triangles.clear();
  m_TotalArea = 0.0f;
  if (!m_ResolvedMesh || m_ResolvedMesh->GetSubMeshCount() == 0) return;
  const Mesh& mesh = *m_ResolvedMesh;
  TriangleIndices indices;
  if (!mesh.GetSubMeshTriangles(indices, 0)) return;
  const UInt32 vertexCount = mesh.GetVertexCount();
  StrideIterator<Vector3f> positions = mesh.GetVertexBegin();
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const UInt32 a = indices[i], b = indices[i + 1], c = indices[i + 2];
    // Indices past the vertices (or past what the table can hold) would read outside the mesh.
    if (a >= vertexCount || b >= vertexCount || c >= vertexCount || a > 0xFFFF || b > 0xFFFF ||
        c > 0xFFFF)
      continue;
    const Vector3f pa = positions[a], pb = positions[b], pc = positions[c];
    MeshTriangleData t;
    // Half the length of the cross product: edges (2, 0, 0) and (0, 3, 0) give 6 / 2 = 3.
    t.area = Magnitude(Cross(pb - pa, pc - pa)) * 0.5f;
    t.indices[0] = static_cast<uint16_t>(a);
    t.indices[1] = static_cast<uint16_t>(b);
    t.indices[2] = static_cast<uint16_t>(c);
    m_TotalArea += t.area;
    m_Triangles.push_back(t);
  }
  // Largest first, so the running sum in StartOnMesh reaches its target after few steps. The
  // stable sort keeps equal areas in mesh order, and with it the choice made for a given seed.
  std::stable_sort(
      m_Triangles.begin(), m_Triangles.end(),
      [](const MeshTriangleData& x, const MeshTriangleData& y) { return x.area > y.area; });
}

// Expects velocity[i] to hold the start speed as its length and position[i] to hold the origin.
// The speed is kept and only the direction replaced, while the placed point is added to the
// position.
void ShapeModule::Finish(ParticleSystemParticles& ps, size_t i, const Matrix4x4f& matrix,
                         Vector3f p, Vector3f d) {
  if (randomDirection) d = ParticleRandomUnitVector(m_Random);
  // The direction may be zero here, for instance on a mesh without normals, so a plain normalise
  // will not do.
  d = NormalizeSafe(d);
  ps.velocity[i] = matrix.MultiplyVector3(Magnitude(ps.velocity[i]) * d);
  const Vector3f turned = matrix.MultiplyVector3(p);
  ps.position[i] += turned;
  if (ps.usesAxisOfRotation) {
    // The axis is at right angles to both the direction and z. If the direction lies within about
    // 6 degrees of z (squared sine up to 0.01), the product is too short to trust, so the position
    // is tried next, and y is the last resort.
    Vector3f axis = Cross(-d, Vector3f(0, 0, 1));
    if (SqrMagnitude(axis) <= 0.01f) {
      axis = Cross(-turned, Vector3f(0, 0, 1));
      if (SqrMagnitude(axis) <= 0.01f) axis = Vector3f(0, 1, 0);
    }
    ps.axisOfRotation[i] = Normalize(axis);
  }
}

// Handles the particles from fromIndex to the end of the array; earlier ones are not touched.
void ShapeModule::Start(const ParticleSystemReadOnlyState&, const ParticleSystemState&,
                        ParticleSystemParticles& ps, const Matrix4x4f& matrix, size_t fromIndex,
                        float) {
  if (type == kShapeMesh) {
    StartOnMesh(ps, matrix, fromIndex);
    return;
  }
  const size_t count = ps.array_size();
  for (size_t i = fromIndex; i < count; ++i) {
    Vector3f p, d;
    switch (type) {
      case kShapeSphere:
      case kShapeHemisphere:
        p = radius * ParticleRandomPointInUnitBall(m_Random);
        // Folds the lower half up, which keeps the spread even over the hemisphere.
        if (type == kShapeHemisphere) p.z = std::fabs(p.z);
        d = p;
        break;
      case kShapeSphereShell:
      case kShapeHemisphereShell:
        p = radius * ParticleRandomUnitVector(m_Random);
        if (type == kShapeHemisphereShell) p.z = std::fabs(p.z);
        d = p;
        break;
      case kShapeCone: {
        const Vector2f disc = ParticleRandomPointInUnitDisc(m_Random);
        p = Vector3f(radius * disc.x, radius * disc.y, 0.0f);
        // Degrees to radians. At 30 degrees a = 0.5 and b = 0.866, so with a point of the unit
        // disc the direction leans at most 30 degrees away from z.
        const float radians = angle / 360.0f * 2.0f * 3.1415927f;
        const float a = std::sin(radians), b = std::cos(radians);
        const Vector2f e = ParticleRandomPointInUnitDisc(m_Random);
        d = Vector3f(a * e.x, a * e.y, b);
        break;
      }
      case kShapeBox:
      default: {
        // Drawn in separate statements because C++ does not fix the order in which arguments are
        // evaluated, and a seed must give the same x, y and z.
        const float x = RangedRandom(m_Random, -boxX * 0.5f, boxX * 0.5f);
        const float y = RangedRandom(m_Random, -boxY * 0.5f, boxY * 0.5f);
        const float z = RangedRandom(m_Random, -boxZ * 0.5f, boxZ * 0.5f);
        p = Vector3f(x, y, z);
        d = Vector3f(0, 0, 1);
        break;
      }
    }
    Finish(ps, i, matrix, p, d);
  }
}

void ShapeModule::StartOnMesh(ParticleSystemParticles& ps, const Matrix4x4f& matrix,
                              size_t fromIndex) {
  const Mesh* mesh = m_ResolvedMesh;
  // Leaving here keeps the new particles as they came in, with position, velocity and colour
  // unchanged.
  if (!mesh || mesh->GetVertexCount() == 0) return;
  // Edge and triangle placement need triangles; a mesh without them emits like no mesh.
  if (placementMode != kPlacementVertex && m_Triangles.empty()) return;
  const UInt32 vertexCount = mesh->GetVertexCount();
  const bool hasNormals = mesh->IsAvailable(kVertexChannelNormal);
  const bool hasColors = mesh->IsAvailable(kVertexChannelColor);
  StrideIterator<Vector3f> positions = mesh->GetVertexBegin();
  // The empty iterators stand in for missing channels and are read only behind hasNormals and
  // hasColors.
  StrideIterator<Vector3f> normals =
      hasNormals ? mesh->GetNormalBegin() : StrideIterator<Vector3f>();
  StrideIterator<ColorRGBA32> colors = hasColors
                                           ? mesh->GetChannelBegin<ColorRGBA32>(kVertexChannelColor)
                                           : StrideIterator<ColorRGBA32>();
  const ColorRGBA32 white(255, 255, 255, 255);

  const size_t count = ps.array_size();
  for (size_t i = fromIndex; i < count; ++i) {
    Vector3f p, n(0, 0, 0);
    ColorRGBA32 c = white;
    if (placementMode == kPlacementVertex) {
      const UInt32 k = m_Random.Get() % vertexCount;
      p = positions[k];
      if (hasNormals) n = normals[k];
      if (hasColors) c = colors[k];
    } else {
      // Picks a triangle by area. With areas 6, 3 and 1 and a draw of 0.25 the target is 7.5; the
      // sums run 6, 9, so the second is chosen. Should rounding keep the sum below the target,
      // index 0 remains, which is the largest triangle.
      const float target = (1.0f - Draw(m_Random)) * m_TotalArea;
      size_t chosen = 0;
      float sum = 0.0f;
      for (size_t t = 0; t < m_Triangles.size(); ++t) {
        sum += m_Triangles[t].area;
        if (sum >= target) {
          chosen = t;
          break;
        }
      }
      float a = Draw(m_Random), b = Draw(m_Random);
      // Mirrors points from the far half of the parallelogram back into the triangle: (0.75, 0.5)
      // becomes (0.25, 0.5), leaving 0.25 for the third weight.
      if (a + b > 1.0f) {
        a = 1.0f - a;
        b = 1.0f - b;
      }
      float cw = 1.0f - a - b;
      // Moves the point onto a random edge by zeroing one weight and giving half of it to each of
      // the others, so the sum stays 1: (0.5, 0.25, 0.25) with e = 0 becomes (0, 0.5, 0.5).
      if (placementMode == kPlacementEdge) {
        const int e = RangedRandomInt(m_Random, 0, 3);
        if (e == 0) {
          b += a * 0.5f;
          cw += a * 0.5f;
          a = 0.0f;
        } else if (e == 1) {
          a += b * 0.5f;
          cw += b * 0.5f;
          b = 0.0f;
        } else {
          a += cw * 0.5f;
          b += cw * 0.5f;
          cw = 0.0f;
        }
      }
      const uint16_t* idx = m_Triangles[chosen].indices;
      p = a * positions[idx[0]] + b * positions[idx[1]] + cw * positions[idx[2]];
      // A blend of unit normals is usually shorter than 1; Finish normalises it.
      if (hasNormals) n = a * normals[idx[0]] + b * normals[idx[1]] + cw * normals[idx[2]];
      if (hasColors) {
        // Blended in floats, so rounding to bytes happens once, at the end.
        const ColorRGBAf blend = ColorRGBAf(colors[idx[0]]) * a + ColorRGBAf(colors[idx[1]]) * b +
                                 ColorRGBAf(colors[idx[2]]) * cw;
        c = ColorRGBA32(blend);
      }
    }
    Finish(ps, i, matrix, p, n);
    // The mesh colour tints the colour the particle already has instead of replacing it.
    ps.color[i] = MultiplyColorBytes(ps.color[i], c);
  }
}
