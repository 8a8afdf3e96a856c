// Transform hierarchy hot paths against same-run references:
//   BM_WorldMatrices: a 10k-node tree (4 children per node) is moved at its root, then every
//     node's world matrix is fetched, fathers first; BM_WorldMatricesLeafFirst fetches the
//     same matrices in reverse order, so that each request caches a chain of fathers.
//   BM_ChainSetLocalPositions: every node of a 1000-deep chain gets a new local position, top
//     down (each change invalidates the whole subtree below, O(N²) by design), then the deepest
//     world matrix is fetched.
// References: "flat", a flat dirty-flag scheme (parent indices, one pass in parent-first order
// over the engine's matrix math), and "glm", the same pass through glm's TRS composition and
// mat4 multiply.
#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "ObjectModelTestSetup.h"
#include "baseclasses/GameObject.h"
#include "graphics/GraphicsClasses.h"
#include "graphics/Transform.h"

namespace {

constexpr int kTreeNodes = 10000;
constexpr int kChainNodes = 1000;

// Numbers the tree level by level: the children of i are 4i + 1 to 4i + 4, so nodes 5 to 8 have
// father 1. A father's number is always below its child's, which the scenes below rely on. The
// root has -1.
int TreeFather(int i) { return i == 0 ? -1 : (i - 1) / 4; }
// Node 0 gets -1 here too, the same mark for "no father" as in the tree.
int ChainFather(int i) { return i - 1; }

struct LocalPose {
  Vector3f position;
  Quaternionf rotation;
  Vector3f scale;
};

// Every third node carries a non-uniform scale, so both local-matrix paths are taken.
LocalPose PoseOf(int i) {
  // The pose depends on i alone, so the engine scene and both flat scenes start from the same
  // hierarchy.
  LocalPose pose;
  pose.position = Vector3f(0.01f * (i % 7), 0.5f, -0.02f * (i % 5));
  // The axis has fixed x and z parts, so its length is never zero and it can be normalised.
  pose.rotation =
      AxisAngleToQuaternion(Normalize(Vector3f(1.0f, float(i % 3), 2.0f)), 0.001f * float(i % 11));
  // The scales stay close to 1 because they multiply down the hierarchy. In the 1000-deep chain
  // 334 nodes carry 1.0001, which grows an axis by about 3 percent at most.
  pose.scale = i % 3 == 0 ? Vector3f(1.0f, 1.0001f, 0.9999f) : Vector3f(1.0f, 1.0f, 1.0f);
  return pose;
}

// Scene objects with a Transform each; fathers are created before their children.
class Scene {
 public:
  Scene(int count, int (*father)(int)) {
    // The library may call a benchmark function several times, and each call builds a new Scene,
    // but the object model is started only once per process.
    static bool started = false;
    if (!started) {
      StartObjectModelForTests(&RegisterGraphicsClasses);
      started = true;
    }
    for (int i = 0; i < count; ++i) {
      Korva::GameObject* gameObject = NewObject<Korva::GameObject>();
      Transform* transform = NewObject<Transform>();
      transform->Reset();
      gameObject->AttachComponent(*transform);
      gameObject->Activate();
      gameObject->UpdateSupportedMessages();
      LocalPose pose = PoseOf(i);
      transform->SetLocalTRS(pose.position, pose.rotation, pose.scale);
      // The father's number is below i, so its transform is already in the vector when it is
      // looked up.
      if (father(i) >= 0) transform->SetParent(transforms[father(i)]);
      gameObjects.push_back(gameObject);
      transforms.push_back(transform);
    }
  }
  ~Scene() {
    // Goes backwards so that children are destroyed before their fathers. The Transform is the
    // only component the constructor attached, so it sits at index 0; it is taken off its object
    // before either is destroyed.
    for (int i = static_cast<int>(transforms.size()) - 1; i >= 0; --i) {
      gameObjects[i]->RemoveComponentAtIndex(0);
      DestroyObjectNow(transforms[i]);
      DestroyObjectNow(gameObjects[i]);
    }
  }

