// Transform: types, caches, change notifications, re-parenting, path look-ups, consistency
// repair and the stored layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>

#include "CallTrace.h"
#include "LogCapture.h"
#include "TransferRecorder.h"
#include "TransformFixture.h"
#include "baseclasses/StubClassKit.h"
#include "graphics/Transform.h"

namespace {

void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Same rotation: q and -q are one rotation.
void ExpectSameRotation(const Quaternionf& actual, const Quaternionf& expected) {
  // With the sign dropped, (0, 0, 0, 1) and (0, 0, 0, -1) compare equal.
  EXPECT_NEAR(std::fabs(Dot(actual, expected)), 1.0f, 1e-5f)
      << actual.x << " " << actual.y << " " << actual.z << " " << actual.w;
}

Quaternionf About(const Vector3f& axis, float degrees) {
  // AxisAngleToQuaternion takes radians, so 180 degrees become kPI. The axis may have any length
  // but zero.
  return AxisAngleToQuaternion(Normalize(axis), degrees * kPI / 180.0f);
}

// A pass that fills the local fields as a binary read would, and counts the type recomputation.
class LocalValuesReader {
 public:
  static constexpr bool IsReading() { return true; }
  static constexpr bool IsWriting() { return false; }
  static constexpr bool IsRemapPPtrTransfer() { return false; }
  static constexpr bool IsTypeTreeTransfer() { return false; }
  // The clone flag keeps the pass to the three local fields, so the links to scene object,
  // children and father are not touched.
  TransferOptions GetFlags() const { return kTransferCloneObject; }
  bool NeedsInstanceIDRemapping() const { return false; }

  // Just m_LocalScale is overwritten; the other fields keep what they hold. The compile-time test
  // is needed because this template is also instantiated for types that a Vector3f cannot be
  // assigned to.
  template <class T>
  void Transfer(T& data, const char* name, TransferMetaFlags = 0) {
    if constexpr (std::is_same_v<T, Vector3f>)
      if (std::strcmp(name, "m_LocalScale") == 0) data = scale;
  }
  void Align() {}
  void SetVersion(int) {}

  Vector3f scale;
};

}  // namespace

TEST_F(TransformTest, IsTheRealClassForId4) {
  EXPECT_FALSE(IsStubClass(4));
  const Object::ClassInfo* info = Object::GetClassInfo(4);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->className, "Transform");
  EXPECT_EQ(info->base->classID, 2);
  EXPECT_FALSE(info->isAbstract);
  // Created directly and not through Make, so that the defaults are seen before a Reset. The
  // fixture does not know the object, hence the explicit destruction at the end.
  Object* object = Object::CreateObjectOfClass(4, 0, kMemBaseObject, kCreateObjectLocked);
  Transform* transform = dynamic_cast<Transform*>(object);
  ASSERT_NE(transform, nullptr);
  EXPECT_EQ(transform->GetInternalTransformType(), kNoScaleTransform);
  EXPECT_FALSE(transform->HasCachedMatrix());
  EXPECT_EQ(transform->GetChildrenCount(), 0);
  EXPECT_EQ(transform->GetParent(), nullptr);
  DestroyObjectNow(object);
}

TEST_F(TransformTest, InternalTypeFromTheLocalScale) {
  // 1.00009 lies within the tolerance of 1e-4 and still counts as 1, while 1.0002 in the table
  // does not.
  const float nearOne = 1.0f + 0.9e-4f;
  // The types are bits: 1 no scale, 2 uniform, 4 non-uniform, 8 mirrored, with 12 being 4 and 8
  // together. A negative component gives 12 even when the sizes agree, as in (2, 2, -2), and so
  // does a zero one.
  const struct {
    Vector3f scale;
    int type;
  } cases[] = {
      {{1, 1, 1}, 1},          {{nearOne, 1, 1 - 0.9e-4f}, 1},
      {{1.0002f, 1, 1}, 4},    {{2, 2, 2}, 2},
      {{2, 2, -2}, 12},        {{-1, -1, -1}, 12},
      {{1, 2, 3}, 4},          {{-1, 2, 3}, 12},
      {{0, 0, 0}, 12},         {{1, 1, 0}, 12},
      {{0.5f, 0.5f, 0.5f}, 2},
  };
  TransformNode& node = Make("n");
  for (const auto& c : cases) {
    // The same node takes each scale in turn, so a type left over from the row before would show
    // up.
    node.transform->SetLocalScale(c.scale);
    EXPECT_EQ(node.transform->GetInternalTransformType(), c.type)
        << c.scale.x << " " << c.scale.y << " " << c.scale.z;
  }
  // The tolerance is the float nearest 1e-4.
  float epsilon = Transform::kScaleEpsilon;
  UInt32 bits;
  // Comparing bits pins the exact float, which a comparison with a tolerance would not do.
  std::memcpy(&bits, &epsilon, sizeof(bits));
  EXPECT_EQ(bits, 0x38D1B717u);
}

TEST_F(TransformTest, MirroredChildUnderMirroredFatherIsNotMirrored) {
  TransformNode& father = Make("father");
  TransformNode& child = Make("child", &father);
  father.transform->SetLocalScale(Vector3f(-1, 1, 1));
  child.transform->SetLocalScale(Vector3f(-1, 1, 1));
  EXPECT_EQ(father.transform->GetInternalTransformType(), 12);
  EXPECT_EQ(child.transform->GetInternalTransformType(), 12);
  Matrix4x4f matrix;
  // The two mirrorings cancel, so bit 8 is gone. Bit 4 stays although the world scale is back at
  // (1, 1, 1): the type is combined from the local types and not measured on the product.
  EXPECT_EQ(child.transform->GetLocalToWorldMatrixAndType(matrix), kNonUniformScaleTransform);
  EXPECT_EQ(father.transform->GetLocalToWorldMatrixAndType(matrix), 12);
  ExpectNear(child.transform->GetWorldScaleLossy(), Vector3f(1, 1, 1));

  // A uniform child under a non-uniform father: bit 2 gives way to 4, bit 1 stays.
  // The father's cached type carries down to a child cached later.
  father.transform->SetLocalScale(Vector3f(1, 2, 3));
  child.transform->SetLocalScale(Vector3f(2, 2, 2));
  EXPECT_EQ(father.transform->GetLocalToWorldMatrixAndType(matrix), kNonUniformScaleTransform);
  // Asking for the father's matrix caches the father alone, so the next call has to combine the
  // child's type 2 with the cached 4.
  EXPECT_FALSE(child.transform->HasCachedMatrix());
  EXPECT_EQ(child.transform->GetLocalToWorldMatrixAndType(matrix), kNonUniformScaleTransform);
  // This clears the child's cache as well, and its type is combined anew: 1 from the father and 2
  // from the child give 3.
  father.transform->SetLocalScale(Vector3f(1, 1, 1));
  EXPECT_EQ(child.transform->GetLocalToWorldMatrixAndType(matrix),
            kNoScaleTransform | kUniformScaleTransform);
  Vector3f position;
  Quaternionf rotation;
  // The variant that returns a pose must report the same type as the one that returns a matrix.
  EXPECT_EQ(child.transform->GetPositionAndRotationAndType(position, rotation),
            kNoScaleTransform | kUniformScaleTransform);
}

