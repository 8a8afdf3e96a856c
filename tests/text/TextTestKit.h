// The text tests' fixture: the object model with the real textures, shaders and text classes,
// and small fonts built in code (a 16 x 16 grid font, a per-character font).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "text/Font.h"
#include "text/TextGenerator.h"

class TextTest : public testing::Test {
 protected:
  void TearDown() override;

  // A grid font of 16 x 16 cells starting at code 32.
  Font& MakeGridFont();
  // A per-character font with the given glyphs: code, advance; each quad is (0, 0, advance, -1)
  // and each texture rectangle (code / 256, 0, 1 / 256, 1).
  Font& MakeCharacterFont(const std::vector<std::pair<int, float>>& glyphs,
                          float lineSpacing = 2.0f);

  struct Output {
    std::vector<TextVertex> vertices;
    std::vector<uint16_t> indices;
    AABB bounds;
  };
  static Output Generate(TextGenerator& generator);

  LogCapture m_Log;

 private:
  std::vector<SInt32> m_Objects;
};
