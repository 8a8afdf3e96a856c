// Shared helpers of the physics kit tests: a recording output stream, a byte stream, a scene
// fixture and actor builders.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "physics/NxPhysicsSDK.h"

struct RecordedReport {
  NxErrorCode code;
  std::string message;
};

// Puts errors, assertions and prints into one list in order of arrival. The latter two bring no
// code of their own and get a fixed one; source file and line are dropped. Messages are copied
// into strings, so they outlive the caller's buffer.
class RecordingOutput : public NxUserOutputStream {
 public:
  void reportError(NxErrorCode code, const char* message, const char*, int) override {
    reports.push_back({code, message});
  }
  NxAssertResponse reportAssertViolation(const char* message, const char*, int) override {
    reports.push_back({NXE_ASSERTION, message});
    // Lets the run go on after an SDK assertion, so the test itself can judge the report.
    return NX_AR_CONTINUE;
  }
  void print(const char* message) override { reports.push_back({NXE_DB_PRINT, message}); }
  // Case-sensitive substring search over everything recorded so far, whatever its code. Nothing
  // clears the list, so a match may come from an earlier call in the same test.
  bool Has(const std::string& part) const {
    for (const RecordedReport& r : reports)
      if (r.message.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<RecordedReport> reports;
};

// Growable byte stream; reads past the end leave the destination untouched.
class TestStream : public NxStream {
 public:
  std::vector<NxU8> bytes;
  // Mutable because the read methods are const but must advance. Writes append to the end of bytes
  // and do not touch it.
  mutable size_t readPosition = 0;
  // Like the other typed readers, starts from zero, so a read past the end returns 0 rather than
  // garbage. Values are stored in the machine's own byte order.
  NxU8 readByte() const override {
    NxU8 v = 0;
    readBuffer(&v, 1);
    return v;
  }
  NxU16 readWord() const override {
    NxU16 v = 0;
    readBuffer(&v, 2);
    return v;
  }
  NxU32 readDword() const override {
    NxU32 v = 0;
    readBuffer(&v, 4);
    return v;
  }
  float readFloat() const override {
    float v = 0;
    readBuffer(&v, 4);
    return v;
  }
  double readDouble() const override {
    double v = 0;
    readBuffer(&v, 8);
    return v;
  }
  void readBuffer(void* buffer, NxU32 size) const override {
    // All or nothing: with 3 bytes left, a 4-byte read copies nothing and leaves the position
    // alone, so those 3 bytes can still be read singly.
    if (readPosition + size > bytes.size()) return;
    std::memcpy(buffer, bytes.data() + readPosition, size);
    readPosition += size;
  }
  NxStream& storeByte(NxU8 b) override { return storeBuffer(&b, 1); }
  NxStream& storeWord(NxU16 w) override { return storeBuffer(&w, 2); }
  NxStream& storeDword(NxU32 d) override { return storeBuffer(&d, 4); }
  NxStream& storeFloat(NxReal f) override { return storeBuffer(&f, 4); }
  NxStream& storeDouble(double f) override { return storeBuffer(&f, 8); }
  NxStream& storeBuffer(const void* buffer, NxU32 size) override {
    const NxU8* p = static_cast<const NxU8*>(buffer);
    bytes.insert(bytes.end(), p, p + size);
    return *this;
  }
};

inline NxMat34 At(float x, float y, float z) {
  // Sets only the translation and relies on a default NxMat34 having no rotation.
  NxMat34 m;
  m.t = NxVec3(x, y, z);
  return m;
}

inline NxMat34 RotatedAt(const NxQuat& q, const NxVec3& t) {
  NxMat34 m;
  m.M.fromQuat(q);
  m.t = t;
  return m;
}

// One SDK and one scene with gravity (0, -9.81, 0), variable steps.
class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &output);
    ASSERT_NE(sdk, nullptr);
    NxSceneDesc desc;
    desc.gravity = NxVec3(0, -9.81f, 0);
    scene = sdk->createScene(desc);
    ASSERT_NE(scene, nullptr);
    // With variable timing the dt given to simulate is used as one whole step, so a test's choice
    // of dt is the integration step.
    scene->setTiming(1.0f, 8, NX_TIMESTEP_VARIABLE);
  }
  // Scene, actors and joints go with the SDK, so tests need not release what they create.
  void TearDown() override { NxReleasePhysicsSDK(sdk); }

  // Advances count * dt seconds. fetchResults is told to block, so poses and notifications are
  // final when this returns and can be checked directly.
  void Step(int count = 1, float dt = 1.0f / 50.0f) {
    for (int i = 0; i < count; ++i) {
      scene->simulate(dt);
      scene->flushStream();
      scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    }
  }

  // With no body descriptor the actor is static. The actor descriptor points at the local box,
  // which therefore has to live until createActor returns.
  NxActor* StaticBox(const NxVec3& halfExtents, const NxMat34& pose, NxU16 group = 0) {
    NxBoxShapeDesc box;
    box.dimensions = halfExtents;
    box.group = group;
    NxActorDesc actor;
    actor.shapes.push_back(&box);
    actor.globalPose = pose;
    return scene->createActor(actor);
  }
  // The centre lies one half-height below zero, which puts the top face at y = 0.
  NxActor* Ground() { return StaticBox(NxVec3(50, 0.5f, 50), At(0, -0.5f, 0)); }

  // The body descriptor is what makes the actor dynamic. Its mass follows from density times
  // volume: a box with half extents 0.5 and density 10 weighs 10.
  NxActor* DynamicShape(NxShapeDesc& shape, const NxMat34& pose, float density = 1.0f,
                        NxU32 bodyFlags = 0) {
    NxBodyDesc body;
    body.flags = bodyFlags;
    NxActorDesc actor;
    actor.shapes.push_back(&shape);
    actor.body = &body;
    actor.density = density;
    actor.globalPose = pose;
    return scene->createActor(actor);
  }
  NxActor* DynamicBox(const NxVec3& halfExtents, const NxMat34& pose, float density = 1.0f,
                      NxU32 bodyFlags = 0) {
    NxBoxShapeDesc box;
    box.dimensions = halfExtents;
    return DynamicShape(box, pose, density, bodyFlags);
  }
  NxActor* DynamicSphere(float radius, const NxMat34& pose, float density = 1.0f) {
    NxSphereShapeDesc sphere;
    sphere.radius = radius;
    return DynamicShape(sphere, pose, density);
  }

  // Cooks and creates a triangle mesh.
  NxTriangleMesh* MakeMesh(const std::vector<float>& points, const std::vector<NxU32>& indices,
                           NxU32 flags = 0) {
    // Points are flat x, y, z triples and indices three per triangle, hence strides of 12 bytes.
    // The descriptor refers to the caller's vectors without copying them.
    NxTriangleMeshDesc desc;
    desc.numVertices = NxU32(points.size() / 3);
    desc.numTriangles = NxU32(indices.size() / 3);
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 12;
    desc.points = points.data();
    desc.triangles = indices.data();
    desc.flags = flags;
    // Cooking appends to the stream and loading then reads from position 0, so no rewind is needed
    // in between.
    TestStream stream;
    if (!NxCookTriangleMesh(desc, stream)) return nullptr;
    return sdk->createTriangleMesh(stream);
  }

  RecordingOutput output;
  NxPhysicsSDK* sdk = nullptr;
  NxScene* scene = nullptr;
};
