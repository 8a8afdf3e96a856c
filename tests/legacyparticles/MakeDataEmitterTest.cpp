// korva-mkdata's legacy emitter option: emit=true and emit=false are an emitter's option only;
// other values and other components refuse it with their line. (What the switch writes is read
// back by the game tests, whose generated scenes start their glows off.)
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "MakeData.h"

namespace {

TEST(MakeDataEmitterTest, TheEmitSwitchIsAnEmittersOptionOnly) {
  const std::string object = "file a\nobject \"Box\" 0 0 0\n";
  const std::pair<std::string, std::string> bad[] = {
      {"component \"Box\" EllipsoidParticleEmitter emit=maybe",
       "line 3: unknown component option emit=maybe"},
      {"component \"Box\" ParticleAnimator emit=false",
       "line 3: unknown component option emit=false"},
      {"component \"Box\" AudioListener emit=true", "line 3: unknown component option emit=true"},
  };
  const std::string good[] = {"component \"Box\" EllipsoidParticleEmitter emit=false",
                              "component \"Box\" EllipsoidParticleEmitter emit=true",
                              "component \"Box\" EllipsoidParticleEmitter"};
  for (const std::string& line : good) {
    std::string error;
    EXPECT_TRUE(MakeDataFromDescription(
        object + line + "\n", std::string(KORVA_BINARY_DIR) + "/mkdata-emitter-good", &error))
        << line << ": " << error;
  }
  for (const auto& [line, message] : bad) {
    std::string error;
    EXPECT_FALSE(MakeDataFromDescription(
        object + line + "\n", std::string(KORVA_BINARY_DIR) + "/mkdata-emitter-bad", &error));
    EXPECT_EQ(message, error) << line;
  }
}

}  // namespace