TEST_F(TransformTest, ChainOf40CachesTheDeepest32) {
  std::vector<TransformNode*> chain;
  for (int i = 0; i < 40; ++i) {
    // The first node is the root and each later one hangs below the node before it, so the index
    // is also the depth.
    chain.push_back(&Make("n" + std::to_string(i), i ? chain.back() : nullptr, 0));
    // Scales of 1 keep the numbers small, so a fixed tolerance does for 40 levels.
    chain.back()->transform->SetLocalTRS(Vector3f(0.1f * i, 1, -0.5f), About(Vector3f(1, i, 2), 7),
                                         Vector3f(1, 1, 1));
  }
  Matrix4x4f expected, product, local;
  // The expected matrix is built from the root down out of local matrices. CalculateLocalMatrix
  // does not fill the world cache, as the loop below confirms, so the request afterwards starts
  // from uncached transforms.
  for (TransformNode* node : chain) {
    node->transform->CalculateLocalMatrix(local);
    MultiplyAffineMatrices(expected, local, product);
    expected = product;
  }
  for (TransformNode* node : chain) EXPECT_FALSE(node->transform->HasCachedMatrix());
  Matrix4x4f world = chain.back()->transform->GetLocalToWorldMatrix();
  EXPECT_TRUE(CompareApproximately(world, expected, 1e-4f));
  // One request caches the 32 transforms nearest to the one asked: 40 - 32 = 8, so indices 8 to 39
  // are cached and 0 to 7 are not.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(chain[i]->transform->HasCachedMatrix(), i >= 8) << i;

  // A change high up clears the subtree below it, and only that.
  chain[20]->transform->SetLocalPosition(Vector3f(1, 2, 3));
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(chain[i]->transform->HasCachedMatrix(), i >= 8 && i < 20) << i;
  // The next request builds on the cached ancestors: the same product as a fresh walk.
  chain[35]->transform->GetLocalToWorldMatrix();
  Matrix4x4f fresh, scale;
  float uniformScale;
  chain[35]->transform->CalculateTransformMatrixAndScale(fresh, scale, uniformScale);
  EXPECT_TRUE(CompareApproximately(chain[35]->transform->GetLocalToWorldMatrix(), fresh, 1e-4f));
  EXPECT_FLOAT_EQ(uniformScale, 1.0f);
}

TEST_F(TransformTest, ChangesNotifyTheSubtreeWithTheChildrenMask) {
  TransformNode& father = Make("father");
  TransformNode* children[] = {&Make("a", &father), &Make("b", &father), &Make("c", &father)};
  // A child receives its father's mask with bit 1 added, because a father that turns also moves
  // its children: 2 becomes 3, while 1, 3, 11 and 43 contain the bit already.
  const struct {
    void (*change)(Transform&);
    std::vector<int> father, child;
  } cases[] = {
      {[](Transform& t) { t.SetLocalPosition(Vector3f(1, 2, 3)); }, {1}, {1}},
      {[](Transform& t) { t.SetPosition(Vector3f(1, 2, 3)); }, {1}, {1}},
      {[](Transform& t) { t.SetLocalScale(Vector3f(2, 2, 2)); }, {11}, {11}},
      {[](Transform& t) { t.SetLocalRotation(About(Vector3f(0, 1, 0), 30)); }, {2}, {3}},
      {[](Transform& t) { t.SetRotation(About(Vector3f(0, 1, 0), 30)); }, {2}, {3}},
      {[](Transform& t) { t.RotateAroundLocal(Vector3f(0, 0, 2), 0.5f); }, {2}, {3}},
      {[](Transform& t) { t.RotateAround(Vector3f(0, 0, 2), 0.5f); }, {2}, {3}},
      {[](Transform& t) { t.RotateAround(Vector3f(0, 0, 0), 0.5f); }, {}, {}},
      {[](Transform& t) { t.SetPositionAndRotation(Vector3f(1, 0, 0), Quaternionf()); }, {3}, {3}},
      {[](Transform& t) { t.SetLocalTRS(Vector3f(), Quaternionf(), Vector3f(1, 2, 1)); },
       {11},
       {11}},
      {[](Transform& t) { t.SetPositionWithoutNotification(Vector3f(5, 5, 5)); }, {}, {}},
      {[](Transform& t) { t.SetPositionAndRotationWithoutNotification(Vector3f(), Quaternionf()); },
       {},
       {}},
      {[](Transform& t) { t.Reset(); }, {43}, {43}},
      {[](Transform& t) { t.AwakeFromLoad(kAwakeCreatedAtRuntime); }, {11}, {11}},
      {[](Transform& t) { t.AwakeFromLoad(kAwakeFromLoad); }, {}, {}},
  };
  // The rows run in order on one tree, each starting from the values the row before left. The
  // second row sets the root to the position it already has and still expects a message: setters
  // do not compare with the old value.
  int row = 0;
  for (const auto& c : cases) {
    c.change(*father.transform);
    // TakeMasks also empties the list, so a message is charged to one row.
    EXPECT_EQ(father.TakeMasks(), c.father) << "row " << row;
    for (TransformNode* child : children) EXPECT_EQ(child->TakeMasks(), c.child) << "row " << row;
    ++row;
  }

  // Children are reached in sibling order, each after its father.
  CallTrace trace;
  // The trace was created after the table ran, so it holds the deliveries of this one change.
  father.transform->SetLocalPosition(Vector3f());
  EXPECT_EQ(trace.Entries(),
            (std::vector<std::string>{"father.OnTransformChanged", "a.OnTransformChanged",
                                      "b.OnTransformChanged", "c.OnTransformChanged"}));
}

TEST_F(TransformTest, NothingIsSentWhereNoComponentListens) {
  TransformNode& quiet = Make("quiet", nullptr, kActive);
  TransformNode& child = Make("child", &quiet);
  // Bit 8 stands for the change message. Activation has computed the bits, and without a listener
  // it is clear.
  EXPECT_EQ(quiet.gameObject->GetSupportedMessages() & 8u, 0u);
  Matrix4x4f matrix;
  // Fills the caches first, so that the check below can tell that the walk cleared the child's.
  child.transform->GetLocalToWorldMatrixAndType(matrix);
  quiet.transform->SetLocalPosition(Vector3f(0, 1, 0));
  EXPECT_EQ(child.TakeMasks(), std::vector<int>{1});  // the walk goes on below it
  // A silent father must not shorten the walk: the child's matrix depends on it all the same.
  EXPECT_FALSE(child.transform->HasCachedMatrix());

  // Bits not yet computed (an inactive scene object) are computed on the way.
  TransformNode& inactive = Make("inactive", nullptr, kListening);
  // Until it is computed, the field holds the value for all messages, so an uncomputed scene
  // object is not taken for one that does not listen.
  EXPECT_EQ(inactive.gameObject->GetSupportedMessages(), Korva::kSupportsAllMessages);
  inactive.transform->SetLocalPosition(Vector3f(0, 1, 0));
  EXPECT_EQ(inactive.TakeMasks(), std::vector<int>{1});
  // The first change replaced that value with the real bits, here the change message alone.
  EXPECT_EQ(inactive.gameObject->GetSupportedMessages(), 8u);
}

