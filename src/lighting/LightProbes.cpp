/*
 * Blends baked spherical-harmonic coefficients at a position from the probes of the cell that
 * holds it. Build turns a tetrahedralisation into linked inner and outer cells and then runs
 * ComputeCellMatrices, which precomputes what GetBarycentric needs to produce weights.
 * FindTetrahedron walks from cell to cell by the signs of those weights, and InterpolateAt sums
 * the probes' coefficients with them, leaving the found cell in the renderer as a later starting
 * point. After a change to positions, hull rays or cells, the matrices must be computed again
 * before a lookup.
 */
#include "lighting/LightProbes.h"

#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "math/Matrix3x3f.h"
#include "renderer/Renderer.h"

namespace {

// Holds the raw pointer as given and never deletes it, so an installed set must outlive its use or
// be replaced first.
LightProbes* gLightProbes = nullptr;

// Element (row, col) sits at m[col * 3 + row], so m[3] is row 0, column 1. Only nine floats are
// read; an outer cell's translation in elements 9 to 11 is added by the caller.
Vector3f MulColumnMajor(const float* m, const Vector3f& v) {
  return Vector3f(m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
                  m[2] * v.x + m[5] * v.y + m[8] * v.z);
}

// The real root of t³ + a t² + b t + c = 0.
double CubicRoot(double a, double b, double c) {
  // Substituting t = s - e removes the squared term and leaves s³ + 3f s + 2g = 0; the sign of h
  // then tells whether one or three real roots exist.
  const double e = a / 3.0;
  const double f = b / 3.0 - e * e;
  const double g = e * e * e - b * e / 2.0 + c / 2.0;
  const double h = f * f * f + g * g;
  if (h >= 0.0) {
    // Cardano's formula for the single real root. For t³ - 8, f = 0, g = -4 and h = 16, so i =
    // cbrt(4 + 4) = 2 and the result is 2.
    const double i = std::cbrt(std::sqrt(h) - g);
    return -e - f / i + i;
  }
  // Three real roots: the trigonometric form avoids complex cube roots and picks the largest,
  // because the cosine's angle stays within 0 to 60 degrees. For roots 1, 2, 3 (a = -6, b = 11, c
  // = -6), e = -2, f = -1/3 and g = 0, so the cosine is 0.866, the product 1 and the result 1 + 2
  // = 3.
  const double bb = std::sqrt(-f * f * f);
  const double i = std::cbrt(bb);
  const double j = std::cos(std::acos(-g / bb) / 3.0);
  return j * (i - f / i) - e;
}

// A root of a t² + b t + c = 0, the larger one when a is positive. A nearly zero a is solved as
// linear, since dividing by it would blow up; with no usable equation or no real root the result
// is 0.
float QuadraticRoot(float a, float b, float c) {
  if (std::fabs(a) < 0.00001f) return std::fabs(b) > 0.00001f ? -c / b : 0.0f;
  const float d = b * b - 4.0f * a * c;
  if (d < 0.0f) return 0.0f;
  return (std::sqrt(d) - b) * 0.5f / a;
}

// Barycentric (u, v) of p in the triangle, in the coordinate plane that drops the normal's
// largest axis.
void TriangleBarycentric(const Vector3f& q0, const Vector3f& q1, const Vector3f& q2,
                         const Vector3f& p, float& u, float& v) {
  // Dropping the normal's largest axis keeps the projected area as large as possible, so det
  // becomes zero only for a degenerate triangle.
  const Vector3f n = Cross(q1 - q0, q2 - q0);
  const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  int i0, i1;
  if (ax >= ay && ax >= az) {
    i0 = 1;
    i1 = 2;
  } else if (ay >= az) {
    i0 = 0;
    i1 = 2;
  } else {
    i0 = 0;
    i1 = 1;
  }
  const float* a = q0.GetPtr();
  const float* b = q1.GetPtr();
  const float* c = q2.GetPtr();
  const float* x = p.GetPtr();
  // p = u·a + v·b + (1 − u − v)·c in the two kept axes.
  const float a0 = a[i0] - c[i0], a1 = a[i1] - c[i1];
  const float b0 = b[i0] - c[i0], b1 = b[i1] - c[i1];
  const float p0 = x[i0] - c[i0], p1 = x[i1] - c[i1];
  const float det = a0 * b1 - b0 * a1;
  if (det == 0.0f) {
    // With u and v both 0, the caller's third weight becomes 1.
    u = v = 0.0f;
    return;
  }
  u = (p0 * b1 - b0 * p1) / det;
  v = (a0 * p1 - p0 * a1) / det;
}

}  // namespace

