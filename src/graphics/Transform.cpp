/*
 * Keeps a tree of local positions, rotations and scales, works out world values by walking up the
 * fathers, and caches world matrices on demand. Setters store local values, refresh the scale type
 * when the scale changed, and then run a change walk that drops cached matrices down the subtree
 * and messages listening game objects. Marks on each transform let that walk pass over children
 * with nothing cached and nobody listening, so code that caches a matrix or links a child has to
 * set them. Links are resolved lazily and may be broken when loaded, hence the repair step and the
 * depth limits.
 */
#include "graphics/Transform.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>

#include "core/Logging.h"
#include "math/FloatMath.h"

IMPLEMENT_OBJECT_CLASS(Transform, false)

namespace {

// Chains of uncached transforms up to this length are cached in one request from the stack.
constexpr int kCachedChainLength = 31;

// A component too close to zero inverts to 0 instead of a huge or infinite value, so undoing the
// scale of a flattened axis yields 0 on that axis and the other axes stay usable.
float InverseSafe(float value) { return std::fabs(value) > kLengthTolerance ? 1.0f / value : 0.0f; }
Vector3f InverseSafe(const Vector3f& v) {
  return Vector3f(InverseSafe(v.x), InverseSafe(v.y), InverseSafe(v.z));
}

float ZeroIfNotFinite(float value) { return std::isfinite(value) ? value : 0.0f; }

// The transform a link names when it is live, without loading anything: links are peeked this
// way while objects are being destroyed.
Transform* PeekLiveTransform(LazyPPtr<Transform>& link) {
  // A resolved link is followed directly. Otherwise the id is looked up among live objects and the
  // class is checked before the cast, because a stored id may name an object that is not a
  // Transform.
  if (link.IsResolved()) return link.Resolve();
  Object* object = Object::LookupInstanceID(link.GetInstanceID());
  if (object == nullptr || !Object::IsDerivedFromClassID(*object, Transform::kClassID))
    return nullptr;
  return static_cast<Transform*>(object);
}

// Recursive walks down the children stop this deep, and a chain of fathers longer than this is
// cut on load: stored links may nest without end or form cycles.
constexpr int kMaxHierarchyDepth = 2000;
// One counter serves the change walk, the cache invalidation and the message broadcast, so a walk
// that a message handler starts inside another one adds to the same depth. It is a plain int, so
// these walks must not run on two threads at once.
int g_ChildWalkDepth = 0;

// The destructor restores the count on every way out, including the early returns taken when
// TooDeep is true.
struct ChildWalkScope {
  ChildWalkScope() { ++g_ChildWalkDepth; }
  ~ChildWalkScope() { --g_ChildWalkDepth; }
  bool TooDeep() const { return g_ChildWalkDepth > kMaxHierarchyDepth; }
};

// Counts nested FindRelativeTransform calls, including those that come back through
// FindTransformByPath: in "a//b" the rest after "a" is "/b", which starts a new search from the
// roots inside the first one.
int g_PathNesting = 0;

// Counts the cache-below marks set anywhere: a change walk that saw it move trusts no answer of
// a finished child.
UInt32 g_CacheMarks = 0;

struct PathNestingScope {
  PathNestingScope() { ++g_PathNesting; }
  ~PathNestingScope() { --g_PathNesting; }
  bool TooDeep() const { return g_PathNesting > Transform::kMaxPathNesting; }
};

}  // namespace

Transform::Transform(MemoryLabel label, ObjectCreationMode mode)
    : Korva::Component(label, mode),
      m_LocalScale(1.0f, 1.0f, 1.0f),
      m_CachedTransformType(kNoScaleTransform),
      m_HasCachedTransformMatrix(0),
      m_InternalTransformType(kNoScaleTransform),
      m_CacheBelow(0),
      m_QuietEpoch(0),
      m_Children(kMemTransform) {}

// Unlinks both sides: the father's list loses this entry, and children that still name this
// transform as father get a null link. A listed child whose father is another transform keeps its
// link.
Transform::~Transform() {
  if (Transform* father = PeekLiveTransform(m_Father)) {
    iterator it = father->FindChild(this);
    if (it != father->end()) father->m_Children.erase(it);
  }
  for (LazyPPtr<Transform>& link : m_Children) {
    Transform* child = PeekLiveTransform(link);
    if (child != nullptr && PeekLiveTransform(child->m_Father) == this) child->m_Father = nullptr;
  }
}

// ---------------------------------------------------------------------------------------------
// Object overrides

void Transform::Reset() {
  Super::Reset();
  m_LocalRotation = Quaternionf::Identity();
  m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
  m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
  RecalculateTransformType();
  SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged | kParentChanged);
}

void Transform::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  // The links are repaired before the invalidation and the change walk, since both go down
  // m_Children and would follow a stale or repeated entry.
  if (mode == kAwakeFromLoad || mode == kAwakeFromLoadThreaded) RepairLoadedHierarchy();
  InvalidateCachedMatrices();
  if (mode & 1) return;
  RecalculateTransformType();
  SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

