// The Animation component's binding rebuild and its sample step: layer weights, the fast blend
// over at most 32 active states, the generic blend, the additive pass, and sampling one clip
// straight onto a scene object.
#include <algorithm>
#include <vector>

#include "animation/Animation.h"
#include "animation/AnimationBinder.h"
#include "animation/AnimationClip.h"
#include "animation/AnimationState.h"
#include "graphics/Transform.h"

namespace {

constexpr int kSampledTransformClassID = 4;
// The test against this limit is strict, and the final-pose weight of 0.0001001 in
// AnimationState.cpp lies just above it, so a stopped state still passes for its one last sample.
// Raising the limit would drop that pose.
constexpr float kSmallestSampledWeight = 0.0001f;
constexpr float kBoolThreshold = 0.001f;
constexpr int kPhysicsChannel = 16;

// Answers 0 instead of a huge factor when the divisor is 0.0001 or less, so a sum with nothing in
// it cannot blow up the weights.
float InverseSafe(float x) { return x > 0.0001f ? 1.0f / x : 0.0f; }

// Zero in the record means the hash is not worked out yet. The first walk stores it in the clip's
// own curve record and later walks skip the string hashing, so code that changes a record's path,
// attribute or class must also set its hash back to 0.
template <class Record>
UInt32 CachedHash(Record& record, const std::string& attribute, int classID) {
  if (record.hash == 0) record.hash = static_cast<int>(CurveHash(record.path, attribute, classID));
  return static_cast<UInt32>(record.hash);
}

CurveID TransformCurveID(const std::string& path, const char* attribute, UInt32 hash) {
  CurveID id;
  id.path = path;
  id.classID = kSampledTransformClassID;
  id.attribute = attribute;
  id.hash = hash;
  return id;
}

// The hash covers path, attribute and class only. The script id travels beside it, so two ids that
// differ only in their script carry the same hash.
CurveID FloatCurveID(FloatCurve& record) {
  CurveID id;
  id.path = record.path;
  id.classID = record.classID;
  id.attribute = record.attribute;
  id.script = record.script.instanceID;
  id.hash = CachedHash(record, record.attribute, record.classID);
  return id;
}

// Every curve of a clip with its id, in the binding order: rotation, position, scale, float;
// stops when f answers false.
template <class F>
void ForEachClipCurve(AnimationClip& clip, F&& f) {
  // The curve is handed over untyped and the receiver casts it by bound kind: quaternion for
  // rotation, vector for position and scale, plain float for the rest. When f answers false the
  // function returns without touching the clip again, so f may answer false after the clip was
  // destroyed.
  for (QuaternionCurve& record : clip.GetRotationCurves())
    if (!f(TransformCurveID(record.path, "m_LocalRotation",
                            CachedHash(record, "m_LocalRotation", kSampledTransformClassID)),
           static_cast<void*>(&record.curve), record.curve.GetKeyCount()))
      return;
  for (Vector3Curve& record : clip.GetPositionCurves())
    if (!f(TransformCurveID(record.path, "m_LocalPosition",
                            CachedHash(record, "m_LocalPosition", kSampledTransformClassID)),
           static_cast<void*>(&record.curve), record.curve.GetKeyCount()))
      return;
  for (Vector3Curve& record : clip.GetScaleCurves())
    if (!f(TransformCurveID(record.path, "m_LocalScale",
                            CachedHash(record, "m_LocalScale", kSampledTransformClassID)),
           static_cast<void*>(&record.curve), record.curve.GetKeyCount()))
      return;
  for (FloatCurve& record : clip.GetFloatCurves())
    if (!f(FloatCurveID(record), static_cast<void*>(&record.curve), record.curve.GetKeyCount()))
      return;
}

bool IsTransformKind(UInt32 kind) {
  return kind == kBindTransformRotation || kind == kBindTransformPosition ||
         kind == kBindTransformScale;
}

bool IsMemberKind(UInt32 kind) { return kind == kBindFloat || kind == kBindFloatToBool; }

// A range test: the material kinds must stay contiguous between these two enumerators, with no
// other kind placed among them.
bool IsMaterialKind(UInt32 kind) {
  return kind >= kBindMaterialFloat && kind <= kBindMaterialScaleOffset;
}

// Script members go through the hook, and without a hook the value is dropped. Native members are
// written straight through the target pointer, so the pointer must still lie inside a living
// component.
void WriteMember(const BoundCurve& curve, float value) {
  const UInt32 kind = BoundKindOf(curve.kind);
  if (curve.scriptMember) {
    const AnimationBindingHooks& hooks = GetAnimationBindingHooks();
    if (hooks.writeScriptMember != nullptr)
      hooks.writeScriptMember(*static_cast<Korva::Component*>(curve.component), curve.target, kind,
                              value);
    return;
  }
  // A bool is animated as a float and is true once the value is more than 0.001 away from zero on
  // either side. Two states at weight 0.5 with values 1 and 0 blend to 0.5, which writes true.
  if (kind == kBindFloat)
    *static_cast<float*>(curve.target) = value;
  else
    *static_cast<UInt8*>(curve.target) = (value > kBoolThreshold || value < -kBoolThreshold);
}

void WriteMaterial(Korva::Component& renderer, int materialIndex, UInt32 kindWord, float value) {
  const AnimationBindingHooks& hooks = GetAnimationBindingHooks();
  if (hooks.materialCount == nullptr || hooks.setMaterialValue == nullptr) return;
  // The count is asked again on every write, because the index was stored at binding time and the
  // renderer may hold fewer materials by now.
  if (materialIndex < 0 || materialIndex >= hooks.materialCount(renderer)) return;
  hooks.setMaterialValue(renderer, materialIndex, kindWord, value);
}

// Uses rotation or vector according to the kind and ignores the other. The setters send no
// notification, so the caller must follow up with SendTransformChanged; this lets Sample write
// several channels of a transform and announce them once.
void WriteTransform(const BoundCurve& curve, const Quaternionf& rotation, const Vector3f& vector) {
  Transform& transform = *static_cast<Transform*>(curve.component);
  switch (curve.kind) {
    case kBindTransformRotation:
      // A weighted sum of quaternions is generally not of unit length, so it is normalised here
      // rather than in each blend pass.
      transform.SetLocalRotationWithoutNotification(NormalizeSafe(rotation));
      break;
    case kBindTransformPosition:
      transform.SetLocalPositionWithoutNotification(vector);
      break;
    case kBindTransformScale:
      transform.SetLocalScaleWithoutNotification(vector);
      break;
    default:
      break;
  }
}

// Scratch arrays of one sample: on the stack for up to 256 states (each array below 2000
// bytes), else on the heap.
struct WeightScratch {
  static constexpr int kInline = 256;
  explicit WeightScratch(size_t count) {
    if (count > static_cast<size_t>(kInline)) {
      // One block is cut into four runs of count entries: weights, sums, scales, groups. The
      // pointers lead into this object or its own vector, so a copied scratch would still point at
      // the source's memory.
      heap.resize(count * 4);
      weights = heap.data();
      sums = weights + count;
      scales = sums + count;
      groups = reinterpret_cast<int*>(scales + count);
    }
  }
  float inlineWeights[kInline], inlineSums[kInline], inlineScales[kInline];
  int inlineGroups[kInline];
  std::vector<float> heap;
  float* weights = inlineWeights;
  float* sums = inlineSums;
  float* scales = inlineScales;
  int* groups = inlineGroups;
  static_assert(sizeof(float) == sizeof(int), "the heap block holds both");
};

// Layer weighting over count states: contributing states take weight highest layer first, each
// layer passes on what it leaves, and the result is normalised to add up to 1.
template <class StateAt, class Contributes>
void CalculateWeights(int count, StateAt stateAt, Contributes contributes, WeightScratch& s) {
  // A group is a run of neighbouring contributing states on one layer. The states must therefore
  // arrive sorted by layer, which Sample ensures through SortStates; in an unsorted list one layer
  // would split into several groups and take its share more than once.
  int groupCount = 0;
  int lastLayer = 0;
  for (int i = 0; i < count; ++i) {
    if (!contributes(i)) {
      s.weights[i] = 0.0f;
      s.groups[i] = -1;
      continue;
    }
    const AnimationState& state = *stateAt(i);
    if (groupCount == 0 || state.GetLayer() != lastLayer) {
      s.sums[groupCount++] = 0.0f;
      lastLayer = state.GetLayer();
    }
    s.groups[i] = groupCount - 1;
    s.weights[i] = state.GetWeight();
    s.sums[groupCount - 1] += state.GetWeight();
  }
  float remaining = 1.0f;
  for (int g = 0; g < groupCount; ++g) {
    // A layer whose weights add up to more than 1 is scaled down to its share, while a lighter one
    // keeps its weights. With 0.3 on the upper layer and 1 and 1 below, the sums are 0.3 and 2,
    // the scales 1 and 0.7 / 2 = 0.35, and the results 0.3, 0.35 and 0.35.
    s.scales[g] = remaining * InverseSafe(std::max(s.sums[g], 1.0f));
    remaining = remaining - remaining * s.sums[g];
    // A sum above 1 makes the remainder negative. It is held at zero, so the layers below get
    // nothing instead of a negative weight.
    if (!(remaining > 0.0f)) remaining = 0.0f;
  }
  float total = 0.0f;
  for (int i = 0; i < count; ++i) {
    if (s.groups[i] < 0) continue;
    s.weights[i] *= s.scales[s.groups[i]];
    total += s.weights[i];
  }
  // Without this step a lone state at weight 0.4 would pull the pose toward zero values. Its total
  // of 0.4 is scaled up to 1, so it shows its full pose.
  const float inverse = InverseSafe(total);
  for (int i = 0; i < count; ++i) s.weights[i] *= inverse;
}

}  // namespace

