/*
 * Saves and loads an animation clip and works out the time span it covers. One templated pass
 * serves writing, reading, reference remapping and type trees, and leaves the rotation curves to a
 * helper that packs them on writing and expands them on reading. The pass does not touch the
 * cached range, so AwakeFromLoad has to follow a read: it drops the old range and then tells the
 * change hook. GetTimeRange computes the range on the first request after that and keeps it. The
 * curve and event getters hand out mutable references without clearing it, so an edit through them
 * needs ClearCachedRange before new times show.
 */
#include "animation/AnimationClip.h"

#include <algorithm>

#include "animation/CompressedAnimationCurve.h"
#include "core/Logging.h"
#include "serialize/BinaryReadTransfer.h"
#include "serialize/BinaryWriteTransfer.h"
#include "serialize/ReferenceRemapTransfer.h"
#include "serialize/TypeTreeTransfer.h"

IMPLEMENT_OBJECT_CLASS(AnimationClip, false)

namespace {

constexpr float kInfinity = __builtin_inff();
// Compressed times cannot be negative: a curve starting before this is shifted when written.
constexpr float kNegativeTimeThreshold = -0.00001f;

// One hook shared by all clips; setting another replaces it, and null means nobody is told.
AnimationClip::ClipChangeHook* g_ChangeHook = nullptr;

typedef std::vector<CompressedAnimationCurve> CompressedCurves;

// A curve without keys reports (+inf, -inf), which changes neither bound. Ranges (0.5, 2) and (-1,
// 1) together give (-1, 2).
template <class Curves>
void WidenRange(std::pair<float, float>& range, Curves& curves) {
  for (auto& record : curves) {
    const std::pair<float, float> curveRange = record.curve.GetRange();
    range.first = std::min(curveRange.first, range.first);
    range.second = std::max(curveRange.second, range.second);
  }
}

}  // namespace

// The label goes to the base class only; the curve and event arrays are charged to kMemAnimation
// whatever label the clip was created with.
AnimationClip::AnimationClip(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode),
      m_RotationCurves(StlAllocator<QuaternionCurve>(kMemAnimation)),
      m_PositionCurves(StlAllocator<Vector3Curve>(kMemAnimation)),
      m_ScaleCurves(StlAllocator<Vector3Curve>(kMemAnimation)),
      m_FloatCurves(StlAllocator<FloatCurve>(kMemAnimation)),
      m_Events(StlAllocator<AnimationEvent>(kMemAnimation)) {}

AnimationClip::~AnimationClip() {
  // The hook gets null because the clip is already being destroyed. Its state list is still usable
  // here, since members are destroyed only after this body ends.
  if (g_ChangeHook != nullptr) g_ChangeHook(nullptr, m_UserList);
}

void AnimationClip::SetChangeHook(ClipChangeHook* hook) { g_ChangeHook = hook; }

// The inverted infinite range marks "not computed" and is also the neutral start for widening.
void AnimationClip::ClearCachedRange() { m_CachedRange = {kInfinity, -kInfinity}; }

void AnimationClip::AwakeFromLoad(int) {
  // Cleared before the hook runs, so a hook that asks for the time range gets one computed from
  // the newly loaded curves.
  ClearCachedRange();
  if (g_ChangeHook != nullptr) g_ChangeHook(this, m_UserList);
}

std::pair<float, float> AnimationClip::GetTimeRange() {
  // One bound that differs from the cleared state is enough to count as cached.
  if (m_CachedRange.first != kInfinity || m_CachedRange.second != -kInfinity) return m_CachedRange;
  std::pair<float, float> range{kInfinity, -kInfinity};
  WidenRange(range, m_RotationCurves);
  WidenRange(range, m_PositionCurves);
  WidenRange(range, m_ScaleCurves);
  WidenRange(range, m_FloatCurves);
  // Reading only the first and last event is enough because the events are in time order.
  if (!m_Events.empty()) {
    range.first = std::min(m_Events.front().time, range.first);
    range.second = std::max(m_Events.back().time, range.second);
  }
  // The fallback is cached as well, so a clip with no keys and no events is not scanned again on
  // each call.
  if (range.first == kInfinity && range.second == -kInfinity) range = {0.0f, 1.0f};
  m_CachedRange = range;
  return range;
}

void AnimationClip::SortEvents() {
  auto earlier = [](const AnimationEvent& a, const AnimationEvent& b) {
    return EarlierTime(a.time, b.time);
  };
  // The check avoids moving events that are already in order. The stable sort keeps events with
  // equal times in their stored order.
  if (!std::is_sorted(m_Events.begin(), m_Events.end(), earlier))
    std::stable_sort(m_Events.begin(), m_Events.end(), earlier);
}

