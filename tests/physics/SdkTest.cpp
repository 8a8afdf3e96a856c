// The SDK object: creation rules, parameters by number and the allocator the back end uses.
#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "PhysicsTestKit.h"
#include "physics/BulletGlue.h"

namespace {

TEST(SdkTest, ParametersReadBackExactlyWhatWasWritten) {
  RecordingOutput output;
  NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &output);
  ASSERT_NE(sdk, nullptr);
  const struct {
    NxParameter parameter;
    float value;
  } cases[] = {
      {NX_SKIN_WIDTH, 0.01f},
      {NX_DEFAULT_SLEEP_LIN_VEL_SQUARED, 0.0225f},
      {NX_DEFAULT_SLEEP_ANG_VEL_SQUARED, 0.0196f},
      {NX_BOUNCE_THRESHOLD, -2.0f},
      {NX_MAX_ANGULAR_VELOCITY, 7.0f},
      {NX_CONTINUOUS_CD, 1.0f},
      {NX_CCD_EPSILON, 0.01f},
      {NX_IMPROVED_SPRING_SOLVER, 0.0f},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(sdk->setParameter(c.parameter, c.value));
    // Exact equality: a parameter must come back as the very float that was set, with no rounding
    // on the way.
    EXPECT_EQ(sdk->getParameter(c.parameter), c.value) << int(c.parameter);
  }
  // An unknown parameter number and a NaN are refused, and a refused write leaves the earlier
  // value in place.
  EXPECT_FALSE(sdk->setParameter(NxParameter(0), 1.0f));
  EXPECT_FALSE(sdk->setParameter(NX_SKIN_WIDTH, std::nanf("")));
  EXPECT_EQ(sdk->getParameter(NX_SKIN_WIDTH), 0.01f);
  NxReleasePhysicsSDK(sdk);
}

TEST(SdkTest, OneSdkAtATimeAndTheVersionMustMatch) {
  RecordingOutput output;
  int error = 0;
  // A version other than the kit's own gives null and fills in the error code.
  EXPECT_EQ(NxCreatePhysicsSDK(0x02070000, nullptr, &output, NxPhysicsSDKDesc(), &error), nullptr);
  EXPECT_EQ(error, NXE_INVALID_OPERATION);
  NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &output);
  ASSERT_NE(sdk, nullptr);
  EXPECT_EQ(NxGetPhysicsSDK(), sdk);
  // The first SDK still lives, so a second is refused until NxReleasePhysicsSDK, which also clears
  // what NxGetPhysicsSDK returns.
  EXPECT_EQ(NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &output), nullptr);
  NxSceneDesc bad;
  bad.gravity = NxVec3(0, std::nanf(""), 0);
  EXPECT_EQ(sdk->createScene(bad), nullptr);
  NxReleasePhysicsSDK(sdk);
  EXPECT_EQ(NxGetPhysicsSDK(), nullptr);
}

// Counts live blocks and checks the 16-byte alignment the kit promises its callers.
class CountingAllocator : public NxUserAllocator {
 public:
  // The other allocating overloads end in malloc(size_t), the one place that counts, so a block is
  // counted once whichever of them the caller uses.
  void* mallocDEBUG(size_t size, const char*, int) override { return malloc(size); }
  void* mallocDEBUG(size_t size, const char*, int, const char*, int) override {
    return malloc(size);
  }
  void* malloc(size_t size) override {
    ++live;
    ++total;
    // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 20
    // becomes 32.
    return std::aligned_alloc(16, (size + 15) & ~size_t(15));
  }
  void* malloc(size_t size, int) override { return malloc(size); }
  void* realloc(void*, size_t) override { return nullptr; }
  void free(void* memory) override {
    // Freeing null is allowed and must not lower the count.
    if (!memory) return;
    --live;
    std::free(memory);
  }
  // Atomic, so the counts hold even when allocations come from several threads.
  std::atomic<int> live{0};
  std::atomic<int> total{0};
};

TEST(SdkTest, BackEndAllocationsGoThroughTheGivenAllocatorAndAreReturned) {
  CountingAllocator allocator;
  RecordingOutput output;
  NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &allocator, &output);
  ASSERT_NE(sdk, nullptr);
  NxSceneDesc desc;
  desc.gravity = NxVec3(0, -9.81f, 0);
  NxScene* scene = sdk->createScene(desc);
  NxBoxShapeDesc box;
  NxBodyDesc body;
  NxActorDesc actor;
  actor.shapes = {&box};
  actor.body = &body;
  actor.density = 1;
  for (int i = 0; i < 10; ++i) {
    actor.globalPose.t = NxVec3(0, float(i) * 2.5f, 0);
    ASSERT_NE(scene->createActor(actor), nullptr);
  }
  scene->simulate(0.02f);
  scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
  EXPECT_GT(allocator.total.load(), 10);
  NxReleasePhysicsSDK(sdk);
  // The scene and its actors were not released one by one; releasing the SDK has to return every
  // block they took. The allocator must therefore outlive the SDK.
  EXPECT_EQ(allocator.live.load(), 0);
}

