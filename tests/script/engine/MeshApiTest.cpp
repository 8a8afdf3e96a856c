// KorvaEngine.Mesh as scripts reach it: channels, submeshes, skin and combining.
#include "LogCapture.h"
#include "ScriptEngineTestRuntime.h"
#include "mesh/Mesh.h"
#include "script/ScriptingUtilities.h"

namespace {

// Each test runs one managed MeshApi method, which does its steps and returns the values it read
// joined by '|'; the native side compares that text and, where needed, the log. Only the destroyed
// mesh is built natively, because its wrapper has to outlive it.
class MeshApiTest : public ScriptEngineTest {
 protected:
  std::string Call(const char* method, std::initializer_list<void*> arguments = {}) {
    return CallStaticText("MeshApi", method, arguments);
  }
};

TEST_F(MeshApiTest, ChannelsRoundTripAndRefuseWrongLengths) {
  EXPECT_EQ(Call("Channels"), "4|1|6|1|0.5|1|0|4|1|0");
}

TEST_F(MeshApiTest, VerticesBeyond16BitIndicesAreRefusedAndTheOldOnesKept) {
  LogCapture log;
  EXPECT_EQ(Call("VertexLimit"), "4|1|6|65535");
  EXPECT_EQ(log.Count("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."),
            1);
}

TEST_F(MeshApiTest, SubmeshesAndRefusedTrianglesKeepWhatWasThere) {
  EXPECT_EQ(Call("Submeshes"), "3|0|2|6|4|6|2|0");
}

TEST_F(MeshApiTest, SkinAndBindPosesAndClearKeepingBindPoses) {
  EXPECT_EQ(Call("Skin"), "2|2|1|0|2|0");
}

TEST_F(MeshApiTest, CombineMergesOrKeepsSubmeshesAndRefusesItsOwnOutput) {
  EXPECT_EQ(Call("Combine"), "8|12|4|2|4");
}

TEST_F(MeshApiTest, DestroyedMeshRaisesNullReference) {
  Mesh* mesh = NewObject<Mesh>();
  mesh->Reset();
  mesh->AwakeFromLoad(kAwakeCreatedAtRuntime);
  // The wrapper has to be taken while the mesh lives. After DestroyObjectNow the native pointer is
  // dead, and the managed wrapper is all that can still be passed on.
  MonoObject* wrapper = GetMonoWrapper(mesh);
  DestroyObjectNow(mesh);
  EXPECT_EQ(Call("Destroyed", {wrapper}), "NullReferenceException: ");
}

}  // namespace