// Works in three steps: cut a bad chain of fathers, make the remaining father list this transform,
// then prune the own children. Returns true and logs a single message if any step changed
// something, and returns false without logging otherwise.
bool Transform::RepairLoadedHierarchy() {
  // Fathers are only peeked: what is not live yet is checked when it loads, since the last
  // transform of a cycle to load finds it among live ones.
  bool cutFather = false;
  bool relisted = false;
  Transform* father = PeekLiveTransform(m_Father);
  if (father != nullptr) {
    int steps = 0;
    for (Transform* walk = father; walk != nullptr; walk = PeekLiveTransform(walk->m_Father)) {
      // Meeting this transform again proves a cycle through it. The step count ends the walk when
      // the cycle lies further up and does not contain this transform; it also cuts a straight
      // chain once the 2001st father is reached.
      if (walk == this || ++steps > kMaxHierarchyDepth) {
        cutFather = true;
        break;
      }
    }
  }
  if (cutFather) {
    // Has to run before m_Father is cleared, because it finds the list to erase from through
    // GetParent.
    RemoveFromParent();
    m_Father = nullptr;
    father = nullptr;
  }
  // The father lists this transform, compared by id so that no sibling is loaded here.
  if (father != nullptr) {
    bool listed = false;
    for (const LazyPPtr<Transform>& link : father->m_Children)
      listed |= link.GetInstanceID() == GetInstanceID();
    if (!listed) {
      father->m_Children.push_back(LazyPPtr<Transform>(this));
      NoteChildrenMayHaveChanged();
    }
    relisted = !listed;
  }

  int droppedChildren = 0;
  std::unordered_set<SInt32> listedChildren;
  for (size_t i = 0; i < m_Children.size();) {
    const SInt32 id = m_Children[i].GetInstanceID();
    Transform* child = m_Children[i].Resolve();
    // The tests run in this order so that an id is recorded only for a child that exists. With ids
    // 5, 7, 5 and both children naming this as father, the second 5 fails the insert, the list
    // becomes 5, 7 and droppedChildren is 1.
    if (child != nullptr && child != this && listedChildren.insert(id).second &&
        PeekLiveTransform(child->m_Father) == this) {
      ++i;
      continue;
    }
    // The index is not advanced after an erase, because the next entry has moved into this slot.
    m_Children.erase(m_Children.begin() + i);
    ++droppedChildren;
  }
  if (!cutFather && !relisted && droppedChildren == 0) return false;
  std::string text =
      std::string("The Transform of '") + GetName() + "' was stored with a broken hierarchy:";
  if (cutFather) text += " its chain of fathers was cyclic or too deep and is cut here;";
  if (relisted) text += " its father did not list it among its children;";
  if (droppedChildren != 0)
    text += " " + std::to_string(droppedChildren) +
            " children that are missing, not Transforms, listed twice or have another father "
            "were dropped;";
  // Each clause ends in a semicolon and at least one was added, given the early return above, so
  // this removes the trailing one.
  text.pop_back();
  LogError(text, GetInstanceID());
  return true;
}

void Transform::CheckConsistency() {
  Super::CheckConsistency();
  float* values[] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                     &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z, &m_LocalScale.x,
                     &m_LocalScale.y,    &m_LocalScale.z};
  // Infinities and NaNs become 0 before the rotation is normalised, so its length is computed from
  // finite numbers.
  for (float* value : values) *value = ZeroIfNotFinite(*value);
  m_LocalRotation = NormalizeSafe(m_LocalRotation);
  // A zeroed scale component must be reflected in the type like any other scale write.
  RecalculateTransformType();

  // The link is checked from both ends: a father that does not list this transform gets it
  // appended, and listed children that cannot be loaded or name another father are dropped with an
  // error.
  Transform* father = GetParent();
  if (father != nullptr && father->FindChild(this) == father->end()) {
    father->m_Children.push_back(LazyPPtr<Transform>(this));
    NoteChildrenMayHaveChanged();
  }

  for (size_t i = 0; i < m_Children.size();) {
    Transform* child = m_Children[i].Resolve();
    if (child == nullptr) {
      LogError("CheckConsistency: Transform child can't be loaded", GetInstanceID());
      m_Children.erase(m_Children.begin() + i);
    } else if (child->GetParent() != this) {
      LogError("CheckConsistency: Transform child has another parent", child->GetInstanceID());
      m_Children.erase(m_Children.begin() + i);
    } else {
      ++i;
    }
  }
}

UInt32 Transform::GetSupportedMessages() {
  Korva::GameObject* gameObject = GetGameObjectPtr();
  return gameObject != nullptr && gameObject->CanHandleMessage(kOnTransformChanged)
             ? static_cast<UInt32>(Korva::kSupportsTransformChanged)
             : 0u;
}

// ---------------------------------------------------------------------------------------------
// Types

