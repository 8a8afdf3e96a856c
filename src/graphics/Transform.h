// Transform (class 4): a scene object's position, rotation and scale relative to its father, and
// the links of the scene hierarchy (father, ordered children). World values are computed on
// demand by walking the fathers; only the local-to-world matrix is cached, per transform.
#pragma once

#include "baseclasses/GameObject.h"
#include "containers/dynamic_array.h"
#include "math/Matrix3x3f.h"
#include "math/Matrix4x4f.h"
#include "math/Quaternionf.h"
#include "math/Vector3f.h"

// What kind of scale a matrix carries; one byte of bits.
enum TransformType : int {
  kNoScaleTransform = 1,           // scale (1, 1, 1) within 1e-4
  kUniformScaleTransform = 2,      // equal positive components, not 1
  kNonUniformScaleTransform = 4,   // differing components, or a uniform zero/negative scale
  kOddNegativeScaleTransform = 8,  // mirroring; only ever together with 4
};

// What changed, the int sent with "OnTransformChanged".
enum TransformChangeMask : int {
  kPositionChanged = 1,  // always added for the children of a changed transform
  kRotationChanged = 2,
  kScaleChanged = 8,  // scale setters send 11 (position, rotation and scale)
  kParentChanged = 32,
};

class Transform : public Korva::Component {
  DECLARE_OBJECT_CLASS(Transform, Korva::Component, 4)
 public:
  typedef dynamic_array<LazyPPtr<Transform>> TransformList;  // under the "Transform" label
  typedef TransformList::iterator iterator;

  // Flags of SetParent.
  enum { kWorldPositionStays = 1 };  // keep the world pose: the local values are recomputed

  // Scale components this close count as equal (float bits 0x38D1B717).
  static constexpr float kScaleEpsilon = 1e-4f;
  // Meta flags of the stored fields.
  static constexpr TransferMetaFlags kLocalValueMetaFlags = kEditableFieldMask;
  static constexpr TransferMetaFlags kFatherMetaFlags = 0x10001;
  // Nesting depth at which relative path look-ups give up.
  static constexpr int kMaxPathNesting = 2000;

  Transform(MemoryLabel label, ObjectCreationMode mode);
  // Frees the children list. Also leaves a live father's children and clears the father link of
  // live children, so that no dangling link survives a transform destroyed on its own.
  ~Transform() override;

  // Object overrides. A loaded transform repairs its links first (RepairLoadedHierarchy).
  void AwakeFromLoad(int mode) override;
  // Cuts a father link that leads back here or deeper than the hierarchy may nest, lists this
  // transform in its father's children, and drops children that are missing, not Transforms,
  // this transform itself, listed twice, or whose father is another. Logs once and answers true
  // when anything was repaired.
  bool RepairLoadedHierarchy();
  void CheckConsistency() override;
  void Reset() override;  // identity rotation, zero position, unit scale; notifies 43
  // 8 when some component of the scene object can handle "OnTransformChanged".
  UInt32 GetSupportedMessages() override;

  // Local values.
  const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
  const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
  const Vector3f& GetLocalScale() const { return m_LocalScale; }
  void SetLocalPosition(const Vector3f& position);
  void SetLocalRotation(const Quaternionf& rotation);     // normalised (identity when ~0)
  void SetLocalRotationRaw(const Quaternionf& rotation);  // stored as given
  void SetLocalScale(const Vector3f& scale);
  // Store a local value only, sending nothing (the animation sampler writes many channels and
  // tells the topmost animated transforms once); the scale recomputes the scale type.
  void SetLocalPositionWithoutNotification(const Vector3f& position) { m_LocalPosition = position; }
  void SetLocalRotationWithoutNotification(const Quaternionf& rotation) {
    m_LocalRotation = rotation;
  }
  void SetLocalScaleWithoutNotification(const Vector3f& scale) {
    m_LocalScale = scale;
    RecalculateTransformType();
  }
  void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
  void SetLocalEulerAngles(const Vector3f& degrees);
  Vector3f GetLocalEulerAngles();  // degrees