// The change walks pass over subtrees that hold neither a cached matrix nor a scene object that
// may listen. On generated trees (chains deeper than the cached 31 among them) and generated
// edits, they must do what a walk over every transform does: the same messages in the same
// order, the same caches cleared, the same world matrices, also with listeners that read some
// transform's matrix while the walk goes on.
TEST_F(TransformTest, ChangeWalksDoWhatAWalkOfTheWholeSubtreeDoes) {
  // Each seed builds its own forest and its own run of edits. The seed in the trace text tells
  // which one failed.
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    auto pick = [&](int count) { return static_cast<int>(random() % unsigned(count)); };
    auto chance = [&](int percent) { return pick(100) < percent; };
    // Seeds 1 and 5 run without readers, so there the exact cache check at the end of a step is
    // not held back by one.
    const bool readers = seed % 4 != 1;
    // The share of listeners is 5, 15 or 25 percent. Seed 1 gives 5 + 10 * 1 = 15, seed 3 gives 5.
    // Sparse listeners leave large silent subtrees that the walks may skip.
    const int listeners = 5 + 10 * int(seed % 3);
    std::vector<TransformNode*> all;
    std::map<Transform*, TransformNode*> nodeOf;
    for (int i = 0; i < 60; ++i) {
      TransformNode* parent = nullptr;
      // Hanging most nodes below the latest one makes deep chains; the others attach to an earlier
      // node and make branches. About one in twelve is a root.
      if (i > 0 && !chance(8)) parent = chance(60) ? all.back() : all[pick(i)];
      // About a tenth stay inactive, so their message bits are not computed yet when the first
      // walk reaches them.
      int options = (chance(listeners) ? kListening : 0) | (chance(90) ? kActive : 0);
      TransformNode& node = Make("n" + std::to_string(i), parent, options);
      node.transform->SetLocalTRS(
          Vector3f(0.1f * pick(9), 1, -0.2f * pick(5)),
          About(Vector3f(1, float(pick(3)), 2), float(pick(40))),
          chance(25) ? Vector3f(1, 1.5f, chance(20) ? -1.0f : 1.0f) : Vector3f(1, 1, 1));
      // SetLocalTRS above has sent messages of its own, which must not count towards the first
      // step.
      node.TakeMasks();
      all.push_back(&node);
      nodeOf[node.transform] = &node;
    }
    // Called once the forest is complete, so that a listener may read any transform in it, inside
    // or outside the subtree being changed.
    auto readsSome = [&](TransformListener& listener) {
      listener.reads = readers && chance(40) ? all[pick(int(all.size()))]->transform : nullptr;
    };
    for (TransformNode* node : all)
      if (node->listener != nullptr) readsSome(*node->listener);

    // What a walk of every transform below `from` sends, in order, and whether a reader is met.
    std::vector<std::pair<TransformNode*, int>> expected;
    // A reader fills caches again while the walk is still clearing them, so after meeting one the
    // cache pattern cannot be predicted from the tree alone.
    bool readerMet = false;
    // The plain reference: it visits every transform below and skips nothing. It is a
    // std::function because the lambda has to call itself by name.
    std::function<void(Transform&, int)> walk = [&](Transform& from, int mask) {
      TransformNode& node = *nodeOf[&from];
      UInt32 bits = node.gameObject->GetSupportedMessages();
      // Bits not computed yet say nothing about listeners, so the scene object is asked directly
      // in that case.
      bool listens = bits == Korva::kSupportsAllMessages
                         ? node.gameObject->CanHandleMessage(kOnTransformChanged)
                         : (bits & Korva::kSupportsTransformChanged) != 0;
      if (listens) {
        expected.push_back({&node, mask});
        readerMet |= node.listener != nullptr && node.listener->reads != nullptr;
      }
      // A father is recorded before its children and the children in sibling order. Bit 1 is added
      // on the way down, as in the real walk.
      for (int c = 0; c < from.GetChildrenCount(); ++c) walk(from.GetChild(c), mask | 1);
    };
    // This relies on IsChildOf being true for the transform itself: making a transform its own
    // father is refused, and a changed transform loses its own cache too.
    auto inSubtree = [](Transform* t, Transform* top) { return t->IsChildOf(*top); };
    auto checkMatrix = [&](TransformNode& node) {
      Matrix4x4f world, local, product;
      world.SetIdentity();
      // Goes from the node up to its root, multiplying each father's local matrix on from the
      // left. It asks for no world matrix on the way, so the expected value does not depend on the
      // caches under test.
      for (Transform* t = node.transform; t != nullptr; t = t->GetParent()) {
        t->CalculateLocalMatrix(local);
        MultiplyAffineMatrices(local, world, product);
        world = product;
      }
      // Scales compound down deep chains: the tolerance grows with the matrix.
      Matrix4x4f got = node.transform->GetLocalToWorldMatrix();
      float largest = 1.0f, error = 0.0f;
      // The largest difference is compared with the largest element: with an element of 50 an
      // error of 0.005 is still accepted.
      for (int e = 0; e < 16; ++e) {
        largest = std::max(largest, std::fabs(world.m_Data[e]));
        error = std::max(error, std::fabs(got.m_Data[e] - world.m_Data[e]));
      }
      EXPECT_LE(error, 1e-4f * largest) << node.gameObject->GetName();
    };

    for (int step = 0; step < 400; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      TransformNode& node = *all[pick(int(all.size()))];
      Transform& t = *node.transform;
      std::vector<bool> cachedBefore;
      // The snapshot must come before the edit, since the check at the end compares against it.
      for (TransformNode* n : all) cachedBefore.push_back(n->transform->HasCachedMatrix());
      expected.clear();
      readerMet = false;
      CallTrace trace;
      bool walked = true;
      // In the cases that send messages, the reference walk runs before the edit, because the edit
      // may change message bits, links or activity that the walk looks at.
      switch (pick(9)) {
        case 0:
          walk(t, 1);
          t.SetLocalPosition(Vector3f(0.01f * step, 1, 0));
          break;
        case 1:
          walk(t, 2);
          t.SetLocalRotation(About(Vector3f(0, 1, 1), float(step % 50)));
          break;
        case 2:
          walk(t, 11);
          // The message is the same whether the scale really changes or not, so both outcomes
          // share one expectation.
          t.SetLocalScale(chance(50) ? Vector3f(1, 1, 1) : Vector3f(2, 1, 1));
          break;
        case 3: {
          TransformNode* parent = chance(15) ? nullptr : all[pick(int(all.size()))];
          // A new father inside the moved subtree would close a cycle. Such a call must return
          // false and send nothing, so expected stays empty.
          bool refused = parent != nullptr && inSubtree(parent->transform, &t);
          bool keep = chance(50);
          if (!refused) {
            // The messages depend on the moved subtree alone, not on where it goes.
            for (int mask : keep ? std::vector<int>{2, 1, 11, 32} : std::vector<int>{43})
              walk(t, mask);
          }
          // The reference walk still holds afterwards: the subtree below t is the same before and
          // after the move.
          EXPECT_EQ(t.SetParent(parent ? parent->transform : nullptr,
                                keep ? Transform::kWorldPositionStays : 0),
                    !refused);
          walked = !refused;
          break;
        }
        case 4:
          if (node.listener == nullptr) {
            // A listener added in mid-run must make its scene object count as listening from the
            // next walk on, also where the bits were computed without it.
            node.listener = NewObject<TransformListener>();
            readsSome(*node.listener);
            node.gameObject->AttachComponent(*node.listener);
          } else {
            node.TakeMasks();
            // The component leaves the list before it is destroyed, so no walk can reach a dead
            // listener. The pointer is cleared for the same reason: TakeMasks reads through it.
            node.gameObject->RemoveComponentAtIndex(
                node.gameObject->GetComponentIndex(node.listener));
            DestroyObjectNow(node.listener);
            node.listener = nullptr;
          }
          // No message is expected from either branch; an empty expectation still fails if one
          // arrives.
          walked = false;
          break;
        case 5:
          // Activation wakes the transform, which notifies 11.
          walked = !node.gameObject->IsActive();
          if (walked) {
            walk(t, 11);
            node.gameObject->Activate();
          } else {
            node.gameObject->Deactivate();
          }
          break;
        case 6:
          walk(t, 11);
          t.AwakeFromLoad(kAwakeCreatedAtRuntime);
          break;
        default:
          // Two of the nine draws end here and read one to eight matrices. They refill the caches
          // that the edits clear, without which later steps would find little to invalidate.
          for (int reads = pick(8); reads >= 0; --reads) checkMatrix(*all[pick(int(all.size()))]);
          walked = false;
          break;
      }
      std::vector<std::string> expectedTrace;
      std::map<TransformNode*, std::vector<int>> expectedMasks;
      // The same expectation is kept in two forms: the trace gives the order across all nodes, the
      // masks give the values for each.
      for (auto& [to, mask] : expected) {
        expectedTrace.push_back(std::string(to->gameObject->GetName()) + ".OnTransformChanged");
        expectedMasks[to].push_back(mask);
      }
      EXPECT_EQ(trace.Entries(), expectedTrace);
      // For a node that expects nothing, the map look-up creates an empty list, so unexpected
      // messages are caught too.
      for (TransformNode* n : all)
        EXPECT_EQ(n->TakeMasks(), expectedMasks[n]) << n->gameObject->GetName();
      // A cache left in place is never stale.
      for (TransformNode* n : all)
        if (n->transform->HasCachedMatrix()) checkMatrix(*n);
      // Without a reader the outcome is exact: nodes in the changed subtree have no matrix left,
      // and the others are as they were before the step.
      if (walked && !readerMet) {
        for (size_t i = 0; i < all.size(); ++i)
          EXPECT_EQ(all[i]->transform->HasCachedMatrix(),
                    !inSubtree(all[i]->transform, &t) && cachedBefore[i])
              << all[i]->gameObject->GetName();
      }
    }
    // Nodes that were skipped above for lack of a cache are computed and compared here.
    for (TransformNode* n : all) checkMatrix(*n);
    // Frees the forest before the next seed builds its own; the pointers in all and nodeOf are
    // dead from here on.
    TearDown();
  }
}

