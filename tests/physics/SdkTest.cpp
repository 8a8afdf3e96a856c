// The SDK object: creation rules, parameters by number and the allocator the back end uses.
#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "PhysicsTestKit.h"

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
    EXPECT_EQ(sdk->getParameter(c.parameter), c.value) << int(c.parameter);
  }
  EXPECT_FALSE(sdk->setParameter(NxParameter(0), 1.0f));
  EXPECT_FALSE(sdk->setParameter(NX_SKIN_WIDTH, std::nanf("")));
  EXPECT_EQ(sdk->getParameter(NX_SKIN_WIDTH), 0.01f);
  NxReleasePhysicsSDK(sdk);
}

TEST(SdkTest, OneSdkAtATimeAndTheVersionMustMatch) {
  RecordingOutput output;
  int error = 0;
  EXPECT_EQ(NxCreatePhysicsSDK(0x02070000, nullptr, &output, NxPhysicsSDKDesc(), &error), nullptr);
  EXPECT_EQ(error, NXE_INVALID_OPERATION);
  NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &output);
  ASSERT_NE(sdk, nullptr);
  EXPECT_EQ(NxGetPhysicsSDK(), sdk);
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
  void* mallocDEBUG(size_t size, const char*, int) override { return malloc(size); }
  void* mallocDEBUG(size_t size, const char*, int, const char*, int) override {
    return malloc(size);
  }
  void* malloc(size_t size) override {
    ++live;
    ++total;
    return std::aligned_alloc(16, (size + 15) & ~size_t(15));
  }
  void* malloc(size_t size, int) override { return malloc(size); }
  void* realloc(void*, size_t) override { return nullptr; }
  void free(void* memory) override {
    if (!memory) return;
    --live;
    std::free(memory);
  }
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
  EXPECT_EQ(allocator.live.load(), 0);
}

}  // namespace
