// The object model with the texture classes in place, once per test binary, and a fake device
// for the duration of each test.
#pragma once

#include <gtest/gtest.h>

#include "FakeGfxDevice.h"

class TextureTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  FakeGfxDevice device;
};