TEST_F(TransformTest, WorldSettersRoundTripAndSetterWithoutNotificationKeepsTheCache) {
  TransformNode& root = Make("root");
  TransformNode& child = Make("child", &root);
  // A rotated and unevenly scaled father means that world and local values of the child differ, so
  // the setters have to convert.
  root.transform->SetLocalTRS(Vector3f(1, 2, 3), About(Vector3f(1, 1, 0), 40),
                              Vector3f(2, 1, 0.5f));
  const Vector3f position(-3, 4, 0.5f);
  const Quaternionf rotation = About(Vector3f(0, 1, 1), -70);
  // Position first, rotation second: turning the child must leave its world position alone, which
  // the check below confirms.
  child.transform->SetPosition(position);
  child.transform->SetRotation(rotation);
  ExpectNear(child.transform->GetPosition(), position, 1e-5f);
  ExpectSameRotation(child.transform->GetRotation(), rotation);
  child.transform->SetPositionAndRotation(-position, Inverse(rotation));
  ExpectNear(child.transform->GetPosition(), -position, 1e-5f);
  ExpectSameRotation(child.transform->GetRotation(), Inverse(rotation));
  // The root's rotation has length 1, so the length of 2 is found again in the local rotation.
  child.transform->SetRotationRaw(Quaternionf(0, 0, 0, 2));  // kept unnormalised
  EXPECT_NEAR(Magnitude(child.transform->GetLocalRotation()), 2.0f, 1e-5f);
  // A quaternion of length zero has no direction to normalise to, hence the fallback.
  child.transform->SetLocalRotation(Quaternionf(0, 0, 0, 0));  // too short: identity
  EXPECT_EQ(child.transform->GetLocalRotation(), Quaternionf::Identity());

  // A copy, to be compared with the matrix after the silent setter.
  const Matrix4x4f cached = child.transform->GetLocalToWorldMatrix();
  // The local position changes but the cache is kept, so GetPosition gives the new place while the
  // matrix still shows the old one until something clears it.
  child.transform->SetPositionWithoutNotification(position);
  ExpectNear(child.transform->GetPosition(), position, 1e-5f);
  EXPECT_TRUE(child.transform->HasCachedMatrix());
  EXPECT_TRUE(CompareApproximately(child.transform->GetLocalToWorldMatrix(), cached, 1e-7f));

  // The position moves to the given point plus the local point's offset from the origin.
  Vector3f offset = child.transform->TransformPoint(Vector3f(0, 0, 1)) - position;
  child.transform->SetPositionWithLocalOffset(Vector3f(1, 1, 1), Vector3f(0, 0, 1));
  ExpectNear(child.transform->GetPosition(), Vector3f(1, 1, 1) + offset, 1e-4f);

  child.transform->SetLocalEulerAngles(Vector3f(30, 45, 60));
  // The angles are chosen away from 90 degrees around x, where different angles describe the same
  // rotation and could not be compared.
  ExpectNear(child.transform->GetLocalEulerAngles(), Vector3f(30, 45, 60), 1e-3f);
  // Z, then X, then Y.
  ExpectSameRotation(
      child.transform->GetLocalRotation(),
      About(Vector3f(0, 1, 0), 45) * About(Vector3f(1, 0, 0), 30) * About(Vector3f(0, 0, 1), 60));
}

TEST_F(TransformTest, ZeroScaleComponentsInvertToZero) {
  TransformNode& node = Make("flat");
  // 1e-6 is not zero but is treated like it: dividing by it would give 3000000 for the z
  // coordinate below.
  node.transform->SetLocalScale(Vector3f(2, 0, 1e-6f));
  // x is divided by its scale, 4 / 2 = 2. The flat axes cannot be undone and give 0 instead of an
  // infinity.
  ExpectNear(node.transform->InverseTransformPoint(Vector3f(4, 3, 3)), Vector3f(2, 0, 0));
  // The matrix route has to agree with the point route above.
  Matrix4x4f inverse = node.transform->GetWorldToLocalMatrix();
  ExpectNear(inverse.MultiplyPoint3(Vector3f(4, 3, 3)), Vector3f(2, 0, 0));
  for (float value : inverse.m_Data) EXPECT_TRUE(std::isfinite(value));
}