// The blend passes; each tells the components whose members it wrote, and stops (false) when
// such a call destroyed this component or dropped its binding.
struct AnimationBlending {
  // The id and the number of bound curves are recorded here as the reference for StillBound, so
  // the object must be created after any rebinding and must not outlive one sample.
  explicit AnimationBlending(Animation& animation)
      : self(animation),
        id(animation.GetInstanceID()),
        boundCount(animation.m_BoundCurves.size()) {}

  // The id lookup comes first because self may already be destroyed; its members are read only
  // once the lookup has returned the same object.
  bool StillBound() const {
    return Object::LookupInstanceID(id) == &self && self.m_BoundCurves.size() == boundCount;
  }

  // A member write to another component tells the one written before that its values changed.
  bool NoteMemberWrite(Object* component) {
    // Consecutive writes to one component are gathered and it is told once, when a write to a
    // different component follows. FinishMemberWrites tells the last one, so a pass that runs to
    // its end must call it.
    if (component == lastWritten) return true;
    Object* previous = lastWritten;
    // The new component is noted before the call, since AwakeFromLoad can run code that destroys
    // the animation. After that only StillBound may decide whether to go on.
    lastWritten = component;
    if (previous == nullptr) return true;
    previous->AwakeFromLoad(0);
    return StillBound();
  }
  bool FinishMemberWrites() {
    Object* previous = lastWritten;
    lastWritten = nullptr;
    if (previous == nullptr) return true;
    previous->AwakeFromLoad(0);
    return StillBound();
  }

