// The effects' hot paths at their caps: the halo strip of 3120 halos and a 165-point trail
// strip against streaming the same bytes with memcpy (the trail also against a plain loop
// building the same strip); 1000 halo updates (every light moving)
// through the manager's handle search against a handle-to-index map; and one camera's flare
// occlusion update against the bare physics ray test per flare.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "ObjectModelTestSetup.h"
#include "baseclasses/GameManager.h"
#include "camera/Camera.h"
#include "camera/CameraClasses.h"
#include "camera/HaloManager.h"
#include "camera/RenderManager.h"
#include "dynamics/BoxCollider.h"
#include "dynamics/DynamicsClasses.h"
#include "dynamics/PhysicsManager.h"
#include "effects/EffectsClasses.h"
#include "effects/FlareManager.h"
#include "effects/LineStripBuilder.h"
#include "gamecode/GameCodeClasses.h"
#include "geometry/AABB.h"
#include "graphics/GraphicsClasses.h"
#include "graphics/Transform.h"
#include "input/InputClasses.h"
#include "input/TimeManager.h"
#include "lighting/LightingClasses.h"
#include "renderer/RendererClasses.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"
#include "settings/SettingsClasses.h"
#include "shaders/ShadersClasses.h"
#include "textures/TexturesClasses.h"

namespace {

void StartEngine() {
  // The benchmarks call this each time they are run, so the flag limits registration and manager
  // creation to the first call.
  static bool started = false;
  if (started) return;
  started = true;
  StartObjectModelForTests([] {
    RegisterInputClasses();
    RegisterGameCodeClasses();
    RegisterGraphicsClasses();
    RegisterTexturesClasses();
    RegisterShadersClasses();
    RegisterSettingsClasses();
    RegisterRendererClasses();
    RegisterCameraClasses();
    RegisterLightingClasses();
    RegisterDynamicsClasses();
    RegisterEffectsClasses();
  });
  InitializeGameObjectUtility();
  SetManagerInContext(kTimeManagerSlot, NewObject<TimeManager>());
  PhysicsManager* physics = NewObject<PhysicsManager>();
  SetManagerInContext(kPhysicsManagerSlot, physics);
  physics->AwakeFromLoad(kAwakeFromLoad);
  RenderManager* render = NewObject<RenderManager>();
  SetManagerInContext(kRenderManagerSlot, render);
  render->SetWindowRectangles(Rectf(0, 0, 640, 480));
}

constexpr int kHalos = HaloManager::kMaxHalos;
// This is 504 bytes per halo, 1,572,480 for 3120 of them. It sizes the strip's output buffer as
// well as the reference copy, so both report throughput over the same amount.
constexpr size_t kHaloBytes = size_t(kHalos) * 21 * 24;

// The manager is created on first use and kept for the whole process. Halos are added only until
// the count is reached, so a repeated call with the same count changes nothing.
HaloManager& Halos(int count) {
  static HaloManager* halos = nullptr;
  if (halos == nullptr) halos = NewObject<HaloManager>();
  while (static_cast<int>(halos->GetHalos().size()) < count) {
    const int handle = halos->AddHalo();
    // The handle spreads the halos over a grid 50 wide in the plane z = 20; handle 57 goes to (7,
    // 1, 20).
    halos->UpdateHalo(handle, Vector3f(float(handle % 50), float(handle / 50), 20.0f),
                      ColorRGBA32(200, 150, 100, 255), 1.0f, 1);
  }
  return *halos;
}

void BM_HaloVertices_ours(benchmark::State& state) {
  StartEngine();
  HaloManager& halos = Halos(kHalos);
  std::vector<unsigned char> out(kHaloBytes);
  Matrix4x4f worldToCamera;  // looking down +z: every halo 20 units in front
  // Camera space looks along negative z, so the flip turns the halos' z = 20 into -20, in front of
  // the camera.
  worldToCamera.SetScale(Vector3f(1, 1, -1));
  // A trial run checks that all halos are written. If some were left out, the loop would time less
  // work than the byte count claims; after the error its body is not run at all.
  if (halos.WriteHaloVertices(worldToCamera, ~0u, kHalos, out.data()) != kHalos)
    state.SkipWithError("halos behind the camera");
  for (auto _ : state) {
    benchmark::DoNotOptimize(halos.WriteHaloVertices(worldToCamera, ~0u, kHalos, out.data()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kHaloBytes));
}
BENCHMARK(BM_HaloVertices_ours)->Name("BM_HaloVertices/ours");

void BM_HaloVertices_reference(benchmark::State& state) {
  std::vector<unsigned char> in(kHaloBytes, 7), out(kHaloBytes);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), kHaloBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kHaloBytes));
}
BENCHMARK(BM_HaloVertices_reference)->Name("BM_HaloVertices/reference");