TEST_F(TransformTest, ReparentingKeepsThePoseOrTheLocalValues) {
  TransformNode& root = Make("root");
  TransformNode& child = Make("child", &root);
  TransformNode& grandchild = Make("grandchild", &child);
  TransformNode& other = Make("other");
  // The child inherits a world scale of 2 from here, which shows in its local scale once it
  // leaves.
  root.transform->SetLocalTRS(Vector3f(1, 2, 3), About(Vector3f(0, 1, 0), 90), Vector3f(2, 2, 2));
  child.transform->SetLocalTRS(Vector3f(1, 0, 0), About(Vector3f(1, 0, 0), 30), Vector3f(1, 1, 1));
  other.transform->SetLocalTRS(Vector3f(-4, 0, 1), About(Vector3f(0, 0, 1), 45),
                               Vector3f(0.5f, 0.5f, 0.5f));
  // The setup has sent messages of its own; they are dropped so that the lists below start empty.
  for (TransformNode* node : {&root, &child, &grandchild, &other}) node->TakeMasks();

  // A cycle is refused and changes nothing.
  EXPECT_FALSE(root.transform->SetParent(grandchild.transform, Transform::kWorldPositionStays));
  // A transform as its own father is the shortest cycle.
  EXPECT_FALSE(root.transform->SetParent(root.transform));
  EXPECT_EQ(root.transform->GetParent(), nullptr);
  EXPECT_EQ(grandchild.transform->GetChildrenCount(), 0);
  EXPECT_TRUE(root.TakeMasks().empty());

  // Keeping the pose: rotation, position, scale, then the parent change alone.
  Vector3f position = child.transform->GetPosition();
  Quaternionf rotation = child.transform->GetRotation();
  EXPECT_TRUE(child.transform->SetParent(nullptr, Transform::kWorldPositionStays));
  EXPECT_EQ(child.TakeMasks(), (std::vector<int>{2, 1, 11, 32}));
  // The grandchild's masks are the child's with bit 1 added: 2 becomes 3 and 32 becomes 33.
  EXPECT_EQ(grandchild.TakeMasks(), (std::vector<int>{3, 1, 11, 33}));
  EXPECT_EQ(root.transform->GetChildrenCount(), 0);
  ExpectNear(child.transform->GetPosition(), position, 1e-5f);
  ExpectSameRotation(child.transform->GetRotation(), rotation);
  // The world scale was 2 * 1 = 2. As a root the child has to carry it in its own local scale.
  ExpectNear(child.transform->GetLocalScale(), Vector3f(2, 2, 2), 1e-5f);

  EXPECT_TRUE(child.transform->SetParent(other.transform, Transform::kWorldPositionStays));
  ExpectNear(child.transform->GetPosition(), position, 1e-5f);
  ExpectSameRotation(child.transform->GetRotation(), rotation);
  // The new father scales by 0.5, so the local scale has to become 4 for the world scale to stay
  // at 2.
  ExpectNear(child.transform->GetWorldScaleLossy(), Vector3f(2, 2, 2), 1e-5f);
  EXPECT_EQ(child.transform->GetDepth(), 1);
  // Depth and root follow the links, so the grandchild sees the new root although nothing was
  // called on it.
  EXPECT_EQ(&grandchild.transform->GetRoot(), other.transform);
  EXPECT_TRUE(grandchild.transform->IsChildOf(*other.transform));
  EXPECT_FALSE(other.transform->IsChildOf(*child.transform));
  child.TakeMasks();

  // Without the flag the local values stay and everything is said to change.
  Vector3f local = child.transform->GetLocalPosition();
  EXPECT_TRUE(child.transform->SetParent(root.transform));
  EXPECT_EQ(child.TakeMasks(), std::vector<int>{43});
  // Tolerance 0: the local values must not be recomputed on the way, not even with a rounding
  // error.
  ExpectNear(child.transform->GetLocalPosition(), local, 0);
  EXPECT_EQ(&root.transform->GetChild(0), child.transform);
  EXPECT_EQ(other.transform->GetChildrenCount(), 0);
}

TEST_F(TransformTest, ReparentingIsRefusedWhileDestroying) {
  TransformNode& a = Make("a");
  TransformNode& b = Make("b");
  b.gameObject->PrepareForDestroy();
  // The object being destroyed is refused in both roles, as the new father and as the one that
  // moves. Otherwise a link to it could outlive it.
  EXPECT_FALSE(a.transform->SetParent(b.transform));
  EXPECT_FALSE(b.transform->SetParent(a.transform));
  // A refusal must leave no half-made link, neither in a child list nor in a father pointer.
  EXPECT_EQ(a.transform->GetChildrenCount() + b.transform->GetChildrenCount(), 0);
  EXPECT_EQ(a.transform->GetParent(), nullptr);
}

TEST_F(TransformTest, ChildrenKeepTheirOrderWhenOneLeaves) {
  TransformNode& root = Make("root");
  std::vector<TransformNode*> children;
  for (const char* name : {"a", "b", "c", "d"}) children.push_back(&Make(name, &root));
  // Reads the child list of the root as one string, so that order and membership are checked
  // together.
  auto names = [&] {
    std::string text;
    for (int i = 0; i < root.transform->GetChildrenCount(); ++i)
      text += root.transform->GetChild(i).GetName();
    return text;
  };
  // RemoveFromParent edits the father's list and leaves the child's own father pointer as it was,
  // so the two sides disagree until a later call settles it.
  children[1]->transform->RemoveFromParent();
  EXPECT_EQ(names(), "acd");
  EXPECT_EQ(children[1]->transform->GetParent(), root.transform);  // left as it is
  children[3]->transform->RemoveFromParent();
  EXPECT_EQ(names(), "ac");
  children[1]->transform->CheckConsistency();  // puts the missing link back, at the end
  EXPECT_EQ(names(), "acb");
  // Works from that half-linked state too: d still names root as its father but is no longer in
  // its list.
  EXPECT_TRUE(children[3]->transform->SetParent(children[0]->transform));
  // FindChild returns end() for a transform that is not in the list.
  EXPECT_EQ(root.transform->FindChild(children[3]->transform), root.transform->end());

  // DetachChildren: every child a root, keeping its pose.
  root.transform->SetLocalTRS(Vector3f(0, 5, 0), About(Vector3f(0, 0, 1), 90), Vector3f(3, 3, 3));
  // The world position is (0, 8, 0): (1, 0, 0) scaled by 3 is (3, 0, 0), turned by 90 degrees
  // about z it is (0, 3, 0), plus the father's (0, 5, 0).
  children[2]->transform->SetLocalPosition(Vector3f(1, 0, 0));
  Vector3f position = children[2]->transform->GetPosition();
  root.transform->DetachChildren();
  EXPECT_EQ(root.transform->GetChildrenCount(), 0);
  EXPECT_EQ(children[2]->transform->GetParent(), nullptr);
  ExpectNear(children[2]->transform->GetPosition(), position, 1e-5f);
  // The father's scale of 3 moves into the local scale when the link goes.
  ExpectNear(children[2]->transform->GetLocalScale(), Vector3f(3, 3, 3), 1e-5f);
  // Just the direct children are detached; d hangs below a and stays there.
  EXPECT_EQ(children[3]->transform->GetParent(), children[0]->transform);
}