  // Combines the states for which weightOf answers a weight (negative: not taking part).
  template <class StateAt, class WeightOf>
  bool BlendCurve(size_t index, int count, StateAt stateAt, WeightOf weightOf) {
    // The index is shared by m_BoundCurves and the curve arrays of the states. weightOf must
    // answer a negative value for a state whose entry is null, because the source is used without
    // a check.
    BoundCurve& curve = self.m_BoundCurves[index];
    const UInt32 kind = BoundKindOf(curve.kind);
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 0.0f);
    Vector3f vector(0.0f, 0.0f, 0.0f);
    float value = 0.0f;
    bool any = false;
    for (int i = 0; i < count; ++i) {
      const float w = weightOf(i);
      if (w < 0.0f) continue;
      AnimationState& state = *stateAt(i);
      void* source = state.GetCurves()[index];
      const float time = state.GetWrappedTime();
      any = true;
      if (kind == kBindTransformRotation) {
        Quaternionf q = static_cast<AnimationCurveQuat*>(source)->EvaluateClampCached(time);
        // q and -q are the same rotation but cancel in a sum: half of (0,0,0,1) plus half of
        // (0,0,0,-1) gives zero. Each sample is flipped to the side of the running sum; the first
        // meets a zero sum and stays as it is.
        if (Dot(rotation, q) < 0.0f) q = -q;
        rotation = Quaternionf(rotation.x + q.x * w, rotation.y + q.y * w, rotation.z + q.z * w,
                               rotation.w + q.w * w);
      } else if (kind == kBindTransformPosition || kind == kBindTransformScale) {
        vector += static_cast<AnimationCurveVec3*>(source)->EvaluateClampCached(time) * w;
      } else {
        value += static_cast<AnimationCurve*>(source)->EvaluateClampCached(time) * w;
      }
    }
    // With no state taking part, the target keeps its present value instead of being overwritten
    // with zeros.
    if (!any) return true;
    if (IsTransformKind(kind)) {
      WriteTransform(curve, rotation, vector);
    } else if (IsMemberKind(kind)) {
      Object* component = curve.component;
      WriteMember(curve, value);
      return NoteMemberWrite(component);
    } else if (IsMaterialKind(kind)) {
      // For material curves the target field is no pointer but an index into m_MaterialTargets,
      // stored in pointer form.
      const MaterialTarget& target =
          self.m_MaterialTargets[static_cast<size_t>(reinterpret_cast<intptr_t>(curve.target))];
      WriteMaterial(*target.renderer, target.materialIndex, curve.kind, value);
    }
    return true;
  }

  // Uses the state masks made by RebuildActiveStates. Weights depend on which states have this
  // curve: an upper-layer state that lacks it takes nothing from the layers below.
  bool Optimized() {
    const int count = self.m_ActiveStateCount;
    AnimationState** states = self.m_ActiveStates;
    WeightScratch scratch(static_cast<size_t>(count));
    UInt32 weightsMask = 0;
    bool haveWeights = false;
    for (size_t i = 0; i < self.m_BoundCurves.size(); ++i) {
      const UInt32 mask = self.m_BoundCurves[i].stateMask;
      if (mask == 0) continue;
      // Neighbouring curves often share a mask, so the weights are worked out again only when it
      // changes.
      if (!haveWeights || mask != weightsMask) {
        CalculateWeights(
            count, [&](int s) { return states[s]; }, [&](int s) { return (mask & (1u << s)) != 0; },
            scratch);
        weightsMask = mask;
        haveWeights = true;
      }
      if (!BlendCurve(
              i, count, [&](int s) { return states[s]; },
              [&](int s) { return (mask & (1u << s)) != 0 ? scratch.weights[s] : -1.0f; }))
        return false;
    }
    return FinishMemberWrites();
  }

  // Does the work of Optimized without masks, so it has no limit on the number of states. The
  // price is that the conditions and weights are evaluated anew for every state on every curve.
  bool Generic() {
    Animation::States& states = self.m_States;
    const int count = static_cast<int>(states.size());
    WeightScratch scratch(states.size());
    for (size_t i = 0; i < self.m_BoundCurves.size(); ++i) {
      auto contributes = [&](int s) {
        const AnimationState& state = *states[static_cast<size_t>(s)];
        return state.GetClip() != nullptr && state.IsEnabled() &&
               state.GetWeight() > kSmallestSampledWeight && state.GetCurves() != nullptr &&
               state.GetCurves()[i] != nullptr && state.GetBlendMode() == 0;
      };
      auto stateAt = [&](int s) { return states[static_cast<size_t>(s)]; };
      CalculateWeights(count, stateAt, contributes, scratch);
      if (!BlendCurve(i, count, stateAt, [&](int s) {
            return contributes(s) && scratch.weights[s] > kSmallestSampledWeight
                       ? scratch.weights[s]
                       : -1.0f;
          }))
        return false;
    }
    return FinishMemberWrites();
  }

  // Runs after the blend because it adds to the values now on the transforms. It handles transform
  // curves only and writes without notification, so no StillBound check is needed within it.
  void Additive() {
    std::vector<AnimationState*> additive;
    for (AnimationState* state : self.m_States)
      if (state->GetBlendMode() == 1 && state->GetClip() != nullptr && state->IsEnabled() &&
          state->GetWeight() > kSmallestSampledWeight && state->GetCurves() != nullptr)
        additive.push_back(state);
    if (additive.empty()) return;
    for (size_t i = 0; i < self.m_BoundCurves.size(); ++i) {
      BoundCurve& curve = self.m_BoundCurves[i];
      if (!IsTransformKind(curve.kind)) continue;
      Transform& transform = *static_cast<Transform*>(curve.component);
      Quaternionf rotation = transform.GetLocalRotation();
      Vector3f vector = curve.kind == kBindTransformPosition ? transform.GetLocalPosition()
                                                             : transform.GetLocalScale();
      bool any = false;
      for (AnimationState* state : additive) {
        void* source = state->GetCurves()[i];
        if (source == nullptr) continue;
        // Additive weights are neither shared between layers nor normalised; each state adds its
        // own part, up to full strength.
        const float a = std::clamp(state->GetWeight(), 0.0f, 1.0f);
        const float time = state->GetWrappedTime();
        any = true;
        if (curve.kind == kBindTransformRotation) {
          AnimationCurveQuat& c = *static_cast<AnimationCurveQuat*>(source);
          // The first key is the reference pose, and only the difference from it is applied. Key 0
          // exists because RebuildBinding leaves curves with fewer than two keys out of the
          // arrays.
          const Quaternionf difference = Inverse(c.GetKey(0).value) * c.EvaluateClamp(time);
          rotation = rotation * Lerp(Quaternionf::Identity(), difference, a);
        } else {
          AnimationCurveVec3& c = *static_cast<AnimationCurveVec3*>(source);
          // With a first key of 1.0, a sampled value of 1.5 and a weight of 0.5, this adds 0.25.
          vector += (c.EvaluateClamp(time) - c.GetKey(0).value) * a;
        }
      }
      if (any) WriteTransform(curve, rotation, vector);
    }
  }

  Animation& self;
  SInt32 id;
  size_t boundCount;
  Object* lastWritten = nullptr;
};

