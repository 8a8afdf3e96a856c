// The physics kit's own value types, flags and descriptors: plain structs that the engine fills
// and the kit reads. Nothing here depends on the simulation back-end.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

typedef float NxReal;
typedef uint32_t NxU32;
typedef uint16_t NxU16;
typedef uint8_t NxU8;

constexpr NxReal NX_MAX_F32 = FLT_MAX;

// Kit objects are allocated where the back end's memory goes: the allocator given to the SDK,
// or the engine allocator under the physics label.
struct NxKitAllocated {
  static void* operator new(size_t size);
  static void operator delete(void* memory);
};

class NxActor;
class NxShape;
class NxJoint;
class NxScene;
class NxConvexMesh;
class NxTriangleMesh;
class NxCCDSkeleton;
class NxHeightField;
class NxMaterial;

struct NxVec3 {
  NxReal x = 0, y = 0, z = 0;
  NxVec3() = default;
  constexpr NxVec3(NxReal ax, NxReal ay, NxReal az) : x(ax), y(ay), z(az) {}
  NxVec3 operator+(const NxVec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  NxVec3 operator-(const NxVec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  NxVec3 operator-() const { return {-x, -y, -z}; }
  NxVec3 operator*(NxReal s) const { return {x * s, y * s, z * s}; }
  NxVec3& operator+=(const NxVec3& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  NxVec3& operator-=(const NxVec3& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  NxReal dot(const NxVec3& o) const { return x * o.x + y * o.y + z * o.z; }
  NxVec3 cross(const NxVec3& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  NxReal magnitude() const { return std::sqrt(dot(*this)); }
  NxReal magnitudeSquared() const { return dot(*this); }
  bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
  bool operator==(const NxVec3& o) const { return x == o.x && y == o.y && z == o.z; }
};

// Unit quaternion (x, y, z vector part, w scalar part).
struct NxQuat {
  NxReal x = 0, y = 0, z = 0, w = 1;
  NxQuat() = default;
  constexpr NxQuat(NxReal ax, NxReal ay, NxReal az, NxReal aw) : x(ax), y(ay), z(az), w(aw) {}
  bool isFinite() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w);
  }
};

// Row-major 3x3 rotation: m[row][column]; a vector v maps to m * v.
struct NxMat33 {
  NxReal m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  NxVec3 operator*(const NxVec3& v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
  }
  NxVec3 getColumn(int c) const { return {m[0][c], m[1][c], m[2][c]}; }
  void setColumn(int c, const NxVec3& v) {
    m[0][c] = v.x;
    m[1][c] = v.y;
    m[2][c] = v.z;
  }
  bool isFinite() const {
    for (auto& row : m)
      for (NxReal v : row)
        if (!std::isfinite(v)) return false;
    return true;
  }
  void fromQuat(const NxQuat& q);
  NxQuat toQuat() const;
};

// Rigid transform: rotation M, then translation t.
struct NxMat34 {
  NxMat33 M;
  NxVec3 t;
  NxVec3 operator*(const NxVec3& v) const { return M * v + t; }
  bool isFinite() const { return M.isFinite() && t.isFinite(); }
};

struct NxBounds3 {
  NxVec3 min{FLT_MAX, FLT_MAX, FLT_MAX};
  NxVec3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
};

struct NxRay {
  NxVec3 orig;
  NxVec3 dir;  // unit length
};

struct NxSphere {
  NxVec3 center;
  NxReal radius = 0;
};

// A capsule as the segment between p0 and p1 swept by a sphere.
struct NxCapsule {
  NxVec3 p0, p1;
  NxReal radius = 0;
};

// ---- numbers shared with the engine -----------------------------------------------------------

enum NxSDKVersion : NxU32 { NX_PHYSICS_SDK_VERSION = 0x02080300 };

enum NxParameter {
  NX_SKIN_WIDTH = 1,
  NX_DEFAULT_SLEEP_LIN_VEL_SQUARED = 2,
  NX_DEFAULT_SLEEP_ANG_VEL_SQUARED = 3,
  NX_BOUNCE_THRESHOLD = 4,
  NX_MAX_ANGULAR_VELOCITY = 7,
  NX_CONTINUOUS_CD = 8,
  NX_CCD_EPSILON = 73,
  NX_IMPROVED_SPRING_SOLVER = 98,
  NX_PARAMS_NUM_VALUES = 100
};

// Codes of the output stream's error reports. The engine ignores NXE_DB_WARNING: the kit uses
// it for notes about approximations that are not errors of the caller.
enum NxErrorCode {
  NXE_NO_ERROR = 0,
  NXE_INVALID_PARAMETER = 1,
  NXE_INVALID_OPERATION = 2,
  NXE_OUT_OF_MEMORY = 3,
  NXE_INTERNAL_ERROR = 4,
  NXE_ASSERTION = 5,
  NXE_DB_INFO = 205,
  NXE_DB_WARNING = 206,
  NXE_DB_PRINT = 208
};

enum NxShapeType {
  NX_SHAPE_PLANE = 0,
  NX_SHAPE_SPHERE = 1,
  NX_SHAPE_BOX = 2,
  NX_SHAPE_CAPSULE = 3,
  NX_SHAPE_WHEEL = 4,
  NX_SHAPE_CONVEX = 5,
  NX_SHAPE_MESH = 6,
  NX_SHAPE_HEIGHTFIELD = 7
};

enum NxShapeFlag : NxU32 {
  NX_TRIGGER_ON_ENTER = 1,
  NX_TRIGGER_ON_LEAVE = 2,
  NX_TRIGGER_ON_STAY = 4,
  NX_TRIGGER_ENABLE = 7,
  NX_SF_DISABLE_RAYCASTING = 0x40,
  NX_SF_DYNAMIC_DYNAMIC_CCD = 0x2000
};

enum NxBodyFlag : NxU32 {
  NX_BF_DISABLE_GRAVITY = 1,
  NX_BF_FROZEN_POS_X = 2,
  NX_BF_FROZEN_POS_Y = 4,
  NX_BF_FROZEN_POS_Z = 8,
  NX_BF_FROZEN_ROT_X = 16,
  NX_BF_FROZEN_ROT_Y = 32,
  NX_BF_FROZEN_ROT_Z = 64,
  NX_BF_FROZEN = 0x7E,
  NX_BF_KINEMATIC = 128
};

enum NxForceMode {
  NX_FORCE = 0,
  NX_IMPULSE = 1,
  NX_VELOCITY_CHANGE = 2,
  NX_SMOOTH_IMPULSE = 3,
  NX_SMOOTH_VELOCITY_CHANGE = 4,
  NX_ACCELERATION = 5
};

enum NxContactPairFlag : NxU32 {
  NX_IGNORE_PAIR = 1,
  NX_NOTIFY_ON_START_TOUCH = 2,
  NX_NOTIFY_ON_END_TOUCH = 4,
  NX_NOTIFY_ON_TOUCH = 8
};

enum NxTriggerFlag : NxU32 { NX_STATUS_ENTER = 1, NX_STATUS_LEAVE = 2, NX_STATUS_STAY = 4 };

enum NxShapesType { NX_STATIC_SHAPES = 1, NX_DYNAMIC_SHAPES = 2, NX_ALL_SHAPES = 3 };

enum NxSweepFlags : NxU32 { NX_SF_STATICS = 1, NX_SF_DYNAMICS = 2, NX_SF_ALL_HITS = 8 };

enum NxMeshFlags : NxU32 {
  NX_MF_FLIPNORMALS = 1,
  NX_MF_16_BIT_INDICES = 2,
  NX_CF_COMPUTE_CONVEX = 4
};

enum NxMeshShapeFlag : NxU32 { NX_MESH_SMOOTH_SPHERE_COLLISIONS = 1 };

enum NxMaterialFlag : NxU32 { NX_MF_ANISOTROPIC = 1, NX_MF_DISABLE_FRICTION = 0x10 };

// Combine rules of two touching materials; of two different rules the higher number applies.
enum NxCombineMode { NX_CM_AVERAGE = 0, NX_CM_MIN = 1, NX_CM_MULTIPLY = 2, NX_CM_MAX = 3 };

enum NxJointType { NX_JOINT_REVOLUTE = 1, NX_JOINT_DISTANCE = 6 };
enum NxJointState { NX_JS_UNBOUND = 0, NX_JS_SIMULATING = 1, NX_JS_BROKEN = 2 };
enum NxRevoluteJointFlag : NxU32 {
  NX_RJF_LIMIT_ENABLED = 1,
  NX_RJF_MOTOR_ENABLED = 2,
  NX_RJF_SPRING_ENABLED = 4
};
enum NxDistanceJointFlag : NxU32 {
  NX_DJF_MAX_DISTANCE_ENABLED = 1,
  NX_DJF_MIN_DISTANCE_ENABLED = 2,
  NX_DJF_SPRING_ENABLED = 4
};

enum NxTimeStepMethod { NX_TIMESTEP_FIXED = 0, NX_TIMESTEP_VARIABLE = 1 };
enum NxSimulationStatus { NX_RIGID_BODY_FINISHED = 1 };

// Wake counter given by wakeUp() without an argument: seconds an actor stays awake at rest.
constexpr NxReal NX_SLEEP_INTERVAL = 0.4f;

// ---- engine-implemented interfaces ------------------------------------------------------------

// Memory for the kit: blocks 16-byte aligned.
class NxUserAllocator {
 public:
  virtual ~NxUserAllocator() = default;
  virtual void* mallocDEBUG(size_t size, const char* fileName, int line) = 0;
  virtual void* mallocDEBUG(size_t size, const char* fileName, int line, const char* className,
                            int type) = 0;
  virtual void* malloc(size_t size) = 0;
  virtual void* malloc(size_t size, int type) = 0;
  virtual void* realloc(void* memory, size_t size) = 0;
  virtual void free(void* memory) = 0;
  virtual void check() {}
};

enum NxAssertResponse { NX_AR_CONTINUE = 0, NX_AR_IGNORE = 1, NX_AR_BREAKPOINT = 2 };

// The kit's reports: errors with a code, failed internal checks, plain prints.
class NxUserOutputStream {
 public:
  virtual ~NxUserOutputStream() = default;
  virtual void reportError(NxErrorCode code, const char* message, const char* file, int line) = 0;
  virtual NxAssertResponse reportAssertViolation(const char* message, const char* file,
                                                 int line) = 0;
  virtual void print(const char* message) = 0;
};

// Byte stream that cooked meshes travel through; reads past the end leave the destination as
// it was.
class NxStream {
 public:
  virtual ~NxStream() = default;
  virtual NxU8 readByte() const = 0;
  virtual NxU16 readWord() const = 0;
  virtual NxU32 readDword() const = 0;
  virtual float readFloat() const = 0;
  virtual double readDouble() const = 0;
  virtual void readBuffer(void* buffer, NxU32 size) const = 0;
  virtual NxStream& storeByte(NxU8 b) = 0;
  virtual NxStream& storeWord(NxU16 w) = 0;
  virtual NxStream& storeDword(NxU32 d) = 0;
  virtual NxStream& storeFloat(NxReal f) = 0;
  virtual NxStream& storeDouble(double f) = 0;
  virtual NxStream& storeBuffer(const void* buffer, NxU32 size) = 0;
};

struct NxTriggerReport;
struct NxContactPair;

// Called inside fetchResults for each trigger pair event.
class NxUserTriggerReport {
 public:
  virtual ~NxUserTriggerReport() = default;
  virtual void onTrigger(NxShape& triggerShape, NxShape& otherShape, NxTriggerFlag status) = 0;
};

// Called inside fetchResults for each reported actor pair; events are NxContactPairFlag bits.
class NxUserContactReport {
 public:
  virtual ~NxUserContactReport() = default;
  virtual void onContactNotify(NxContactPair& pair, NxU32 events) = 0;
};

// Joint breaks (answer true: the kit releases the joint) and sleep notices.
class NxUserNotify {
 public:
  virtual ~NxUserNotify() = default;
  virtual bool onJointBreak(NxReal breakingImpulse, NxJoint& brokenJoint) = 0;
  virtual void onWake(NxActor** /*actors*/, NxU32 /*count*/) {}
  virtual void onSleep(NxActor** /*actors*/, NxU32 /*count*/) {}
};

struct NxRaycastHit {
  NxShape* shape = nullptr;
  NxVec3 worldImpact;
  NxVec3 worldNormal;
  NxU32 faceID = 0;  // triangle index in cooked order for meshes, else 0
  NxU32 internalFaceID = 0;
  NxReal distance = 0;
  NxReal u = 0, v = 0;  // impact = (1-u-v) * v0 + u * v1 + v * v2 of the hit triangle
  NxU16 materialIndex = 0;
};

// Answer true to receive further hits.
class NxUserRaycastReport {
 public:
  virtual ~NxUserRaycastReport() = default;
  virtual bool onHit(const NxRaycastHit& hit) = 0;
};

struct NxSweepQueryHit {
  NxReal t = 0;  // fraction of the motion, 0..1
  NxShape* hitShape = nullptr;
  NxShape* sweepShape = nullptr;
  void* userData = nullptr;
  NxU32 internalFaceID = 0;
  NxU32 faceID = 0;
  NxVec3 point;
  NxVec3 normal;
};

// One contact point of a reported pair; shapes are null once released.
struct NxContactPoint {
  NxShape* shapes[2] = {nullptr, nullptr};
  NxVec3 point;
  NxVec3 normal;  // points from actor 1 towards actor 0
  NxReal separation = 0;
};

struct NxContactPair {
  NxActor* actors[2] = {nullptr, nullptr};
  NxVec3 sumNormalForce;  // forces acting on actor 0, over the step
  NxVec3 sumFrictionForce;
  const NxContactPoint* points = nullptr;
  NxU32 pointCount = 0;
  bool isDeletedActor[2] = {false, false};
};