LightProbes* GetLightProbes() { return gLightProbes; }
void SetLightProbes(LightProbes* probes) { gLightProbes = probes; }

void LightProbes::GetBarycentric(int index, const Vector3f& position, float w[4], float& t) const {
  const LightProbeTetrahedron& cell = tetrahedra[static_cast<size_t>(index)];
  t = 0.0f;
  if (cell.indices[3] >= 0) {
    const Vector3f d = position - positions[static_cast<size_t>(cell.indices[3])];
    const Vector3f r = MulColumnMajor(cell.matrix, d);
    w[0] = r.x;
    w[1] = r.y;
    w[2] = r.z;
    // The weights sum to 1, and a negative one means the position is beyond the face opposite that
    // vertex.
    w[3] = 1.0f - r.x - r.y - r.z;
    return;
  }
  const Vector3f& p0 = positions[static_cast<size_t>(cell.indices[0])];
  const Vector3f& p1 = positions[static_cast<size_t>(cell.indices[1])];
  const Vector3f& p2 = positions[static_cast<size_t>(cell.indices[2])];
  // Signed by the winding that Build gives the triangle: positive on the outer side of the hull.
  const float h = Dot(Cross(p1 - p0, p2 - p0), position - p0);
  if (h < 0.0f) {
    w[0] = w[1] = w[2] = 0.0f;
    // The only negative weight is the fourth, so the walk leaves through neighbour 3, which is the
    // inner cell behind this hull face.
    w[3] = -1.0f;
    t = h;
    return;
  }
  // The three components are the polynomial's a, b and c for this position, highest power first.
  const Vector3f abc = MulColumnMajor(cell.matrix, position) +
                       Vector3f(cell.matrix[9], cell.matrix[10], cell.matrix[11]);
  if (cell.indices[3] == -1)
    t = static_cast<float>(CubicRoot(abc.x, abc.y, abc.z));
  else
    t = QuadraticRoot(abc.x, abc.y, abc.z);
  // Sliding each corner by t along its probe's ray brings the triangle's plane through the
  // position, so plain triangle weights apply there.
  const Vector3f q0 = p0 + hullRays[static_cast<size_t>(cell.indices[0])] * t;
  const Vector3f q1 = p1 + hullRays[static_cast<size_t>(cell.indices[1])] * t;
  const Vector3f q2 = p2 + hullRays[static_cast<size_t>(cell.indices[2])] * t;
  float u, v;
  TriangleBarycentric(q0, q1, q2, position, u, v);
  w[0] = u;
  w[1] = v;
  w[2] = 1.0f - u - v;
  w[3] = 0.0f;
}

// Moves through the face with the most negative weight until none is negative. The loop visits at
// most count cells, which ends a walk that circles; that case and a step to a missing neighbour
// both return -1.
int LightProbes::FindTetrahedron(const Vector3f& position, int start, int& steps) const {
  const int count = GetTetrahedronCount();
  int index = start >= 0 && start < count ? start : 0;
  steps = 0;
  for (int i = 0; i < count; ++i) {
    float w[4], t;
    GetBarycentric(index, position, w, t);
    if (w[0] >= 0.0f && w[1] >= 0.0f && w[2] >= 0.0f && w[3] >= 0.0f) return index;
    int next;
    // Ties go to the later vertex: weights (0.5, -0.2, 0.9, -0.2) choose neighbour 3.
    if (w[0] < w[1] && w[0] < w[2] && w[0] < w[3])
      next = 0;
    else if (w[1] < w[2] && w[1] < w[3])
      next = 1;
    else if (w[2] < w[3])
      next = 2;
    else
      next = 3;
    index = tetrahedra[static_cast<size_t>(index)].neighbors[next];
    ++steps;
    if (index < 0 || index >= count) return -1;
  }
  return -1;
}

