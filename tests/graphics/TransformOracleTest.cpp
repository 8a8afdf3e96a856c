// Transform world values on random hierarchies against glm, an independent implementation of
// TRS composition, quaternion products and inverses.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <random>

#include "TransformFixture.h"

namespace {

glm::vec3 ToGlm(const Vector3f& v) { return glm::vec3(v.x, v.y, v.z); }
// glm's constructor takes w first, while the engine type is read here as x, y, z, w.
glm::quat ToGlm(const Quaternionf& q) { return glm::quat(q.w, q.x, q.y, q.z); }

glm::mat4 LocalMatrix(const Transform& t) {
  // Translation times rotation times scale: a point is scaled first, then rotated, then moved.
  glm::mat4 m = glm::translate(glm::mat4(1.0f), ToGlm(t.GetLocalPosition()));
  m = m * glm::mat4_cast(ToGlm(t.GetLocalRotation()));
  return glm::scale(m, ToGlm(t.GetLocalScale()));
}

// The world matrix and rotation by composing the local values from the root down.
struct World {
  glm::mat4 matrix{1.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};
World OracleWorld(Transform& t) {
  World world;
  // The recursion ends at a root, whose father is null and for which world keeps its identity
  // defaults. It reads local values alone, so a stale engine cache cannot leak into the expected
  // result.
  if (Transform* father = t.GetParent()) world = OracleWorld(*father);
  world.matrix = world.matrix * LocalMatrix(t);
  world.rotation = world.rotation * ToGlm(t.GetLocalRotation());
  return world;
}

float Largest(const glm::mat4& m) {
  // Starting at 1 keeps the tolerances built on this from shrinking towards zero for small
  // matrices. A largest element of 20 gives 1e-4 * 20 = 0.002.
  float largest = 1.0f;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) largest = std::max(largest, std::fabs(m[c][r]));
  return largest;
}

void ExpectMatrixNear(const Matrix4x4f& actual, const glm::mat4& expected, const char* what) {
  const float tolerance = 1e-4f * Largest(expected);
  // The engine matrix is read by row and column, glm by column and row, hence the swapped indices.
  // A failing ASSERT leaves this helper but not the test that called it.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      ASSERT_NEAR(actual.Get(r, c), expected[c][r], tolerance)
          << what << " (" << r << ", " << c << ")";
}

void ExpectVectorNear(const Vector3f& actual, const glm::vec3& expected, float scale,
                      const char* what) {
  const float tolerance = 1e-4f * std::max(1.0f, scale);
  ASSERT_NEAR(actual.x, expected.x, tolerance) << what;
  ASSERT_NEAR(actual.y, expected.y, tolerance) << what;
  ASSERT_NEAR(actual.z, expected.z, tolerance) << what;
}

class RandomPose {
 public:
  // A fixed seed per test makes a failing run repeatable with the same build.
  explicit RandomPose(unsigned seed) : m_Random(seed) {}