TEST_F(TransformTest, DetachChildrenSkipsAChildThatCannotMove) {
  TransformNode& root = Make("root");
  // Made first, so that it comes before the free child in the list and the loop has to get past
  // it.
  TransformNode& stuck = Make("stuck", &root);
  Make("free", &root);
  stuck.gameObject->PrepareForDestroy();
  root.transform->DetachChildren();  // returns although the first child refuses
  // The free child has left, and the refused one is still properly linked.
  ASSERT_EQ(root.transform->GetChildrenCount(), 1);
  EXPECT_EQ(&root.transform->GetChild(0), stuck.transform);
}

TEST_F(TransformTest, DestroyingATransformLeavesNoDanglingLinks) {
  TransformNode& root = Make("root");
  TransformNode& middle = Make("middle", &root);
  TransformNode& leaf = Make("leaf", &middle);
  Make("sibling", &root);
  // The node object goes too, so the reference middle must not be used after this line.
  Destroy(middle);
  ASSERT_EQ(root.transform->GetChildrenCount(), 1);
  EXPECT_STREQ(root.transform->GetChild(0).GetName(), "sibling");
  // The child of the destroyed transform becomes a root and is not destroyed with it.
  EXPECT_EQ(leaf.transform->GetParent(), nullptr);
  // Both edits walk the remaining links, so a pointer to the destroyed transform would be followed
  // here.
  leaf.transform->SetLocalPosition(Vector3f(1, 1, 1));
  root.transform->SetLocalPosition(Vector3f(1, 1, 1));
  // The root's move does not reach the leaf, since the two are no longer connected.
  ExpectNear(leaf.transform->GetPosition(), Vector3f(1, 1, 1));
}

TEST_F(TransformTest, SendMessageToHierarchyGoesDepthFirst) {
  TransformNode& root = Make("root");
  TransformNode& a = Make("a", &root);
  Make("a1", &a);
  Make("b", &root);
  CallTrace trace;
  MessageData data = MessageData::Int(99);
  // Sent through the general message path and not by a change, so the value is free: 99 arrives as
  // it was given.
  root.transform->SendMessageToHierarchy(kOnTransformChanged, data);
  // The whole subtree of a, with a1 in it, comes before its sibling b.
  EXPECT_EQ(trace.Entries(),
            (std::vector<std::string>{"root.OnTransformChanged", "a.OnTransformChanged",
                                      "a1.OnTransformChanged", "b.OnTransformChanged"}));
  EXPECT_EQ(a.TakeMasks(), std::vector<int>{99});
}

TEST_F(TransformTest, RelativeAndAbsolutePaths) {
  TransformNode& root = Make("Root");
  TransformNode& twinA = Make("twin", &root);
  TransformNode& twinB = Make("twin", &root);
  TransformNode& deep = Make("deep", &twinB);
  TransformNode& sibling = Make("sibling", &root);
  TransformNode& other = Make("Other");
  TransformNode& nested = Make("Other", &other);  // not a root, same name as one
  TransformNode& fo = Make("Fo");
  Make("o", &fo);
  // Made without activation, to tell the two kinds of look-up apart.
  TransformNode& hidden = Make("hidden", &sibling, kListening);  // inactive

  const struct {
    // The starting point selects the function under test: with one the look-up is relative,
    // without one it searches the active scene objects.
    Transform* from;  // null: FindTransformByPath
    const char* path;
    Transform* expected;
  } cases[] = {
      {root.transform, "twin", twinA.transform},
      {root.transform, "twin/deep", nullptr},  // the first twin decides
      {twinB.transform, "deep", deep.transform},
      {root.transform, "..", nullptr},
      {twinA.transform, "..", root.transform},
      {twinA.transform, "../sibling", sibling.transform},
      {deep.transform, "../../sibling", sibling.transform},
      {root.transform, "..x", nullptr},
      {root.transform, "sib", nullptr},
      {root.transform, "/Other", other.transform},
      {deep.transform, "/Root/sibling", sibling.transform},
      {root.transform, "sibling/hidden", hidden.transform},  // relative look-ups ignore activity
      {nullptr, "", nullptr},
      {nullptr, "/", nullptr},
      {nullptr, "Root", root.transform},
      {nullptr, "Root/sibling", sibling.transform},
      {nullptr, "Root/sibling/hidden", nullptr},  // absolute ones need an active result
      {nullptr, "/Other/Other", nested.transform},
      {nullptr, "Root/", root.transform},
      {nullptr, "Foo", nullptr},  // "Fo" followed by "o" is not the name "Foo"
      {nullptr, "Fo/o", fo.transform->FindRelativeTransform("o")},
      {nullptr, "Missing", nullptr},
  };
  // The rows change nothing in the tree, so their order does not matter.
  for (const auto& c : cases) {
    Transform* found =
        c.from != nullptr ? c.from->FindRelativeTransform(c.path) : FindTransformByPath(c.path);
    EXPECT_EQ(found, c.expected) << c.path;
  }
  // "/Name" finds only a root of that name; without the slash the child may be found too.
  Korva::GameObject& otherObject = *other.gameObject;
  // The names match, but nested has a father, which rules it out when a root is asked for.
  EXPECT_EQ(FindTransformInRootGameObject("Other", *nested.gameObject, true), nullptr);
  EXPECT_EQ(FindTransformInRootGameObject("Other", *nested.gameObject, false), nested.transform);
  EXPECT_EQ(FindTransformInRootGameObject("Other", otherObject, true), other.transform);
}