  std::vector<Korva::GameObject*> gameObjects;
  std::vector<Transform*> transforms;
};

// The flat dirty-flag scheme over the engine's math.
class FlatScene {
 public:
  // Every node starts dirty, so the first Update computes all world matrices.
  FlatScene(int count, int (*father)(int)) : m_World(count), m_Dirty(count, 1), m_Changed(count) {
    for (int i = 0; i < count; ++i) {
      m_Father.push_back(father(i));
      m_Local.push_back(PoseOf(i));
    }
  }
  // Marks this node alone and costs the same at any depth. Descendants learn of the change in
  // Update.
  void SetLocalPosition(int i, const Vector3f& position) {
    m_Local[i].position = position;
    m_Dirty[i] = 1;
  }
  void Update() {
    Matrix4x4f local;
    // Nodes must be visited fathers first: each reads its father's m_Changed and m_World, which
    // have to be from this pass. Moving the tree's root marks node 0, then 1 to 4, then 5 to 20,
    // and so on down.
    for (size_t i = 0; i < m_Local.size(); ++i) {
      int father = m_Father[i];
      bool changed = m_Dirty[i] || (father >= 0 && m_Changed[father]);
      // Written for unchanged nodes too, before the early continue. Otherwise a flag from the
      // previous pass would make the children recompute for nothing.
      m_Changed[i] = changed;
      m_Dirty[i] = 0;
      if (!changed) continue;
      const LocalPose& pose = m_Local[i];
      local.SetTRS(pose.position, pose.rotation, pose.scale);
      if (father < 0)
        m_World[i] = local;
      else
        MultiplyAffineMatrices(m_World[father], local, m_World[i]);
    }
  }
  // Gives the matrix of the last Update; a position set since then does not show yet.
  const Matrix4x4f& World(int i) const { return m_World[i]; }

 private:
  std::vector<int> m_Father;
  std::vector<LocalPose> m_Local;
  std::vector<Matrix4x4f> m_World;
  std::vector<UInt8> m_Dirty, m_Changed;
};

// The same scheme through glm.
class GlmScene {
 public:
  GlmScene(int count, int (*father)(int)) : m_World(count), m_Dirty(count, 1), m_Changed(count) {
    for (int i = 0; i < count; ++i) {
      LocalPose pose = PoseOf(i);
      m_Father.push_back(father(i));
      m_Position.push_back(glm::vec3(pose.position.x, pose.position.y, pose.position.z));
      // glm's quaternion constructor takes w first, unlike the engine's order of x, y, z, w.
      m_Rotation.push_back(
          glm::quat(pose.rotation.w, pose.rotation.x, pose.rotation.y, pose.rotation.z));
      m_Scale.push_back(glm::vec3(pose.scale.x, pose.scale.y, pose.scale.z));
    }
  }
  void SetLocalPosition(int i, const Vector3f& position) {
    m_Position[i] = glm::vec3(position.x, position.y, position.z);
    m_Dirty[i] = 1;
  }
  void Update() {
    for (size_t i = 0; i < m_Position.size(); ++i) {
      int father = m_Father[i];
      bool changed = m_Dirty[i] || (father >= 0 && m_Changed[father]);
      m_Changed[i] = changed;
      m_Dirty[i] = 0;
      if (!changed) continue;
      // Composes translation, then rotation, then scale, so a point is scaled first and moved
      // last.
      glm::mat4 local =
          glm::translate(glm::mat4(1.0f), m_Position[i]) * glm::mat4_cast(m_Rotation[i]);
      local = glm::scale(local, m_Scale[i]);
      m_World[i] = father < 0 ? local : m_World[father] * local;
    }
  }
  // Returns the x translation only. Reading one float is enough to keep the result in use.
  float World(int i) const { return m_World[i][3][0]; }