// Without an allocator of the caller's, each body's kit actor and shapes and its back-end body or
// object (a trigger's own object too) lie in the kit's slots of their kind, and are freed there
// through the back end's delete; with one, every such block comes from that allocator instead.
TEST(SdkTest, PerBodyObjectsLieInTheKitSlotsUnlessAnAllocatorIsGiven) {
  using physics_detail::InKitPool;
  // Both rounds run the same scene. Each slot check expects !given, so the pools must hold the
  // objects in the first round and none of them in the second.
  for (const bool given : {false, true}) {
    SCOPED_TRACE(given ? "allocator given" : "no allocator");
    CountingAllocator allocator;
    NxPhysicsSDK* sdk =
        NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, given ? &allocator : nullptr, nullptr);
    ASSERT_NE(sdk, nullptr);
    NxSceneDesc desc;
    desc.gravity = NxVec3(0, -9.81f, 0);
    NxScene* scene = sdk->createScene(desc);
    struct Count : NxUserTriggerReport {
      void onTrigger(NxShape&, NxShape&, NxTriggerFlag) override { ++events; }
      int events = 0;
    } report;
    scene->setUserTriggerReport(&report);
    NxBoxShapeDesc box, zone;
    zone.dimensions = NxVec3(2, 2, 2);
    zone.shapeFlags = NX_TRIGGER_ENABLE;
    NxSphereShapeDesc ball;
    ball.localPose.t = NxVec3(0, 1, 0);
    NxBodyDesc body;
    NxActorDesc falling, pair, still;
    falling.shapes = {&box};
    falling.body = &body;
    falling.density = 1;
    // Starts inside the still actor's zone, which reaches up to y = 2, so trigger events arrive.
    falling.globalPose.t = NxVec3(0, 1, 0);
    pair.shapes = {&box, &ball};  // a compound body
    pair.body = &body;
    pair.density = 1;
    pair.globalPose.t = NxVec3(10, 1, 0);
    still.shapes = {&zone, &box};  // a static solid with a trigger of its own
    std::vector<NxActor*> actors;
    for (NxActorDesc* d : {&falling, &pair, &still}) {
      actors.push_back(scene->createActor(*d));
      ASSERT_NE(actors.back(), nullptr);
    }
    // A released body's slots serve the next one.
    const uintptr_t released = reinterpret_cast<uintptr_t>(actors[0]);
    scene->releaseActor(*actors[0]);
    actors[0] = scene->createActor(falling);
    // The pool hands the freed slot straight to the next actor. With a given allocator the address
    // is up to that allocator, so it is not checked.
    if (!given) EXPECT_EQ(reinterpret_cast<uintptr_t>(actors[0]), released);
    for (int i = 0; i < 30; ++i) {
      scene->simulate(1.0f / 60.0f);
      scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    }
    EXPECT_GT(report.events, 0);
    int followers = 0;
    for (NxActor* actor : actors) {
      EXPECT_EQ(InKitPool(physics_detail::kPoolActors, actor), !given);
      // A dynamic actor's back-end object is a body and a static one's a plain collision object,
      // each kind with its own pool.
      const auto kind =
          actor->isDynamic() ? physics_detail::kPoolBodies : physics_detail::kPoolObjects;
      EXPECT_EQ(InKitPool(kind, NxShapeAccess::Object(*actor)), !given);
      for (NxU32 i = 0; i < actor->getNbShapes(); ++i) {
        const NxShape* shape = actor->getShapes()[i];
        EXPECT_EQ(InKitPool(physics_detail::kPoolShapes, shape), !given);
        // Follower gives an object for a trigger that rides on an actor with a solid shape as
        // well. Here that is zone on the still actor, hence the count of 1 below.
        if (const btCollisionObject* follower = NxShapeAccess::Follower(*shape)) {
          ++followers;
          EXPECT_EQ(InKitPool(physics_detail::kPoolObjects, follower), !given);
        }
      }
    }
    EXPECT_EQ(followers, 1);
    NxReleasePhysicsSDK(sdk);
    EXPECT_EQ(allocator.live.load(), 0);
  }
}

}  // namespace