void Transform::RecalculateTransformType() {
  // Examples: (1,1,1) has no scale, (2,2,2) is uniform, (1,2,3) is non-uniform, and (-2,-2,-2)
  // counts as non-uniform with the odd-negative bit. Matrix code picks its path by this type, so
  // every write to m_LocalScale must be followed by this call before matrices are built.
  const Vector3f& s = m_LocalScale;
  int type;
  if (std::fabs(s.x - s.y) < kScaleEpsilon && std::fabs(s.y - s.z) < kScaleEpsilon) {
    if (std::fabs(s.x - 1.0f) < kScaleEpsilon)
      type = kNoScaleTransform;
    else if (s.x > 0.0f)
      type = kUniformScaleTransform;
    else
      type = kNonUniformScaleTransform | kOddNegativeScaleTransform;
  } else {
    type = kNonUniformScaleTransform;
    // The bit only marks a candidate here: (-1,-1,1) sets it although two mirrored axes cancel
    // out. FinalizeTransformType settles it from the world scale, where the count of 2 is even and
    // the bit is cleared.
    if (s.x <= 0.0f || s.y <= 0.0f || s.z <= 0.0f) type |= kOddNegativeScaleTransform;
  }
  m_InternalTransformType = static_cast<UInt8>(type);
}

// An odd number of negative axes mirrors the result, an even number amounts to a rotation. The
// scale is computed from the whole chain of fathers without using the cache, which is why callers
// test the candidate bit first.
bool Transform::CheckOddNegativeScale() {
  Vector3f scale = GetWorldScaleLossy();
  int negatives = (scale.x < 0.0f) + (scale.y < 0.0f) + (scale.z < 0.0f);
  return (negatives & 1) != 0;
}

// Takes the type bits of a whole chain ORed together. They can hold uniform and non-uniform at
// once, for example a father at (2,2,2) over a child at (1,2,3); non-uniform then wins.
TransformType Transform::FinalizeTransformType(int bits) {
  if (bits & kNonUniformScaleTransform) bits &= ~kUniformScaleTransform;
  if ((bits & kOddNegativeScaleTransform) && !CheckOddNegativeScale())
    bits &= ~kOddNegativeScaleTransform;
  return static_cast<TransformType>(bits);
}

// ---------------------------------------------------------------------------------------------
// Local values