// Works in two passes: the first collects the ids of all clips into one set, so equal curves share
// a slot, and the second enters each state's curves at those slots. The old arrays are sized for
// the old set, so each state gets a new one.
void Animation::RebuildBinding() {
  m_BoundCurves.clear();
  m_MaterialTargets.clear();
  m_AffectedTransforms.clear();
  m_AnimatedChannels = 0;
  Korva::GameObject* gameObject = GetGameObjectPtr();
  Transform* root =
      gameObject != nullptr
          ? static_cast<Transform*>(gameObject->QueryComponentExact(kSampledTransformClassID))
          : nullptr;
  if (root != nullptr) {
    CurveIDSet set(1024);
    for (AnimationState* state : m_States)
      if (AnimationClip* clip = state->GetClip())
        ForEachClipCurve(*clip, [&](const CurveID& id, void*, int) {
          set.Insert(id);
          return true;
        });
    GetAnimationBinder().BindCurves(set, *root, m_BoundCurves, m_MaterialTargets,
                                    m_AffectedTransforms, m_AnimatedChannels);
    for (AnimationState* state : m_States) {
      state->FreeCurveArray();
      state->AllocateCurveArray(set.Size());
      AnimationClip* clip = state->GetClip();
      if (clip == nullptr) continue;
      void** curves = state->GetCurves();
      ForEachClipCurve(*clip, [&](const CurveID& id, void* curve, int keyCount) {
        // A curve with fewer than two keys keeps its slot but not its source, so this state does
        // not drive it.
        if (keyCount < 2) return true;
        CurveID* found = set.Find(id);
        if (found == nullptr) return true;
        const BoundCurve& bound = m_BoundCurves[static_cast<size_t>(found->index)];
        // Mixing transforms limit transform curves only; member and material curves enter the
        // array whatever the mixing list says.
        if (IsTransformKind(bound.kind) &&
            !state->ShouldMixTransform(*static_cast<Transform*>(bound.component)))
          return true;
        curves[found->index] = curve;
        return true;
      });
    }
  }
  // Without a transform nothing is bound and nothing stays watched.
  WatchBoundComponents();
  // A count of zero makes RebuildActiveStates recompute the masks as soon as a state contributes.
  // The masks of the old binding belong to other slots.
  m_ActiveStateCount = 0;
  m_DirtyFlags &= ~kRebindDirtyMask;
}