  float Uniform(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(m_Random);
  }
  int Index(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_Random); }
  Vector3f Position() { return Vector3f(Uniform(-5, 5), Uniform(-5, 5), Uniform(-5, 5)); }
  Quaternionf Rotation() {
    Vector3f axis(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
    // A very short axis has no reliable direction and a zero one could not be normalised, so the y
    // axis stands in.
    if (SqrMagnitude(axis) < 1e-3f) axis = Vector3f(0, 1, 0);
    return AxisAngleToQuaternion(Normalize(axis), Uniform(-3.1f, 3.1f));
  }
  // Unit, uniform, non-uniform and mirrored scales in turn.
  Vector3f Scale() {
    // Factors keep a distance of at least 0.6 from zero, so a world matrix built from them stays
    // invertible and the oracle can use glm::inverse.
    switch (Index(4)) {
      case 0:
        return Vector3f(1, 1, 1);
      case 1: {
        float s = Uniform(0.6f, 1.6f);
        return Vector3f(s, s, s);
      }
      case 2:
        return Vector3f(Uniform(0.6f, 1.6f), Uniform(0.6f, 1.6f), Uniform(0.6f, 1.6f));
      // Negating x alone makes the determinant negative: (-1, 1.5, 1) gives -1.5.
      default:
        return Vector3f(-Uniform(0.6f, 1.6f), Uniform(0.6f, 1.6f), Uniform(0.6f, 1.6f));
    }
  }

 private:
  std::mt19937 m_Random;
};

// Every world getter of t against the oracle.
void CheckAgainstOracle(Transform& t, RandomPose& random) {
  // Computed once from the local values, before the getters below get a chance to fill caches.
  const World world = OracleWorld(t);
  const float size = Largest(world.matrix);
  ExpectMatrixNear(t.GetLocalToWorldMatrix(), world.matrix, "local to world");
  ExpectMatrixNear(t.GetWorldToLocalMatrix(), glm::inverse(world.matrix), "world to local");
  ExpectVectorNear(t.GetPosition(), glm::vec3(world.matrix[3]), size, "position");
  Quaternionf rotation = t.GetRotation();
  // q and -q are the same rotation, so the sign of the dot product is dropped. For unit
  // quaternions a value of 1 means equal rotations.
  ASSERT_NEAR(std::fabs(glm::dot(ToGlm(rotation), world.rotation)), 1.0f, 1e-4f) << "rotation";

  const Vector3f point = random.Position();
  ExpectVectorNear(t.TransformPoint(point), glm::vec3(world.matrix * glm::vec4(ToGlm(point), 1)),
                   size, "point");
  // Scales below 1 grow in the inverse, and rounding errors with them, so this bound is eight
  // times the forward one: size 10 allows 1e-4 * 80 = 0.008.
  ExpectVectorNear(t.InverseTransformPoint(point),
                   glm::vec3(glm::inverse(world.matrix) * glm::vec4(ToGlm(point), 1)), size * 8,
                   "inverse point");
  // Directions are turned but not scaled, so the oracle uses its rotation and not its matrix. The
  // coordinates of point lie within 5, which sets the scale of the tolerance.
  ExpectVectorNear(t.TransformDirection(point), world.rotation * ToGlm(point), 5, "direction");
  ExpectVectorNear(t.InverseTransformDirection(point), glm::inverse(world.rotation) * ToGlm(point),
                   5, "inverse direction");

  // Rotation and scale together are the upper left 3x3 part of the world matrix, without the
  // translation column.
  const Matrix3x3f rotationAndScale = t.GetWorldRotationAndScale();
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r)
      ASSERT_NEAR(rotationAndScale.Get(r, c), world.matrix[c][r], 1e-4f * size)
          << "rotation and scale";

  // The split matrices put the full matrix back together.
  Matrix4x4f matrix, scaleMatrix, product;
  float uniformScale;
  TransformType type = t.CalculateTransformMatrixAndScale(matrix, scaleMatrix, uniformScale);
  // The order matters: the scale matrix is on the right and so acts on a point before the rotation
  // and translation do.
  MultiplyAffineMatrices(matrix, scaleMatrix, product);
  ExpectMatrixNear(product, world.matrix, "matrix and scale");
  // A uniform scale s has the determinant s * s * s, so 1.5 gives 3.375 and its cube root 1.5.
  // With the non-uniform bit set a single factor cannot describe the matrix, and the check is
  // skipped.
  if (!(type & kNonUniformScaleTransform)) {
    glm::mat3 upper(world.matrix);
    ASSERT_NEAR(std::cbrt(glm::determinant(upper)), uniformScale, 1e-4f) << "uniform scale";
  }
  t.GetWorldScaleMatrix(scaleMatrix);
  MultiplyAffineMatrices(t.GetLocalToWorldMatrixNoScale(), scaleMatrix, product);
  ExpectMatrixNear(product, world.matrix, "world scale matrix");
}

}  // namespace

TEST_F(TransformTest, WorldValuesMatchGlmOnRandomHierarchies) {
  RandomPose random(20261215);
  std::vector<TransformNode*> forest;
  for (int i = 0; i < 40; ++i) {
    // The father is drawn from the nodes made before, so no cycle can arise. The first node is a
    // root, and later ones become roots with a chance of one in five.
    TransformNode* father = i > 0 && random.Index(5) != 0 ? forest[random.Index(i)] : nullptr;
    // Options 0 leave out the listener and the activation, as nothing here looks at messages.
    forest.push_back(&Make("n" + std::to_string(i), father, 0));
    forest.back()->transform->SetLocalTRS(random.Position(), random.Rotation(), random.Scale());
  }
  for (TransformNode* node : forest) CheckAgainstOracle(*node->transform, random);

  // Random edits in between keep every cache in step with the local values.
  for (int round = 0; round < 300; ++round) {
    Transform& t = *forest[random.Index(40)]->transform;
    switch (random.Index(6)) {
      case 0:
        t.SetPosition(random.Position());
        break;
      case 1:
        t.SetRotation(random.Rotation());
        break;
      case 2:
        t.SetLocalScale(random.Scale());
        break;
      case 3:
        t.RotateAround(random.Position(), random.Uniform(-2, 2));
        break;
      case 4:
        // The draw may pick the node itself or one of its descendants, and SetParent then refuses.
        // The result can be ignored: the oracle follows GetParent, so it agrees with whichever
        // hierarchy is in place.
        t.SetParent(forest[random.Index(40)]->transform, Transform::kWorldPositionStays);
        break;
      default:
        // One draw in three makes the node a root.
        t.SetParent(random.Index(3) ? forest[random.Index(40)]->transform : nullptr);
        break;
    }
    // Probing a node other than the edited one, as a rule, catches caches left behind further
    // down. The read also fills caches for later edits to clear.
    Transform& probe = *forest[random.Index(40)]->transform;
    ExpectMatrixNear(probe.GetLocalToWorldMatrix(), OracleWorld(probe).matrix, "after an edit");
  }
  for (TransformNode* node : forest) CheckAgainstOracle(*node->transform, random);
}