// The name index against the walk of both active lists it replaces, over a generated run of
// renames (names with slashes and empty ones too), retags, activations and deactivations.
TEST_F(TransformTest, PathLookUpByNameIndexAnswersAsTheListWalk) {
  // A name may itself contain a slash, so the path "a/b" can mean one object of that name or a
  // child b below a. An index by name has to find both.
  const char* names[] = {"a", "b", "a/b", "", "c", "b/a", "/a"};
  const char* paths[] = {"a", "a/b", "a/b/c", "/a",  "/a/b", "b/a", "b/a/c", "",
                         "/", "//a", "/b/a",  "c/a", "a/a",  "b",   "c",     "a/b/a"};
  // A small generator of its own gives the same sequence with every standard library. Unsigned
  // arithmetic wraps on overflow without undefined behaviour.
  unsigned seed = 777;
  auto next = [&seed](unsigned bound) {
    seed = seed * 1103515245u + 12345u;
    // The upper bits are used because the lowest bits of such a generator repeat after few steps.
    return (seed >> 16) % bound;
  };
  std::vector<TransformNode*> made;
  for (int i = 0; i < 30; ++i) {
    // The first eight are roots; each later one hangs below a node made earlier, so no cycle can
    // arise.
    TransformNode* parent = i < 8 ? nullptr : made[next(static_cast<unsigned>(made.size()))];
    made.push_back(&Make(names[next(7)], parent, kActive));
  }
  auto walk = [](const char* path) -> Transform* {
    // One leading slash is taken off and restricts the search to roots. From "//a" the name "/a"
    // is left, which is a name in the list above; "" and "/" leave nothing to search for.
    bool rootOnly = path[0] == '/';
    if (rootOnly) ++path;
    if (*path == '\0') return nullptr;
    Korva::ActiveGameObjectLists& lists = Korva::GetActiveGameObjectLists();
    // The order counts: several objects may match, and the first one met, tagged before untagged,
    // is the answer the index has to give as well.
    for (List<Korva::GameObject>* list : {&lists.tagged, &lists.untagged})
      for (auto it = list->begin(); it != list->end(); ++it)
        if (Transform* found = FindTransformInRootGameObject(path, **it, rootOnly)) return found;
    return nullptr;
  };
  for (int step = 0; step < 1500; ++step) {
    Korva::GameObject& object = *made[next(static_cast<unsigned>(made.size()))]->gameObject;
    switch (next(4)) {
      case 0:
        object.SetName(names[next(7)]);
        break;
      case 1:
        object.SetTag(next(3));
        break;
      case 2:
        // The object may be active already, and in the last case inactive already; repeated calls
        // must leave the index as it is.
        object.Activate();
        break;
      default:
        object.Deactivate();
        break;
    }
    // Sixteen paths after each of 1500 steps. A difference ends the test at once, so the step
    // reported is the first one after which the index is wrong.
    for (const char* path : paths)
      ASSERT_EQ(FindTransformByPath(path), walk(path)) << "step " << step << ", " << path;
  }
}

TEST_F(TransformTest, PathNestingStopsAt2000) {
  std::vector<TransformNode*> chain{&Make("n", nullptr, kActive)};
  // With the first node this makes 2002 nodes, indices 0 to 2001, one more than the longest
  // allowed path can reach.
  for (int i = 0; i < 2001; ++i) chain.push_back(&Make("n", chain.back(), kActive));
  std::string path = "n";
  // One name and 1999 more make 2000. Starting below chain[0], that ends at chain[2000].
  for (int i = 1; i < 2000; ++i) path += "/n";
  EXPECT_EQ(chain[0]->transform->FindRelativeTransform(path.c_str()), chain[2000]->transform);
  path += "/n";
  // chain[2001] exists, so the null comes from the limit and not from a missing child.
  EXPECT_EQ(chain[0]->transform->FindRelativeTransform(path.c_str()), nullptr);
  // The counter is back at zero afterwards.
  EXPECT_EQ(chain[0]->transform->FindRelativeTransform("n/n"), chain[2]->transform);
}

TEST_F(TransformTest, CheckConsistencyRepairsValuesAndChildren) {
  TransformNode& root = Make("root");
  TransformNode& a = Make("a", &root);
  TransformNode& b = Make("b", &root);
  TransformNode& elsewhere = Make("elsewhere");
  TransformNode& stranger = Make("stranger", &elsewhere);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The raw setter stores the value without normalising it, so the broken rotation is really there
  // for the check to find.
  root.transform->SetLocalRotationRaw(Quaternionf(nan, 0, 0, 2));
  root.transform->SetLocalPosition(Vector3f(inf, 1, -inf));
  root.transform->SetLocalScale(Vector3f(nan, nan, nan));
  // Point a's link at a missing object and b's at a transform with another father.
  TransferRecorder remap;
  // Called with the id of each link in the pass; the id returned takes its place. The other links
  // stay as they are.
  remap.remap = [&](SInt32 id, TransferMetaFlags) {
    if (id == a.transform->GetInstanceID()) return SInt32(0x7FFFFF00);
    if (id == b.transform->GetInstanceID()) return stranger.transform->GetInstanceID();
    return id;
  };
  // The pass over root rewrites its child list, while a and b still name root as their father.
  root.transform->Transfer(remap);

  LogCapture capture;
  // Capturing started just before, so the records hold the messages of this repair alone.
  root.transform->CheckConsistency();
  EXPECT_EQ(root.transform->GetLocalRotation(), Quaternionf::Identity());
  // Infinite components become 0 one by one; the finite 1 in the middle survives.
  ExpectNear(root.transform->GetLocalPosition(), Vector3f(0, 1, 0), 0);
  ExpectNear(root.transform->GetLocalScale(), Vector3f(0, 0, 0), 0);
  // The type is recomputed after the repair: the scale is now (0, 0, 0), and zeros count as 12.
  EXPECT_EQ(root.transform->GetInternalTransformType(), 12);
  EXPECT_EQ(root.transform->GetChildrenCount(), 0);
  std::vector<LogRecord> records = capture.Records();
  // One record for each dropped link, in list order. The first names the father, as there is no
  // child to name; the second names the child that was found.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].message, "CheckConsistency: Transform child can't be loaded");
  EXPECT_EQ(records[0].instanceID, root.transform->GetInstanceID());
  EXPECT_EQ(records[0].mode, kLogModeError);
  EXPECT_EQ(records[1].message, "CheckConsistency: Transform child has another parent");
  EXPECT_EQ(records[1].instanceID, stranger.transform->GetInstanceID());
  EXPECT_EQ(records[1].mode, kLogModeError);
  EXPECT_NE(records[1].file.find("Transform.cpp"), std::string::npos);
  // Dropping the wrong link must not take the stranger away from its real father.
  EXPECT_EQ(elsewhere.transform->GetChildrenCount(), 1);

  // A rotation that is merely long is normalised.
  b.transform->SetLocalRotationRaw(Quaternionf(0, 0, 0, 3));
  b.transform->CheckConsistency();
  // (0, 0, 0, 3) divided by its length 3 is the identity, so the direction is kept.
  EXPECT_EQ(b.transform->GetLocalRotation(), Quaternionf::Identity());
}

TEST_F(TransformTest, StoredLayoutAndTypeRecomputedInEveryPass) {
  TransformNode& root = Make("root");
  Make("child", &root);
  // The second recorder clones, and a clone pass leaves out the links: they would point into the
  // original's hierarchy.
  TransferRecorder full, clone(kTransferCloneObject);
  root.transform->Transfer(full);
  root.transform->Transfer(clone);
  // Nested fields are indented with spaces, so a line that starts otherwise is a field of the
  // transform itself.
  auto topLevel = [](const TransferRecorder& r) {
    std::vector<std::string> top;
    for (const std::string& line : r.lines)
      if (line[0] != ' ') top.push_back(line);
    return top;
  };
  // 0x200000 is the value types' own node flag, added to the fields' 0x800.
  EXPECT_EQ(topLevel(full),
            (std::vector<std::string>{
                "m_GameObject PPtr<GameObject> 0x10041", "m_LocalRotation Quaternionf 0x200800",
                "m_LocalPosition Vector3f 0x200800", "m_LocalScale Vector3f 0x200800",
                "m_Children vector 0x10041", "m_Father PPtr<Transform> 0x10001"}));
  EXPECT_EQ(topLevel(clone), (std::vector<std::string>{"m_LocalRotation Quaternionf 0x200800",
                                                       "m_LocalPosition Vector3f 0x200800",
                                                       "m_LocalScale Vector3f 0x200800"}));
  // Counted from the end, so that the nested lines of the fields in front do not matter. Size 1 is
  // the one child made above.
  EXPECT_EQ(full.lines[full.lines.size() - 8], "m_Children vector 0x10041");
  EXPECT_EQ(full.lines[full.lines.size() - 7], "  Array Array 0x0 size 1");
  EXPECT_EQ(full.lines[full.lines.size() - 6], "    data PPtr<Transform> 0x0");

  LocalValuesReader reader;
  reader.scale = Vector3f(1, 2, 3);
  // The pass writes the scale straight into the field and bypasses SetLocalScale, so Transfer
  // itself has to bring the type up to date.
  root.transform->Transfer(reader);
  EXPECT_EQ(root.transform->GetInternalTransformType(), kNonUniformScaleTransform);
  reader.scale = Vector3f(2, 2, 2);
  root.transform->Transfer(reader);
  // The new type replaces the old one: were the bits added up, 4 and 2 would give 6.
  EXPECT_EQ(root.transform->GetInternalTransformType(), kUniformScaleTransform);
}