void LightProbes::InterpolateAt(const Vector3f& position, Renderer* renderer, float out[27],
                                int& index, float weights[4], int& steps) const {
  // Cleared first because the loop below accumulates, and so that the early returns leave zeros.
  std::memset(out, 0, sizeof(float) * 27);
  steps = 0;
  const int count = GetTetrahedronCount();
  if (count == 0) {
    index = -1;
    weights[0] = weights[1] = weights[2] = weights[3] = 0.0f;
    return;
  }
  // A valid index from the caller wins over the renderer's hint. A stale hint does no harm, as
  // FindTetrahedron starts at cell 0 when it is out of range.
  if ((index < 0 || index >= count) && renderer != nullptr)
    index = renderer->GetLightProbeSearchHint();
  index = FindTetrahedron(position, index, steps);
  // On failure the renderer keeps its previous hint and weights are not written; an index of -1
  // tells the caller so.
  if (index < 0 || index >= count) return;
  if (renderer != nullptr) renderer->GetLightProbeSearchHint() = index;
  float t;
  GetBarycentric(index, position, weights, t);
  const LightProbeTetrahedron& cell = tetrahedra[static_cast<size_t>(index)];
  // An outer cell's fourth index is a marker, not a probe, and must not reach the coefficient
  // lookup.
  const int used = cell.indices[3] >= 0 ? 4 : 3;
  for (int v = 0; v < used; ++v) {
    const float* c = &coefficients[static_cast<size_t>(cell.indices[v]) * 27];
    for (int k = 0; k < 27; ++k) out[k] += weights[v] * c[k];
  }
}

void LightProbes::InterpolateForRenderer(const Vector3f& position, Renderer& renderer,
                                         float out[27]) const {
  // An index of -1 makes InterpolateAt take the renderer's hint.
  int index = -1, steps = 0;
  float weights[4];
  InterpolateAt(position, &renderer, out, index, weights, steps);
}

void LightProbes::ComputeCellMatrices() {
  for (LightProbeTetrahedron& cell : tetrahedra) {
    const Vector3f& p0 = positions[static_cast<size_t>(cell.indices[0])];
    const Vector3f& p1 = positions[static_cast<size_t>(cell.indices[1])];
    const Vector3f& p2 = positions[static_cast<size_t>(cell.indices[2])];
    std::memset(cell.matrix, 0, sizeof(cell.matrix));
    if (cell.indices[3] >= 0) {
      // (w0, w1, w2) = M (x − p3) with M the inverse of the edge columns p_i − p3.
      const Vector3f& p3 = positions[static_cast<size_t>(cell.indices[3])];
      const Vector3f a = p0 - p3, b = p1 - p3, c = p2 - p3;
      const float det = Dot(a, Cross(b, c));
      // A cell without volume has no inverse, so its matrix stays zero.
      if (det == 0.0f) continue;
      const Vector3f r0 = Cross(b, c) / det, r1 = Cross(c, a) / det, r2 = Cross(a, b) / det;
      // Rows r0..r2, stored column-major.
      const Vector3f rows[3] = {r0, r1, r2};
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) cell.matrix[col * 3 + row] = rows[row].GetPtr()[col];
      continue;
    }
    // The position x lies in the plane of the triangle p_i + t·ray_i when
    // (n0 + t n1 + t² n2)·(x − p0 − t ray0) = 0, a cubic in t whose coefficients are linear in x.
    const Vector3f& r0 = hullRays[static_cast<size_t>(cell.indices[0])];
    const Vector3f& r1 = hullRays[static_cast<size_t>(cell.indices[1])];
    const Vector3f& r2 = hullRays[static_cast<size_t>(cell.indices[2])];
    const Vector3f ea = p1 - p0, eb = p2 - p0, da = r1 - r0, db = r2 - r0;
    const Vector3f n0 = Cross(ea, eb);
    const Vector3f n1 = Cross(ea, db) + Cross(da, eb);
    const Vector3f n2 = Cross(da, db);
    const float lead = -Dot(n2, r0);
    // Rows run from t² down to the constant term, matching the a, b, c order that GetBarycentric
    // hands to the root solvers.
    Vector3f rows[3] = {n2, n1, n0};
    float offsets[3] = {-Dot(n2, p0) - Dot(n1, r0), -Dot(n1, p0) - Dot(n0, r0), -Dot(n0, p0)};
    // CubicRoot expects a leading coefficient of 1, hence the division by lead. The marker is
    // rewritten on every run, and both values are negative, so the cell is still recognised as
    // outer next time.
    if (std::fabs(lead) > 1e-6f * (Magnitude(n0) + 1e-6f)) {
      cell.indices[3] = -1;
      for (int k = 0; k < 3; ++k) {
        rows[k] = rows[k] / lead;
        offsets[k] /= lead;
      }
    } else {
      // Parallel rays end here. For the triangle (0,0,0), (1,0,0), (0,1,0) with rays (0,0,1), n1
      // and n2 vanish; a position at z = 5 gives (a, b, c) = (0, -1, 5) and t = 5.
      cell.indices[3] = -2;
    }
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) cell.matrix[col * 3 + row] = rows[row].GetPtr()[col];
      cell.matrix[9 + row] = offsets[row];
    }
  }
}

