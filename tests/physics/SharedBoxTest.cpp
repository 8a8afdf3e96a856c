// Boxes of one size, margin and group share one back-end box where the box is a collision
// object's whole shape. A generated scene with sizes, groups, compounds and triggers mixed, and
// shapes resized, regrouped, added and released while it runs, must step exactly alike with
// the sharing and without it.
#include <cstdint>

#include "PhysicsTestKit.h"
#include "physics/BulletGlue.h"

namespace {

uintptr_t BoxTag(const void* userData) { return reinterpret_cast<uintptr_t>(userData); }

// Appends the value's bits as 32-bit words, so that runs are compared bit for bit and not within a
// tolerance. T must be a whole number of words.
template <class T>
void PutWords(std::vector<uint32_t>& out, const T& value) {
  static_assert(sizeof(T) % 4 == 0);
  const size_t at = out.size();
  out.resize(at + sizeof(T) / 4);
  std::memcpy(&out[at], &value, sizeof(T));
}

// Every report and pose of a run as words, shapes and actors named by their creation tags.
struct BoxTrace : NxUserContactReport, NxUserTriggerReport {
  void onContactNotify(NxContactPair& pair, NxU32 events) override {
    words.push_back(0xC0DE0000u | events);
    // Tags stand in for addresses, which can differ from run to run and would make equal runs look
    // different.
    words.push_back(uint32_t(BoxTag(pair.actors[0]->userData)));
    words.push_back(uint32_t(BoxTag(pair.actors[1]->userData)));
    PutWords(words, pair.sumNormalForce);
    PutWords(words, pair.sumFrictionForce);
    for (NxU32 i = 0; i < pair.pointCount; ++i) {
      const NxContactPoint& p = pair.points[i];
      // A null shape gets a value of its own, so the record keeps its length.
      for (NxShape* s : p.shapes) words.push_back(s ? uint32_t(BoxTag(s->userData)) : 0xFFFFFFFFu);
      PutWords(words, p.point);
      PutWords(words, p.normal);
      PutWords(words, p.separation);
    }
  }
  void onTrigger(NxShape& trigger, NxShape& other, NxTriggerFlag status) override {
    words.push_back(0x7A160000u | NxU32(status));
    words.push_back(uint32_t(BoxTag(trigger.userData)));
    words.push_back(uint32_t(BoxTag(other.userData)));
  }
  std::vector<uint32_t> words;
};

struct BoxRandom {
  uint32_t state;
  float Next() {  // in [0, 1)
    // The state wraps modulo 2^32. Its top 24 bits fit a float exactly, so the result is at most
    // 16777215 / 16777216 and never reaches 1.
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / 16777216.0f;
  }
};

struct BoxRun {
  std::vector<uint32_t> words;
  int sharedPairs = 0;  // pairs of back-end objects with one collision shape
};

BoxRun SimulateBoxes(bool share, uint32_t seed) {
  // The setting outlasts this call, so it is made before the SDK is created and put back to true
  // at the end for whatever runs next.
  physics_detail::SetShareBoxShapes(share);
  NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr);
  NxSceneDesc sceneDesc;
  sceneDesc.gravity = NxVec3(0, -9.81f, 0);
  NxScene* scene = sdk->createScene(sceneDesc);
  scene->setTiming(1.0f, 8, NX_TIMESTEP_VARIABLE);
  BoxTrace trace;
  scene->setUserContactReport(&trace);
  scene->setUserTriggerReport(&trace);
  scene->setGroupCollisionFlag(1, 2, false);
  scene->setGroupCollisionFlag(3, 3, false);
  scene->setActorGroupPairFlags(
      0, 0, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH | NX_NOTIFY_ON_END_TOUCH);
  uintptr_t nextTag = 1;
  // Tags follow creation order and are thus the same in both runs. Shapes that have one keep it,
  // so calling this again for bodies[4] tags just the added shape, though the actor itself gets a
  // new tag.
  auto tagShapes = [&](NxActor* actor) {
    actor->userData = reinterpret_cast<void*>(nextTag++);
    for (NxU32 i = 0; i < actor->getNbShapes(); ++i)
      if (!actor->getShapes()[i]->userData)
        actor->getShapes()[i]->userData = reinterpret_cast<void*>(nextTag++);
  };
  const NxVec3 sizes[3] = {NxVec3(0.5f, 0.5f, 0.5f), NxVec3(0.3f, 0.6f, 0.3f),
                           NxVec3(0.02f, 0.5f, 0.5f)};  // the last one with a thinner margin
  BoxRandom random{seed};
  NxBoxShapeDesc ground;
  ground.dimensions = NxVec3(30, 0.5f, 30);
  NxActorDesc groundActor;
  groundActor.shapes = {&ground};
  groundActor.globalPose.t = NxVec3(0, -0.5f, 0);
  tagShapes(scene->createActor(groundActor));
  std::vector<NxActor*> bodies;
  for (int i = 0; i < 60; ++i) {
    NxBoxShapeDesc a, b, zone;
    // Sizes cycle by 3 and groups by 4, so the first shapes run through all 12 pairs, and among 60
    // bodies each pair comes up five times.
    a.dimensions = sizes[i % 3];
    a.group = NxU16(i % 4);
    b.dimensions = sizes[(i / 3) % 3];
    b.group = NxU16((i / 4) % 4);
    b.localPose.t = NxVec3(0, 0.9f, 0);
    zone.dimensions = sizes[(i + 1) % 3];
    zone.group = NxU16((i / 2) % 4);
    zone.shapeFlags = NX_TRIGGER_ENABLE;
    zone.localPose.t = NxVec3(0.4f, 0, 0);
    NxBodyDesc body;
    body.linearVelocity = NxVec3(random.Next() - 0.5f, 0, random.Next() - 0.5f);
    NxActorDesc actor;
    actor.shapes = {&a};
    if (i % 5 == 1) actor.shapes.push_back(&b);     // a compound
    if (i % 7 == 2) actor.shapes.push_back(&zone);  // a body carrying a trigger
    actor.body = &body;
    actor.density = 1;
    actor.globalPose.t = NxVec3(float(i % 6) * 1.3f - 3 + random.Next() * 0.2f,
                                1 + float(i / 6) * 1.4f, random.Next() * 2 - 1);
    bodies.push_back(scene->createActor(actor));
    tagShapes(bodies.back());
  }
  for (int i = 0; i < 24; ++i) {
    NxBoxShapeDesc zone;
    zone.dimensions = sizes[i % 3] * 2.0f;
    zone.group = NxU16(i % 4);
    zone.shapeFlags = NX_TRIGGER_ENABLE;
    NxActorDesc actor;
    actor.shapes = {&zone};
    actor.globalPose.t = NxVec3(float(i % 6) * 1.3f - 3, 0.5f + float(i / 6) * 2.0f, 0);
    tagShapes(scene->createActor(actor));
  }
  // A static pair of boxes: a compound the bodies fall on.
  NxBoxShapeDesc left, right;
  left.dimensions = right.dimensions = sizes[0];
  left.localPose.t = NxVec3(-4, 0, 0);
  right.localPose.t = NxVec3(4, 0, 0);
  NxActorDesc pair;
  pair.shapes = {&left, &right};
  pair.globalPose.t = NxVec3(0, 0.5f, 3);
  tagShapes(scene->createActor(pair));

