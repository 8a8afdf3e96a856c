// The skinned mesh renderer over a device whose buffers keep their vertices in memory: only
// renderers a camera saw are skinned, a two-bone column bends with its bones, refused meshes say
// why, quality picks the bones per vertex and the normal handling, bounds follow the bones or a
// cached box, and a batch run on the job scheduler's workers gives the same vertices.
#include <cmath>
#include <cstring>

#include "LogCapture.h"
#include "MeshRenderersTestKit.h"
#include "TransferRecorder.h"
#include "jobs/JobScheduler.h"
#include "math/Quaternionf.h"
#include "mesh/MeshSkinning.h"
#include "meshrenderers/SkinnedMeshRenderer.h"
#include "settings/QualitySettings.h"
#include "shaders/Material.h"

namespace {

constexpr float kPi = 3.14159265f;

// Positive angles turn counter-clockwise seen from +z: 90 takes (0, 1) to (-1, 0).
Quaternionf RotationZ(float degrees) {
  return AxisAngleToQuaternion(Vector3f(0, 0, 1), degrees * kPi / 180.0f);
}

class SkinnedMeshRendererTest : public MeshRenderersTest {
 protected:
  // Borrowed pointers only: the objects behind go and bones are in the fixture's list and go at
  // teardown. Each bone is the child of the one before it, and the first is a child of go.
  struct Skinned {
    Korva::GameObject* go = nullptr;
    SkinnedMeshRenderer* renderer = nullptr;
    std::vector<Transform*> bones;
  };

  void TearDown() override {
    // The slot is emptied before the settings are destroyed, so nothing can reach a dead object
    // through it while the base class tears down the renderers.
    SetManagerInContext(kQualitySettingsSlot, nullptr);
    if (quality != nullptr) DestroyObjectNow(quality);
    quality = nullptr;
    MeshRenderersTest::TearDown();
  }

  // A column of width 1 from y 0 to 2: the bottom row follows bone 0, the top row bone 1 (at
  // y 1), the middle row both by half.
  Mesh* MakeColumn(int boneCount = 2) {
    std::vector<Vector3f> positions;
    for (int row = 0; row < 3; ++row) {
      positions.emplace_back(-0.5f, static_cast<float>(row), 0.0f);
      positions.emplace_back(0.5f, static_cast<float>(row), 0.0f);
    }
    // Two triangles for each of the two quads between the rows, four in all, which is the count a
    // recorded draw shows.
    Mesh* mesh = MakeMesh(positions, {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5}, true, true);
    std::vector<BoneInfluence> weights(6);
    for (int v = 0; v < 6; ++v) {
      // Vertices come in pairs per row: 0 and 1 are the bottom, 2 and 3 the middle, 4 and 5 the
      // top.
      const int row = v / 2;
      BoneInfluence& b = weights[static_cast<size_t>(v)];
      b = BoneInfluence{{0, 0, 0, 0}, {0, 0, 0, 0}};
      if (row == 0) b = BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}};
      // Unused slots keep weight 0 and index 0, so they add nothing and still name an existing
      // bone.
      if (row == 1) b = BoneInfluence{{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}};
      if (row == 2) b = BoneInfluence{{1, 0, 0, 0}, {1, 0, 0, 0}};
    }
    mesh->SetBoneWeights(weights.data(), 6);
    // Pose i moves down by i, which cancels a bone resting at height i; an unturned chain
    // therefore leaves the column as it was. The weights name only bones 0 and 1, so a boneCount
    // above 2 adds poses that no vertex uses.
    std::vector<Matrix4x4f> poses(static_cast<size_t>(boneCount));
    for (int i = 0; i < boneCount; ++i)
      poses[static_cast<size_t>(i)].SetTranslate(Vector3f(0, -i, 0));
    mesh->SetBindPoses(poses.data(), boneCount);
    return mesh;
  }

  Transform& AddChild(Transform& parent, const Vector3f& position) {
    Korva::GameObject& go = MakeObject(nullptr, false, false);
    Transform& t = TransformOf(go);
    t.SetParent(&parent);
    // Set after the parenting, so the bone ends at this offset from its parent whatever SetParent
    // did to the local position.
    t.SetLocalPosition(position);
    return t;
  }

  // A renderer at root position with a chain of boneCount bones one unit apart.
  Skinned MakeSkinned(Mesh* mesh, int boneCount = 2, const Vector3f& root = Vector3f(0, 0, 0)) {
    Skinned s;
    s.go = &MakeObject(nullptr, false, false);
    TransformOf(*s.go).SetLocalPosition(root);
    s.renderer = NewObject<SkinnedMeshRenderer>();
    s.renderer->Reset();
    // A stored quality other than 0 wins over the quality settings, so these renderers skin with
    // four bones per vertex unless a test changes it.
    s.renderer->SetQuality(4);
    s.go->AttachComponent(*s.renderer);
    s.renderer->AwakeFromLoad(kAwakeCreatedAtRuntime);
    Transform* parent = &TransformOf(*s.go);
    std::vector<PPtr<Transform>> bones;
    // The first bone sits on the root and each later one a unit above its parent, so bone i rests
    // at height i, as MakeColumn's bind poses expect. Turning one bone carries all those above it
    // along. A boneCount of 0 leaves the list empty.
    for (int i = 0; i < boneCount; ++i) {
      Transform& bone = AddChild(*parent, Vector3f(0, i == 0 ? 0.0f : 1.0f, 0));
      s.bones.push_back(&bone);
      bones.emplace_back(&bone);
      parent = &bone;
    }
    s.renderer->SetBones(bones);
    s.renderer->SetSharedMesh(PPtr<Mesh>(mesh));
    return s;
  }

  // Needs a renderer that has been skinned, since the skin buffer is null before that. The cast
  // holds because the fixture's device creates only DrawRecordingVBO buffers. The position is read
  // from the start of the vertex, and copied because the storage is plain bytes.
  static Vector3f SkinnedPosition(const SkinnedMeshRenderer& r, int vertex) {
    auto* buffer = static_cast<DrawRecordingVBO*>(r.GetSkinBuffer());
    Vector3f p;
    std::memcpy(&p, buffer->vertices.data() + vertex * buffer->GetVertexStride(), sizeof(p));
    return p;
  }

  // Sets every level alike, so the result does not depend on which level is current. The settings
  // object is made on the first call and reused by later ones.
  void UseBlendWeights(int blendWeights) {
    if (quality == nullptr) {
      quality = NewObject<QualitySettings>();
      quality->Reset();
      SetManagerInContext(kQualitySettingsSlot, quality);
    }
    for (QualitySetting& level : quality->GetLevels()) level.blendWeights = blendWeights;
  }

  QualitySettings* quality = nullptr;
};