constexpr int kMoving = 1000;

void BM_HaloUpdates_ours(benchmark::State& state) {
  StartEngine();
  // A manager of its own, not the one shared through Halos, so that the handle search runs over
  // exactly these 1000 entries.
  HaloManager* halos = NewObject<HaloManager>();
  std::vector<int> handles;
  for (int i = 0; i < kMoving; ++i) handles.push_back(halos->AddHalo());
  float t = 0;
  for (auto _ : state) {
    // The moving x gives each halo a new position in every pass.
    t += 0.01f;
    for (int h : handles)
      halos->UpdateHalo(h, Vector3f(t, float(h), 0), ColorRGBA32(255, 255, 255, 255), 1, 1);
    benchmark::ClobberMemory();
  }
  DestroyObjectNow(halos);
}
BENCHMARK(BM_HaloUpdates_ours)->Name("BM_HaloUpdates/ours");

void BM_HaloUpdates_reference(benchmark::State& state) {
  std::vector<HaloEntry> entries(kMoving);
  std::unordered_map<int, size_t> index;
  for (int i = 0; i < kMoving; ++i) {
    // Handles start at 1 and slots at 0, so handle 1000 maps to slot 999. All of them are entered
    // here, and the lookups in the timed loop therefore never insert.
    entries[size_t(i)].handle = i + 1;
    index[i + 1] = size_t(i);
  }
  float t = 0;
  for (auto _ : state) {
    t += 0.01f;
    for (int h = 1; h <= kMoving; ++h) {
      HaloEntry& e = entries[index[h]];
      e.position = Vector3f(t, float(h), 0);
      e.color = ColorRGBA32(255, 255, 255, 255);
      e.size = 1;
      e.layerMask = 1;
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HaloUpdates_reference)->Name("BM_HaloUpdates/reference");

constexpr int kTrailPoints = 165;
// Each point becomes two vertices, one on either side of the trail, so the strip has 330.
constexpr size_t kTrailBytes = size_t(kTrailPoints) * 2 * sizeof(LineStripVertex);
// The trail both strip builders draw: a gentle zig-zag going away, fading out at its end.
const ColorRGBA32 kTrailKeys[5] = {{255, 255, 255, 255},
                                   {255, 255, 255, 255},
                                   {255, 255, 255, 255},
                                   {255, 255, 255, 255},
                                   {255, 255, 255, 0}};

std::vector<Vector3f> TrailPoints() {
  std::vector<Vector3f> points;
  for (int i = 0; i < kTrailPoints; ++i)
    points.emplace_back(0.1f * i, 0.05f * float(i % 7), -10.0f - 0.02f * i);
  return points;
}

// The engine's strip of the trail, as the trail renderer builds it.
void BuildTrailStrip(const std::vector<Vector3f>& points, LineStripVertex* out,
                     MinMaxAABB* bounds) {
  // Fields not set here keep the builder's defaults. The plain loop below spells out a start width
  // of 1 and an identity transform, and its strip matches only while these agree with the
  // defaults.
  LineStripBuilder builder;
  builder.output = out;
  builder.bounds = bounds;
  builder.gradient = kTrailKeys;
  builder.endWidth = 0.0f;
  builder.Build(points.data(), kTrailPoints);
}

void BM_TrailStrip_ours(benchmark::State& state) {
  const std::vector<Vector3f> points = TrailPoints();
  std::vector<LineStripVertex> out(size_t(kTrailPoints) * 2);
  for (auto _ : state) {
    // The bounds start again from the first point in each iteration, so they do not carry over
    // what an earlier build added.
    MinMaxAABB bounds(points[0], points[0]);
    BuildTrailStrip(points, out.data(), &bounds);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTrailBytes));
}
BENCHMARK(BM_TrailStrip_ours)->Name("BM_TrailStrip/ours");

void BM_TrailStrip_reference(benchmark::State& state) {
  std::vector<unsigned char> in(kTrailBytes, 7), out(kTrailBytes);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), kTrailBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTrailBytes));
}
BENCHMARK(BM_TrailStrip_reference)->Name("BM_TrailStrip/reference");

