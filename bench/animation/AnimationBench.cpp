// Sampling and binding of the Animation component: one sample of a character of 64 bones with
// three curves each and two blended states (the transform notification measured apart) against
// a plain loop that only blends precomputed values ("reference", less work than ours) and a
// hand-written evaluation of the same curves blended the same way ("fair"); the fast path at 32
// states against the generic one at 33; the change notification over the bone hierarchy; quaternion
// normalisation against Eigen's; and a binding rebuild of 100 to 5,000 curves against inserting the
// same keys into std::unordered_set.
#include <benchmark/benchmark.h>

#include <Eigen/Geometry>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

#include "ObjectModelTestSetup.h"
#include "animation/Animation.h"
#include "animation/AnimationClasses.h"
#include "animation/AnimationClip.h"
#include "animation/AnimationManager.h"
#include "animation/AnimationState.h"
#include "baseclasses/GameObject.h"
#include "graphics/GraphicsClasses.h"
#include "graphics/Transform.h"
#include "input/InputClasses.h"

namespace {

// MakeCharacter runs this before it creates its first object, so the setup is requested once for
// each character built in the process.
void StartEngine() {
  StartObjectModelForTests([] {
    RegisterGraphicsClasses();
    RegisterInputClasses();
    RegisterAnimationClasses();
  });
}

// Holds plain pointers to engine objects and has no destructor, so each Character must be passed
// to Destroy once. bones is indexed by bone number and clips by clip number;
// BM_SampleCharacter_fair relies on both orders.
struct Character {
  Korva::GameObject* root = nullptr;
  std::vector<Korva::GameObject*> bones;
  std::vector<AnimationClip*> clips;
  Animation* animation = nullptr;
};

// A chain-and-fan skeleton: bone i hangs below bone i / 2, named by its index.
Character MakeCharacter(int boneCount, int clipCount, int curvesPerBone) {
  StartEngine();
  Character c;
  c.root = NewObject<Korva::GameObject>();
  Transform* rootTransform = NewObject<Transform>();
  rootTransform->Reset();
  c.root->AttachComponent(*rootTransform);
  // Sized in advance so that each bone can read its parent's finished path by index.
  std::vector<std::string> paths(static_cast<size_t>(boneCount));
  for (int i = 0; i < boneCount; ++i) {
    Korva::GameObject* bone = NewObject<Korva::GameObject>();
    bone->SetName(("b" + std::to_string(i)).c_str());
    Transform* transform = NewObject<Transform>();
    transform->Reset();
    bone->AttachComponent(*transform);
    // For i >= 1, i / 2 is smaller than i, so the parent is already in c.bones when its child is
    // made. Bone 5 hangs below 2, 2 below 1, and 1 below 0; only bone 0 hangs directly below the
    // root.
    Transform* parent =
        i == 0 ? rootTransform : c.bones[static_cast<size_t>(i / 2)]->QueryComponent<Transform>();
    transform->SetParent(parent);
    // The path starts at bone 0 and leaves out the root, because the Animation component sits on
    // the root and the curves address objects below it. Bone 5 gets "b0/b1/b2/b5".
    paths[static_cast<size_t>(i)] =
        (i == 0 ? std::string() : paths[static_cast<size_t>(i / 2)] + "/") + bone->GetName();
    c.bones.push_back(bone);
  }
  for (int k = 0; k < clipCount; ++k) {
    AnimationClip* clip = NewObject<AnimationClip>(kMemAnimation);
    clip->SetName(("clip" + std::to_string(k)).c_str());
    clip->SetWrapMode(kWrapLoop);
    for (int i = 0; i < boneCount; ++i) {
      const std::string& path = paths[static_cast<size_t>(i)];
      // The phase differs between the clips for the same bone, so blending two states mixes
      // different poses: bone 3 has phase 0.3 in clip 0 and 0.4 in clip 1.
      const float phase = 0.1f * static_cast<float>(k + i);
      QuaternionCurve rotation;
      rotation.path = path;
      Vector3Curve position, scale;
      position.path = scale.path = path;
      for (int key = 0; key < 8; ++key) {
        // Eight keys at sevenths run from 0 to exactly 1, which makes seven segments per curve.
        const float t = static_cast<float>(key) / 7.0f;
        rotation.curve.GetKeys().push_back(KeyframeTpl<Quaternionf>(
            t, NormalizeSafe(Quaternionf(std::sin(t + phase), 0.2f, 0.1f, 1.0f))));
        position.curve.GetKeys().push_back(
            KeyframeTpl<Vector3f>(t, Vector3f(t + phase, 1.0f, 0.0f)));
        scale.curve.GetKeys().push_back(KeyframeTpl<Vector3f>(t, Vector3f(1.0f, 1.0f + t, 1.0f)));
      }
      // Each list receives its curves in bone order, so entry b of a clip's list belongs to bone
      // b. A count of 1 gives rotation only, 2 adds position and 3 adds scale.
      clip->GetRotationCurves().push_back(rotation);
      if (curvesPerBone > 1) clip->GetPositionCurves().push_back(position);
      if (curvesPerBone > 2) clip->GetScaleCurves().push_back(scale);
    }
    // Called once all curves are in the clip and before the Animation component gets to see it.
    clip->AwakeFromLoad(0);
    c.clips.push_back(clip);
  }
  c.animation = NewObject<Animation>();
  c.animation->Reset();
  // Automatic play is switched off before the root is activated, so that the states' playback is
  // set only by the loop below.
  c.animation->SetPlayAutomatically(false);
  c.root->AttachComponent(*c.animation);
  Animation::Clips references;
  for (AnimationClip* clip : c.clips) references.push_back(PPtr<AnimationClip>(clip));
  c.animation->SetClips(references);
  c.root->Activate();
  // The states come from the clips, so this has to follow SetClips and precede the loop that
  // enables them.
  c.animation->BuildAnimationStates();
  for (AnimationState* state : c.animation->GetStates()) {
    state->SetEnabled(true);
    // Every state gets the same full weight, set at once rather than faded in. With two states
    // each contributes a half, which is the 1 / kStates that BM_SampleCharacter_fair uses and
    // checks against the sampled bones.
    state->SetWeightImmediate(1.0f, false);
    // With keys at sevenths, 0.37 * 7 = 2.59, so the time lies inside the segment between keys 2
    // and 3 and a real interpolation is needed.
    state->SetTime(0.37f);
  }
  // This first sample keeps one-time work out of the timed loops and leaves a pose in the bones'
  // transforms, which BM_SampleCharacter_fair compares its own results with.
  c.animation->Sample();
  return c;
}

// Takes the character apart from the users down to the used: the component first, then the bones
// and the root, and the clips last. The pointers in c are not cleared, so c must not be used
// afterwards.
void Destroy(Character& c) {
  // All pointers are gathered before anything is destroyed, so that QueryComponent is only called
  // on objects that are still whole.
  std::vector<Object*> objects;
  objects.push_back(c.animation);
  // A child has a higher index than its parent, so walking backwards puts children first: 5 before
  // 2, 2 before 1, 1 before 0. Each transform is listed ahead of the object that carries it.
  for (auto it = c.bones.rbegin(); it != c.bones.rend(); ++it) {
    objects.push_back((*it)->QueryComponent<Transform>());
    objects.push_back(*it);
  }
  objects.push_back(c.root->QueryComponent<Transform>());
  objects.push_back(c.root);
  for (AnimationClip* clip : c.clips) objects.push_back(clip);
  for (Object* object : objects) DestroyObjectNow(object);
}

void BM_SampleCharacter_ours(benchmark::State& state) {
  Character c = MakeCharacter(64, 2, 3);
  // The states' time is not moved between iterations, so each pass samples the same pose. One pass
  // covers 64 bones * 3 curves * 2 states = 384 curves, while the item count is in bones.
  for (auto _ : state) c.animation->Sample();
  state.SetItemsProcessed(state.iterations() * 64);
  Destroy(c);
}

// What blending alone costs: weighted sums of already evaluated values and a normalisation.
void BM_SampleCharacter_reference(benchmark::State& state) {
  constexpr int kBones = 64, kStates = 2;
  std::vector<Quaternionf> rotations(kBones * kStates,
                                     NormalizeSafe(Quaternionf(0.3f, 0.2f, 0.1f, 1.0f)));
  // Two vectors per bone and state, position at the even index and scale at the odd one. Bone 3 in
  // state 1 uses (3 * 2 + 1) * 2 = 14 and 15.
  std::vector<Vector3f> vectors(kBones * kStates * 2, Vector3f(1, 2, 3));
  std::vector<Quaternionf> outRotation(kBones);
  std::vector<Vector3f> outVector(kBones * 2);
  const float w[kStates] = {0.5f, 0.5f};
  for (auto _ : state) {
    for (int b = 0; b < kBones; ++b) {
      Quaternionf sum(0, 0, 0, 0);
      Vector3f p(0, 0, 0), s(0, 0, 0);
      for (int k = 0; k < kStates; ++k) {
        Quaternionf q = rotations[static_cast<size_t>(b * kStates + k)];
        // q and -q are the same rotation, but adding them with opposite signs would cancel.
        // Flipping q to the side of the running sum prevents that; for the first state the sum is
        // zero, the dot product is 0 and nothing flips.
        if (Dot(sum, q) < 0.0f) q = -q;
        sum = Quaternionf(sum.x + q.x * w[k], sum.y + q.y * w[k], sum.z + q.z * w[k],
                          sum.w + q.w * w[k]);
        p += vectors[static_cast<size_t>((b * kStates + k) * 2)] * w[k];
        s += vectors[static_cast<size_t>((b * kStates + k) * 2 + 1)] * w[k];
      }
      outRotation[static_cast<size_t>(b)] = NormalizeSafe(sum);
      outVector[static_cast<size_t>(b * 2)] = p;
      outVector[static_cast<size_t>(b * 2 + 1)] = s;
    }
    // Keeps the compiler from dropping the loop whose results nobody reads.
    benchmark::DoNotOptimize(outRotation.data());
    benchmark::DoNotOptimize(outVector.data());
  }
  state.SetItemsProcessed(state.iterations() * kBones);
}

// The same work done by hand: every curve of both clips evaluated at the states' time (a cubic
// per component of the segment holding it, found through a per-curve cached segment as the
// engine's curves keep one) and blended as the engine blends, into plain arrays. The results
// are checked against the bones the engine sampled before timing starts.
struct FairCurve {
  // One cubic per component, ((a * u + b) * u + c) * u + d, where u is the time since t0 and not a
  // 0..1 fraction. Vector curves fill three of the four places.
  struct Segment {
    float t0, t1;
    float a[4], b[4], c[4], d[4];
  };
  std::vector<Segment> segments;
  // Index of the segment used last. Evaluate reads it without a bounds check, so a curve needs at
  // least one segment, that is two keys.
  size_t cached = 0;