// Allows for rounding: the cosine of 90 degrees in float is close to zero but not exactly zero.
void ExpectNear(const Vector3f& actual, const Vector3f& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST_F(SkinnedMeshRendererTest, OnlySeenRenderersAreSkinnedAndTheColumnBendsWithItsBones) {
  Mesh* mesh = MakeColumn();
  Skinned seen = MakeSkinned(mesh, 2, Vector3f(5, 0, 0));
  Skinned unseen = MakeSkinned(mesh);
  seen.bones[1]->SetLocalRotation(RotationZ(90));

  // Both renderers are complete but no camera has seen either, so this pass must skin nothing and
  // create no buffer.
  SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
  EXPECT_TRUE(SkinnedMeshRenderer::GetSkinnedThisFrame().empty());
  EXPECT_EQ(seen.renderer->GetSkinBuffer(), nullptr);

  seen.renderer->RendererBecameVisible();  // what the scene calls for a culled renderer
  EXPECT_TRUE(seen.renderer->IsInVisibleList());
  EXPECT_TRUE(seen.renderer->GetNeedsSkin());
  SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
  ASSERT_EQ(SkinnedMeshRenderer::GetSkinnedThisFrame().size(), 1u);
  EXPECT_EQ(SkinnedMeshRenderer::GetSkinnedThisFrame()[0], seen.renderer);
  EXPECT_FALSE(seen.renderer->GetNeedsSkin());
  EXPECT_EQ(unseen.renderer->GetSkinBuffer(), nullptr);
  ASSERT_NE(seen.renderer->GetSkinBuffer(), nullptr);
  EXPECT_EQ(seen.renderer->GetSkinBuffer()->GetStreamMode(), 1);

  // Out in the root's space: the bottom row stays, the top row turns 90° about (0, 1), the
  // middle row is the half-way blend.
  const Vector3f expected[6] = {{-0.5f, 0, 0},     {0.5f, 0, 0},     {-0.25f, 0.75f, 0},
                                {0.25f, 1.25f, 0}, {-1.0f, 0.5f, 0}, {-1.0f, 1.5f, 0}};
  // Vertex 2 rests at (-0.5, 1). Bone 0 leaves it there and bone 1 turns it about (0, 1) to (0,
  // 0.5), so the half-and-half blend is (-0.25, 0.75). The root stands at x 5, yet no expected x
  // contains the 5.
  for (int v = 0; v < 6; ++v) ExpectNear(SkinnedPosition(*seen.renderer, v), expected[v]);

  // Drawing uses the skin buffer without skinning again.
  const int uploads = static_cast<DrawRecordingVBO*>(seen.renderer->GetSkinBuffer())->vertexUploads;
  // Emptied so that the comparison below sees only the draw from this one Render.
  device.draws.clear();
  seen.renderer->Render(0, ChannelBindings());
  EXPECT_EQ(device.draws, std::vector<std::string>{"mesh 4"});
  EXPECT_EQ(static_cast<DrawRecordingVBO*>(seen.renderer->GetSkinBuffer())->vertexUploads, uploads);

  seen.renderer->RendererBecameInvisible();
  EXPECT_FALSE(seen.renderer->IsInVisibleList());
  SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
  EXPECT_TRUE(SkinnedMeshRenderer::GetSkinnedThisFrame().empty());
}

TEST_F(SkinnedMeshRendererTest, MeshesWhoseBonesDoNotMatchAreRefusedEveryTime) {
  const std::string message = "Number of bind poses doesn't match number of bones in skinned mesh.";
  // The first case fails on the counts alone, 3 poses against 2 bones, since its index 1 is the
  // one the column already had. The other two have matching counts and fail on the index: with 5
  // bones the valid range is 0 to 4, and -1 lies below it. All three give the same message.
  struct Case {
    const char* what;
    int bindPoses, bones, largestIndex;
  } cases[] = {
      {"fewer bones than bind poses", 3, 2, 1},
      {"an index equal to the bone count", 5, 5, 5},
      {"a negative index", 2, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mesh* mesh = MakeColumn(c.bindPoses);
    std::vector<BoneInfluence> weights(mesh->GetSkin().begin(), mesh->GetSkin().end());
    // Vertex 5 is the top right corner, whose first influence carries its whole weight.
    weights[5].boneIndex[0] = c.largestIndex;
    mesh->SetBoneWeights(weights.data(), static_cast<UInt32>(weights.size()));
    Skinned s = MakeSkinned(mesh, c.bones);
    s.renderer->RendererBecameVisible();
    // Made anew in each pass and after the setup, so it counts only what this renderer reports.
    LogCapture log;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
    EXPECT_EQ(log.Count(message), 1);  // refused every frame, reported once per renderer
    EXPECT_TRUE(SkinnedMeshRenderer::GetSkinnedThisFrame().empty());
    device.draws.clear();
    // A refused mesh must not fall back to being drawn in its unskinned form.
    s.renderer->Render(0, ChannelBindings());
    EXPECT_TRUE(device.draws.empty());
    // Leaves the visible list, so the next case's updates visit only that case's renderer.
    s.renderer->RendererBecameInvisible();
  }

  // This mesh has neither weights nor bind poses and the renderer no bones, so the missing skin is
  // what gets reported. Nothing makes the renderer visible: the check has to work from Render
  // alone.
  Mesh* plain = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
  Skinned s = MakeSkinned(plain, 0);
  LogCapture log;
  s.renderer->Render(0, ChannelBindings());
  s.renderer->Render(0, ChannelBindings());
  EXPECT_EQ(log.Count("SkinnedMeshRenderer requires a mesh with skinning information."), 1);
  EXPECT_TRUE(device.draws.empty());
}

TEST_F(SkinnedMeshRendererTest, QualityPicksBonesPerVertexAndTheNormalHandling) {
  // A stored 0 takes the number from the quality settings; another stored value is used as it is,
  // so stored 4 with a blend setting of 1 still gives 4. Normals are renormalised once more than
  // one bone can act on a vertex.
  struct Case {
    int stored, blendWeights, bonesPerVertex;
    bool renormalise;
  } cases[] = {{0, 2, 2, true}, {0, 1, 1, false}, {1, 4, 1, false}, {4, 1, 4, true}};
  Mesh* mesh = MakeColumn();
  Skinned s = MakeSkinned(mesh);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stored " << c.stored << " blend " << c.blendWeights);
    UseBlendWeights(c.blendWeights);
    s.renderer->SetQuality(c.stored);
    SkinMeshInfo job;
    ASSERT_TRUE(s.renderer->PrepareSkin(job, 0));
    EXPECT_EQ(job.bonesPerVertex, c.bonesPerVertex);
    // PrepareSkin leaves matrices in the job that are normally released after skinning; no
    // skinning follows here, so the test frees them.
    MeshSkinning::FreeSkinMatrices(job);
    const UInt32 type = s.renderer->GetTransformInfo().transformType;
    EXPECT_EQ((type & kNonUniformScaleTransform) != 0, c.renormalise);
  }
  // Mirroring is the one bit of the root's type that is kept; scale is not.
  s.renderer->SetQuality(1);
  // One negative axis mirrors the object, and the factor 2 also scales it. Quality 1 keeps the
  // renormalising bit out, so the exact comparison shows that the mirror bit stands alone.
  TransformOf(*s.go).SetLocalScale(Vector3f(-2, 2, 2));
  EXPECT_EQ(s.renderer->GetTransformInfo().transformType,
            static_cast<UInt32>(kOddNegativeScaleTransform));
}

TEST_F(SkinnedMeshRendererTest, BoundsFollowTheBonesOrACachedBoxMovedWithTheRoot) {
  Mesh* mesh = MakeColumn();
  Skinned cached = MakeSkinned(mesh, 2, Vector3f(10, 0, 0));
  // The column spans x -0.5 to 0.5 and y 0 to 2, so with the root at x 10 the centre is (10, 1, 0)
  // and the half sizes are 0.5 and 1.
  AABB bounds = cached.renderer->GetWorldAABB();
  ExpectNear(bounds.m_Center, Vector3f(10, 1, 0));
  ExpectNear(bounds.m_Extent, Vector3f(0.5f, 1, 0));
  EXPECT_FALSE(cached.renderer->IsAABBDirty());
  // The cached box stays in the root's space: bending the bones does not change it, moving the
  // root moves it.
  cached.bones[1]->SetLocalRotation(RotationZ(90));
  TransformOf(*cached.go).SetLocalPosition(Vector3f(20, 0, 0));
  bounds = cached.renderer->GetWorldAABB();
  ExpectNear(bounds.m_Center, Vector3f(20, 1, 0));

  Skinned following = MakeSkinned(mesh);
  following.renderer->SetUpdateWhenOffscreen(true);
  following.bones[1]->SetLocalRotation(RotationZ(90));
  UpdateAllRenderers();
  // The bounds are refreshed every frame: the renderer waits in the update list again.
  EXPECT_TRUE(following.renderer->IsInUpdateList());
  bounds = following.renderer->GetWorldAABB();
  // The corners come from the bent column: the top row reaches x -1 and y 1.5, while the bottom
  // row still reaches x 0.5 and y 0.
  ExpectNear(bounds.GetMin(), Vector3f(-1, 0, 0));
  ExpectNear(bounds.GetMax(), Vector3f(0.5f, 1.5f, 0));

  // No bone resolves: a zero box, and the box stays due for recomputation.
  Skinned lost = MakeSkinned(mesh);
  // Two empty references keep the bone count equal to the bind poses, so only the lookup of the
  // bones fails.
  lost.renderer->SetBones({PPtr<Transform>(), PPtr<Transform>()});
  bounds = lost.renderer->GetWorldAABB();
  ExpectNear(bounds.m_Extent, Vector3f(0, 0, 0));
  EXPECT_TRUE(lost.renderer->IsAABBDirty());
}

TEST_F(SkinnedMeshRendererTest, ANewOrModifiedMeshIsUploadedIntoTheSkinBufferAgain) {
  Mesh* mesh = MakeColumn();
  Skinned s = MakeSkinned(mesh);
  s.renderer->RendererBecameVisible();
  SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
  auto* buffer = static_cast<DrawRecordingVBO*>(s.renderer->GetSkinBuffer());
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->vertexUploads, 1);

  // Setting the mesh it already has must not cause another upload.
  s.renderer->SetSharedMesh(PPtr<Mesh>(mesh));
  SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
  EXPECT_EQ(buffer->vertexUploads, 1);

  // Same contents but a different object: the upload follows the mesh's identity, not a comparison
  // of its data.
  Mesh* other = MakeColumn();
  s.renderer->SetSharedMesh(PPtr<Mesh>(other));
  SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
  EXPECT_EQ(buffer->vertexUploads, 2);

  // Changes the mesh in place, without SetSharedMesh, so the renderer has to notice the edit
  // itself. Vertex 0 follows the unturned bone 0 and therefore lands exactly on its new position.
  std::vector<Vector3f> moved(6, Vector3f(3, 0, 0));
  other->SetVertices(moved.data(), 6);
  SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
  EXPECT_EQ(buffer->vertexUploads, 3);
  ExpectNear(SkinnedPosition(*s.renderer, 0), Vector3f(3, 0, 0));

  // A buffer that is not dynamic is replaced by a new dynamic one.
  buffer->SetStreamMode(0);
  // The old buffer may be gone after this call, so the checks ask the renderer for its buffer
  // again instead of using the pointer kept above.
  SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
  EXPECT_NE(s.renderer->GetSkinBuffer(), nullptr);
  EXPECT_EQ(s.renderer->GetSkinBuffer()->GetStreamMode(), 1);
}