// The same strip written by a plain loop, one point at a time: the work the builder must do
// (transform, side offset, gradient, bounds), where the copy above only moves its bytes. Its
// vertices must equal the builder's.
void BM_TrailStrip_plainLoop(benchmark::State& state) {
  const std::vector<Vector3f> points = TrailPoints();
  const Matrix4x4f transform = Matrix4x4f::kIdentity;
  const float startWidth = 1.0f, endWidth = 0.0f;
  std::vector<LineStripVertex> out(size_t(kTrailPoints) * 2);
  MinMaxAABB bounds(points[0], points[0]);
  const auto run = [&] {
    bounds = MinMaxAABB(points[0], points[0]);
    // Kept outside the loop on purpose: the last point has no successor and uses the direction of
    // the segment before it.
    Vector3f direction(0, 0, 0);
    // The transformed successor is carried over to the next round, so each point is transformed
    // once.
    Vector3f next = transform.MultiplyPoint3(points[0]);
    for (int i = 0; i < kTrailPoints; ++i) {
      const Vector3f q = next;
      if (i + 1 < kTrailPoints) {
        next = transform.MultiplyPoint3(points[i + 1]);
        direction = q - next;
      }
      const float t = float(i) / float(kTrailPoints - 1);
      // The width tapers linearly along the trail. Half of it is 0.5 at the start, 0.25 at point
      // 82, where t is 0.5, and 0 at the end.
      const float halfWidth = (startWidth * (1.0f - t) + endWidth * t) * 0.5f;
      // These are the x and y of the cross product of q, the view ray from the origin, with the
      // direction, so the strip widens across the line of sight. For point 0, q = (0, 0, -10) and
      // the direction is (-0.1, -0.05, 0.02), which gives (-0.5, 1). Scaled to a half width of 0.5
      // that is about (-0.224, 0.447).
      float sx = q.y * direction.z - q.z * direction.y;
      float sy = q.z * direction.x - q.x * direction.z;
      const float length = std::sqrt(sx * sx + sy * sy);
      // The length is zero when the segment runs straight along the view ray or two points
      // coincide. The offset then stays zero and both vertices fall on the point, with no division
      // by zero.
      if (length > 0.0f) {
        sx *= halfWidth / length;
        sy *= halfWidth / length;
      }
      const ColorRGBA32 color = EvaluateGradient(kTrailKeys, t);
      // The even vertex lies on the minus side with v = 1, the odd one on the plus side with v =
      // 0. The comparison with the builder depends on this order.
      out[2 * i] = {Vector3f(q.x - sx, q.y - sy, q.z), color, Vector2f(t, 1.0f)};
      out[2 * i + 1] = {Vector3f(q.x + sx, q.y + sy, q.z), color, Vector2f(t, 0.0f)};
      // The bounds take the untransformed centre point, not the two widened vertices.
      bounds.Encapsulate(points[i]);
    }
  };
  // The loop's strip and bounds must be the builder's, byte for byte, before anything is timed.
  run();
  std::vector<LineStripVertex> ours(out.size());
  MinMaxAABB ourBounds(points[0], points[0]);
  BuildTrailStrip(points, ours.data(), &ourBounds);
  // The comparison is on bytes, so even a reordered sum that changes the last bit of a float
  // counts as a difference. Formulas above can only be rearranged if the results stay identical.
  if (std::memcmp(ours.data(), out.data(), out.size() * sizeof(LineStripVertex)) != 0 ||
      std::memcmp(&ourBounds, &bounds, sizeof bounds) != 0) {
    state.SkipWithError("the plain loop's strip differs from the builder's");
    return;
  }
  for (auto _ : state) {
    run();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTrailBytes));
}
BENCHMARK(BM_TrailStrip_plainLoop)->Name("BM_TrailStrip/plain_loop");