 private:
  std::vector<int> m_Father;
  std::vector<glm::vec3> m_Position, m_Scale;
  std::vector<glm::quat> m_Rotation;
  std::vector<glm::mat4> m_World;
  std::vector<UInt8> m_Dirty, m_Changed;
};

// Alternates x between 0.001 and 0, so each iteration's position differs from the one before and a
// setter cannot skip it as unchanged.
Vector3f Wiggle(int iteration) { return Vector3f(0.001f * float(iteration & 1), 0.5f, 0.0f); }

void BM_WorldMatrices_Ours(benchmark::State& state) {
  Scene scene(kTreeNodes, &TreeFather);
  int iteration = 0;
  for (auto _ : state) {
    // Moving the root makes all 10000 world matrices out of date, so each iteration has the full
    // tree to recompute.
    scene.transforms[0]->SetLocalPosition(Wiggle(++iteration));
    for (Transform* transform : scene.transforms) {
      Matrix4x4f world = transform->GetLocalToWorldMatrix();
      benchmark::DoNotOptimize(world);
    }
  }
  state.SetItemsProcessed(state.iterations() * kTreeNodes);
}

void BM_WorldMatricesLeafFirst_Ours(benchmark::State& state) {
  Scene scene(kTreeNodes, &TreeFather);
  int iteration = 0;
  for (auto _ : state) {
    scene.transforms[0]->SetLocalPosition(Wiggle(++iteration));
    // The last node comes first, and its fathers are 2499, 624, 155, 38, 9, 2 and 0. That first
    // request needs all seven of their matrices, and later requests can find them ready.
    for (auto it = scene.transforms.rbegin(); it != scene.transforms.rend(); ++it) {
      Matrix4x4f world = (*it)->GetLocalToWorldMatrix();
      benchmark::DoNotOptimize(world);
    }
  }
  state.SetItemsProcessed(state.iterations() * kTreeNodes);
}

// Works for any scene type with SetLocalPosition, Update and World, so the engine's math and glm
// run through the same loop.
template <class FlatSceneType>
void BM_WorldMatrices_Flat(benchmark::State& state) {
  FlatSceneType scene(kTreeNodes, &TreeFather);
  int iteration = 0;
  for (auto _ : state) {
    scene.SetLocalPosition(0, Wiggle(++iteration));
    // Has to run between the change and the reads, since World does not compute anything itself.
    scene.Update();
    for (int i = 0; i < kTreeNodes; ++i) benchmark::DoNotOptimize(scene.World(i));
  }
  state.SetItemsProcessed(state.iterations() * kTreeNodes);
}

void BM_ChainSetLocalPositions_Ours(benchmark::State& state) {
  Scene scene(kChainNodes, &ChainFather);
  int iteration = 0;
  for (auto _ : state) {
    Vector3f position = Wiggle(++iteration);
    for (Transform* transform : scene.transforms) transform->SetLocalPosition(position);
    // The deepest node depends on every position set above it, so this one fetch takes in the
    // whole chain.
    Matrix4x4f world = scene.transforms.back()->GetLocalToWorldMatrix();
    benchmark::DoNotOptimize(world);
  }
  state.SetItemsProcessed(state.iterations() * kChainNodes);
}

template <class FlatSceneType>
void BM_ChainSetLocalPositions_Flat(benchmark::State& state) {
  FlatSceneType scene(kChainNodes, &ChainFather);
  int iteration = 0;
  for (auto _ : state) {
    Vector3f position = Wiggle(++iteration);
    // The order of these calls does not matter, as they only set flags; the single Update
    // afterwards makes one pass over the chain.
    for (int i = 0; i < kChainNodes; ++i) scene.SetLocalPosition(i, position);
    scene.Update();
    benchmark::DoNotOptimize(scene.World(kChainNodes - 1));
  }
  state.SetItemsProcessed(state.iterations() * kChainNodes);
}

}  // namespace

// The node count in these names is plain text, so it has to be changed together with kTreeNodes
// and kChainNodes.
BENCHMARK(BM_WorldMatrices_Ours)->Name("BM_WorldMatrices/ours/10000")->MinTime(0.05);
BENCHMARK(BM_WorldMatrices_Flat<FlatScene>)->Name("BM_WorldMatrices/flat/10000")->MinTime(0.05);
BENCHMARK(BM_WorldMatrices_Flat<GlmScene>)->Name("BM_WorldMatrices/glm/10000")->MinTime(0.05);
BENCHMARK(BM_WorldMatricesLeafFirst_Ours)
    ->Name("BM_WorldMatricesLeafFirst/ours/10000")
    ->MinTime(0.05);
// The same function as the forward reference: a flat pass computes everything fathers first,
// whatever order the results are wanted in.
BENCHMARK(BM_WorldMatrices_Flat<FlatScene>)
    ->Name("BM_WorldMatricesLeafFirst/flat/10000")
    ->MinTime(0.05);
BENCHMARK(BM_ChainSetLocalPositions_Ours)
    ->Name("BM_ChainSetLocalPositions/ours/1000")
    ->MinTime(0.05);
BENCHMARK(BM_ChainSetLocalPositions_Flat<FlatScene>)
    ->Name("BM_ChainSetLocalPositions/flat/1000")
    ->MinTime(0.05);
BENCHMARK(BM_ChainSetLocalPositions_Flat<GlmScene>)
    ->Name("BM_ChainSetLocalPositions/glm/1000")
    ->MinTime(0.05);

BENCHMARK_MAIN();