TEST_F(SkinnedMeshRendererTest, ABatchOnTheJobSchedulersWorkersSkinsLikeOneByOne) {
  Mesh* mesh = MakeColumn();
  std::vector<Skinned> all;
  // Angles run from 0 to 165 degrees in steps of 15, so each renderer has its own result and a
  // mix-up between jobs would show.
  for (int i = 0; i < 12; ++i) {
    all.push_back(MakeSkinned(mesh));
    all.back().bones[1]->SetLocalRotation(RotationZ(static_cast<float>(i * 15)));
    all.back().renderer->RendererBecameVisible();
  }
  // No scheduler exists yet, as the assertion below confirms, so this pass supplies the reference
  // vertices.
  SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
  std::vector<std::vector<uint8_t>> serial;
  for (const Skinned& s : all)
    serial.push_back(static_cast<DrawRecordingVBO*>(s.renderer->GetSkinBuffer())->vertices);

  ASSERT_EQ(GetJobScheduler(), nullptr);
  CreateJobScheduler();
  // The reference bytes are wiped from the buffers; otherwise a second pass that wrote nothing
  // would still compare equal.
  for (const Skinned& s : all)
    std::fill(static_cast<DrawRecordingVBO*>(s.renderer->GetSkinBuffer())->vertices.begin(),
              static_cast<DrawRecordingVBO*>(s.renderer->GetSkinBuffer())->vertices.end(), 0);
  SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
  // Read before the scheduler is destroyed, only to be named in a failure message.
  const int workers = GetJobScheduler()->GetWorkerCount();
  DestroyJobScheduler();
  EXPECT_EQ(SkinnedMeshRenderer::GetSkinnedThisFrame().size(), all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    auto* buffer = static_cast<DrawRecordingVBO*>(all[i].renderer->GetSkinBuffer());
    // Compares whole buffers byte for byte, so normals and uvs count as well as positions, with no
    // tolerance.
    EXPECT_EQ(buffer->vertices, serial[i]) << "renderer " << i << ", workers " << workers;
    EXPECT_FALSE(buffer->IsMapped());
  }
}

