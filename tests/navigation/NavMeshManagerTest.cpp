/*
 * Tests the path from a navigation mesh to a working crowd: the layer table and its stored form,
 * the steering helpers, and a manager that loads meshes, moves agents to their destinations and
 * lets them go when the mesh does. In the manager tests a counting wrapper sits between the
 * manager and the Detour crowd, which tells a new path request from a small adjustment. The mesh
 * has to outlive the crowd that uses it, and that sets the order of teardown. The last test uses
 * the global manager instead and drives it through NavMeshSettings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "NavTestMesh.h"
#include "NavigationTestSetup.h"
#include "TransferTestSupport.h"
#include "baseclasses/GameObject.h"
#include "graphics/Transform.h"
#include "navigation/KorvaContext.h"
#include "navigation/NavMeshAgent.h"
#include "navigation/NavMeshLayers.h"
#include "navigation/NavMeshManager.h"
#include "navigation/NavMeshSettings.h"
#include "recastnavigation/DetourCrowd.h"
#include "recastnavigation/DetourNavMesh.h"
#include "serialize/TypeTreeTransfer.h"
#include "terrain/TerrainData.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kInf = std::numeric_limits<float>::infinity();
float Radians(float degrees) { return degrees * kPi / 180.0f; }

// The Detour crowd, counting the target requests and adjustments that reach it.
class CountingCrowd : public NavMeshCrowd {
 public:
  CountingCrowd() : inner(CreateDetourCrowd()) {}
  bool Init(int a, float r, dtNavMesh* m, int b) override {
    // Overwritten by each Init, so after several loads a test sees the latest arguments.
    initArguments = {a, b};
    initRadius = r;
    return inner->Init(a, r, m, b);
  }
  void Purge() override {
    ++purges;
    inner->Purge();
  }
  dtNavMesh* GetNavMesh() const override { return inner->GetNavMesh(); }
  const dtNavMeshQuery* GetNavMeshQuery() const override { return inner->GetNavMeshQuery(); }
  const dtQueryFilter* GetFilter() const override { return inner->GetFilter(); }
  const float* GetQueryExtents() const override { return inner->GetQueryExtents(); }
  void SetHeightQuery(const HeightMeshQuery* q) override { inner->SetHeightQuery(q); }
  const HeightMeshQuery* GetHeightQuery() const override { return inner->GetHeightQuery(); }
  void Update(float dt, KorvaContext& c) override { inner->Update(dt, c); }
  int GetAgentCount() const override { return inner->GetAgentCount(); }
  bool GetAgentState(int i, CrowdAgentView* s) const override { return inner->GetAgentState(i, s); }
  int AddAgent(const Vector3f& p, const dtCrowdAgentParams& params, NavMeshAgent* o) override {
    return inner->AddAgent(p, params, o);
  }
  void RemoveAgent(int i) override { inner->RemoveAgent(i); }
  bool RequestMoveTarget(int i, unsigned poly, const Vector3f& p) override {
    // Counted before the inner crowd answers, so a refused request counts too.
    ++requests;
    return inner->RequestMoveTarget(i, poly, p);
  }
  bool AdjustMoveTarget(int i, unsigned poly, const Vector3f& p) override {
    ++adjustments;
    return inner->AdjustMoveTarget(i, poly, p);
  }
  bool ResetMoveTarget(int i) override { return inner->ResetMoveTarget(i); }
  void RefreshAgent(int i) override { inner->RefreshAgent(i); }
  int GetObstacleAvoidanceParamsCount() const override {
    return inner->GetObstacleAvoidanceParamsCount();
  }
  bool GetObstacleAvoidanceParams(int i, dtObstacleAvoidanceParams* p) const override {
    return inner->GetObstacleAvoidanceParams(i, p);
  }
  void SetObstacleAvoidanceParams(int i, const dtObstacleAvoidanceParams& p) override {
    inner->SetObstacleAvoidanceParams(i, p);
  }

  std::unique_ptr<NavMeshCrowd> inner;
  std::vector<int> initArguments;
  float initRadius = 0;
  int purges = 0, requests = 0, adjustments = 0;
};

class NavMeshManagerTest : public NavigationTest {
 protected:
  void SetUp() override {
    // The crowd is handed over to the manager, and the fixture keeps only a raw pointer to read
    // its counters. That pointer is null until the manager first calls this factory and dangles
    // once the manager is gone.
    manager = std::make_unique<NavMeshManager>([this] {
      auto made = std::make_unique<CountingCrowd>();
      crowd = made.get();
      return made;
    });
    mesh = BuildNavTestMesh(NavTestMeshOptions());
    ASSERT_NE(mesh, nullptr);
    gameObject = NewObject<Korva::GameObject>();
    transform = NewObject<Transform>();
    transform->Reset();
    gameObject->AttachComponent(*transform);
  }
  void TearDown() override {
    // This has to come first and by hand: manager is declared before mesh, so automatic
    // destruction, in reverse order, would free the mesh while the manager still exists.
    manager.reset();
    gameObject->RemoveComponentAtIndex(0);
    DestroyObjectNow(transform);
    DestroyObjectNow(gameObject);
  }

  std::unique_ptr<NavMeshManager> manager;
  CountingCrowd* crowd = nullptr;
  NavMeshPtr mesh;
  Korva::GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
};

}  // namespace

TEST_F(NavigationTest, LayersDefaultAndStoreUnderTheirFieldNames) {
  NavMeshLayers* layers = NewObject<NavMeshLayers>();
  EXPECT_EQ(layers->GetLayer(0).name, "Default");
  EXPECT_EQ(layers->GetLayer(0).editType, 2);
  EXPECT_EQ(layers->GetLayer(1).name, "Not Walkable");
  EXPECT_EQ(layers->GetLayer(1).editType, 0);
  EXPECT_EQ(layers->GetLayer(2).cost, 2.0f);
  EXPECT_EQ(layers->GetLayer(31).editType, 3);
  TypeTree root;
  GenerateTypeTree(*layers, &root);
  ASSERT_EQ(root.m_Children.size(), 32u);
  EXPECT_EQ(root.m_Children.front().m_Name, "Built-in Layer 0");
  // Three built-in layers come before the 29 user layers, so a user layer's number is its index
  // less 3: index 31 is User Layer 28.
  EXPECT_EQ(std::next(root.m_Children.begin(), 3)->m_Name, "User Layer 0");
  const TypeTree& last = root.m_Children.back();
  EXPECT_EQ(last.m_Name, "User Layer 28");
  EXPECT_EQ(last.m_Type, "NavMeshLayerData");
  // The flags are the low byte of the field's meta flag. In these rows they follow the layer's
  // editType, where bit 0 goes with name and bit 1 with cost, and a missing bit shows as 16. Layer
  // 0 has editType 2, so its name carries 16 and its cost 0; layer 1 has 0, so both carry 16.
  struct Expect {
    int layer;
    const char* field;
    const char* type;
    unsigned flags;
  } expects[] = {
      {31, "name", "string", 0}, {31, "cost", "float", 0}, {31, "editType", "int", 17},
      {1, "name", "string", 16}, {1, "cost", "float", 16}, {0, "name", "string", 16},
      {0, "cost", "float", 0},
  };
  for (const Expect& e : expects) {
    const TypeTree& entry = *std::next(root.m_Children.begin(), e.layer);
    const TypeTree* field = entry.FindChild(e.field);
    ASSERT_NE(field, nullptr) << e.layer << e.field;
    EXPECT_EQ(field->m_Type, e.type);
    EXPECT_EQ(field->m_MetaFlag & 0xFF, e.flags) << e.layer << " " << e.field;
  }
  layers->GetLayer(30).name = "Water";
  layers->GetLayer(30).cost = 4.5f;
  // A fresh object receives the bytes, so Water and 4.5 can only have come through the stream.
  NavMeshLayers* read = NewObject<NavMeshLayers>();
  const transfer_test::Bytes bytes = transfer_test::WriteBytes(*layers);
  EXPECT_EQ(transfer_test::ReadBytes(bytes, *read), bytes.size());
  EXPECT_EQ(read->GetLayer(30).name, "Water");
  EXPECT_EQ(read->GetLayer(30).cost, 4.5f);
  EXPECT_EQ(read->GetLayer(2).name, "Jump");
  DestroyObjectNow(read);
  DestroyObjectNow(layers);
}

TEST(Steering, HeadingTurnsTheShortWayAndAtMostItsLimits) {
  // Headings are radians from +z towards +x, as the sine and cosine in the first row show;
  // angularSpeed is in degrees per second.
  struct Case {
    const char* what;
    float heading;
    Vector3f velocity;
    float dt, angularSpeed, expected;
  } cases[] = {
      {"179 to -179 turns 2 degrees", Radians(179),
       Vector3f(std::sin(Radians(-179)), 0, std::cos(Radians(-179))), 1.0f, 360.0f, Radians(181)},
      {"almost still keeps the heading", 0.3f, Vector3f(0.02f, 5, 0.02f), 1.0f, 360.0f, 0.3f},
      {"limited by the angular speed", 0.0f, Vector3f(1, 0, 0), 0.5f, 60.0f, Radians(30)},
      {"limited by delta x (speed + 1)", 0.0f, Vector3f(1, 0, 0), 0.1f, 3600.0f,
       0.1f * (kPi / 2) * 2.0f},
      {"never past the target", 0.0f, Vector3f(0, 0, -3), 10.0f, 3600.0f, kPi},
  };
  // The first row expects 181 degrees and not -179, because the result counts on from the old
  // heading without wrapping. In the third, 60 degrees per second for 0.5 s allows 30 of the 90
  // wanted. In the fourth, 0.1 s times 90 degrees times (1 + 1) gives 18, far below the 360 that
  // the angular speed would allow.
  for (const Case& c : cases)
    EXPECT_NEAR(SteerHeading(c.heading, c.velocity, c.dt, c.angularSpeed), c.expected, 1e-4f)
        << c.what;
}

TEST(Steering, RemainingDistanceAndRepathFollowTheCrowdAgent) {
  CrowdAgentView state;
  state.position = Vector3f(0, 0, 0);
  state.corners = {Vector3f(3, 0, 0), Vector3f(3, 0, 4)};
  state.cornerFlags = {0, CrowdAgentView::kCornerPathEnd};
  // The way is summed along the corners, 3 to the first and 4 on to the second. Without the end
  // flag on the last corner the rest is unknown and the answer is infinity. With no corners, an
  // agent on the mesh gets the straight distance to the corridor target.
  EXPECT_FLOAT_EQ(CrowdRemainingDistance(state), 5.0f);
  state.cornerFlags.back() = 0;
  EXPECT_EQ(CrowdRemainingDistance(state), kInf);
  state.corners.clear();
  state.cornerFlags.clear();
  state.corridorTarget = Vector3f(0, 0, 2);
  state.state = CrowdAgentView::kStateOnMesh;
  EXPECT_FLOAT_EQ(CrowdRemainingDistance(state), 2.0f);
  state.state = 0;
  EXPECT_EQ(CrowdRemainingDistance(state), kInf);

  CrowdAgentView path;
  path.pathState = 0;
  EXPECT_TRUE(CrowdPathNeedsRepath(path, 1.0f, 5));  // no usable path
  path.pathState = CrowdAgentView::kPathValid;
  EXPECT_FALSE(CrowdPathNeedsRepath(path, 1.0f, 5));
  // A valid but partial path is replaced when three things hold together: the distance passed in
  // is below repathDistance, the path ends in a polygon other than the one passed in, and the
  // target state is not kTargetValid. Each check below that expects false breaks one of them: 3.0
  // against 2.0, 4 against 4, then the state.
  path.pathState |= CrowdAgentView::kPathPartial;
  path.targetState = 3;
  path.lastPolygon = 4;
  path.repathDistance = 2.0f;
  EXPECT_TRUE(CrowdPathNeedsRepath(path, 1.0f, 5));
  EXPECT_FALSE(CrowdPathNeedsRepath(path, 3.0f, 5));  // still far from the end
  EXPECT_FALSE(CrowdPathNeedsRepath(path, 1.0f, 4));  // already ends at the target
  path.targetState = CrowdAgentView::kTargetValid;
  EXPECT_FALSE(CrowdPathNeedsRepath(path, 1.0f, 5));
}

TEST_F(NavMeshManagerTest, LoadingAMeshBuildsTheCrowdWithItsHeightQueryAndPresets) {
  NavMeshPtr flat = BuildNavTestMesh([] {
    NavTestMeshOptions o;
    o.detail = false;
    return o;
  }());
  ASSERT_NE(flat, nullptr);
  manager->LoadData(flat.get(), {});
  ASSERT_NE(crowd, nullptr);
  EXPECT_EQ(crowd->initArguments, (std::vector<int>{4, 100}));
  EXPECT_FLOAT_EQ(crowd->initRadius, 10.0f * 0.5f);
  EXPECT_EQ(manager->GetInstalledHeightQuery(), nullptr);  // no detail, no terrain

  TerrainData* terrain = NewObject<TerrainData>();
  manager->LoadData(flat.get(), {{Vector3f(0, 0, 0), terrain}});
  ASSERT_NE(manager->GetInstalledHeightQuery(), nullptr);
  EXPECT_EQ(manager->GetInstalledHeightQuery()->GetTerrains().size(), 1u);

  // Detail heights without terrain must give a height query as well. Its climb allowance is the
  // mesh's walkable climb of 0.4 plus 5 percent, 0.42.
  manager->LoadData(mesh.get(), {});
  ASSERT_NE(manager->GetInstalledHeightQuery(), nullptr);
  EXPECT_FLOAT_EQ(manager->GetInstalledHeightQuery()->GetClimbAllowance(), 0.4f * 1.05f);
  // Row i holds the divisions, rings and depth of preset i. Row 0 only keeps the index aligned and
  // is not compared; preset 0 serves as the reference for the two weights, which the other four
  // must share.
  const unsigned char expected[5][3] = {{0, 0, 0}, {5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
  dtObstacleAvoidanceParams zero;
  ASSERT_TRUE(crowd->GetObstacleAvoidanceParams(0, &zero));
  for (int i = 1; i < 5; ++i) {
    dtObstacleAvoidanceParams params;
    ASSERT_TRUE(crowd->GetObstacleAvoidanceParams(i, &params));
    EXPECT_EQ(params.adaptiveDivs, expected[i][0]) << i;
    EXPECT_EQ(params.adaptiveRings, expected[i][1]) << i;
    EXPECT_EQ(params.adaptiveDepth, expected[i][2]) << i;
    EXPECT_EQ(params.velBias, zero.velBias);
    EXPECT_EQ(params.weightToi, zero.weightToi);
  }
  DestroyObjectNow(terrain);
}

TEST_F(NavMeshManagerTest, AgentsWalkToTheirDestinationAndLeaveWhenTheMeshGoes) {
  manager->LoadData(mesh.get(), {});
  transform->SetPosition(Vector3f(3, 0, 3));
  // The agent is a local, so it is gone before TearDown destroys the manager and the transform it
  // was given.
  NavMeshAgent agent(transform);
  agent.SetBaseOffset(0.5f);
  agent.SetStoppingDistance(0.3f);
  ASSERT_TRUE(agent.JoinCrowd(*manager->GetCrowd()));
  ASSERT_TRUE(agent.SetDestination(Vector3f(15, 0, 12)));
  EXPECT_EQ(crowd->requests, 1);
  EXPECT_NEAR(agent.GetDestination().x, 15.0f, 0.01f);
  // The target moves by only 0.05, so the existing path is adjusted and no new one is requested.
  ASSERT_TRUE(agent.SetDestination(Vector3f(15.05f, 0, 12)));  // the same polygon
  EXPECT_EQ(crowd->requests, 1);
  EXPECT_EQ(crowd->adjustments, 1);
  // Arrival shows as a cleared target polygon. 600 frames of 1/30 s give 20 simulated seconds for
  // a walk of about 15 units, so an agent that does not arrive fails the next check instead of
  // looping forever.
  for (int frame = 0; frame < 600 && agent.GetTargetPolygon() != NavMeshAgent::kNoPolygon; ++frame)
    manager->Update(1.0f / 30.0f);
  EXPECT_EQ(agent.GetTargetPolygon(), NavMeshAgent::kNoPolygon);  // stopped inside 0.3
  const Vector3f position = transform->GetPosition();
  EXPECT_NEAR(position.x, 15.05f, 0.4f);
  EXPECT_NEAR(position.z, 12.0f, 0.4f);
  CrowdAgentView state;
  ASSERT_TRUE(crowd->GetAgentState(agent.GetAgentIndex(), &state));
  EXPECT_NEAR(position.y, state.position.y + 0.5f, 1e-4f);  // raised by the base offset
  // Walking north-east, the heading ends between east (90) and north (0) degrees.
  EXPECT_GT(agent.GetHeading(), 0.0f);
  EXPECT_LT(agent.GetHeading(), kPi / 2);

  manager->LoadData(nullptr, {});
  EXPECT_FALSE(agent.IsPlaced());
  EXPECT_GE(crowd->purges, 1);
  // Capturing starts only here, so the three records counted at the end belong to the three
  // refused calls, one each.
  LogCapture log;
  EXPECT_EQ(agent.GetRemainingDistance(), kInf);
  EXPECT_FALSE(agent.SetDestination(Vector3f(1, 0, 1)));
  agent.ResetPath();
  for (const char* operation : {"GetRemainingDistance", "SetDestination", "ResetPath"})
    EXPECT_TRUE(log.Contains(std::string("\"") + operation +
                             "\" can only be called on an active agent that has been placed on "
                             "a NavMesh."))
        << operation;
  EXPECT_EQ(log.Records().size(), 3u);
}

TEST_F(NavigationTest, SettingsWithoutAMeshPurgeTheManagersCrowd) {
  ASSERT_NE(GetNavMeshManagerPtr(), nullptr);  // made by the settings' class initialisation
  NavMeshPtr mesh = BuildNavTestMesh(NavTestMeshOptions());
  NavMeshManager& manager = *GetNavMeshManagerPtr();
  manager.LoadData(mesh.get(), {});
  Korva::GameObject* gameObject = NewObject<Korva::GameObject>();
  Transform* transform = NewObject<Transform>();
  transform->Reset();
  gameObject->AttachComponent(*transform);
  transform->SetPosition(Vector3f(4, 0, 4));
  NavMeshAgent agent(transform);
  ASSERT_TRUE(agent.JoinCrowd(*manager.GetCrowd()));

  NavMeshSettings* settings = NewObject<NavMeshSettings>();
  TypeTree root;
  GenerateTypeTree(*settings, &root);
  ASSERT_NE(root.FindChild("m_NavMesh"), nullptr);
  EXPECT_EQ(root.FindChild("m_NavMesh")->m_Type, "PPtr<NavMesh>");
  // The awake mode decides: an inactive awake leaves the crowd alone, while a load with no mesh
  // set empties it.
  settings->AwakeFromLoad(kAwakeInactive);
  EXPECT_TRUE(agent.IsPlaced());
  settings->AwakeFromLoad(kAwakeFromLoad);
  EXPECT_FALSE(agent.IsPlaced());
  CrowdAgentView state;
  // A true result says only that slot 0 can be read; whether an agent is in it is told by the
  // active flag.
  ASSERT_TRUE(manager.GetCrowd()->GetAgentState(0, &state));
  EXPECT_FALSE(state.active);
  DestroyObjectNow(settings);
  gameObject->RemoveComponentAtIndex(0);
  DestroyObjectNow(transform);
  DestroyObjectNow(gameObject);
}