void AnimationClip::ReportCorruptCompressedCurve(const std::string& path) {
  LogError("Animation Clip " + m_Name + " has a damaged compressed rotation curve for '" + path +
               "'; the curve is left without keys.",
           GetInstanceID());
}

void AnimationClip::ReportNegativeKeyTimes() {
  LogInfo("Animation Clip " + m_Name +
              " contains negative time keys. This may cause your animation to look wrong, as "
              "negative time keys are not supported in compressed animation clips!",
          GetInstanceID());
}

// Each branch visits m_RotationCurves and then m_CompressedRotationCurves, with an empty or
// throwaway array for the unused one, so the field sequence is the same whether or not the clip is
// compressed. Adding or swapping a field in one branch alone would make writing and reading
// disagree.
template <class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer) {
  if constexpr (TransferFunction::IsTypeTreeTransfer()) {
    transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHideInEditorMask);
    CompressedCurves compressed;
    transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditorMask);
  } else if constexpr (TransferFunction::IsWriting()) {
    if (m_Compressed) {
      QuaternionCurves none{StlAllocator<QuaternionCurve>(kMemAnimation)};
      transfer.Transfer(none, "m_RotationCurves", kHideInEditorMask);
      CompressedCurves compressed(m_RotationCurves.size());
      bool reported = false;
      for (size_t i = 0; i < m_RotationCurves.size(); ++i) {
        compressed[i].FromQuaternionCurve(m_RotationCurves[i]);
        const AnimationCurveQuat& curve = m_RotationCurves[i].curve;
        // Only the first key is tested, as it is the earliest in a sorted curve. A first key at
        // -0.5 is reported, one at -0.000005 is within the tolerance, and the flag limits the
        // message to one per write.
        if (!reported && curve.GetKeyCount() > 0 && curve.GetKey(0).time < kNegativeTimeThreshold) {
          ReportNegativeKeyTimes();
          reported = true;
        }
      }
      transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditorMask);
    } else {
      transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHideInEditorMask);
      CompressedCurves none;
      transfer.Transfer(none, "m_CompressedRotationCurves", kHideInEditorMask);
    }
  } else if constexpr (TransferFunction::IsReading()) {
    // m_Compressed already holds the value just read from the same data, because Transfer reads it
    // before calling this method.
    if (m_Compressed) {
      QuaternionCurves ignored{StlAllocator<QuaternionCurve>(kMemAnimation)};
      transfer.Transfer(ignored, "m_RotationCurves", kHideInEditorMask);
      CompressedCurves compressed;
      transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditorMask);
      // Sized to match first, so each packed curve expands into the slot of the same index. A
      // curve that fails is reported and the loop goes on with the rest.
      m_RotationCurves.resize(compressed.size());
      for (size_t i = 0; i < compressed.size(); ++i)
        if (!compressed[i].ToQuaternionCurve(m_RotationCurves[i]))
          ReportCorruptCompressedCurve(compressed[i].m_Path);
    } else {
      transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHideInEditorMask);
      CompressedCurves ignored;
      transfer.Transfer(ignored, "m_CompressedRotationCurves", kHideInEditorMask);
    }
  } else {
    // Reference remapping: rotation curves hold no references; a compressed clip visits empty
    // temporaries in their place.
    if (m_Compressed) {
      QuaternionCurves none{StlAllocator<QuaternionCurve>(kMemAnimation)};
      transfer.Transfer(none, "m_RotationCurves", kHideInEditorMask);
    } else {
      transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHideInEditorMask);
    }
    CompressedCurves none;
    transfer.Transfer(none, "m_CompressedRotationCurves", kHideInEditorMask);
  }
}

template <class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.SetVersion(3);
  transfer.Transfer(m_Compressed, "m_Compressed", kNotEditableMask);
  // Pads after the single bool so that the curve data that follows starts on an aligned position.
  transfer.Align();
  TransferRotationCurves(transfer);
  transfer.Transfer(m_PositionCurves, "m_PositionCurves", kHideInEditorMask);
  transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kHideInEditorMask);
  transfer.Transfer(m_FloatCurves, "m_FloatCurves", kHideInEditorMask);
  transfer.Transfer(m_SampleRate, "m_SampleRate");
  transfer.TransferWithTypeString(m_WrapMode, "m_WrapMode", "int");
  transfer.Transfer(m_Bounds, "m_Bounds");
  transfer.Transfer(m_Events, "m_Events", kHideInEditorMask);
  if constexpr (TransferFunction::IsReading()) SortEvents();
}

// The template bodies are visible only here, and the header declares these four as extern. Another
// transfer type needs a line in both places.
template void AnimationClip::Transfer(BinaryWriteTransfer&);
template void AnimationClip::Transfer(BinaryReadTransfer&);
template void AnimationClip::Transfer(ReferenceRemapTransfer&);
template void AnimationClip::Transfer(TypeTreeTransfer&);
