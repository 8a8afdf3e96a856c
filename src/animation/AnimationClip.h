// AnimationClip (class 74): a named asset holding the keyframe curves of one animation —
// rotation, position and scale curves of transforms addressed by path, float curves of component
// properties — and its animation events. A compressed clip stores its rotation curves packed and
// expands them on reading, so nothing downstream decodes bits.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "animation/AnimationCurve.h"
#include "baseclasses/EditorExtension.h"
#include "baseclasses/PPtr.h"
#include "containers/LinkedList.h"
#include "core/STLAllocator.h"
#include "geometry/AABB.h"

class AnimationState;

// A reference to a script class asset, stored as "PPtr<MonoScript>" (this area sees no script
// classes; the binding resolves it).
struct ScriptClassReference {
  static constexpr bool kIsTransferReference = true;
  static const char* GetTypeString() { return "PPtr<MonoScript>"; }
  SInt32 GetInstanceID() const { return instanceID; }
  SInt32 GetInstanceIDForTransfer() const { return instanceID; }
  void SetInstanceIDFromTransfer(SInt32 id) { instanceID = id; }
  SInt32 instanceID = 0;
};

struct QuaternionCurve {
  std::string path;
  AnimationCurveQuat curve;
  int hash = 0;  // binding hash, computed on first use; not stored

  static const char* GetTypeString() { return "QuaternionCurve"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(curve, "curve");
    transfer.Transfer(path, "path");
  }
};

struct Vector3Curve {
  std::string path;
  AnimationCurveVec3 curve;
  int hash = 0;

  static const char* GetTypeString() { return "Vector3Curve"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(curve, "curve");
    transfer.Transfer(path, "path");
  }
};

struct FloatCurve {
  std::string path;
  std::string attribute;
  int classID = 0;
  ScriptClassReference script;
  AnimationCurve curve;
  int hash = 0;

  static const char* GetTypeString() { return "FloatCurve"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(curve, "curve");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(path, "path");
    transfer.TransferWithTypeString(classID, "classID", "int");
    transfer.Transfer(script, "script");
  }
};

struct AnimationEvent {
  float time = 0.0f;
  std::string functionName;
  std::string data;
  PPtr<Object> objectReferenceParameter;
  float floatParameter = 0.0f;
  int intParameter = 0;
  int messageOptions = 0;
  AnimationState* stateSender = nullptr;  // set only while the event is delivered

  static const char* GetTypeString() { return "AnimationEvent"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(time, "time");
    transfer.Transfer(functionName, "functionName");
    transfer.Transfer(data, "data");
    transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
    transfer.Transfer(floatParameter, "floatParameter");
    transfer.TransferWithTypeString(intParameter, "intParameter", "int");
    transfer.TransferWithTypeString(messageOptions, "messageOptions", "int");
  }
};

class AnimationClip : public NamedObject {
  DECLARE_OBJECT_CLASS(AnimationClip, NamedObject, 74)
 public:
  template <class T>
  using AnimationVector = std::vector<T, StlAllocator<T>>;
  typedef AnimationVector<QuaternionCurve> QuaternionCurves;
  typedef AnimationVector<Vector3Curve> Vector3Curves;
  typedef AnimationVector<FloatCurve> FloatCurves;
  typedef AnimationVector<AnimationEvent> Events;
  // Told when a clip is (re)loaded (the clip) or destroyed (null), with the clip's state list.
  typedef void ClipChangeHook(AnimationClip* clip, List<AnimationState>& users);

  AnimationClip(MemoryLabel label, ObjectCreationMode mode);
  ~AnimationClip() override;

  void AwakeFromLoad(int mode) override;

  // (start, end), cached; (0, 1) for a clip without curves and events; (0, 0) before the clip
  // was first loaded.
  std::pair<float, float> GetTimeRange();
  // The end of the time range, which scripts see as the clip's length.
  float GetLength() { return GetTimeRange().second; }

  static void SetChangeHook(ClipChangeHook* hook);

  QuaternionCurves& GetRotationCurves() { return m_RotationCurves; }
  Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
  Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
  FloatCurves& GetFloatCurves() { return m_FloatCurves; }
  Events& GetEvents() { return m_Events; }
  List<AnimationState>& GetUserList() { return m_UserList; }
  float GetSampleRate() const { return m_SampleRate; }
  void SetSampleRate(float rate) { m_SampleRate = rate; }
  bool GetCompressed() const { return m_Compressed; }
  void SetCompressed(bool compressed) { m_Compressed = compressed; }
  int GetWrapMode() const { return m_WrapMode; }
  void SetWrapMode(int wrapMode) { m_WrapMode = wrapMode; }
  const AABB& GetBounds() const { return m_Bounds; }
  void SetBounds(const AABB& bounds) { m_Bounds = bounds; }
  // Forgets the cached range; the next GetTimeRange computes it again.
  void ClearCachedRange();

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

 private:
  template <class TransferFunction>
  void TransferRotationCurves(TransferFunction& transfer);
  // Events are kept in time order (a stable sort of what a file holds), which the time range
  // and the event sweep rely on.
  void SortEvents();
  void ReportCorruptCompressedCurve(const std::string& path);
  void ReportNegativeKeyTimes();

  List<AnimationState> m_UserList;
  float m_SampleRate = 60.0f;
  bool m_Compressed = false;
  int m_WrapMode = 0;
  QuaternionCurves m_RotationCurves;
  Vector3Curves m_PositionCurves;
  Vector3Curves m_ScaleCurves;
  FloatCurves m_FloatCurves;
  Events m_Events;
  std::pair<float, float> m_CachedRange{0.0f, 0.0f};
  AABB m_Bounds;
};

// Defined with the passes (AnimationClip.cpp) so that this header stays light.
extern template void AnimationClip::Transfer(BinaryWriteTransfer&);
extern template void AnimationClip::Transfer(BinaryReadTransfer&);
extern template void AnimationClip::Transfer(ReferenceRemapTransfer&);
extern template void AnimationClip::Transfer(TypeTreeTransfer&);
