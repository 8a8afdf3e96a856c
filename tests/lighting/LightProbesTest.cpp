// Light probes over a qhull (scipy) Delaunay tetrahedralisation of seeded random probes: the
// walk finds qhull's cell with its weights inside the hull, lands in an outer cell outside it,
// starts from the renderer's cached cell and interpolates a linear field exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "lighting/LightProbes.h"

namespace {

struct InsideQuery {
  Vector3f position;
  int cell;
  float weights[4];
};

// indices and neighbors are flat, four entries per tetrahedron: cell t owns entries 4t to 4t + 3.
struct Fixture {
  std::vector<Vector3f> positions;
  std::vector<int32_t> indices, neighbors;
  std::vector<InsideQuery> inside;
  std::vector<Vector3f> outside;
};

Fixture LoadFixture(int seed) {
  Fixture f;
  const std::string command = "/usr/bin/python3 " + std::string(KORVA_SOURCE_DIR) +
                              "/tests/lighting/probe_fixture.py " + std::to_string(seed);
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return f;
  char line[512];
  while (std::fgets(line, sizeof(line), pipe) != nullptr) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "P") {
      Vector3f p;
      in >> p.x >> p.y >> p.z;
      f.positions.push_back(p);
    } else if (kind == "T") {
      // The slot is appended first, and the stream then reads into it through back().
      for (int i = 0; i < 4; ++i) f.indices.push_back(0), in >> f.indices.back();
      for (int i = 0; i < 4; ++i) f.neighbors.push_back(0), in >> f.neighbors.back();
    } else if (kind == "I") {
      InsideQuery q;
      in >> q.position.x >> q.position.y >> q.position.z >> q.cell >> q.weights[0] >>
          q.weights[1] >> q.weights[2] >> q.weights[3];
      f.inside.push_back(q);
    } else if (kind == "O") {
      Vector3f p;
      in >> p.x >> p.y >> p.z;
      f.outside.push_back(p);
    }
  }
  pclose(pipe);
  return f;
}

// Coefficient k of channel c at p: a linear field, so tetrahedral interpolation is exact.
float Field(const Vector3f& p, int k) {
  return 0.5f + 0.1f * static_cast<float>(k) + 0.3f * p.x - 0.2f * p.y + 0.05f * p.z;
}

// Lays out 27 coefficients per probe, probe after probe, in the order of positions.
LightProbes BuildProbes(const Fixture& f) {
  std::vector<float> coefficients;
  for (const Vector3f& p : f.positions)
    for (int k = 0; k < 27; ++k) coefficients.push_back(Field(p, k));
  return LightProbes::Build(f.positions, coefficients, f.indices, f.neighbors);
}

class LightProbesTest : public testing::Test {
 protected:
  void SetUp() override {
    fixture = LoadFixture(7);
    // A fatal failure here keeps the test body from running on an empty fixture.
    ASSERT_EQ(fixture.positions.size(), 14u) << "the qhull fixture needs python3-scipy";
    probes = BuildProbes(fixture);
  }
  Fixture fixture;
  LightProbes probes;
};

TEST_F(LightProbesTest, InsideTheHullTheWalkFindsQhullsCell) {
  const int inner = static_cast<int>(fixture.indices.size() / 4);
  EXPECT_GT(probes.GetTetrahedronCount(), inner) << "outer cells added beyond the hull";
  for (const InsideQuery& q : fixture.inside) {
    float out[27], w[4];
    int index = 0, steps = 0;
    probes.InterpolateAt(q.position, nullptr, out, index, w, steps);
    // The numbers can be compared because Build keeps the given cells at their indices, with the
    // outer cells after them.
    ASSERT_EQ(index, q.cell);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(w[i], q.weights[i], 1e-4f);
    // Samples coefficients 0, 13 and 26: the first, the middle and the last.
    for (int k = 0; k < 27; k += 13) EXPECT_NEAR(out[k], Field(q.position, k), 1e-4f);
  }
}

TEST_F(LightProbesTest, OutsideTheHullAnOuterCellBlendsThreeProbes) {
  for (const Vector3f& p : fixture.outside) {
    float out[27], w[4];
    int index = -1, steps = 0;
    probes.InterpolateAt(p, nullptr, out, index, w, steps);
    ASSERT_GE(index, 0);
    const LightProbeTetrahedron& cell = probes.tetrahedra[static_cast<size_t>(index)];
    // A negative fourth index marks an outer cell: it has three probes and no fourth, so the
    // fourth weight is 0.
    ASSERT_LT(cell.indices[3], 0) << "an outer cell";
    EXPECT_EQ(w[3], 0.0f);
    EXPECT_NEAR(w[0] + w[1] + w[2], 1.0f, 1e-5f);
    // The weights place the position on the triangle moved out along the hull rays.
    float t;
    probes.GetBarycentric(index, p, w, t);
    // t is how far the triangle is moved out along the rays; rounding may bring a point near the
    // hull slightly below 0.
    EXPECT_GE(t, -1e-3f);
    Vector3f q(0, 0, 0);
    for (int i = 0; i < 3; ++i) {
      const size_t v = static_cast<size_t>(cell.indices[i]);
      q += (probes.positions[v] + probes.hullRays[v] * t) * w[i];
    }
    // The tolerance grows with distance, as float error does.
    EXPECT_NEAR(Magnitude(q - p), 0.0f, 2e-3f * (1.0f + Magnitude(p)));
  }
}

TEST_F(LightProbesTest, CachedCellsMakeTheNextLookupShort) {
  const InsideQuery& q = fixture.inside[0];
  float out[27], w[4];
  int steps = 0;
  int index = probes.GetTetrahedronCount() + 5;  // stale: past the end
  probes.InterpolateAt(q.position, nullptr, out, index, w, steps);
  EXPECT_EQ(index, q.cell) << "a stale index restarts at cell 0";
  // index still holds the cell found by the call before.
  probes.InterpolateAt(q.position + Vector3f(1e-4f, 0, 0), nullptr, out, index, w, steps);
  EXPECT_EQ(steps, 0) << "a small move stays in the cached cell";

  LightProbes empty;
  index = 3;
  // Fills out and w with real values, so the zeros checked below can only come from the empty set.
  probes.InterpolateAt(q.position, nullptr, out, index, w, steps);
  empty.InterpolateAt(q.position, nullptr, out, index, w, steps);
  EXPECT_EQ(index, -1);
  for (float v : out) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(w[0] + w[1] + w[2] + w[3], 0.0f);
}

}  // namespace
