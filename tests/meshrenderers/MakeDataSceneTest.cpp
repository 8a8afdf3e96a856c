#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "MakeData.h"
#include "MeshRenderersTestKit.h"

namespace {

// Scene lines name the object, mesh and material they use; each mistake names its line.
TEST_F(MeshRenderersTest, SceneLinesOfADescriptionNameTheirMistakes) {
  const std::string assets = "file a\nobject \"Box\" 0 0 0\nmesh \"Cube\" cube\n";
  const std::pair<std::string, std::string> bad[] = {
      {"meshrenderer \"Nobody\" \"Cube\" \"Blue\"", "line 4: unknown object Nobody"},
      {"meshrenderer \"Box\" \"Sphere\" \"Blue\"", "line 4: unknown mesh Sphere"},
      {"meshrenderer \"Box\" \"Cube\" \"Blue\"", "line 4: unknown material Blue"},
      {"camera \"Box\" background=1,2", "line 4: expected background=r,g,b,a, not background=1,2"},
      {"rotate \"Box\" 1 x 3", "line 4: bad rotate"},
      {"light \"Box\" lamp", "line 4: expected directional, point or spot, not lamp"},
      {"light \"Box\"", "line 4: expected directional, point or spot, not nothing"},
      {"ambient 0.2,0.2,0.2,1", "line 4: ambient outside a level"},
  };
  for (const auto& [line, message] : bad) {
    std::string error;
    EXPECT_FALSE(MakeDataFromDescription(
        assets + line + "\n", std::string(KORVA_BINARY_DIR) + "/meshrenderers-bad", &error));
    EXPECT_EQ(message, error) << line;
  }
}

}  // namespace