// Collects the contributing blend-mode-0 states in list order and gives each curve a mask in which
// bit s stands for m_ActiveStates[s]. With sources only in states 0 and 2, the mask is 5. False
// sends Sample to the generic pass.
bool Animation::RebuildActiveStates() {
  int taken = 0;
  bool changed = false;
  for (AnimationState* state : m_States) {
    if (taken == kMaxActiveStates) return false;
    if (state->GetClip() == nullptr || !state->IsEnabled() ||
        !(state->GetWeight() > kSmallestSampledWeight) || state->GetBlendMode() != 0)
      continue;
    if (m_ActiveStates[taken] != state) changed = true;
    m_ActiveStates[taken++] = state;
  }
  // The masks depend on the chosen states and their order, not on their weights, so a fade alone
  // does not cause a recount.
  if (taken == m_ActiveStateCount && !changed) return true;
  m_ActiveStateCount = taken;
  for (size_t i = 0; i < m_BoundCurves.size(); ++i) {
    UInt32 mask = 0;
    for (int s = 0; s < taken; ++s) {
      void** curves = m_ActiveStates[s]->GetCurves();
      if (curves != nullptr && curves[i] != nullptr) mask |= 1u << s;
    }
    m_BoundCurves[i].stateMask = mask;
  }
  return true;
}