TEST_F(SkinnedMeshRendererTest, StoredFormFollowsTheRenderersFields) {
  Mesh* mesh = MakeColumn();
  Skinned s = MakeSkinned(mesh);
  TransferRecorder recorder;
  s.renderer->Transfer(recorder);
  std::vector<std::string> top;
  bool afterRenderer = false;
  // Indented lines describe the inside of a field and are skipped. Collecting starts at "Version
  // 2", and because the flag is set before it is tested, that line is kept too; top-level lines
  // before it are left out.
  for (const std::string& line : recorder.lines) {
    if (line[0] == ' ') continue;
    if (line == "Version 2") afterRenderer = true;
    if (afterRenderer) top.push_back(line);
  }
  const std::vector<std::string> expected = {
      "Version 2",
      "m_Quality int 0x800",
      "m_UpdateWhenOffscreen bool 0x800",
      "Align",
      "m_Mesh PPtr<Mesh> 0x0",
      "m_Bones vector 0x1",
      "m_RootBone PPtr<Transform> 0x0",
      "m_AABB AABB 0x0",
      "m_DirtyAABB bool 0x1",
  };
  // The comparison covers order, names, types and flags, so changing any of these in the stored
  // form fails here.
  EXPECT_EQ(top, expected);
}

}  // namespace
