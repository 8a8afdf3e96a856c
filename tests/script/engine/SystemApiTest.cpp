// The small system classes as scripts call them: terrain heights with their bounds, the render
// texture capabilities, the quality level's pixel light count, layer names and gizmos.
#include "ScriptEngineTestRuntime.h"
#include "baseclasses/GameManager.h"
#include "gfx/GraphicsCaps.h"
#include "script/ScriptingUtilities.h"
#include "settings/QualitySettings.h"
#include "terrain/TerrainData.h"

namespace {

class SystemApiTest : public ScriptEngineTest {
 protected:
  std::string Call(const char* method, std::initializer_list<void*> arguments = {}) {
    return CallStaticText("SystemApi", method, arguments);
  }
};

// A 33 x 33 heightmap at scale (2, 100, 2); sample (x, z) holds 1000 x + z, sample (2, 2) 0 and
// sample (3, 3) 16384 (which reads as 16384 / 32766).
TEST_F(SystemApiTest, TerrainHeightsAndTheirBounds) {
  TerrainData* terrain = NewObject<TerrainData>();
  Heightmap& map = terrain->GetHeightmap();
  map.SetResolution(33, 33);
  map.SetScale(Vector3f(2, 100, 2));
  for (int x = 0; x < 33; ++x)
    for (int z = 0; z < 33; ++z) map.SetHeight(x, z, static_cast<int16_t>(1000 * x + z));
  map.SetHeight(1, 2, 0);
  map.SetHeight(3, 3, 16384);
  const std::string out =
      "KorvaException: Trying to access out-of-bounds terrain height information.";
  EXPECT_EQ(Call("Terrain", {GetMonoWrapper(terrain)}),
            "33x33|2,100,2|64,100,64|33x33|0.000000,0.500031|0|" + out + "|" + out + "|" + out +
                "|" + out);
  MonoObject* wrapper = GetMonoWrapper(terrain);
  DestroyObjectNow(terrain);
  EXPECT_EQ(Call("DestroyedTerrain", {wrapper}),
            "NullReferenceException: |NullReferenceException: ");
}

TEST_F(SystemApiTest, RenderTextureCapabilities) {
  const DeviceCaps saved = gGraphicsCaps;
  gGraphicsCaps.hasRenderToTexture = false;
  gGraphicsCaps.npotLevel = 2;
  for (bool& supported : gGraphicsCaps.supportedRenderTextureFormats) supported = true;
  EXPECT_EQ(Call("RenderTextures"), "False:False:000000000000000");
  gGraphicsCaps.hasRenderToTexture = true;
  gGraphicsCaps.supportedRenderTextureFormats[1] = false;
  EXPECT_EQ(Call("RenderTextures"), "True:True:010111111111000");
  gGraphicsCaps.npotLevel = 0;  // screen-sized targets are out of reach
  EXPECT_EQ(Call("RenderTextures").substr(0, 11), "True:False:");
  gGraphicsCaps = saved;
  EXPECT_FALSE(Call("DeviceModel").empty());
}

// The count belongs to the current level only.
TEST_F(SystemApiTest, PixelLightCountOfTheCurrentLevel) {
  QualitySettings* quality = NewObject<QualitySettings>();
  quality->Reset();
  SetManagerInContext(kQualitySettingsSlot, quality);
  quality->GetLevels()[1].pixelLightCount = 3;
  quality->SetCurrentIndexNoApply(2);
  const int before = quality->GetLevels()[2].pixelLightCount;
  EXPECT_EQ(Call("Quality"), std::to_string(before) + ":7:0");
  EXPECT_EQ(quality->GetLevels()[2].pixelLightCount, 7);
  quality->SetCurrentIndexNoApply(1);
  EXPECT_EQ(Call("PixelLightCount"), "3");
  SetManagerInContext(kQualitySettingsSlot, nullptr);
  DestroyObjectNow(quality);
}

TEST_F(SystemApiTest, LayerNamesAndGizmos) {
  EXPECT_EQ(Call("Layers"), "0:2:-1:17");
  EXPECT_EQ(Call("GizmosDoNothing"), "drawn");
}

}  // namespace