  // World values, computed by walking the fathers.
  Vector3f GetPosition();
  Quaternionf GetRotation();
  void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation);
  // Also the finalized OR of the internal types of this transform and its ancestors.
  TransformType GetPositionAndRotationAndType(Vector3f& position, Quaternionf& rotation);
  Vector3f TransformPoint(const Vector3f& point);
  Vector3f InverseTransformPoint(const Vector3f& point);
  Vector3f TransformDirection(const Vector3f& direction);  // rotation only
  Vector3f InverseTransformDirection(const Vector3f& direction);
  Matrix3x3f GetWorldRotationAndScale();
  Matrix3x3f GetWorldScale();     // the world rotation taken out of GetWorldRotationAndScale
  Vector3f GetWorldScaleLossy();  // the diagonal of GetWorldScale
  int GetDepth();                 // number of ancestors
  Transform& GetRoot();
  bool IsChildOf(Transform& other);  // other is this transform or one of its ancestors

  // World setters.
  void SetPosition(const Vector3f& position);
  // Stores the local position only: no cache invalidation, no message (physics write-back).
  void SetPositionWithoutNotification(const Vector3f& position);
  void SetRotation(const Quaternionf& rotation);     // normalised
  void SetRotationRaw(const Quaternionf& rotation);  // not normalised
  void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
  void SetPositionAndRotationWithoutNotification(const Vector3f& position,
                                                 const Quaternionf& rotation);
  void SetPositionWithLocalOffset(const Vector3f& position, const Vector3f& localPoint);
  // The local scale that gives this world rotation-and-scale (diagonal only); the rotation must
  // have been set first.
  void SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale);
  void RotateAroundLocal(const Vector3f& axis, float angle);  // radians; axis in father space
  void RotateAroundLocalAxis(const Vector3f& unitAxis, float angle);
  void RotateAround(const Vector3f& worldAxis, float angle);  // axis read in own space

  // Matrices.
  TransformType GetLocalToWorldMatrixAndType(Matrix4x4f& matrix);  // cached
  Matrix4x4f GetLocalToWorldMatrix();
  Matrix4x4f GetWorldToLocalMatrix();  // not cached
  Matrix4x4f GetLocalToWorldMatrixNoScale();
  Matrix4x4f GetWorldToLocalMatrixNoScale();
  // The world matrix with position and rotation taken out (identity without scale).
  TransformType GetWorldScaleMatrix(Matrix4x4f& matrix);
  // Not cached. With a non-uniform scale in the chain, matrix is the unscaled world matrix,
  // scaleMatrix the scale left over and uniformScale 1; otherwise matrix is the full world
  // matrix, scaleMatrix the identity and uniformScale the product of the x scales.
  TransformType CalculateTransformMatrixAndScale(Matrix4x4f& matrix, Matrix4x4f& scaleMatrix,
                                                 float& uniformScale);
  TransformType CalculateLocalMatrix(Matrix4x4f& matrix);  // returns the internal type
  TransformType GetInternalTransformType() const {
    return static_cast<TransformType>(m_InternalTransformType);
  }
  bool HasCachedMatrix() const { return m_HasCachedTransformMatrix != 0; }
  void RecalculateTransformType();
  // Drops bit 2 under bit 4 and keeps bit 8 only where the world scale really mirrors.
  TransformType FinalizeTransformType(int bits);

  // Hierarchy.
  Transform* GetParent() { return m_Father.Resolve(); }
  // Moves the transform to the end of newParent's children (null: a root). False, with nothing
  // changed, when either scene object is being destroyed or newParent is inside the subtree.
  bool SetParent(Transform* newParent, int flags = 0);
  // Leaves the father's children; the father link is left as it is and nothing is sent.
  void RemoveFromParent();
  void DetachFromFather() { RemoveFromParent(); }  // the earlier name, kept for its callers
  int GetChildrenCount() const { return static_cast<int>(m_Children.size()); }
  Transform& GetChild(int index) { return *m_Children[index].Resolve(); }
  iterator begin() { return m_Children.begin(); }
  iterator end() { return m_Children.end(); }
  iterator FindChild(const Transform* child);  // end() when absent
  // Script DetachChildren: every child becomes a root keeping its world pose.
  void DetachChildren();
  // The raw links, for code that assembles a hierarchy of objects not yet awoken (cloning):
  // nothing is checked, sent or invalidated.
  TransformList& GetChildrenInternal() {
    NoteChildrenMayHaveChanged();
    return m_Children;
  }
  void SetFatherInternal(Transform* father) {
    m_Father = father;
    NoteChildrenMayHaveChanged();
  }

  // A path of names below this transform: "a/b", "..", "../sibling", or "/Root/..." (absolute).
  Transform* FindRelativeTransform(const char* path);

  // Clears the cache, sends "OnTransformChanged" with the mask where listened to, and repeats
  // for the children with mask | 1.
  // Subtrees known to hold neither a cached matrix nor a scene object that may listen are
  // passed over: nothing there would change.
  void SendTransformChanged(int mask);
  void InvalidateCachedMatrices();  // the whole subtree, sending nothing
  // To this scene object, then depth first to every child's.
  void SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data);

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", kLocalValueMetaFlags);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", kLocalValueMetaFlags);
    transfer.Transfer(m_LocalScale, "m_LocalScale", kLocalValueMetaFlags);
    // A freshly read transform is consistent before anything else runs.
    RecalculateTransformType();
    if (!IsCloneTransfer(transfer)) {
      if (transfer.IsReading() || transfer.IsRemapPPtrTransfer()) NoteChildrenMayHaveChanged();
      transfer.Transfer(m_Children, "m_Children", kComponentLinkMetaFlags);
      transfer.Transfer(m_Father, "m_Father", kFatherMetaFlags);
    }
  }

 private:
  void StoreWorldPosition(const Vector3f& position);
  void StoreWorldRotation(const Quaternionf& rotation, bool normalize);
  TransformType UpdateCachedMatrixDeep();
  bool CheckOddNegativeScale();
  // Sets the cache-below mark here and on every father up to the first that has it.
  void MarkCacheBelow();
  // The change walk below SendTransformChanged; answers the marks the subtree ended with
  // (kWalkCacheBelow, kWalkQuiet), so that the father need not read them again.
  enum { kWalkCacheBelow = 1, kWalkQuiet = 2 };
  int WalkTransformChanged(int mask);
  // After a change of the links that skipped the walks: what is below is unknown again.
  void NoteChildrenMayHaveChanged();
  bool SubtreeNeedsWalk() const {
    return m_CacheBelow != 0 || m_QuietEpoch != Korva::GetTransformListenerEpoch();
  }

  Quaternionf m_LocalRotation;
  Vector3f m_LocalPosition;
  Vector3f m_LocalScale;
  Matrix4x4f m_CachedTransformMatrix;
  UInt8 m_CachedTransformType;
  UInt8 m_HasCachedTransformMatrix;
  UInt8 m_InternalTransformType;
  // 0 only while no transform of the subtree holds a cached matrix; every father of a transform
  // with the mark has it too.
  UInt8 m_CacheBelow;
  // The listener epoch at which a walk found no scene object in the subtree that may want
  // "OnTransformChanged"; 0 when it did, or before any walk.
  UInt32 m_QuietEpoch;
  TransformList m_Children;
  LazyPPtr<Transform> m_Father;
};

// The absolute look-up (script GameObject.Find): a leading '/' admits root transforms only; the
// active scene objects are tried in filing order, tagged ones first.
Transform* FindTransformByPath(const char* path);
// One step of it: the path must start with the scene object's name.
Transform* FindTransformInRootGameObject(const char* path, Korva::GameObject& gameObject,
                                         bool rootOnly);