// Links as a corrupt file leaves them: a two-transform cycle, a transform its own child and
// child lists naming other fathers' children, twice. The repair on load leaves one consistent
// tree and says so once per transform it changed.
TEST_F(TransformTest, LoadRepairCutsCyclesAndDropsChildrenThatAreNotItsOwn) {
  TransformNode& a = Make("a", nullptr, kActive);
  TransformNode& b = Make("b", nullptr, kActive);
  TransformNode& c = Make("c", nullptr, kActive);
  Transform* at = a.transform;
  Transform* bt = b.transform;
  Transform* ct = c.transform;
  // This sets the father pointer alone and leaves the child lists as they are, which allows links
  // that SetParent would refuse.
  at->SetFatherInternal(bt);
  bt->SetFatherInternal(at);
  // The counterpart for the lists: it replaces the children of one father and does not touch their
  // father pointers.
  auto setChildren = [](Transform* father, std::vector<Transform*> children) {
    father->GetChildrenInternal().clear();
    for (Transform* child : children) father->GetChildrenInternal().push_back(child);
  };
  setChildren(at, {bt});
  setChildren(bt, {at});
  // Recursive walks over the cycle end before the repair too.
  at->InvalidateCachedMatrices();
  at->SendTransformChanged(kPositionChanged);
  setChildren(at, {bt, at, bt, ct});  // b twice, a itself, and c, which has no father

  LogCapture capture;
  // Four entries shrink to one: the second b, a itself and c are dropped. The father pointer of a
  // is cut as well, which makes a the root.
  EXPECT_TRUE(at->RepairLoadedHierarchy());
  EXPECT_EQ(at->GetParent(), nullptr);
  ASSERT_EQ(at->GetChildrenCount(), 1);
  EXPECT_EQ(&at->GetChild(0), bt);
  // b listed a as its child. As a is a root now, that entry had to go too, and the repair of a has
  // already removed it.
  EXPECT_EQ(bt->GetChildrenCount(), 0);
  // False means that nothing had to be changed: repairing a settled both sides of the links.
  EXPECT_FALSE(bt->RepairLoadedHierarchy());
  EXPECT_FALSE(ct->RepairLoadedHierarchy());
  EXPECT_EQ(bt->GetParent(), at);
  // Several faults in one transform make one message, and the calls that changed nothing are
  // silent.
  ASSERT_EQ(capture.Records().size(), 1u);
  EXPECT_EQ(capture.Records()[0].instanceID, at->GetInstanceID());
  EXPECT_NE(capture.Records()[0].message.find("'a'"), std::string::npos);

  // A father that does not list its child gets it back.
  ct->SetFatherInternal(bt);
  EXPECT_TRUE(ct->RepairLoadedHierarchy());
  ASSERT_EQ(bt->GetChildrenCount(), 1);
  EXPECT_EQ(&bt->GetChild(0), ct);
}

// The component list of a loaded scene object, with every kind of broken entry.
TEST_F(TransformTest, LoadRepairKeepsOnlyTheSceneObjectsOwnComponentsUnderTheirClass) {
  TransformNode& node = Make("node", nullptr, kListening);
  TransformNode& other = Make("other", nullptr, 0);
  // Position 0 holds the Transform and position 1 the listener, in the order in which Make
  // attached them.
  Korva::GameObject::Container& list = node.gameObject->GetComponentContainer();
  LazyPPtr<Korva::Component> missing;
  // The reference carries an id that no object has, as a link to a lost component would.
  missing.SetInstanceID(0x7FFFFF00);
  list.push_back({Transform::kClassID, node.transform});  // twice
  list.push_back({Transform::kClassID, missing});
  list.push_back({Transform::kClassID, other.transform});  // owned by another scene object
  list[1].first = Transform::kClassID;                     // the listener, filed as a Transform

  // Class-checked queries see through the wrong filing before the repair.
  EXPECT_EQ(node.gameObject->QueryComponentExact(Transform::kClassID), node.transform);
  EXPECT_EQ(node.gameObject->QueryComponentExact(TransformListener::kClassID), nullptr);

  LogCapture capture;
  EXPECT_TRUE(node.gameObject->RepairLoadedComponents());
  // Five entries become two: the repeated, the missing and the foreign one go, and the order of
  // the rest is kept.
  ASSERT_EQ(node.gameObject->GetComponentCount(), 2);
  EXPECT_EQ(&node.gameObject->GetComponentAtIndex(0), node.transform);
  // The listener is not dropped but filed again under its real class, so the query below finds it.
  EXPECT_EQ(node.gameObject->GetComponentClassIDAtIndex(1), TransformListener::kClassID);
  EXPECT_EQ(node.gameObject->QueryComponentExact(TransformListener::kClassID), node.listener);
  EXPECT_EQ(capture.Records().size(), 1u);
  // A second run finds nothing to do, so repairing is stable.
  EXPECT_FALSE(node.gameObject->RepairLoadedComponents());

  // Nothing usable left: a Transform is added, as the consistency check does.
  other.gameObject->GetComponentContainer().clear();
  other.gameObject->GetComponentContainer().push_back({Transform::kClassID, missing});
  // Drops the record of the first repair, so the search below sees messages of the second alone.
  capture.Clear();
  EXPECT_TRUE(other.gameObject->RepairLoadedComponents());
  EXPECT_TRUE(
      capture.Contains("Transform component could not be found on game object. Adding one!"));
  Korva::Component* added = other.gameObject->QueryComponentExact(Transform::kClassID);
  ASSERT_NE(added, nullptr);
  // A new object was made; the old Transform is not looked for, since the list no longer leads to
  // it.
  EXPECT_NE(added, other.transform);
  // The fixture does not know the added Transform, so it is removed and destroyed here. Attaching
  // the old one again restores the node to the state that TearDown takes apart.
  other.gameObject->RemoveComponentAtIndex(0);
  DestroyObjectNow(added);
  other.gameObject->AttachComponent(*other.transform);
}
