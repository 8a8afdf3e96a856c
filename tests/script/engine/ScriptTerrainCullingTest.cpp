// Terrain culling as the camera reaches it through the script host: the static method gets the
// camera's culling mask, and an exception it raises is logged without stopping the camera.
#include <mono/metadata/class.h>

#include "LogCapture.h"
#include "ScriptEngineTestRuntime.h"
#include "script/MonoManager.h"
#include "script/ScriptTerrainCulling.h"

namespace {

class ScriptTerrainCullingTest : public ScriptEngineTest {
 protected:
  MonoMethod* Probe(const char* name) {
    MonoClass* probe = GetMonoManager()->FindClass("TerrainCullProbe", "KorvaBehaviourFixtures");
    return probe != nullptr ? mono_class_get_method_from_name(probe, name, 1) : nullptr;
  }
};

TEST_F(ScriptTerrainCullingTest, TheMethodGetsTheMaskAndItsExceptionIsLogged) {
  Trace();
  InvokeTerrainCulling(Probe("Record"), 0x11);
  EXPECT_EQ(Trace(), "cull 17");

  LogCapture log;
  InvokeTerrainCulling(Probe("Raise"), 3);
  EXPECT_TRUE(log.Contains("InvalidOperationException: no terrains 3", true));

  // Without the method (the engine's own Terrain class has none) nothing is called.
  InvokeTerrainCulling(nullptr, 1);
  EXPECT_EQ(Trace(), "");
}

}  // namespace