LightProbes LightProbes::Build(const std::vector<Vector3f>& positions,
                               const std::vector<float>& coefficients,
                               const std::vector<int32_t>& cellIndices,
                               const std::vector<int32_t>& cellNeighbors) {
  LightProbes probes;
  probes.positions = positions;
  probes.coefficients = coefficients;
  probes.hullRays.assign(positions.size(), Vector3f(0, 0, 0));
  // Fixed before outer cells are appended, so the loops below that stop at inner never treat those
  // as input.
  const size_t inner = cellIndices.size() / 4;
  probes.tetrahedra.resize(inner);
  for (size_t c = 0; c < inner; ++c)
    for (int i = 0; i < 4; ++i) {
      probes.tetrahedra[c].indices[i] = cellIndices[c * 4 + i];
      probes.tetrahedra[c].neighbors[i] = cellNeighbors[c * 4 + i];
    }
  // One outer cell per hull face, wound so that its normal points out of the hull.
  std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> edges;  // edge → (cell, vertex)
  for (size_t c = 0; c < inner; ++c) {
    for (int f = 0; f < 4; ++f) {
      if (probes.tetrahedra[c].neighbors[f] >= 0) continue;
      int tri[3], n = 0;
      for (int i = 0; i < 4; ++i)
        if (i != f) tri[n++] = probes.tetrahedra[c].indices[i];
      const Vector3f& a = positions[static_cast<size_t>(tri[0])];
      const Vector3f& b = positions[static_cast<size_t>(tri[1])];
      const Vector3f& d = positions[static_cast<size_t>(tri[2])];
      const Vector3f& apex = positions[static_cast<size_t>(probes.tetrahedra[c].indices[f])];
      Vector3f normal = Cross(b - a, d - a);
      // The apex must lie behind the face, because GetBarycentric reads the side from the winding.
      // With the triangle above and apex (0,0,1), the normal (0,0,1) points at the apex, so two
      // corners swap and it becomes (0,0,-1).
      if (Dot(normal, apex - a) > 0.0f) {
        std::swap(tri[1], tri[2]);
        normal = -normal;
      }
      const Vector3f unit = NormalizeSafe(normal);
      LightProbeTetrahedron cell;
      cell.indices[0] = tri[0];
      cell.indices[1] = tri[1];
      cell.indices[2] = tri[2];
      cell.indices[3] = -1;
      cell.neighbors[3] = static_cast<int32_t>(c);
      const int index = static_cast<int>(probes.tetrahedra.size());
      probes.tetrahedra[c].neighbors[f] = index;
      for (int i = 0; i < 3; ++i) {
        // Unit normals make each adjacent face count equally, whatever its area.
        probes.hullRays[static_cast<size_t>(tri[i])] += unit;
        // The edge opposite corner i joins the other two; sorting its ends gives both faces that
        // share it the same key.
        const int u = tri[(i + 1) % 3], v = tri[(i + 2) % 3];
        edges[{std::min(u, v), std::max(u, v)}].push_back({index, i});
      }
      probes.tetrahedra.push_back(cell);
    }
  }
  for (const auto& edge : edges) {
    const auto& users = edge.second;
    // An edge not shared by exactly two hull faces stays unlinked, and a walk across it ends with
    // -1.
    if (users.size() != 2) continue;
    probes.tetrahedra[static_cast<size_t>(users[0].first)].neighbors[users[0].second] =
        users[1].first;
    probes.tetrahedra[static_cast<size_t>(users[1].first)].neighbors[users[1].second] =
        users[0].first;
  }
  // Must come before ComputeCellMatrices, which builds the outer polynomials from the finished
  // rays.
  for (Vector3f& ray : probes.hullRays) ray = NormalizeSafe(ray);
  probes.ComputeCellMatrices();
  return probes;
}
