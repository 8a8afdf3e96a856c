/*
 * Checks where a shape module places new particles and which way it sends them, partly by
 * statistics and partly by exact bounds. Emit runs the module over freshly reset particles, and
 * PValue passes the resulting samples through a text file to a Python script and reads one number
 * back. The random generator is seeded before the samples are drawn, so a statistical verdict does
 * not change from run to run. The mesh test also needs a real particle system, because the module
 * takes its mesh through one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ParticleTestKit.h"
#include "mesh/Mesh.h"
#include "particles/ShapeModule.h"

namespace {

// Runs the statistics script on the samples and returns its smallest p-value.
double PValue(const std::string& kind, const std::vector<std::vector<float>>& samples,
              const std::string& args = "") {
  // The file name depends on the kind alone, so two calls with the same kind must not overlap.
  // Within a test they run one after another and each rewrites the file.
  const std::string path = std::string(KORVA_BINARY_DIR) + "/particles-" + kind + "-samples.txt";
  {
    // The inner block closes the stream, and so flushes it, before the script opens the file.
    std::ofstream out(path);
    for (const auto& s : samples) {
      for (float v : s) out << v << ' ';
      out << '\n';
    }
  }
  const std::string command = "/usr/bin/python3 " + std::string(KORVA_SOURCE_DIR) +
                              "/tests/particles/uniformity.py " + kind + " " + path + " " + args;
  FILE* pipe = popen(command.c_str(), "r");
  // Failures return -1, which is below the 1e-3 that callers demand, so a script that cannot run
  // fails the test instead of passing unnoticed.
  if (!pipe) return -1.0;
  char line[128] = {0};
  const bool read = fgets(line, sizeof(line), pipe) != nullptr;
  // Waits for the script to end, so the sample file can be removed afterwards. A nonzero exit
  // status counts as failure even if a line was printed.
  const int status = pclose(pipe);
  std::remove(path.c_str());
  if (!read || status != 0) return -1.0;
  return std::stod(line);
}

// Starts n particles with the module on the identity emitter (unit start velocity along +z).
ParticleSystemParticles Emit(ShapeModule& shape, size_t n) {
  // Every particle gets a known start value, so whatever differs afterwards was written by the
  // module.
  ParticleSystemParticles ps;
  ps.array_resize(n);
  for (size_t i = 0; i < n; ++i) {
    ps.position[i] = Vector3f(0, 0, 0);
    ps.velocity[i] = Vector3f(0, 0, 1);
    ps.color[i] = ColorRGBA32(255, 255, 255, 255);
  }
  Matrix4x4f identity;
  identity.SetIdentity();
  ParticleSystemReadOnlyState ro;
  ParticleSystemState state;
  shape.Start(ro, state, ps, identity, 0, 0.0f);
  return ps;
}

constexpr size_t kSamples = 4000;

TEST(ShapeSamplingTest, VolumesAndSurfacesAreUniform) {
  struct Case {
    int type;
    const char* kind;
  };
  const Case cases[] = {{kShapeSphere, "ball"}, {kShapeSphereShell, "shell"}};
  for (const Case& c : cases) {
    ShapeModule shape;
    shape.type = c.type;
    shape.radius = 2.0f;
    shape.GetRandom().SetSeed(77);
    ParticleSystemParticles ps = Emit(shape, kSamples);
    std::vector<std::vector<float>> points, directions;
    for (size_t i = 0; i < kSamples; ++i) {
      points.push_back({ps.position[i].x, ps.position[i].y, ps.position[i].z});
      directions.push_back({ps.velocity[i].x, ps.velocity[i].y, ps.velocity[i].z});
      EXPECT_NEAR(Magnitude(ps.velocity[i]), 1.0f, 1e-4f) << "directions stay unit";
    }
    // The last argument repeats the shape's radius for the script and must change together with
    // it. A correct sampler can still give a p-value under 1e-3 for a rare seed, so a new seed or
    // sample count may need another look at the result.
    EXPECT_GT(PValue(c.kind, points, "2"), 1e-3) << c.kind;
    EXPECT_GT(PValue("direction", directions), 1e-3) << c.kind;
  }
}

TEST(ShapeSamplingTest, ConeBaseIsAUniformDiscAndItsDirectionsStayInTheAngle) {
  ShapeModule shape;
  shape.type = kShapeCone;
  shape.radius = 3.0f;
  shape.angle = 30.0f;
  shape.GetRandom().SetSeed(5);
  ParticleSystemParticles ps = Emit(shape, kSamples);
  std::vector<std::vector<float>> disc;
  // For a unit direction, z is the cosine of its angle to the cone axis. At 30 degrees the limit
  // is about 0.866, and a smaller z would lie outside the cone.
  const float cosLimit = std::cos(30.0f * 3.1415927f / 180.0f);
  for (size_t i = 0; i < kSamples; ++i) {
    disc.push_back({ps.position[i].x, ps.position[i].y});
    EXPECT_FLOAT_EQ(ps.position[i].z, 0.0f);
    EXPECT_GE(ps.velocity[i].z, cosLimit - 1e-5f);
  }
  EXPECT_GT(PValue("disc", disc, "3"), 1e-3);
}

TEST(ShapeSamplingTest, ClampedShapesKeepTheirDirections) {
  struct Case {
    int type;
    float angle, radius;
    Vector3f box;
    const char* what;
  };
  const Case cases[] = {
      {kShapeCone, 0.0f, 1.0f, Vector3f(1, 1, 1), "angle 0 emits along +z"},
      {kShapeCone, 120.0f, 1.0f, Vector3f(1, 1, 1), "angle 120 is 90: the xy plane"},
      {kShapeBox, 0.0f, 1.0f, Vector3f(2, 0, 0), "a flat box is a line along x"},
      {kShapeSphere, 0.0f, 0.0f, Vector3f(1, 1, 1), "radius 0 becomes 0.01"},
  };
  for (const Case& c : cases) {
    ShapeModule shape;
    shape.type = c.type;
    shape.angle = c.angle;
    shape.radius = c.radius;
    shape.boxX = c.box.x;
    shape.boxY = c.box.y;
    shape.boxZ = c.box.z;
    // Applies the clamps to the raw values set above, so it has to come after them and before
    // Emit. Angle 120 becomes 90 and radius 0 becomes 0.01.
    shape.CheckConsistency();
    shape.GetRandom().SetSeed(3);
    ParticleSystemParticles ps = Emit(shape, 200);
    for (size_t i = 0; i < 200; ++i) {
      const Vector3f p = ps.position[i], v = ps.velocity[i];
      // The branches test the raw table angle, not the clamped one, so the 120 degree case goes to
      // the second branch, where z must be cos 90 = 0.
      if (c.type == kShapeCone && c.angle == 0.0f) {
        EXPECT_NEAR(v.z, 1.0f, 1e-6f) << c.what;
      } else if (c.type == kShapeCone) {
        EXPECT_NEAR(v.z, 0.0f, 1e-6f) << c.what;
      } else if (c.type == kShapeBox) {
        // Box sizes are full lengths: 2 along x puts the particles between -1 and 1.
        EXPECT_TRUE(p.y == 0.0f && p.z == 0.0f && std::fabs(p.x) <= 1.0f) << c.what;
        EXPECT_FLOAT_EQ(v.z, 1.0f) << c.what;
      } else {
        EXPECT_LE(Magnitude(p), 0.01f + 1e-6f) << c.what;
        EXPECT_NEAR(Magnitude(v), 1.0f, 1e-4f) << c.what;
      }
    }
  }
}

class MeshShapeTest : public ParticleTest {};

TEST_F(MeshShapeTest, TrianglesAreChosenByAreaAndBadIndicesAreSkipped) {
  Mesh* mesh = NewObject<Mesh>();
  mesh->Reset();
  // Three triangles with areas 2, 0.5 and 4.5 (and one out of range index).
  const Vector3f vertices[] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 0),
                               Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(0, 1, 1),
                               Vector3f(0, 0, 2), Vector3f(3, 0, 2), Vector3f(0, 3, 2)};
  mesh->SetVertices(vertices, 9);
  // The fourth triangle is in range when SetTriangles receives it; its last index is overwritten
  // afterwards, and that has to happen before SetMesh builds the triangle table.
  const SInt32 indices[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 2};
  mesh->SetTriangles(indices, 12);
  // Stored data can hold an index past the vertices; that triangle is never used.
  reinterpret_cast<UInt16*>(mesh->GetIndexBufferMutable().data())[11] = 40;

  ParticleObject& o = Make();
  ShapeModule& shape = o.system->GetShapeModule();
  shape.SetEnabled(true);
  shape.type = kShapeMesh;
  shape.placementMode = kPlacementTriangle;
  shape.m_Mesh = mesh;
  shape.SetMesh(o.system);
  // Asserted rather than expected, because the next check reads entry 0.
  ASSERT_EQ(shape.GetTriangles().size(), 3u);
  EXPECT_FLOAT_EQ(shape.GetTriangles()[0].area, 4.5f) << "largest first";
  EXPECT_FLOAT_EQ(shape.GetTotalTriangleArea(), 7.0f);

  shape.GetRandom().SetSeed(11);
  ParticleSystemParticles ps = Emit(shape, kSamples);
  std::vector<std::vector<float>> picks;
  for (size_t i = 0; i < kSamples; ++i) {
    // Each triangle lies in its own z plane: z tells which was chosen (table order 4.5, 2, 0.5).
    const float z = ps.position[i].z;
    // Turns the plane into the table position: z = 2 gives 0, z = 0 gives 1 and z = 1 gives 2.
    // This order must match the weights passed below. Of 4000 samples, about 2571, 1143 and 286
    // are expected.
    picks.push_back({z > 1.5f ? 0.0f : (z < 0.5f ? 1.0f : 2.0f)});
  }
  EXPECT_GT(PValue("triangles", picks, "4.5 2 0.5"), 1e-3);

  // A mesh without triangles emits nothing from the shape in triangle mode.
  mesh->SetTriangles(nullptr, 0);
  shape.RebuildTriangles();
  EXPECT_TRUE(shape.GetTriangles().empty());
  ParticleSystemParticles none = Emit(shape, 4);
  // The position is still the origin that Emit wrote, so the module did not move the particle.
  EXPECT_EQ(none.position[0], Vector3f(0, 0, 0));
  // The system lives on until TearDown, so the module lets go of the mesh before the mesh is
  // destroyed.
  shape.ClearMesh();
  DestroyObjectNow(mesh);
}

}  // namespace