// The order matters: the binding is rebuilt first, then the states are sorted, then weights are
// computed from both. Transforms are written silently by the passes and announced at the end, when
// the pose is complete.
void Animation::Sample() {
  if (m_DirtyFlags & kRebindDirtyMask) RebuildBinding();
  if (m_DirtyFlags & kLayersDirtyMask) {
    SortStates();
    m_DirtyFlags &= ~kLayersDirtyMask;
    // Mask bits stand for positions in the active list, so a new order makes the old masks
    // useless.
    m_ActiveStateCount = 0;
  }
  if (m_BoundCurves.empty()) return;
  AnimationBlending blending(*this);
  bool bound = true;
  if (!RebuildActiveStates())
    bound = blending.Generic();
  else if (m_ActiveStateCount > 0)
    bound = blending.Optimized();
  // The component may be destroyed at this point, so nothing of it may be read after a false
  // result.
  if (!bound) return;
  blending.Additive();
  const int mask = m_AnimatedChannels | (m_AnimatePhysics ? kPhysicsChannel : 0);
  // A message handler may drop the binding: the list is re-read on every step.
  for (size_t i = 0; i < m_AffectedTransforms.size(); ++i)
    m_AffectedTransforms[i]->SendTransformChanged(mask);
}

// Works without an Animation component, states or weights: each curve is bound, evaluated and
// written by itself at full strength. The time is wrapped once for the whole clip.
void Animation::SampleClipOnObject(Korva::GameObject& gameObject, AnimationClip& clip, float time,
                                   int wrapMode) {
  Transform* root =
      static_cast<Transform*>(gameObject.QueryComponentExact(kSampledTransformClassID));
  if (root == nullptr) return;
  // Both ids are taken up front, because after an awake call the pointers may only be compared
  // with a lookup result, not followed.
  const SInt32 clipID = clip.GetInstanceID();
  const SInt32 rootID = root->GetInstanceID();
  const float wrapped = AnimationState::WrapAnimationTime(time, clip.GetTimeRange(), wrapMode);
  AnimationBinder& binder = GetAnimationBinder();
  ForEachClipCurve(clip, [&](const CurveID& id, void* source, int keyCount) {
    if (keyCount < 2) return true;
    BoundCurve curve;
    if (!binder.BindCurve(id, *root, curve)) return true;
    const UInt32 kind = BoundKindOf(curve.kind);
    if (kind == kBindTransformRotation) {
      WriteTransform(curve, static_cast<AnimationCurveQuat*>(source)->EvaluateClamp(wrapped),
                     Vector3f());
    } else if (kind == kBindTransformPosition || kind == kBindTransformScale) {
      WriteTransform(curve, Quaternionf::Identity(),
                     static_cast<AnimationCurveVec3*>(source)->EvaluateClamp(wrapped));
    } else {
      const float value = static_cast<AnimationCurve*>(source)->EvaluateClamp(wrapped);
      if (IsMaterialKind(kind)) {
        // BindCurve leaves the material index itself in the target field, unlike the bound list,
        // where that field leads to an entry of m_MaterialTargets.
        WriteMaterial(*static_cast<Korva::Component*>(curve.component),
                      static_cast<int>(reinterpret_cast<intptr_t>(curve.target)), curve.kind,
                      value);
        return true;
      }
      WriteMember(curve, value);
    }
    // Told at once: a transform sends its change, any other component hears its awake call.
    if (IsTransformKind(kind))
      static_cast<Transform*>(curve.component)
          ->SendTransformChanged(kind == kBindTransformRotation   ? 2
                                 : kind == kBindTransformPosition ? 1
                                                                  : 11);
    else
      curve.component->AwakeFromLoad(0);
    // The call may destroy the clip or the object: stop then.
    return Object::LookupInstanceID(clipID) == &clip && Object::LookupInstanceID(rootID) == root;
  });
}