void Transform::SetLocalPosition(const Vector3f& position) {
  m_LocalPosition = position;
  SendTransformChanged(kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation) {
  SetLocalRotationRaw(NormalizeSafe(rotation));
}

// Stores the rotation as given. The caller has to pass a unit quaternion, since the length is not
// corrected and goes into every world value derived from it.
void Transform::SetLocalRotationRaw(const Quaternionf& rotation) {
  m_LocalRotation = rotation;
  SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalScale(const Vector3f& scale) {
  m_LocalScale = scale;
  // The type is refreshed before the message goes out, because a handler may ask for the matrix at
  // once and CalculateLocalMatrix trusts the type.
  RecalculateTransformType();
  SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation,
                            const Vector3f& scale) {
  m_LocalRotation = NormalizeSafe(rotation);
  m_LocalPosition = position;
  m_LocalScale = scale;
  RecalculateTransformType();
  SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees) {
  // k2PI stands for a full turn, so 180 degrees becomes k2PI / 2.
  const float toRadians = k2PI / 360.0f;
  SetLocalRotation(EulerToQuaternion(degrees * toRadians));
}

Vector3f Transform::GetLocalEulerAngles() {
  const float toDegrees = 360.0f / k2PI;
  // The stored rotation may come from SetLocalRotationRaw and not be of unit length, so it is
  // normalised before the conversion.
  return QuaternionToEuler(NormalizeSafe(m_LocalRotation)) * toDegrees;
}

// ---------------------------------------------------------------------------------------------
// World values

Vector3f Transform::GetPosition() {
  // Each father applies its scale, then its rotation, then its position. A local (1,0,0) under an
  // unrotated father at (5,0,0) with scale 2 gives 1 * 2 + 5 = 7 on x. The own rotation and scale
  // play no part, and the matrix cache is not read.
  Vector3f position = m_LocalPosition;
  for (Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    position = RotateVectorByQuaternion(a->m_LocalRotation, Scale(position, a->m_LocalScale)) +
               a->m_LocalPosition;
  return position;
}

Quaternionf Transform::GetRotation() {
  Quaternionf rotation = m_LocalRotation;
  // A father's rotation goes on the left, so the child's rotation is applied first and the root's
  // last.
  for (Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    rotation = a->m_LocalRotation * rotation;
  return rotation;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) {
  position = m_LocalPosition;
  rotation = m_LocalRotation;
  for (Transform* a = GetParent(); a != nullptr; a = a->GetParent()) {
    position = RotateVectorByQuaternion(a->m_LocalRotation, Scale(position, a->m_LocalScale)) +
               a->m_LocalPosition;
    rotation = a->m_LocalRotation * rotation;
  }
}

TransformType Transform::GetPositionAndRotationAndType(Vector3f& position, Quaternionf& rotation) {
  position = m_LocalPosition;
  rotation = m_LocalRotation;
  int bits = m_InternalTransformType;
  for (Transform* a = GetParent(); a != nullptr; a = a->GetParent()) {
    position = RotateVectorByQuaternion(a->m_LocalRotation, Scale(position, a->m_LocalScale)) +
               a->m_LocalPosition;
    rotation = a->m_LocalRotation * rotation;
    bits |= a->m_InternalTransformType;
  }
  return FinalizeTransformType(bits);
}

// Same steps as GetPosition, but starting at this transform, so its own scale and rotation act on
// the point. The point (0,0,0) gives the world position.
Vector3f Transform::TransformPoint(const Vector3f& point) {
  Vector3f v = point;
  for (Transform* t = this; t != nullptr; t = t->GetParent())
    v = RotateVectorByQuaternion(t->m_LocalRotation, Scale(v, t->m_LocalScale)) +
        t->m_LocalPosition;
  return v;
}

// Recurses to the root first and then undoes one level at a time on the way back: position,
// rotation, scale. Under a father at x 5 with scale 2, world x 7 becomes (7 - 5) / 2 = 1 in the
// father's space. The recursion has no depth limit and relies on the chain of fathers having an
// end.
Vector3f Transform::InverseTransformPoint(const Vector3f& point) {
  Transform* father = GetParent();
  Vector3f v = father != nullptr ? father->InverseTransformPoint(point) : point;
  v = RotateVectorByQuaternion(Inverse(m_LocalRotation), v - m_LocalPosition);
  if (m_InternalTransformType != kNoScaleTransform) v = Scale(v, InverseSafe(m_LocalScale));
  return v;
}

// Only the rotation is applied, so positions and scales along the chain do not change the result.
Vector3f Transform::TransformDirection(const Vector3f& direction) {
  return RotateVectorByQuaternion(GetRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) {
  return RotateVectorByQuaternion(Inverse(GetRotation()), direction);
}

// Builds the product from the root down, rotation then scale at each level. Under a non-uniformly
// scaled father a rotated child makes the result skewed, so it cannot be split into one rotation
// and one scale in general.
Matrix3x3f Transform::GetWorldRotationAndScale() {
  Matrix3x3f rotation;
  QuaternionToMatrix(m_LocalRotation, rotation);
  Transform* father = GetParent();
  Matrix3x3f result = father != nullptr ? father->GetWorldRotationAndScale() : rotation;
  if (father != nullptr) result *= rotation;
  Matrix3x3f scale;
  scale.SetScale(m_LocalScale);
  result *= scale;
  return result;
}

// Multiplying by the inverse world rotation leaves just the scale part. Skew from rotated children
// under non-uniform scale stays in the off-diagonal elements, which GetWorldScaleLossy discards.
Matrix3x3f Transform::GetWorldScale() {
  Matrix3x3f result;
  QuaternionToMatrix(Inverse(GetRotation()), result);
  result *= GetWorldRotationAndScale();
  return result;
}

Vector3f Transform::GetWorldScaleLossy() {
  Matrix3x3f scale = GetWorldScale();
  return Vector3f(scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2));
}

int Transform::GetDepth() {
  int depth = 0;
  for (Transform* a = GetParent(); a != nullptr; a = a->GetParent()) ++depth;
  return depth;
}

Transform& Transform::GetRoot() {
  Transform* root = this;
  while (Transform* father = root->GetParent()) root = father;
  return *root;
}

// A transform counts as a child of itself, since the walk starts at this.
bool Transform::IsChildOf(Transform& other) {
  for (Transform* t = this; t != nullptr; t = t->GetParent())
    if (t == &other) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// World setters

void Transform::StoreWorldPosition(const Vector3f& position) {
  Transform* father = GetParent();
  m_LocalPosition = father != nullptr ? father->InverseTransformPoint(position) : position;
}

// The world rotation is the father's times the local one, so the local value is the inverse of the
// father's times the wanted rotation. Like StoreWorldPosition it sends nothing and leaves the
// caches alone; the caller decides about the change message.
void Transform::StoreWorldRotation(const Quaternionf& rotation, bool normalize) {
  Transform* father = GetParent();
  Quaternionf local = father != nullptr ? Inverse(father->GetRotation()) * rotation : rotation;
  m_LocalRotation = normalize ? NormalizeSafe(local) : local;
}

void Transform::SetPosition(const Vector3f& position) {
  Transform* father = GetParent();
  SetLocalPosition(father != nullptr ? father->InverseTransformPoint(position) : position);
}

void Transform::SetPositionWithoutNotification(const Vector3f& position) {
  StoreWorldPosition(position);
}

void Transform::SetRotation(const Quaternionf& rotation) {
  StoreWorldRotation(rotation, true);
  SendTransformChanged(kRotationChanged);
}

void Transform::SetRotationRaw(const Quaternionf& rotation) {
  StoreWorldRotation(rotation, false);
  SendTransformChanged(kRotationChanged);
}

// Both values are stored before the one message is sent, so a handler never sees the new position
// with the old rotation.
void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation) {
  StoreWorldPosition(position);
  StoreWorldRotation(rotation, true);
  SendTransformChanged(kPositionChanged | kRotationChanged);
}

// Matrices cached earlier keep their old values after this call, as nothing is invalidated; a
// change message has to follow before matrices are read. GetPosition and GetRotation see the new
// values at once.
void Transform::SetPositionAndRotationWithoutNotification(const Vector3f& position,
                                                          const Quaternionf& rotation) {
  StoreWorldPosition(position);
  StoreWorldRotation(rotation, true);
}

void Transform::SetPositionWithLocalOffset(const Vector3f& position, const Vector3f& localPoint) {
  SetPosition(position + TransformPoint(localPoint) - GetPosition());
}

void Transform::SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale) {
  // With the own scale at 1 the product below holds the fathers' part and the own rotation only,
  // so its inverse times the target leaves the local scale. With no rotations, a father scale of 2
  // and a target of 6 give 3. The rotation must already be final, and off-diagonal skew is
  // dropped.
  m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
  Matrix3x3f local = GetWorldRotationAndScale();
  local.Invert();
  local *= worldRotationAndScale;
  m_LocalScale = Vector3f(local.Get(0, 0), local.Get(1, 1), local.Get(2, 2));
  RecalculateTransformType();
  SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

// An axis of almost no length has no usable direction, so the call then does nothing and sends no
// message.
void Transform::RotateAroundLocal(const Vector3f& axis, float angle) {
  float squaredLength = SqrMagnitude(axis);
  if (squaredLength > kLengthTolerance)
    RotateAroundLocalAxis(axis / std::sqrt(squaredLength), angle);
}

void Transform::RotateAroundLocalAxis(const Vector3f& unitAxis, float angle) {
  // The turn is multiplied on the left, so the axis is read in the father's space. RotateAround
  // instead converts a world axis to the own space and multiplies on the right.
  m_LocalRotation = Normalize(AxisAngleToQuaternion(unitAxis, angle) * m_LocalRotation);
  SendTransformChanged(kRotationChanged);
}

void Transform::RotateAround(const Vector3f& worldAxis, float angle) {
  Vector3f axis = InverseTransformDirection(worldAxis);
  float squaredLength = SqrMagnitude(axis);
  if (squaredLength <= kLengthTolerance) return;
  m_LocalRotation =
      Normalize(m_LocalRotation * AxisAngleToQuaternion(axis / std::sqrt(squaredLength), angle));
  SendTransformChanged(kRotationChanged);
}

// ---------------------------------------------------------------------------------------------
// Matrices

TransformType Transform::CalculateLocalMatrix(Matrix4x4f& matrix) {
  if (m_InternalTransformType == kNoScaleTransform)
    matrix.SetTR(m_LocalPosition, m_LocalRotation);
  else
    matrix.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
  return static_cast<TransformType>(m_InternalTransformType);
}

// Multiplies local matrices upwards until it meets a father with a cached matrix or passes the
// root. Only this transform gets a cached result; the fathers passed on the way stay uncached.
TransformType Transform::UpdateCachedMatrixDeep() {
  if (m_HasCachedTransformMatrix) return static_cast<TransformType>(m_CachedTransformType);
  Matrix4x4f matrix, local, product;
  int bits = CalculateLocalMatrix(matrix);
  for (Transform* a = GetParent(); a != nullptr; a = a->GetParent()) {
    if (a->m_HasCachedTransformMatrix) {
      MultiplyAffineMatrices(a->m_CachedTransformMatrix, matrix, product);
      matrix = product;
      bits |= a->m_CachedTransformType;
      break;
    }
    bits |= a->CalculateLocalMatrix(local);
    MultiplyAffineMatrices(local, matrix, product);
    matrix = product;
  }
  m_CachedTransformMatrix = matrix;
  m_CachedTransformType = static_cast<UInt8>(FinalizeTransformType(bits));
  m_HasCachedTransformMatrix = 1;
  MarkCacheBelow();
  return static_cast<TransformType>(bits);
}

TransformType Transform::GetLocalToWorldMatrixAndType(Matrix4x4f& matrix) {
  if (!m_HasCachedTransformMatrix) {
    // Collects uncached transforms from this one upwards, stopping at a cached one, past the root
    // or at 31 entries. In an uncached chain of 40 the array holds the lowest 31, and the 32nd is
    // filled by UpdateCachedMatrixDeep, so the loop below has a cached matrix to start from.
    Transform* chain[kCachedChainLength];
    int count = 0;
    Transform* above = this;
    while (above != nullptr && !above->m_HasCachedTransformMatrix && count < kCachedChainLength) {
      chain[count++] = above;
      above = above->GetParent();
    }
    int bits = 0;
    if (above != nullptr && !above->m_HasCachedTransformMatrix)
      bits = above->UpdateCachedMatrixDeep();
    Matrix4x4f local;
    // Runs from the highest entry down, because each one multiplies the cached matrix of the
    // transform just above it.
    for (int i = count - 1; i >= 0; --i) {
      Transform& entry = *chain[i];
      bits |= entry.CalculateLocalMatrix(local);
      if (above != nullptr) {
        MultiplyAffineMatrices(above->m_CachedTransformMatrix, local,
                               entry.m_CachedTransformMatrix);
        bits |= above->m_CachedTransformType;
      } else {
        entry.m_CachedTransformMatrix = local;
      }
      entry.m_CachedTransformType = static_cast<UInt8>(entry.FinalizeTransformType(bits));
      entry.m_HasCachedTransformMatrix = 1;
      entry.MarkCacheBelow();
      above = &entry;
    }
  }
  matrix = m_CachedTransformMatrix;
  return static_cast<TransformType>(m_CachedTransformType);
}

Matrix4x4f Transform::GetLocalToWorldMatrix() {
  Matrix4x4f matrix;
  GetLocalToWorldMatrixAndType(matrix);
  return matrix;
}

// Built afresh on each call from inverted local parts: inverse scale, then the inverse of rotation
// and position, then the father's inverse on the right. An axis scaled to zero gives zeros through
// InverseSafe, where inverting the whole matrix would have no solution.
Matrix4x4f Transform::GetWorldToLocalMatrix() {
  Matrix4x4f matrix, product;
  matrix.SetTRInverse(m_LocalPosition, m_LocalRotation);
  if (m_InternalTransformType != kNoScaleTransform) {
    Matrix4x4f inverseScale;
    inverseScale.SetScale(InverseSafe(m_LocalScale));
    MultiplyAffineMatrices(inverseScale, matrix, product);
    matrix = product;
  }
  if (Transform* father = GetParent()) {
    MultiplyAffineMatrices(matrix, father->GetWorldToLocalMatrix(), product);
    matrix = product;
  }
  return matrix;
}

// Only the axes are free of scale. The position still includes the effect of the fathers' scales,
// as GetPositionAndRotation applies them.
Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() {
  Vector3f position;
  Quaternionf rotation;
  GetPositionAndRotation(position, rotation);
  Matrix4x4f matrix;
  matrix.SetTR(position, rotation);
  return matrix;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() {
  Vector3f position;
  Quaternionf rotation;
  GetPositionAndRotation(position, rotation);
  Matrix4x4f matrix;
  matrix.SetTRInverse(position, rotation);
  return matrix;
}

TransformType Transform::GetWorldScaleMatrix(Matrix4x4f& matrix) {
  Matrix4x4f world;
  TransformType type = GetLocalToWorldMatrixAndType(world);
  if (type & (kUniformScaleTransform | kNonUniformScaleTransform)) {
    MultiplyAffineMatrices(GetWorldToLocalMatrixNoScale(), world, matrix);
    // Both matrices share the same world position, so the translation should cancel out; writing
    // zero removes what rounding leaves.
    matrix.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
  } else {
    matrix.SetIdentity();
  }
  return type;
}

TransformType Transform::CalculateTransformMatrixAndScale(Matrix4x4f& matrix,
                                                          Matrix4x4f& scaleMatrix,
                                                          float& uniformScale) {
  uniformScale = m_LocalScale.x;
  int bits = CalculateLocalMatrix(matrix);
  Matrix4x4f local, product;
  for (Transform* a = GetParent(); a != nullptr; a = a->GetParent()) {
    uniformScale *= a->m_LocalScale.x;
    bits |= a->CalculateLocalMatrix(local);
    MultiplyAffineMatrices(local, matrix, product);
    matrix = product;
  }
  // Two outcomes: without non-uniform scale, matrix keeps the scale, scaleMatrix is identity and
  // uniformScale is the product along the chain, such as 2 * 3 = 6. Otherwise matrix has position
  // and rotation only, scaleMatrix carries the scale and uniformScale is 1.
  if (bits & kNonUniformScaleTransform) {
    bits &= ~kUniformScaleTransform;
    if ((bits & kOddNegativeScaleTransform) && !CheckOddNegativeScale())
      bits &= ~kOddNegativeScaleTransform;
    MultiplyAffineMatrices(GetWorldToLocalMatrixNoScale(), matrix, scaleMatrix);
    scaleMatrix.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    matrix = GetLocalToWorldMatrixNoScale();
    uniformScale = 1.0f;
  } else {
    scaleMatrix.SetIdentity();
  }
  return static_cast<TransformType>(bits);
}

// ---------------------------------------------------------------------------------------------
// Hierarchy

bool Transform::SetParent(Transform* newParent, int flags) {
  Korva::GameObject* gameObject = GetGameObjectPtr();
  if (gameObject != nullptr && gameObject->IsDestroying()) return false;
  if (newParent != nullptr) {
    Korva::GameObject* parentObject = newParent->GetGameObjectPtr();
    if (parentObject != nullptr && parentObject->IsDestroying()) return false;
  }
  // The walk starts at newParent itself, so it refuses both a transform as its own father and a
  // move below one of its descendants, either of which would close a cycle.
  for (Transform* walk = newParent; walk != nullptr; walk = walk->GetParent())
    if (walk == this) return false;

  // The world values depend on the current father, so they are read before any link changes.
  Vector3f worldPosition;
  Quaternionf worldRotation;
  GetPositionAndRotation(worldPosition, worldRotation);
  Matrix3x3f worldRotationAndScale = GetWorldRotationAndScale();

  // The old father's list is updated while m_Father still names it. Setting the same father again
  // is therefore legal and moves this transform to the end of the list.
  RemoveFromParent();
  if (newParent != nullptr) newParent->m_Children.push_back(LazyPPtr<Transform>(this));
  m_Father = newParent;
  NoteChildrenMayHaveChanged();

  if (flags & kWorldPositionStays) {
    // The rotation comes before the scale because SetWorldRotationAndScale builds on the rotation
    // already stored. Each of these setters sends its own message, and the change of father is
    // reported last.
    SetRotation(worldRotation);
    SetPosition(worldPosition);
    SetWorldRotationAndScale(worldRotationAndScale);
    SendTransformChanged(kParentChanged);
  } else {
    SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged | kParentChanged);
  }
  // Handlers of the messages above may have cached matrices in the meantime; this drops them
  // without sending anything more.
  InvalidateCachedMatrices();
  return true;
}

// Edits only the father's list. m_Father keeps its old value, so the caller has to overwrite it
// afterwards.
void Transform::RemoveFromParent() {
  Transform* father = GetParent();
  if (father == nullptr) return;
  TransformList& siblings = father->m_Children;
  // Objects are mostly destroyed in reverse order of creation: the last child goes first.
  if (!siblings.empty() && siblings.back().Resolve() == this) {
    siblings.pop_back();
    return;
  }
  iterator it = father->FindChild(this);
  if (it != siblings.end()) siblings.erase(it);
}

Transform::iterator Transform::FindChild(const Transform* child) {
  for (iterator it = m_Children.begin(); it != m_Children.end(); ++it)
    if (it->Resolve() == child) return it;
  return m_Children.end();
}

void Transform::DetachChildren() {
  size_t i = 0;
  // A successful SetParent removes the child from this list, so index i then already names the
  // next one.
  while (i < m_Children.size()) {
    size_t before = m_Children.size();
    if (Transform* child = m_Children[i].Resolve()) child->SetParent(nullptr, kWorldPositionStays);
    // A child that cannot be loaded or whose move is refused stays; the next one is tried.
    if (m_Children.size() == before) ++i;
  }
}

void Transform::SendTransformChanged(int mask) { WalkTransformChanged(mask); }

// Returns two flags for the father: whether a cached matrix remains in this subtree, and whether
// nobody in it listens. Both are also stored here as m_CacheBelow and m_QuietEpoch, so that later
// walks can judge the subtree without entering it.
int Transform::WalkTransformChanged(int mask) {
  ChildWalkScope scope;
  // Cleared before the message is sent, so a handler that asks for the matrix gets one built from
  // the new values.
  m_HasCachedTransformMatrix = 0;
  if (scope.TooDeep()) {
    // Cut here: the marks stay as they are, and so does what they tell the father.
    return (m_CacheBelow ? kWalkCacheBelow : 0) |
           (m_QuietEpoch == Korva::GetTransformListenerEpoch() ? kWalkQuiet : 0);
  }
  // Both counters are sampled before any handler can run; comparing them after the children's loop
  // shows whether something changed on the way.
  const UInt32 epoch = Korva::GetTransformListenerEpoch();
  const UInt32 marks = g_CacheMarks;
  bool quiet = true;
  if (Korva::GameObject* gameObject = GetGameObjectPtr()) {
    // The value kSupportsAllMessages is not taken literally here: the real mask is calculated
    // instead, so that a game object without a listener can still count as quiet.
    UInt32 supported = gameObject->GetSupportedMessages();
    if (supported == Korva::kSupportsAllMessages)
      supported = gameObject->CalculateSupportedMessages();
    if (supported & Korva::kSupportsTransformChanged) {
      quiet = false;
      MessageData data = MessageData::Int(mask);
      gameObject->SendMessage(kOnTransformChanged, data);
    }
  }
  // Turning or scaling a father also moves its children, so a mask of kRotationChanged reaches
  // them as kRotationChanged | kPositionChanged.
  int childMask = mask | kPositionChanged;
  int below = 0;
  // The loop uses an index and reads the size each time, since a handler may add or remove
  // children and would invalidate an iterator.
  for (size_t i = 0; i < m_Children.size(); ++i) {
    Transform* child = m_Children[i].Resolve();
    if (child == nullptr) continue;
    // A child that needs no walk is not entered and counts as quiet with nothing cached below.
    int result = child->SubtreeNeedsWalk() ? child->WalkTransformChanged(childMask) : kWalkQuiet;
    below |= result & kWalkCacheBelow;
    quiet &= (result & kWalkQuiet) != 0;
  }
  // When anything was cached, listened to or relinked on the way (a handler may have done it
  // anywhere), the children's marks are read again instead of trusting the answers.
  if (g_CacheMarks != marks || Korva::GetTransformListenerEpoch() != epoch) {
    below = 0;
    for (LazyPPtr<Transform>& link : m_Children) {
      if (Transform* child = link.Resolve()) {
        if (child->m_CacheBelow) below = kWalkCacheBelow;
        quiet &= child->m_QuietEpoch == epoch;
      }
    }
    // If the epoch moved during the walk, the subtree is not recorded as quiet, even when no
    // listener was met.
    quiet &= Korva::GetTransformListenerEpoch() == epoch;
  }
  // A handler may have cached this transform itself: its own mark was set all along.
  if (m_HasCachedTransformMatrix) below = kWalkCacheBelow;
  m_CacheBelow = below != 0;
  m_QuietEpoch = quiet ? epoch : 0;
  return below | (quiet ? kWalkQuiet : 0);
}

// Clears matrices without sending messages, entering only children marked as having a cache below.
// At the depth limit a mark is left set and passed back up, so the fathers still know that
// something may be cached there.
void Transform::InvalidateCachedMatrices() {
  ChildWalkScope scope;
  m_HasCachedTransformMatrix = 0;
  if (scope.TooDeep()) return;
  UInt8 cacheBelow = 0;
  for (LazyPPtr<Transform>& link : m_Children) {
    Transform* child = link.Resolve();
    if (child == nullptr || !child->m_CacheBelow) continue;
    child->InvalidateCachedMatrices();
    cacheBelow |= child->m_CacheBelow;
  }
  m_CacheBelow = cacheBelow;
}

// Makes a new cache findable for later walks from above. g_CacheMarks goes up only when this
// transform was unmarked, which tells a change walk in progress that answers it has already
// collected may be out of date.
void Transform::MarkCacheBelow() {
  if (m_CacheBelow) return;
  ++g_CacheMarks;
  // Stops at the first father already marked, so a cycle of stored links ends too.
  for (Transform* t = this; t != nullptr && !t->m_CacheBelow; t = PeekLiveTransform(t->m_Father))
    t->m_CacheBelow = 1;
}

// Called after a child has been added to a list, once its m_Father names the new father, because
// MarkCacheBelow climbs that link. Marks recorded before the new link say nothing about the added
// subtree.
void Transform::NoteChildrenMayHaveChanged() {
  Korva::NoteTransformListenersMayHaveChanged();
  MarkCacheBelow();
}

// The own game object receives the message before the children, which follow in list order. Levels
// beyond the depth limit get nothing.
void Transform::SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data) {
  ChildWalkScope scope;
  if (scope.TooDeep()) return;
  if (Korva::GameObject* gameObject = GetGameObjectPtr()) gameObject->SendMessage(message, data);
  for (size_t i = 0; i < m_Children.size(); ++i)
    if (Transform* child = m_Children[i].Resolve()) child->SendMessageToHierarchy(message, data);
}

// ---------------------------------------------------------------------------------------------
// Path look-ups

Transform* Transform::FindRelativeTransform(const char* path) {
  // The scope counts every segment, as each one is a nested call. "../Arm/Hand" goes to the
  // father, then to its child "Arm", then to "Hand"; a path with more segments than the limit
  // yields null.
  PathNestingScope scope;
  if (scope.TooDeep()) return nullptr;
  if (path[0] == '/') return FindTransformByPath(path);
  if (path[0] == '.' && path[1] == '.') {
    if (path[2] == '/') {
      Transform* father = GetParent();
      return father != nullptr ? father->FindRelativeTransform(path + 3) : nullptr;
    }
    if (path[2] == '\0') return GetParent();
  }
  // The length and the bytes must both match, so the segment "Arm" does not find a child named
  // "Arms".
  const char* slash = std::strchr(path, '/');
  size_t length = slash != nullptr ? static_cast<size_t>(slash - path) : std::strlen(path);
  for (size_t i = 0; i < m_Children.size(); ++i) {
    Transform* child = m_Children[i].Resolve();
    if (child == nullptr) continue;
    const char* name = child->GetName();
    if (std::strlen(name) != length || std::memcmp(name, path, length) != 0) continue;
    // The first child of that name decides; its namesakes are not tried.
    return slash == nullptr ? child : child->FindRelativeTransform(slash + 1);
  }
  return nullptr;
}

Transform* FindTransformInRootGameObject(const char* path, Korva::GameObject& gameObject,
                                         bool rootOnly) {
  const char* name = gameObject.GetName();
  size_t length = std::strlen(name);
  // The whole object name is compared as a prefix, so a name may itself contain a slash: an object
  // named "A/B" matches "A/B/C" and leaves "C" to search for among its children.
  if (std::strncmp(path, name, length) != 0) return nullptr;
  const char* rest = path + length;
  // The name must be a whole segment: "Fo" does not start the path "Foo".
  if (*rest != '\0' && *rest != '/') return nullptr;
  if (*rest == '/') ++rest;
  Transform* transform =
      static_cast<Transform*>(gameObject.QueryComponentExact(Transform::kClassID));
  if (transform == nullptr) return nullptr;
  if (rootOnly && transform->GetParent() != nullptr) return nullptr;
  if (*rest == '\0') return transform;
  Transform* found = transform->FindRelativeTransform(rest);
  // An inactive result counts as not found, which lets FindTransformByPath go on to the next
  // object.
  return found != nullptr && found->IsActive() ? found : nullptr;
}

// A leading slash limits the search to objects without a father; without it the path may start at
// any listed object. A path of just "/" finds nothing.
Transform* FindTransformByPath(const char* path) {
  bool rootOnly = path[0] == '/';
  if (rootOnly) ++path;
  if (*path == '\0') return nullptr;
  // Only an object whose name's first segment is the path's can start it; the tagged objects
  // come first, each half in its list's order, as a walk of the two lists would meet them.
  Korva::ActiveGameObjectLists& lists = Korva::GetActiveGameObjectLists();
  const std::string_view firstSegment = Korva::FirstNameSegment(path);
  for (bool tagged : {true, false}) {
    List<Korva::GameObject>* named = lists.Named(tagged, firstSegment);
    if (named == nullptr) continue;
    for (auto it = named->begin(); it != named->end(); ++it) {
      // An object that matches the start but not the rest does not end the search, unlike in
      // FindRelativeTransform, where the first child with the name decides.
      if (Transform* found = FindTransformInRootGameObject(path, **it, rootOnly)) return found;
    }
  }
  return nullptr;
}