constexpr int kFlares = 64;

// A camera with a flare layer, 64 sources in view and a wall hiding half of them.
Camera& FlareScene() {
  // The scene is built once and stays for the rest of the process; both flare benchmarks use the
  // same camera, wall and sources.
  static Camera* camera = nullptr;
  if (camera != nullptr) return *camera;
  StartEngine();
  Korva::GameObject& eye = CreateGameObject("camera", "Transform", "Camera", "FlareLayer", nullptr);
  camera = eye.QueryComponent<Camera>();
  Korva::GameObject& wall = CreateGameObject("wall", "Transform", "BoxCollider", nullptr);
  // With its size of 10 by 20 by 1 the wall spans x from -10 to 0 and z from 9.5 to 10.5. Seen
  // from an eye at the origin, a source at x = -3 and z = 30 has its line of sight crossing z = 10
  // at x = -1, inside the wall. One at x = 3 crosses at x = 1 and stays clear.
  wall.QueryComponent<Transform>()->SetPosition(Vector3f(-5, 0, 10));
  wall.QueryComponent<BoxCollider>()->SetSize(Vector3f(10, 20, 1));
  for (int i = 0; i < kFlares; ++i) {
    Korva::GameObject& source = CreateGameObject("source", "Transform", "LensFlare", nullptr);
    // The sources form an 8 by 8 grid in the plane z = 30, with x and y from -4 to 3. Source 13 is
    // at (1, -3, 30).
    source.QueryComponent<Transform>()->SetPosition(
        Vector3f(float(i % 8) - 4.0f, float(i / 8) - 4.0f, 30.0f));
  }
  return *camera;
}

void BM_FlareOcclusion_ours(benchmark::State& state) {
  Camera& camera = FlareScene();
  for (auto _ : state) GetFlareManager().UpdateVisibility(camera, 1.0f / 60.0f);
  state.SetItemsProcessed(int64_t(state.iterations()) * kFlares);
}
BENCHMARK(BM_FlareOcclusion_ours)->Name("BM_FlareOcclusion/ours");

void BM_FlareOcclusion_reference(benchmark::State& state) {
  Camera& camera = FlareScene();
  PhysicsManager& physics = GetPhysicsManager();
  const Vector3f eye = camera.GetPosition();
  std::vector<Vector3f> targets;
  // The targets are copied out of the manager's used entries before timing, so the loop holds just
  // the vector arithmetic and the ray tests.
  for (const FlareEntry& e : GetFlareManager().GetEntries())
    if (e.used) targets.push_back(e.position);
  for (auto _ : state) {
    for (const Vector3f& target : targets) {
      const Vector3f d = target - eye;
      const float length = Magnitude(d);
      // The ray is as long as the distance to the flare, so a collider behind the flare cannot
      // count as hiding it. The mask has every bit set except bits 1 and 2.
      benchmark::DoNotOptimize(physics.RaycastTest(eye, d / length, length, ~6u));
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kFlares);
}
BENCHMARK(BM_FlareOcclusion_reference)->Name("BM_FlareOcclusion/reference");

}  // namespace

BENCHMARK_MAIN();