TEST_F(TransformTest, WorldSettersHitTheirTargetsUnderRandomFathers) {
  RandomPose random(7);
  for (int round = 0; round < 50; ++round) {
    TransformNode& root = Make("root", nullptr, 0);
    TransformNode& middle = Make("middle", &root, 0);
    TransformNode& leaf = Make("leaf", &middle, 0);
    // The fathers may be non-uniform or mirrored, so the leaf's local values must undo more than a
    // plain rotation and offset.
    root.transform->SetLocalTRS(random.Position(), random.Rotation(), random.Scale());
    middle.transform->SetLocalTRS(random.Position(), random.Rotation(), random.Scale());
    const Vector3f position = random.Position();
    const Quaternionf rotation = random.Rotation();
    leaf.transform->SetPositionAndRotation(position, rotation);
    const World world = OracleWorld(*leaf.transform);
    // The first check compares the getter with the oracle, the second the requested position with
    // the oracle. The second allows more, since converting to local space and back loses precision
    // with the size of the matrix.
    ExpectVectorNear(leaf.transform->GetPosition(), glm::vec3(world.matrix[3]), 5, "set position");
    ExpectVectorNear(position, glm::vec3(world.matrix[3]), 5 * Largest(world.matrix), "target");
    ASSERT_NEAR(std::fabs(glm::dot(ToGlm(rotation), world.rotation)), 1.0f, 1e-4f);

    // RotateAround turns the world rotation about the world axis; RotateAroundLocal about the
    // axis read in the father's space.
    const Vector3f axis = Normalize(random.Position());
    const float angle = random.Uniform(-3, 3);
    // Taken before the turn, because the expected rotation is the turn multiplied onto the old one
    // from the left.
    const glm::quat before = OracleWorld(*leaf.transform).rotation;
    leaf.transform->RotateAround(axis, angle);
    const glm::quat turned = glm::angleAxis(angle, ToGlm(axis)) * before;
    ASSERT_NEAR(std::fabs(glm::dot(ToGlm(leaf.transform->GetRotation()), turned)), 1.0f, 1e-4f);
    const glm::quat local = ToGlm(leaf.transform->GetLocalRotation());
    // The axis has length 3, yet the expected turn uses the unit axis: its length must not change
    // the angle.
    leaf.transform->RotateAroundLocal(axis * 3.0f, angle);
    ASSERT_NEAR(std::fabs(glm::dot(ToGlm(leaf.transform->GetLocalRotation()),
                                   glm::angleAxis(angle, ToGlm(axis)) * local)),
                1.0f, 1e-4f);
    // Each round starts with an empty fixture. The call that the test framework makes at the end
    // then finds no nodes and does nothing.
    TearDown();
  }
}

TEST_F(TransformTest, MirrorBitFollowsTheSignOfTheDeterminant) {
  RandomPose random(99);
  for (int round = 0; round < 100; ++round) {
    TransformNode& root = Make("root", nullptr, 0);
    TransformNode& middle = Make("middle", &root, 0);
    TransformNode& leaf = Make("leaf", &middle, 0);
    for (TransformNode* node : {&root, &middle, &leaf}) {
      Vector3f scale(random.Uniform(0.5f, 2), random.Uniform(0.5f, 2), random.Uniform(0.5f, 2));
      // Each component flips with a chance of one in three, so odd and even counts of negative
      // factors both come up.
      for (int axis = 0; axis < 3; ++axis)
        if (random.Index(3) == 0) scale[axis] = -scale[axis];
      node->transform->SetLocalScale(scale);
    }
    Matrix4x4f matrix;
    const int type = leaf.transform->GetLocalToWorldMatrixAndType(matrix);
    // Rotations are not set here, so the sign follows from the nine scale factors: two negative
    // ones in the middle and one in the leaf make three, which is odd and mirrors. The bit must
    // combine along the chain and not just report the leaf's own scale.
    const bool mirrored = glm::determinant(glm::mat3(OracleWorld(*leaf.transform).matrix)) < 0;
    ASSERT_EQ((type & kOddNegativeScaleTransform) != 0, mirrored) << round;
    TearDown();
  }
}