  BoxRun run;
  for (int step = 0; step < 150; ++step) {
    if (step == 40) {
      // These edits reach boxes that may be shared at this moment. Each must change its own actor
      // alone, or the shared run drifts from the other.
      bodies[0]->getShapes()[0]->setDimensions(NxVec3(0.4f, 0.4f, 0.4f));
      bodies[3]->getShapes()[0]->setGroup(2);
      bodies[1]->releaseShape(*bodies[1]->getShapes()[1]);  // the compound becomes one box
      NxBoxShapeDesc extra;
      extra.dimensions = sizes[0];
      extra.localPose.t = NxVec3(0, -0.8f, 0);
      bodies[4]->createShape(extra);  // one box becomes a compound
      tagShapes(bodies[4]);
      bodies[8]->getShapes()[0]->setFlag(NX_TRIGGER_ENABLE, true);
      // The pointer stays in bodies but may not be followed any more, so the pose loop below
      // leaves it out.
      scene->releaseActor(*bodies[9]);
    }
    if (step == 90) {
      bodies[8]->getShapes()[0]->setFlag(NX_TRIGGER_ENABLE, false);
      scene->setGroupCollisionFlag(1, 2, true);
    }
    scene->simulate(1.0f / 50.0f);
    scene->flushStream();
    scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    for (NxActor* actor : bodies)
      if (actor != bodies[9]) PutWords(run.words, actor->getGlobalPose());
  }
  // The reports go in front of the poses, so one comparison covers both.
  run.words.insert(run.words.begin(), trace.words.begin(), trace.words.end());
  const btCollisionObjectArray& objects = scene->getBackEndWorld()->getCollisionObjectArray();
  // Counts each unordered pair once: n objects on one shape add n * (n - 1) / 2, so 15 of them
  // give 105. The world has to be read before the SDK is released.
  for (int i = 0; i < objects.size(); ++i)
    for (int j = i + 1; j < objects.size(); ++j)
      run.sharedPairs += objects[i]->getCollisionShape() == objects[j]->getCollisionShape();
  NxReleasePhysicsSDK(sdk);
  physics_detail::SetShareBoxShapes(true);
  return run;
}

TEST(SharedBoxTest, SceneStepsAlikeWithAndWithoutSharedBoxes) {
  for (uint32_t seed : {1u, 7u, 12345u}) {
    const BoxRun own = SimulateBoxes(false, seed);
    const BoxRun shared = SimulateBoxes(true, seed);
    // The two counts show that the switch takes effect. Without them the traces could agree simply
    // because both runs shared boxes, or neither did.
    EXPECT_EQ(own.sharedPairs, 0);
    EXPECT_GT(shared.sharedPairs, 100);
    // Guards against two short or empty traces passing as equal.
    ASSERT_GT(own.words.size(), 30000u);
    // Comparing with a plain == keeps a failure from printing both long vectors.
    EXPECT_TRUE(own.words == shared.words) << "seed " << seed;
  }
}

}  // namespace