  // Turns n keys into n - 1 segments. N must be the number of floats in T, since values and slopes
  // are read as N consecutive floats, and neighbouring keys must differ in time because the
  // coefficients divide by dx.
  template <class T, int N, class Keys>
  static FairCurve From(const Keys& keys) {
    FairCurve curve;
    for (size_t k = 0; k + 1 < keys.size(); ++k) {
      const KeyframeTpl<T>& l = keys[k];
      const KeyframeTpl<T>& r = keys[k + 1];
      Segment s{};
      s.t0 = l.time;
      s.t1 = r.time;
      const float dx = r.time - l.time;
      for (int i = 0; i < N; ++i) {
        const float p0 = reinterpret_cast<const float*>(&l.value)[i];
        const float p1 = reinterpret_cast<const float*>(&r.value)[i];
        // Slopes are per unit of time; multiplied by dx they become Hermite tangents over the
        // whole segment.
        const float m0 = reinterpret_cast<const float*>(&l.outSlope)[i] * dx;
        const float m1 = reinterpret_cast<const float*>(&r.inSlope)[i] * dx;
        // The divisions by powers of dx let Evaluate use elapsed time directly. For values 0 and
        // 1, zero slopes and dx = 0.5, a = -2 / 0.125 = -16 and b = 3 / 0.25 = 12; at u = 0.5 this
        // gives ((-8 + 12) * 0.5) * 0.5 = 1, the right key's value.
        s.a[i] = (2 * p0 - 2 * p1 + m0 + m1) / (dx * dx * dx);
        s.b[i] = (-3 * p0 + 3 * p1 - 2 * m0 - m1) / (dx * dx);
        s.c[i] = m0 / dx;
        s.d[i] = p0;
      }
      curve.segments.push_back(s);
    }
    return curve;
  }
  // Writes N floats to out, so N must match the N given to From and out must have room for them.
  template <int N>
  void Evaluate(float t, float* out) {
    // Segments are half open, so a time exactly on an inner key belongs to the segment starting
    // there. On a miss the scan restarts at segment 0 and stops at the last one at the latest:
    // earlier times extend the first cubic, and times at or past the final key use the last.
    if (!(segments[cached].t0 <= t && t < segments[cached].t1)) {
      cached = 0;
      while (cached + 1 < segments.size() && !(t < segments[cached].t1)) ++cached;
    }
    const Segment& s = segments[cached];
    const float u = t - s.t0;
    for (int i = 0; i < N; ++i) out[i] = ((s.a[i] * u + s.b[i]) * u + s.c[i]) * u + s.d[i];
  }
};

void BM_SampleCharacter_fair(benchmark::State& state) {
  constexpr int kBones = 64, kStates = 2;
  Character c = MakeCharacter(kBones, kStates, 3);
  std::vector<FairCurve> rotation, position, scale;  // bone-major, then state
  for (int b = 0; b < kBones; ++b) {
    for (AnimationClip* clip : c.clips) {
      rotation.push_back(FairCurve::From<Quaternionf, 4>(
          clip->GetRotationCurves()[static_cast<size_t>(b)].curve.GetKeys()));
      position.push_back(FairCurve::From<Vector3f, 3>(
          clip->GetPositionCurves()[static_cast<size_t>(b)].curve.GetKeys()));
      scale.push_back(FairCurve::From<Vector3f, 3>(
          clip->GetScaleCurves()[static_cast<size_t>(b)].curve.GetKeys()));
    }
  }
  float times[kStates], w[kStates];
  for (int k = 0; k < kStates; ++k) {
    // The wrapped time is read from the engine so that both sides evaluate the curves at the same
    // point of the loop.
    times[k] = c.animation->GetStates()[static_cast<size_t>(k)]->GetWrappedTime();
    w[k] = 1.0f / kStates;
  }
  std::vector<Quaternionf> outRotation(kBones);
  std::vector<Vector3f> outPosition(kBones), outScale(kBones);
  // The check and the timed loop share this lambda, so the code that is measured is the code whose
  // results were compared.
  auto sample = [&] {
    for (int b = 0; b < kBones; ++b) {
      Quaternionf sum(0, 0, 0, 0);
      Vector3f p(0, 0, 0), s(0, 0, 0);
      for (int k = 0; k < kStates; ++k) {
        const size_t curve = static_cast<size_t>(b * kStates + k);
        Quaternionf q;
        // Writes x, y, z and w through the address of x, which relies on the four floats lying
        // next to each other.
        rotation[curve].Evaluate<4>(times[k], &q.x);
        if (Dot(sum, q) < 0.0f) q = -q;
        sum = Quaternionf(sum.x + q.x * w[k], sum.y + q.y * w[k], sum.z + q.z * w[k],
                          sum.w + q.w * w[k]);
        Vector3f v;
        position[curve].Evaluate<3>(times[k], &v.x);
        p += v * w[k];
        scale[curve].Evaluate<3>(times[k], &v.x);
        s += v * w[k];
      }
      outRotation[static_cast<size_t>(b)] = NormalizeSafe(sum);
      outPosition[static_cast<size_t>(b)] = p;
      outScale[static_cast<size_t>(b)] = s;
    }
  };
  // Besides producing the values to check, this call moves every cached segment to its place. As
  // the times stay fixed, the timed passes then find each segment with the range test alone.
  sample();
  for (int b = 0; b < kBones; ++b) {
    const Transform& t = *c.bones[static_cast<size_t>(b)]->QueryComponent<Transform>();
    const Quaternionf& q = outRotation[static_cast<size_t>(b)];
    const Quaternionf& e = t.GetLocalRotation();
    // The absolute value of the dot product accepts q and -q as equal: -1 passes just as 1 does,
    // while 0.9998 is off by 0.0002 and fails.
    if (std::fabs(std::fabs(Dot(q, e)) - 1.0f) > 1e-4f ||
        Magnitude(outPosition[static_cast<size_t>(b)] - t.GetLocalPosition()) > 1e-4f ||
        Magnitude(outScale[static_cast<size_t>(b)] - t.GetLocalScale()) > 1e-4f) {
      state.SkipWithError("the hand-written sample differs from the engine's");
      // Leaving before the timed loop must still release the character, as nothing else does.
      Destroy(c);
      return;
    }
  }
  for (auto _ : state) {
    sample();
    benchmark::DoNotOptimize(outRotation.data());
    benchmark::DoNotOptimize(outPosition.data());
    benchmark::DoNotOptimize(outScale.data());
  }
  state.SetItemsProcessed(state.iterations() * kBones);
  Destroy(c);
}

// The change message alone, recursive over the 64 bones below the root.
void BM_SendTransformChanged_ours(benchmark::State& state) {
  Character c = MakeCharacter(64, 1, 1);
  Transform* root = c.root->QueryComponent<Transform>();
  // No item count is set here, so the result is the time of one message through the whole
  // hierarchy.
  for (auto _ : state) root->SendTransformChanged(11);
  Destroy(c);
}

// Fast path (32 enabled states) and generic path (33): 16 bones, rotation curves.
void BlendStates(benchmark::State& state, int states) {
  Character c = MakeCharacter(16, states, 1);
  for (auto _ : state) c.animation->Sample();
  // Items are bone-state pairs, 16 * 32 = 512 or 16 * 33 = 528 per pass, so the two rates can be
  // compared despite the extra state.
  state.SetItemsProcessed(state.iterations() * 16 * states);
  Destroy(c);
}
void BM_BlendStates32_ours(benchmark::State& state) { BlendStates(state, 32); }
void BM_BlendStates33_ours(benchmark::State& state) { BlendStates(state, 33); }

void BM_QuaternionNormalize_ours(benchmark::State& state) {
  std::vector<Quaternionf> q(1024, Quaternionf(0.3f, 0.2f, 0.1f, 1.2f));
  for (auto _ : state) {
    // After one pass the values already have unit length; stretching w a little gives every later
    // pass something to normalise.
    for (Quaternionf& x : q) x = NormalizeSafe(Quaternionf(x.x, x.y, x.z, x.w * 1.0001f));
    benchmark::DoNotOptimize(q.data());
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}

void BM_QuaternionNormalize_reference(benchmark::State& state) {
  // Eigen's constructor takes w first, so this is the same quaternion as in the benchmark above.
  std::vector<Eigen::Quaternionf> q(1024, Eigen::Quaternionf(1.2f, 0.3f, 0.2f, 0.1f));
  for (auto _ : state) {
    for (Eigen::Quaternionf& x : q) {
      x.w() *= 1.0001f;
      x.normalize();
    }
    benchmark::DoNotOptimize(q.data());
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}

// One rebind of a clip with range(0) curves (a third each of rotation, position, scale).
void BM_RebuildBinding_ours(benchmark::State& state) {
  const int curves = static_cast<int>(state.range(0));
  // Each bone carries three curves, so range(0) should be a multiple of three for the item count
  // to be exact: 99 gives 33 bones, 4998 gives 1666.
  Character c = MakeCharacter(curves / 3, 1, 3);
  for (auto _ : state) c.animation->RebuildBinding();
  state.SetItemsProcessed(state.iterations() * curves);
  Destroy(c);
}

void BM_RebuildBinding_reference(benchmark::State& state) {
  const int curves = static_cast<int>(state.range(0));
  std::vector<std::string> keys;
  // Builds one distinct key per curve outside the timed loop, for example "b0/b1/b7|m_LocalScale";
  // 99 curves give 33 * 3 keys.
  for (int i = 0; i < curves / 3; ++i)
    for (const char* attribute : {"m_LocalRotation", "m_LocalPosition", "m_LocalScale"})
      keys.push_back("b0/b1/b" + std::to_string(i) + "|" + attribute);
  for (auto _ : state) {
    std::unordered_set<std::string> set;
    // Room for 1024 keys spares the runs with 99 and 999 any rehash, while 4998 keys can still
    // make the table grow. The set is built and torn down inside the timing, string copies
    // included.
    set.reserve(1024);
    for (const std::string& key : keys) set.insert(key);
    benchmark::DoNotOptimize(set.size());
  }
  state.SetItemsProcessed(state.iterations() * curves);
}

}  // namespace

BENCHMARK(BM_SampleCharacter_ours)->Name("BM_SampleCharacter/ours");
BENCHMARK(BM_SampleCharacter_reference)->Name("BM_SampleCharacter/reference");
BENCHMARK(BM_SampleCharacter_fair)->Name("BM_SampleCharacter/fair");
BENCHMARK(BM_SendTransformChanged_ours)->Name("BM_SendTransformChanged/ours");
BENCHMARK(BM_BlendStates32_ours)->Name("BM_BlendStates32/ours");
BENCHMARK(BM_BlendStates33_ours)->Name("BM_BlendStates33/ours");
BENCHMARK(BM_QuaternionNormalize_ours)->Name("BM_QuaternionNormalize/ours");
BENCHMARK(BM_QuaternionNormalize_reference)->Name("BM_QuaternionNormalize/reference");
BENCHMARK(BM_RebuildBinding_ours)->Name("BM_RebuildBinding/ours")->Arg(99)->Arg(999)->Arg(4998);
BENCHMARK(BM_RebuildBinding_reference)
    ->Name("BM_RebuildBinding/reference")
    ->Arg(99)
    ->Arg(999)
    ->Arg(4998);

BENCHMARK_MAIN();
